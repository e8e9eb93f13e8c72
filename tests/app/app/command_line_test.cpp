/*
 * Checks how a command line and the environment turn into NativeRunOptions. The parse helper
 * supplies the two outside inputs, a fixed working directory and a map in place of environment
 * variables, so results do not depend on where the tests run. Location words, options and a start
 * folder may be mixed in one argument list, and the environment is applied over the result. The
 * arguments that native_new_window_arguments makes for another window are compared with the form
 * the parser is shown to read.
 */
#include "native/app/command_line.h"
#include "native/dialogs/new_window_request.h"

#include <gtest/gtest.h>

#include <map>

namespace quillmere::native {
namespace {

NativeRunOptions parse(std::vector<std::string> arguments, std::map<std::string, std::string> environment = {}) {
  return native_run_options_from_arguments(arguments, std::filesystem::path("/work/here"), [&](const char* name) {
    auto found = environment.find(name);
    return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
  });
}

TEST(CommandLine, NoArgumentsStartInTheCurrentFolderWithDefaults) {
  NativeRunOptions options = parse({});
  EXPECT_EQ(options.initial_path, "/work/here");
  EXPECT_TRUE(options.initial_path_is_default);
  EXPECT_EQ(options.initial_location, NativeLocationKind::Folder);
  EXPECT_EQ(options.initial_view_mode, NativeFileViewMode::Details);
  EXPECT_EQ(options.initial_group_key, NativeGroupKey::None);
  EXPECT_FALSE(options.theme_mode);
  EXPECT_FALSE(options.window_inner_size);
  EXPECT_EQ(options.text_scale, 1.0f);
  EXPECT_FALSE(options.text_scale_from_command_line);

  // With no working directory to fall back on, the start folder is the root.
  NativeRunOptions unreadable = native_run_options_from_arguments({}, std::nullopt, [](const char*) {
    return std::optional<std::string>();
  });
  EXPECT_EQ(unreadable.initial_path, "/");
}

TEST(CommandLine, StartFolderAndLocationWords) {
  NativeRunOptions trash = parse({"--trash", "/tmp"});
  EXPECT_EQ(trash.initial_location, NativeLocationKind::Trash);
  EXPECT_EQ(trash.initial_path, "/tmp");
  EXPECT_FALSE(trash.initial_path_is_default);

  EXPECT_EQ(parse({"/a", "/b"}).initial_path, "/a");
  // An unknown option is not refused: it is taken as the start folder, and as the first one found
  // it wins over /a.
  EXPECT_EQ(parse({"--bogus", "/a"}).initial_path, "/work/here/--bogus");
  // A relative folder is read against the working directory.
  EXPECT_EQ(parse({"HOME"}).initial_path, "/work/here/HOME");
  // The joined path is tidied: the closing slash goes, and /work/here with ../there/x becomes
  // /work/there/x.
  EXPECT_EQ(parse({"Documents/"}).initial_path, "/work/here/Documents");
  EXPECT_EQ(parse({"."}).initial_path, "/work/here");
  EXPECT_EQ(parse({"../there/x"}).initial_path, "/work/there/x");
  const auto unknown_directory = native_run_options_from_arguments({"Documents"}, std::nullopt, [](const char*) {
    return std::optional<std::string>();
  });
  EXPECT_EQ(unknown_directory.initial_path, "Documents");
  EXPECT_EQ(parse({"HOME"}).initial_location, NativeLocationKind::Folder);

  NativeRunOptions word_only = parse({"win-e"});
  EXPECT_EQ(word_only.initial_location, NativeLocationKind::Home);
  // The word names a place to start, so the path no longer counts as the default although it is
  // still the working directory.
  EXPECT_FALSE(word_only.initial_path_is_default);
  EXPECT_EQ(word_only.initial_path, "/work/here");

  // The start folder keeps its bytes even when they are not UTF-8.
  EXPECT_EQ(parse({"/tmp/\xff"}).initial_path.native(), "/tmp/\xff");
}

TEST(CommandLine, OptionsWithValues) {
  // The next argument is the value whatever it looks like.
  NativeRunOptions swallowed = parse({"--view-mode", "--trash"});
  // --trash is eaten as the view mode's value, so the location stays Folder; as it names no mode,
  // Details stays too.
  EXPECT_EQ(swallowed.initial_location, NativeLocationKind::Folder);
  EXPECT_EQ(swallowed.initial_view_mode, NativeFileViewMode::Details);
  // A missing value ends reading.
  NativeRunOptions ends = parse({"--view-mode"});
  EXPECT_TRUE(ends.initial_path_is_default);

  // An unreadable later value clears the theme, and likewise the window size and column order
  // below. View mode and text scale keep the earlier good value instead: tiles and 150% survive.
  EXPECT_FALSE(parse({"--theme", "dark", "--theme", "bogus"}).theme_mode);
  EXPECT_EQ(parse({"--high-contrast", "--theme=dark"}).theme_mode, NativeWindows11ThemeMode::Dark);
  EXPECT_EQ(parse({"contrast-theme"}).theme_mode, NativeWindows11ThemeMode::HighContrast);
  EXPECT_EQ(parse({"--view-mode", "tiles", "--view-mode", "bogus"}).initial_view_mode, NativeFileViewMode::Tiles);
  // The dashes may be left out, and the value is trimmed and compared without regard to case.
  EXPECT_EQ(parse({"view-mode= Large "}).initial_view_mode, NativeFileViewMode::LargeIcons);
  EXPECT_EQ(parse({"view-mode"}).initial_path, "/work/here/view-mode");
  EXPECT_EQ(parse({"--group-by=kind"}).initial_group_key, NativeGroupKey::Type);

  EXPECT_FALSE(parse({"--window-size", "800x600", "--window-size", "10"}).window_inner_size);
  EXPECT_EQ(parse({"window-size", "1280x800"}).window_inner_size, std::pair(1280.0f, 800.0f));
  EXPECT_EQ(parse({"--window-size=1024, 768"}).window_inner_size, std::pair(1024.0f, 768.0f));
  // A capital X also splits the numbers, and a size below the minimum is raised: 300 by 300
  // becomes 460 by 700.
  EXPECT_EQ(parse({"--window-size=300X300"}).window_inner_size, std::pair(460.0f, 700.0f));
  // A window opened by another is placed beside it; its folder still follows.
  const NativeRunOptions placed = parse({"--window-position=332,232", "/data/docs"});
  EXPECT_EQ(placed.window_position, std::pair(332, 232));
  EXPECT_EQ(placed.initial_path, "/data/docs");
  EXPECT_EQ(parse({"--window-position", "-1920, 40"}).window_position, std::pair(-1920, 40));
  for (const char* bad : {"--window-position=12", "--window-position=1.5,2", "--window-position=a,b"}) {
    EXPECT_FALSE(parse({bad}).window_position) << bad;
  }
  // The same argument text is parsed above into position 332,232 and folder /data/docs, so writer
  // and reader must keep to one format.
  EXPECT_EQ(native_new_window_arguments("/data/docs", std::pair(332, 232)),
            (std::vector<std::string>{"--window-position=332,232", "/data/docs"}));
  EXPECT_EQ(native_new_window_arguments("/data/docs", std::nullopt), std::vector<std::string>{"/data/docs"});

  NativeRunOptions scaled = parse({"text-scale", "125%"});
  EXPECT_FLOAT_EQ(scaled.text_scale, 1.25f);
  EXPECT_TRUE(scaled.text_scale_from_command_line);
  NativeRunOptions unreadable_scale = parse({"--text-scale=150%", "--text-scale=big"});
  EXPECT_FLOAT_EQ(unreadable_scale.text_scale, 1.5f);

  auto order = parse({"--column-order=size,type,name,date-modified"}).initial_details_column_order;
  ASSERT_TRUE(order);
  EXPECT_EQ(order->to_storage_value(), "size,type,name,date_modified");
  // An order has to name the four columns once. Here name is doubled and date-modified absent;
  // below, a list of three also discards the good order before it.
  EXPECT_FALSE(parse({"--column-order", "name,name,type,size"}).initial_details_column_order);
  EXPECT_FALSE(parse({"--column-order=size,type,name,date-modified", "column-order=name,type,size"})
                   .initial_details_column_order);

  // Pins add up in the order given, and their values are not taken as the start folder; the lone
  // /a at the end is.
  NativeRunOptions pins = parse({"--quick-access-pin", "/a", "--quick-access-pin=/b", "/a"});
  EXPECT_EQ(pins.quick_access_pins, (std::vector<std::filesystem::path>{"/a", "/b"}));
  EXPECT_EQ(pins.initial_path, "/a");

  EXPECT_TRUE(parse({"--map-network-drive", "disconnect-network-drive"}).open_disconnect_network_drive_dialog);
}

TEST(CommandLine, EnvironmentOverridesWhenItParses) {
  EXPECT_EQ(parse({"--view-mode", "tiles"}, {{"QUILLMERE_INITIAL_VIEW_MODE", "list"}}).initial_view_mode,
            NativeFileViewMode::List);
  EXPECT_EQ(parse({"--view-mode", "tiles"}, {{"QUILLMERE_INITIAL_VIEW_MODE", "bogus"}}).initial_view_mode,
            NativeFileViewMode::Tiles);
  // A byte that is not valid UTF-8 matches no key, so the size given on the command line stands.
  EXPECT_EQ(parse({"--group-by", "size"}, {{"QUILLMERE_INITIAL_GROUP_KEY", "\xff"}}).initial_group_key,
            NativeGroupKey::Size);
  EXPECT_EQ(parse({}, {{"QUILLMERE_INITIAL_GROUP_KEY", " Date "}}).initial_group_key, NativeGroupKey::DateModified);
}

}  // namespace
}  // namespace quillmere::native
