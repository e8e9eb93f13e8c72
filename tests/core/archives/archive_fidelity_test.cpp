// What every format must keep exactly: names byte for byte, entries of the
// kinds each reader meets in other people's archives, and the bounds that keep
// an archive from writing more than it declares or than the volume holds.
// Also the cancel flag and the progress reports the plans take.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <zlib.h>

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <span>

#include "archives/plans/archive_plans.h"
#include "archives/preview/archive_preview.h"
#include "archives/zip_reader.h"
#include "core/archives/archive_test_support.h"
#include "core/support/processes.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;
using testing::find_tool;
using testing::read_file;
using testing::run_tool;
using testing::TempFolder;
using testing::tree_listing;
using testing::write_file;

// "é" written two ways: e + COMBINING ACUTE ACCENT, and the composed letter.
const std::string kDecomposed = "e\xCC\x81.txt";
// In byte order the decomposed name sorts first, since 'e' is 0x65 and the composed letter starts
// with 0xC3; the expected listings below rely on that order.
const std::string kComposed = "\xC3\xA9.txt";

// The two files get different contents, so a reader that folds both names into one is caught: one
// text would overwrite the other.
void make_both_spellings(const fs::path& folder) {
  write_file(folder / kDecomposed, "decomposed");
  write_file(folder / kComposed, "composed");
}

// Checks the contents first, then the listing, which also fails on an extra file that the two
// reads would not notice.
void expect_both_spellings(const fs::path& folder, const std::string& what) {
  EXPECT_EQ(read_file(folder / kDecomposed), "decomposed") << what;
  EXPECT_EQ(read_file(folder / kComposed), "composed") << what;
  EXPECT_EQ(tree_listing(folder), (std::vector<std::string>{kDecomposed, kComposed})) << what;
}

// Creates the archive of `sources` with the plan of one format and extracts
// it again; the extract plan must see the archive where the create plan put it.
struct FormatPair {
  const char* label;
  // Plans and writes in one call and gives back the path the plan chose, or the error of whichever
  // step failed.
  std::function<Result<fs::path>(const std::vector<fs::path>&, const CancelFlag&, const ProgressCallback&)> create;
  std::function<Result<std::uint64_t>(const fs::path& archive, const fs::path& destination, const CancelFlag&,
                                      const ProgressCallback&)>
      extract;
};

// Wraps two plan types behind the same signatures so that a test can loop over formats. Create
// needs a static for_sources, an execute taking the flag and the callback, and a destination;
// Extract must be buildable from an archive path and a destination folder.
template <class Create, class Extract>
FormatPair format_pair(const char* label) {
  return FormatPair{label,
                    [](const std::vector<fs::path>& sources, const CancelFlag& cancel,
                       const ProgressCallback& progress) -> Result<fs::path> {
                      auto plan = Create::for_sources(sources);
                      if (!plan) return std::unexpected(plan.error());
                      auto written = plan->execute(cancel, progress);
                      if (!written) return std::unexpected(written.error());
                      // The destination is read from the plan because planning picks a free name,
                      // which a caller cannot work out from the sources alone.
                      return plan->destination;
                    },
                    [](const fs::path& archive, const fs::path& destination, const CancelFlag& cancel,
                       const ProgressCallback& progress) {
                      // The plan is filled in directly instead of through for_archive, so the
                      // caller decides the folder, and the name and file checks of for_archive do
                      // not run.
                      return Extract{archive, destination}.execute(cancel, progress);
                    }};
}

// The round-trip, free-space and cancel tests loop over this list, so a format added here is held
// to the rules of all three.
std::vector<FormatPair> every_format() {
  return {
      format_pair<ZipArchivePlan, ZipExtractPlan>("ZIP"),
      format_pair<NuPkgArchivePlan, NuPkgExtractPlan>("NUPKG"),
      format_pair<SevenZipArchivePlan, SevenZipExtractPlan>("7z"),
      format_pair<RarArchivePlan, RarExtractPlan>("RAR"),
      format_pair<TarArchivePlan, TarExtractPlan>("TAR"),
      format_pair<TarGzipArchivePlan, TarGzipExtractPlan>("TAR.GZ"),
      format_pair<CpioArchivePlan, CpioExtractPlan>("CPIO"),
      format_pair<XarArchivePlan, XarExtractPlan>("XAR"),
      format_pair<UuArchivePlan, UuExtractPlan>("UU"),
  };
}

// Being const, this flag cannot be raised by a callback, so runs that must finish take it and
// tests can share it.
const CancelFlag kNeverCancelled{false};

TEST(ArchiveFidelity, BothSpellingsOfANameRoundTripInEveryFormat) {
  for (const FormatPair& format : every_format()) {
    // A new folder per format keeps the fixed names "names" and "out" free and leaves no archive
    // of an earlier format beside them.
    TempFolder tmp;
    make_both_spellings(tmp / "names");
    auto archive = format.create({tmp / "names"}, kNeverCancelled, {});
    ASSERT_TRUE(archive) << format.label << ": " << archive.error().message();
    auto count = format.extract(*archive, tmp / "out", kNeverCancelled, {});
    ASSERT_TRUE(count) << format.label << ": " << count.error().message();
    // Three entries: the folder "names" and the two files in it.
    EXPECT_EQ(*count, 3u) << format.label;
    expect_both_spellings(tmp / "out" / "names", format.label);

    // The listing is checked as well as the extraction, since a preview that normalised names
    // would show two equal entries.
    auto summary = archive_summary_for_path_with_limit(*archive, archive_preview_no_limit);
    ASSERT_TRUE(summary) << format.label << ": " << summary.error().message();
    std::vector<std::string> listed;
    for (const auto& entry : summary->entries) listed.push_back(entry.name);
    // Formats may store entries in different orders, so the names are sorted before comparing;
    // "names/" comes first as the prefix of the other two.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"names/", "names/" + kDecomposed, "names/" + kComposed}))
        << format.label;
  }
}

