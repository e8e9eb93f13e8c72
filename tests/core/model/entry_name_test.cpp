#include "model/entry_name.h"

#include <gtest/gtest.h>

#include <compare>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmere {
namespace {

// Lengths on both sides of the inline room and of std::string's own.
std::vector<std::string> names_of_every_shape() {
  std::vector<std::string> names = {"", "a", ".", std::string("caf\xC3\xA9"), std::string(1, '\xFF')};
  for (const std::size_t size : {15, 16, 22, 23, 24, 25, 64, 255}) {
    std::string name;
    for (std::size_t i = 0; i < size; ++i) name.push_back(static_cast<char>('a' + i % 26));
    names.push_back(name);
  }
  return names;
}

TEST(EntryName, HoldsEveryNameAsTheStringItWasMadeFrom) {
  for (const std::string& text : names_of_every_shape()) {
    const EntryName name(text);
    EXPECT_EQ(name.size(), text.size()) << text;
    EXPECT_EQ(name.empty(), text.empty());
    EXPECT_EQ(name.view(), text);
    EXPECT_EQ(name.str(), text);
    // c_str ends with a NUL at every length, the inline room's last byte included.
    EXPECT_EQ(std::strlen(name.c_str()), text.size()) << text;
    EXPECT_EQ(std::hash<EntryName>()(name), std::hash<std::string_view>()(text));

    EntryName copied = name;
    EntryName moved = std::move(copied);
    EXPECT_EQ(moved, text);
    EXPECT_TRUE(copied.empty());  // NOLINT(bugprone-use-after-move): a moved-from name is empty
    EXPECT_EQ(std::strlen(copied.c_str()), 0u);

    // Assigned over names of every other length, long over short and back.
    for (const std::string& other : names_of_every_shape()) {
      EntryName target(other);
      target = name;
      EXPECT_EQ(target, text);
      target = EntryName(other);
      EXPECT_EQ(target, other);
    }
  }
}

TEST(EntryName, AssigningItsOwnBytesKeepsThem) {
  for (const std::string& text : names_of_every_shape()) {
    if (text.size() < 2) continue;
    EntryName name(text);
    const EntryName& same = name;
    name = same;
    EXPECT_EQ(name, text);
    // A part of its own bytes: the source is read before the old bytes go.
    name = name.view().substr(1);
    EXPECT_EQ(name, text.substr(1)) << text;
  }
}

TEST(EntryName, OrdersAndComparesAsStdString) {
  const std::vector<std::string> names = names_of_every_shape();
  for (const std::string& a : names) {
    for (const std::string& b : names) {
      EXPECT_EQ(EntryName(a) <=> EntryName(b), a <=> b) << a << " " << b;
      EXPECT_EQ(EntryName(a) == b, a == b);
      EXPECT_EQ(EntryName(a) <=> std::string_view(b), a <=> b);
      EXPECT_EQ(EntryName(a).compare(b) < 0, a.compare(b) < 0);
    }
  }
  // Bytes above 0x7F order after ASCII, as std::string orders them.
  EXPECT_LT(EntryName("z"), EntryName(std::string(1, '\xC3')));
  const EntryName name("report-2024.txt");
  EXPECT_EQ(name.rfind('.'), 11u);
  EXPECT_EQ(name.substr(0, 6), "report");
  EXPECT_EQ(std::string("~/") + name, "~/report-2024.txt");
  EXPECT_EQ(std::filesystem::path("/tmp") / name, std::filesystem::path("/tmp/report-2024.txt"));
}

}  // namespace
}  // namespace quillmere
