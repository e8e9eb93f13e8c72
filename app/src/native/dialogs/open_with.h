#pragma once
// Open with: the applications that can open a file (the desktop's through
// GIO; for Share, those its menus show), their one order and
// de-duplication, the dialog's model, and starting a chosen one.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "io_error.h"

namespace quillmere::native {

struct NativeOpenWithApplication {
  std::string name;            // the entry's Name in the interface language
  std::filesystem::path path;  // its desktop entry file
  bool operator==(const NativeOpenWithApplication&) const = default;
};

// By lower-cased name (full Unicode lower-casing, byte order), equal names
// by path; the sort is stable and an entry whose path equals the one kept
// before it is dropped.
bool native_open_with_application_less(const NativeOpenWithApplication& a, const NativeOpenWithApplication& b);
void native_sort_and_deduplicate_applications(std::vector<NativeOpenWithApplication>& applications);

struct NativeOpenWithApplications {
  std::vector<NativeOpenWithApplication> applications;
  std::optional<std::filesystem::path> default_application;
};

// What the desktop registers for the file's content type, and its default.
NativeOpenWithApplications native_open_with_applications_for_path(const std::filesystem::path& file);
NativeOpenWithApplications native_open_with_applications_for_content_type(const std::string& content_type);
// Share's list: the applications the desktop's menus show that take files,
// in the one order; for one item those that take its content type come
// first (each part in that order).
std::vector<NativeOpenWithApplication> native_share_applications_for_paths(
    const std::vector<std::filesystem::path>& paths);

// The entry's Name, Hangul composed; without one, the file's stem.
std::string native_open_with_application_name(const std::filesystem::path& application);

// Starts the application with the file. Its failure is of kind Other, in
// words that name the file and the application: "“notes.txt” could not be
// opened with Vim: it needs a terminal." for a terminal program, else
// "“notes.txt” could not be opened with Vim." with the launcher's reason.
Status native_open_with_application(const std::filesystem::path& application, const std::filesystem::path& file);

struct NativeOpenWithDialog {
  std::string title;
  std::filesystem::path path;
  std::vector<NativeOpenWithApplication> applications;
  std::optional<std::filesystem::path> selected_application;
  std::optional<std::string> error_text;
};

// The default application selected when it is listed, else the first.
NativeOpenWithDialog native_open_with_dialog_for_path(const std::filesystem::path& file,
                                                      NativeOpenWithApplications found);

}  // namespace quillmere::native
