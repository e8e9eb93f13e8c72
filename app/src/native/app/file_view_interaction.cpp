// What an item of the List, icon, Tiles and Content views does with its
// response (focus, accessibility, clicks, the double-click open, the
// secondary click, drops onto folders, the start of a drag), the opening of
// items by a double-click, and the places of the view that show no item
// (empty space, empty tiles, the band behind an icon row).

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "native/accessibility/accessibility_actions.h"
#include "native/app/native_quillmere_app.h"
#include "native/app_state/git_checkout_excluded_snapshot.h"
#include "native/dialogs/new_window_request.h"
#include "native/file_list/file_view_menus.h"
#include "native/formatting_files/display_names.h"
#include "native/formatting_files/display_text.h"
#include "native/formatting_files/item_counts.h"
#include "native/formatting_files/item_error_text.h"
#include "native/localization/localization.h"
#include "native/navigation/navigation_rules.h"
#include "native/navigation/window_size.h"
#include "native/shortcuts_drag/shell_link_reader.h"
#include "native/theme/visuals.h"
#include "paths/path_parts.h"
#include "platform/background_job.h"
#include "platform/directory_reader.h"

namespace quillmere::native {
namespace fs = std::filesystem;

namespace {

bool command_key_held(const ImGuiIO& io) { return io.KeySuper || io.KeyCtrl; }

// A drag that leaves the selection to another program or moves it inside
// the window carries this marker as the toolkit's payload.
// The window paints its own label beside the pointer (window_drag_label.cpp).
void carry_window_drag_payload() {
  if (!ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceExtern | ImGuiDragDropFlags_SourceNoPreviewTooltip)) return;
  const char marker = 1;
  ImGui::SetDragDropPayload(native_drag_payload_type, &marker, sizeof marker);
  ImGui::EndDragDropSource();
}

}  // namespace

bool NativeQuillmereApp::entry_is_git_checkout_excluded(const FileEntry& entry) const {
  return entry_is_git_checkout_excluded(entry.path());
}

bool NativeQuillmereApp::file_view_interaction_blocked() const {
  return modal_dialog_holds_file_operations() || dialogs.command_popup.has_value() ||
         dialogs.shortcut_error_dialog.has_value() || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId) ||
         search_box.history_list_shown();
}

void NativeQuillmereApp::begin_items_view_frame() {
  native_forget_finished_item_drag(item_interaction);
  selected_lookup.refresh(state.selected_paths, state.selection_revision());
}

void NativeQuillmereApp::finish_items_view_frame() {
  // The window's drag is carried by the toolkit every frame it lasts.
  if (item_interaction.drag_kind == NativeItemDragKind::Internal && clipboard_drag.drags.drag_payload &&
      ImGui::GetIO().MouseDown[ImGuiMouseButton_Left] && !clipboard_drag.drag_left_window) {
    carry_window_drag_payload();
  }
  finish_stopped_item_drag();
  open_pending_file_view_entry();
}

void NativeQuillmereApp::open_pending_file_view_entry() {
  const std::optional<fs::path> pending = std::exchange(item_interaction.pending_open, std::nullopt);
  if (!pending) return;
  Status opened = open_file_view_entry(*pending);
  if (opened) return;
  // A shortcut that cannot be followed has a dialog of its own, as for Open.
  if (native_is_shell_link_path(*pending)) {
    begin_shortcut_error_dialog(*pending, opened.error());
    return;
  }
  status.error_message = opened.error().display_text();
}

void NativeQuillmereApp::finish_stopped_item_drag() {
  if (!std::exchange(item_interaction.drag_stopped_in_frame, false)) return;
  NativeDragDropState& drags = clipboard_drag.drags;
  const bool had_drag = drags.drag_payload.has_value() || drags.finder_drag_request.has_value();
  // A drop onto a folder took the payload already; what is left was
  // released elsewhere.
  drags.drag_payload.reset();
  drags.finder_drag_request.reset();
  if (had_drag) status.status_message.reset();
}

