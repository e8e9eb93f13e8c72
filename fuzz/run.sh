#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build tree, makes a small seed
# corpus and runs each target for a fixed time. A crash fails the script.
# The compiles, links and runs go side by side, one a processor (FUZZ_JOBS).
#   fuzz/run.sh            every target, FUZZ_SECONDS (default 20) each
#   fuzz/run.sh uu_decoder one target
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-20}
parallel=${FUZZ_JOBS:-$(nproc)}

# Runs a command in the background once fewer than $parallel are running;
# its output goes to LOG, and a failure is kept in $out/failed.
side_by_side() {
  local log=$1
  shift
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  ("$@" >"$log" 2>&1 || echo "$log" >>"$out/failed") &
}
# Waits for every command started; a failed one's log and MESSAGE fail the script.
all_done() {
  wait
  if [ -s "$out/failed" ]; then
    while read -r log; do tail -60 "$log" >&2; done <"$out/failed"
    echo "$1" >&2
    exit 1
  fi
}

cxx=""
for candidate in clang++-16 clang++; do
  if command -v "$candidate" >/dev/null; then cxx=$candidate; break; fi
done
if [ -z "$cxx" ]; then echo "fuzz: no clang++ found" >&2; exit 1; fi

# libstdc++ 12 hides std::expected from clang, whose concepts macro is one
# revision behind although clang 16 has the features <expected> needs.
std_flags=(-std=c++2b -D__cpp_concepts=202002L -Wno-macro-redefined -Wno-builtin-macro-redefined)
sanitizers=(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
includes=(-I"$root/core/src" -I"$root/platform/src" -I"$root/app/src")
libs=($(pkg-config --libs libarchive zlib liblzma icu-uc icu-i18n libxml-2.0 libcrypto libisal libturbojpeg libjpeg libpng libexif stb) -lbz2)
includes+=($(pkg-config --cflags-only-I libxml-2.0 libpng stb))

# The core sources the targets need.
core_sources=(
  io_error.cpp text/utf8.cpp text/unicode_text.cpp text/hangul.cpp paths/path_parts.cpp paths/path_text.cpp
  paths/unique_destination.cpp paths/name_limit.cpp model/file_entry.cpp model/entry_name.cpp
  archives/entry_paths.cpp archives/source_walk.cpp archives/archive_output_file.cpp
  archives/archive_progress.cpp archives/archive_format.cpp archives/archive_dispatch.cpp
  archives/extraction_space.cpp archives/gzip_file_inflater.cpp
  archives/zip_reader.cpp archives/zip_archive.cpp archives/tar_reader.cpp archives/tar_archive.cpp
  archives/seven_zip_names.cpp archives/seven_zip_lzma_decoder.cpp archives/seven_zip_folder_reader.cpp archives/seven_zip_writer.cpp archives/seven_zip_archive.cpp
  archives/plans/archive_plans.cpp archives/plans/archive_naming.cpp
  archives/preview/archive_preview.cpp archives/preview/own_format_previews.cpp
  archives/uu/uu_archive.cpp
  ../../platform/src/platform/file_birth_time.cpp
  archives/libarchive_support.cpp archives/cpio_archive.cpp archives/extraction_folder.cpp
  archives/uu/uu_codec.cpp
  text/hangul.cpp paths/path_text.cpp model/file_kind.cpp shell/search_query.cpp
  archives/random_access_source.cpp archives/deflate_chunks.cpp archives/gzip_ahead_input.cpp
  archives/gzip_member_writer.cpp archives/zip_creation.cpp
  archives/rar/rar13_unpack.cpp archives/rar/rar_stored_checksums.cpp archives/rar/rar13_writer.cpp archives/rar/rar_reader.cpp archives/rar/rar_create.cpp archives/rar/rar_extract.cpp
  archives/xar/xar_base64.cpp archives/xar/xar_builder.cpp archives/xar/xar_codecs.cpp archives/xar/xar_digest.cpp
  archives/xar/xar_extract.cpp archives/xar/xar_reader.cpp archives/xar/xar_writer.cpp
  operations/execution/interrupted_operations.cpp operations/execution/operation_journal.cpp
  operations/execution/temporary_names.cpp operations/execution/delete_tree.cpp
  operations/execution/exclusive_rename.cpp operations/execution/replace_destination.cpp
  operations/execution/crash_points.cpp operations/destination_reservations.cpp operations/entry_paths.cpp
  operations/execution/copy_with_progress.cpp operations/execution/writeback_beside.cpp paths/file_url.cpp
  trash/trash_folders.cpp
  operations/execution/trash_move.cpp trash/trash_info.cpp trash/trash_records.cpp trash/trash_item.cpp
  trash/trash_companion.cpp trash/trash_origin.cpp operations/extended_attributes.cpp
  ../../platform/src/platform/journal_file.cpp ../../platform/src/platform/directory_reader.cpp
  ../../platform/src/platform/exclusive_rename.cpp ../../platform/src/platform/access_lists.cpp
  ../../platform/src/platform/extended_attributes.cpp ../../platform/src/platform/file_clone.cpp
  ../../platform/src/platform/processor_count.cpp ../../platform/src/platform/physical_memory.cpp
)

# The application's search rules the query target needs (no window code).
app_sources=(
  native/folder_options/spotlight_query.cpp native/folder_options/search_name_rules.cpp
  native/formatting_files/display_names.cpp
  native/preview_details/capped_picture.cpp native/preview_details/lanczos_resize.cpp
  native/preview_details/svg_intrinsic_size.cpp native/preview_details/html_utf8_copy.cpp
  native/preview_details/markdown_preview.cpp native/shortcuts_drag/pasteboard_uri_list.cpp
)


# The shell-link and icon readers of the application, with the platform
# files they read through (paths relative to the repository).
shortcut_sources=(
  app/src/native/shortcuts_drag/lnk_bytes.cpp app/src/native/shortcuts_drag/lnk_strings.cpp
  app/src/native/shortcuts_drag/lnk_id_list.cpp app/src/native/shortcuts_drag/lnk_link_info.cpp
  app/src/native/shortcuts_drag/lnk_extra_data.cpp app/src/native/shortcuts_drag/shell_link_reader.cpp
  app/src/native/shortcuts_drag/finder_alias.cpp app/src/native/shortcuts_drag/lnk_icon_location.cpp
  app/src/native/shortcuts_drag/lnk_system.cpp app/src/native/shortcuts_drag/shortcut_creation.cpp
  app/src/native/formatting_files/display_text.cpp app/src/native/file_list_locations/volume_roots.cpp
  app/src/native/navigation/navigation_rules.cpp app/src/native/file_list_locations/volume_space.cpp
  app/src/native/file_list_locations/gio_network_roots.cpp app/src/native/formatting_files/share_names.cpp
  platform/src/platform/default_application.cpp platform/src/platform/volume_space.cpp
  platform/src/platform/background_job.cpp
  app/src/native/localization/localization.cpp app/src/native/localization/language.cpp
  app/src/native/localization/language_table.cpp app/src/native/localization/tables/english_table.cpp
  app/src/native/localization/tables/korean_table.cpp app/src/native/localization/tables/japanese_table.cpp
  app/src/native/localization/tables/simplified_chinese_table.cpp
  app/src/native/preview_details/icon_decode/dib_decode.cpp app/src/native/preview_details/icon_decode/icon_files.cpp
  app/src/native/preview_details/icon_decode/png_encode.cpp
  platform/src/platform/bounded_file.cpp platform/src/platform/file_status.cpp platform/src/platform/file_system.cpp
  platform/src/platform/gio_mounts.cpp platform/src/platform/mount_table.cpp platform/src/platform/real_user.cpp
)
includes+=(-I"$root/app/src" -I"$root/tests" -I"$root/fuzz" $(pkg-config --cflags-only-I gio-2.0 stb))
libs+=($(pkg-config --libs gio-2.0 stb))

mkdir -p "$out/obj" "$out/bin" "$out/logs"
rm -f "$out/failed"
objects=()
all_sources=("${core_sources[@]/#/core/src/}" "${app_sources[@]/#/app/src/}" "${shortcut_sources[@]}")
declare -A listed=()
for src in "${all_sources[@]}"; do
  # A source named twice in the lists is compiled and linked once.
  if [ -n "${listed[$src]:-}" ]; then continue; fi
  listed[$src]=1
  obj="$out/obj/${src//\//_}.o"
  obj=${obj//.._/}
  # Rebuilt when its source or any header changed: a stale object built
  # against an older struct layout gives false overflow reports.
  if [ ! -f "$obj" ] || [ "$root/$src" -nt "$obj" ] ||
    [ -n "$(find "$root/core/src" "$root/platform/src" "$root/app/src" -name '*.h' -newer "$obj" -print -quit)" ]; then
    rm -f "$obj"
    side_by_side "$out/logs/$(basename "$obj").log" "$cxx" "${std_flags[@]}" -g -O1 -fsanitize=fuzzer-no-link \
      "${sanitizers[@]}" "${includes[@]}" -c "$root/$src" -o "$obj"
  fi
  objects+=("$obj")
done
all_done "fuzz: a source did not compile"

targets=(uu_decoder archive_names archive_listing rar13_reader rar13_unpack xar_reader archive_files spotlight_query
  lnk_reader lnk_icon_location ico_decode pe_icon dib_payload capped_picture svg_intrinsic_size html_utf8_copy
  markdown_preview operation_journal uri_list)
if [ $# -gt 0 ]; then targets=("$@"); fi
for t in "${targets[@]}"; do
  side_by_side "$out/logs/$t-build.log" "$cxx" "${std_flags[@]}" -g -O1 -fsanitize=fuzzer "${sanitizers[@]}" \
    "${includes[@]}" "$root/fuzz/${t}_fuzz.cpp" "${objects[@]}" "${libs[@]}" -o "$out/bin/$t"
done
all_done "fuzz: a target did not build"

# Seeds: a few valid inputs of each kind, made fresh each run.
seeds=$out/seeds
rm -rf "$seeds"
mkdir -p "$seeds/uu_decoder" "$seeds/archive_names" "$seeds/archive_listing" "$seeds/tree/dir" "$seeds/spotlight_query" \
  "$seeds/capped_picture" "$seeds/svg_intrinsic_size" "$seeds/html_utf8_copy" "$seeds/markdown_preview" \
  "$seeds/operation_journal" "$seeds/uri_list"
printf 'begin 755 a/\n`\nend\nbegin 644 a/b\n#0V%%T\n`\nend\n' >"$seeds/uu_decoder/two_sections"
printf 'begin 644 my file.txt\r\n!80``\r\n`\r\nend' >"$seeds/uu_decoder/crlf"
i=0
for name in 'a/b/c.txt' '../x' '/etc/passwd' 'C:\x' 'a\b\..\..\c' './.' 'dir/' $'a\x00b' $'\x81ber'; do
  printf '%s' "$name" >"$seeds/archive_names/$i"
  i=$((i + 1))
done
i=0
for seed in 'report\0Annual Report.pdf\0home/me' 'ext:TXT\0notes.txt\0' 'r?p*t\0REPORT\0data' \
  '\xed\x95\x9c\0\xe1\x84\x92\xe1\x85\xa1\xe1\x86\xab.txt\0' 'kelvin\0\xe2\x84\xaaelvin\0J\xc3\xbcrgen' \
  'a[b]\\\0xA[B]\\y\0[x]' 'kind:image\0a.png\0' '  \0x\0'; do
  printf "$seed" >"$seeds/spotlight_query/$i"
  i=$((i + 1))
done
printf 'hello\n' >"$seeds/tree/dir/hello.txt"
printf '' >"$seeds/tree/dir/empty"
if command -v bsdtar >/dev/null; then
  for format in zip pax 7zip newc; do
    (cd "$seeds/tree" && bsdtar --format "$format" -cf "$seeds/archive_listing/$format" dir)
  done
  (cd "$seeds/tree" && bsdtar -czf "$seeds/archive_listing/tgz" dir)
fi
printf 'not an archive' >"$seeds/archive_listing/text"
# Small pictures of every format the thumbnails decode.
if command -v convert >/dev/null; then
  for format in png jpg gif bmp; do
    convert -size 23x11 gradient:red-blue "$seeds/capped_picture/small.$format"
  done
  convert -size 9x7 gradient:red-blue -interlace PNG "$seeds/capped_picture/interlaced.png"
  convert -size 9x7 gradient:red-blue -colorspace CMYK "$seeds/capped_picture/cmyk.jpg"
  convert -size 16x8 gradient:red-blue -interlace JPEG "$seeds/capped_picture/progressive.jpg"
fi
printf '<svg viewBox="0 0 10 10" width="30" height="20" stroke-width="2"><rect/></svg>' \
  >"$seeds/svg_intrinsic_size/fixed"
printf '<?xml version="1.0"?>\n<svg width="3">' >"$seeds/svg_intrinsic_size/no_view_box"
printf '\x05/a b<!DOCTYPE html><p>\xed\x95\x9c</p>' >"$seeds/html_utf8_copy/korean"
printf '\x02/x  <BASE href="y/"><p>\xc3\xa9' >"$seeds/html_utf8_copy/base"
printf '\x00<p>caf\xe9</p>' >"$seeds/html_utf8_copy/latin1"
printf '# Title\n\nSome **bold**, *italic*, ~~gone~~, `code` and [a link](x).\n\n- [x] done\n1. one\n> quote\n---\n' \
  >"$seeds/markdown_preview/blocks"
printf '| a | b |\n|---|:-:|\n| 1 | **2** |\n| 3 |\n\n```c\nint x;\n' >"$seeds/markdown_preview/table_and_open_fence"
printf '[[[[``**__~~|||>>>' >"$seeds/markdown_preview/markers"
printf 'file:///tmp/x/a%%20b.txt\r\nfile://localhost/tmp/%%c3%%a9/\r\n# note\r\nfile:///tmp/%%2E%%2E\nhttp://h/x\n' \
  >"$seeds/uri_list/mixed"
printf 'cut\nfile:///tmp/a\nfile:///tmp/b%%00c\nfile:///tmp/50%%' >"$seeds/uri_list/gnome"
# Journals: {dir}, {uid}, {machine}, {copy} and {aside} are filled in by the
# target (the fixture folder, this user and machine, the identities of the two
# items its operation made).
journal_header='quillmere operation journal 2\nowner {uid} {machine}\noperation 0123456789abcdef\nfolder {dir}\n'
printf "$journal_header"'partial 1 {dir}/.mine.zqm-partial-0123456789abcdef-0badc0de\nmade 1 {copy}\naside 2 {aside} {dir}/mine.txt {dir}/.mine.txt.zqm-replace-0123456789abcdef-1\n' \
  >"$seeds/operation_journal/ours"
printf "$journal_header"'aside 1 {aside} {dir}/mine.txt {dir}/.mine.txt.zqm-replace-0123456789abcdef-1 {dir}\naside 2 1 2 {dir}/letter.txt {dir}/.letter.txt.zqm-replace-0123456789abcdef-1\npartial 3 {dir}/.doc.zqm-partial-0123456789abcdef-00000000\nmade 3 {copy}\ndone 9\n' \
  >"$seeds/operation_journal/mixed"
printf 'quillmere operation journal 2\nowner 0 00000000000000000000000000000001\noperation 0123456789abcdef\nfolder {dir}\npartial 1 {dir}/.mine.zqm-partial-0123456789abcdef-0badc0de\nmade 1 {copy}\n' \
  >"$seeds/operation_journal/foreign"
printf 'quillmere operation journal 1\naside 1 {dir}/free {dir}/letter.txt\naside 2 {dir}/letter.txt {dir}/.ssh {dir}/made-up-trash\npartial 3 {dir}/.photos.zqm-partial-00000000\n' \
  >"$seeds/operation_journal/first_format"
# RAR 1.3 and XAR seeds come from our own writers (fuzz/seeds/).
"$cxx" "${std_flags[@]}" -g -O1 -fsanitize=fuzzer-no-link "${sanitizers[@]}" "${includes[@]}" -I"$root/fuzz" \
  "$root"/fuzz/seeds/*.cpp "${objects[@]}" "${libs[@]}" -o "$out/bin/make_fuzz_seeds"
"$out/bin/make_fuzz_seeds" "$seeds"
# Shell links from the program's own writer and the test builders; icons and
# PE files from the builders, icotool and windres.
"$cxx" "${std_flags[@]}" -g -O1 -fsanitize=fuzzer-no-link "${sanitizers[@]}" "${includes[@]}" \
  "$root"/fuzz/shortcut_seeds/*.cpp "${objects[@]}" "${libs[@]}" -o "$out/bin/make_shortcut_seeds"
"$out/bin/make_shortcut_seeds" "$seeds"
if command -v icotool >/dev/null; then
  icotool -c -o "$seeds/icotool.ico" "$seeds"/png/*.png
  { printf '\000'; cat "$seeds/icotool.ico"; } >"$seeds/ico_decode/icotool-0"
  { printf '\001'; cat "$seeds/icotool.ico"; } >"$seeds/ico_decode/icotool-1"
  for arch in x86_64 i686; do
    if command -v "$arch-w64-mingw32-windres" >/dev/null && command -v "$arch-w64-mingw32-ld" >/dev/null; then
      printf 'APP ICON "%s"\n1 ICON "%s"\n' "$seeds/icotool.ico" "$seeds/icotool.ico" >"$seeds/icons.rc"
      "$arch-w64-mingw32-windres" --preprocessor=cat "$seeds/icons.rc" -O coff -o "$seeds/icons-$arch.o"
      "$arch-w64-mingw32-ld" -e 0 -o "$seeds/pe_icon/windres-$arch.exe" "$seeds/icons-$arch.o"
    fi
  done
fi

# Whole archive files go through every reader and decoder of the program, as
# a user's file would: they run under a tighter memory limit.
# The archive files and the picture decoder must stay within their buffers
# whatever the bytes say.
# The Markdown reader runs in every frame's budget: a slow input is a fault.
time_limit_s() {
  case "$1" in
    markdown_preview) echo 2 ;;
    *) echo 10 ;;
  esac
}
memory_limit_mb() {
  case "$1" in
    archive_files | capped_picture) echo 1024 ;;
    *) echo 2048 ;;
  esac
}

# One target's run in $out; its log is $out/TARGET.log.
fuzz_target() {
  local t=$1
  cd "$out" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$out/bin/$t" -max_total_time="$seconds" -timeout="$(time_limit_s "$t")" -rss_limit_mb="$(memory_limit_mb "$t")" -print_final_stats=0 \
    -artifact_prefix="$out/$t-" "$out/corpus/$t"
}
for t in "${targets[@]}"; do
  corpus=$out/corpus/$t
  mkdir -p "$corpus"
  cp -f "$seeds/$t"/* "$corpus"/ 2>/dev/null || true
  echo "fuzz: $t for ${seconds}s"
  side_by_side "$out/$t.log" fuzz_target "$t"
done
all_done "fuzz: a target failed"
echo "fuzz: all targets ran clean"