TEST(ArchiveFidelity, BothSpellingsSurviveArchivesMadeByOtherTools) {
  auto python = find_tool({"python3"});
  auto bsdtar = find_tool({"bsdtar"});
  if (!python || !bsdtar) GTEST_SKIP() << "python3/bsdtar not installed";
  TempFolder tmp;
  make_both_spellings(tmp / "src" / "names");
  // Python marks non-ASCII ZIP names as UTF-8 and writes pax records for
  // them; bsdtar's 7z header is LZMA-compressed.
  const std::string script =
      "import sys, zipfile, tarfile, os\n"
      "os.chdir(sys.argv[1])\n"
      "with zipfile.ZipFile('../made.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "    for n in sorted(os.listdir('names')): z.write('names/' + n)\n"
      "with tarfile.open('../made.tar', 'w', format=tarfile.PAX_FORMAT) as t: t.add('names')\n"
      "with tarfile.open('../made.tar.gz', 'w:gz', format=tarfile.PAX_FORMAT) as t: t.add('names')\n";
  // The script changes into src first, so "../made.zip" lands in the temporary folder and the
  // stored names begin with "names/".
  ASSERT_EQ(run_tool({*python, "-c", script, (tmp / "src").string()}).status, 0);
  ASSERT_EQ(run_tool({*bsdtar, "--format", "7zip", "-cf", (tmp / "made.7z").string(), "names"}, tmp / "src").status, 0);
  // 7-Zip's own header: compressed, or plain with its padding records.
  auto seven_zip = find_tool({"7zz", "7z", "7za"});
  // 7-Zip is optional: without it the two extra archives and their cases are left out and the rest
  // of the test still runs.
  if (seven_zip) {
    for (const char* header : {"-mhc=on", "-mhc=off"}) {
      // The switch becomes part of the name, giving "7-zip-mhc=on.7z" and "7-zip-mhc=off.7z",
      // which the case list below spells out again; change both together.
      const fs::path archive = tmp / (std::string("7-zip") + header + ".7z");
      ASSERT_EQ(run_tool({*seven_zip, "a", "-t7z", header, archive.string(), "names"}, tmp / "src").status, 0);
    }
  }

  struct Case {
    const char* archive;
    std::function<Result<std::uint64_t>(const fs::path&, const fs::path&)> extract;
  };
  const std::vector<Case> cases = {
      {"made.zip",
       [](const fs::path& a, const fs::path& d) {
         return ZipExtractPlan{a, d}.execute();
       }},
      {"made.tar",
       [](const fs::path& a, const fs::path& d) {
         return TarExtractPlan{a, d}.execute();
       }},
      {"made.tar.gz",
       [](const fs::path& a, const fs::path& d) {
         return TarGzipExtractPlan{a, d}.execute();
       }},
      {"made.7z",
       [](const fs::path& a, const fs::path& d) {
         return SevenZipExtractPlan{a, d}.execute();
       }},
  };
  std::vector<Case> all = cases;
  if (seven_zip) {
    // The last entry of cases is the 7z one, and its extractor is reused here; a case added after
    // it would change which plan reads these archives.
    for (const char* archive : {"7-zip-mhc=on.7z", "7-zip-mhc=off.7z"}) all.push_back({archive, cases.back().extract});
  }
  for (const Case& c : all) {
    const fs::path out = tmp / (std::string(c.archive) + " out");
    // The count is not compared, because the archives differ: the ZIP script writes the two files
    // alone, while tarfile's add also stores the folder.
    auto count = c.extract(tmp / c.archive, out);
    ASSERT_TRUE(count) << c.archive << ": " << count.error().message();
    expect_both_spellings(out / "names", c.archive);
  }
}

// ---- ZIP archives assembled byte by byte ----

struct ZipMember {
  // The defaults describe an uncompressed entry that declares its true size. A test passes the
  // later arguments to make the headers say something else.
  ZipMember(std::string member_name, std::string member_data, bool deflated = false,
            std::optional<std::uint32_t> declared = std::nullopt, std::uint32_t attributes = 0,
            std::uint16_t host_version = 20)
      : name(std::move(member_name)),
        data(std::move(member_data)),
        deflate(deflated),
        declared_size(declared),
        external_attributes(attributes),
        made_by(host_version) {}

  std::string name;
  std::string data;  // as it goes into the archive
  // When set, zip_bytes does the compressing, so data holds the plain bytes either way and the
  // checksum is taken from them.
  bool deflate = false;
  // Written to both headers without touching the stream, which lets an entry claim fewer bytes
  // than it unpacks to.
  std::optional<std::uint32_t> declared_size;  // else the data's own size
  std::uint32_t external_attributes = 0;
  // The high byte names the host system, the low byte the version. With host 3, Unix, the upper
  // half of the external attributes is a Unix file mode.
  std::uint16_t made_by = 20;
};

