// The RAR 1.3 stored writer and the readers of every generation, checked
// against unar/lsar as an outside reader and against hand-made RAR 4 files.

#include "archives/rar/rar_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "archives/plans/archive_plans.h"
#include "archives/preview/archive_preview.h"
#include "core/archives/archive_test_support.h"
#include "core/archives/rar_test_bytes.h"

namespace quillmere {
namespace {

using testing::read_file;
using testing::put_block;
using testing::put_u16;
using testing::put_u32;
using testing::run_tool;
using testing::TempFolder;
using testing::tree_listing;
using testing::write_file;

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> build_or_die(const std::vector<RarStoredArchiveEntry>& entries,
                                       RarArchiveVersion version = RarArchiveVersion::Rar14) {
  auto built = build_rar_stored_archive(entries, version);
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
  return built ? *built : std::vector<std::uint8_t>{};
}

void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  write_file(path, std::string(bytes.begin(), bytes.end()));
}

TEST(RarWriter, WritesTheRar13LayoutWithTheVersionSetting) {
  const std::vector<RarStoredArchiveEntry> entries = {{"docs", {}, rar_folder_attributes},
                                                      {"docs/Cat.txt", bytes_of("Cat"), rar_file_attributes}};
  for (auto [version, byte] : {std::pair{RarArchiveVersion::Rar13, 1}, std::pair{RarArchiveVersion::Rar14, 2}}) {
    const auto archive = build_or_die(entries, version);
    ASSERT_EQ(archive.size(), 7u + (21 + 4) + (21 + 12 + 3));
    EXPECT_EQ(std::string(archive.begin(), archive.begin() + 4), "RE~^");
    const std::size_t file = 7 + 21 + 4;
    EXPECT_EQ(archive[file + 0], 3);            // packed size
    EXPECT_EQ(archive[file + 4], 3);            // unpacked size
    EXPECT_EQ(archive[file + 8], 0x84);         // add-and-rotate sum of "Cat": 0x0484
    EXPECT_EQ(archive[file + 9], 0x04);
    EXPECT_EQ(archive[file + 16], 0x20);        // attributes
    EXPECT_EQ(archive[file + 18], byte);        // unpack version
    EXPECT_EQ(archive[file + 20], 0);           // stored
    EXPECT_EQ(std::string(archive.begin() + file + 21, archive.begin() + file + 33), "docs\\Cat.txt");
  }
}

TEST(RarWriter, RefusesWhatTheFormatCannotHold) {
  struct Case {
    RarStoredArchiveEntry entry;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"", bytes_of("x"), rar_file_attributes}, "RAR member name is empty"},
      {{std::string(256, 'n'), {}, rar_file_attributes}, "RAR member name is longer than 255 bytes"},
      {{"folder", bytes_of("data"), rar_folder_attributes}, "RAR folder member cannot contain data"},
  };
  for (const auto& c : cases) {
    auto built = build_rar_stored_archive(std::vector{c.entry}, RarArchiveVersion::Rar14);
    ASSERT_FALSE(built.has_value()) << c.message;
    EXPECT_EQ(built.error().message, c.message);
    EXPECT_EQ(rar_error_to_io(built.error()).kind(), ErrorKind::Other);
  }
  EXPECT_TRUE(build_rar_stored_archive(std::vector<RarStoredArchiveEntry>{{std::string(255, 'n'), {}, 0x20}},
                                       RarArchiveVersion::Rar14));
}

class RarFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(temp / "photos" / "b.jpg", "bee");
    write_file(temp / "photos" / "a.jpg", std::string(100000, 'a') + "tail");
    fs::create_directories(temp / "photos" / "empty");
    write_file(temp / "notes 한글.txt", "");
  }
  TempFolder temp;
};

