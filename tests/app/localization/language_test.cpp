#include "native/localization/language.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

TEST(NativeLanguageFromIdentifier, PrimarySubtagDecides) {
  const struct {
    const char* identifier;
    NativeLanguage language;
  } cases[] = {
      {"ko-KR", NativeLanguage::Korean},
      {"ko_KR.UTF-8", NativeLanguage::Korean},
      {"KO", NativeLanguage::Korean},
      {"  \"'ko'\"  ", NativeLanguage::Korean},
      {"ja_JP.UTF-8", NativeLanguage::Japanese},
      {"ja", NativeLanguage::Japanese},
      {"zh-Hans", NativeLanguage::SimplifiedChinese},
      {"zh-CN", NativeLanguage::SimplifiedChinese},
      {"zh_TW", NativeLanguage::SimplifiedChinese},
      {"zh-Hant-HK", NativeLanguage::SimplifiedChinese},
      {"en-US", NativeLanguage::English},
      {"fr-FR", NativeLanguage::English},
      {"C", NativeLanguage::English},
      {"POSIX", NativeLanguage::English},
      {"C.UTF-8", NativeLanguage::English},
      {"kor", NativeLanguage::English},
      {"", NativeLanguage::English},
      {"-ko", NativeLanguage::English},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(native_language_from_identifier(c.identifier), c.language) << c.identifier;
  }
}

TEST(NativePreferredLanguageIdentifier, ReadsFirstEntryOfPrintedList) {
  EXPECT_EQ(native_macos_preferred_language_identifier("(\n    \"ja-JP\",\n    \"en-US\"\n)\n"), "ja-JP");
  EXPECT_EQ(native_macos_preferred_language_identifier("(\n)\n"), std::nullopt);
  EXPECT_EQ(native_macos_preferred_language_identifier(""), std::nullopt);
  EXPECT_EQ(native_macos_preferred_language_identifier("(ko,"), "ko");
}

TEST(NativeChooseLanguage, FirstUsableSourceWinsEvenWithoutATable) {
  NativeLanguageSources sources;
  sources.zqm_language = "fr";
  sources.preferred_languages_output = "(\n\"ko-KR\"\n)";
  sources.lang = "ja_JP.UTF-8";
  EXPECT_EQ(native_choose_language(sources), NativeLanguage::English);

  sources.zqm_language = "   ";  // white space only is skipped
  EXPECT_EQ(native_choose_language(sources), NativeLanguage::Korean);

  sources.preferred_languages_output = "(\n)\n";  // nothing usable: on to the locale variables
  sources.lc_all = "de_DE.UTF-8";
  EXPECT_EQ(native_choose_language(sources), NativeLanguage::English);

  sources.lc_all = std::nullopt;
  sources.lc_messages = "\xff\xfe";  // not UTF-8: skipped
  EXPECT_EQ(native_choose_language(sources), NativeLanguage::Japanese);

  EXPECT_EQ(native_choose_language(NativeLanguageSources{}), NativeLanguage::English);
}

// LANGUAGE is an ordered list, read before the locale as gettext reads it:
// the first entry with a table wins; without one, or with the C locale, the
// locale decides.
TEST(NativeChooseLanguage, TheLanguageListComesBeforeTheLocale) {
  const struct {
    const char* list;
    std::optional<std::string> lang;
    NativeLanguage chosen;
  } cases[] = {
      {"ja:en", "en_US.UTF-8", NativeLanguage::Japanese},
      {"fr:ko_KR:en", "en_US.UTF-8", NativeLanguage::Korean},  // no French table: the next entry
      {"en_GB:ja", "ja_JP.UTF-8", NativeLanguage::English},
      {"zh_CN.UTF-8", "en_US.UTF-8", NativeLanguage::SimplifiedChinese},
      {"fr:de", "ja_JP.UTF-8", NativeLanguage::Japanese},  // none with a table: the locale
      {"::", "ko_KR.UTF-8", NativeLanguage::Korean},
      {"ja", "C", NativeLanguage::English},  // ignored with the C locale
      {"ja", "C.UTF-8", NativeLanguage::English},
      {"ja", "POSIX", NativeLanguage::English},
      {"ja", std::nullopt, NativeLanguage::English},  // no locale is the C locale
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    NativeLanguageSources sources;
    sources.language_list = c.list;
    sources.lang = c.lang;
    EXPECT_EQ(native_choose_language(sources), c.chosen);
  }
  // ZQM_LANGUAGE still comes first; LC_ALL counts as the locale.
  NativeLanguageSources sources;
  sources.zqm_language = "ko";
  sources.language_list = "ja";
  sources.lc_all = "en_US.UTF-8";
  EXPECT_EQ(native_choose_language(sources), NativeLanguage::Korean);
  sources.zqm_language.reset();
  EXPECT_EQ(native_choose_language(sources), NativeLanguage::Japanese);
}

}  // namespace
}  // namespace quillmere::native