void NativeQuillmereApp::handle_file_view_response_with_drag_sources(const FileEntry& entry,
                                                                     NativeFileItemResponse& response, bool icon_tile) {
  const ImGuiIO& io = ImGui::GetIO();
  const fs::path path = entry.path();
  const bool renaming = inline_rename.rename && paths_equal(inline_rename.rename->path, path);
  const bool selected = selected_lookup.contains(path);
  const bool alt_or_command = io.KeyAlt || command_key_held(io);

  // 1. A focus request for the Items view goes to the first item drawn.
  bool took_focus_request = false;
  if (keyboard_focus.focus_request == NativeFocusRegion::ItemsView) {
    keyboard_focus.focus_request.reset();
    took_focus_request = true;
  }
  const bool keyboard_item = keyboard_focus.focus_region == NativeFocusRegion::ItemsView &&
                             !address_bar.address_list_open && items_view.file_list_keyboard_focus &&
                             paths_equal(*items_view.file_list_keyboard_focus, path);

  // 2. Accessibility, and the Items view taking the keyboard on a click.
  if (!renaming) {
    NativeAccessibilityTree& tree = native_accessibility_tree();
    if (tree.active()) {
      const ImGuiID node_id = ImGui::GetID(path.c_str());
      native_file_entry_accessibility(
          tree, node_id, path.native(),
          native_file_item_accessibility_label(entry, folder_options.folder_options_view, selected), selected);
      // The node with the ring (the first item takes a focus request).
      tree.node(node_id).focused = keyboard_item || took_focus_request;
      tree.node(node_id).rect =
          std::array{response.rect.Min.x, response.rect.Min.y, response.rect.Max.x, response.rect.Max.y};
      if (native_file_entry_accessibility_open_requested(tree, node_id)) {
        item_interaction.pending_open = path;
      }
      take_file_entry_selection_requests(tree, node_id, path, selected);
    }
    if (response.clicked) {
      keyboard_focus.focus_region = NativeFocusRegion::ItemsView;
      items_view.file_list_keyboard_focus = path;
    }
  }

  // 3. The focus ring: on the keyboard's item alone, apart from the
  // selection's fill; and where a menu asked for from the keyboard opens.
  ImDrawList* draw = ImGui::GetWindowDrawList();
  note_keyboard_context_menu_item(path, response.rect.Min, response.rect.Max);
  paint_native_focus_indicator(*draw,
                               {response.rect.Min.x, response.rect.Min.y, response.rect.Max.x, response.rect.Max.y},
                               took_focus_request || keyboard_item);

  // 4. Scrolling the item into view.
  if (items_view.file_list_scroll_target && paths_equal(*items_view.file_list_scroll_target, path)) {
    items_view.file_list_scroll_target.reset();
    ImGui::SetScrollFromPosY(response.rect.GetCenter().y - ImGui::GetWindowPos().y, 0.5f);
  }

  // 5. Clicks.
  if (!renaming) {
    if (response.double_clicked) {
      item_interaction.pending_open = path;
    } else if (response.clicked) {
      const NativeSelectionMode mode = io.KeyShift            ? NativeSelectionMode::Range
                                       : command_key_held(io) ? NativeSelectionMode::Toggle
                                                              : NativeSelectionMode::Replace;
      if (Status handled = handle_file_list_primary_click_for_path(path, mode, now()); !handled) {
        status.error_message = handled.error().display_text();
      }
    }
  }

  // 6. A secondary click on an item outside the selection selects it alone.
  if (response.secondary_clicked && !selected) {
    items_view.file_list_keyboard_focus = path;
    state.select_path_with_mode(path, NativeSelectionMode::Replace);
  }

  // 8. Drops onto folders.
  const bool blocked = file_view_interaction_blocked();
  const bool droppable = entry.is_dir && !entry_is_git_checkout_excluded(entry);
  // The selected items are what the window's own drag carries: they are not
  // marked as its target.
  if (!blocked) {
    paint_internal_drag_drop_target_feedback(*draw, response.rect.Min, response.rect.Max,
                                             response.hovered && !selected, droppable);
  }
  if (droppable && !blocked) {
    handle_internal_drag_drop_on_folder_rect(response.rect.Min, response.rect.Max, path);
    handle_external_drop_on_folder_rect(response.rect.Min, response.rect.Max, path);
  }

  // 9. What a drag that starts here does.
  if (response.drag_started) {
    NativeItemDragKind kind = NativeItemDragKind::Internal;
    if (alt_or_command) {
      kind = NativeItemDragKind::Finder;
    } else if (io.KeyShift) {
      kind = NativeItemDragKind::Range;
    } else if (icon_tile && response.drag_press_seconds < native_item_drag_hold_seconds) {
      kind = NativeItemDragKind::Marquee;
    }
    item_interaction.drag_kind = kind;
    switch (kind) {
      case NativeItemDragKind::Marquee:
        if (location_kind != NativeLocationKind::Trash) {
          // From the press, as on empty space: the pressed item is in it.
          const ImVec2 pressed = io.MouseClickedPos[ImGuiMouseButton_Left];
          marquee.file_list_marquee_pending_start = NativeMarqueePoint{pressed.x, pressed.y};
        }
        break;
      case NativeItemDragKind::Finder: {
        if (!selected) {
          items_view.file_list_keyboard_focus = path;
          state.select_path_with_mode(path, NativeSelectionMode::Replace);
        }
        const DropEffect effect = command_key_held(io) ? DropEffect::Move : DropEffect::Copy;
        Result<FinderExternalDragRequest> request = prepare_finder_external_drag_for_selection(effect);
        if (!request) {
          status.error_message = request.error().display_text();
        } else {
          handle_finder_external_drag(*request);
        }
        break;
      }
      case NativeItemDragKind::Internal:
        if (!selected) {
          items_view.file_list_keyboard_focus = path;
          state.select_path_with_mode(path, NativeSelectionMode::Replace);
        }
        if (Result<DragDropPayload> started = begin_drag_for_selection(DropEffect::Move); !started) {
          status.error_message = started.error().display_text();
        }
        break;
      case NativeItemDragKind::Range:
        if (Status begun = begin_file_list_mouse_range_selection(path); !begun) {
          status.error_message = begun.error().display_text();
        }
        break;
      case NativeItemDragKind::None: break;
    }
  } else if (marquee.file_list_mouse_range_anchor && !blocked && response.hovered &&
             io.MouseDown[ImGuiMouseButton_Left]) {
    // 10. A range selection follows the pointer over the items.
    if (Status extended = extend_file_list_mouse_range_selection(path); !extended) {
      status.error_message = extended.error().display_text();
    }
  }

  // 11. The end of a drag that started here; what it carried is let go
  // once every item, and so every folder it may be dropped on, is drawn.
  if (response.drag_stopped) {
    marquee.file_list_mouse_range_anchor.reset();
    item_interaction.drag_stopped_in_frame = true;
  }
}

