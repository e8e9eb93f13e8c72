#pragma once
// The start-up settings of one window, from the command line and the
// environment.

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "native/file_list/file_view_mode.h"
#include "native/navigation/details_columns.h"
#include "native/navigation/location_kind.h"
#include "native/navigation/sort_and_group_keys.h"
#include "native/theme/theme_mode.h"

namespace quillmere::native {

struct NativeRunOptions {
  std::filesystem::path initial_path = "/";
  std::vector<std::filesystem::path> quick_access_pins;
  std::optional<std::pair<float, float>> window_inner_size;
  std::optional<std::pair<int, int>> window_position;  // the top left; none: centred on the display
  std::optional<NativeDetailsColumnOrder> initial_details_column_order;
  float text_scale = 1.0f;
  bool text_scale_from_command_line = false;
  bool open_map_network_drive_dialog = false;
  bool open_disconnect_network_drive_dialog = false;
  bool initial_path_is_default = true;
  std::optional<NativeWindows11ThemeMode> theme_mode;
  NativeGroupKey initial_group_key = NativeGroupKey::None;
  NativeLocationKind initial_location = NativeLocationKind::Folder;
  NativeFileViewMode initial_view_mode = NativeFileViewMode::Details;

  // The field is replaced only when the text parses.
  static NativeRunOptions with_initial_view_mode_value(NativeRunOptions options, std::string_view text);
  static NativeRunOptions with_initial_group_key_value(NativeRunOptions options, std::string_view text);
};

}  // namespace quillmere::native
