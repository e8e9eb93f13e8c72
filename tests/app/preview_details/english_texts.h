#pragma once
// Tests that compare whole interface texts read them in English: the
// language is chosen on the first lookup, so it is set before main runs,
// unless the environment already names one.

#include <cstdlib>

namespace quillmere::test_texts {

inline const bool english_texts_chosen = [] {
  ::setenv("ZQM_LANGUAGE", "en", 0);
  return true;
}();

}  // namespace quillmere::test_texts