TEST_F(RarFolderTest, CreatedArchiveReadsBackWholly) {
  const fs::path archive = temp / "Archive.rar";
  auto written = create_rar_archive({temp / "photos", temp / "notes 한글.txt"}, archive);
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ(*written, 2u);

  auto opened = RarArchive::open(archive);
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_EQ(opened->generation(), RarGeneration::Rar13);
  std::vector<std::string> names;
  for (const auto& m : opened->members()) names.push_back(m.name + (m.is_dir ? "/" : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"photos/", "photos/a.jpg", "photos/b.jpg", "photos/empty/",
                                             "notes 한글.txt"}));
  EXPECT_EQ(opened->members()[1].size, 100004u);
  EXPECT_FALSE(opened->members()[0].size.has_value());

  // unar knows the signature ("RAR") but declines to read archives this old,
  // and 7-Zip does not open them; the layout is pinned by the test above.
  const auto lsar = run_tool({"lsar", "-j", archive.string()});
  EXPECT_NE(lsar.output.find("\"lsarFormatName\": \"RAR\""), std::string::npos) << lsar.output;

  const fs::path ours = temp / "ours";
  auto extracted = extract_rar_archive(archive, ours);
  ASSERT_TRUE(extracted) << extracted.error().message();
  EXPECT_EQ(*extracted, 5u);
  const std::vector<std::string> expected = {"notes 한글.txt", "photos/", "photos/a.jpg", "photos/b.jpg",
                                             "photos/empty/"};
  EXPECT_EQ(tree_listing(ours), expected);
  EXPECT_EQ(read_file(ours / "photos" / "a.jpg"), read_file(temp / "photos" / "a.jpg"));
  EXPECT_EQ(read_file(ours / "photos" / "b.jpg"), "bee");
}

TEST_F(RarFolderTest, PlansCompressAndExtractBesideTheSelection) {
  const std::vector<fs::path> selection = {temp / "photos"};
  auto plan = RarArchivePlan::for_sources(selection);
  ASSERT_TRUE(plan) << plan.error().message();
  EXPECT_EQ(plan->destination, temp / "photos.rar");
  auto written = plan->execute();
  ASSERT_TRUE(written) << written.error().message();
  EXPECT_EQ(*written, 1u);

  auto extract = RarExtractPlan::for_archive(temp / "photos.rar");
  ASSERT_TRUE(extract) << extract.error().message();
  EXPECT_EQ(extract->destination, temp / "photos 2");
  auto extracted = extract->execute();
  ASSERT_TRUE(extracted) << extracted.error().message();
  EXPECT_EQ(*extracted, 4u);
  EXPECT_EQ(tree_listing(temp / "photos 2"),
            (std::vector<std::string>{"photos/", "photos/a.jpg", "photos/b.jpg", "photos/empty/"}));
}

