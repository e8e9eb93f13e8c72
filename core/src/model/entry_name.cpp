/*
 * Holds the name's stream operator, since the header includes only <iosfwd>.
 */
#include "model/entry_name.h"

#include <ostream>

namespace quillmere {

static_assert(sizeof(EntryName) == 24, "a name is 24 bytes with its inline room");

std::ostream& operator<<(std::ostream& out, const EntryName& name) { return out << name.view(); }

}  // namespace quillmere
