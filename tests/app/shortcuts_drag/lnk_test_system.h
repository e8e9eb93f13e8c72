/*
 * Plain settings that a test fills in are turned by make() into the callbacks through which the
 * shell-link code asks about its surroundings.
 */
#pragma once
// A shell-link system for tests: files are asked of the real file system
// (a test's temporary folder), the volumes, shares and environment are the
// test's own.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "native/shortcuts_drag/lnk_system.h"
#include "platform/file_status.h"

namespace quillmere::testing {

// Stays an aggregate with a default for each member, so a test can name just the settings it cares
// about.
struct TestLnkSystem {
  std::vector<std::filesystem::path> volume_roots = {};
  std::vector<native::NativeLnkMountedVolumeIdentity> network_volumes = {};
  std::filesystem::path volumes_folder = "/media/tester";
  std::map<std::string, std::string> environment = {};
  std::filesystem::path temporary_folder = "/tmp";

  // The callbacks capture copies of the settings, so the returned system may outlive this object
  // and does not see later changes to it. Change a setting first, then call make() again.
  native::NativeLnkSystem make() const {
    return native::NativeLnkSystem{
        .exists = [](const std::filesystem::path& path) { return platform::followed_status(path).has_value(); },
        .is_regular_file =
            [](const std::filesystem::path& path) {
              auto status = platform::followed_status(path);
              return status && status->is_regular_file();
            },
        .volumes_folder = [folder = volumes_folder] { return folder; },
        .volume_roots = [roots = volume_roots] { return roots; },
        .network_volumes = [volumes = network_volumes] { return volumes; },
        .environment_variable = [environment = environment](const std::string& name) -> std::optional<std::string> {
          // The lookup is exact, including case: with HOME set, asking for "home" finds nothing,
          // so ignoring case is up to the caller.
          auto found = environment.find(name);
          if (found == environment.end()) return std::nullopt;
          return found->second;
        },
        .temporary_folder = [folder = temporary_folder] { return folder; },
    };
  }
};

}  // namespace quillmere::testing
