#pragma once
// The second half of a move across volumes: the source is removed only once
// every planned item and its copy have been found unchanged. The copy itself
// flushed everything it made to stable storage before it reported success.

#include "io_error.h"
#include "operations/execution/copy_plan.h"
#include "operations/execution/progress.h"

namespace quillmere {

// Verifies the whole plan first, then removes files and links, then the
// directories deepest first. A failure stops where it is: the copy stays
// complete and the source keeps what was not yet removed.
Status remove_copied_source(const FileCopyPlan& plan, const CancelFlag& cancel);

}  // namespace quillmere
