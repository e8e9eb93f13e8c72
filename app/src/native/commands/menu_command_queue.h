#pragma once
// The menu command queue: menu-bar items hand their commands to the frame loop
// through one process-wide first-in, first-out queue behind a mutex; the frame
// loop drains it once a frame and dispatches each command in order.
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "native/commands/command.h"

namespace quillmere::native {

struct NativeMenuCommandQueue {
  std::mutex mutex;
  std::deque<NativeQuillmereCommand> commands;
};

// The one queue of the process, created empty on first use.
NativeMenuCommandQueue& native_macos_system_menu_command_queue();

void native_enqueue_macos_system_menu_command(const NativeQuillmereCommand& command);

// Every queued command, front first; the queue is left empty.
std::vector<NativeQuillmereCommand> native_drain_macos_system_menu_commands();

// Menu-item tags: 40001 to 40038, one for each of 38 commands.
inline constexpr std::uint16_t native_first_menu_item_tag = 40001;
inline constexpr std::uint16_t native_menu_item_tag_count = 37;

std::optional<std::uint16_t> native_macos_system_menu_tag_for_command(const NativeQuillmereCommand& command);
std::optional<NativeQuillmereCommand> native_macos_system_menu_command_for_tag(std::int64_t tag);

// The action target every menu item of the menu bar calls: a chosen item's tag
// becomes its command on the queue; other tags are ignored.
class NativeMacosSystemMenuTarget {
 public:
  void menu_item_selected(std::int64_t tag) const;
};

// The one target of the process, created on the first call and never released;
// the value is its address.
std::uintptr_t native_macos_system_menu_action_target();

}  // namespace quillmere::native