// Appends the low bytes of value, lowest first, as ZIP stores numbers: put(out, 0x0314, 2) adds
// 0x14, then 0x03. Higher bytes are dropped, and bytes must not exceed 8, the width of value.
void put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

std::string raw_deflate(const std::string& data) {
  z_stream s{};
  // The negative window size asks zlib for a bare deflate stream; with a positive one it would add
  // its own header and trailer, which ZIP data does not have.
  deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst case, so the single Z_FINISH call below can end the stream
  // without a loop; the spare bytes are cut off afterwards.
  std::string out(deflateBound(&s, data.size()), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// Local headers with their data go into one string and the directory into another, in the same
// pass, so that both describe an entry from the same values. They are joined at the end and
// followed by the end record; an empty list leaves just those 22 bytes.
std::string zip_bytes(const std::vector<ZipMember>& members) {
  std::string out;
  std::string directory;
  for (const ZipMember& m : members) {
    const std::string stored = m.deflate ? raw_deflate(m.data) : m.data;
    // The checksum covers the unpacked bytes, so it stays right for a deflated entry and for one
    // with a false size.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
    const std::uint32_t size = m.declared_size.value_or(static_cast<std::uint32_t>(m.data.size()));
    // Taken before the local header is appended, since the directory must point at the header's
    // first byte.
    const std::uint64_t offset = out.size();
    // Both headers repeat these 26 bytes in the same order. With the signature in front a local
    // header is 30 bytes long, a number the checksum test below counts on.
    auto common = [&](std::string& h) {
      put(h, 20, 2);  // version needed
      // Bit 11 marks the name as UTF-8.
      put(h, 0x800, 2);
      put(h, m.deflate ? 8 : 0, 2);
      put(h, 0, 4);  // time and date
      put(h, crc, 4);
      put(h, stored.size(), 4);
      put(h, size, 4);
      put(h, m.name.size(), 2);
      put(h, 0, 2);
    };
    put(out, 0x04034b50, 4);
    common(out);
    out += m.name;
    out += stored;
    put(directory, 0x02014b50, 4);
    put(directory, m.made_by, 2);
    common(directory);
    put(directory, 0, 2);  // comment
    put(directory, 0, 4);  // disk, internal attributes
    put(directory, m.external_attributes, 4);
    put(directory, offset, 4);
    directory += m.name;
  }
  const std::uint64_t directory_offset = out.size();
  out += directory;
  put(out, 0x06054b50, 4);
  put(out, 0, 4);
  // The number of entries on this disk, then in the whole archive; an archive in one piece has the
  // same number twice.
  put(out, members.size(), 2);
  put(out, members.size(), 2);
  put(out, directory.size(), 4);
  put(out, directory_offset, 4);
  put(out, 0, 2);
  return out;
}

TEST(ArchiveFidelity, ZipNamesAreReadWithTheirWholeLength) {
  TempFolder tmp;
  // Cut at its NUL, this name would be a harmless "ok.txt".
  write_file(tmp / "nul.zip", zip_bytes({{std::string("ok.txt\0../../evil", 17), "x"}}));
  // The explicit length of 17 keeps what follows the NUL: 6 bytes, the NUL and 10 more. Split at
  // its slashes the whole name contains a ".." part, which the cut one would not.
  auto extracted = ZipExtractPlan::for_archive(tmp / "nul.zip")->execute();
  ASSERT_FALSE(extracted);
  EXPECT_EQ(extracted.error().kind(), ErrorKind::InvalidData);
  EXPECT_EQ(extracted.error().message(), "ZIP entry path escapes destination");
  // Not even the output folder may be left behind by the refused run.
  EXPECT_FALSE(fs::exists(tmp / "nul"));
  auto listed = archive_summary_for_path_with_limit(tmp / "nul.zip", archive_preview_entry_limit);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().message(), "archive entry path escapes destination");

  // A symbolic link entry is a file holding the link's text.
  write_file(tmp / "link.zip", zip_bytes({{"link", "../../etc/passwd", false, std::nullopt, 0120777u << 16, 0x0314},
                                          {"after.txt", "after"}}));
  // The mode 0120777 in the upper 16 bits says symbolic link, and made_by 0x0314 says the entry
  // comes from Unix, so a reader that honours modes would create a real link here.
  auto linked = ZipExtractPlan::for_archive(tmp / "link.zip")->execute();
  ASSERT_TRUE(linked) << linked.error().message();
  EXPECT_EQ(*linked, 2u);
  // symlink_status does not follow links, so a link made in place of the file fails here instead
  // of being looked through.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(tmp / "link" / "link")));
  EXPECT_EQ(read_file(tmp / "link" / "link"), "../../etc/passwd");
  EXPECT_EQ(read_file(tmp / "link" / "after.txt"), "after");
}

TEST(ArchiveFidelity, AnEmptyZipListsAndExtractsAsEmpty) {
  TempFolder tmp;
  const std::string empty = zip_bytes({});
  // The end record alone: 4 + 4 + 2 + 2 + 4 + 4 + 2 bytes.
  ASSERT_EQ(empty.size(), 22u);
  write_file(tmp / "empty.zip", empty);
  auto summary = archive_summary_for_path_with_limit(tmp / "empty.zip", archive_preview_entry_limit);
  ASSERT_TRUE(summary) << summary.error().message();
  EXPECT_TRUE(summary->entries.empty());
  EXPECT_EQ(summary->total_entries, 0u);
  EXPECT_FALSE(summary->truncated);
  auto count = ZipExtractPlan::for_archive(tmp / "empty.zip")->execute();
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(*count, 0u);
  // An archive without entries still gets its folder, and a count of 0 is a success, not an error.
  EXPECT_TRUE(fs::is_directory(tmp / "empty"));
  EXPECT_TRUE(fs::is_empty(tmp / "empty"));
}

TEST(ArchiveFidelity, ZipDataStopsAtItsDeclaredSize) {
  TempFolder tmp;
  const std::string big(4 << 20, 'z');
  // The directory says 1000 bytes; the stream holds 4 MiB.
  write_file(tmp / "long.zip", zip_bytes({{"first.txt", "first"}, {"long.bin", big, true, 1000}}));
  auto result = ZipExtractPlan::for_archive(tmp / "long.zip")->execute();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::InvalidData);
  EXPECT_EQ(result.error().message(), "ZIP entry data is longer than its declared size");
  // Entries before the failing one stay on disk; the one that ran past its size must be gone, even
  // if its first bytes had already been written.
  EXPECT_EQ(read_file(tmp / "long" / "first.txt"), "first");
  EXPECT_FALSE(fs::exists(tmp / "long" / "long.bin"));

  // A wrong checksum: damaged, and removed.
  std::string altered = zip_bytes({{"short.bin", "abc", false}});
  // The directory's CRC-32: after the local header (30 bytes), the name and
  // the data, 16 bytes into the directory entry.
  altered[30 + 9 + 3 + 16] ^= 1;
  // The index is 30 + 9 + 3 + 16 = 58. The local header keeps the right checksum, so the mismatch
  // shows that the directory's copy is the one compared.
  write_file(tmp / "crc.zip", altered);
  auto crc = ZipExtractPlan::for_archive(tmp / "crc.zip")->execute();
  ASSERT_FALSE(crc);
  EXPECT_EQ(crc.error().message(), "ZIP entry checksum mismatch");
  EXPECT_FALSE(fs::exists(tmp / "crc" / "short.bin"));
}

