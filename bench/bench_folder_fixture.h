#pragma once
// Large folders for the listing, grouping and drawing benchmarks. Each is made
// under the temporary directory by a fixed recipe and kept for the next run:
// it is reused while its ready mark is there and it holds the number of items
// the recipe makes, and made again otherwise. Call these before the timed
// loop: making 100,000 files takes seconds.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <system_error>
#include <unordered_set>

namespace quillmere::bench {

// The folder `name` under the temporary directory, made by `make` (given the
// empty folder) unless one with its ready mark and `items` entries is there.
inline std::filesystem::path prepared_folder(const std::string& name, std::size_t items,
                                             const std::function<void(const std::filesystem::path&)>& make) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / name;
  const fs::path ready = folder.string() + ".ready";
  std::error_code error;
  if (fs::exists(ready, error)) {
    std::size_t found = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) ++found;
    if (!error && found == items) return folder;
  }
  fs::remove(ready, error);
  fs::remove_all(folder, error);
  fs::create_directories(folder);
  make(folder);
  ::close(::open(ready.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  return folder;
}

// A file of up to four bytes.
inline void write_small_file(const std::filesystem::path& path, std::size_t bytes) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (::write(fd, "data", bytes < 4 ? bytes : 4) < 0) { /* the size does not matter */
  }
  ::close(fd);
}

// `files` small files ("report-N.txt", every tenth ".png", 0 to 4 bytes) and
// 100 folders.
inline std::filesystem::path large_folder_fixture(int files) {
  const auto count = static_cast<std::size_t>(files);
  return prepared_folder("quillmere-bench-" + std::to_string(files) + "-files", count + 100,
                         [&](const std::filesystem::path& folder) {
                           for (std::size_t i = 0; i < count; ++i) {
                             const char* extension = i % 10 == 0 ? ".png" : ".txt";
                             write_small_file(folder / ("report-" + std::to_string(i) + extension), i % 5);
                           }
                           for (int i = 0; i < 100; ++i) {
                             std::filesystem::create_directory(folder / ("Folder " + std::to_string(i)));
                           }
                         });
}

// A folder as people keep them: `items` entries with names of mixed case and
// length with digits, a few non-ASCII ones; about one folder in ten; one
// symbolic link in a thousand; files of sizes up to a gigabyte (sparse) and
// times of change spread over two years. The same every time.
inline std::filesystem::path mixed_folder_fixture(std::size_t items) {
  return prepared_folder(
      "quillmere-bench-" + std::to_string(items) + "-mixed", items, [&](const std::filesystem::path& folder) {
        static constexpr const char* stems[] = {"Report", "photo",         "IMG_",         "notes", "Budget",
                                                "draft",  "\u00E9t\u00E9", "\uD55C\uAE00", "src",   "Archive"};
        static constexpr const char* extensions[] = {".txt", ".png", ".jpg", ".rs", ".zip", ".md", ".pdf", ".bin", ""};
        std::mt19937_64 random(42);
        std::unordered_set<std::string> names;
        std::string first_file;
        const std::int64_t start = 1'700'000'000;
        while (names.size() < items) {
          const bool is_dir = random() % 10 == 0;
          std::string name = std::string(stems[random() % 10]) + " " + std::to_string(random() % 1'000'000);
          if (!is_dir) name += extensions[random() % 9];
          const std::uint64_t size = random() % (1ull << 30);
          const std::int64_t modified = start + static_cast<std::int64_t>(random() % 63'072'000);
          if (!names.insert(name).second) continue;
          const std::filesystem::path path = folder / name;
          std::error_code error;
          if (is_dir) {
            std::filesystem::create_directory(path, error);
          } else if (!first_file.empty() && names.size() % 1000 == 0) {
            std::filesystem::create_symlink(first_file, path, error);
            continue;  // a link keeps the time it was made
          } else {
            const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0) continue;
            if (::ftruncate(fd, static_cast<off_t>(size)) != 0) { /* an empty file will do */
            }
            ::close(fd);
            if (first_file.empty()) first_file = name;
          }
          const timespec times[2] = {{modified, 0}, {modified, 0}};
          ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
      });
}

