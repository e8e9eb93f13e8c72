/*
 * Finds fallback faces on one background thread, started by the first request. Characters wait in
 * a queue; the thread takes them one at a time, tries candidate faces with FreeType and files each
 * as found or unavailable until the answers are taken. A found answer carries an index into a list
 * of faces that only grows, so the index stays good. One mutex guards everything both sides touch,
 * and it is released while a lookup runs.
 */
#include "shell/font_fallback.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/font_lookup.h"
#include "shell/window_shell.h"

namespace quillmere::shell {

namespace {

constexpr unsigned kBlockShift = 7;  // blocks of 128 characters

// The faces the font thread has opened, to check that FreeType draws a
// character from them.
class FaceChecker {
 public:
  FaceChecker() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  FaceChecker(const FaceChecker&) = delete;
  FaceChecker& operator=(const FaceChecker&) = delete;
  // Faces go before the library, because FT_Done_FreeType destroys the faces it still owns and
  // their handles would then dangle.
  ~FaceChecker() {
    for (auto& entry : faces_) {
      if (entry.second != nullptr) FT_Done_Face(entry.second);
    }
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }

  // Glyph 0 means the face lacks the character. A monochrome face is accepted on its character map
  // alone; a colour face must also load the glyph, and a glyph that comes out as a bitmap must be
  // BGRA.
  bool draws(const FallbackFace& face, char32_t c) {
    FT_Face opened = open(face);
    if (opened == nullptr) return false;
    const FT_UInt glyph = FT_Get_Char_Index(opened, c);
    if (glyph == 0) return false;
    if (!face.colour) return true;
    // A colour face of bitmap strikes: its glyph must decode as colour.
    if (!FT_IS_SCALABLE(opened) && opened->num_fixed_sizes > 0 && FT_Select_Size(opened, 0) != 0) return false;
    if (FT_Load_Glyph(opened, glyph, FT_LOAD_COLOR) != 0) return false;
    return opened->glyph->format != FT_GLYPH_FORMAT_BITMAP || opened->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA;
  }

 private:
  // A face that fails to open is kept as null, so it is not tried again. The Unicode character map
  // is required because draws looks glyphs up by code point.
  FT_Face open(const FallbackFace& face) {
    const auto key = std::make_pair(face.path, face.index);
    if (auto found = faces_.find(key); found != faces_.end()) return found->second;
    FT_Face opened = nullptr;
    if (library_ == nullptr || FT_New_Face(library_, face.path.c_str(), face.index, &opened) != 0) opened = nullptr;
    if (opened != nullptr && FT_Select_Charmap(opened, FT_ENCODING_UNICODE) != 0) {
      FT_Done_Face(opened);
      opened = nullptr;
    }
    faces_.emplace(key, opened);
    return opened;
  }

  FT_Library library_ = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> faces_;
};

class FontThread {
 public:
  FontThread() = default;
  FontThread(const FontThread&) = delete;
  FontThread& operator=(const FontThread&) = delete;
  // The flag is set under the mutex so that the thread cannot miss it between testing its
  // condition and going to sleep. Characters still queued are dropped, but a lookup under way is
  // finished before the join returns.
  ~FontThread() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void ask(std::span<const char32_t> characters) {
    if (characters.empty()) return;
    {
      std::lock_guard lock(mutex_);
      // Repeats are not removed: a character asked for twice is answered twice.
      queue_.insert(queue_.end(), characters.begin(), characters.end());
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
  }

  bool pending() {
    std::lock_guard lock(mutex_);
    // working_ covers the character that has left the queue but has no answer yet.
    return !queue_.empty() || working_;
  }

  FallbackAnswers take() {
    std::lock_guard lock(mutex_);
    return std::exchange(answers_, {});
  }

  // Returns a copy, since the font thread may grow the list and move its elements. An index out of
  // range gives a face with an empty path.
  FallbackFace face(std::size_t index) {
    std::lock_guard lock(mutex_);
    return index < faces_.size() ? faces_[index] : FallbackFace{};
  }

  void wait() {
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [this] { return queue_.empty() && !working_; });
  }

 private:
  void run() {
    FaceChecker checker;
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      const char32_t c = queue_.front();
      queue_.pop_front();
      working_ = true;
      // answer takes this same mutex through face and face_index, so holding it here would
      // deadlock; it would also make callers wait for the lookup.
      lock.unlock();
      const std::optional<std::size_t> face = answer(checker, c);
      lock.lock();
      if (face) {
        answers_.found.emplace_back(c, *face);
      } else {
        answers_.unavailable.push_back(c);
      }
      working_ = false;
      // Three characters queued together cause one repaint, after the third. The lock is dropped
      // for that call, and anything queued meanwhile is seen by the wait's condition.
      if (queue_.empty()) {
        answered_.notify_all();
        lock.unlock();
        request_window_repaint_from_any_thread();
        lock.lock();
      }
    }
  }

  // The face for `c`: its block's face when that has it, else the first face
  // fontconfig gives that FreeType draws it from. Runs on the font thread.
  std::optional<std::size_t> answer(FaceChecker& checker, char32_t c) {
    // U+0E01 and U+0E7F both give 28, so they share a block.
    const char32_t block = c >> kBlockShift;
    if (auto known = block_faces_.find(block); known != block_faces_.end()) {
      if (checker.draws(face(known->second), c)) return known->second;
    }
    for (const platform::InstalledFace& installed : platform::installed_faces_for_character(c, is_emoji_character(c))) {
      FallbackFace candidate{installed.path, installed.index, installed.colour};
      if (!checker.draws(candidate, c)) continue;
      const std::size_t index = face_index(std::move(candidate));
      // emplace keeps the block's first face: a character that face lacks gets its own answer
      // without replacing it.
      block_faces_.emplace(block, index);
      return index;
    }
    return std::nullopt;
  }

  std::size_t face_index(FallbackFace candidate) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < faces_.size(); ++i) {
      if (faces_[i].path == candidate.path && faces_[i].index == candidate.index) return i;
    }
    faces_.push_back(std::move(candidate));
    return faces_.size() - 1;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable answered_;
  std::deque<char32_t> queue_;
  bool working_ = false;
  bool stopping_ = false;
  FallbackAnswers answers_;
  std::vector<FallbackFace> faces_;
  std::map<char32_t, std::size_t> block_faces_;  // the font thread's own
  std::thread thread_;
};

FontThread& font_thread() {
  static FontThread thread;
  return thread;
}

}  // namespace

// Whole ranges are taken, so a plain symbol such as U+2300, the diameter sign, counts as well.
bool is_emoji_character(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) ||
         (c >= 0x2300 && c <= 0x23FF) || c == 0x3030 || c == 0x303D || c == 0x3297 || c == 0x3299;
}

void find_fallback_faces(std::span<const char32_t> characters) { font_thread().ask(characters); }

bool fallback_lookups_pending() { return font_thread().pending(); }

FallbackAnswers take_fallback_answers() { return font_thread().take(); }

FallbackFace fallback_face(std::size_t index) { return font_thread().face(index); }

void wait_for_fallback_lookups() { font_thread().wait(); }

}  // namespace quillmere::shell
