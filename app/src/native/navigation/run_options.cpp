/*
 * Applies text values to start-up options. Each function works on its own copy and returns it, so
 * calls can be chained, and text that doesn't parse keeps the earlier value.
 */
#include "native/navigation/run_options.h"

namespace quillmere::native {

NativeRunOptions NativeRunOptions::with_initial_view_mode_value(NativeRunOptions options, std::string_view text) {
  if (std::optional<NativeFileViewMode> mode = NativeFileViewMode::from_cli_value(text)) {
    options.initial_view_mode = *mode;
  }
  return options;
}

NativeRunOptions NativeRunOptions::with_initial_group_key_value(NativeRunOptions options, std::string_view text) {
  if (std::optional<NativeGroupKey> key = NativeGroupKey::from_cli_value(text)) options.initial_group_key = *key;
  return options;
}

}  // namespace quillmere::native