TEST(ArchiveFidelity, ZipMembersOfOtherWritersReadByteForByte) {
  auto python = find_tool({"python3"});
  auto zip = find_tool({"zip"});
  if (!python || !zip) GTEST_SKIP() << "python3/zip not installed";
  TempFolder tmp;
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + " of the notes\n";
  write_file(tmp / "src" / "notes.txt", text);
  const std::string script =
      "import sys, os, zipfile\n"
      "os.chdir(sys.argv[1])\n"
      "for method, name in ((zipfile.ZIP_STORED, 'stored'), (zipfile.ZIP_DEFLATED, 'deflated'),\n"
      "                     (zipfile.ZIP_BZIP2, 'bzip2'), (zipfile.ZIP_LZMA, 'lzma')):\n"
      "    with zipfile.ZipFile('../' + name + '.zip', 'w', method) as z: z.write('notes.txt')\n";
  ASSERT_EQ(run_tool({*python, "-c", script, (tmp / "src").string()}).status, 0);
  // ZIP64 fields for every entry, and an entry whose sizes follow its data.
  ASSERT_EQ(run_tool({*zip, "-q", "-fz", (tmp / "zip64.zip").string(), "notes.txt"}, tmp / "src").status, 0);
  // sh hands the argument after the script over as $0, so the path needs no escaping inside the
  // script text; the "-" makes zip read standard input.
  ASSERT_EQ(run_tool({"sh", "-c", "zip -q \"$0\" - < notes.txt", (tmp / "streamed.zip").string()}, tmp / "src").status,
            0);
  // Bytes in front of the archive, as a self-extracting stub puts them.
  write_file(tmp / "stub.zip", std::string(1000, 'S') + read_file(tmp / "deflated.zip"));

  // The offsets inside stub.zip are still those of deflated.zip, 1000 bytes too small, so the
  // reader has to find out how far the archive was moved.
  for (const char* name : {"stored", "deflated", "bzip2", "lzma", "zip64", "streamed", "stub"}) {
    const fs::path archive = tmp / (std::string(name) + ".zip");
    auto count = ZipExtractPlan::for_archive(archive)->execute();
    ASSERT_TRUE(count) << name << ": " << count.error().message();
    EXPECT_EQ(*count, 1u) << name;
    const fs::path out = tmp / name;
    // The file is looked up through the listing because the streamed entry came from standard
    // input and is not called notes.txt.
    const std::vector<std::string> listing = tree_listing(out);
    ASSERT_EQ(listing.size(), 1u) << name;
    EXPECT_EQ(read_file(out / listing[0]), text) << name;
  }
}

// ---- TAR entries as other programs write them ----

