#pragma once
// The address bar: its state (the text being edited, the drop-down list's
// selection and the four flags), the breadcrumb segments of a location, the
// rule that collapses middle segments into an ellipsis when they do not fit,
// and the rule for a typed address.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "io_error.h"
#include "model/file_entry.h"
#include "native/address_search/address_bar_list.h"
#include "native/navigation/location_kind.h"

namespace quillmere::native {

struct NativeAddressBarState {
  std::string address_text;
  std::size_t address_list_selection = 0;  // an index into the drop-down list; past its end: the last row
  bool address_editing = false;            // the text field instead of the breadcrumbs
  bool address_focus_requested = false;    // the field takes the keyboard when next drawn
  bool address_list_open = false;
  bool address_overflow_expanded = false;  // every segment shown, whatever fits
  // The drop-down list's rows, built when it opens and on each of its keys.
  std::vector<NativeAddressBarListItem> address_list_items;
  // Where the bar begins in the window, as last drawn: the list opens under it.
  float address_bar_left = 0;

  // The folder's display text; the overflow expansion ends.
  void show_path(const std::filesystem::path& folder);
  // The page's name, or for a folder its display text; the overflow expansion ends.
  void show_location(NativeLocationKind kind, const std::filesystem::path& folder);
  // Editing, the focus request, the open list and the expansion all end.
  void clear_flags();
  // Back to breadcrumbs: the text is the folder's again, the selection the first row.
  void cancel_editing(const std::filesystem::path& current_folder);
};

// What the bar reads for a location: a page's name for the virtual pages,
// the folder's display text for a folder.
std::string native_address_bar_location_text(NativeLocationKind kind, const std::filesystem::path& current_folder);

// One segment for a virtual page (its name, carrying the current folder);
// for a folder one segment per component from the root, labels with Hangul
// syllables precomposed.
std::vector<BreadcrumbSegment> native_current_breadcrumb_segments(NativeLocationKind kind,
                                                                  const std::filesystem::path& current_folder);

// One item of the breadcrumb bar: a segment, or an ellipsis standing for the
// segments it hides.
struct NativeBreadcrumbAddressItem {
  enum class Kind : std::uint8_t { Segment, Ellipsis };
  Kind kind = Kind::Segment;
  BreadcrumbSegment segment;     // a Segment's
  std::size_t hidden_count = 0;  // an Ellipsis's, at least 1

  static NativeBreadcrumbAddressItem of_segment(BreadcrumbSegment segment) {
    return {Kind::Segment, std::move(segment), 0};
  }
  static NativeBreadcrumbAddressItem ellipsis(std::size_t hidden) { return {Kind::Ellipsis, {}, hidden}; }
  bool operator==(const NativeBreadcrumbAddressItem&) const = default;
};

// The sizes the collapse rule works with, in points: a segment's width
// from its label, the ellipsis button's and the gap between two items.
struct NativeBreadcrumbSizes {
  std::function<float(std::string_view label)> segment_width;
  float ellipsis_width = 36;
  float gap = 10;
};

// Widths estimated from character counts, so that deciding what collapses
// needs no text layout (points at 100 %).
inline constexpr float native_breadcrumb_ellipsis_estimated_width = 36;
inline constexpr float native_breadcrumb_item_gap = 10;
inline constexpr float native_breadcrumb_unexpanded_margin = 42;
// max(7 × scalar values + 20, 28).
float native_breadcrumb_segment_estimated_width(std::string_view label);
// Those estimates.
NativeBreadcrumbSizes native_breadcrumb_estimated_sizes();
// The segment's button as drawn: the label's measured width + 20, at least
// 28; the ellipsis 36 and the gap 10; each at the scale.
float native_breadcrumb_segment_width(float label_width, float scale);
NativeBreadcrumbSizes native_breadcrumb_drawn_sizes(std::function<float(std::string_view)> label_width, float scale);

float native_breadcrumb_items_width(const std::vector<NativeBreadcrumbAddressItem>& items,
                                    const NativeBreadcrumbSizes& sizes);
float native_breadcrumb_items_estimated_width(const std::vector<NativeBreadcrumbAddressItem>& items);

// All segments when they fit; else, from four segments on, the first, an
// ellipsis and the last two when that fits, then the first, an ellipsis and
// the last one; else an ellipsis and the last one, which the bar shortens
// to the room left when even that does not fit.
std::vector<NativeBreadcrumbAddressItem> native_breadcrumb_address_items(const std::vector<BreadcrumbSegment>& segments,
                                                                         float available_width,
                                                                         const NativeBreadcrumbSizes& sizes);
// The same with the estimated sizes.
std::vector<NativeBreadcrumbAddressItem> native_breadcrumb_address_items(
    const std::vector<BreadcrumbSegment>& segments, float available_width = std::numeric_limits<float>::infinity());

// "{count} hidden folders", the ellipsis's tooltip and accessible name.
std::string native_breadcrumb_overflow_accessibility_label(std::size_t hidden_count);

// A typed address: white space trimmed, the rest a path exactly as typed (no
// "~", no variables; a relative text is read against the working directory).
// The path of an existing folder, following links; anything that cannot be
// read is "address path does not exist" (NotFound), anything but a folder
// "address path is not a folder" (InvalidInput).
Result<std::filesystem::path> native_address_submission_folder(std::string_view typed);

// The first line of a pasted text (up to a line feed or carriage return),
// invalid UTF-8 replaced: an address is one line.
std::string native_address_paste_text(std::string_view clipboard);

}  // namespace quillmere::native
