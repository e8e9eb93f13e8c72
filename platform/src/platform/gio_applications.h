#pragma once
// The applications of the desktop for a file, through GIO as the desktop's
// own "Open with" menus find them: the file's content type, every
// application registered for it and its default one, each named by its
// desktop entry file and its Name in the process's language. Launching goes
// through GIO too (the entry's Exec line is never given to a shell).

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmere::platform {

struct GioApplication {
  std::string name;                   // Name, translated for the process's language
  std::filesystem::path desktop_entry;  // the desktop entry file
  bool operator==(const GioApplication&) const = default;
};

struct GioApplicationsForFile {
  std::vector<GioApplication> applications;
  std::optional<std::filesystem::path> default_application;
};

// The file's content type as GIO reads it (by name and contents), or none.
std::optional<std::string> gio_content_type_for_file(const std::filesystem::path& path);

// The applications GIO registers for the content type (entries without a
// file of their own are left out), and its default application.
GioApplicationsForFile gio_applications_for_content_type(const std::string& content_type);
GioApplicationsForFile gio_applications_for_file(const std::filesystem::path& path);

// The application a desktop entry file describes, as GIO reads it; none when
// GIO does not accept it.
std::optional<GioApplication> gio_application_from_desktop_entry(const std::filesystem::path& desktop_entry);

// Why an application did not start: GIO's message, and whether it failed
// for want of a terminal its entry asks for (Terminal=true) and GIO found none.
struct GioLaunchFailure {
  std::string message;
  bool needs_terminal = false;
};

// Starts the desktop entry's application with the file.
std::expected<void, GioLaunchFailure> gio_launch_application(const std::filesystem::path& desktop_entry,
                                                             const std::filesystem::path& file);

// The applications the desktop's menus show (g_app_info_should_show: no
// NoDisplay, Hidden or other desktops' entries) that take files or URIs.
std::vector<GioApplication> gio_applications_in_menus();

}  // namespace quillmere::platform
