#pragma once
// What the start made of the operations an earlier run left unfinished (a
// crash, a kill, a power cut), told in the status bar: the status line
// counts what was cleaned up and the operations kept to be tried again at
// the next start, the error line names the first item that had to be left
// where it is.

#include "native/app_state/status_texts.h"
#include "operations/execution/interrupted_operations.h"

namespace quillmere::native {

// Nothing is shown when there was nothing to finish.
void native_show_interrupted_operations(NativeStatusTexts& status, const InterruptedOperationsReport& report);

}  // namespace quillmere::native
