/*
 * Holds a window's folder, its entries, the selection, the expanded tree paths and the cut
 * clipboard, and keeps them consistent as folders and listings change. Navigation reads the new
 * listing first and touches the state only when that succeeded, so a failure leaves the window
 * where it was. When the same folder is listed again, the entries are replaced first and the
 * selection is then trimmed to them. The selection's revision and the entries' generation together
 * tell whether the selection was already checked against the present listing, which lets a merge
 * skip the full check.
 */
#include "native/app_state/native_quillmere_state.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <span>
#include <string>
#include <unordered_map>

#include "native/file_list/listing/directory_listing.h"
#include "native/file_list/listing/fast_directory_listing.h"
#include "native/file_list/listing/folder_changes.h"
#include "native/file_list/listing/selection_after_merge.h"
#include "native/file_list/listing/selection_in_listing_order.h"
#include "native/formatting_files/item_error_text.h"
#include "paths/file_url.h"
#include "paths/path_parts.h"
#include "platform/directory_reader.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace {

std::filesystem::path home_or(const std::filesystem::path& fallback) {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset; otherwise the home and gallery roots would become empty paths.
  if (home == nullptr || home[0] == '\0') return fallback;
  return std::filesystem::path(home);
}

bool contains_path(const std::vector<std::filesystem::path>& paths, const std::filesystem::path& path) {
  return std::any_of(paths.begin(), paths.end(), [&](const auto& item) { return paths_equal(item, path); });
}

// Takes out at most one match and tells whether there was one; the toggles add the path when the
// answer is false.
bool erase_first_equal(std::vector<std::filesystem::path>& paths, const std::filesystem::path& path) {
  auto found = std::find_if(paths.begin(), paths.end(), [&](const auto& item) { return paths_equal(item, path); });
  if (found == paths.end()) return false;
  paths.erase(found);
  return true;
}

// A folder that cannot be read is reported by its name.
std::unexpected<IoError> folder_error(const std::filesystem::path& folder, const IoError& cause) {
  return std::unexpected(native_item_error(NativeItemAction::Open, folder, cause));
}

// Keeps two failures apart: a path that cannot be read gives the system's error with the folder
// named, one that is there but is something else gives InvalidInput with the caller's message.
Status require_folder(const std::filesystem::path& path, const char* not_a_folder_message) {
  std::expected<platform::EntryMetadata, int> metadata = platform::read_path_metadata(path, true);
  if (!metadata) return folder_error(path, IoError::from_errno(metadata.error()));
  if (metadata->type != platform::DirectoryEntryType::Directory) {
    return fail(ErrorKind::InvalidInput, not_a_folder_message);
  }
  return {};
}

}  // namespace

Result<NativeQuillmereState> NativeQuillmereState::load(const std::filesystem::path& path) {
  Result<std::vector<FileEntry>> entries = native_list_directory_entries(path);
  if (!entries) return folder_error(path, entries.error());
  return from_listing(path, NativeListedEntries{std::move(*entries), nullptr});
}

NativeQuillmereState NativeQuillmereState::from_entries(const std::filesystem::path& path,
                                                        std::vector<FileEntry> entries) {
  NativeQuillmereState state;
  state.tree_root = path;
  state.gallery_root = home_or(path);
  state.home_path = home_or(path);
  state.current_path = path;
  state.entries.assign(std::move(entries));
  return state;
}

NativeQuillmereState NativeQuillmereState::from_listing(const std::filesystem::path& path,
                                                        NativeListedEntries listed) {
  NativeQuillmereState state = from_entries(path, std::vector<FileEntry>());
  state.entries.assign_listing(std::move(listed));
  return state;
}

