#include "native/app/app_creation.h"

#include <imgui.h>

#include <string>

#include "native/localization/language.h"
#include "native/localization/language_table.h"
#include "native/navigation/stored_folder_lists.h"
#include "native/theme/accessibility_display_observer.h"
#include "native/theme/text_scale.h"
#include "native/theme/visuals.h"
#include "native/context_menu/context_menu_items.h"
#include "shell/window_fonts.h"

namespace quillmere::native {

namespace {

constexpr float kInterfaceFontPixels = 15.0f;

shell::CjkFace cjk_face_for_language(NativeLanguage language) {
  switch (language) {
    case NativeLanguage::Korean:
      return shell::CjkFace::Korean;
    case NativeLanguage::SimplifiedChinese:
      return shell::CjkFace::SimplifiedChinese;
    default:
      return shell::CjkFace::Japanese;
  }
}

void configure_native_fonts(ImFontAtlas& atlas) {
  // The characters of this run's language table (and of English, which
  // stands in for a text the table lacks) are built from the start; any
  // other character is built when text that needs it is first drawn.
  const NativeLanguage language = native_system_language();
  std::string interface_text(native_language_resource(NativeLanguage::English));
  if (language != NativeLanguage::English) interface_text += native_language_resource(language);
  interface_text += native_context_menu_glyph_text();
  shell::load_interface_fonts(atlas, kInterfaceFontPixels, cjk_face_for_language(language), interface_text);
}

float native_run_text_scale(const NativeAppCreatorOptions& options) {
  return native_effective_text_scale(options.text_scale, options.text_scale_from_command_line,
                                     native_system_preferred_text_scale());
}

}  // namespace

std::function<void(ImFontAtlas&)> native_font_preparation(const NativeAppCreatorOptions& options) {
  return [options](ImFontAtlas& atlas) {
    // Reading the desktop's settings the first time loads their modules
    // (tens of milliseconds); the creator's later reads are cheap.
    (void)native_system_increase_contrast();
    shell::set_interface_font_scale(native_run_text_scale(options));
    configure_native_fonts(atlas);
  };
}

void native_apply_creation_settings(NativeQuillmereApp& app, const NativeAppCreatorOptions& options,
                                    const platform::SettingsStore* store) {
  // Step 6: stored settings.
  if (store != nullptr) {
    app.restore_settings(*store, options.initial_details_column_order);
  } else {
    app.details_columns.details_column_order =
        options.initial_details_column_order.value_or(NativeDetailsColumnOrder{});
  }
  // A theme given on the command line holds for this run; a plain start
  // takes the stored one. (Every save writes a theme, "system" too, so the
  // stored one replacing it would leave the option without effect after
  // the first run.)
  if (options.theme_mode) app.theme.theme_mode = options.theme_mode;
  // Step 7: the command line's pins replace the stored ones.
  if (!options.quick_access_pins.empty()) {
    app.folder_lists.apply_quick_access_pinned_paths_storage(
        native_quick_access_pinned_paths_storage_value(options.quick_access_pins));
  }
  // Step 8: the start-location rule.
  if (Status started = app.restore_recent_folder_start_location_if_allowed(options.initial_path_is_default);
      !started) {
    app.status.error_message = started.error().display_text();
  }
}

std::unique_ptr<shell::WindowApp> native_create_app(std::unique_ptr<NativeQuillmereApp> app,
                                                       const NativeAppCreatorOptions& options,
                                                       shell::WindowCreationContext& context) {
  // Step 1, the menu bar: this desktop has no global menu bar to install
  // the menus of native_macos_system_menu_groups into; their commands still
  // reach the window through the menu command queue.
  const float text_scale = native_run_text_scale(options);
  // The fonts are built at the text scale from the first frame on, by the
  // shell's font thread when it was given native_font_preparation.
  ImGui::SetCurrentContext(context.interface_context);
  shell::set_interface_font_scale(text_scale);
  if (!shell::interface_fonts_built_into(*ImGui::GetIO().Fonts)) configure_native_fonts(*ImGui::GetIO().Fonts);
  // The desktop's light or dark preference as far as its watch has answered;
  // a later answer repaints.
  apply_native_windows11_visuals_with_system_contrast(ImGui::GetStyle(), options.theme_mode,
                                                      native_system_increase_contrast(),
                                                      app->desktop_color_scheme.prefers_dark());
  apply_native_windows11_text_scale(ImGui::GetIO(), text_scale);
  // The observer replaces an earlier one, which stops polling when dropped.
  NativeAccessibilityDisplayState& display = app->accessibility_display;
  display.accessibility_observer = NativeAccessibilityDisplayChangeObserver::install(
      display.accessibility_display_changed, [] { shell::request_window_repaint_from_any_thread(); });
  // The system clipboard's text goes through the window shell, which lives
  // as long as the window.
  if (shell::WindowFrame* frame = context.frame; frame != nullptr) {
    app->window.write_clipboard_text = [frame](const std::string& text) -> Status {
      if (!frame->set_clipboard_text(text)) return fail(ErrorKind::Other, "failed to write the clipboard");
      return {};
    };
  }
  // The desktop's clipboard for files, on a connection of its own.
  if (context.frame != nullptr) app->open_system_pasteboard();
  native_apply_creation_settings(*app, options, context.store);
  // The rows' kind icons are decoded beside the frames after the first, not
  // in them: the first frame decodes only what its rows draw.
  app->icon_textures.decode_row_icons_ahead_after_frames = 1;
  return app;
}

}  // namespace quillmere::native
