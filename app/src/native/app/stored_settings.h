#pragma once
// The window's stored settings as one table: each stored value is one row
// (its key, how its text is written from the field it fills and read back
// into it, with the value's limits). Saving writes the rows in table order;
// restoring reads them in the same order, but for a row that names another
// key in read_after, which is read right after that key's row. Adding a
// stored value is adding its row to the table in settings_persistence.cpp.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "native/navigation/details_columns.h"

namespace quillmere::native {

class NativeQuillmereApp;

// What restoring reads besides the store: a valid column order given on the
// command line, which wins over the stored one.
struct NativeSettingsRestoreInputs {
  std::optional<NativeDetailsColumnOrder> command_line_column_order;
};

struct NativeStoredSetting {
  std::string_view key;
  // The text to store, or none to leave the key unwritten.
  std::function<std::optional<std::string>(const NativeQuillmereApp&)> write;
  // Takes a stored text into the field; a text it cannot read changes nothing.
  std::function<void(NativeQuillmereApp&, std::string_view, const NativeSettingsRestoreInputs&)> read;
  // Empty: read in table order.
  std::string_view read_after;
};

// Every stored value, in the order the save callback writes them.
std::span<const NativeStoredSetting> native_stored_settings();

}  // namespace quillmere::native
