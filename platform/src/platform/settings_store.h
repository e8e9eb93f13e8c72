#pragma once
// The window's persistent key-value store of named texts: one file under
// $XDG_CONFIG_HOME/quillmere/ (~/.config when unset), read once at start and
// replaced atomically on flush (temporary file, fsync, rename), so a crash
// never leaves half a file. A missing or unreadable file gives an empty store.
//
// File format: a first line "quillmere-settings 1", then one "key=value" line
// per entry; in values "\\" stands for a backslash, "\n" for a line feed and
// "\r" for a carriage return. Lines that do not parse are skipped.

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::platform {

class SettingsStore {
 public:
  // A store that is never written (tests, or no usable folder).
  SettingsStore() = default;
  // A store backed by `file`; its current content is read now.
  static SettingsStore open(std::filesystem::path file);
  // The settings file of an application: $XDG_CONFIG_HOME/quillmere/settings
  // (HOME/.config when XDG_CONFIG_HOME is unset or relative); none when
  // neither variable gives an absolute folder.
  static std::optional<std::filesystem::path> default_file();

  std::optional<std::string> get(std::string_view key) const;
  // Keys holding "=", a line break or nothing are refused (ignored).
  void set(std::string_view key, std::string value);
  void remove(std::string_view key);
  const std::map<std::string, std::string, std::less<>>& values() const { return values_; }
  const std::optional<std::filesystem::path>& file() const { return file_; }

  // Writes the file when something changed since it was read or written.
  // Gives the errno of a failed write; the file on disk is then unchanged.
  std::expected<void, int> flush();

  static std::string serialize(const std::map<std::string, std::string, std::less<>>& values);
  static std::map<std::string, std::string, std::less<>> parse(std::string_view text);

 private:
  std::optional<std::filesystem::path> file_;
  std::map<std::string, std::string, std::less<>> values_;
  bool dirty_ = false;
};

// Writes `bytes` to `file` atomically: a temporary file in the same folder,
// fsync, rename over the target, fsync of the folder. Creates the folder.
std::expected<void, int> write_file_atomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace quillmere::platform
