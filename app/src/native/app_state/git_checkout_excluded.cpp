/*
 * Asks git which tracked items a sparse checkout keeps off the disk and turns those under one
 * folder into placeholder entries. Loading runs a chain of git commands, each needed by the next:
 * is sparse checkout on, where is the top level, which index entries are skipped, and what do the
 * collapsed directories contain. The records are then matched by path components against the
 * folder, which needs no further git run. If that yields nothing and the folder is not on disk,
 * its tree in HEAD is listed instead. Throughout, an empty optional means there is nothing to
 * show, while an error means a command could not be run.
 */
#include "native/app_state/git_checkout_excluded.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <unordered_set>

#include "model/file_kind.h"
#include "native/formatting_files/display_text.h"
#include "paths/path_parts.h"
#include "platform/directory_reader.h"
#include "platform/process_runner.h"
#include "text/hangul.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace quillmere::native {

namespace fs = std::filesystem;

namespace {

bool exists_following_links(const fs::path& path) { return platform::read_path_metadata(path, true).has_value(); }

// The folder itself when it exists, else its nearest existing ancestor.
fs::path existing_working_folder(const fs::path& folder) {
  fs::path current = folder;
  while (true) {
    if (exists_following_links(current)) return current;
    std::optional<fs::path> parent = path_parent(current);
    // Stops the climb at a path without a parent or one that is its own parent, which would
    // otherwise loop forever. The original folder is returned unchanged.
    if (!parent || paths_equal(*parent, current)) return folder;
    current = std::move(*parent);
  }
}

// Splits the output of git's -z option, where a zero byte ends each record, so names holding line
// breaks stay whole. Empty pieces are dropped: "a\0b\0" gives "a" and "b", with nothing for the
// end after the last zero byte.
std::vector<std::string> split_at_zero_bytes(std::string_view output) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= output.size()) {
    std::size_t end = output.find('\0', start);
    if (end == std::string_view::npos) end = output.size();
    if (end > start) pieces.push_back(lossy_utf8(output.substr(start, end - start)));
    start = end + 1;
  }
  return pieces;
}

std::string without_trailing_slashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return std::string(text);
}