// -- What assistive technology asks of an item

void NativeQuillmereApp::take_file_entry_selection_requests(NativeAccessibilityTree& tree, ImGuiID node_id,
                                                            const fs::path& path, bool selected) {
  using Action = NativeAccessibilityAction;
  // A click selects the item alone and gives it the keyboard, as the
  // pointer's does (without the pointer's slow second click that renames).
  const bool clicked = native_take_accessibility_requests(tree, node_id, Action::Click) > 0;
  const bool select = native_take_accessibility_requests(tree, node_id, Action::Select) > 0;
  const bool deselect = native_take_accessibility_requests(tree, node_id, Action::Deselect) > 0;
  if (clicked) {
    state.select_path_with_mode(path, NativeSelectionMode::Replace);
  } else if ((select && !selected) || (deselect && selected)) {
    // The selection interface adds and takes away one item, the others stay.
    state.select_path_with_mode(path, NativeSelectionMode::Toggle);
  }
  if (clicked || select) {
    keyboard_focus.focus_region = NativeFocusRegion::ItemsView;
    items_view.file_list_keyboard_focus = path;
  }
}

// -- Opening by a double-click

Status NativeQuillmereApp::open_file_view_entry(const fs::path& path) {
  inline_rename.pending_rename_click.reset();
  if (entry_is_git_checkout_excluded(path)) {
    // A placeholder folder opens as a virtual folder; a file cannot open.
    Result<bool> opened = navigate_to_git_checkout_excluded_virtual_folder_with_history(path);
    if (!opened) return std::unexpected(opened.error());
    if (*opened) return {};
    return std::unexpected(git_checkout_excluded_blocked_error());
  }
  Result<fs::path> target = resolve_shortcut_target(path);
  if (!target) return std::unexpected(target.error());
  std::expected<platform::EntryMetadata, int> metadata = platform::read_path_metadata(*target, true);
  if (!metadata) {
    return std::unexpected(native_item_error(NativeItemAction::Open, *target, IoError::from_errno(metadata.error())));
  }
  const bool is_folder = metadata->type == platform::DirectoryEntryType::Directory;
  // A folder named like an application bundle has no meaning here: it opens as a folder.
  if (is_folder) return open_folder_entry_from_file_view(path);
  if (native_is_extractable_archive_path(*target)) return extract_archive_from_file_view(*target);
  start_default_application_launch(*target);
  return {};
}

