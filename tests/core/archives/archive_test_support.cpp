/*
 * Gives archive tests a throwaway folder to work in, runs outside programs there, and builds
 * archives and compressed data directly through libarchive, liblzma and zlib. A test usually
 * writes files below a TempFolder, runs a tool or a plan on them, then compares what read_file and
 * tree_listing find. Some helpers record a test failure themselves, while run_tool only reports a
 * status that the caller must check. The umask helper briefly changes state shared by the whole
 * process, and craft_archive switches the locale of its own thread until it is done.
 */
#include "core/archives/archive_test_support.h"

#include <fcntl.h>
#include <lzma.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>

// POSIX has the program declare this itself. Passing it on gives a spawned tool the test's own
// environment.
extern char** environ;

namespace quillmere::testing {

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "quillmere-archives-XXXXXX").string();
  // mkdtemp replaces the six X in the buffer itself, so `pattern` holds the real folder name
  // afterwards.
  char* made = ::mkdtemp(pattern.data());
  EXPECT_NE(made, nullptr);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // A test may have taken away the folder's write permission, which would keep its contents from
  // being removed. The error code versions are used so that nothing is thrown from a destructor.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void write_file(const fs::path& path, const std::string& contents) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // An empty or missing file inserts no characters, so both come back as an empty string.
  text << in.rdbuf();
  return text.str();
}

ToolRun run_tool(const std::vector<std::string>& arguments, const fs::path& folder) {
  ToolRun run;
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Standard output and error share one pipe, so messages stay in the order the tool wrote them.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  // The parent has closed its write end by now; otherwise read would never see the end of the
  // output. Reading comes before waitpid because a tool that fills the pipe blocks until someone
  // empties it.
  if (spawned == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<size_t>(n));
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A tool ended by a signal gives -1, the same as one that never started.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ::close(pipe_fds[0]);
  return run;
}

std::optional<std::string> find_tool(const std::vector<std::string>& names) {
  const char* path_variable = std::getenv("PATH");
  std::string search = path_variable != nullptr ? path_variable : "/usr/bin:/bin";
  // The order of names outranks the order of PATH: for {"7zz", "7z"}, a 7zz in the last folder
  // wins over a 7z in the first.
  for (const auto& name : names) {
    std::stringstream folders(search);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
      fs::path candidate = fs::path(folder) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  }
  return std::nullopt;
}

std::vector<std::string> tree_listing(const fs::path& root) {
  std::vector<std::string> names;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::string name = fs::relative(it->path(), root).string();
    // is_directory follows links, so a link to a folder also gets the slash, though the iterator
    // does not descend into it.
    if (it->is_directory()) name += "/";
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quillmere::testing

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <sys/stat.h>

namespace quillmere::testing {

void craft_archive(const fs::path& path, const std::string& format, const std::vector<CraftedEntry>& entries,
                   bool gzip) {
  // libarchive converts names through the current locale, and the plain "C" locale cannot hold
  // names beyond ASCII.
  locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  locale_t previous = uselocale(utf8);
  archive* a = archive_write_new();
  ASSERT_EQ(archive_write_set_format_by_name(a, format.c_str()), ARCHIVE_OK) << format;
  if (gzip) archive_write_add_filter_gzip(a);
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, e.name.c_str());
    archive_entry_set_mtime(entry, 1000000000, 0);
    switch (e.type) {
      case CraftedEntry::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0600);
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
        break;
      case CraftedEntry::Folder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        archive_entry_set_perm(entry, 0700);
        archive_entry_set_size(entry, 0);
        break;
      case CraftedEntry::Symlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_perm(entry, 0777);
        archive_entry_set_symlink(entry, e.link_target.c_str());
        archive_entry_set_size(entry, 0);
        break;
      case CraftedEntry::Hardlink:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0600);
        archive_entry_set_hardlink(entry, e.link_target.c_str());
        archive_entry_set_size(entry, 0);
        break;
    }
    // Warnings pass, since ARCHIVE_WARN is below ARCHIVE_OK but above the failure codes.
    EXPECT_GE(archive_write_header(a, entry), ARCHIVE_WARN) << archive_error_string(a);
    if (!e.data.empty()) archive_write_data(a, e.data.data(), e.data.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
  // The old locale goes back first, because a locale still in use must not be freed.
  uselocale(previous);
  freelocale(utf8);
}

unsigned current_umask() {
  // umask can only be read by setting it, so no other thread should create files during this call.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

Lzma1Stream lzma1_stream_of(const std::string& text) {
  lzma_options_lzma options{};
  lzma_lzma_preset(&options, 0);
  options.dict_size = 1u << 16;
  std::array<lzma_filter, 2> filters{lzma_filter{LZMA_FILTER_LZMA1, &options}, lzma_filter{LZMA_VLI_UNKNOWN, nullptr}};
  std::array<std::uint8_t, 5> properties{};
  EXPECT_EQ(lzma_properties_encode(filters.data(), properties.data()), LZMA_OK);
  lzma_stream stream = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_raw_encoder(&stream, filters.data()), LZMA_OK);
  // The extra 4096 bytes leave room for text that does not shrink, as the loop below never
  // enlarges the buffer.
  std::string packed(4096 + text.size(), '\0');
  stream.next_in = reinterpret_cast<const std::uint8_t*>(text.data());
  stream.avail_in = text.size();
  stream.next_out = reinterpret_cast<std::uint8_t*>(packed.data());
  stream.avail_out = packed.size();
  while (lzma_code(&stream, LZMA_FINISH) == LZMA_OK) {
  }
  packed.resize(packed.size() - stream.avail_out);
  lzma_end(&stream);
  // The length is passed because the property bytes contain zeros: the dictionary size 65536 is
  // stored as 00 00 01 00.
  return {packed, std::string(reinterpret_cast<const char*>(properties.data()), properties.size())};
}

std::size_t raw_deflate_size(const std::string& data, int level) {
  z_stream s{};
  // Negative window bits ask zlib for raw Deflate with a 32 KiB window and no header or checksum,
  // so only the stream itself is counted.
  deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives the worst case for these settings, which lets a single deflate call with
  // Z_FINISH complete the stream.
  std::string out(deflateBound(&s, data.size()), '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  const std::size_t size = s.total_out;
  deflateEnd(&s);
  return size;
}

}  // namespace quillmere::testing
