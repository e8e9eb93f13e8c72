/*
 * Checks how items that a sparse Git checkout leaves off the disk are listed as placeholders,
 * using real repositories built by the fixture. The repository cache collects records of excluded
 * paths, which are narrowed to the direct children of one folder; the snapshot calls wrap such a
 * list for a view and answer questions about single paths. Contents of folders that exist only in
 * Git are read by the same calls. Tests that need git skip themselves without it, and several
 * change the disk midway, so the order of their steps matters.
 */
#include "native/app_state/git_checkout_excluded.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/file_list/file_list_test_entries.h"
#include "core/support/temp_folder.h"
#include "native/app_state/git_checkout_excluded_snapshot.h"
#include "native/localization/language.h"
#include "app/app_state/git_test_repository.h"
#include "platform/process_runner.h"

namespace quillmere::native {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the record's
// own namespace and outside the unnamed one below. A folder prints with a slash, as "docs/".
void PrintTo(const NativeGitCheckoutExcludedRepositoryRecord& record, std::ostream* out) {
  *out << record.relative_path << (record.is_directory ? "/" : "");
}

namespace {

namespace fs = std::filesystem;
using quillmere::testing::TempFolder;
using namespace quillmere::native::testing::git_fixture;
using Names = std::vector<std::string>;
using Record = NativeGitCheckoutExcludedRepositoryRecord;

// An error becomes a one-item list holding its message. It can thus never pass for an empty list,
// and a failed comparison shows the reason.
Names names(const Result<std::vector<FileEntry>>& entries) {
  return entries ? testing::names_of(*entries) : Names{"error: " + entries.error().message()};
}


TEST(NativeGitCheckoutExcluded, SparseIndexDirectoriesAndTheirContents) {
  SKIP_WITHOUT_GIT();
  TempFolder temp;
  const fs::path repo = sparse_index_repository(temp);
  // Guards the fixture: if docs were on disk, the placeholder checks below would test nothing.
  ASSERT_FALSE(fs::exists(repo / "docs"));

  auto cache = NativeGitCheckoutExcludedRepositoryCache::load_for_path(repo / "src/deep");
  ASSERT_TRUE(cache.has_value());
  // Two layers: the outer result fails on an error, the inner optional is empty when there is
  // nothing to show for the path.
  ASSERT_TRUE(cache->has_value());
  // The top level comes back with links resolved, so it is compared with the canonical path and
  // not with repo as spelled.
  EXPECT_EQ((*cache)->top_level, fs::canonical(repo));
  // The sparse directories first, then their trees, folders included (a
  // folder named like pathspec magic is read as its own name, not as "src
  // from the top").
  EXPECT_EQ((*cache)->records, (std::vector<Record>{{":(top)src", true},
                                                    {"docs", true},
                                                    {"other", true},
                                                    {":(top)src", true},
                                                    {":(top)src/hidden.txt", false},
                                                    {"docs", true},
                                                    {"docs/a.md", false},
                                                    {"docs/guide", true},
                                                    {"docs/guide/intro.md", false},
                                                    {"other", true},
                                                    {"other/c.txt", false}}));

  // The eleven records shrink to three entries. For example, docs stands in two records and begins
  // three more, but yields a single folder here.
  const auto top = native_git_checkout_excluded_repository_entries_for_path(**cache, repo);
  EXPECT_EQ(testing::names_of(top), (Names{":(top)src", "docs", "other"}));
  for (const FileEntry& entry : top) {
    EXPECT_TRUE(entry.is_dir);
    EXPECT_EQ(entry.kind, FileKind::Folder);
    // Nothing on disk stands behind a placeholder, so size and times stay unset.
    EXPECT_FALSE(entry.size || entry.modified || entry.created || entry.accessed);
  }
  const auto docs = native_git_checkout_excluded_repository_entries_for_path(**cache, repo / "docs");
  EXPECT_EQ(testing::names_of(docs), (Names{"a.md", "guide"}));
  // The indexes rely on the order checked just above: a.md first, then guide.
  EXPECT_EQ(docs[0].path(), repo / "docs/a.md");
  EXPECT_EQ(docs[0].kind, FileKind::Document);
  EXPECT_FALSE(docs[0].is_dir);
  EXPECT_TRUE(docs[1].is_dir);
  EXPECT_EQ(names(native_git_checkout_excluded_entries_for_path(repo / "docs/guide")), (Names{"intro.md"}));
  // A folder on disk without excluded items asks git nothing more.
  EXPECT_EQ(names(native_git_checkout_excluded_entries_for_path(repo / "src")), Names{});
  // A path found neither on disk nor among the excluded items gives an empty list, not an error.
  EXPECT_EQ(names(native_git_checkout_excluded_entries_for_path(repo / "no-such-folder")), Names{});

  // An item brought back onto the disk gets no placeholder.
  fs::create_directory(repo / "other");
  // The new folder is empty, and that is enough: being on disk decides, not having the content of
  // the Git item.
  EXPECT_EQ(names(native_git_checkout_excluded_entries_for_path(repo)), (Names{":(top)src", "docs"}));
}

TEST(NativeGitCheckoutExcluded, SkipWorktreeFilesWithoutASparseIndex) {
  SKIP_WITHOUT_GIT();
  TempFolder temp;
  // Without a sparse index there are no directory entries to read, so the folders have to be
  // worked out from the paths of the skipped files.
  const fs::path repo = skip_worktree_repository(temp);
  ASSERT_TRUE(fs::exists(repo / "src/deep/b.c"));
  ASSERT_FALSE(fs::exists(repo / "docs/a.md"));

  // Two records under docs give one placeholder folder.
  EXPECT_EQ(names(native_git_checkout_excluded_entries_for_path(repo)), (Names{":(top)src", "docs", "other"}));
  EXPECT_EQ(names(native_git_checkout_excluded_entries_for_path(repo / "docs")), (Names{"a.md", "guide"}));
  // Past the index: a virtual folder's contents come from the tree of HEAD.
  EXPECT_EQ(names(native_git_checkout_excluded_entries_for_path(repo / "docs/guide")), (Names{"intro.md"}));

  // Reached through a symbolic link, the placeholders keep the link's paths.
  fs::create_directory_symlink(repo, temp / "link");
  // The folder asked for does not exist on disk, neither under the link nor in the repository
  // itself, yet its contents are found.
  auto through_link = native_git_checkout_excluded_entries_for_path(temp / "link/docs");
  ASSERT_TRUE(through_link.has_value());
  ASSERT_EQ(through_link->size(), 2u);
  EXPECT_EQ((*through_link)[0].path(), temp / "link/docs/a.md");
  // fs::canonical would fail on this missing path. The logical form resolves the part that exists,
  // link to the repository, and appends docs/guide unchanged.
  EXPECT_EQ(native_logical_canonical_path(temp / "link/docs/guide"), fs::canonical(repo) / "docs/guide");
}

TEST(NativeGitCheckoutExcluded, NoRepositoryNoSparseCheckoutOrNoGitMeansNoItems) {
  SKIP_WITHOUT_GIT();
  TempFolder temp;
  const fs::path outside = temp.folder("outside");
  const fs::path full = committed_repository(temp, "full");
  const fs::path off = committed_repository(temp, "off");
  // Sets the switch to false outright, while the full repository has never had it set. Both must
  // count as no sparse checkout.
  git(off, {"config", "core.sparseCheckout", "false"});
  for (const fs::path& folder : {outside, full, off, full / "docs"}) {
    auto cache = NativeGitCheckoutExcludedRepositoryCache::load_for_path(folder);
    ASSERT_TRUE(cache.has_value()) << folder;
    EXPECT_FALSE(cache->has_value()) << folder;
    EXPECT_EQ(names(native_git_checkout_excluded_entries_for_path(folder)), Names{}) << folder;
  }
  // A failing command gives no output, and no error.
  EXPECT_EQ(native_git_command_output(full, {"no-such-command"}).value(), std::nullopt);
  // The folder does not exist, so the answer has to come from an existing one above it, here full.
  // The output keeps its newline.
  EXPECT_EQ(native_git_command_output(full / "missing/deeper", {"rev-parse", "--is-inside-work-tree"}).value(),
            "true\n");

  // Without git on the search path.
  const fs::path repo = sparse_index_repository(temp);
  // A folder with no programs in it, so that a search along PATH cannot find git. The repository
  // had to be built before this.
  const fs::path empty_bin = temp.folder("bin");
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  const std::string old_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", empty_bin.c_str(), 1);
  // The result is only stored here. PATH is put back before it is checked, so that later tests
  // find git again.
  auto without_git = native_git_checkout_excluded_entries_for_path(repo);
  ::setenv("PATH", old_path.c_str(), 1);
  // A missing git counts as no items. An error would show up as one name starting with "error: ".
  EXPECT_EQ(names(without_git), Names{});
}

TEST(NativeGitCheckoutExcluded, AHostileRepositoryRunsNothing) {
  SKIP_WITHOUT_GIT();
  TempFolder temp;
  const fs::path repo = sparse_index_repository(temp);
  const fs::path marker = temp / "fsmonitor-ran";
  // Each run of the script leaves a trace by creating the marker. It must be executable for git to
  // start it, hence the permissions below.
  const fs::path hook = temp.file("hostile.sh", "#!/bin/sh\ntouch '" + marker.string() + "'\nexit 1\n");
  fs::permissions(hook, fs::perms::owner_all);
  git(repo, {"config", "core.fsmonitor", hook.string()});

  // The repository is hostile indeed: plain git runs its program.
  (void)platform::run_process({.arguments = {"git", "-C", repo.string(), "status"}});
  // Shows that the trap works. Without this the last check could pass merely because git ignored
  // the setting.
  ASSERT_TRUE(fs::exists(marker)) << "git did not run the configured fsmonitor";
  // From here on the marker can only come back through the calls under test.
  fs::remove(marker);

  // These three calls cover the top folder, a folder two levels down and the snapshot, and share
  // the one marker check at the end.
  auto entries = native_git_checkout_excluded_entries_for_path(repo);
  EXPECT_EQ(names(entries), (Names{":(top)src", "docs", "other"}));
  EXPECT_EQ(names(native_git_checkout_excluded_entries_for_path(repo / "docs/guide")), (Names{"intro.md"}));
  auto snapshot = native_git_checkout_excluded_entries_snapshot(repo / "docs");
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_FALSE(fs::exists(marker));
}

TEST(NativeGitCheckoutExcludedView, SnapshotPlaceholdersAndVirtualFolders) {
  SKIP_WITHOUT_GIT();
  TempFolder temp;
  const fs::path repo = sparse_index_repository(temp);
  auto snapshot = native_git_checkout_excluded_entries_snapshot(repo);
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_TRUE(snapshot->in_sparse_checkout);
  EXPECT_EQ(snapshot->folder, repo);
  EXPECT_EQ(testing::names_of(snapshot->entries), (Names{":(top)src", "docs", "other"}));

  // The option switches placeholders off as a whole, so docs counts only with it on. src is on
  // disk, docs/a.md belongs to the list of docs and not of repo, and a trailing slash makes no
  // difference.
  const struct {
    bool option;
    fs::path path;
    bool placeholder;
  } cases[] = {{true, repo / "docs", true},
               {false, repo / "docs", false},
               {true, repo / "src", false},
               {true, repo / "docs/a.md", false},  // not in this snapshot
               {true, repo / "docs/", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(native_git_checkout_excluded_snapshot_has_path(*snapshot, c.option, c.path), c.placeholder) << c.path;
  }
  // Only docs is a placeholder. The other two are on disk and must come through in their order;
  // with the option off the selection passes unchanged.
  const std::vector<fs::path> selection = {repo / "src", repo / "docs", repo / "README"};
  EXPECT_EQ(native_paths_excluding_git_checkout_excluded(selection, *snapshot, true),
            (std::vector<fs::path>{repo / "src", repo / "README"}));
  EXPECT_EQ(native_paths_excluding_git_checkout_excluded(selection, *snapshot, false), selection);

  EXPECT_EQ(names(native_git_checkout_excluded_virtual_folder_entries(*snapshot, true, repo / "docs")),
            (Names{"a.md", "guide"}));
  EXPECT_EQ(names(native_git_checkout_excluded_virtual_folder_entries(*snapshot, false, repo / "docs")), Names{});
  // src is a real folder, so it has no virtual contents to offer.
  EXPECT_EQ(names(native_git_checkout_excluded_virtual_folder_entries(*snapshot, true, repo / "src")), Names{});
  // This snapshot is of a folder that is itself missing from the disk, which is what makes it
  // virtual.
  auto inside = native_git_checkout_excluded_entries_snapshot(repo / "docs");
  EXPECT_TRUE(native_git_checkout_excluded_folder_is_virtual(*inside, repo / "docs"));
  EXPECT_FALSE(native_git_checkout_excluded_folder_is_virtual(*snapshot, repo));

  // A real item made with a placeholder's name is no placeholder any more.
  std::ofstream(repo / "docs") << "now a file";
  // The snapshot was taken before the file was made and still lists docs, so the answer must take
  // the disk into account at the time of the call.
  EXPECT_FALSE(native_git_checkout_excluded_snapshot_has_path(*snapshot, true, repo / "docs"));

  // Outside a repository: a snapshot with nothing in it.
  auto plain = native_git_checkout_excluded_entries_snapshot(temp.folder("plain"));
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(plain->in_sparse_checkout);
  EXPECT_TRUE(plain->entries.empty());
  // A missing path alone does not make a virtual folder; without a sparse checkout it has no
  // entries.
  EXPECT_EQ(names(native_git_checkout_excluded_virtual_folder_entries(*plain, true, temp / "plain/ghost")), Names{});
}

TEST(NativeGitCheckoutExcludedView, LabelsAndTheBlockedError) {
  // The expected texts are English literals, so they hold only when the process runs in that
  // language.
  if (native_system_language() != NativeLanguage::English) GTEST_SKIP() << "texts follow the process language";
  EXPECT_EQ(native_git_checkout_excluded_type_label(), "Not checked out");
  EXPECT_EQ(native_git_checkout_excluded_blocked_error(),
            IoError::make(ErrorKind::InvalidInput,
                          "Not checked out. Check out this Git item locally before using file actions."));
}

TEST(NativeGitCheckoutExcluded, LogicalCanonicalPaths) {
  TempFolder temp;
  const fs::path real = temp.folder("real/inner");
  fs::create_directory_symlink(temp / "real", temp / "via");
  // The temporary folder may itself lie behind a link, so the expected paths start from its
  // resolved form.
  const fs::path canonical_real = fs::canonical(temp / "real");
  // In order: a link with an existing target, missing parts kept after the resolved link, a parent
  // step that drops inner before ghost is added, and a path with nothing to resolve, which stays
  // as it is.
  const struct {
    fs::path path;
    fs::path logical;
  } cases[] = {{temp / "via/inner", canonical_real / "inner"},
               {temp / "via/ghost/deeper", canonical_real / "ghost/deeper"},
               {temp / "via/inner/../ghost", canonical_real / "ghost"},
               {"/no-such-quillmere-root/x", "/no-such-quillmere-root/x"}};
  for (const auto& c : cases) EXPECT_EQ(native_logical_canonical_path(c.path), c.logical) << c.path;
}

}  // namespace
}  // namespace quillmere::native