Status NativeQuillmereApp::extract_archive_from_file_view(const fs::path& archive) {
  state.select_path_with_mode(archive, NativeSelectionMode::Replace);
  Result<NativeCommandOutcome> extracted = perform_command(NativeCommandKind::ExtractAll);
  if (!extracted) return std::unexpected(extracted.error());
  items_view.file_list_keyboard_focus = state.focus_path;
  finish_file_view_open_interaction();
  return {};
}

Status NativeQuillmereApp::open_folder_entry_from_file_view(const fs::path& path) {
  Result<fs::path> target = resolve_shortcut_target(path);
  if (!target) return std::unexpected(target.error());
  std::expected<platform::EntryMetadata, int> metadata = platform::read_path_metadata(*target, true);
  if (!metadata) {
    return std::unexpected(native_item_error(NativeItemAction::Open, *target, IoError::from_errno(metadata.error())));
  }
  if (metadata->type != platform::DirectoryEntryType::Directory) {
    state.select_path_with_mode(*target, NativeSelectionMode::Replace);
    status.error_message.reset();
    return {};
  }
  if (folder_options.folder_options_browse_folders == NativeFolderOptionsBrowseFoldersMode::OwnWindow) {
    status.error_message.reset();
    const std::string name = native_path_title(*target);
    status.status_message = native_format_text("status.new_window_requested", {{"name", name}});
    return execute_native_new_window_request(*target, native_new_window_position(window.position));
  }
  finish_file_view_open_interaction();
  return navigate_to_with_history(*target);
}

void NativeQuillmereApp::finish_file_view_open_interaction() {
  inline_rename.rename.reset();
  inline_rename.pending_rename_click.reset();
}

void NativeQuillmereApp::start_default_application_launch(const fs::path& target) {
  NativeDefaultApplicationOpener opener = default_application.opener
                                              ? default_application.opener
                                              : NativeDefaultApplicationOpener(native_open_with_default_application);
  auto [sender, receiver] = platform::make_channel<Status>();
  platform::spawn_background_job([sender = std::move(sender), opener = std::move(opener), target] {
    sender.send(opener(target));
    shell::request_window_repaint_from_any_thread();
  });
  default_application.receiver.emplace(std::move(receiver));
  default_application.target = target;
  default_application.started = now();
}

void NativeQuillmereApp::take_default_application_launch_result(shell::WindowFrame& frame, NativeInstant at) {
  NativeDefaultApplicationLaunchState& launch = default_application;
  if (!launch.receiver) return;
  std::optional<Status> answer = launch.receiver->try_receive();
  if (!answer) {
    if (at - launch.started >= native_default_application_time_limit) {
      launch.receiver.reset();
      status.error_message = native_default_application_timeout_error(launch.target).display_text();
      return;
    }
    frame.request_repaint_after(std::chrono::milliseconds(50));
    return;
  }
  launch.receiver.reset();
  if (!*answer) {
    // The selection stays as it was.
    status.error_message = native_no_application_error(launch.target, answer->error()).display_text();
    return;
  }
  state.select_path_with_mode(launch.target, NativeSelectionMode::Replace);
  items_view.file_list_keyboard_focus = launch.target;
  finish_file_view_open_interaction();
  status.status_message = native_format_text("status.opened", {{"name", native_path_title(launch.target)}});
  status.error_message.reset();
}

