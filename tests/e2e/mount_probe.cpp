// Mounts and unmounts a location through the platform layer's GIO mount,
// for the tests that run it against a real server and keyring.
//   quillmere_mount_probe mount LOCATION [USER [remember]]
//   quillmere_mount_probe unmount LOCATION
// With USER the password is read from standard input (one line), so it is
// in no argument list. Prints "mounted", "unmounted" or "failed: MESSAGE"
// (with " [needs credentials]" when the server asked for them); exits 0 on
// success, 1 on a failure, 2 on a wrong use.

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/gio_mount.h"

int main(int argc, char** argv) {
  using namespace quillmere::platform;
  const std::string action = argc >= 3 ? argv[1] : "";
  if (action != "mount" && action != "unmount") {
    std::fprintf(stderr, "usage: %s mount LOCATION [USER [remember]] | unmount LOCATION\n", argv[0]);
    return 2;
  }
  std::expected<void, GioMountFailure> result;
  if (action == "unmount") {
    result = gio_unmount_location(argv[2]);
  } else {
    std::optional<GioMountCredentials> credentials;
    if (argc >= 4) {
      std::string password;
      std::getline(std::cin, password);
      const bool remember = argc >= 5 && std::string(argv[4]) == "remember";
      credentials.emplace(argv[3], "", std::move(password), remember);
    }
    result = gio_mount_location(argv[2], credentials);
  }
  if (!result) {
    std::printf("failed: %s%s\n", result.error().message.c_str(),
                result.error().needs_credentials ? " [needs credentials]" : "");
    return 1;
  }
  std::printf("%s\n", action == "mount" ? "mounted" : "unmounted");
  return 0;
}
