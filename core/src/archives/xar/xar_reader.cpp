// Reading XAR archives: the header, the table of contents (inflated within
// its declared size, then read as a stream of XML nodes with libxml2, with no
// network, no DTD and no entity expansion), its checksum, and member data.
//
// Sections: header and table of contents; the XML records; member data.

#include <libxml/xmlreader.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <mutex>

#include "archives/xar/xar_archive.h"
#include "archives/xar/xar_codecs.h"
#include "archives/xar/xar_digest.h"
#include "archives/xar/xar_layout.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

// Member data is read in pieces of at most 65,536 bytes, so the read buffer does not grow with the
// length of an entry.
constexpr std::size_t chunk_size = 64 * 1024;
// Minimal records are a few dozen bytes of XML; this keeps the record list of
// a hostile table bounded well below the size of the table itself.
constexpr std::size_t max_records = 1u << 20;

// Returning the bare error lets one helper serve functions with different result types.
std::unexpected<IoError> invalid(const char* message) { return fail(ErrorKind::InvalidData, message); }
std::unexpected<IoError> bad_header() { return invalid("XAR header is invalid"); }
std::unexpected<IoError> bad_toc() { return invalid("XAR table of contents is damaged"); }

// ---- Header and table of contents -------------------------------------------

struct Header {
  // Full length of the header as the archive states it, from 28 to 4096 bytes. The compressed
  // table starts at this offset.
  std::uint64_t size = 0;
  std::uint64_t toc_compressed = 0;
  std::uint64_t toc_size = 0;
  std::uint32_t checksum_algorithm = 0;
  // Algorithms 1 and 2 fill this with "sha1" and "md5" as well, so XarArchive::open can look up
  // the digest by name alone.
  std::string checksum_name;  // the digest of algorithm 3
};

// The fields are big-endian: magic at 0, header size at 4, version at 6, compressed table length
// at 8, inflated length at 16 and checksum algorithm at 24, which makes 28 bytes.
Result<Header> read_header(const RandomAccessSource& in) {
  std::array<std::uint8_t, xar::header_size> raw{};
  if (!in.read_at(0, raw)) return bad_header();
  if (xar::read_be(&raw[0], 4) != xar::magic) return invalid("not a XAR archive");
  Header header;
  header.size = xar::read_be(&raw[4], 2);
  if (xar::read_be(&raw[6], 2) != xar::version) return bad_header();
  header.toc_compressed = xar::read_be(&raw[8], 8);
  header.toc_size = xar::read_be(&raw[16], 8);
  header.checksum_algorithm = static_cast<std::uint32_t>(xar::read_be(&raw[24], 4));
  // This has to come before the subtraction below, which would wrap round for a size under 28.
  if (header.size < xar::header_size || header.size > xar::max_header_size) return bad_header();
  if (header.checksum_algorithm > xar::checksum_other) return bad_header();
  if (header.checksum_algorithm == xar::checksum_other) {
    std::vector<std::uint8_t> name(header.size - xar::header_size);
    if (!in.read_at(xar::header_size, name)) return bad_header();
    // The name takes the bytes after the first 28 and ends at the first zero, or at the end of the
    // header when there is none. A header of 64 bytes leaves 36 for it.
    auto end = std::find(name.begin(), name.end(), 0);
    header.checksum_name.assign(name.begin(), end);
    if (header.checksum_name.empty()) return bad_header();
  } else if (header.checksum_algorithm == xar::checksum_sha1) {
    header.checksum_name = "sha1";
  } else if (header.checksum_algorithm == xar::checksum_md5) {
    header.checksum_name = "md5";
  }
  // Both lengths are limited here because XarArchive::open and inflate_toc allocate buffers
  // directly from them.
  if (header.toc_compressed == 0 || header.toc_compressed > xar_max_toc_compressed ||
      header.toc_size > xar_max_toc_size || !in.contains(header.size, header.toc_compressed)) {
    return invalid("XAR table of contents is too large or outside the archive");
  }
  return header;
}

