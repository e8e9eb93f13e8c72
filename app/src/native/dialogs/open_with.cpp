/*
 * Builds the application lists and the dialog model for opening a file with a chosen program, and
 * starts that program. GIO's records enter through from_gio, which settles the displayed name,
 * then pass through one sort-and-drop step, so the lists for a path, a content type and sharing
 * start from the same order. native_open_with_dialog_for_path takes such a list as it stands and
 * picks the preselected entry. native_open_with_application launches by desktop entry path and
 * turns a launch failure into a localized sentence. No state is kept between calls.
 */
#include "native/dialogs/open_with.h"

#include <algorithm>
#include <system_error>

#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_error_text.h"
#include "native/localization/localization.h"
#include "paths/path_parts.h"
#include "platform/gio_applications.h"
#include "text/unicode_text.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

// An entry without a name is shown by its file's stem, so "vim.desktop" gives "vim". Hangul is
// composed here, before the sort, so the order is worked out on the same text the user sees.
NativeOpenWithApplication from_gio(const platform::GioApplication& application) {
  std::string name = application.name.empty() ? application.desktop_entry.stem().string() : application.name;
  return {native_precompose_hangul_syllables_for_display(name), application.desktop_entry};
}

}  // namespace

// Names that differ only in case, such as "Vim" and "vim", tie on the lowered text and fall
// through to the path. Equal entries compare false both ways, as std::stable_sort requires of its
// ordering.
bool native_open_with_application_less(const NativeOpenWithApplication& a, const NativeOpenWithApplication& b) {
  const std::string left = unicode_lower(a.name);
  const std::string right = unicode_lower(b.name);
  if (left != right) return left < right;
  return a.path < b.path;  // component by component
}

// Sorting must come first: each entry is compared only with the last one kept, which works because
// entries equal in name and path end up side by side. The survivors are moved into a new vector
// that then replaces the caller's.
void native_sort_and_deduplicate_applications(std::vector<NativeOpenWithApplication>& applications) {
  std::stable_sort(applications.begin(), applications.end(), native_open_with_application_less);
  std::vector<NativeOpenWithApplication> kept;
  kept.reserve(applications.size());
  for (NativeOpenWithApplication& application : applications) {
    if (!kept.empty() && paths_equal(kept.back().path, application.path)) continue;
    kept.push_back(std::move(application));
  }
  applications = std::move(kept);
}

namespace {

// The default is passed on without checking that it is in the list;
// native_open_with_dialog_for_path makes that check before selecting it.
NativeOpenWithApplications from_found(platform::GioApplicationsForFile found) {
  NativeOpenWithApplications result;
  for (const platform::GioApplication& application : found.applications) {
    result.applications.push_back(from_gio(application));
  }
  native_sort_and_deduplicate_applications(result.applications);
  result.default_application = std::move(found.default_application);
  return result;
}

}  // namespace

NativeOpenWithApplications native_open_with_applications_for_path(const fs::path& file) {
  return from_found(platform::gio_applications_for_file(file));
}

NativeOpenWithApplications native_open_with_applications_for_content_type(const std::string& content_type) {
  return from_found(platform::gio_applications_for_content_type(content_type));
}

std::vector<NativeOpenWithApplication> native_share_applications_for_paths(const std::vector<fs::path>& paths) {
  std::vector<NativeOpenWithApplication> applications;
  for (const platform::GioApplication& application : platform::gio_applications_in_menus()) {
    applications.push_back(from_gio(application));
  }
  native_sort_and_deduplicate_applications(applications);
  // With no path or several there is no single content type to rank by, so the plain sorted list
  // is returned.
  if (paths.size() != 1) return applications;
  const NativeOpenWithApplications takers = native_open_with_applications_for_path(paths.front());
  // The stable partition keeps the sorted order within both groups: with A, B, C, D shown and B
  // and D taking the file, the result is B, D, A, C. A taker that the menus do not show is not
  // added, since only shown entries are rearranged.
  std::stable_partition(applications.begin(), applications.end(), [&](const NativeOpenWithApplication& shown) {
    return std::any_of(takers.applications.begin(), takers.applications.end(),
                       [&](const NativeOpenWithApplication& taker) { return paths_equal(taker.path, shown.path); });
  });
  return applications;
}

// Looks the entry up again from its path, so it also works for an application that came from none
// of the lists above. An entry that is not found, or has an empty name, falls back to the path
// itself.
std::string native_open_with_application_name(const fs::path& application) {
  if (std::optional<platform::GioApplication> found = platform::gio_application_from_desktop_entry(application);
      found && !found->name.empty()) {
    return native_precompose_hangul_syllables_for_display(found->name);
  }
  const std::string stem = application.stem().string();
  if (!stem.empty()) return native_precompose_hangul_syllables_for_display(stem);
  const std::string name = application.filename().string();
  // A path without a last component, such as "/", has neither stem nor filename; "/" keeps the
  // name from being blank in a message.
  return name.empty() ? "/" : name;
}

Status native_open_with_application(const fs::path& application, const fs::path& file) {
  std::expected<void, platform::GioLaunchFailure> launched = platform::gio_launch_application(application, file);
  if (launched) return {};
  // This text keeps both full paths and GIO's message, while the localized sentences below use
  // only the short display names.
  const IoError failure = IoError::make(ErrorKind::Other, "failed to open " + file.string() + " with " +
                                                              application.string() + ": " + launched.error().message);
  const std::string name = native_path_title(file);
  const std::string app = native_open_with_application_name(application);
  // GIO's own words say what a terminal program lacks only in developer's terms.
  if (launched.error().needs_terminal) {
    return std::unexpected(failure.reworded(
        native_format_text("error.item.open_with_needs_terminal", {{"name", name}, {"app", app}})));
  }
  return std::unexpected(failure.reworded(native_sentence_with_details(
      native_format_text("error.item.open_with_failed", {{"name", name}, {"app", app}}), launched.error().message)));
}

NativeOpenWithDialog native_open_with_dialog_for_path(const fs::path& file, NativeOpenWithApplications found) {
  NativeOpenWithDialog dialog;
  dialog.title = native_text("dialog.open_with.title");
  dialog.path = file;
  dialog.applications = std::move(found.applications);
  // A default missing from the list must not be selected, as the dialog would then have no row to
  // highlight. With an empty list the selection stays unset.
  const bool default_listed =
      found.default_application &&
      std::any_of(dialog.applications.begin(), dialog.applications.end(),
                  [&](const NativeOpenWithApplication& a) { return paths_equal(a.path, *found.default_application); });
  if (default_listed) {
    dialog.selected_application = found.default_application;
  } else if (!dialog.applications.empty()) {
    dialog.selected_application = dialog.applications.front().path;
  }
  return dialog;
}

}  // namespace quillmere::native