// One "<mode> <type> <object>\t<path>" line of ls-tree: the path and whether
// it is a tree. None for a piece without a tab or path.
std::optional<NativeGitCheckoutExcludedRepositoryRecord> tree_record(std::string_view piece) {
  // The first tab ends the head. With -z git writes paths unquoted, so any later tab belongs to
  // the path.
  const std::size_t tab = piece.find('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  std::string path = without_trailing_slashes(piece.substr(tab + 1));
  if (path.empty()) return std::nullopt;
  // The second word before the tab names the object type.
  std::string_view head = piece.substr(0, tab);
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < head.size() && words.size() < 2) {
    while (at < head.size() && (head[at] == ' ' || head[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < head.size() && head[end] != ' ' && head[end] != '\t') ++end;
    if (end > at) words.push_back(head.substr(at, end - at));
    at = end;
  }
  // For "040000 tree 1a2b\tdocs" the words are "040000" and "tree", so docs is a directory. Other
  // types, such as "blob" or a submodule's "commit", count as not a directory.
  const bool is_tree = words.size() == 2 && words[1] == "tree";
  return NativeGitCheckoutExcludedRepositoryRecord{std::move(path), is_tree};
}

// The parts are views into the given text, which must outlive them. Empty parts are dropped, so
// "a//b" gives "a" and "b".
std::vector<std::string_view> slash_components(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The normal components of `path` after those of `top`, or none when the
// path does not lie inside `top`.
std::optional<std::vector<std::string>> components_below(const fs::path& path, const fs::path& top) {
  if (!path_starts_with(path, top)) return std::nullopt;
  // With top /w/repo, the path /w/repo/src/ui gives "src" and "ui". The top itself gives an empty
  // list, which callers tell apart from none.
  const std::size_t skip = path_components(top).size();
  std::vector<std::string> below;
  const std::vector<PathComponent> parts = path_components(path);
  for (std::size_t i = skip; i < parts.size(); ++i) below.emplace_back(parts[i].bytes);
  return below;
}

std::string placeholder_name(const fs::path& child) {
  std::optional<std::string> name = path_file_name(child);
  if (!name || name->empty()) return "/";
  // Only the displayed name is recomposed and made valid UTF-8; the entry's path keeps the name it
  // was built with.
  return precompose_hangul_syllables(lossy_utf8(*name));
}

FileEntry placeholder(fs::path child, std::string name, bool is_directory) {
  FileEntry entry;
  // The kind is read from the path first, because set_path below moves the path away.
  entry.kind = FileKind::from_path(child, is_directory);
  entry.name = std::move(name);
  entry.set_path(std::move(child));
  entry.is_dir = is_directory;
  return entry;
}

}  // namespace

Result<std::optional<std::string>> native_git_command_output(const fs::path& folder,
                                                             const std::vector<std::string>& arguments) {
  platform::ProcessRequest request;
  // With -C git runs as if started in that folder, so a folder that exists only in the repository
  // has to be replaced by an ancestor on disk.
  request.arguments = {"git", "-C", existing_working_folder(folder).native()};
  request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
  // GIT_CONFIG_COUNT says how many numbered key and value pairs follow, and these outrank the
  // configuration files. A second setting needs the count raised to 2 and its own KEY_1 and
  // VALUE_1.
  request.environment = {
      {"GIT_CONFIG_NOSYSTEM", "1"},
      {"GIT_CONFIG_COUNT", "1"},
      {"GIT_CONFIG_KEY_0", "core.fsmonitor"},
      {"GIT_CONFIG_VALUE_0", "false"},
      // Folder names taken from the repository are passed to git as paths:
      // they are names, never patterns or pathspec magic.
      {"GIT_LITERAL_PATHSPECS", "1"},
  };
  request.time_limit = native_git_command_time_limit;
  auto outcome = platform::run_process(request);
  if (!outcome) {
    // A missing program is an ordinary outcome and gives none. Other start failures go on as errno
    // values, so the platform's own zero-byte code is first mapped to EINVAL.
    if (outcome.error() == ENOENT) return std::optional<std::string>();
    return fail_errno(outcome.error() == platform::path_has_zero_byte ? EINVAL : outcome.error());
  }
  if (!outcome->succeeded()) return std::optional<std::string>();
  return std::optional<std::string>(std::move(outcome->standard_output));
}

Result<std::vector<NativeGitCheckoutExcludedRepositoryRecord>> native_git_tree_records_for_sparse_directories(
    const fs::path& top_level, const std::vector<std::string>& sparse_directories) {
  // -r descends into subfolders and -t also lists the trees passed on the way, so folders get
  // records of their own. The "--" keeps a directory whose name begins with "-" from being read as
  // an option.
  std::vector<std::string> arguments = {"ls-tree", "-r", "-t", "-z", "HEAD", "--"};
  arguments.insert(arguments.end(), sparse_directories.begin(), sparse_directories.end());
  auto output = native_git_command_output(top_level, arguments);
  if (!output) return std::unexpected(output.error());
  std::vector<NativeGitCheckoutExcludedRepositoryRecord> records;
  if (!*output) return records;
  std::unordered_set<std::string> seen;  // flag and normalised path
  for (const std::string& piece : split_at_zero_bytes(**output)) {
    std::optional<NativeGitCheckoutExcludedRepositoryRecord> record = tree_record(piece);
    if (!record) continue;
    // The "d" or "f" in front keeps a directory and a file of the same path apart, so only true
    // repeats are skipped.
    const std::string key = (record->is_directory ? "d" : "f") + normalized_path_key(record->relative_path);
    if (!seen.insert(key).second) continue;
    records.push_back(std::move(*record));
  }
  return records;
}

Result<std::optional<NativeGitCheckoutExcludedRepositoryCache>> NativeGitCheckoutExcludedRepositoryCache::load_for_path(
    const fs::path& path) {
  using Loaded = std::optional<NativeGitCheckoutExcludedRepositoryCache>;
  // --bool makes git print accepted spellings such as "yes" or "1" as "true". An unset key makes
  // the command fail, which gives none.
  auto sparse = native_git_command_output(path, {"config", "--bool", "core.sparseCheckout"});
  if (!sparse) return std::unexpected(sparse.error());
  if (!*sparse) return Loaded();
  if (!equals_ignoring_ascii_case(trim_unicode_whitespace(lossy_utf8(**sparse)), "true")) return Loaded();

  auto top = native_git_command_output(path, {"rev-parse", "--show-toplevel"});
  if (!top) return std::unexpected(top.error());
  if (!*top) return Loaded();
  const std::string top_text(trim_unicode_whitespace(lossy_utf8(**top)));
  if (top_text.empty()) return Loaded();
  NativeGitCheckoutExcludedRepositoryCache cache;
  std::error_code error;
  // Folders are later compared with this path in their canonical form, so symbolic links must be
  // resolved here too or the prefix would not match.
  cache.top_level = fs::canonical(top_text, error);
  if (error) cache.top_level = top_text;

  // Run at the top level because ls-files lists only what lies below its working folder, with
  // paths relative to it. --sparse keeps collapsed directories as single entries instead of
  // expanding them.
  auto listed = native_git_command_output(cache.top_level, {"ls-files", "-t", "--sparse", "-z"});
  if (!listed) return std::unexpected(listed.error());
  if (!*listed) return Loaded();
  std::vector<std::string> sparse_directories;
  for (const std::string& piece : split_at_zero_bytes(**listed)) {
    // "S " tags an entry with the skip-worktree bit; a trailing "/" marks a
    // sparse directory of a sparse index.
    if (piece.size() <= 1 || !piece.starts_with("S ")) continue;
    std::string relative = without_trailing_slashes(std::string_view(piece).substr(2));
    if (relative.empty()) continue;
    // Read from the piece, since the relative path has already lost its slash: "S docs/" gives
    // "docs" as a directory.
    const bool is_directory = piece.ends_with('/');
    if (is_directory) sparse_directories.push_back(relative);
    cache.records.push_back({std::move(relative), is_directory});
  }
  if (!sparse_directories.empty()) {
    auto tree = native_git_tree_records_for_sparse_directories(cache.top_level, sparse_directories);
    if (!tree) return std::unexpected(tree.error());
    cache.records.insert(cache.records.end(), std::make_move_iterator(tree->begin()),
                         std::make_move_iterator(tree->end()));
  }
  return Loaded(std::move(cache));
}

// fs::canonical fails for a missing path, so the missing names are collected on the way up and put
// back in reverse. If /link points to /data and a is missing, /link/a/b collects "b", "a" and
// becomes /data/a/b.
fs::path native_logical_canonical_path(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  if (!error) return canonical;
  std::vector<std::string> missing;
  fs::path current = path;
  while (!exists_following_links(current)) {
    std::optional<std::string> name = path_file_name(current);
    std::optional<fs::path> parent = path_parent(current);
    if (!name || !parent) break;
    missing.push_back(std::move(*name));
    current = std::move(*parent);
  }
  fs::path result = fs::canonical(current, error);
  if (error) result = current;
  for (auto name = missing.rbegin(); name != missing.rend(); ++name) result /= *name;
  return result;
}

std::vector<FileEntry> native_git_checkout_excluded_repository_entries_for_path(
    const NativeGitCheckoutExcludedRepositoryCache& cache, const fs::path& folder) {
  std::vector<FileEntry> entries;
  const std::optional<std::vector<std::string>> prefix =
      components_below(native_logical_canonical_path(folder), cache.top_level);
  if (!prefix) return entries;
  std::unordered_set<std::string> listed;  // child names already decided
  for (const NativeGitCheckoutExcludedRepositoryRecord& record : cache.records) {
    const std::vector<std::string_view> parts = slash_components(record.relative_path);
    // The length test comes first: it keeps std::equal from reading past the end of parts and
    // ensures that a child component follows the prefix.
    if (parts.size() <= prefix->size() || !std::equal(prefix->begin(), prefix->end(), parts.begin())) continue;
    const std::string_view child_name = parts[prefix->size()];
    // For folder docs, the record docs/api/x.md names the child "api" with a component left over,
    // so "api" must be a directory even though the record is a file.
    const bool deeper = parts.size() > prefix->size() + 1;
    // Noted before the disk check, so a child with many records below it is looked up on disk just
    // once.
    if (!listed.insert(std::string(child_name)).second) continue;
    fs::path child = folder / std::string(child_name);
    if (exists_following_links(child)) continue;  // on disk after all
    std::string name = placeholder_name(child);
    entries.push_back(placeholder(std::move(child), std::move(name), record.is_directory || deeper));
  }
  return entries;
}

Result<std::vector<FileEntry>> native_git_checkout_excluded_entries_for_path(const fs::path& folder) {
  auto cache = NativeGitCheckoutExcludedRepositoryCache::load_for_path(folder);
  if (!cache) return std::unexpected(cache.error());
  if (!*cache) return std::vector<FileEntry>{};
  std::vector<FileEntry> entries = native_git_checkout_excluded_repository_entries_for_path(**cache, folder);
  // For a folder on disk, an empty list is the final answer: nothing directly in it is left out.
  if (!entries.empty() || exists_following_links(folder)) return entries;

  // A folder that exists only in Git: its contents in HEAD.
  const std::optional<std::vector<std::string>> below =
      components_below(native_logical_canonical_path(folder), (*cache)->top_level);
  if (!below || below->empty()) return entries;
  std::string relative;
  for (const std::string& part : *below) relative += (relative.empty() ? "" : "/") + part;
  // "HEAD:docs/api" names the tree at that path. Its direct children are listed with paths
  // relative to it, which is why they are joined to the folder below.
  auto output = native_git_command_output((*cache)->top_level, {"ls-tree", "-z", "HEAD:" + relative});
  if (!output) return std::unexpected(output.error());
  if (!*output) return entries;
  for (const std::string& piece : split_at_zero_bytes(**output)) {
    std::optional<NativeGitCheckoutExcludedRepositoryRecord> record = tree_record(piece);
    if (!record) continue;
    fs::path child = folder / record->relative_path;
    if (exists_following_links(child)) continue;
    const bool listed =
        std::any_of(entries.begin(), entries.end(), [&](const FileEntry& e) { return paths_equal(e.path(), child); });
    if (listed) continue;
    std::string name = native_path_title(child);
    entries.push_back(placeholder(std::move(child), std::move(name), record->is_directory));
  }
  return entries;
}

}  // namespace quillmere::native
