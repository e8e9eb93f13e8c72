// The Home, Gallery, Locations and Network pages' lists: their background
// jobs, the lists the displayed entries start from and the status texts of
// the pages with nothing selected.
//
// Every walk and volume scan runs on a background job. A page shows its last
// list (or nothing) until the job reports; the frame step takes the results
// and starts the job the shown page needs. Nothing here blocks the frame.

#include <cstdlib>

#include "native/app/native_quillmere_app.h"
#include "native/file_list_home/home_page_model.h"
#include "native/formatting_files/search_result_count.h"
#include "platform/journal_file.h"
#include "platform/settings_store.h"
#include "text/unicode_text.h"
#include "shell/window_shell.h"

namespace quillmere::native {

namespace {

void wake_window() { shell::request_window_repaint_from_any_thread(); }

}  // namespace

NativeHomeSnapshotInputs NativeQuillmereApp::home_snapshot_inputs() const {
  std::optional<std::filesystem::path> settings_folder;
  if (std::optional<std::filesystem::path> file = platform::SettingsStore::default_file()) {
    settings_folder = file->parent_path();
  }
  return NativeHomeSnapshotInputs{
      .home_folder = state.home_path,
      .quick_access_pins = folder_lists.quick_access_pins,
      .privacy = folder_options.folder_options_privacy,
      .recent_excluded_folders = native_home_recent_excluded_folders(
          std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"), settings_folder, platform::state_folder())};
}

void NativeQuillmereApp::refresh_home_entries_snapshot() {
  NativeHomeSnapshotInputs inputs = home_snapshot_inputs();
  NativePageJob<NativeHomeSnapshotInputs, NativeHomeSnapshotJobResult>& job = pages.home.job;
  auto sender = job.restart(inputs);
  native_start_home_snapshot_job(std::move(inputs), std::move(sender), job.cancel, wake_window);
}

void NativeQuillmereApp::refresh_gallery_entries_snapshot() {
  NativePageJob<std::filesystem::path, NativeGallerySnapshotJobResult>& job = pages.gallery.job;
  auto sender = job.restart(state.gallery_root);
  native_start_gallery_snapshot_job(state.gallery_root, std::move(sender), job.cancel, wake_window);
}

NativeLocationsPageRequest NativeQuillmereApp::locations_page_request(NativeLocationKind kind) const {
  NativeLocationsPageRequest request;
  request.kind = kind == NativeLocationKind::Network ? NativeLocationKind::Network : NativeLocationKind::ThisPc;
  // The folder tree's root, for the list and for its search alike.
  request.primary_root = state.tree_root;
  request.volume_roots =
      request.kind == NativeLocationKind::Network ? volumes.network_volume_roots : volumes.this_pc_volume_roots;
  if (request.kind == NativeLocationKind::Network) request.gio_mounts = volumes.gio_network.mounts;
  request.query = search_box.search_query;
  request.view_options = folder_options.folder_options_view;
  request.search_options = folder_options.folder_options_search;
  return request;
}

void NativeQuillmereApp::refresh_locations_page(NativeLocationKind kind) {
  NativeLocationsPageList& page = kind == NativeLocationKind::Network ? pages.network : pages.this_pc;
  NativeLocationsPageRequest request = locations_page_request(kind);
  auto sender = page.job.restart(request);
  // The job may wait for a volume's size, within the capacity service's time limit.
  native_start_locations_page_job(std::move(request), native_volume_space_lookup(true), std::move(sender),
                                  page.job.cancel, wake_window);
}

bool NativeQuillmereApp::keep_location_pages_current() {
  bool arrived = false;
  if (auto result = pages.home.job.take()) {
    pages.home.home_entries_snapshot = std::move(result->snapshot);
    ++pages.home.snapshot_generation;
    arrived = true;
    // What the new list no longer shows leaves the selection (an error of
    // the list is shown by the page itself).
    if (location_kind == NativeLocationKind::Home) (void)clear_content_filter_selection_if_needed();
  }
  if (auto result = pages.gallery.job.take()) {
    if (result->entries) {
      pages.gallery.gallery_entries_snapshot.emplace(NativeFolderEntries(std::move(*result->entries)));
    } else {
      pages.gallery.gallery_entries_snapshot.emplace(std::unexpected(result->entries.error()));
    }
    arrived = true;
  }
  for (NativeLocationsPageList* page : {&pages.this_pc, &pages.network}) {
    if (auto result = page->job.take()) {
      page->shown_request = std::move(result->request);
      if (result->entries) {
        page->entries.emplace(NativeFolderEntries(std::move(*result->entries)));
      } else {
        page->entries.emplace(std::unexpected(result->entries.error()));
      }
      arrived = true;
      // A search of the page shown now: its count, which the query could
      // not give when it was applied.
      const bool shown_page = page == (location_kind == NativeLocationKind::Network  ? &pages.network
                                       : location_kind == NativeLocationKind::ThisPc ? &pages.this_pc
                                                                                     : nullptr);
      const std::string& query = page->shown_request->query;
      if (shown_page && query == search_box.search_query && !trim_unicode_whitespace(query).empty() &&
          state.selected_paths.empty()) {
        if (auto shown = displayed_entries_view()) status.status_message = format_search_result_count(shown->entries.size());
      }
    }
  }

  // The shown page's list when it has none, or (Locations, Network) when
  // what it was made for changed: the roots, the query, the view options.
  switch (location_kind) {
    case NativeLocationKind::Home:
      if (!pages.home.home_entries_snapshot && !pages.home.job.running()) refresh_home_entries_snapshot();
      break;
    case NativeLocationKind::Gallery:
      if (!pages.gallery.gallery_entries_snapshot && !pages.gallery.job.running()) refresh_gallery_entries_snapshot();
      break;
    case NativeLocationKind::ThisPc:
    case NativeLocationKind::Network: {
      NativeLocationsPageList& page = location_kind == NativeLocationKind::Network ? pages.network : pages.this_pc;
      const NativeLocationsPageRequest request = locations_page_request(location_kind);
      const bool shown = page.entries && page.shown_request == request;
      const bool awaited = page.job.awaited == request;
      if (!shown && !awaited) refresh_locations_page(location_kind);
      break;
    }
    case NativeLocationKind::Trash:
    case NativeLocationKind::Folder: break;
  }
  return arrived;
}

Result<const NativeFolderEntries*> NativeQuillmereApp::location_page_entries() {
  switch (location_kind) {
    case NativeLocationKind::Home: {
      NativeHomePageState& home = pages.home;
      if (!home.home_entries_snapshot) return nullptr;
      const std::string& query = search_box.search_query;
      if (home.shown_generation != home.snapshot_generation || home.shown_query != query) {
        auto shown = native_home_displayed_entries_of(*home.home_entries_snapshot, query);
        if (shown) {
          home.shown.assign(std::move(*shown));
          home.shown_error.reset();
        } else {
          home.shown.assign({});
          home.shown_error = shown.error();
        }
        home.shown_generation = home.snapshot_generation;
        home.shown_query = query;
      }
      if (home.shown_error) return std::unexpected(*home.shown_error);
      return &home.shown;
    }
    case NativeLocationKind::Gallery: {
      const auto& snapshot = pages.gallery.gallery_entries_snapshot;
      if (!snapshot) return nullptr;
      if (!*snapshot) return std::unexpected(snapshot->error());
      return &**snapshot;
    }
    case NativeLocationKind::ThisPc:
    case NativeLocationKind::Network: {
      const NativeLocationsPageList& page =
          location_kind == NativeLocationKind::Network ? pages.network : pages.this_pc;
      if (!page.entries) return nullptr;
      if (!*page.entries) return std::unexpected(page.entries->error());
      return &**page.entries;
    }
    case NativeLocationKind::Trash:
    case NativeLocationKind::Folder: break;
  }
  return nullptr;
}

Result<std::string> NativeQuillmereApp::home_empty_selection_summary() {
  if (!pages.home.home_entries_snapshot) return native_home_summary_text(0, 0);
  return native_home_empty_selection_summary(*pages.home.home_entries_snapshot, search_box.search_query);
}

namespace {

Result<std::vector<FileEntry>> page_list_copy(const std::optional<Result<NativeFolderEntries>>& entries) {
  if (!entries) return std::vector<FileEntry>{};
  if (!*entries) return std::unexpected(entries->error());
  return (*entries)->list();
}

}  // namespace

Result<std::string> NativeQuillmereApp::this_pc_empty_selection_summary() {
  return native_this_pc_empty_selection_summary(search_box.search_query, page_list_copy(pages.this_pc.entries));
}

Result<std::string> NativeQuillmereApp::network_empty_selection_summary() {
  return native_network_empty_selection_summary(search_box.search_query, page_list_copy(pages.network.entries));
}

}  // namespace quillmere::native