TEST_F(RarFolderTest, PipesAndDevicesAreStoredEmptyWithoutBeingRead) {
  // Opening a pipe would wait for a writer forever; a device such as
  // /dev/zero never ends.
  ASSERT_EQ(::mkfifo((temp / "photos" / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", temp / "photos" / "zero");
  const fs::path archive = temp / "devices.rar";
  auto written = create_rar_archive({temp / "photos"}, archive);
  ASSERT_TRUE(written) << written.error().message();
  auto opened = RarArchive::open(archive);
  ASSERT_TRUE(opened) << opened.error().message;
  std::vector<std::pair<std::string, std::uint64_t>> files;
  for (const auto& m : opened->members()) {
    if (!m.is_dir) files.emplace_back(m.name, m.size.value_or(1));
  }
  EXPECT_EQ(files, (std::vector<std::pair<std::string, std::uint64_t>>{
                       {"photos/a.jpg", 100004}, {"photos/b.jpg", 3}, {"photos/pipe", 0}, {"photos/zero", 0}}));
}

TEST_F(RarFolderTest, FailedCreationLeavesNoFile) {
  const fs::path archive = temp / "x.rar";
  auto written = create_rar_archive({temp / "photos", temp / "missing"}, archive);
  ASSERT_FALSE(written);
  EXPECT_FALSE(fs::exists(archive));
}

TEST(RarReader, DamagedArchivesFailBeforeAnythingIsWritten) {
  TempFolder temp;
  const auto good = build_or_die({{"dir", {}, rar_folder_attributes}, {"dir/file.txt", bytes_of("hello"), 0x20}});

  auto altered = good;
  altered.back() ^= 0x01;  // one data byte
  auto escaping = build_or_die({{"../evil.txt", bytes_of("x"), 0x20}});
  auto absolute = build_or_die({{"/etc/evil", bytes_of("x"), 0x20}});
  auto compressed = good;
  compressed[7 + 21 + 3 + 20] = 6;  // the file member claims a method after the five of the format
  auto encrypted = good;
  encrypted[7 + 21 + 3 + 17] = 0x04;

  struct Case {
    const char* label;
    std::vector<std::uint8_t> bytes;
    const char* message;
    ErrorKind kind;
    bool folder_made;
  };
  const std::vector<Case> cases = {
      {"altered", altered, "RAR member checksum mismatch", ErrorKind::Other, true},
      {"escaping", escaping, "RAR entry path escapes destination", ErrorKind::InvalidData, false},
      {"absolute", absolute, "RAR entry path escapes destination", ErrorKind::InvalidData, false},
      {"compressed", compressed, "RAR member uses an unsupported compression method", ErrorKind::Other, false},
      {"encrypted", encrypted, "RAR member is encrypted", ErrorKind::Other, false},
  };
  for (const auto& c : cases) {
    const fs::path archive = temp / (std::string(c.label) + ".rar");
    const fs::path destination = temp / c.label;
    write_bytes(archive, c.bytes);
    auto extracted = extract_rar_archive(archive, destination);
    ASSERT_FALSE(extracted) << c.label;
    EXPECT_EQ(extracted.error().message(), c.message) << c.label;
    EXPECT_EQ(extracted.error().kind(), c.kind) << c.label;
    EXPECT_EQ(fs::exists(destination), c.folder_made) << c.label;
    // A member whose data failed its checksum is not left behind.
    EXPECT_FALSE(fs::exists(destination / "dir" / "file.txt")) << c.label;
  }
}

TEST(RarReader, LaterMemberOfTheSameNameWinsAndModesComeFromTheMask) {
  TempFolder temp;
  // The later, shorter content must replace the earlier one wholly.
  write_bytes(temp / "twice.rar", build_or_die({{"dir", {}, rar_folder_attributes},
                                                {"dir/a.txt", bytes_of("the first, longer content"), 0x20},
                                                {"dir/a.txt", bytes_of("second"), 0x20}}));
  auto extracted = extract_rar_archive(temp / "twice.rar", temp / "twice");
  ASSERT_TRUE(extracted) << extracted.error().message();
  EXPECT_EQ(*extracted, 3u);
  EXPECT_EQ(read_file(temp / "twice" / "dir" / "a.txt"), "second");
  EXPECT_EQ(fs::status(temp / "twice" / "dir").permissions(),
            static_cast<fs::perms>(0777 & ~testing::current_umask()));
  EXPECT_EQ(fs::status(temp / "twice" / "dir" / "a.txt").permissions(),
            static_cast<fs::perms>(0666 & ~testing::current_umask()));
}

TEST(RarReader, ADestinationSwappedForALinkIsNotExtractedThrough) {
  // A link put in place of the new folder after the plan checked the name
  // (the existence test cannot close that window) must not redirect the
  // extraction into the folder it leads to.
  TempFolder temp;
  write_bytes(temp / "a.rar", build_or_die({{"file.txt", bytes_of("x"), 0x20}}));
  fs::create_directories(temp / "elsewhere");
  fs::create_directory_symlink(temp / "elsewhere", temp / "a");
  auto extracted = extract_rar_archive(temp / "a.rar", temp / "a");
  ASSERT_FALSE(extracted);
  EXPECT_TRUE(fs::is_empty(temp / "elsewhere"));
}

TEST(RarReader, NameWithANulByteCannotReachTheParentFolder) {
  TempFolder temp;
  // "..\0" is ".." to the system once the name is cut at the NUL.
  write_bytes(temp / "nul.rar", build_or_die({{std::string("..\0/evil.txt", 12), bytes_of("x"), 0x20}}));
  auto extracted = extract_rar_archive(temp / "nul.rar", temp / "out");
  ASSERT_FALSE(extracted);
  EXPECT_EQ(extracted.error().message(), "RAR entry path escapes destination");
  EXPECT_FALSE(fs::exists(temp / "evil.txt"));
  EXPECT_FALSE(fs::exists(temp / "out"));
}

TEST(RarReader, EveryTruncationIsAnError) {
  const auto good = build_or_die({{"dir", {}, rar_folder_attributes}, {"dir/file.txt", bytes_of("hello"), 0x20}});
  for (std::size_t length = 0; length < good.size(); ++length) {
    if (length == 7 || length == 7 + 21 + 3) continue;  // whole members end here
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + length);
    auto opened = RarArchive::open_rar13(memory_source(cut));
    EXPECT_FALSE(opened) << "length " << length;
  }
}

// ---- RAR 4 through libarchive ----

std::vector<std::uint8_t> rar4_stored(const std::vector<std::pair<std::string, std::string>>& files,
                                      unsigned file_flags = 0) {
  std::vector<std::uint8_t> out = {'R', 'a', 'r', '!', 0x1a, 0x07, 0x00};
  put_block(out, 0x73, 0, std::vector<std::uint8_t>(6, 0));
  for (const auto& [name, data] : files) {
    const bool dir = name.ends_with("\\");
    // "@name": a symbolic link made on Unix, its target stored as the data.
    const bool link = name.starts_with("@");
    const std::string stored = dir ? name.substr(0, name.size() - 1) : link ? name.substr(1) : name;
    std::vector<std::uint8_t> body;
    put_u32(body, static_cast<std::uint32_t>(data.size()));
    put_u32(body, static_cast<std::uint32_t>(data.size()));
    body.push_back(link ? 3 : 2);  // host: Unix or Windows
    put_u32(body, crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    put_u32(body, 0x21 << 16);  // 1980-01-01
    body.push_back(20);
    body.push_back(0x30);  // stored
    put_u16(body, static_cast<unsigned>(stored.size()));
    put_u32(body, link ? 0120777 : dir ? 0x10 : 0x20);
    body.insert(body.end(), stored.begin(), stored.end());
    put_block(out, 0x74, 0x8000 | (dir ? 0xe0 : 0) | file_flags, body);
    out.insert(out.end(), data.begin(), data.end());
  }
  put_block(out, 0x7b, 0x4000, {});
  return out;
}

TEST(RarReader, ReadsRar4ThroughLibarchive) {
  TempFolder temp;
  const fs::path archive = temp / "four.rar";
  write_bytes(archive, rar4_stored({{"top\\", ""}, {"top\\inner.txt", "inner data"}, {"solo.bin", "solo"}}));
  auto opened = RarArchive::open(archive);
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_EQ(opened->generation(), RarGeneration::Rar15To4);
  ASSERT_EQ(opened->members().size(), 3u);
  EXPECT_TRUE(opened->members()[0].is_dir);
  EXPECT_EQ(opened->members()[1].name, "top/inner.txt");
  EXPECT_EQ(opened->members()[1].size, 10u);

  auto extracted = extract_rar_archive(archive, temp / "four");
  ASSERT_TRUE(extracted) << extracted.error().message();
  EXPECT_EQ(*extracted, 3u);
  EXPECT_EQ(read_file(temp / "four" / "top" / "inner.txt"), "inner data");
  EXPECT_EQ(read_file(temp / "four" / "solo.bin"), "solo");

  auto summary = archive_summary_for_path_with_limit(archive, archive_preview_entry_limit);
  ASSERT_TRUE(summary) << summary.error().message();
  EXPECT_EQ(summary->format_label, "RAR archive");
  ASSERT_EQ(summary->entries.size(), 3u);
  EXPECT_EQ(summary->entries[0].name, "top/");
  EXPECT_FALSE(summary->entries[0].size.has_value());
  EXPECT_EQ(summary->entries[1].name, "top/inner.txt");
  EXPECT_EQ(summary->entries[1].size, 10u);
  EXPECT_EQ(summary->entries[2].name, "solo.bin");

  write_bytes(temp / "evil.rar", rar4_stored({{"..\\evil.txt", "x"}}));
  auto escaped = extract_rar_archive(temp / "evil.rar", temp / "evil");
  ASSERT_FALSE(escaped);
  EXPECT_EQ(escaped.error().message(), "RAR entry path escapes destination");
  EXPECT_FALSE(fs::exists(temp / "evil"));

  // A password-protected member is refused before anything is written.
  write_bytes(temp / "locked.rar", rar4_stored({{"secret.txt", "0123456789abcdef"}}, 0x04));
  auto locked = extract_rar_archive(temp / "locked.rar", temp / "locked");
  ASSERT_FALSE(locked);
  EXPECT_EQ(locked.error().message(), "RAR member is encrypted");
  EXPECT_EQ(locked.error().kind(), ErrorKind::Other);
  EXPECT_FALSE(fs::exists(temp / "locked"));

  // A data byte altered after its CRC was taken is an error (libarchive does
  // not compare the CRC of stored members), and the file does not stay behind.
  auto altered = rar4_stored({{"solo.bin", "solo data"}});
  altered[altered.size() - 7 - 2] ^= 0x01;  // the end block is 7 bytes
  write_bytes(temp / "altered.rar", altered);
  auto damaged = extract_rar_archive(temp / "altered.rar", temp / "altered");
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error().message(), "RAR member checksum mismatch");
  EXPECT_EQ(damaged.error().kind(), ErrorKind::Other);
  EXPECT_FALSE(fs::exists(temp / "altered" / "solo.bin"));

  // A link's data is its target, read by libarchive as the link: the member
  // becomes a file holding that text (never a link), and its checksum (of
  // the target) is not compared with anything else.
  write_bytes(temp / "link.rar", rar4_stored({{"@link", "target.txt"}, {"after.txt", "after"}}));
  auto linked = extract_rar_archive(temp / "link.rar", temp / "link");
  ASSERT_TRUE(linked) << linked.error().message();
  EXPECT_EQ(*linked, 2u);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temp / "link" / "link")));
  EXPECT_EQ(read_file(temp / "link" / "link"), "target.txt");
  EXPECT_EQ(read_file(temp / "link" / "after.txt"), "after");

  write_file(temp / "junk.rar", "this is not an archive at all");
  auto junk = RarArchive::open(temp / "junk.rar");
  ASSERT_FALSE(junk);
  EXPECT_EQ(rar_error_to_io(junk.error()).kind(), ErrorKind::Other);
}

