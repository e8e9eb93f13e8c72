#pragma once
// Whether the folders a view shows carry a custom icon, asked of the file
// system once per folder and then kept: the views ask for every visible
// folder row in every frame, and the answer costs a stat and an extended
// attribute read. The window forgets them all when the folder's listing
// changes, when watch events come in and when the periodic rescan reads the
// folder, so a new icon is seen within a rescan.

#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>

namespace quillmere::native {

class NativeCustomFolderIconAnswers {
 public:
  using Probe = std::function<bool(const std::filesystem::path&)>;

  // The file system's answer (native_directory_has_custom_icon) by default;
  // tests count the calls.
  NativeCustomFolderIconAnswers();
  explicit NativeCustomFolderIconAnswers(Probe probe) : probe_(std::move(probe)) {}

  bool has_custom_icon(const std::filesystem::path& folder);
  void forget() { answers_.clear(); }
  std::size_t size() const { return answers_.size(); }

 private:
  Probe probe_;
  std::unordered_map<std::string, bool> answers_;
};

}  // namespace quillmere::native
