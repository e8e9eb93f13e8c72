#pragma once
// The machine the shell-link fuzz targets see: a few paths exist (with their
// parents, as on a real file system), one volume, one network share, a home
// folder and a temporary folder. Nothing touches the real file system.

#include <filesystem>
#include <set>
#include <string>

#include "native/shortcuts_drag/lnk_system.h"
#include "paths/path_parts.h"

namespace quillmere::fuzz {

inline const native::NativeLnkSystem& fuzz_lnk_system() {
  static const native::NativeLnkSystem system = [] {
    static const std::set<std::string> folders = {"/",           "/fuzz",     "/fuzz/Data",
                                                  "/fuzz/share", "/fuzz/tmp", "/fuzz/Data/Users"};
    static const std::set<std::string> files = {"/fuzz/target.txt",      "/fuzz/Data/Users/doc.txt",
                                                "/fuzz/share/Films.mkv", "/fuzz/icon.ico",
                                                "/fuzz/app.exe",         "/fuzz/tmp/t.ico"};
    native::NativeLnkSystem s;
    s.exists = [](const std::filesystem::path& path) {
      const std::string key = normalized_path_key(path);
      return folders.contains(key) || files.contains(key);
    };
    s.is_regular_file = [](const std::filesystem::path& path) { return files.contains(normalized_path_key(path)); };
    s.volumes_folder = [] { return std::filesystem::path("/fuzz/volumes"); };
    s.volume_roots = [] { return std::vector<std::filesystem::path>{"/fuzz/Data"}; };
    s.network_volumes = [] {
      return std::vector<native::NativeLnkMountedVolumeIdentity>{{"/fuzz/share", "//nas/media"}};
    };
    s.environment_variable = [](const std::string& name) -> std::optional<std::string> {
      if (name == "HOME") return std::string("/fuzz");
      if (name == "WINDIR") return std::string("relative");
      return std::nullopt;
    };
    s.temporary_folder = [] { return std::filesystem::path("/fuzz/tmp"); };
    return s;
  }();
  return system;
}

}  // namespace quillmere::fuzz
