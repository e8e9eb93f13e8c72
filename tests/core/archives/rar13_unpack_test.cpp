// The RAR 1.3/1.4 decoder, checked against an outside one: unar decodes the
// same method when it is labelled "version 15" inside RAR 1.5 headers.
// Arbitrary bytes are a valid stream up to the first code no encoder writes,
// so seeded random streams reach every path of the decoder, its adaptive
// tables, the literal stream and the wrap of the 64 KiB window.

#include "archives/rar/rar13_unpack.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <random>

#include "archives/rar/rar13_layout.h"
#include "archives/rar/rar_archive.h"
#include "core/archives/archive_test_support.h"
#include "core/archives/rar_test_bytes.h"

namespace quillmere {
namespace {

using testing::find_tool;
using testing::put_block;
using testing::put_u16;
using testing::put_u32;
using testing::read_file;
using testing::run_tool;
using testing::TempFolder;
using testing::write_file;

using Bytes = std::vector<std::uint8_t>;

Bytes random_bytes(unsigned seed, std::size_t size) {
  std::mt19937 generator(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
  return bytes;
}

Result<Bytes> unpack_bytes(rar13::Unpacker& unpacker, const Bytes& packed, std::uint64_t size, bool solid) {
  Bytes out;
  auto source = memory_source(packed);
  auto status = unpacker.unpack(*source, 0, packed.size(), size, solid, [&](std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
    return Status{};
  });
  if (!status) return std::unexpected(status.error());
  return out;
}

// The longest output (at most `cap`) the stream decodes to from `state`:
// decoding is a prefix process, so success is monotonic in the size.
std::uint64_t decodable_size(const rar13::Unpacker& state, const Bytes& packed, std::uint64_t cap, bool solid) {
  std::uint64_t low = 0;
  std::uint64_t high = cap;
  while (low < high) {
    const std::uint64_t middle = (low + high + 1) / 2;
    rar13::Unpacker trial = state;
    if (unpack_bytes(trial, packed, middle, solid)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

// ---- RAR 1.5 headers around a stream, for unar ----

struct Stream {
  std::string name;
  Bytes packed;
  std::uint64_t size = 0;
  Bytes expected;  // what our decoder made of it
};

Bytes rar15_archive(const std::vector<Stream>& streams, bool solid) {
  Bytes out = {'R', 'a', 'r', '!', 0x1a, 0x07, 0x00};
  put_block(out, 0x73, solid ? 0x08 : 0, Bytes(6, 0));
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const Stream& stream = streams[i];
    Bytes body;
    put_u32(body, static_cast<std::uint32_t>(stream.packed.size()));
    put_u32(body, static_cast<std::uint32_t>(stream.size));
    body.push_back(0);  // host: MS-DOS
    put_u32(body, crc32(0, stream.expected.data(), static_cast<uInt>(stream.expected.size())));
    put_u32(body, 0x21 << 16);  // 1980-01-01
    body.push_back(15);         // unpack version
    body.push_back(0x33);       // normal compression
    put_u16(body, static_cast<unsigned>(stream.name.size()));
    put_u32(body, 0x20);
    body.insert(body.end(), stream.name.begin(), stream.name.end());
    const unsigned continues = solid && i > 0 ? 0x10 : 0;
    put_block(out, 0x74, 0x8000 | continues, body);
    out.insert(out.end(), stream.packed.begin(), stream.packed.end());
  }
  put_block(out, 0x7b, 0x4000, {});
  return out;
}

struct UnarResult {
  std::map<std::string, std::string> extracted;  // members unar reported as good
  std::string output;
};

UnarResult run_unar(const TempFolder& temp, const std::string& label, const Bytes& archive,
                    const std::vector<Stream>& streams) {
  const auto path = temp / (label + ".rar");
  write_file(path, std::string(archive.begin(), archive.end()));
  const auto folder = temp / label;
  UnarResult result;
  result.output = run_tool({"unar", "-D", "-o", folder.string(), path.string()}).output;
  for (const Stream& stream : streams) {
    // unar prints one line per member: "  name  (size B)... OK." or "... Failed! (why)".
    const auto line = result.output.find("  " + stream.name + "  (");
    if (line == std::string::npos) continue;
    const auto end = result.output.find('\n', line);
    if (result.output.substr(line, end - line).ends_with("OK.")) {
      result.extracted[stream.name] = read_file(folder / stream.name);
    }
  }
  return result;
}

class Rar13UnpackOracle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!find_tool({"unar"})) GTEST_SKIP() << "unar is not installed";
  }
  TempFolder temp_;
};

constexpr std::uint64_t size_cap = 150000;
constexpr std::size_t packed_size = 96 * 1024;

TEST_F(Rar13UnpackOracle, ArbitraryStreamsDecodeAsUnarDecodesThem) {
  std::vector<Stream> streams;
  std::vector<Stream> one_more;  // each stream asked for one byte past its first bad code
  std::uint64_t longest = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
    Stream stream{std::string("m").append(std::to_string(seed)), random_bytes(seed, packed_size), 0, {}};
    stream.size = decodable_size(rar13::Unpacker{}, stream.packed, size_cap, false);
    rar13::Unpacker unpacker;
    auto decoded = unpack_bytes(unpacker, stream.packed, stream.size, false);
    ASSERT_TRUE(decoded) << seed;
    stream.expected = *decoded;
    longest = std::max(longest, stream.size);
    if (stream.size < size_cap) {
      Stream over = stream;
      over.size += 1;
      rar13::Unpacker again;
      auto refused = unpack_bytes(again, over.packed, over.size, false);
      ASSERT_FALSE(refused) << seed;
      EXPECT_EQ(refused.error().kind(), ErrorKind::InvalidData);
      EXPECT_EQ(refused.error().message(), "RAR member data is damaged");
      one_more.push_back(std::move(over));
    }
    streams.push_back(std::move(stream));
  }
  ASSERT_GT(longest, 70000u) << "no stream wraps the window";