TEST(ArchiveFidelity, TarContiguousFilesAreSkippedButCounted) {
  auto python = find_tool({"python3"});
  if (!python) GTEST_SKIP() << "python3 not installed";
  TempFolder tmp;
  const std::string script =
      "import sys, io, tarfile\n"
      "with tarfile.open(sys.argv[1], 'w', format=tarfile.GNU_FORMAT) as t:\n"
      "    for name, kind, data in (('contiguous.bin', tarfile.CONTTYPE, b'c' * 600),\n"
      "                             ('plain.txt', tarfile.REGTYPE, b'plain')):\n"
      "        info = tarfile.TarInfo(name); info.type = kind; info.size = len(data)\n"
      "        t.addfile(info, io.BytesIO(data))\n";
  // The 600 bytes of the first entry fill two 512-byte blocks, so the reader must step over 1024
  // bytes, padding included, to find the next header.
  ASSERT_EQ(run_tool({*python, "-c", script, (tmp / "kinds.tar").string()}).status, 0);
  auto count = TarExtractPlan::for_archive(tmp / "kinds.tar")->execute();
  ASSERT_TRUE(count) << count.error().message();
  EXPECT_EQ(*count, 2u);
  EXPECT_EQ(tree_listing(tmp / "kinds"), (std::vector<std::string>{"plain.txt"}));
  EXPECT_EQ(read_file(tmp / "kinds" / "plain.txt"), "plain");

  auto summary = archive_summary_for_path_with_limit(tmp / "kinds.tar", archive_preview_entry_limit);
  ASSERT_TRUE(summary) << summary.error().message();
  ASSERT_EQ(summary->entries.size(), 2u);
  // The skipped entry is listed without a size, while the plain file shows its 5 bytes.
  EXPECT_FALSE(summary->entries[0].size.has_value());
  EXPECT_EQ(summary->entries[1].size, 5u);
}

TEST(ArchiveFidelity, TarLayoutsOfGnuTarReadByteForByte) {
  auto tar = find_tool({"tar"});
  // Other programs are also installed as tar, and the --format values below are GNU tar's, so the
  // version text is checked and not just the name.
  if (!tar || run_tool({*tar, "--version"}).output.find("GNU tar") == std::string::npos) {
    GTEST_SKIP() << "GNU tar not installed";
  }
  TempFolder tmp;
  // A path of 175 bytes: a GNU long name, a pax path, or the ustar prefix.
  const std::string deep = std::string(60, 'd') + "/" + std::string(60, 'e') + "/" + std::string(50, 'f') + ".txt";
  // A tar header's name field holds 100 bytes. In ustar the path fits by being split at a slash:
  // 121 bytes in the prefix and 54 in the name.
  write_file(tmp / "src" / deep, "deep");
  // 1500 bytes end inside the third 512-byte block, so 36 bytes of padding would show up in the
  // file if the size were rounded up.
  write_file(tmp / "src" / "short.txt", std::string(1500, 's'));
  for (const char* layout : {"gnu", "oldgnu", "posix", "ustar"}) {
    const fs::path archive = tmp / (std::string(layout) + ".tar");
    ASSERT_EQ(
        run_tool({*tar, "--format", layout, "-cf", archive.string(), std::string(60, 'd'), "short.txt"}, tmp / "src")
            .status,
        0)
        << layout;
    auto count = TarExtractPlan::for_archive(archive)->execute();
    ASSERT_TRUE(count) << layout << ": " << count.error().message();
    // Comparing with the source tree also covers the folders on the way to the deep file.
    EXPECT_EQ(tree_listing(tmp / layout), tree_listing(tmp / "src")) << layout;
    EXPECT_EQ(read_file(tmp / layout / deep), "deep") << layout;
    EXPECT_EQ(read_file(tmp / layout / "short.txt"), std::string(1500, 's')) << layout;
  }

  // Sparse files hold a map of their holes, not their bytes: they are passed
  // over like the other special types, never written as garbage.
  write_file(tmp / "sparse" / "holes.bin", "");
  // Growing the file without writing to it leaves 1 MiB that is one hole, on a file system that
  // supports holes; --sparse makes tar look for them.
  fs::resize_file(tmp / "sparse" / "holes.bin", 1 << 20);
  write_file(tmp / "sparse" / "after.txt", "after");
  for (const char* layout : {"gnu", "posix"}) {
    const fs::path archive = tmp / (std::string("sparse-") + layout + ".tar");
    ASSERT_EQ(run_tool({*tar, "--sparse", "--format", layout, "-cf", archive.string(), "holes.bin", "after.txt"},
                       tmp / "sparse")
                  .status,
              0);
    auto count = TarExtractPlan::for_archive(archive)->execute();
    ASSERT_TRUE(count) << layout << ": " << count.error().message();
    // Both entries count, though just after.txt is written; the skipped entry's data has to be
    // stepped over exactly for the second file to be found.
    EXPECT_EQ(*count, 2u) << layout;
    EXPECT_EQ(tree_listing(tmp / ("sparse-" + std::string(layout))), (std::vector<std::string>{"after.txt"})) << layout;
  }
}

// One ZIP entry as it is stored, for archives no writer would make.
struct RawZipEntry {
  // The fields are written as given and not checked against each other, so a test can make method,
  // checksum and size disagree with the stored bytes.
  std::string name;
  std::uint16_t method = 0;
  std::string stored;  // the bytes after the local header
  std::uint32_t crc = 0;
  std::uint32_t uncompressed = 0;
};

std::uint32_t crc_of(const std::string& data) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// The fields a local header and a directory entry share, from the method on.
void put_entry_fields(std::string& out, const RawZipEntry& e, std::size_t extra_size) {
  // The packed size comes from the stored bytes and so stays true, unlike the checksum and the
  // unpacked size, which are copied from the entry.
  put(out, e.method, 2);
  put(out, 0, 4);  // time and date
  put(out, e.crc, 4);
  put(out, e.stored.size(), 4);
  put(out, e.uncompressed, 4);
  put(out, e.name.size(), 2);
  put(out, extra_size, 2);
}