// The tree root moves only when the new folder lies outside it, and the old expansions go with it.
// With the root /home/a, entering /home/a/b/c expands /home/a and /home/a/b but not c itself;
// entering /srv makes /srv the root with nothing expanded.
void NativeQuillmereState::enter_folder(const std::filesystem::path& path) {
  if (!path_starts_with(path, tree_root)) {
    tree_root = path;
    expanded_tree_paths.clear();
  }
  expand_tree_path_chain(path, false);
  current_path = path;
}

void NativeQuillmereState::replace_current_directory_entries(const std::filesystem::path& path,
                                                             std::vector<FileEntry> new_entries) {
  enter_folder(path);
  entries.assign(std::move(new_entries));
  clear_selection();
}

void NativeQuillmereState::replace_current_directory_listing(const std::filesystem::path& path,
                                                             NativeListedEntries listed) {
  enter_folder(path);
  entries.assign_listing(std::move(listed));
  clear_selection();
}

Status NativeQuillmereState::navigate_to(const std::filesystem::path& path) {
  Result<std::vector<FileEntry>> listed = native_list_directory_entries(path);
  if (!listed) return folder_error(path, listed.error());
  replace_current_directory_listing(path, NativeListedEntries{std::move(*listed), nullptr});
  return {};
}

// The result tells whether the first part already was the whole folder. On false the entries shown
// are incomplete, and the caller has to bring the rest.
Result<bool> NativeQuillmereState::navigate_to_fast(const std::filesystem::path& path) {
  if (Status folder = require_folder(path, "navigation target is not a folder"); !folder) {
    return std::unexpected(folder.error());
  }
  Result<NativeListingPart> listed = native_read_quick_listing_part(path, native_quick_listing_first_part);
  if (!listed) return folder_error(path, listed.error());
  const bool whole = listed->whole;
  replace_current_directory_listing(path, NativeListedEntries{std::move(listed->entries), nullptr});
  return whole;
}

void NativeQuillmereState::navigate_to_entries(const std::filesystem::path& path, std::vector<FileEntry> new_entries) {
  replace_current_directory_entries(path, std::move(new_entries));
}

void NativeQuillmereState::replace_current_directory_entries_preserving_selection(const std::filesystem::path& path,
                                                                                  std::vector<FileEntry> new_entries) {
  // For another folder the old selection has no meaning, so this becomes a plain replacement that
  // clears it.
  if (!paths_equal(path, current_path)) {
    replace_current_directory_entries(path, std::move(new_entries));
    return;
  }
  entries.assign(std::move(new_entries));
  retain_selection_to_current_entries();
}

void NativeQuillmereState::replace_current_directory_listing_preserving_selection(const std::filesystem::path& path,
                                                                                  NativeListedEntries listed) {
  if (!paths_equal(path, current_path)) {
    replace_current_directory_listing(path, std::move(listed));
    return;
  }
  entries.assign_listing(std::move(listed));
  // Has to follow the assignment, as the selection is compared with the entries held now.
  retain_selection_to_current_entries();
}

Result<bool> NativeQuillmereState::refresh_current_entries_preserving_selection() {
  Result<std::vector<FileEntry>> listed = native_list_directory_entries(current_path);
  if (!listed) return folder_error(current_path, listed.error());
  // The sizes are compared first because std::equal reads as many items from the new listing as
  // the old one has, and a shorter listing would be read past its end.
  const bool changed = listed->size() != entries.size() ||
                       !std::equal(entries.begin(), entries.end(), listed->begin(), native_file_entries_equal);
  // An unchanged listing keeps its generation, so nothing derived from it is
  // worked out again.
  if (changed) entries.assign_listing(NativeListedEntries{std::move(*listed), nullptr});
  // Done for an unchanged listing too, since paths may have been selected that are not among the
  // entries.
  retain_selection_to_current_entries();
  return changed;
}