// Inflates into exactly the declared size; more or less is damage.
Result<std::string> inflate_toc(std::span<const std::uint8_t> compressed, std::uint64_t declared) {
  std::string out(static_cast<std::size_t>(declared), '\0');
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return fail(ErrorKind::Other, "zlib decoder could not be created");
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // A single Z_FINISH call must reach the end of the stream and fill the output. With 500 bytes
  // declared, a stream of 480 leaves avail_out at 20, and one of 520 runs out of room before
  // Z_STREAM_END; both are refused.
  int status = inflate(&stream, Z_FINISH);
  const bool whole = status == Z_STREAM_END && stream.avail_out == 0;
  inflateEnd(&stream);
  if (!whole) return bad_toc();
  return out;
}

// ---- The XML records ---------------------------------------------------------

Result<std::uint64_t> parse_number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  // UINT64_MAX has 20 digits. Longer text is refused even if the extra digits are leading zeros.
  if (text.empty() || text.size() > 20) return bad_toc();
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return bad_toc();
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // The test comes before the multiplication, so nothing overflows. With value at
    // 1844674407370955161 a final digit 5 gives UINT64_MAX and passes, while a 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return bad_toc();
    value = value * 10 + digit;
  }
  return value;
}

// Used for types and checksum text, where surrounding whitespace is only layout. Names are stored
// untrimmed.
std::string trimmed(std::string text) {
  auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

// One file element before its path is built. The parent is an index into the same list and is
// lower than the record's own, because the outer element is added first. The two flags tell a
// missing field from a stated zero.
struct ParsedRecord {
  std::optional<std::size_t> parent;
  std::string name;
  XarFileRecord record;
  bool has_offset = false;
  bool has_length = false;
};

// Where the table's own digest is stored, with the offset counted from the start of the heap. A
// missing offset or size stays empty, and XarArchive::open refuses that when the header calls for
// a checksum.
struct TocChecksum {
  std::string style;
  std::optional<std::uint64_t> offset;
  std::optional<std::uint64_t> size;
};

struct FreeReader {
  void operator()(xmlTextReaderPtr reader) const { xmlFreeTextReader(reader); }
};

// A missing attribute and an empty one both give an empty string. libxml2 allocates the value, so
// it is copied and then released with xmlFree.
std::string attribute(xmlTextReaderPtr reader, const char* name) {
  xmlChar* value = xmlTextReaderGetAttribute(reader, BAD_CAST name);
  if (value == nullptr) return {};
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// Turns the XML into a flat list of records in one pass. Opening an element pushes its name on
// stack_ and prepares what it will fill; text gathers in text_; closing stores that text in the
// innermost open file and pops the name. stack_ holds the open elements of every kind, files_ just
// the open file elements, and comparing their depths tells where a field belongs. An object serves
// one table, as its state is not reset.
class TocParser {
 public:
  Status parse(const std::string& xml) {
    static std::once_flag initialised;
    // The global setup of libxml2 runs once, even when several threads open archives together.
    std::call_once(initialised, [] { xmlInitParser(); });
    // xmlReaderForMemory takes the length as an int, so longer text must be refused before the
    // cast.
    if (xml.size() > static_cast<std::size_t>(INT32_MAX)) return bad_toc();
    std::unique_ptr<xmlTextReader, FreeReader> reader(xmlReaderForMemory(
        xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!reader) return bad_toc();
    while (true) {
      const int step = xmlTextReaderRead(reader.get());
      if (step == 0) break;
      if (step < 0) return bad_toc();
      if (auto handled = handle(reader.get()); !handled) return handled;
    }
    // A lone <xar/> closes properly but has no toc, so it is refused here.
    if (!stack_.empty() || !saw_toc_) return bad_toc();
    return {};
  }

  std::vector<ParsedRecord> records;
  std::optional<TocChecksum> toc_checksum;

 private:
  Status handle(xmlTextReaderPtr reader) {
    switch (xmlTextReaderNodeType(reader)) {
      case XML_READER_TYPE_DOCUMENT_TYPE:
      case XML_READER_TYPE_ENTITY_REFERENCE:
      case XML_READER_TYPE_ENTITY: return bad_toc();  // a table of contents has no DTD
      case XML_READER_TYPE_ELEMENT: {
        const std::string name(reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader)));
        if (auto opened = open(reader, name); !opened) return opened;
        if (xmlTextReaderIsEmptyElement(reader)) return close();
        return {};
      }
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: {
        const xmlChar* value = xmlTextReaderConstValue(reader);
        // Text can arrive in several nodes, for example when a comment or CDATA section splits it,
        // so the pieces are joined.
        if (value != nullptr) text_ += reinterpret_cast<const char*>(value);
        return {};
      }
      case XML_READER_TYPE_END_ELEMENT: return close();
      default: return {};
    }
  }

  Status open(xmlTextReaderPtr reader, const std::string& name) {
    // Text that stood before a child element is dropped, which keeps the indentation between
    // elements out of the values.
    text_.clear();
    if (stack_.empty() && name != "xar") return bad_toc();
    // The root may have one child, the toc. A second toc or an element of another name is refused.
    if (stack_.size() == 1) {
      if (name != "toc" || saw_toc_) return bad_toc();
      saw_toc_ = true;
    }
    stack_.push_back(name);
    if (name == "file") {
      // A file must stand directly under toc or directly inside another file. For
      // xar/toc/file/file the stack holds 4 names and the outer file has depth 2, so 2 + 1 equals
      // 4 - 1. A file inside a data element fails this test.
      const bool placed = stack_.size() == 3 || (!files_.empty() && files_.back().depth + 1 == stack_.size() - 1);
      if (!placed) return bad_toc();
      if (records.size() >= max_records) return invalid("XAR archive has too many entries");
      ParsedRecord record;
      // Read before this file is pushed, or the record would become its own parent.
      if (!files_.empty()) record.parent = files_.back().index;
      files_.push_back(OpenFile{records.size(), stack_.size() - 1});
      records.push_back(std::move(record));
      return {};
    }
    // Three open names mean a direct child of toc, so checksums deeper down do not land here. A
    // repeated element replaces the earlier one together with its offset and size.
    if (stack_.size() == 3 && name == "checksum") {
      toc_checksum = TocChecksum{attribute(reader, "style"), std::nullopt, std::nullopt};
      return {};
    }
    if (files_.empty()) return {};
    // In xar/toc/file/data/offset the stack holds 5 names and the file has depth 2, so the level
    // is 5 - 1 - 2 = 2.
    const std::size_t level = stack_.size() - 1 - files_.back().depth;  // 1: a field of the record
    ParsedRecord& record = records[files_.back().index];
    // The attribute can be read only now, while the text is complete only at the closing tag, so
    // the flag carries the choice over to close.
    if (level == 1 && name == "name") name_base64_ = attribute(reader, "enctype") == "base64";
    if (level == 1 && name == "data") record.record.data.emplace();
    // The style comes from the opening tag and the digest from the text. The checksum objects made
    // here must exist when store_data_field fills in their digests.
    if (level == 2 && stack_[stack_.size() - 2] == "data" && record.record.data) {
      if (name == "encoding") record.record.data->encoding = attribute(reader, "style");
      if (name == "archived-checksum") record.record.data->archived_checksum = XarChecksum{attribute(reader, "style"), {}};
      if (name == "extracted-checksum") {
        record.record.data->extracted_checksum = XarChecksum{attribute(reader, "style"), {}};
      }
    }
    return {};
  }

  Status close() {
    if (stack_.empty()) return bad_toc();
    const std::string name = stack_.back();
    // Taking the text and clearing the member keeps a child's text from reaching its parent when
    // that closes later.
    std::string text = std::move(text_);
    text_.clear();
    // The fields of the record were stored as they closed, so only the two stacks are popped,
    // together, to keep the depths in step.
    if (name == "file" && !files_.empty() && files_.back().depth == stack_.size() - 1) {
      files_.pop_back();
      stack_.pop_back();
      return {};
    }
    // Matches xar/toc/checksum/offset and its size. Inside a member the name at index 2 is "file",
    // so the offset of member data does not end up here.
    if (stack_.size() == 4 && stack_[2] == "checksum" && toc_checksum) {
      if (name == "offset" || name == "size") {
        auto number = parse_number(text);
        if (!number) return std::unexpected(number.error());
        (name == "offset" ? toc_checksum->offset : toc_checksum->size) = *number;
      }
    }
    if (!files_.empty()) {
      const std::size_t level = stack_.size() - 1 - files_.back().depth;
      ParsedRecord& record = records[files_.back().index];
      if (level == 1 && name == "name") {
        if (name_base64_) {
          // The decoded name is raw bytes and need not be valid UTF-8; extraction passes paths
          // through lossy_utf8 before using them.
          auto decoded = xar::base64_decode(text);
          if (!decoded) return bad_toc();
          record.name = std::move(*decoded);
        } else {
          record.name = std::move(text);
        }
      } else if (level == 1 && name == "type") {
        record.record.type = trimmed(std::move(text));
      } else if (level == 2 && stack_[stack_.size() - 2] == "data" && record.record.data) {
        if (auto stored = store_data_field(record, name, text); !stored) return stored;
      }
    }
    stack_.pop_back();
    return {};
  }

  // Dereferences the record's data, so the caller must have checked that it is there. Fields with
  // other names are ignored.
  static Status store_data_field(ParsedRecord& record, const std::string& name, const std::string& text) {
    XarData& data = *record.record.data;
    if (name == "offset" || name == "length" || name == "size") {
      auto number = parse_number(text);
      if (!number) return std::unexpected(number.error());
      if (name == "offset") {
        data.offset = *number;
        record.has_offset = true;
      } else if (name == "length") {
        data.length = *number;
        record.has_length = true;
      } else {
        data.size = *number;
      }
    } else if (name == "archived-checksum" || name == "extracted-checksum") {
      // Empty text gives an empty digest, which no computed digest equals, so read_data later
      // reports a mismatch.
      auto digest = xar::from_hex(trimmed(text));
      if (!digest) return bad_toc();
      (name == "archived-checksum" ? data.archived_checksum : data.extracted_checksum)->digest = std::move(*digest);
    }
    return {};
  }

  // The record is held by index because the records vector may move its elements as it grows,
  // which would leave a pointer dangling.
  struct OpenFile {
    std::size_t index;
    std::size_t depth;  // position of the <file> element in the stack
  };
  std::vector<std::string> stack_;
  std::vector<OpenFile> files_;
  std::string text_;
  bool name_base64_ = false;
  bool saw_toc_ = false;
};

}  // namespace

