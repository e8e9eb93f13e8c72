#include "operations/execution/trash_origin_update.h"

#include "trash/trash_folders.h"
#include "trash/trash_origin.h"

namespace quillmere {

void update_trash_origin(const std::filesystem::path& source, const std::filesystem::path& destination) {
  const bool from_trash = path_is_in_trash(source);
  const bool into_trash = path_is_in_trash(destination);
  if (!from_trash && into_trash) {
    (void)record_trash_origin(destination, source);
  } else if (from_trash && !into_trash) {
    (void)remove_trash_origin(destination);
  }
}

}  // namespace quillmere
