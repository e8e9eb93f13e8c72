/*
 * Carries a chosen menu item from its numeric tag to a command that waits in a queue. A single
 * array defines the tags by position, and both conversions read it, so they agree. The target
 * turns a tag into a command and pushes it; draining later takes everything queued in one step.
 * The queue's mutex guards both ends, so pushing and draining may happen on different threads.
 */
#include "native/commands/menu_command_queue.h"

#include <array>

namespace quillmere::native {
namespace {

using K = NativeCommandKind;
// Position i holds the command of tag 40001 + i.
constexpr auto tagged_commands = std::to_array<NativeCommandKind>({
    K::Back,           K::Forward,          K::Up,
    K::Open,           K::NewFolder,        K::Refresh,
    K::Cut,            K::Copy,             K::Paste,
    K::SelectAll,      K::StartRename,      K::Delete,
    K::Properties,     K::CancelLatestPending, K::TogglePreviewPane,
    K::ToggleDetailsPane, K::SetExtraLargeIconsView, K::SetLargeIconsView,
    K::SetMediumIconsView, K::SetSmallIconsView, K::SetListView,
    K::SetDetailsView, K::SetTilesView,     K::SetContentView,
    K::FolderOptions,  K::NewTab,           K::CloseTab,
    K::RestoreClosedTab, K::NextTab,        K::PreviousTab,
    K::NewWindow,      K::CloseWindow,      K::ShowAbout,
    K::CopyAsPath,     K::NewTextDocument,
    K::Undo,           K::Redo,
});
// Keeps the range check on tags in step with the array, which is indexed without a further check.
static_assert(tagged_commands.size() == native_menu_item_tag_count);

}  // namespace

NativeMenuCommandQueue& native_macos_system_menu_command_queue() {
  static NativeMenuCommandQueue queue;
  return queue;
}

void native_enqueue_macos_system_menu_command(const NativeQuillmereCommand& command) {
  auto& queue = native_macos_system_menu_command_queue();
  std::lock_guard lock(queue.mutex);
  queue.commands.push_back(command);
}

std::vector<NativeQuillmereCommand> native_drain_macos_system_menu_commands() {
  auto& queue = native_macos_system_menu_command_queue();
  std::deque<NativeQuillmereCommand> taken;
  {
    // The lock covers only the swap, so a thread that is adding a command waits briefly. Commands
    // pushed while the copy below is made stay for the next drain.
    std::lock_guard lock(queue.mutex);
    taken.swap(queue.commands);
  }
  return {taken.begin(), taken.end()};
}

std::optional<std::uint16_t> native_macos_system_menu_tag_for_command(const NativeQuillmereCommand& command) {
  // The valued commands have no menu item.
  if (native_command_kind_has_value(command.kind)) return std::nullopt;
  for (std::size_t i = 0; i < tagged_commands.size(); ++i) {
    // Open stands at position 3 and so gets tag 40004. Moving an entry changes its tag and those
    // of the entries it passes.
    if (tagged_commands[i] == command.kind) return static_cast<std::uint16_t>(native_first_menu_item_tag + i);
  }
  return std::nullopt;
}

std::optional<NativeQuillmereCommand> native_macos_system_menu_command_for_tag(std::int64_t tag) {
  const std::int64_t slot = tag - native_first_menu_item_tag;
  // Tag 40000 gives slot -1 and is refused here, before the cast to an unsigned index could turn
  // it into a huge one.
  if (slot < 0 || slot >= native_menu_item_tag_count) return std::nullopt;
  return NativeQuillmereCommand(tagged_commands[static_cast<std::size_t>(slot)]);
}

void NativeMacosSystemMenuTarget::menu_item_selected(std::int64_t tag) const {
  // Only queues the command; running it is left to whoever drains the queue.
  if (auto command = native_macos_system_menu_command_for_tag(tag)) native_enqueue_macos_system_menu_command(*command);
}

std::uintptr_t native_macos_system_menu_action_target() {
  // Allocated and never deleted, so no destructor runs at exit and the address handed out stays
  // valid.
  static const NativeMacosSystemMenuTarget* const target = new NativeMacosSystemMenuTarget();  // lives until exit
  return reinterpret_cast<std::uintptr_t>(target);
}

}  // namespace quillmere::native
