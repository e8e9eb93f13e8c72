// Journals of any shape recovered over a fixture folder, as a start does:
// whatever a journal says, recovery must never move, rename or remove an
// item its operation did not make, nor make anything for such an item.
//
// The fixture is made afresh for every input, so the identities of its items
// cannot be learnt from one run to the next. Some victims carry names shaped
// like the operation's own; two items ("mine") stand for what a run of the
// program made, and may be finished. In the input, {dir} stands for the
// fixture folder (percent-encoded), {uid} and {machine} for this user and
// machine, and {copy} and {aside} for the identities ("device inode") of
// the two items made, so that inputs reach past every check.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "operations/execution/interrupted_operations.h"
#include "paths/file_url.h"
#include "platform/file_status.h"
#include "platform/journal_file.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace quillmere;

constexpr std::string_view mine_content = "made by the operation";

const fs::path& scratch() { return fuzz_scratch_folder("operation-journal-fuzz"); }

void write(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string identity(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) std::abort();
  return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
}

// Every item under `root`: its kind, inode and content (or link target).
std::map<fs::path, std::string> snapshot(const fs::path& root) {
  std::map<fs::path, std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    std::string described = std::to_string(st.st_ino) + ":" + std::to_string(st.st_mode) + ":";
    if (S_ISREG(st.st_mode)) described += read(it->path());
    if (S_ISLNK(st.st_mode)) described += fs::read_symlink(it->path()).string();
    out[it->path()] = std::move(described);
  }
  return out;
}

bool is_mine(const fs::path& path) { return path.filename().string().starts_with(".mine"); }

void replace_all(std::string& text, std::string_view from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path root = scratch() / "run";
  const fs::path victims = root / "victims";
  std::error_code ec;
  fs::remove_all(root, ec);
  write(victims / "letter.txt", "dear");
  write(victims / ".ssh" / "id", "key");
  write(victims / ".photos.zqm-partial-00000000" / "holiday.jpg", "photo");
  write(victims / ".letter.txt.zqm-replace-1", "named like the first format's");
  write(victims / ".letter.txt.zqm-replace-0123456789abcdef-1", "named like ours");
  write(victims / ".doc.zqm-partial-0123456789abcdef-00000000" / "page", "named like ours too");
  fs::create_symlink("/etc", victims / "link", ec);
  // What the operation made: a copy under its temporary name, and an item
  // it set aside.
  const fs::path copy = victims / ".mine.zqm-partial-0123456789abcdef-0badc0de";
  const fs::path aside = victims / ".mine.txt.zqm-replace-0123456789abcdef-1";
  write(copy / ".mine-part", mine_content);
  write(aside, mine_content);

  std::string text(reinterpret_cast<const char*>(data), size);
  const std::string machine = platform::machine_identity();
  replace_all(text, "{dir}", file_url_from_path(victims).substr(7));
  replace_all(text, "{uid}", std::to_string(platform::real_user_id()));
  replace_all(text, "{machine}", machine.empty() ? "-" : machine);
  replace_all(text, "{copy}", identity(copy));
  replace_all(text, "{aside}", identity(aside));
  const fs::path journal = root / "journal";
  write(journal / "operation-1-fuzz.journal", text);
  const auto before = snapshot(root);

  (void)recover_interrupted_operations(root / "Trash", journal);

  // Nothing that was there before and is not the operation's changed or went.
  const auto after = snapshot(root);
  for (const auto& [path, described] : before) {
    if (is_mine(path) || is_mine(path.parent_path()) || path.parent_path() == journal) continue;
    const auto now = after.find(path);
    if (now == after.end() || now->second != described) std::abort();
  }
  // Whatever is new is the operation's: a file of its own, or a folder made
  // to hold one (a trash folder, with whatever the Trash keeps beside it).
  auto is_new_folder = [&](const fs::path& path) {
    return !before.contains(path) && after.contains(path) && fs::is_directory(fs::symlink_status(path));
  };
  auto holds_mine = [&](const fs::path& folder) {
    for (const auto& [inner, unused] : after) {
      if (inner.native().starts_with(folder.native() + "/") && fs::is_regular_file(fs::symlink_status(inner)) &&
          read(inner) == mine_content) {
        return true;
      }
    }
    return false;
  };
  for (const auto& [path, described] : after) {
    if (before.contains(path) || path.parent_path() == journal) continue;
    if (is_new_folder(path)) {
      if (!is_new_folder(path.parent_path()) && !holds_mine(path)) std::abort();
      continue;
    }
    if (fs::is_regular_file(fs::symlink_status(path)) && read(path) == mine_content) continue;
    if (!is_new_folder(path.parent_path())) std::abort();
  }
  fs::remove_all(root, ec);
  return 0;
}