// ---- RAR5 through libarchive ----

void put_vint(std::vector<std::uint8_t>& out, std::uint64_t v) {
  do {
    const std::uint8_t low = v & 0x7f;
    v >>= 7;
    out.push_back(low | (v != 0 ? 0x80 : 0));
  } while (v != 0);
}

// A header: CRC32 of the size and the body, the size (a vint), the body.
void put_rar5_header(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& body) {
  std::vector<std::uint8_t> sized;
  put_vint(sized, body.size());
  sized.insert(sized.end(), body.begin(), body.end());
  put_u32(out, crc32(0, sized.data(), static_cast<uInt>(sized.size())));
  out.insert(out.end(), sized.begin(), sized.end());
}

// One RAR5 member: a name ending with "/" is a folder; `redirection` (a
// redirection record's type: 1 a Unix symbolic link, 4 a hard link) makes
// it a link to `data`, which then is not stored as data. `unknown_size`
// marks the size unknown, as a writer reading a pipe does.
struct Rar5Member {
  std::string name;
  std::string data;
  std::uint64_t redirection = 0;
  bool unknown_size = false;
};

std::vector<std::uint8_t> rar5_file_header(const Rar5Member& member) {
  const bool dir = member.name.ends_with("/");
  const bool link = member.redirection != 0;
  const std::string stored = dir ? member.name.substr(0, member.name.size() - 1) : member.name;
  const std::string data = link ? "" : member.data;
  std::vector<std::uint8_t> extra;
  if (link) {
    std::vector<std::uint8_t> record;
    put_vint(record, 5);  // redirection
    put_vint(record, member.redirection);
    put_vint(record, 0);  // flags
    put_vint(record, member.data.size());
    record.insert(record.end(), member.data.begin(), member.data.end());
    put_vint(extra, record.size());
    extra.insert(extra.end(), record.begin(), record.end());
  }
  std::vector<std::uint8_t> body;
  put_vint(body, 2);                   // file header
  put_vint(body, link ? 0x03 : 0x02);  // an extra area for a link; a data area follows
  if (link) put_vint(body, extra.size());
  put_vint(body, data.size());
  put_vint(body, dir ? 0x01 : member.unknown_size ? 0x0C : 0x04);  // folder, or CRC32 (and size unknown)
  put_vint(body, data.size());
  // Unix attributes for a link (a symbolic link's mode), else DOS ones.
  put_vint(body, link ? 0120777 : dir ? 0x10 : 0x20);
  if (!dir) put_u32(body, crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  put_vint(body, 0);             // stored
  put_vint(body, link ? 1 : 0);  // Unix, else Windows
  put_vint(body, stored.size());
  body.insert(body.end(), stored.begin(), stored.end());
  body.insert(body.end(), extra.begin(), extra.end());
  return body;
}

std::vector<std::uint8_t> rar5_archive(const std::vector<std::vector<std::uint8_t>>& file_headers,
                                       const std::vector<std::string>& data) {
  std::vector<std::uint8_t> out = {'R', 'a', 'r', '!', 0x1a, 0x07, 0x01, 0x00};
  put_rar5_header(out, {1, 0, 0});  // main header: type, flags, archive flags
  for (std::size_t i = 0; i < file_headers.size(); ++i) {
    put_rar5_header(out, file_headers[i]);
    out.insert(out.end(), data[i].begin(), data[i].end());
  }
  put_rar5_header(out, {5, 0, 0});  // end of archive
  return out;
}

std::vector<std::uint8_t> rar5_of(const std::vector<Rar5Member>& members) {
  std::vector<std::vector<std::uint8_t>> headers;
  std::vector<std::string> data;
  for (const Rar5Member& member : members) {
    headers.push_back(rar5_file_header(member));
    data.push_back(member.redirection != 0 ? "" : member.data);
  }
  return rar5_archive(headers, data);
}

// Stored members; a name ending with "/" is a folder.
std::vector<std::uint8_t> rar5_stored(const std::vector<std::pair<std::string, std::string>>& files,
                                      bool unknown_sizes = false) {
  std::vector<Rar5Member> members;
  for (const auto& [name, data] : files) members.push_back({name, data, 0, unknown_sizes});
  return rar5_of(members);
}

TEST(RarReader, ReadsRar5ThroughLibarchiveAndChecksStoredData) {
  TempFolder temp;
  const fs::path archive = temp / "five.rar";
  write_bytes(archive, rar5_stored({{"top/", ""}, {"top/inner.txt", "inner data"}, {"solo.bin", "solo data"}}));
  auto opened = RarArchive::open(archive);
  ASSERT_TRUE(opened) << opened.error().message;
  EXPECT_EQ(opened->generation(), RarGeneration::Rar5);
  ASSERT_EQ(opened->members().size(), 3u);
  EXPECT_TRUE(opened->members()[0].is_dir);
  auto extracted = extract_rar_archive(archive, temp / "five");
  ASSERT_TRUE(extracted) << extracted.error().message();
  EXPECT_EQ(*extracted, 3u);
  EXPECT_EQ(read_file(temp / "five" / "top" / "inner.txt"), "inner data");
  EXPECT_EQ(read_file(temp / "five" / "solo.bin"), "solo data");

  // Names as stored: libarchive would compose "e" + U+0301 and make the two
  // spellings of "é.txt" one file.
  write_bytes(temp / "names.rar", rar5_stored({{"e\xCC\x81.txt", "decomposed"}, {"\xC3\xA9.txt", "composed"}}));
  auto names = extract_rar_archive(temp / "names.rar", temp / "names");
  ASSERT_TRUE(names) << names.error().message();
  EXPECT_EQ(read_file(temp / "names" / "e\xCC\x81.txt"), "decomposed");
  EXPECT_EQ(read_file(temp / "names" / "\xC3\xA9.txt"), "composed");

  // Data of no declared size could run on without end: refused before the
  // folder is made (libarchive itself already declines such members).
  write_bytes(temp / "unknown.rar", rar5_stored({{"piped.bin", "piped data"}}, true));
  auto unknown = extract_rar_archive(temp / "unknown.rar", temp / "unknown");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().kind(), ErrorKind::Other);
  EXPECT_FALSE(fs::exists(temp / "unknown"));

  // libarchive does not compare the CRC32 of stored RAR5 data either.
  auto altered = rar5_stored({{"solo.bin", "solo data"}});
  altered[altered.size() - 8 - 2] ^= 0x01;  // the end header is 8 bytes
  write_bytes(temp / "altered.rar", altered);
  auto damaged = extract_rar_archive(temp / "altered.rar", temp / "altered");
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error().message(), "RAR member checksum mismatch");
  EXPECT_EQ(damaged.error().kind(), ErrorKind::Other);
  EXPECT_FALSE(fs::exists(temp / "altered" / "solo.bin"));
}

