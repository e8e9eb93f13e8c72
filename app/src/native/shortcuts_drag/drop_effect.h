#pragma once
// Move or copy for a drag inside the window, as the Windows desktop decides
// it: Control (the Command of the design) moves, Alt (Option) copies;
// without either, items on the destination's volume move and items from
// another volume are copied.

#include <filesystem>
#include <span>

#include "clipboard/payload.h"
#include "shell/window_input.h"

namespace quillmere::native {

// Move when every source's own status (links not followed) and the
// destination's status can be read and all lie on one device; Copy when
// there is no source, a status cannot be read or a source lies on another
// device.
DropEffect drop_effect_for_destination(const shell::Modifiers& modifiers,
                                       std::span<const std::filesystem::path> sources,
                                       const std::filesystem::path& destination);

}  // namespace quillmere::native