// Returns the header together with the name and the data, so the result is a complete member: 30
// bytes plus the two lengths.
std::string local_header(const RawZipEntry& e) {
  std::string out;
  put(out, 0x04034b50, 4);
  put(out, 20, 2);  // version needed
  put(out, 0, 2);   // flags
  put_entry_fields(out, e, 0);
  return out + e.name + e.stored;
}

// The archive of one entry; `zip64_offset` gives the entry's offset in a
// ZIP64 field instead of its 32-bit one.
std::string one_entry_zip(const RawZipEntry& e, std::optional<std::uint64_t> zip64_offset = std::nullopt) {
  std::string out = local_header(e);
  std::string directory;
  put(directory, 0x02014b50, 4);
  put(directory, 45, 2);  // made by
  put(directory, 45, 2);  // version needed
  put(directory, 0, 2);   // flags
  // An extra field of 12 bytes: 2 for its id, 2 for its length and 8 for the offset.
  put_entry_fields(directory, e, zip64_offset ? 12 : 0);
  put(directory, 0, 2);  // comment
  put(directory, 0, 8);  // disk, attributes
  // All ones tells a reader to take the offset from the ZIP64 field. Without that field the offset
  // is 0, as the single member starts the archive.
  put(directory, zip64_offset ? 0xFFFFFFFFu : 0u, 4);
  directory += e.name;
  if (zip64_offset) {
    put(directory, 0x0001, 2);
    put(directory, 8, 2);
    put(directory, *zip64_offset, 8);
  }
  // Counted from the start of this archive, so it is too small by the stub's size once a test puts
  // a stub in front.
  const std::size_t directory_offset = out.size();
  out += directory;
  put(out, 0x06054b50, 4);
  put(out, 0, 4);
  put(out, 1, 2);
  put(out, 1, 2);
  put(out, directory.size(), 4);
  put(out, directory_offset, 4);
  put(out, 0, 2);
  return out;
}

// ZIP's LZMA data: version, the size of the properties, the five properties
// (with `dictionary` in them), then a raw LZMA stream of `text`.
std::string zip_lzma_data(const std::string& text, std::uint32_t dictionary) {
  const auto [packed, properties] = testing::lzma1_stream_of(text);
  std::string data("\x09\x14\x05\x00", 4);
  // The first property byte is kept from the real stream, as the decoder needs it to read the
  // data; the dictionary size after it is replaced.
  data += properties[0];
  put(data, dictionary, 4);
  return data + packed;
}

// Opens the archive from memory and collects the first entry's data piece by piece. Failures to
// open and to read come back the same way. The source spans the caller's string, which stays alive
// for the whole call.
Result<std::string> read_only_entry(const std::string& archive) {
  auto reader =
      ZipReader::open(memory_source(std::span(reinterpret_cast<const std::uint8_t*>(archive.data()), archive.size())));
  if (!reader) return std::unexpected(reader.error());
  std::string out;
  auto read = reader->read_data(reader->entries().at(0), [&](std::span<const std::uint8_t> bytes) -> Status {
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return {};
  });
  if (!read) return std::unexpected(read.error());
  return out;
}

// An LZMA entry's properties may ask for a 4 GiB dictionary, which the
// decoder would reserve before reading a byte: it gets one the size of the
// entry, and an entry whose own size still asks for too much is refused.
TEST(ArchiveFidelity, AZipLzmaDictionaryIsHeldToTheEntrysSize) {
  const std::string text = "hello, small file";
  // The declared size is the true 17 bytes, so the oversized dictionary is the one odd thing about
  // this entry.
  const std::string modest = one_entry_zip(
      {"a.txt", 14, zip_lzma_data(text, 0xFFFFFFFFu), crc_of(text), static_cast<std::uint32_t>(text.size())});
  // Where the process may take no more than 512 MiB, the 4 GiB asked for
  // would fail; an address sanitizer's own reservations rule such a limit out.
#if !defined(__SANITIZE_ADDRESS__)
  const auto child = testing::run_in_child([&] {
    // The limit applies to the whole process and would stay in force for the tests that follow, so
    // it is set in a child.
    const rlimit limit{512ull << 20, 512ull << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    auto read = read_only_entry(modest);
    // _Exit ends the child without exit handlers or destructors, so the test program's own
    // shutdown does not run there. The status carries the verdict: 0 if the decoded text matches.
    std::_Exit(read && *read == text ? 0 : 1);
  });
  EXPECT_EQ(child.exit_code, 0);
#endif
  // Read once more without the limit, so that a failure can print its message and builds that
  // leave out the block above still check the text.
  auto read = read_only_entry(modest);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(*read, text);

  // Here the entry itself declares 1 GiB, so cutting the dictionary down to the entry's size no
  // longer helps and the reader has to refuse.
  const std::string greedy = one_entry_zip({"big.bin", 14, zip_lzma_data(text, 0xFFFFFFFFu), crc_of(text), 1u << 30});
  auto refused = read_only_entry(greedy);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), ErrorKind::InvalidData);
  EXPECT_EQ(refused.error().message(), "ZIP entry asks for an LZMA dictionary that is too large");
}

