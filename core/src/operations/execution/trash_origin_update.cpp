#include "operations/execution/trash_origin_update.h"

#include "platform/file_status.h"
#include "trash/trash_companion.h"
#include "trash/trash_folders.h"
#include "trash/trash_origin.h"

namespace quillmere {

namespace fs = std::filesystem;

bool prepare_trash_origin(const fs::path& source, const fs::path& destination) {
  if (path_is_in_trash(source) || !path_is_in_trash(destination)) return false;
  auto status = platform::link_status(source);
  if (!status || !status->is_symbolic_link()) return false;
  return static_cast<bool>(write_trash_companion(destination, source));
}

void update_trash_origin(const fs::path& source, const fs::path& destination) {
  const bool from_trash = path_is_in_trash(source);
  const bool into_trash = path_is_in_trash(destination);
  if (!from_trash && into_trash) {
    // An item that cannot carry the attribute keeps its record beside it.
    if (!record_trash_origin(destination, source) && !read_trash_companion(destination)) {
      (void)write_trash_companion(destination, source);
    }
  } else if (from_trash && !into_trash) {
    (void)remove_trash_origin(destination);
    remove_trash_companion(source);
  } else if (from_trash && into_trash) {
    move_trash_companion(source, destination);
  }
}

}  // namespace quillmere