// Links extract as files holding their target (no link is made), as they
// did before the members' sizes were checked: a link's size is its target's.
TEST(RarReader, Rar5LinksBecomeFilesHoldingTheirTarget) {
  TempFolder temp;
  write_bytes(temp / "links.rar", rar5_of({{"real.txt", "real data"},
                                           {"soft", "real.txt", 1},
                                           {"hard", "real.txt", 4},
                                           {"escape", "../../etc/passwd", 1}}));
  auto extracted = extract_rar_archive(temp / "links.rar", temp / "links");
  ASSERT_TRUE(extracted) << extracted.error().message();
  EXPECT_EQ(*extracted, 4u);
  for (const char* name : {"soft", "hard", "escape"}) {
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temp / "links" / name))) << name;
  }
  EXPECT_EQ(read_file(temp / "links" / "real.txt"), "real data");
  EXPECT_EQ(read_file(temp / "links" / "soft"), "real.txt");
  EXPECT_EQ(read_file(temp / "links" / "escape"), "../../etc/passwd");
  EXPECT_EQ(tree_listing(temp / "links"), (std::vector<std::string>{"escape", "hard", "real.txt", "soft"}));
}

// The link kinds that are not extracted are refused by name and kind before
// anything is made, not as members of unknown size.
TEST(RarReader, Rar5JunctionsAndFileCopiesAreRefusedByKind) {
  const struct Case {
    std::uint64_t redirection;
    const char* message;
  } cases[] = {
      {3, "“dir/junction” is a Windows junction, which this system does not extract"},
      {5, "“dir/junction” is a file copy link, which this system does not extract"},
      {9, "“dir/junction” is a link of an unknown kind (9), which this system does not extract"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirection);
    TempFolder temp;
    write_bytes(temp / "links.rar",
                rar5_of({{"real.txt", "real data"}, {"dir/", ""}, {"dir/junction", "C:\\target", c.redirection}}));
    auto extracted = extract_rar_archive(temp / "links.rar", temp / "links");
    ASSERT_FALSE(extracted);
    EXPECT_EQ(extracted.error().message(), c.message);
    EXPECT_FALSE(fs::exists(temp / "links"));
  }
}

