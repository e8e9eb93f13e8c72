#pragma once
// Named points of a running operation at which a test stops its process
// (SIGKILL) to see what a crash there leaves behind and what the next start
// makes of it. Nothing happens at a point unless a test installed a hook.

#include <cstdint>

namespace quillmere {

enum class CrashPoint : std::uint8_t {
  JournalRecordWritten,  // a record is durable; the step it announces has not begun
  ReplacedItemSetAside,  // the old item of a replace waits under its hidden name
  CopyFlushed,           // a whole copy is durable under its temporary name
  CopyPlaced,            // the copy carries its real name
  ReplacementStepDone,   // the new item is in place; the old one is not yet disposed of
  SourceItemRemoved,     // a moved source lost one more item after its copy was made
};

using CrashPointHook = void (*)(CrashPoint);

// Installs (or, with nullptr, removes) the hook; for tests only.
void set_crash_point_hook(CrashPointHook hook);
void reach_crash_point(CrashPoint point);

}  // namespace quillmere
