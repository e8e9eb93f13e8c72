/*
 * Checks that an address is cut at each slash and that pieces of nothing but white space vanish,
 * while spaces inside or around a kept piece survive.
 */
#include "native/dialogs/server_address_pieces.h"

#include <gtest/gtest.h>

namespace quillmere::native {
namespace {

using Pieces = std::vector<std::string>;

TEST(NativeServerAddressPieces, EmptyAndBlankPiecesAreDroppedOthersKeptExactly) {
  EXPECT_EQ(native_server_address_pieces("//server// share /"), (Pieces{"server", " share "}));
  EXPECT_EQ(native_server_address_pieces("smb://host/a b/c"), (Pieces{"smb:", "host", "a b", "c"}));
  // The ideographic space U+3000 counts as blank too.
  EXPECT_EQ(native_server_address_pieces("/ /\t/\u3000/"), Pieces{});
  EXPECT_EQ(native_server_address_pieces(""), Pieces{});
  EXPECT_EQ(native_server_address_pieces("host"), Pieces{"host"});
}

}  // namespace
}  // namespace quillmere::native
