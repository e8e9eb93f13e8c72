// The search box text as asked of the system index: building the name query
// never fails, and the whole-path glob plocate gets is a superset of the
// search's own name test, so the index never hides an item the search would
// show. fnmatch with FNM_CASEFOLD in the C locale models plocate at its
// strictest. The walk's prepared name test must agree with the plain one.
//
// Input: query, NUL, name, NUL, folder (each optional).
#include <fnmatch.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "native/folder_options/search_name_rules.h"
#include "native/folder_options/spotlight_query.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace {

std::string_view next_part(std::string_view& input) {
  const std::size_t end = input.find('\0');
  const std::string_view part = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillmere;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view query = next_part(input);
  const std::string_view raw_name = next_part(input);
  std::string folder = "/" + std::string(next_part(input));

  const auto name_query = native::native_spotlight_file_name_query(query);
  if (name_query && (!name_query->starts_with("kMDItemFSName == \"") || !name_query->ends_with("\"c"))) std::abort();

  if (raw_name.empty() || raw_name == "." || raw_name == ".." || raw_name.find('/') != std::string_view::npos) {
    return 0;
  }
  const std::string name = is_valid_utf8(raw_name) ? std::string(raw_name) : lossy_utf8(raw_name);
  const std::string lowered = unicode_lower(trim_unicode_whitespace(query));
  for (const bool nested : {false, true}) {
    std::string path = folder;
    if (path.back() != '/') path += '/';
    if (nested) path += "Sub Folder/";
    path += raw_name;
    const FileKind kind = FileKind::from_path(path, false);
    const bool matches = native::native_search_name_matches(path, name, kind, lowered);
    if (native::NativeSearchNameMatcher(lowered).matches(raw_name, name, kind) != matches) std::abort();
    if (!matches) continue;
    const auto pattern = native::native_file_index_pattern(folder, query);
    if (!pattern) continue;  // a kind query: the index is not asked
    for (const unsigned char c : *pattern) {
      if (c >= 0x80) std::abort();
    }
    if (fnmatch(pattern->c_str(), path.c_str(), FNM_CASEFOLD) != 0) std::abort();
  }
  return 0;
}