// -- The places that show no item

void NativeQuillmereApp::handle_file_list_empty_area(ImGuiID id, const ImRect& rect, bool marquee_may_start,
                                                     bool accessible) {
  ImGui::PushID(static_cast<int>(id));
  NativeFileItemResponse response;
  ImGui::SetCursorScreenPos(rect.Min);
  native_add_item_part(response, item_interaction, "area", rect.GetSize());
  ImGui::PopID();
  if (accessible) {
    NativeAccessibilityTree& tree = native_accessibility_tree();
    if (tree.active()) {
      NativeAccessibilityNode& node = tree.node(ImGui::GetItemID());
      node.role = NativeAccessibilityRole::Group;
      node.label = native_text("focus.items_view");
    }
  }
  const ImGuiIO& io = ImGui::GetIO();
  if (response.drag_started) {
    item_interaction.drag_kind = NativeItemDragKind::Marquee;
    if (!(io.KeyAlt || command_key_held(io)) && marquee_may_start) {
      marquee.file_list_marquee_pending_start = NativeMarqueePoint{io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
    }
  } else if (response.clicked) {
    if (Status cleared = handle_file_list_empty_space_click(); !cleared) {
      status.error_message = cleared.error().display_text();
    }
  }
}

bool NativeQuillmereApp::items_view_runs_marquee(bool grouped) const {
  if (grouped) return false;
  if (location_kind != NativeLocationKind::Folder && location_kind != NativeLocationKind::Home) return false;
  return file_view.view_mode == NativeFileViewMode::Details || file_view.view_mode.is_icon_view();
}

void NativeQuillmereApp::show_items_view_empty_space_interaction() {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 cursor = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  ImRect rect(cursor, ImVec2(cursor.x + avail.x, cursor.y + avail.y));
  rect.ClipWith(window->ClipRect);
  if (rect.GetWidth() <= 0 || rect.GetHeight() <= 0) return;
  handle_file_list_empty_area(ImGui::GetID("native_file_list_empty_space"), rect,
                              items_view_runs_marquee(file_view.group_key != NativeGroupKey::None), true);
  ImGui::SetCursorScreenPos(rect.Min);
  ImGui::Dummy(rect.GetSize());
}

void NativeQuillmereApp::show_file_list_empty_tile_interaction(std::size_t cell, float width, float height) {
  const ImVec2 cursor = ImGui::GetCursorScreenPos();
  const ImRect rect(cursor, ImVec2(cursor.x + width, cursor.y + height));
  ImGui::PushID("native_file_list_empty_tile");
  const ImGuiID id = ImGui::GetCurrentWindow()->GetID(static_cast<int>(cell));
  ImGui::PopID();
  handle_file_list_empty_area(id, rect, items_view_runs_marquee(file_view.group_key != NativeGroupKey::None), false);
  ImGui::SetCursorScreenPos(cursor);
  ImGui::Dummy(ImVec2(width, height));
}

void NativeQuillmereApp::show_file_list_icon_row_background_interaction(std::size_t grid, std::size_t row, float left,
                                                                        float top, float row_height) {
  const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
  const ImRect rect(ImVec2(std::max(left, clip.Min.x), std::max(top, clip.Min.y)),
                    ImVec2(clip.Max.x, std::min(top + row_height, clip.Max.y)));
  if (rect.GetWidth() <= 0 || rect.GetHeight() <= 0) return;
  const ImVec2 cursor = ImGui::GetCursorScreenPos();
  ImGui::PushID("native_file_list_icon_row_background");
  ImGui::PushID(static_cast<int>(grid));
  handle_file_list_empty_area(ImGui::GetCurrentWindow()->GetID(static_cast<int>(row)), rect,
                              items_view_runs_marquee(file_view.group_key != NativeGroupKey::None), false);
  ImGui::PopID();
  ImGui::PopID();
  // The band lies behind the row: the row's tiles are laid out from where it began.
  ImGui::SetCursorScreenPos(cursor);
}

}  // namespace quillmere::native