// Each call undoes one thing, in a fixed order: a pending operation, then a cut, then the
// selection.
Result<NativeCancelInteractionOutcome> NativeQuillmereState::cancel_or_clear_interaction() {
  using Kind = NativeCancelInteractionOutcome::Kind;
  auto is_open = [](const QueuedFileOperation& entry) {
    return entry.state == QueuedFileOperationState::Pending || entry.state == QueuedFileOperationState::Running;
  };
  // An open operation keeps the later steps from being reached: with one running and none pending
  // the call fails, and the cut and the selection stay.
  if (std::ranges::any_of(operation_queue.entries, is_open)) {
    // Searched from the back, so with Running, Pending, Pending it is the third entry that is
    // cancelled.
    for (auto entry = operation_queue.entries.rbegin(); entry != operation_queue.entries.rend(); ++entry) {
      if (entry->state != QueuedFileOperationState::Pending) continue;
      if (Status cancelled = operation_queue.cancel(entry->id); !cancelled) return std::unexpected(cancelled.error());
      return NativeCancelInteractionOutcome{Kind::PendingOperationCancelled, 1};
    }
    return fail(ErrorKind::InvalidInput, "no pending file operation to cancel");
  }
  // A copied clipboard is left alone: only a cut is something to cancel.
  if (clipboard && clipboard->effect == DropEffect::Move) {
    clipboard.reset();
    return NativeCancelInteractionOutcome{Kind::CutCancelled, 0};
  }
  if (!selected_paths.empty()) {
    clear_selection();
    return NativeCancelInteractionOutcome{Kind::SelectionCleared, 0};
  }
  return fail(ErrorKind::InvalidInput, "no pending file operation, cut state, or selection to cancel");
}

void NativeQuillmereState::note_selection_changed() {
  // One counter serves all states, so two separate changes never get the same revision, even in
  // different states. It is a plain integer: calls must not overlap on several threads.
  static std::uint64_t last = 0;
  selection_revision_ = ++last;
}

void NativeQuillmereState::select_path_with_mode(const std::filesystem::path& path, NativeSelectionMode mode) {
  note_selection_changed();
  switch (mode) {
    case NativeSelectionMode::Replace:
      selected_paths = {path};
      focus_path = path;
      anchor_path = path;
      return;
    case NativeSelectionMode::Toggle:
      if (!erase_first_equal(selected_paths, path)) selected_paths.push_back(path);
      // The focus goes to the first selected path, not to the one toggled, while the anchor goes
      // to the toggled path even when it was just taken out. With a and b selected, toggling c
      // leaves the focus on a and the anchor on c.
      focus_path = selected_paths.empty() ? std::nullopt : std::optional(selected_paths.front());
      anchor_path = path;
      return;
    case NativeSelectionMode::Range: {
      // The anchor is not moved in this mode, so ranges made one after another all start from the
      // same item. Without an anchor the range is the path alone.
      const std::filesystem::path& origin = anchor_path ? *anchor_path : path;
      if (std::optional<std::vector<std::filesystem::path>> range = range_paths_between(origin, path)) {
        selected_paths = std::move(*range);
        focus_path = selected_paths.empty() ? std::nullopt : std::optional(selected_paths.front());
      } else {
        // One of the ends is not among the entries, for example an anchor that has since gone:
        // only the path asked for is selected.
        selected_paths = {path};
        focus_path = path;
      }
      return;
    }
  }
}

// The paths are taken as given, in their order and without a look at the entries; the first one
// becomes both focus and anchor.
void NativeQuillmereState::select_paths(std::vector<std::filesystem::path> paths) {
  selected_paths = std::move(paths);
  note_selection_changed();
  focus_path = selected_paths.empty() ? std::nullopt : std::optional(selected_paths.front());
  anchor_path = focus_path;
}

