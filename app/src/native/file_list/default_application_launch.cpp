/*
 * Builds the TimedOut error for a launch that got no answer, naming the file by its path's display
 * text.
 */
#include "native/file_list/default_application_launch.h"

#include "native/formatting_files/display_text.h"

namespace quillmere::native {

IoError native_default_application_timeout_error(const std::filesystem::path& path) {
  return IoError::make(ErrorKind::TimedOut,
                 "failed to open " + native_path_display_text(path) + ": the default application did not answer in time");
}

}  // namespace quillmere::native