// Every field of a RAR5 header lies inside the header's own size: one that
// runs past it is a damaged archive, never an empty one.
TEST(RarReader, Rar5HeaderFieldsPastTheHeaderAreDamage) {
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;  // of the file header's body
  };
  const std::string name = "inner.txt";
  const std::vector<Case> cases = {
      {"a name running past the header",
       [&](std::vector<std::uint8_t>& body) {
         const auto at = std::search(body.begin(), body.end(), name.begin(), name.end());
         *(at - 1) = 40;  // the name's length
       }},
      {"an extra area larger than the header",
       [](std::vector<std::uint8_t>& body) {
         body[1] = 0x03;  // an extra area, and its size
         body.insert(body.begin() + 2, 100);
       }},
      {"a header ending inside its fields", [&](std::vector<std::uint8_t>& body) { body.resize(5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder temp;
    std::vector<std::uint8_t> body = rar5_file_header({name, "data"});
    c.damage(body);
    write_bytes(temp / "damaged.rar",
                rar5_archive({rar5_file_header({"first.txt", "first"}), body}, {"first", "data"}));
    auto opened = RarArchive::open(temp / "damaged.rar");
    ASSERT_FALSE(opened) << opened->members().size() << " members";
    EXPECT_EQ(opened.error().message, "RAR archive is damaged");
    auto extracted = extract_rar_archive(temp / "damaged.rar", temp / "damaged");
    ASSERT_FALSE(extracted);
    EXPECT_EQ(extracted.error().kind(), ErrorKind::Other);
    EXPECT_FALSE(fs::exists(temp / "damaged"));
  }
}

}  // namespace
}  // namespace quillmere