// Takes the entries' own order and includes both ends, whichever comes first: an anchor at 5 and a
// target at 2 give the entries 2, 3, 4 and 5 in that order. Nothing is returned when either end is
// not listed.
std::optional<std::vector<std::filesystem::path>> NativeQuillmereState::range_paths_between(
    const std::filesystem::path& anchor, const std::filesystem::path& target) const {
  auto position_of = [&](const std::filesystem::path& path) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (paths_equal(entries[i].path(), path)) return i;
    }
    return std::nullopt;
  };
  std::optional<std::size_t> i = position_of(anchor);
  if (!i) return std::nullopt;
  std::optional<std::size_t> j = position_of(target);
  if (!j) return std::nullopt;
  std::vector<std::filesystem::path> range;
  for (std::size_t k = std::min(*i, *j); k <= std::max(*i, *j); ++k) range.push_back(entries[k].path());
  return range;
}

void NativeQuillmereState::clear_selection() {
  focus_path.reset();
  anchor_path.reset();
  selected_paths.clear();
  note_selection_changed();
}

namespace {

// Which of the `count` paths (`path_at(i)`) are among the entries, by one
// pass that makes no path of an entry: their names first, then the whole
// path of each entry so named. The names are chained by index (a head per
// name, the next index of the same name), so a selection of 100,000 makes
// no list per name.
template <class PathAt>
std::vector<bool> listed_by_pass(const NativeFolderEntries& entries, std::size_t count, const PathAt& path_at) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Views into the paths' own texts; only a name that is not valid UTF-8
  // is made anew (as the listing names it), in storage that does not move.
  std::vector<std::string_view> names(count);
  std::deque<std::string> made_names;
  std::vector<std::size_t> next(count, kNone);
  std::unordered_map<std::string_view, std::size_t> head;
  head.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The view points into the path's own text, so `path_at` must return a reference to a path
    // that outlives this function, not a temporary.
    std::string_view text = path_at(i).native();
    while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
    // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole text is the name.
    // For "/" the name is empty.
    const std::string_view last = text.substr(text.rfind('/') + 1);
    if (is_valid_utf8(last)) {
      names[i] = last;
    } else {
      names[i] = made_names.emplace_back(native_directory_entry_name(std::string(last)));
    }
  }
  // Walked backwards, each chain runs in the paths' own order.
  for (std::size_t i = count; i-- > 0;) {
    // For the paths /a/x, /b/y and /c/x, index 2 becomes the head of "x" first; index 0 then takes
    // its place and points on to 2, so the chain reads 0, 2.
    const auto [at, inserted] = head.try_emplace(names[i], i);
    if (!inserted) {
      next[i] = at->second;
      at->second = i;
    }
  }
  std::vector<bool> listed(count, false);
  for (const FileEntry& entry : entries) {
    const auto found = head.find(entry.name);
    if (found == head.end()) continue;
    // The chain is walked to its end even after a match, because the same path may have been asked
    // about twice and each index needs its own answer.
    for (std::size_t i = found->second; i != kNone; i = next[i]) {
      // `paths_equal` is asked only when `path_is` says no, for a path that is spelled differently
      // but means the same item.
      if (!listed[i] && (entry.path_is(path_at(i)) || paths_equal(entry.path(), path_at(i)))) listed[i] = true;
    }
  }
  return listed;
}

}  // namespace

