#pragma once
// The search box's state: the texts searched for, newest first (stored
// between runs).

#include <string>
#include <vector>

namespace quillmere::native {

struct NativeSearchBoxState {
  std::vector<std::string> search_history;
};

}  // namespace quillmere::native