  const auto good = run_unar(temp_, "good", rar15_archive(streams, false), streams);
  for (const Stream& stream : streams) {
    auto found = good.extracted.find(stream.name);
    ASSERT_NE(found, good.extracted.end()) << stream.name << "\n" << good.output;
    EXPECT_TRUE(found->second == std::string(stream.expected.begin(), stream.expected.end())) << stream.name;
  }
  // Where we find a code no encoder writes, unar finds the data corrupt too.
  const auto bad = run_unar(temp_, "bad", rar15_archive(one_more, false), one_more);
  EXPECT_TRUE(bad.extracted.empty()) << bad.output;

  // The same archives in RAR 1.5 headers extract through our decoder too
  // (libarchive would take the method for RAR 2.9's).
  auto ours = extract_rar_archive(temp_ / "good.rar", temp_ / "ours");
  ASSERT_TRUE(ours) << ours.error().message();
  EXPECT_EQ(*ours, streams.size());
  for (const Stream& stream : streams) {
    EXPECT_TRUE(read_file(temp_ / "ours" / stream.name) == std::string(stream.expected.begin(), stream.expected.end()))
        << stream.name;
  }
  auto refused = extract_rar_archive(temp_ / "bad.rar", temp_ / "refused");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ErrorKind::Other);
  EXPECT_EQ(refused.error().message(), "RAR member data is damaged");
  EXPECT_FALSE(fs::exists(temp_ / "refused" / one_more[0].name));
}

TEST_F(Rar13UnpackOracle, SolidMembersContinueOneStream) {
  std::vector<Stream> streams;
  rar13::Unpacker state;
  for (unsigned seed : {5u, 12u, 17u, 29u}) {
    // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + string.
    Stream stream{std::string("s").append(std::to_string(seed)), random_bytes(seed * 7919, packed_size), 0, {}};
    const bool solid = !streams.empty();
    stream.size = decodable_size(state, stream.packed, 40000, solid);
    auto decoded = unpack_bytes(state, stream.packed, stream.size, solid);
    ASSERT_TRUE(decoded) << seed;
    stream.expected = *decoded;
    streams.push_back(std::move(stream));
  }
  const auto result = run_unar(temp_, "solid", rar15_archive(streams, true), streams);
  for (const Stream& stream : streams) {
    auto found = result.extracted.find(stream.name);
    ASSERT_NE(found, result.extracted.end()) << stream.name << "\n" << result.output;
    EXPECT_TRUE(found->second == std::string(stream.expected.begin(), stream.expected.end())) << stream.name;
  }
  // Decoded afresh, a later member is not what it is within the solid stream.
  rar13::Unpacker fresh;
  auto alone = unpack_bytes(fresh, streams[1].packed, streams[1].size, false);
  EXPECT_FALSE(alone && *alone == streams[1].expected);
}

// ---- Archives of the 1.3 family with compressed members ----

struct Rar13Member {
  std::string name;
  Bytes packed;
  std::uint64_t size = 0;
  std::uint16_t checksum = 0;
  std::uint8_t method = 3;
};

