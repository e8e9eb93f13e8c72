#pragma once
// The second half of a move across volumes: the source is removed only once
// every planned item and its copy have been found unchanged. The copy itself
// flushed everything it made to stable storage before it reported success.

#include <functional>

#include "io_error.h"
#include "operations/execution/copy_plan.h"
#include "operations/execution/progress.h"

namespace quillmere {

// Verifies the whole plan first, then removes files and links, then the
// directories deepest first. A failure stops where it is: the copy stays
// complete and the source keeps what was not yet removed. `before_removal`
// runs once everything is verified, before the first item goes (where the
// removal is announced in the journal); from then on a cancel no longer
// stops it, so that no half source is left.
Status remove_copied_source(const FileCopyPlan& plan, const CancelFlag& cancel,
                            const std::function<void()>& before_removal = {});

}  // namespace quillmere
