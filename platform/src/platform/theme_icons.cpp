/*
 * Finds icon files for files and content types in the Adwaita and hicolor themes. The first lookup
 * scans both themes' folders into indexes from icon name to candidate files; later lookups search
 * only these, so icons installed meanwhile are not seen. find_theme_icon_for_file runs the whole
 * path: file name to content type, content type to icon names, and names to the best file for the
 * size.
 */
#include "platform/theme_icons.h"

#include <gio/gio.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace quillmere::platform {

namespace {

namespace fs = std::filesystem;

// One folder listed in an index.theme; `size` is 0 when its Size is missing or not a plain number.
struct IconDirectory {
  std::string name;  // "48x48/mimetypes"
  std::uint32_t size = 0;
  std::uint32_t max_size = 0;  // scalable folders: the largest size they serve (0: any)
  bool scalable = false;
};

// One icon file with the nominal size of its folder, not the image's measured size. Here
// `scalable` follows from the ".svg" ending rather than the folder's Type, so a PNG in a scalable
// folder is still chosen by size.
struct Candidate {
  fs::path path;
  std::uint32_t size = 0;
  std::uint32_t max_size = 0;
  bool scalable = false;
};

// Every icon of one theme by name.
using ThemeIndex = std::unordered_map<std::string, std::vector<Candidate>>;

// The user's folder comes before the system's, and the order matters: read_theme takes the first
// index.theme it meets, and best_candidate keeps the earlier of equal candidates. Entries that are
// not absolute are left out.
std::vector<fs::path> icon_base_folders() {
  std::vector<fs::path> folders;
  const char* home = std::getenv("HOME");
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home && *data_home == '/') {
    folders.push_back(fs::path(data_home) / "icons");
  } else if (home && *home) {
    folders.push_back(fs::path(home) / ".local/share/icons");
  }
  const char* data_dirs = std::getenv("XDG_DATA_DIRS");
  std::string_view list = data_dirs && *data_dirs ? data_dirs : "/usr/local/share:/usr/share";
  while (!list.empty()) {
    const auto colon = list.find(':');
    // Without a colon the count is npos, which takes the rest of the list.
    const std::string_view item = list.substr(0, colon);
    if (!item.empty() && item.front() == '/') folders.push_back(fs::path(item) / "icons");
    if (colon == std::string_view::npos) break;
    list.remove_prefix(colon + 1);
  }
  return folders;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Gives 0 for an empty text or one with anything but digits. The limit is tested before each digit
// is added, so the value stays at or below 1000009 and cannot overflow.
std::uint32_t number_of(std::string_view text) {
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9' || value > 100000) return 0;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

// The folders an index.theme lists, with their sizes; folders at a scale
// above 1 are left out.
std::vector<IconDirectory> theme_directories(const fs::path& index_file) {
  std::ifstream file(index_file);
  std::vector<std::string> listed;
  std::map<std::string, std::map<std::string, std::string>> sections;
  std::string line, section;
  while (std::getline(file, line)) {
    const std::string_view text = trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    if (text.front() == '[' && text.back() == ']') {
      section = std::string(text.substr(1, text.size() - 2));
      continue;
    }
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    sections[section][std::string(trimmed(text.substr(0, equals)))] = std::string(trimmed(text.substr(equals + 1)));
  }
  // This view borrows a string inside `sections`. Adding sections in the loop below leaves it
  // valid, because a std::map does not move its existing elements.
  std::string_view directories = sections["Icon Theme"]["Directories"];
  std::vector<IconDirectory> result;
  while (!directories.empty()) {
    const auto comma = directories.find(',');
    const std::string name(trimmed(directories.substr(0, comma)));
    directories = comma == std::string_view::npos ? std::string_view() : directories.substr(comma + 1);
    if (name.empty()) continue;
    auto& keys = sections[name];
    // Looking up a missing key adds an empty text, so a folder without Scale counts as scale 1.
    if (!keys["Scale"].empty() && keys["Scale"] != "1") continue;
    IconDirectory directory{name, number_of(keys["Size"]), 0, keys["Type"] == "Scalable"};
    if (directory.scalable && !keys["MaxSize"].empty()) directory.max_size = number_of(keys["MaxSize"]);
    result.push_back(std::move(directory));
  }
  return result;
}

// The folder list comes from the first base that has the theme's index.theme, but icons are
// gathered from that theme's folders below each base. A user's folder can thus add icons without
// an index.theme of its own.
ThemeIndex read_theme(const std::string& theme) {
  ThemeIndex index;
  const std::vector<fs::path> bases = icon_base_folders();
  std::vector<IconDirectory> directories;
  for (const auto& base : bases) {
    std::error_code error;
    if (fs::is_regular_file(base / theme / "index.theme", error)) {
      directories = theme_directories(base / theme / "index.theme");
      break;
    }
  }
  for (const auto& base : bases) {
    for (const auto& directory : directories) {
      std::error_code error;
      // A listed folder that is missing under this base sets the error, and the loop is passed
      // over.
      for (fs::directory_iterator it(base / theme / directory.name, error), end; !error && it != end;
           it.increment(error)) {
        const std::string file = it->path().filename().string();
        const bool svg = file.ends_with(".svg");
        if (!svg && !file.ends_with(".png")) continue;
        // Both endings have four characters: "folder.png" and "folder.svg" are both filed under
        // "folder".
        std::string name = file.substr(0, file.size() - 4);
        if (name.ends_with("-symbolic") || name.ends_with(".symbolic")) continue;
        index[std::move(name)].push_back(Candidate{it->path(), directory.size, directory.max_size, svg});
      }
    }
  }
  return index;
}

// Kept for the life of the process and never destroyed: background jobs still looking icons up while the
// program exits would otherwise read the index after its destructor ran.
const std::vector<ThemeIndex>& theme_indexes() {
  // A local static is initialised once even when threads arrive together; the others wait until
  // the scan is done.
  static const std::vector<ThemeIndex>* const indexes = [] {
    auto* themes = new std::vector<ThemeIndex>;
    // Searched in this order, so an Adwaita icon goes before a hicolor one.
    themes->push_back(read_theme("Adwaita"));
    themes->push_back(read_theme("hicolor"));
    return themes;
  }();
  return *indexes;
}

// Prefers the smallest bitmap at or above the size, then a vector, then the largest bitmap below.
// For size 48 with PNGs of 32, 64 and 256 it takes the 64; with only the 32 and an SVG it takes
// the SVG.
std::optional<ThemeIconFile> best_candidate(const std::vector<Candidate>& candidates, std::uint32_t size) {
  const Candidate* above = nullptr;
  const Candidate* below = nullptr;
  const Candidate* vector = nullptr;
  for (const auto& candidate : candidates) {
    if (candidate.scalable) {
      const bool serves = candidate.max_size == 0 || candidate.max_size >= size;
      // The first vector is kept unless its folder's largest size is too small and this one
      // serves: for size 64, a vector limited to 32 gives way to one with no limit. If none
      // serves, the first still stands.
      if (!vector || (serves && vector->max_size != 0 && vector->max_size < size)) vector = &candidate;
      continue;
    }
    if (candidate.size >= size) {
      if (!above || candidate.size < above->size) above = &candidate;
    } else if (!below || candidate.size > below->size) {
      below = &candidate;
    }
  }
  if (above) return ThemeIconFile{above->path, false, above->size};
  if (vector) return ThemeIconFile{vector->path, true, 0};
  if (below) return ThemeIconFile{below->path, false, below->size};
  return std::nullopt;
}

}  // namespace

std::string content_type_for_name(const std::filesystem::path& path, bool is_folder) {
  if (is_folder) return "inode/directory";
  const std::string name = path.filename().string();
  gboolean uncertain = FALSE;
  // Without data the guess rests on the name alone, so the file is not opened and need not exist.
  gchar* type = g_content_type_guess(name.c_str(), nullptr, 0, &uncertain);
  std::string result = type ? type : "application/octet-stream";
  g_free(type);
  return result;
}

std::vector<std::string> icon_names_for_content_type(const std::string& content_type) {
  std::vector<std::string> names;
  GIcon* icon = g_content_type_get_icon(content_type.c_str());
  if (icon && G_IS_THEMED_ICON(icon)) {
    for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon)); name && *name; ++name) {
      // The names belong to the icon, so they are copied before it is released.
      names.emplace_back(*name);
    }
  }
  if (icon) g_object_unref(icon);
  return names;
}

std::optional<ThemeIconFile> find_theme_icon(const std::vector<std::string>& names, std::uint32_t size) {
  // Themes form the outer loop, so a later name found in Adwaita wins over an earlier name found
  // only in hicolor.
  for (const ThemeIndex& theme : theme_indexes()) {
    for (const auto& name : names) {
      const auto found = theme.find(name);
      if (found == theme.end()) continue;
      if (auto best = best_candidate(found->second, size)) return best;
    }
  }
  return std::nullopt;
}

std::optional<ThemeIconFile> find_theme_icon_for_file(const std::filesystem::path& path, bool is_folder,
                                                      std::uint32_t size) {
  return find_theme_icon(icon_names_for_content_type(content_type_for_name(path, is_folder)), size);
}

}  // namespace quillmere::platform
