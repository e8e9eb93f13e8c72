/*
 * Builds the menu bar's groups from one constant table of label keys and command kinds. Each call
 * walks the table, looks up every title and label afresh and attaches shortcuts from the shortcut
 * table, so the result follows the language in force at that moment. The access letters come from
 * the same table but are gathered once, as they do not depend on language. Installing into an
 * existing menu filters the freshly built groups by title.
 */
#include "native/commands/menu_bar.h"

#include <algorithm>

#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

using K = NativeCommandKind;

// One row of the table: the label key, the command, and whether the item
// shows the command's shortcut.
struct Row {
  const char* label_key;
  // A row without a command becomes a disabled heading.
  std::optional<NativeCommandKind> command;
  // False holds back a shortcut that the command does have, as for Undo and Redo. True promises
  // nothing: New Text Document has no row in the shortcut table and still ends up with none.
  bool with_shortcut = true;
};

struct Menu {
  const char* title_key;
  char access_letter;
  std::vector<Row> rows;
};

// Holds keys rather than texts, so that the table can be built once and outlive a change of
// language. A command may stand in more than one menu, as Refresh does in File and View.
const std::vector<Menu>& menus() {
  static const std::vector<Menu> table = {
      {"menu.file",
       'F',
       {{"command.back", K::Back},
        {"command.forward", K::Forward},
        {"command.up", K::Up},
        {"command.open", K::Open},
        {"command.new_text_document", K::NewTextDocument},
        {"command.new_folder", K::NewFolder},
        {"command.refresh", K::Refresh}}},
      {"menu.edit",
       'E',
       {{"command.undo", K::Undo, false},
        {"command.redo", K::Redo, false},
        {"command.cut", K::Cut},
        {"command.copy", K::Copy},
        {"command.copy_as_path", K::CopyAsPath},
        {"command.paste", K::Paste},
        {"command.select_all", K::SelectAll},
        {"command.rename", K::StartRename},
        {"command.delete", K::Delete},
        {"command.get_info", K::Properties},
        {"command.cancel", K::CancelLatestPending}}},
      {"menu.view",
       'V',
       {{"command.refresh", K::Refresh},
        {"command.preview_pane", K::TogglePreviewPane},
        {"command.details_pane", K::ToggleDetailsPane},
        {"view.extra_large_icons", K::SetExtraLargeIconsView},
        {"view.large_icons", K::SetLargeIconsView},
        {"view.medium_icons", K::SetMediumIconsView},
        {"view.small_icons", K::SetSmallIconsView},
        {"view.list", K::SetListView},
        {"view.details", K::SetDetailsView},
        {"view.tiles", K::SetTilesView},
        {"view.content", K::SetContentView},
        {"menu.display", std::nullopt},
        {"menu.columns", std::nullopt},
        {"menu.group_by", std::nullopt},
        {"command.options", K::FolderOptions}}},
      {"menu.window",
       'W',
       {{"window.new_tab", K::NewTab},
        {"window.close_tab", K::CloseTab},
        {"window.reopen_closed_tab", K::RestoreClosedTab},
        {"window.next_tab", K::NextTab},
        {"window.previous_tab", K::PreviousTab},
        {"window.new_window", K::NewWindow},
        {"window.close", K::CloseWindow}}},
      {"menu.help", 'H', {{"app.name", K::ShowAbout}}},
  };
  return table;
}

}  // namespace

std::vector<NativeMacosSystemMenuGroup> native_macos_system_menu_groups() {
  std::vector<NativeMacosSystemMenuGroup> groups;
  for (const Menu& menu : menus()) {
    NativeMacosSystemMenuGroup group{native_text(menu.title_key), menu.access_letter, {}};
    for (const Row& row : menu.rows) {
      NativeMacosSystemMenuItem item;
      item.label = native_text(row.label_key);
      if (row.command) {
        item.command = NativeQuillmereCommand(*row.command);
        if (row.with_shortcut) item.shortcut = native_command_keyboard_shortcut(*item.command);
      } else {
        // The item keeps its label but has neither command nor shortcut, so there is nothing to
        // run if it is chosen.
        item.enabled = false;
      }
      group.items.push_back(std::move(item));
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

std::span<const char> native_macos_system_menu_access_letters() {
  // Built on the first call and not changed afterwards, which keeps the returned span valid for
  // later use.
  static const std::vector<char> letters = [] {
    std::vector<char> all;
    for (const Menu& menu : menus()) all.push_back(menu.access_letter);
    return all;
  }();
  return letters;
}

std::vector<NativeMacosSystemMenuGroup> native_macos_system_menu_groups_to_install(
    const std::vector<std::string>& existing_titles) {
  std::vector<NativeMacosSystemMenuGroup> groups = native_macos_system_menu_groups();
  // Titles are compared as whole texts in the current language. If the existing titles hold only
  // the text of "menu.file", the other four groups remain, in order; an empty list leaves all
  // five.
  std::erase_if(groups, [&](const NativeMacosSystemMenuGroup& group) {
    return std::ranges::find(existing_titles, group.title) != existing_titles.end();
  });
  return groups;
}

}  // namespace quillmere::native