void NativeQuillmereState::retain_selection_to_current_entries() {
  // The paths asked about, the anchor last.
  const std::size_t asked = selected_paths.size() + (anchor_path ? 1 : 0);
  const auto asked_at = [&](std::size_t i) -> const std::filesystem::path& {
    return i < selected_paths.size() ? selected_paths[i] : *anchor_path;
  };
  std::vector<bool> found(asked, false);
  // A few paths in a listing: a binary search each (a selection in a large
  // folder costs no pass over it); a path spelled in another way than the
  // entries' paths are is looked for by the pass.
  constexpr std::size_t kSearchedPaths = 1024;
  // A large selection in the listing's own order (Select all in a view by
  // name) is found by one walk in step with the entries.
  if (asked > kSearchedPaths && entries.in_listing_order() &&
      native_selection_in_listing_order(entries.list(), selected_paths)) {
    focus_path = selected_paths.empty() ? std::nullopt : std::optional(selected_paths.front());
    // The walk covered the selected paths only, so the anchor is looked up on its own. Nothing is
    // erased in this branch, and the revision therefore stays as it is.
    if (anchor_path && !native_listing_position_of(entries.list(), *anchor_path)) anchor_path = focus_path;
    note_selection_listed();
    return;
  }
  const bool searched = entries.in_listing_order() && asked <= kSearchedPaths;
  std::vector<std::size_t> passed_at;
  for (std::size_t i = 0; i < asked; ++i) {
    if (searched) {
      const std::filesystem::path& path = asked_at(i);
      found[i] = native_listing_position_of(entries.list(), path).has_value();
      const std::string& text = path.native();
      // A miss in the search is final only for a path in plain spelling. "/a/b/" or "/a/./b" may
      // still name an entry and goes on to the pass, as does "/".
      const bool plain = text.size() > 1 && text.back() != '/' && text == path.lexically_normal().native();
      if (found[i] || plain) continue;
    }
    passed_at.push_back(i);
  }
  if (!passed_at.empty()) {
    const std::vector<bool> listed =
        listed_by_pass(entries, passed_at.size(), [&](std::size_t j) -> const std::filesystem::path& {
          return asked_at(passed_at[j]);
        });
    // The pass numbers its answers by `passed_at`, so they are carried back: if only index 2 was
    // passed on, listed[0] is the answer for found[2].
    for (std::size_t j = 0; j < passed_at.size(); ++j) found[passed_at[j]] = listed[j];
  }
  std::size_t at = 0;
  // The predicate ignores its argument and counts its calls, so `found` must hold the selected
  // paths' answers first and in their order. The anchor's answer lies behind them and is not
  // consumed. The revision moves only when a path really left.
  if (std::erase_if(selected_paths, [&](const std::filesystem::path&) { return !found[at++]; }) != 0) {
    note_selection_changed();
  }
  focus_path = selected_paths.empty() ? std::nullopt : std::optional(selected_paths.front());
  // With an anchor set, the last answer is the anchor's. A lost anchor falls back to the new
  // focus, or to none when nothing is selected any more.
  if (anchor_path && !found.back()) anchor_path = focus_path;
  note_selection_listed();
}

void NativeQuillmereState::note_selection_listed() {
  // Records that the selection was checked against this generation of the entries. It must come
  // after any change of the revision or the entries, since it stores both counters as they stand.
  listed_selection_ = ListedSelection{selection_revision_, entries.generation()};
}

// To be called when the merge is already in the entries, with the generation they had before it.
// Returns the paths that left the selection, possibly none; nullopt means the full check ran and
// did not tell which ones left.
std::optional<std::vector<std::filesystem::path>> NativeQuillmereState::retain_selection_after_merge(
    const NativeFolderMergeDelta& delta, std::uint64_t generation_before) {
  // The shortcut holds only if the selection was checked against the listing the merge began from.
  // Checked at revision 7 and generation 3, a later `select_paths` changes the revision, the pairs
  // differ and the full check runs.
  if (!delta.complete || listed_selection_ != ListedSelection{selection_revision_, generation_before}) {
    retain_selection_to_current_entries();
    return std::nullopt;
  }
  // Every selected path was listed: a new item is not among them, a
  // refreshed one stays, and only a removed one can leave.
  std::vector<std::filesystem::path> removed;
  removed.reserve(delta.removed.size());
  for (const FileEntry& entry : delta.removed) removed.push_back(entry.path());
  std::vector<std::filesystem::path> gone = native_erase_gone_paths(selected_paths, removed);
  if (!gone.empty()) note_selection_changed();
  focus_path = selected_paths.empty() ? std::nullopt : std::optional(selected_paths.front());
  // The anchor is compared with all removed entries and not just with `gone`, as it can be an item
  // outside the selection.
  if (anchor_path && std::ranges::any_of(removed, [&](const std::filesystem::path& path) {
        return paths_equal(path, *anchor_path);
      })) {
    anchor_path = focus_path;
  }
  note_selection_listed();
  return gone;
}

