// The four built-in tables must agree: the same keys, the same placeholders per
// key, no empty text; every key the program looks up must exist; and no text
// the window shows names the other desktop or its products.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "native/localization/language_table.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

constexpr NativeLanguage all_languages[] = {NativeLanguage::English, NativeLanguage::Korean, NativeLanguage::Japanese,
                                            NativeLanguage::SimplifiedChinese};

// The other desktop's names, as whole words.
const std::regex& other_desktop_words() {
  static const std::regex words(R"(\b(Mac|macOS|Finder|Get Info|Gatekeeper|Spotlight|Quick Look)\b)");
  return words;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The string literals of a C++ source, comments and character literals left
// out ("a\"b" is one literal; a quote after a digit separates digits; raw
// strings do not occur outside the tables).
std::vector<std::string> string_literals(const std::string& source) {
  std::vector<std::string> literals;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source.compare(i, 2, "//") == 0) {
      i = source.find('\n', i);
      if (i == std::string::npos) break;
    } else if (source.compare(i, 2, "/*") == 0) {
      i = source.find("*/", i + 2);
      if (i == std::string::npos) break;
      ++i;
    } else if (source[i] == '\'' && (i == 0 || !std::isdigit(static_cast<unsigned char>(source[i - 1])))) {
      for (++i; i < source.size() && source[i] != '\''; ++i) i += source[i] == '\\';
    } else if (source[i] == '"') {
      std::string literal;
      for (++i; i < source.size() && source[i] != '"'; ++i) {
        if (source[i] == '\\') literal += source[i++];
        literal += source[i];
      }
      literals.push_back(std::move(literal));
    }
  }
  return literals;
}

std::set<std::string> keys_of(NativeLanguage language) {
  std::set<std::string> keys;
  for (const auto& [key, text] : native_language_map(language)) keys.emplace(key);
  return keys;
}

// Placeholder names in braces, in order of appearance.
std::multiset<std::string> placeholders_of(std::string_view text) {
  static const std::regex placeholder(R"(\{([a-z_]+)\})");
  std::multiset<std::string> names;
  const std::string owned(text);
  for (auto it = std::sregex_iterator(owned.begin(), owned.end(), placeholder); it != std::sregex_iterator(); ++it) {
    names.insert((*it)[1].str());
  }
  return names;
}

TEST(NativeLanguageTables, SameKeysAndPlaceholdersInEveryLanguage) {
  const auto english_keys = keys_of(NativeLanguage::English);
  EXPECT_EQ(english_keys.size(), 794u);
  for (const auto language : all_languages) {
    SCOPED_TRACE(static_cast<int>(language));
    EXPECT_EQ(keys_of(language), english_keys);
    for (const auto& [key, text] : native_language_map(language)) {
      EXPECT_FALSE(text.empty()) << key;
      const auto names = placeholders_of(text);
      EXPECT_EQ(names, placeholders_of(native_language_map(NativeLanguage::English).at(key))) << key;
      EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "repeated in " << key;
    }
  }
}

TEST(NativeLanguageTables, FormatOfTheBuiltInText) {
  for (const auto language : all_languages) {
    const std::string_view table = native_language_resource(language);
    EXPECT_TRUE(table.starts_with("# Quillmere native UI strings\n"));
    const auto lines = native_language_resource_lines(table);
    EXPECT_EQ(lines.size(), 795u);  // one key is written twice; the later line wins
    std::size_t twice = 0;
    for (const auto& [key, text] : lines) twice += key == "window.open_or_drag_tab";
    EXPECT_EQ(twice, 2u);
  }
  // The folder hint keeps its backslashes as they stand.
  EXPECT_NE(native_text_for_language(NativeLanguage::English, "dialog.map_network_drive.folder_hint")
                .find("\\\\\\\\server\\\\share"),
            std::string_view::npos);
  EXPECT_EQ(native_text_for_language(NativeLanguage::English, "app.name"), "Quillmere");
  EXPECT_EQ(native_text_for_language(NativeLanguage::English, "undo.action_many"), "{kind} ({count} items)");
}

TEST(NativeLanguageTables, NoTextNamesTheOtherDesktop) {
  for (const auto language : all_languages) {
    SCOPED_TRACE(static_cast<int>(language));
    std::istringstream table{std::string(native_language_resource(language))};
    for (std::string line; std::getline(table, line);) {
      // Everything but the key: the text, and the comment lines whole.
      const std::string text = line.starts_with("#") ? line : line.substr(line.find('=') + 1);
      EXPECT_FALSE(std::regex_search(text, other_desktop_words())) << line;
    }
  }
  // The scanner sees literals, not comments or characters.
  EXPECT_EQ(string_literals("// \"Finder\"\nf('\"', \"a\\\"b\"); /* \"Mac\" */ g(1'000, \"c\");"),
            (std::vector<std::string>{"a\\\"b", "c"}));
}

// The texts the code writes itself (error messages, names, paths) reach the
// window too. Names of the other system's files that are only read (a
// bundle's "MacOS" folder, the "com.apple.FinderInfo" attribute) are not
// whole words of the list.
TEST(NativeLanguageTables, NoLiteralOfTheApplicationNamesTheOtherDesktop) {
  std::size_t literals = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(QUILLMERE_APP_SOURCE_DIR)) {
    const auto extension = entry.path().extension();
    if (extension != ".cpp" && extension != ".h") continue;
    if (entry.path().parent_path().filename() == "tables") continue;
    for (const std::string& literal : string_literals(read_file(entry.path()))) {
      ++literals;
      EXPECT_FALSE(std::regex_search(literal, other_desktop_words())) << '"' << literal << "\" in " << entry.path();
    }
  }
  EXPECT_GT(literals, 1000u);
}

TEST(NativeLanguageTables, EveryKeyLookedUpInTheSourcesExists) {
  const std::filesystem::path root = QUILLMERE_APP_SOURCE_DIR;
  const auto& english = native_language_map(NativeLanguage::English);
  // A literal key as the first argument of a lookup.
  static const std::regex lookup(
      R"re(native_(?:format_)?text(?:_for_language)?\s*\(\s*(?:[A-Za-z_:]+\s*,\s*)?"([A-Za-z0-9_.]+)")re");
  // Keys kept in tables of the code: a literal that starts with one of the
  // tables' key prefixes ("status.", "view.", ...) and a dot.
  std::set<std::string> prefixes;
  for (const auto& [key, text] : english) prefixes.emplace(key.substr(0, key.find('.')));
  std::string alternatives;
  for (const auto& prefix : prefixes) alternatives += (alternatives.empty() ? "" : "|") + prefix;
  const std::regex key_literal("\"((?:" + alternatives + ")\\.[a-z0-9_]+(?:\\.[a-z0-9_]+)*)\"");

  std::size_t found = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const auto extension = entry.path().extension();
    if (extension != ".cpp" && extension != ".h") continue;
    if (entry.path().parent_path().filename() == "tables") continue;
    std::ifstream in(entry.path());
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string source = buffer.str();
    for (const auto* pattern : {&lookup, &key_literal}) {
      for (auto it = std::sregex_iterator(source.begin(), source.end(), *pattern); it != std::sregex_iterator(); ++it) {
        const std::string key = (*it)[1].str();
        ++found;
        EXPECT_TRUE(english.contains(key)) << key << " in " << entry.path();
      }
    }
  }
  EXPECT_GT(found, 0u);
}

}  // namespace
}  // namespace quillmere::native
