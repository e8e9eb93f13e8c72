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
      case RecoveredItem::Action::RemovedPartialCopy: ++removed; break;
      case RecoveredItem::Action::PutBack: ++put_back; break;
      case RecoveredItem::Action::MovedToTrash: ++trashed; break;
    }
  }
  if (!report.recovered.empty()) {
    status.show_status(
        native_format_text("status.interrupted_operations_finished", {{"removed", std::to_string(removed)},
                                                                      {"put_back", std::to_string(put_back)},
                                                                      {"trashed", std::to_string(trashed)}}));
  }
  if (!report.failures.empty()) {
    const auto& [path, error] = report.failures.front();
    status.error_message =
        native_format_text("status.interrupted_operations_left", {{"count", std::to_string(report.failures.size())},
                                                                  {"path", lossy_utf8(path.native())},
                                                                  {"reason", error.message()}});
  }
}

}  // namespace quillmere::native
