/*
 * Turns a location into the address bar's text and breadcrumbs, and typed or pasted text back into
 * a folder or a single line. Virtual pages are told apart first, by having a name key; what has
 * none is treated as a folder. The collapse rule gets its widths through NativeBreadcrumbSizes, so
 * the same code decides from estimates or from measured labels. The state's methods change only
 * the bar's own fields.
 */
#include "native/address_search/address_bar.h"

#include <algorithm>
#include <cmath>

#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_counts.h"
#include "native/formatting_files/share_names.h"
#include "native/localization/localization.h"
#include "native/theme/ui_scale.h"
#include "paths/path_parts.h"
#include "platform/directory_reader.h"
#include "shell/breadcrumbs.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

// Editing, the focus request and the open list are left as they are; only the expansion ends.
void NativeAddressBarState::show_path(const fs::path& folder) {
  address_text = native_location_text(folder);
  address_overflow_expanded = false;
}

void NativeAddressBarState::show_location(NativeLocationKind kind, const fs::path& folder) {
  address_text = native_address_bar_location_text(kind, folder);
  address_overflow_expanded = false;
}

// The text, the selection and the list's rows are not touched, so cancel_editing() sets the first
// two itself.
void NativeAddressBarState::clear_flags() {
  address_editing = false;
  address_focus_requested = false;
  address_list_open = false;
  address_overflow_expanded = false;
}

void NativeAddressBarState::cancel_editing(const fs::path& current_folder) {
  address_text = native_location_text(current_folder);
  address_list_selection = 0;
  clear_flags();
}

