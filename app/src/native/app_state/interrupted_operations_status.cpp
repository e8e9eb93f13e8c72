#include "native/app_state/interrupted_operations_status.h"

#include <cstddef>
#include <string>

#include "native/localization/localization.h"
#include "text/utf8.h"

namespace quillmere::native {

void native_show_interrupted_operations(NativeStatusTexts& status, const InterruptedOperationsReport& report) {
  if (report.empty()) return;
  std::size_t removed = 0;
  std::size_t put_back = 0;
  std::size_t trashed = 0;
  for (const RecoveredItem& item : report.recovered) {
    switch (item.action) {
      // What was left of a moved source is the unfinished half of a move.
      case RecoveredItem::Action::RemovedPartialCopy:
      case RecoveredItem::Action::RemovedMovedSource: ++removed; break;
      case RecoveredItem::Action::PutBack: ++put_back; break;
      case RecoveredItem::Action::MovedToTrash: ++trashed; break;
    }
  }
  std::string line;
  if (!report.recovered.empty()) {
    line = native_format_text("status.interrupted_operations_finished", {{"removed", std::to_string(removed)},
                                                                         {"put_back", std::to_string(put_back)},
                                                                         {"trashed", std::to_string(trashed)}});
  }
  // Journals kept for the next start are counted, so that what stays
  // undone is not shown once and then forgotten.
  if (report.kept_journals > 0) {
    if (!line.empty()) line += ' ';
    line += native_format_text("status.interrupted_operations_kept", {{"count", std::to_string(report.kept_journals)}});
  }
  if (!line.empty()) status.show_status(std::move(line));
  if (!report.failures.empty()) {
    const auto& [path, error] = report.failures.front();
    const std::string shown = lossy_utf8(path.native());
    // An error of the system already led by the same path says it once.
    std::string reason = error.message();
    if (reason.starts_with(shown + ": ")) reason.erase(0, shown.size() + 2);
    status.error_message =
        native_format_text("status.interrupted_operations_left",
                           {{"count", std::to_string(report.failures.size())}, {"path", shown}, {"reason", reason}});
  }
}

}  // namespace quillmere::native