// `items` files named in many scripts, as a multilingual folder holds them:
// Latin with accents composed and decomposed, Greek, Cyrillic, CJK, Hangul,
// Hebrew, Arabic, Devanagari, Bengali, Thai, Khmer, Myanmar and emoji
// sequences (flags, joined emoji, skin tones, keycaps), each stem with a
// number and an extension. The same every time.
inline std::filesystem::path mixed_script_folder_fixture(std::size_t items) {
  return prepared_folder(
      "quillmere-bench-" + std::to_string(items) + "-scripts", items, [&](const std::filesystem::path& folder) {
        static constexpr const char* stems[] = {
            "Report",       "caf\u00E9",      "cafe\u0301",        "\u03A3\u03B7\u03BC\u03B5\u03AF\u03C9\u03C3\u03B7",
            "\u041E\u0442\u0447\u0451\u0442", "\u5199\u771F",   "\uD55C\uAE00",       "\u05E9\u05DC\u05D5\u05DD",
            "\u0645\u0631\u062D\u0628\u0627", "\u062A\u0642\u0631\u064A\u0631",
            "\u0928\u092E\u0938\u094D\u0924\u0947", "\u09AC\u09BE\u0982\u09B2\u09BE",
            "\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22", "\u1797\u17B6\u179F\u17B6\u1781\u17D2\u1798\u17C2\u179A",
            "\u1019\u103C\u1014\u103A\u1019\u102C", "\U0001F1EF\U0001F1F5 trip",
            "\U0001F469\u200D\U0001F4BB work", "\U0001F44D\U0001F3FD ok",   "1\uFE0F\u20E3 first",
            "\U0001F389 party"};
        static constexpr const char* extensions[] = {".txt", ".png", ".pdf", ".md", ""};
        constexpr std::size_t kStems = std::size(stems);
        for (std::size_t i = 0; i < items; ++i) {
          const std::string name =
              std::string(stems[i % kStems]) + " " + std::to_string(i) + extensions[(i / kStems) % std::size(extensions)];
          write_small_file(folder / name, i % 5);
        }
      });
}

// A folder-tree root of `folders` empty sibling folders ("Project 0000", ...)
// and "shown", a symbolic link to `shown`: the window opened at root/shown
// lists `shown` and draws the root's children in its tree, one row each.
inline std::filesystem::path tree_fixture(int folders, const std::filesystem::path& shown) {
  return prepared_folder("quillmere-bench-tree-" + std::to_string(folders), static_cast<std::size_t>(folders) + 1,
                         [&](const std::filesystem::path& root) {
                           char name[32];
                           for (int i = 0; i < folders; ++i) {
                             std::snprintf(name, sizeof name, "Project %04d", i);
                             std::filesystem::create_directory(root / name);
                           }
                           std::filesystem::create_directory_symlink(shown, root / "shown");
                         });
}

// A home folder as a new user has one: the standard folders with a few files
// each, some hidden configuration folders and files, a few files at the top.
inline std::filesystem::path home_folder_fixture() {
  static constexpr const char* standard[] = {"Desktop", "Documents", "Downloads", "Music",
                                             "Pictures", "Public",    "Templates", "Videos"};
  static constexpr const char* hidden[] = {".cache", ".config", ".local", ".ssh", ".bashrc", ".profile"};
  return prepared_folder("quillmere-bench-home", std::size(standard) + std::size(hidden) + 12,
                         [&](const std::filesystem::path& home) {
                           for (const char* folder : standard) {
                             std::filesystem::create_directory(home / folder);
                             for (int i = 0; i < 20; ++i) {
                               write_small_file(home / folder / ("item " + std::to_string(i) + ".txt"), 4);
                             }
                           }
                           for (const char* name : hidden) {
                             if (name[1] == 'b' || name[1] == 'p') {
                               write_small_file(home / name, 4);
                             } else {
                               std::filesystem::create_directory(home / name);
                             }
                           }
                           for (int i = 0; i < 12; ++i) {
                             write_small_file(home / ("notes " + std::to_string(i) + (i % 3 ? ".txt" : ".png")), 4);
                           }
                         });
}

}  // namespace quillmere::bench
