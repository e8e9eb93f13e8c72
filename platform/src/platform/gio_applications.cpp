/*
 * Asks GIO about applications and copies the answers into plain values, so that no GLib object
 * leaves these functions. The functions that describe applications pass GIO's objects through
 * from_app_info, which drops those without a desktop entry file. A query for a file first finds
 * its content type and then asks by that type. Launching takes the path of a desktop entry and
 * loads the entry afresh, so nothing has to be kept between listing and launching.
 */
#include "platform/gio_applications.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace quillmere::platform {

namespace fs = std::filesystem;

namespace {

std::optional<GioApplication> from_app_info(GAppInfo* info) {
  if (info == nullptr || !G_IS_DESKTOP_APP_INFO(info)) return std::nullopt;
  const char* filename = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
  // An application is known to callers by its entry's path, so one that GIO did not load from a
  // file cannot be represented.
  if (filename == nullptr) return std::nullopt;
  const char* name = g_app_info_get_name(info);
  // Both strings belong to info and are copied here, before the caller releases it.
  return GioApplication{name != nullptr ? name : "", fs::path(filename)};
}

}  // namespace

std::optional<std::string> gio_content_type_for_file(const fs::path& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  // Symbolic links are followed, so a link gets the type of its target. The reason for a failure
  // is not asked for: a missing file and an unreadable one both end as none.
  GFileInfo* info =
      g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  g_object_unref(file);
  if (info == nullptr) return std::nullopt;
  std::optional<std::string> type;
  if (const char* content_type = g_file_info_get_content_type(info)) type = content_type;
  // content_type points into info, so the release has to come after the copy.
  g_object_unref(info);
  return type;
}

GioApplicationsForFile gio_applications_for_content_type(const std::string& content_type) {
  GioApplicationsForFile found;
  GList* all = g_app_info_get_all_for_type(content_type.c_str());
  for (GList* item = all; item != nullptr; item = item->next) {
    if (std::optional<GioApplication> application = from_app_info(G_APP_INFO(item->data))) {
      found.applications.push_back(std::move(*application));
    }
  }
  // Frees the list and the reference held on each application; what was found is already copied.
  g_list_free_full(all, g_object_unref);
  // FALSE accepts a default application that takes only local paths and no URIs. The default can
  // stay empty although the list has entries, when GIO names none or it has no entry file.
  if (GAppInfo* chosen = g_app_info_get_default_for_type(content_type.c_str(), FALSE)) {
    if (std::optional<GioApplication> application = from_app_info(chosen)) {
      found.default_application = application->desktop_entry;
    }
    g_object_unref(chosen);
  }
  return found;
}

GioApplicationsForFile gio_applications_for_file(const fs::path& path) {
  const std::optional<std::string> type = gio_content_type_for_file(path);
  if (!type) return {};
  return gio_applications_for_content_type(*type);
}

std::optional<GioApplication> gio_application_from_desktop_entry(const fs::path& desktop_entry) {
  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(desktop_entry.c_str());
  if (info == nullptr) return std::nullopt;
  std::optional<GioApplication> application = from_app_info(G_APP_INFO(info));
  g_object_unref(info);
  return application;
}

std::expected<void, GioLaunchFailure> gio_launch_application(const fs::path& desktop_entry, const fs::path& file) {
  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(desktop_entry.c_str());
  if (info == nullptr) return std::unexpected(GioLaunchFailure{"the application cannot be started"});
  // Read now because info is released before the failure is put together. An entry without the key
  // counts as false.
  const bool asks_terminal = g_desktop_app_info_get_boolean(info, "Terminal") != FALSE;
  GFile* target = g_file_new_for_path(file.c_str());
  GList* files = g_list_append(nullptr, target);
  GError* error = nullptr;
  // GIO does not wait for the program to finish, so success says nothing about whether it could
  // open the file.
  const gboolean launched = g_app_info_launch(G_APP_INFO(info), files, nullptr, &error);
  // This frees only the list's nodes; the file in it is released separately on the next line.
  g_list_free(files);
  g_object_unref(target);
  g_object_unref(info);
  if (launched) return {};
  std::string message = error != nullptr && error->message != nullptr ? error->message : "launch failed";
  // GIO reports a missing terminal as its own error; a program that could not
  // be run comes as a spawn error.
  const bool needs_terminal = asks_terminal && error != nullptr && error->domain == G_IO_ERROR;
  // The error is freed only after its message has been copied and its domain compared.
  if (error != nullptr) g_error_free(error);
  return std::unexpected(GioLaunchFailure{std::move(message), needs_terminal});
}

std::vector<GioApplication> gio_applications_in_menus() {
  std::vector<GioApplication> shown;
  GList* all = g_app_info_get_all();
  for (GList* item = all; item != nullptr; item = item->next) {
    GAppInfo* info = G_APP_INFO(item->data);
    if (!g_app_info_should_show(info)) continue;
    // A settings panel or a game is shown but takes nothing to open.
    if (!g_app_info_supports_files(info) && !g_app_info_supports_uris(info)) continue;
    if (std::optional<GioApplication> application = from_app_info(info)) shown.push_back(std::move(*application));
  }
  // Releases the skipped applications as well as the listed ones, so the loop can continue early
  // without any cleanup.
  g_list_free_full(all, g_object_unref);
  return shown;
}

}  // namespace quillmere::platform
