// Every test process keeps the program's state (the journal of running
// operations) in a folder of its own, never in the home folder of whoever
// runs the tests.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

class TestStateHome {
 public:
  TestStateHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-state-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    ::setenv("XDG_STATE_HOME", folder_.c_str(), 1);
  }
  ~TestStateHome() {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }

 private:
  std::filesystem::path folder_;
};

const TestStateHome state_home;

}  // namespace