Bytes rar13_archive(const std::vector<Rar13Member>& members, bool solid) {
  Bytes out = {'R', 'E', '~', '^'};
  put_u16(out, rar13::main_header_size);
  out.push_back(solid ? rar13::main_flag_solid : 0);
  for (const Rar13Member& member : members) {
    put_u32(out, static_cast<std::uint32_t>(member.packed.size()));
    put_u32(out, static_cast<std::uint32_t>(member.size));
    put_u16(out, member.checksum);
    put_u16(out, static_cast<unsigned>(rar13::file_header_size + member.name.size()));
    put_u32(out, 0);
    out.push_back(rar_file_attributes);
    out.push_back(0);
    out.push_back(rar13::unpack_version_rar14);
    out.push_back(static_cast<std::uint8_t>(member.name.size()));
    out.push_back(member.method);
    out.insert(out.end(), member.name.begin(), member.name.end());
    out.insert(out.end(), member.packed.begin(), member.packed.end());
  }
  return out;
}

// Streams that decode to `size` bytes each, continuing one state when solid.
std::vector<std::pair<Rar13Member, Bytes>> decodable_members(const std::vector<unsigned>& seeds, bool solid) {
  std::vector<std::pair<Rar13Member, Bytes>> members;
  rar13::Unpacker state;
  for (unsigned seed : seeds) {
    Rar13Member member{"file" + std::to_string(seed) + ".bin", random_bytes(seed, 16 * 1024), 0, 0, 3};
    const bool continues = solid && !members.empty();
    if (!solid) state = rar13::Unpacker{};
    member.size = decodable_size(state, member.packed, 20000, continues);
    auto decoded = unpack_bytes(state, member.packed, member.size, continues);
    EXPECT_TRUE(decoded);
    member.checksum = rar13::checksum_update(0, *decoded);
    members.emplace_back(std::move(member), std::move(*decoded));
  }
  return members;
}

TEST(Rar13Extraction, CompressedMembersAreDecodedSolidOrNot) {
  TempFolder temp;
  for (bool solid : {false, true}) {
    const auto members = decodable_members({3, 9, 14}, solid);
    std::vector<Rar13Member> headers;
    for (const auto& [member, data] : members) headers.push_back(member);
    const auto archive = temp / (solid ? "solid.rar" : "plain.rar");
    const auto bytes = rar13_archive(headers, solid);
    write_file(archive, std::string(bytes.begin(), bytes.end()));
    const auto destination = temp / (solid ? "solid" : "plain");
    auto extracted = extract_rar_archive(archive, destination);
    ASSERT_TRUE(extracted) << extracted.error().message();
    EXPECT_EQ(*extracted, 3u);
    for (const auto& [member, data] : members) {
      EXPECT_TRUE(read_file(destination / member.name) == std::string(data.begin(), data.end())) << member.name;
    }
  }
}

TEST(Rar13Extraction, BadCompressedDataLeavesNoFile) {
  TempFolder temp;
  const auto members = decodable_members({3}, false);
  const Rar13Member good = members[0].first;

  Rar13Member wrong_sum = good;
  wrong_sum.checksum ^= 1;
  Rar13Member too_long = good;  // asks for more than the stream holds
  too_long.size = good.size + 1;
  Rar13Member cut = good;  // the stream ends long before its output
  cut.packed.resize(64);
  Rar13Member unknown = good;
  unknown.method = 6;

  struct Case {
    const char* label;
    Rar13Member member;
    const char* message;
    bool folder_made;
  };
  const std::vector<Case> cases = {
      {"sum", wrong_sum, "RAR member checksum mismatch", true},
      {"long", too_long, "RAR member data is damaged", true},
      {"cut", cut, "RAR member data is damaged", true},
      {"method", unknown, "RAR member uses an unsupported compression method", false},
  };
  for (const Case& c : cases) {
    const auto archive = temp / (std::string(c.label) + ".rar");
    const auto bytes = rar13_archive({c.member}, false);
    write_file(archive, std::string(bytes.begin(), bytes.end()));
    const auto destination = temp / c.label;
    auto extracted = extract_rar_archive(archive, destination);
    ASSERT_FALSE(extracted) << c.label;
    EXPECT_EQ(extracted.error().kind(), ErrorKind::Other) << c.label;
    EXPECT_EQ(extracted.error().message(), c.message) << c.label;
    EXPECT_EQ(fs::exists(destination), c.folder_made) << c.label;
    EXPECT_FALSE(fs::exists(destination / good.name)) << c.label;
  }
}

}  // namespace
}  // namespace quillmere
