// The Japanese interface texts, built into the program.
#include "native/localization/tables/language_tables.h"

namespace quillmere::native {

std::string_view native_japanese_language_table() {
  static constexpr std::string_view table = R"QMTABLE(# Quillmere for Mac native UI strings
)QMTABLE";
  return table;
}

}  // namespace quillmere::native