Result<XarArchive> XarArchive::open(const std::filesystem::path& path) {
  auto source = open_file_source(path);
  if (!source) return std::unexpected(source.error());
  return open(std::move(*source));
}

// The source stays local while the table is checked and moves into the archive at the very end,
// since the checks and stored_checksum still read from it.
Result<XarArchive> XarArchive::open(std::unique_ptr<RandomAccessSource> source) {
  auto header = read_header(*source);
  if (!header) return std::unexpected(header.error());

  std::vector<std::uint8_t> compressed(static_cast<std::size_t>(header->toc_compressed));
  if (!source->read_at(header->size, compressed)) return bad_toc();
  XarArchive archive;
  // Offsets in the table count from here. A 28-byte header and 500 compressed bytes put the heap
  // at 528, so offset 20 is byte 548 of the archive.
  archive.heap_start_ = header->size + header->toc_compressed;

  // The digest is taken over the compressed table before it is trusted.
  std::vector<std::uint8_t> actual;
  // With no checksum algorithm the computed digest stays empty, and the comparisons below are
  // skipped.
  if (header->checksum_algorithm != xar::checksum_none) {
    auto digest = xar::Digest::for_style(header->checksum_name);
    if (!digest) return fail(ErrorKind::Unsupported, "XAR checksum style is not supported");
    digest->update(compressed);
    actual = digest->finish();
  }
  auto stored_checksum = [&](std::uint64_t offset, std::uint64_t size) -> std::optional<std::vector<std::uint8_t>> {
    // An offset beyond the source is refused first, so a huge value cannot wrap round in the
    // addition. Requiring the size of the computed digest also keeps the buffer below small.
    if (offset > source->size() || !source->contains(archive.heap_start_ + offset, size) || size != actual.size()) {
      return std::nullopt;
    }
    std::vector<std::uint8_t> stored(static_cast<std::size_t>(size));
    if (!source->read_at(archive.heap_start_ + offset, stored)) return std::nullopt;
    return stored;
  };

  TocParser parser;
  auto xml = inflate_toc(compressed, header->toc_size);
  // Failures to inflate and to parse meet in one status, so the checksum test below covers both.
  Status parsed = xml ? parser.parse(*xml) : Status(std::unexpected(xml.error()));
  if (!parsed) {
    // A table that no longer reads: when its checksum sits where writers put
    // it (the start of the heap), a mismatch there names the real damage.
    if (!actual.empty()) {
      auto stored = stored_checksum(0, actual.size());
      if (stored && *stored != actual) return fail(ErrorKind::Other, "toc checksum mismatch");
    }
    // When the digest matches or cannot be read, the first error stands.
    return std::unexpected(parsed.error());
  }

  if (!actual.empty()) {
    const TocChecksum* place = parser.toc_checksum ? &*parser.toc_checksum : nullptr;
    // A header that names an algorithm obliges the table to say where the digest lies; leaving
    // that out does not skip the check.
    if (place == nullptr || !place->offset || !place->size) return bad_toc();
    auto stored = stored_checksum(*place->offset, *place->size);
    if (!stored) return bad_toc();
    if (*stored != actual) return fail(ErrorKind::Other, "toc checksum mismatch");
  }

  // A path repeats the names of all its parents, so a long name above many
  // records multiplies; the paths together may not outgrow the largest table.
  // Their lengths are summed before any path is built.
  {
    std::vector<std::uint64_t> path_sizes;
    path_sizes.reserve(parser.records.size());
    std::uint64_t path_bytes = 0;
    for (const ParsedRecord& parsed : parser.records) {
      // The parent's path, a slash and the own name. For a, a/b and a/b/c the sizes are 1, 3 and
      // 5, and the running total is 9. Parents come earlier in the list, so their size is already
      // known.
      path_sizes.push_back((parsed.parent ? path_sizes[*parsed.parent] + 1 : 0) + parsed.name.size());
      path_bytes += path_sizes.back();
      if (path_bytes > xar_max_toc_size) return invalid("XAR entry paths are too long");
    }
  }

  archive.files_.reserve(parser.records.size());
  for (ParsedRecord& parsed : parser.records) {
    XarFileRecord record = std::move(parsed.record);
    // files_ grows in the same order as the parsed records, so the parent index fits both lists
    // and the parent's path is already complete.
    record.path = parsed.parent ? archive.files_[*parsed.parent].path + "/" + parsed.name : parsed.name;
    if (record.data) {
      // Zero is a valid offset and length, so only the flags can show that a field was left out.
      if (!parsed.has_offset || !parsed.has_length) return bad_toc();
      // The whole range is checked now, and read_data relies on that when it adds offsets without
      // a test of its own.
      if (record.data->offset > source->size() || !source->contains(archive.heap_start_ + record.data->offset,
                                                                    record.data->length)) {
        return invalid("XAR file data lies outside the archive");
      }
    }
    archive.files_.push_back(std::move(record));
  }
  archive.source_ = std::move(source);
  return archive;
}

