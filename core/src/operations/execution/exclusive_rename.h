#pragma once
// The one way the engine renames: never onto an existing name.

#include <filesystem>

#include "io_error.h"

namespace quillmere {

// Fails with AlreadyExists when anything is at `to`, and with the
// cross-device error (see crosses_devices) across volumes; an error of the
// system names the path it concerns.
Status rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace quillmere
