#include "native/file_list/view_sort_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "text/unicode_text.h"

namespace quillmere::native {
namespace {

using namespace std::string_literals;

// Names whose lower-cased forms meet at the 16-byte boundary, change length,
// depend on their neighbours, or hold bytes that are not text.
std::vector<std::string> tricky_names() {
  return {
      "abcdefghijklmnop",  "ABCDEFGHIJKLMNOP",  "abcdefghijklmnopq", "abcdefghijklmnoP",  "abcdefghijklmno",
      "abcdefghijklmnopA", "abcdefghijklmnopa", "abcdefghijklmnopB", "IMG_20240101_120000.jpg",
      "img_20240101_120000.JPG", "IMG_20240101_115959.jpg", "a", "A", "", "b", "B10", "b2", "_x",
      "\u0130stanbul",   // İ lower-cases to i + combining dot: one byte longer
      "istanbul", "Istanbul",
      "\u03A3\u0391\u03A3",  // final sigma depends on the letter before it
      "\u03C3\u03B1\u03C2", "\u03C3\u03B1\u03C3", "A\u03A3", "\u03A3A",
      "\u212Aelvin",  // the Kelvin sign lower-cases to ASCII k
      "kelvin", "Kelvin", "\u1E9E", "\u00DF", "\uFF21", "\uFF41", "\u00C4pfel", "a\u0308pfel", "\uD55C\uAE00",
      "\xff\xfe", "ok\xff", "ok\xffZ",
      "ab\0c"s, "AB\0"s, "ab\0"s, "ab",  // zero bytes inside std::string names
      "\u00E9t\u00E9 \u00E9t\u00E9 \u00E9t\u00E9 X", "\u00C9T\u00C9 \u00C9T\u00C9 \u00C9T\u00C9 x",
      "abcdefghijklmnop", "ABCDEFGHIJKLMNOP",  // repeated names: their order of arrival is kept
  };
}

struct Input {
  std::string name;
  bool is_dir;
  std::uint64_t number;
};

// The rule written out plainly: one key tuple per comparison.
std::vector<std::uint32_t> reference_order(const std::vector<Input>& inputs, bool descending) {
  std::vector<std::uint32_t> order(inputs.size());
  std::iota(order.begin(), order.end(), 0u);
  auto key = [&](std::uint32_t i) { return std::tuple(inputs[i].number, unicode_lower(inputs[i].name), inputs[i].name); };
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (inputs[a].is_dir != inputs[b].is_dir) return inputs[a].is_dir;
    return descending ? key(b) < key(a) : key(a) < key(b);
  });
  return order;
}

TEST(ViewSortKeysTest, OrderMatchesThePlainRuleOnTrickyNames) {
  const auto names = tricky_names();
  // Names only; then folders mixed in and a few numbers that tie.
  for (int variant = 0; variant < 3; ++variant) {
    std::vector<Input> inputs;
    for (std::size_t i = 0; i < names.size(); ++i) {
      inputs.push_back({names[i], variant > 0 && i % 4 == 1, variant == 2 ? static_cast<std::uint64_t>(i % 3) : 0});
    }
    for (bool descending : {false, true}) {
      NativeViewSortKeys keys(inputs.size());
      for (const auto& input : inputs) keys.add(input.name, input.is_dir, input.number);
      for (std::uint32_t a = 0; a < inputs.size(); ++a) {
        for (std::uint32_t b = 0; b < inputs.size(); ++b) {
          const auto ra = reference_order(std::vector<Input>{inputs[a], inputs[b]}, descending);
          const bool tie = unicode_lower(inputs[a].name) == unicode_lower(inputs[b].name) &&
                           inputs[a].name == inputs[b].name && inputs[a].number == inputs[b].number &&
                           inputs[a].is_dir == inputs[b].is_dir;
          const int expected = tie ? 0 : (ra.front() == 0 ? -1 : 1);
          ASSERT_EQ(keys.compare(a, b, descending), expected) << a << " / " << b << " descending=" << descending;
        }
      }
      EXPECT_EQ(std::move(keys).order(descending), reference_order(inputs, descending))
          << "variant=" << variant << " descending=" << descending;
    }
  }
}

TEST(ViewSortKeysTest, ALargeFolderSortedOnSeveralThreadsHasTheSameOrder) {
  // Enough entries for the ranges sorted apart and merged, with the tricky
  // names repeated (ties across the ranges), folders and numbers that tie.
  const auto names = tricky_names();
  std::vector<Input> inputs;
  for (std::size_t i = 0; inputs.size() < 70'000; ++i) {
    // Every key recurs every 329 entries: ties that only the order of
    // arrival settles, in every range.
    inputs.push_back({names[i % names.size()] + std::to_string(i % 7), i % 7 == 3, (i % 7) % 3});
  }
  std::vector<std::tuple<std::uint64_t, std::string, std::string>> key_of;
  for (const Input& input : inputs) key_of.emplace_back(input.number, unicode_lower(input.name), input.name);
  for (bool descending : {false, true}) {
    std::vector<std::uint32_t> expected(inputs.size());
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(), [&](std::uint32_t a, std::uint32_t b) {
      if (inputs[a].is_dir != inputs[b].is_dir) return inputs[a].is_dir;
      return descending ? key_of[b] < key_of[a] : key_of[a] < key_of[b];
    });
    NativeViewSortKeys keys(inputs.size());
    for (const auto& input : inputs) keys.add(input.name, input.is_dir, input.number);
    EXPECT_EQ(std::move(keys).order(descending), expected) << "descending=" << descending;
  }
}

TEST(ViewSortKeysTest, ApplyingAnOrderMovesEachItemToItsPlace) {
  std::vector<std::string> items{"c", "a", "d", "b", "e"};
  native_apply_order(items, {1, 3, 0, 2, 4});
  EXPECT_EQ(items, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  std::vector<std::string> none;
  native_apply_order(none, {});
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace quillmere::native