void NativeQuillmereState::expand_tree_path(const std::filesystem::path& path) {
  // Keeps each path in the list once, which is why collapsing can stop after erasing a single
  // match.
  if (!contains_path(expanded_tree_paths, path)) expanded_tree_paths.push_back(path);
}

void NativeQuillmereState::toggle_tree_path(const std::filesystem::path& path) {
  if (!erase_first_equal(expanded_tree_paths, path)) expanded_tree_paths.push_back(path);
}

void NativeQuillmereState::collapse_tree_path(const std::filesystem::path& path) {
  erase_first_equal(expanded_tree_paths, path);
}

// The check comes first, so a bad path leaves the tree as it was. Setting the same root again
// keeps the expansions; a new root drops them. The folders leading to the current one are then
// expanded, or none if it lies outside the root.
Status NativeQuillmereState::set_tree_root_path(const std::filesystem::path& path) {
  if (Status folder = require_folder(path, "folder tree root is not a folder"); !folder) return folder;
  if (!paths_equal(path, tree_root)) {
    tree_root = path;
    expanded_tree_paths.clear();
  }
  expand_tree_path_chain(current_path, false);
  return {};
}

// Climbs from the path to the tree root, or to the top when the root is not on the way, and
// collects the folders that lie within the root. `include_path` decides whether the path itself is
// expanded too.
void NativeQuillmereState::expand_tree_path_chain(const std::filesystem::path& path, bool include_path) {
  std::vector<std::filesystem::path> chain;
  std::filesystem::path candidate = path;
  while (true) {
    bool is_path = paths_equal(candidate, path);
    if (path_starts_with(candidate, tree_root) && (include_path || !is_path)) chain.push_back(candidate);
    if (paths_equal(candidate, tree_root)) break;
    std::optional<std::filesystem::path> parent = path_parent(candidate);
    if (!parent) break;
    candidate = std::move(*parent);
  }
  // The chain was gathered from the bottom up; going backwards adds parents before their children.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) expand_tree_path(*it);
}

bool NativeQuillmereState::is_cut_path(const std::filesystem::path& path) const {
  if (!clipboard || clipboard->effect != DropEffect::Move) return false;
  // The clipboard holds URLs, so the path is turned into one and compared as text.
  std::string url = file_url_from_path(path);
  return std::find(clipboard->urls.begin(), clipboard->urls.end(), url) != clipboard->urls.end();
}

void NativeQuillmereState::consume_completed_cut_source(const FileOperation& operation) {
  if (operation.kind != FileOperationKind::Move && operation.kind != FileOperationKind::MoveReplacing) return;
  if (!clipboard || clipboard->effect != DropEffect::Move) return;
  std::string source_url = file_url_from_path(operation.source);
  // The destination is examined because a completed move leaves nothing at the source to tell
  // whether it was a folder. If it cannot be read it counts as no folder, and only the source's
  // own URL is dropped.
  std::expected<platform::EntryMetadata, int> destination = platform::read_path_metadata(operation.destination, false);
  bool destination_is_folder = destination && destination->type == platform::DirectoryEntryType::Directory;
  std::erase_if(clipboard->urls, [&](const std::string& url) {
    if (url == source_url) return true;
    if (!destination_is_folder) return false;
    // Items cut from inside a moved folder went along with it: after moving /a/d, a cut of /a/d/x
    // is dropped as well. A URL that cannot be turned back into a path stays.
    Result<std::filesystem::path> path = path_from_file_url(url);
    return path && path_starts_with(*path, operation.source);
  });
  // A cut with nothing left is no cut; left in place, `cancel_or_clear_interaction` would still
  // report one to cancel.
  if (clipboard->urls.empty()) clipboard.reset();
}

}  // namespace quillmere::native
