#pragma once
// The files of the journal of running operations. Each running operation
// writes its own file, holds it locked (flock) for as long as it runs, and
// flushes every record before the step the record announces. The lock goes
// with the process that holds it, even one killed with SIGKILL, which is how
// a later start tells an interrupted operation from one that is still
// running in another window.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/system_result.h"

namespace quillmere::platform {

// Where the program keeps state across runs: $XDG_STATE_HOME/quillmere
// (~/.local/state/quillmere when it is unset or not absolute); none when
// there is no home folder either.
std::optional<std::filesystem::path> state_folder();

// The machine's identity, /etc/machine-id, as journals carry it: it stays
// the same across restarts (unlike the boot id), so a journal left by a
// power cut is still this machine's. Empty when the file cannot be read.
std::string machine_identity();

class JournalFile {
 public:
  // A new locked file in `folder` (made, mode 0700, when missing). It only
  // takes its ".journal" name once it is locked, so that another process
  // never finds it unlocked.
  static SysResult<JournalFile> create(const std::filesystem::path& folder);
  // Locks the existing journal `file`: EWOULDBLOCK while the process that
  // wrote it still runs, ENOENT when it is gone (another start took it).
  static SysResult<JournalFile> take_over(const std::filesystem::path& file);

  JournalFile(JournalFile&&) noexcept = default;
  JournalFile& operator=(JournalFile&&) noexcept = default;

  // Appends one record; `flush` makes it durable before this returns.
  SysStatus append(std::string_view record, bool flush);
  SysResult<std::string> read_all() const;
  // Unlinks the file while it is still locked, then closes it.
  SysStatus remove();

  const std::filesystem::path& path() const { return path_; }

 private:
  JournalFile(std::filesystem::path path, FileHandle handle) : path_(std::move(path)), handle_(std::move(handle)) {}

  std::filesystem::path path_;
  FileHandle handle_;
};

// The ".journal" files in `folder`, in name order; none when it is missing.
std::vector<std::filesystem::path> journal_files_in(const std::filesystem::path& folder);

}  // namespace quillmere::platform
