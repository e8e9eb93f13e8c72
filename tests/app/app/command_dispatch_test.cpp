// The one path of every command.

#include <gtest/gtest.h>

#include <chrono>

#include "core/support/temp_folder.h"
#include "native/app/native_quillmere_app.h"
#include "native/localization/localization.h"

namespace quillmere::native {
namespace {

namespace fs = std::filesystem;
using K = NativeCommandKind;

std::unique_ptr<NativeQuillmereApp> app_on(const fs::path& folder) {
  auto state = NativeQuillmereState::load(folder);
  EXPECT_TRUE(state.has_value());
  auto app = std::make_unique<NativeQuillmereApp>(std::move(*state), std::chrono::steady_clock::now());
  app->tab_bar.tabs.push_back(
      NativeQuillmereTab{.title = "", .path = folder, .id = 1, .location_kind = NativeLocationKind::Folder});
  return app;
}

TEST(CommandPath, CommandsRunTheirServicesAndShowTheirErrors) {
  testing::TempFolder folder;
  const fs::path inner = folder.folder("inner");
  auto app = app_on(folder.path());

  app->handle_ui_command(K::Back);
  EXPECT_EQ(app->status.error_message, "no back navigation history");

  app->state.select_path_with_mode(inner, NativeSelectionMode::Replace);
  app->handle_ui_command(K::Open);
  EXPECT_EQ(app->state.current_path, inner);
  EXPECT_EQ(app->status.error_message, std::nullopt);  // success clears the error line

  app->handle_ui_command(K::Back);
  EXPECT_EQ(app->state.current_path, folder.path());
  EXPECT_EQ(app->status.status_message, native_text("status.back"));

  // The Items view's moves take the same path.
  app->handle_ui_command(K::SelectFirstItem);
  EXPECT_EQ(app->state.selected_paths, std::vector<fs::path>{inner});

  // A command whose feature is still to come changes nothing, not even the error line.
  app->status.error_message = "kept";
  app->handle_ui_command(K::Properties);
  EXPECT_EQ(app->status.error_message, "kept");
  EXPECT_EQ(app->state.current_path, folder.path());
}

}  // namespace
}  // namespace quillmere::native