namespace {

// The page name of a virtual location, or none for a folder.
const char* location_name_key(NativeLocationKind kind) {
  // A kind without a case here would reach the null return and be handled as a folder by both
  // callers.
  switch (kind) {
    case NativeLocationKind::Home: return "location.home";
    case NativeLocationKind::Gallery: return "location.gallery";
    case NativeLocationKind::ThisPc: return "location.this_pc";
    case NativeLocationKind::Network: return "location.network";
    case NativeLocationKind::Trash: return "location.trash";
    case NativeLocationKind::Folder: break;
  }
  return nullptr;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "né" is three bytes and
// counts 2.
std::size_t scalar_count(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string native_address_bar_location_text(NativeLocationKind kind, const fs::path& current_folder) {
  if (const char* key = location_name_key(kind)) return native_text(key);
  return native_location_text(current_folder);
}

std::vector<BreadcrumbSegment> native_current_breadcrumb_segments(NativeLocationKind kind,
                                                                  const fs::path& current_folder) {
  if (const char* key = location_name_key(kind)) return {BreadcrumbSegment{native_text(key), current_folder}};
  std::vector<BreadcrumbSegment> segments = breadcrumb_segments(current_folder);
  for (BreadcrumbSegment& segment : segments) segment.label = native_item_display_name(segment.label);
  // A share's folder is the root of its path, by the share's name.
  if (std::optional<NativeShareOfPath> share = native_share_of_path(current_folder)) {
    // Matched by path, not by label, since the labels have just been rewritten for display.
    const auto at = std::ranges::find_if(
        segments, [&](const BreadcrumbSegment& segment) { return paths_equal(segment.path.path(), share->folder); });
    // With the share's folder third of five segments, the first two go and three remain. When no
    // segment matches, the list stays whole.
    if (at != segments.end()) {
      // Renamed before the erase, which moves the segments and invalidates the iterator.
      at->label = native_item_display_name(share->name);
      segments.erase(segments.begin(), at);
    }
  }
  return segments;
}

// "Home" gives 7 × 4 + 20 = 48; a single letter gives 27 and is raised to 28.
float native_breadcrumb_segment_estimated_width(std::string_view label) {
  return std::max(7.0f * static_cast<float>(scalar_count(label)) + 20.0f, 28.0f);
}

NativeBreadcrumbSizes native_breadcrumb_estimated_sizes() {
  return {native_breadcrumb_segment_estimated_width, native_breadcrumb_ellipsis_estimated_width,
          native_breadcrumb_item_gap};
}

// The label's width is used as measured, so it has to be at the scale already; only the padding
// and the minimum are scaled here.
float native_breadcrumb_segment_width(float label_width, float scale) {
  return std::max(std::ceil(label_width) + native_scaled(20, scale), native_scaled(28, scale));
}

NativeBreadcrumbSizes native_breadcrumb_drawn_sizes(std::function<float(std::string_view)> label_width, float scale) {
  // The measuring function moves into the returned sizes and is called later, so whatever it
  // refers to has to outlive them.
  return {[label_width = std::move(label_width), scale](std::string_view label) {
            return native_breadcrumb_segment_width(label_width(label), scale);
          },
          native_scaled(native_breadcrumb_ellipsis_estimated_width, scale),
          native_scaled(native_breadcrumb_item_gap, scale)};
}

float native_breadcrumb_items_width(const std::vector<NativeBreadcrumbAddressItem>& items,
                                    const NativeBreadcrumbSizes& sizes) {
  // Without this the unsigned size() - 1 below would wrap for an empty list.
  if (items.empty()) return 0;
  // Gaps lie only between items: two segments estimated at 48 each come to 48 + 10 + 48 = 106.
  float width = sizes.gap * static_cast<float>(items.size() - 1);
  for (const NativeBreadcrumbAddressItem& item : items) {
    width += item.kind == NativeBreadcrumbAddressItem::Kind::Ellipsis ? sizes.ellipsis_width
                                                                      : sizes.segment_width(item.segment.label);
  }
  return width;
}

float native_breadcrumb_items_estimated_width(const std::vector<NativeBreadcrumbAddressItem>& items) {
  return native_breadcrumb_items_width(items, native_breadcrumb_estimated_sizes());
}

// Tries the layouts from the fullest down and returns the first that fits. Take five segments of
// 48, an ellipsis of 36 and gaps of 10: all need 280. A width of 250 gives the first, an ellipsis
// hiding 2 and the last two (210); 200 gives the first, an ellipsis hiding 3 and the last (152);
// 150 gives an ellipsis hiding 4 and the last (94).
std::vector<NativeBreadcrumbAddressItem> native_breadcrumb_address_items(const std::vector<BreadcrumbSegment>& segments,
                                                                         float available_width,
                                                                         const NativeBreadcrumbSizes& sizes) {
  std::vector<NativeBreadcrumbAddressItem> all;
  all.reserve(segments.size());
  for (const BreadcrumbSegment& segment : segments) all.push_back(NativeBreadcrumbAddressItem::of_segment(segment));
  const std::size_t n = segments.size();
  const auto fits = [&](const std::vector<NativeBreadcrumbAddressItem>& items) {
    return available_width >= native_breadcrumb_items_width(items, sizes);
  };
  // No segment or a single one returns here whatever the width, so from here on n - 1 is at least
  // 1 and all[n - 1] exists.
  if (n <= 1 || fits(all)) return all;
  // With three segments this layout would have an ellipsis hiding 0.
  if (n >= 4) {
    std::vector<NativeBreadcrumbAddressItem> last_two = {all.front(), NativeBreadcrumbAddressItem::ellipsis(n - 3),
                                                         all[n - 2], all[n - 1]};
    if (fits(last_two)) return last_two;
  }
  // Two segments skip this as well and go straight to the last layout, with one hidden.
  if (n >= 3) {
    std::vector<NativeBreadcrumbAddressItem> last_one = {all.front(), NativeBreadcrumbAddressItem::ellipsis(n - 2),
                                                         all[n - 1]};
    if (fits(last_one)) return last_one;
  }
  // The current folder comes first: everything before it is behind the ellipsis.
  return {NativeBreadcrumbAddressItem::ellipsis(n - 1), all[n - 1]};
}

// The default width is infinity, which everything fits, so a call without a width gets all the
// segments.
std::vector<NativeBreadcrumbAddressItem> native_breadcrumb_address_items(const std::vector<BreadcrumbSegment>& segments,
                                                                         float available_width) {
  return native_breadcrumb_address_items(segments, available_width, native_breadcrumb_estimated_sizes());
}

std::string native_breadcrumb_overflow_accessibility_label(std::size_t hidden_count) {
  return native_count_text(hidden_count, "breadcrumb.hidden_folders_one", "breadcrumb.hidden_folders");
}

Result<fs::path> native_address_submission_folder(std::string_view typed) {
  const std::string_view text = trim_unicode_whitespace(typed);
  // A share's address as the bar writes it ("nas/docs") is read back.
  const fs::path path = native_share_folder_of_text(text).value_or(fs::path(std::string(text)));
  // An empty path cannot be read either; it fails the same way.
  std::expected<platform::EntryMetadata, int> metadata = platform::read_path_metadata(path, true);
  // Any failure to read is reported as NotFound, whatever the error code was. This test also has
  // to come before metadata->type, which exists only after a successful read.
  if (path.empty() || !metadata) return fail(ErrorKind::NotFound, "address path does not exist");
  if (metadata->type != platform::DirectoryEntryType::Directory) {
    return fail(ErrorKind::InvalidInput, "address path is not a folder");
  }
  return path;
}

std::string native_address_paste_text(std::string_view clipboard) {
  // Without a line break this is npos and substr keeps the whole text. "a\r\nb" gives "a", and a
  // text that starts with a line break gives an empty string.
  const std::size_t end = clipboard.find_first_of("\r\n");
  // Cutting first cannot split a character: neither line break byte occurs inside a multi-byte
  // UTF-8 sequence.
  return lossy_utf8(clipboard.substr(0, end));
}

}  // namespace quillmere::native
