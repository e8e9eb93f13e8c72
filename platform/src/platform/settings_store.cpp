/*
 * Keeps settings in a sorted map and carries them to and from a text file. SettingsStore::open
 * parses the file into the map, set and remove change only the map and mark it dirty, and flush
 * serializes the whole map through write_file_atomically. The file is not read again before a
 * flush, so of two stores open on one file the later flush replaces what the earlier wrote.
 * Nothing here locks, so threads sharing a store must take turns.
 */
#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace quillmere::platform {

namespace {

// The first line must equal this exactly; after a change here, parse reads existing files as
// empty.
constexpr std::string_view kHeader = "quillmere-settings 1";

// Keys are written unescaped, so characters that would end the key or its line are refused.
bool valid_key(std::string_view key) {
  return !key.empty() && key.find_first_of("=\n\r") == std::string_view::npos;
}

// Keeps each entry on one line. The backslash is doubled so that unescape_value can tell a literal
// backslash followed by "n" from a line feed; "=" needs no escape because parse splits at the
// first one.
std::string escape_value(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::optional<std::string> unescape_value(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    // A backslash at the end, like an unknown code below, refuses the whole value, and parse then
    // skips that line.
    if (i + 1 >= text.size()) return std::nullopt;
    char code = text[++i];
    if (code == '\\') {
      out.push_back('\\');
    } else if (code == 'n') {
      out.push_back('\n');
    } else if (code == 'r') {
      out.push_back('\r');
    } else {
      return std::nullopt;
    }
  }
  return out;
}

int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // write may take fewer bytes than offered; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

std::optional<std::filesystem::path> SettingsStore::default_file() {
  std::filesystem::path base;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return std::nullopt;
    base = std::filesystem::path(home) / ".config";
  }
  return base / "quillmere" / "settings";
}

SettingsStore SettingsStore::open(std::filesystem::path file) {
  SettingsStore store;
  std::ifstream in(file, std::ios::binary);
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    store.values_ = parse(text.str());
  }
  store.file_ = std::move(file);
  return store;
}

std::optional<std::string> SettingsStore::get(std::string_view key) const {
  auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void SettingsStore::set(std::string_view key, std::string value) {
  if (!valid_key(key)) return;
  auto found = values_.find(key);
  if (found != values_.end()) {
    // Storing an equal value leaves the store clean, so flush has nothing to write.
    if (found->second == value) return;
    found->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  dirty_ = true;
}

void SettingsStore::remove(std::string_view key) {
  auto found = values_.find(key);
  if (found == values_.end()) return;
  values_.erase(found);
  dirty_ = true;
}

std::string SettingsStore::serialize(const std::map<std::string, std::string, std::less<>>& values) {
  std::string text(kHeader);
  text.push_back('\n');
  for (const auto& [key, value] : values) {
    // Checked again because this static function accepts a map that did not pass through set.
    if (!valid_key(key)) continue;
    text += key;
    text.push_back('=');
    text += escape_value(value);
    text.push_back('\n');
  }
  return text;
}

std::map<std::string, std::string, std::less<>> SettingsStore::parse(std::string_view text) {
  std::map<std::string, std::string, std::less<>> values;
  std::size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a line feed runs to the end of the text; start then lies past it and
    // ends the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (first) {
      first = false;
      // A file of another format is not ours to read.
      if (line != kHeader) return {};
      continue;
    }
    // Only the first "=" separates: "a=b=c" gives key "a" and value "b=c".
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || equals == 0) continue;
    std::optional<std::string> value = unescape_value(line.substr(equals + 1));
    if (!value) continue;
    // When a key is repeated, its last readable line wins.
    values.insert_or_assign(std::string(line.substr(0, equals)), std::move(*value));
  }
  return values;
}

std::expected<void, int> SettingsStore::flush() {
  if (!file_ || !dirty_) return {};
  auto written = write_file_atomically(*file_, serialize(values_));
  // A failed write leaves the store dirty, so a later flush tries again.
  if (written) dirty_ = false;
  return written;
}

std::expected<void, int> write_file_atomically(const std::filesystem::path& file, std::string_view bytes) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(error.value());

  // For "settings" this is ".settings.XXXXXX" in the same folder, since rename cannot cross file
  // systems. mkstemp replaces the X's in place, which is why the text is a string it can modify.
  std::string temporary = (folder / ("." + file.filename().native() + ".XXXXXX")).native();
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return std::unexpected(errno);
  int failure = write_all(fd, bytes);
  // Synced before the rename, or a crash could leave the final name on content that never reached
  // the disk.
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporary.c_str());
    return std::unexpected(failure);
  }
  // The rename itself reaches the disk only with the folder.
  int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // From here on failures are not returned: the target is already replaced, and an error from
  // flush means it is unchanged.
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return {};
}

}  // namespace quillmere::platform
