#pragma once
// The search box text as a question to the system's file index: the name
// query of the index search ("kMDItemFSName == \"*report*\"c") and the glob
// over whole paths that plocate is asked with.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere::native {

// The name pattern of a text: "*.txt" for an extension query, the lower-cased
// text with "?" made "*" when it holds wildcards, else "*text*"; none for a
// kind query and for white space only.
struct NativeSpotlightNamePattern {
  std::string pattern;
  bool extension = false;  // the "*.ext" form
};
std::optional<NativeSpotlightNamePattern> native_spotlight_file_name_pattern(std::string_view text);

// The name query: kMDItemFSName == "PATTERN"c, with "\" and "\"" escaped.
std::optional<std::string> native_spotlight_file_name_query(std::string_view text);

// The glob plocate is asked with: the folder's canonical path, "/*", then the
// name pattern. It finds a superset of what the name test accepts below the
// folder, whatever plocate's locale: only ASCII is left in it, each run of
// other bytes and (outside an extension) each "i" and "k" become "*", since
// "İ" and the Kelvin sign lower-case to them, and "[", "]" and "\" become "?".
std::optional<std::string> native_file_index_pattern(const std::filesystem::path& canonical_folder,
                                                     std::string_view text);

}  // namespace quillmere::native
