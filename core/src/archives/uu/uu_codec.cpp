/*
 * Encodes files and folders as uuencoded text sections and parses such text back into entries held
 * in memory. Writing walks a source and emits, per item, a header line, the data lines and the
 * terminator. Reading loads the whole text, checks that it is UTF-8, splits it into lines and runs
 * over them with one index that header, data and end-marker steps advance in turn. Any failure
 * drops the entries parsed so far.
 */
#include "archives/uu/uu_codec.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "archives/source_walk.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTerminator = "`\nend\n";
constexpr char kGrave = '`';

// Maps 0 to "`" and 1..63 to "!".."_", so no encoded character is a space that could be lost at
// the end of a line.
char encode_value(unsigned value) { return value == 0 ? kGrave : static_cast<char>(value + 32); }

// The 6-bit value of a data character, or none outside "`" and " ".."_".
std::optional<unsigned> decode_value(unsigned char c) {
  if (c == kGrave) return 0u;
  if (c >= ' ' && c <= '_') return static_cast<unsigned>(c - ' ');
  return std::nullopt;
}

std::unexpected<IoError> invalid(const char* message) { return fail(ErrorKind::InvalidData, message); }

// Lines split at "\n", each without its "\n" and one "\r" before it; a final
// "\n" does not start another line.
std::vector<std::string_view> split_lines(std::string_view text) {
  // The views point into the caller's text, which must outlive them.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string_view line;
    if (end == std::string_view::npos) {
      // A last line without a newline keeps any "\r" it ends with.
      line = text.substr(start);
      start = text.size();
    } else {
      line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      start = end + 1;
    }
    lines.push_back(line);
  }
  return lines;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is two bytes but counts
// as 1.
std::size_t character_count(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

Result<UuArchiveEntry> parse_header(std::string_view line) {
  const std::size_t first_space = line.find(' ');
  // Both spaces are looked for before the word "begin", so a line such as "hello" is reported as
  // missing its mode.
  if (first_space == std::string_view::npos) return invalid("UU header is missing mode");
  const std::size_t second_space = line.find(' ', first_space + 1);
  if (second_space == std::string_view::npos) return invalid("UU header is missing name");
  if (line.substr(0, first_space) != "begin") return invalid("UU archive has invalid header");
  // Everything after the second space is the name, further spaces included: "begin 644 my
  // file.txt" gives "my file.txt". The mode must be present but is not interpreted.
  std::string_view name = line.substr(second_space + 1);
  if (trim_unicode_whitespace(name).empty()) return invalid("UU archive has invalid header");
  UuArchiveEntry entry;
  entry.name = std::string(name);
  entry.is_dir = entry.name.ends_with('/');
  return entry;
}

// Decodes one data line; returns false for the zero-length line.
Result<bool> decode_data_line(std::string_view line, std::vector<std::uint8_t>& data) {
  if (line.empty()) return invalid("UU data line is empty");
  const unsigned char first = static_cast<unsigned char>(line.front());
  // Both spellings of zero end the data; the rest of such a line is not looked at.
  if (first == kGrave || first == ' ') return false;
  if (first < ' ' || first > '_') return invalid("UU data contains invalid character");
  const std::size_t count = first - ' ';
  // Rounded up, since a partial group is still stored as four characters: 4 bytes take 2 groups.
  const std::size_t groups = (count + 2) / 3;
  // A line has at least as many bytes as characters, so passing this test also keeps the byte
  // indexing below in range. Characters beyond the needed ones are ignored.
  if (character_count(line) < 1 + 4 * groups) return invalid("UU data line is too short");
  std::size_t remaining = count;
  for (std::size_t g = 0; g < groups; ++g) {
    unsigned v[4];
    for (int k = 0; k < 4; ++k) {
      auto value = decode_value(static_cast<unsigned char>(line[1 + 4 * g + static_cast<std::size_t>(k)]));
      if (!value) return invalid("UU data contains invalid character");
      v[k] = *value;
    }
    // Four 6-bit values make three bytes, the casts dropping the bits above the eighth. For
    // "#0V%T" the values 16, 54, 5, 52 give 67, 97, 116, which is "Cat".
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>((v[0] << 2) | (v[1] >> 4)),
                                   static_cast<std::uint8_t>((v[1] << 4) | (v[2] >> 2)),
                                   static_cast<std::uint8_t>((v[2] << 6) | v[3])};
    // The last group may hold padding: with a count of 4 the second group adds only 1 byte.
    const std::size_t take = std::min<std::size_t>(3, remaining);
    data.insert(data.end(), bytes, bytes + take);
    remaining -= take;
  }
  return true;
}

// The format is made of lines, so a newline inside a name would end the header early and leave the
// rest of the name to be read as data.
Status check_newlines(const std::string& name) {
  if (name.find_first_of("\n\r") != std::string::npos) {
    return fail(ErrorKind::InvalidInput, "UU entry name cannot contain a newline");
  }
  return {};
}

std::string header_line(unsigned mode, const std::string& name) {
  char octal[8];
  std::snprintf(octal, sizeof octal, "%o", mode);
  return "begin " + std::string(octal) + " " + name + "\n";
}

