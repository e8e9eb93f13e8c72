/*
 * Turns a desktop entry file into a plain description of its application. The file is read with a
 * size bound and parsed as a key file, and GIO then decides whether it describes a usable
 * application. The translated name comes from the key file, the executable and the category from
 * GIO's object, and the id from comparing the path with the XDG data folders.
 */
#include "platform/desktop_entry.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <vector>

#include "platform/file_head.h"

namespace quillmere::platform {
namespace fs = std::filesystem;

namespace {

// Takes over a string allocated by GLib: it is copied and then freed, so the caller must not use
// the pointer again.
std::optional<std::string> owned_text(char* text) {
  if (text == nullptr) return std::nullopt;
  std::string copy(text);
  g_free(text);
  return copy;
}

std::vector<fs::path> applications_folders() {
  std::vector<fs::path> folders;
  // The user's folder comes before the system's, and desktop_file_id_for_path takes the first one
  // that contains the path.
  if (const char* user = g_get_user_data_dir()) folders.push_back(fs::path(user) / "applications");
  for (const char* const* system = g_get_system_data_dirs(); system && *system; ++system) {
    folders.push_back(fs::path(*system) / "applications");
  }
  return folders;
}

std::optional<std::string> first_category(const char* categories) {
  if (categories == nullptr) return std::nullopt;
  std::string_view list(categories);
  while (!list.empty()) {
    // Without a further ';' the rest of the list is the entry. Empty entries are skipped, so
    // ";;Utility;Office;" gives "Utility".
    const std::size_t end = std::min(list.find(';'), list.size());
    if (end > 0) return std::string(list.substr(0, end));
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  return std::nullopt;
}

}  // namespace

std::string desktop_file_id_for_path(const fs::path& path) {
  // The comparison works on the text of the paths alone: nothing is looked up on disk and symbolic
  // links are not resolved.
  const fs::path normal = path.lexically_normal();
  for (const auto& folder : applications_folders()) {
    const fs::path relative = normal.lexically_relative(folder.lexically_normal());
    // An empty result means the two paths can't be related, for instance a relative one and an
    // absolute one; a leading ".." means the file lies outside this folder.
    if (relative.empty() || relative.native().starts_with("..")) continue;
    std::string id = relative.native();
    for (char& c : id) {
      if (c == '/') c = '-';
    }
    return id;
  }
  return path.filename().native();
}

std::optional<DesktopEntryApplication> read_desktop_entry_application(const fs::path& path, std::string_view locale) {
  // GIO would read any file it is given, a named pipe or a huge one too: the
  // bytes are read here, bounded, and handed to GIO's own loader.
  auto bytes = read_regular_file_head(path, desktop_entry_byte_limit + 1);
  // One byte more than the limit was asked for, which tells a file of exactly the limit, still
  // accepted, from a larger one.
  if (!bytes || bytes->size() > desktop_entry_byte_limit) return std::nullopt;

  GKeyFile* key_file = g_key_file_new();
  GError* error = nullptr;
  // By default GLib keeps only the translations of the process's own locale, and the requested one
  // could be lost.
  const gboolean loaded =
      g_key_file_load_from_data(key_file, bytes->data(), bytes->size(), G_KEY_FILE_KEEP_TRANSLATIONS, &error);
  if (error != nullptr) g_error_free(error);
  GDesktopAppInfo* info = loaded ? g_desktop_app_info_new_from_keyfile(key_file) : nullptr;
  if (info == nullptr) {
    g_key_file_free(key_file);
    return std::nullopt;
  }

  DesktopEntryApplication application;
  // GLib takes a null locale as the process's own, so an empty one becomes "C", which gives the
  // untranslated Name.
  const std::string wanted(locale.empty() ? "C" : locale);
  auto name = owned_text(g_key_file_get_locale_string(key_file, G_KEY_FILE_DESKTOP_GROUP, G_KEY_FILE_DESKTOP_KEY_NAME,
                                                      wanted.c_str(), nullptr));
  if (!name) {
    const char* fallback = g_app_info_get_name(G_APP_INFO(info));
    if (fallback != nullptr) name = fallback;
  }
  application.name = name.value_or(std::string());
  application.desktop_file_id = desktop_file_id_for_path(path);
  if (const char* executable = g_app_info_get_executable(G_APP_INFO(info)); executable && *executable) {
    application.executable = executable;
  }
  application.category = first_category(g_desktop_app_info_get_categories(info));

  // The strings GIO returned belong to this object; they have been copied by now.
  g_object_unref(info);
  g_key_file_free(key_file);
  return application;
}

}  // namespace quillmere::platform