// Behind a self-extracting stub every offset moves by the stub's size; a
// ZIP64 offset chosen to wrap around would read a member from the stub.
TEST(ArchiveFidelity, AZip64OffsetThatWrapsOrPointsPastTheEndIsDamage) {
  TempFolder tmp;
  const std::string planted = "from the stub";
  // The stub starts with a complete member of 30 + 5 + 13 bytes, then 100 of filler: 148 in all.
  const std::string stub = local_header({"a.txt", 0, planted, crc_of(planted), 13}) + std::string(100, 'S');
  // Unsigned arithmetic gives 2^64 - 148; adding the stub's 148 bytes wraps to 0, where the
  // planted header starts.
  const std::uint64_t wraps_to_the_stub = 0 - static_cast<std::uint64_t>(stub.size());
  for (const std::uint64_t offset : {wraps_to_the_stub, std::uint64_t{1} << 40}) {
    SCOPED_TRACE(offset);
    // The directory carries the checksum of the planted text, so a read from the stub would pass
    // that check; the offset alone has to give it away.
    const std::string archive = stub + one_entry_zip({"a.txt", 0, "from the file", crc_of(planted), 13}, offset);
    auto read = read_only_entry(archive);
    ASSERT_FALSE(read) << *read;
    EXPECT_EQ(read.error().kind(), ErrorKind::InvalidData);
    EXPECT_EQ(read.error().message(), "ZIP entry offset lies outside the archive");
    write_file(tmp / "stubbed.zip", archive);
    EXPECT_FALSE(ZipExtractPlan::for_archive(tmp / "stubbed.zip")->execute());
    EXPECT_FALSE(fs::exists(tmp / "stubbed"));
  }
}

TEST(ArchiveFidelity, LinkEntriesOf7zBecomeFilesHoldingTheirTarget) {
  auto bsdtar = find_tool({"bsdtar"});
  if (!bsdtar) GTEST_SKIP() << "bsdtar not installed";
  TempFolder tmp;
  write_file(tmp / "src" / "d" / "real.txt", "real");
  fs::create_symlink("real.txt", tmp / "src" / "d" / "soft");
  ASSERT_EQ(run_tool({*bsdtar, "--format", "7zip", "-cf", (tmp / "links.7z").string(), "d"}, tmp / "src").status, 0);
  auto count = SevenZipExtractPlan::for_archive(tmp / "links.7z")->execute();
  ASSERT_TRUE(count) << count.error().message();
  // The folder, the real file and the link.
  EXPECT_EQ(*count, 3u);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(tmp / "links" / "d" / "soft")));
  // The file holds the 8 bytes of the link's text, not the contents of the file it names.
  EXPECT_EQ(read_file(tmp / "links" / "d" / "soft"), "real.txt");
  EXPECT_EQ(read_file(tmp / "links" / "d" / "real.txt"), "real");
}

TEST(ArchiveFidelity, A7zDictionaryLargerThanItsDataIsRefusedBeforeItIsAllocated) {
  TempFolder tmp;
  write_file(tmp / "src" / "small.txt", std::string(5000, 's'));
  // A real archive is made first and then patched, which keeps the rest of its structure valid.
  auto created = SevenZipArchivePlan::for_sources(std::vector{tmp / "src" / "small.txt"});
  ASSERT_TRUE(created && created->execute());
  std::string bytes = read_file(created->destination);
  // The coder: one simple coder with properties (0x21), LZMA2 (0x21), one
  // byte of properties. 38 asks for a 3 GiB dictionary.
  const std::size_t coder = bytes.rfind(std::string("\x21\x21\x01", 3));
  // Searching from the end finds the coder in the header, which lies after the packed data, where
  // the same three bytes could turn up by chance.
  ASSERT_NE(coder, std::string::npos);
  bytes[coder + 3] = 38;
  // The header's CRC-32 in the signature header, and that header's own.
  std::uint64_t header_offset = 0;
  // Bytes 12 to 19 of the signature header hold the header's position, counted from the end of
  // those 32 bytes, hence the addition.
  std::memcpy(&header_offset, &bytes[12], 8);
  header_offset += 32;
  // The header runs to the end of the file, so the checksum covers all bytes from its start on.
  const auto header_crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(&bytes[header_offset]), static_cast<uInt>(bytes.size() - header_offset)));
  std::memcpy(&bytes[28], &header_crc, 4);
  // These 20 bytes include the checksum just stored at 28, so this one has to be computed second;
  // the other way round it would cover the old value.
  const auto start_crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(&bytes[12]), 20));
  std::memcpy(&bytes[8], &start_crc, 4);
  write_file(tmp / "greedy.7z", bytes);

  auto result = SevenZipExtractPlan::for_archive(tmp / "greedy.7z")->execute();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind(), ErrorKind::Other);
  EXPECT_EQ(result.error().message(), "7z archive asks for a dictionary larger than its data");
  EXPECT_FALSE(fs::exists(tmp / "greedy"));
}

// ---- Free space ----