// ---- Member data -----------------------------------------------------------------

Status XarArchive::check_extractable() const {
  for (const XarFileRecord& record : files_) {
    if (!record.data) continue;
    // Reports an unsupported style before extraction begins; read_data would find it only on
    // reaching that record, after earlier files were written.
    for (const auto* checksum : {&record.data->archived_checksum, &record.data->extracted_checksum}) {
      if (*checksum && xar::digest_size_for_style((*checksum)->style) == 0) {
        return fail(ErrorKind::Unsupported, "XAR checksum style is not supported");
      }
    }
  }
  return {};
}

namespace {

// None can mean no checksum or an unsupported style, so callers look at the checksum itself to
// tell the two apart.
std::optional<xar::Digest> digest_for(const std::optional<XarChecksum>& checksum) {
  if (!checksum) return std::nullopt;
  return xar::Digest::for_style(checksum->style);
}

}  // namespace

// Reads the archived bytes twice when they have a checksum: first to verify them, then to decode,
// so the sink gets nothing from data that fails the first pass. The final size and the extracted
// checksum are known only at the end, so after an error the sink may already hold bytes that the
// caller must discard. A record without data succeeds without calling the sink.
Status XarArchive::read_data(const XarFileRecord& record, const DataSink& sink) const {
  if (!record.data) return {};
  const XarData& data = *record.data;
  const std::uint64_t start = heap_start_ + data.offset;
  std::vector<std::uint8_t> buffer(chunk_size);

  // The span points into one buffer that the next piece overwrites, so the callback must not keep
  // it. A length of 150,000 gives pieces of 65,536, 65,536 and 18,928 bytes; a length of 0 gives
  // none.
  auto for_each_piece = [&](const std::function<Status(std::span<const std::uint8_t>)>& use) -> Status {
    for (std::uint64_t done = 0; done < data.length;) {
      const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), data.length - done));
      std::span<std::uint8_t> bytes(buffer.data(), piece);
      if (auto read = source_->read_at(start + done, bytes); !read) return read;
      if (auto used = use(bytes); !used) return used;
      done += piece;
    }
    return {};
  };

  if (data.archived_checksum) {
    auto digest = digest_for(data.archived_checksum);
    if (!digest) return fail(ErrorKind::Unsupported, "XAR checksum style is not supported");
    if (auto hashed = for_each_piece([&](std::span<const std::uint8_t> bytes) -> Status {
          digest->update(bytes);
          return {};
        });
        !hashed) {
      return hashed;
    }
    // Comparing the vectors also compares their lengths, so a shortened digest in the table does
    // not match.
    if (digest->finish() != data.archived_checksum->digest) return fail(ErrorKind::Other, "file checksum mismatch");
  }

  auto decoder = xar::decoder_for_encoding(data.encoding);
  if (!decoder) return std::unexpected(decoder.error());
  std::optional<xar::Digest> extracted = digest_for(data.extracted_checksum);
  if (data.extracted_checksum && !extracted) return fail(ErrorKind::Unsupported, "XAR checksum style is not supported");
  std::uint64_t produced = 0;
  const xar::ByteSink counted = [&](std::span<const std::uint8_t> bytes) -> Status {
    produced += bytes.size();
    // A stream that decodes to more than the record says is refused early.
    if (data.size && produced > *data.size) return invalid(xar::damaged_data_message);
    if (extracted) extracted->update(bytes);
    return sink(bytes);
  };
  if (auto fed = for_each_piece([&](std::span<const std::uint8_t> bytes) { return (*decoder)->feed(bytes, counted); });
      !fed) {
    return fed;
  }
  // The decoder may still hand out bytes while finishing, so the total size and the digest are
  // compared only afterwards.
  if (auto finished = (*decoder)->finish(counted); !finished) return finished;
  // The sink wrapper catches too much output; this catches too little.
  if (data.size && produced != *data.size) return invalid(xar::damaged_data_message);
  if (extracted && extracted->finish() != data.extracted_checksum->digest) {
    return fail(ErrorKind::Other, "file checksum mismatch");
  }
  return {};
}

}  // namespace quillmere