Status write_file_section(ArchiveOutputFile& out, const fs::path& path, const std::string& name,
                          ArchiveProgress* progress) {
  // The header goes out before the source is opened, so after a failure here the output holds an
  // unfinished section and cannot be continued.
  if (auto written = out.write(header_line(0644, name)); !written) return written;
  auto source = SourceFile::open(path);
  if (!source) return std::unexpected(source.error());
  // Whole lines are read at once: a regular file yields the same 45-byte
  // chunks as reading 45 bytes at a time would.
  std::vector<std::uint8_t> buffer(kUuBytesPerLine * 1456);
  std::string lines;
  for (;;) {
    auto n = source->read_full(buffer.data(), buffer.size());
    if (!n) return std::unexpected(n.error());
    if (*n == 0) break;
    lines.clear();
    // The buffer holds 1456 lines of 45 bytes, 65520 in all, so only the last line of a file can
    // be shorter than 45 bytes.
    for (std::size_t offset = 0; offset < *n; offset += kUuBytesPerLine) {
      const std::size_t take = std::min(kUuBytesPerLine, *n - offset);
      lines += encode_uu_data_line(std::span(buffer.data() + offset, take));
    }
    if (auto written = out.write(lines); !written) return written;
    if (progress != nullptr) {
      if (auto advanced = progress->advance(*n); !advanced) return advanced;
    }
    // A short count is taken as the end of the file and saves a further read; a file of exactly
    // 65520 bytes ends at the zero count above instead.
    if (*n < buffer.size()) break;
  }
  return out.write(kTerminator);
}

}  // namespace

std::string encode_uu_data_line(std::span<const std::uint8_t> bytes) {
  std::string line;
  line.reserve(2 + 4 * ((bytes.size() + 2) / 3));
  // The length shares the data alphabet, so it must stay below 64: 64 would be written as "`" and
  // read back as the end of the data.
  line += encode_value(static_cast<unsigned>(bytes.size()));
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const unsigned b0 = bytes[i];
    // Missing bytes count as zero, and the length character tells the reader to drop them: the
    // single byte "C" becomes "!0P``".
    const unsigned b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    const unsigned b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    line += encode_value(b0 >> 2);
    // The mask removes the high bits of the byte that the previous character already carries.
    line += encode_value(((b0 << 4) & 0x3f) | (b1 >> 4));
    line += encode_value(((b1 << 2) & 0x3f) | (b2 >> 6));
    line += encode_value(b2 & 0x3f);
  }
  line += '\n';
  return line;
}

Result<std::vector<UuArchiveEntry>> parse_uu_archive_text(std::string_view text) {
  const std::vector<std::string_view> lines = split_lines(text);
  std::vector<UuArchiveEntry> entries;
  std::size_t i = 0;
  for (;;) {
    while (i < lines.size() && trim_unicode_whitespace(lines[i]).empty()) ++i;
    // Blank lines are skipped only between sections, so the text may end here; inside a section an
    // empty line is an error.
    if (i == lines.size()) {
      if (entries.empty()) return invalid("UU archive contains no entries");
      return entries;
    }
    auto entry = parse_header(lines[i++]);
    if (!entry) return std::unexpected(entry.error());
    for (;;) {
      if (i == lines.size()) return invalid("UU archive ended before end marker");
      auto more = decode_data_line(lines[i++], entry->data);
      if (!more) return std::unexpected(more.error());
      // The zero-length line is consumed by now, so the next line has to be "end", with
      // surrounding whitespace allowed.
      if (!*more) break;
    }
    if (i == lines.size()) return invalid("UU archive missing end marker");
    if (trim_unicode_whitespace(lines[i++]) != "end") return invalid("UU archive has invalid end marker");
    entries.push_back(std::move(*entry));
  }
}

Result<std::vector<UuArchiveEntry>> read_uu_archive_entries(const fs::path& archive) {
  auto source = SourceFile::open(archive);
  if (!source) return std::unexpected(source.error());
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    auto n = source->read(buffer, sizeof buffer);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) break;
    text.append(buffer, *n);
  }
  // Checked on the whole text, as a multi-byte character may be split between two reads.
  if (!is_valid_utf8(text)) return fail(ErrorKind::InvalidData, "UU archive is not valid UTF-8 text");
  return parse_uu_archive_text(text);
}

Status write_path_to_uu(ArchiveOutputFile& out, const fs::path& source, const std::string& entry_name,
                        ArchiveProgress* progress) {
  std::string name = entry_name;
  std::replace(name.begin(), name.end(), '\\', '/');
  // The root name is checked before the walk starts; the callback checks each item again, because
  // names below a folder come from the disk.
  if (auto checked = check_newlines(name); !checked) return checked;
  return walk_archive_source(
      source, name, FolderEntryNaming::TrailingSlash,
      [&](const ArchiveWalkItem& item) {
        if (auto checked = check_newlines(item.entry_name); !checked) return checked;
        // Devices, pipes and sockets reached through a link are stored as empty
        // files: reading them could block or never end.
        if (!item.is_folder && !S_ISREG(item.metadata.st_mode)) {
          if (auto written = out.write(header_line(0644, item.entry_name)); !written) return written;
          return out.write(kTerminator);
        }
        if (!item.is_folder) return write_file_section(out, item.path, item.entry_name, progress);
        // A folder is a header followed directly by the terminator. The modes are fixed at 755 and
        // 644, not taken from the disk.
        if (auto written = out.write(header_line(0755, item.entry_name)); !written) return written;
        return out.write(kTerminator);
      },
      walk_exclusion_for_descriptor(out.descriptor()), progress);
}

}  // namespace quillmere