// A small tmpfs, so that the free-space rule meets a real full volume.
class SmallVolume {
 public:
  // Mounting fails without the needed rights; the outcome is kept in mounted_ so that the test can
  // skip instead of failing.
  explicit SmallVolume(const fs::path& where) : path_(where) {
    fs::create_directories(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=2m") == 0;
  }
  ~SmallVolume() {
    // A lazy unmount detaches the volume even while something on it is in use.
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  bool mounted_ = false;
};

TEST(ArchiveFidelity, AnArchiveLargerThanTheFreeSpaceFailsBeforeTheFolderExists) {
  TempFolder tmp;
  // Declared after tmp, so it is destroyed first: the volume is unmounted before the temporary
  // folder around it goes away.
  SmallVolume volume(tmp / "small");
  if (!volume.mounted()) GTEST_SKIP() << "no tmpfs could be mounted (needs root)";
  // 8 MiB of zeros packs into a few kilobytes in most formats.
  write_file(tmp / "bomb" / "zeros.bin", std::string(8 << 20, '\0'));
  for (const FormatPair& format : every_format()) {
    // The archive is written beside its source, not on the small volume, so the 2 MiB limit meets
    // the extraction and not the creation.
    auto archive = format.create({tmp / "bomb"}, kNeverCancelled, {});
    ASSERT_TRUE(archive) << format.label << ": " << archive.error().message();
    const fs::path destination = volume.path() / "out";
    auto result = format.extract(*archive, destination, kNeverCancelled, {});
    ASSERT_FALSE(result) << format.label;
    // The 8.0 MB are the 8388608 bytes to be unpacked, not the size of the archive.
    EXPECT_EQ(result.error().message(),
              "not enough free space to extract " + archive->filename().string() + " (needs 8.0 MB)")
        << format.label;
    EXPECT_FALSE(fs::exists(destination)) << format.label;
    // Removed at once so that the archives of formats that do not compress, 8 MiB and more, do not
    // add up.
    fs::remove(*archive);
  }
}

// ---- Cancel and progress ----

TEST(ArchiveFidelity, CancellingTakesBackWhatTheRunMadeInEveryFormat) {
  for (const FormatPair& format : every_format()) {
    TempFolder tmp;
    write_file(tmp / "tree" / "a.txt", std::string(300000, 'a'));
    write_file(tmp / "tree" / "b.txt", "b");
    write_file(tmp / "tree" / "c" / "d.txt", "d");

    // Creation: cancelled once the first item is written.
    CancelFlag cancel{false};
    // The callback raises the flag that the same run reads, so the cancel arrives at a known
    // point, without a second thread or any timing.
    const ProgressCallback cancel_after_first = [&](FileOperationProgress p) {
      if (p.completed_items >= 2) cancel = true;
    };
    auto cancelled = format.create({tmp / "tree"}, cancel, cancel_after_first);
    ASSERT_FALSE(cancelled) << format.label;
    EXPECT_EQ(cancelled.error().kind(), ErrorKind::Interrupted) << format.label;
    EXPECT_EQ(cancelled.error().message(), "file operation cancelled") << format.label;
    // Listing the whole temporary folder shows both that no half-written archive is left and that
    // the sources are still there.
    EXPECT_EQ(tree_listing(tmp.path()),
              (std::vector<std::string>{"tree/", "tree/a.txt", "tree/b.txt", "tree/c/", "tree/c/d.txt"}))
        << format.label;

    // A whole run reports every item and byte.
    std::vector<FileOperationProgress> reports;
    auto archive =
        format.create({tmp / "tree"}, kNeverCancelled, [&](FileOperationProgress p) { reports.push_back(p); });
    ASSERT_TRUE(archive) << format.label << ": " << archive.error().message();
    ASSERT_FALSE(reports.empty()) << format.label;
    // Two folders and three files make 5 items; the bytes are 300000 + 1 + 1, as folders add none.
    EXPECT_EQ(reports.back().completed_items, 5u) << format.label;
    EXPECT_EQ(reports.back().total_items, 5u) << format.label;
    EXPECT_EQ(reports.back().completed_bytes, 300002u) << format.label;
    EXPECT_EQ(reports.back().total_bytes, 300002u) << format.label;

    // Without this, an extraction that reported nothing would be judged by the last report of the
    // creation, which ends at the same byte count.
    reports.clear();
    auto count = format.extract(*archive, tmp / "whole", kNeverCancelled,
                                [&](FileOperationProgress p) { reports.push_back(p); });
    ASSERT_TRUE(count) << format.label << ": " << count.error().message();
    ASSERT_FALSE(reports.empty()) << format.label;
    EXPECT_EQ(reports.back().completed_items, *count) << format.label;
    EXPECT_EQ(reports.back().total_items, *count) << format.label;
    EXPECT_EQ(reports.back().completed_bytes, 300002u) << format.label;
    EXPECT_EQ(reports.back().total_bytes, 300002u) << format.label;

    // Extraction: cancelled inside the large file; nothing of the run stays.
    cancel = false;
    // The flag had to be lowered again above, as the creation run left it raised. Now the first
    // report of written bytes raises it.
    const ProgressCallback cancel_inside = [&](FileOperationProgress p) {
      if (p.completed_bytes > 0) cancel = true;
    };
    auto stopped = format.extract(*archive, tmp / "stopped", cancel, cancel_inside);
    ASSERT_FALSE(stopped) << format.label;
    EXPECT_EQ(stopped.error().kind(), ErrorKind::Interrupted) << format.label;
    // The output folder did not exist before the run, so undoing the run means removing the folder
    // too, not just the files in it.
    EXPECT_FALSE(fs::exists(tmp / "stopped")) << format.label;
  }
}

}  // namespace
}  // namespace quillmere
