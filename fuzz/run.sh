#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build tree, makes a small seed
# corpus and runs each target for a fixed time. A crash fails the script.
#   fuzz/run.sh            every target, FUZZ_SECONDS (default 20) each
#   fuzz/run.sh uu_decoder one target
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-20}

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
libs=($(pkg-config --libs libarchive zlib liblzma icu-uc icu-i18n libxml-2.0 libcrypto libturbojpeg libjpeg libpng libexif stb) -lbz2)
includes+=($(pkg-config --cflags-only-I libxml-2.0 libpng stb))

# The core sources the targets need.
core_sources=(
  io_error.cpp text/utf8.cpp text/unicode_text.cpp paths/path_parts.cpp
  archives/entry_paths.cpp archives/source_walk.cpp archives/archive_output_file.cpp
  archives/libarchive_support.cpp archives/cpio_archive.cpp archives/extraction_folder.cpp
  archives/uu/uu_codec.cpp
  archives/random_access_source.cpp
  archives/rar/rar13_unpack.cpp archives/rar/rar_stored_checksums.cpp archives/rar/rar13_writer.cpp archives/rar/rar_reader.cpp archives/rar/rar_create.cpp archives/rar/rar_extract.cpp
  archives/xar/xar_base64.cpp archives/xar/xar_builder.cpp archives/xar/xar_codecs.cpp archives/xar/xar_digest.cpp
  archives/xar/xar_extract.cpp archives/xar/xar_reader.cpp archives/xar/xar_writer.cpp
)

# The application sources they need (the thumbnails' decoders and rewrites).
app_sources=(
  native/preview_details/capped_picture.cpp native/preview_details/lanczos_resize.cpp
  native/preview_details/svg_intrinsic_size.cpp native/preview_details/html_utf8_copy.cpp
)

mkdir -p "$out/obj" "$out/bin"
objects=()
for src in "${core_sources[@]/#/core/src/}" "${app_sources[@]/#/app/src/}"; do
  obj="$out/obj/${src//\//_}.o"
  # Rebuilt when its source or any header changed: a stale object built
  # against an older struct layout gives false overflow reports.
  if [ ! -f "$obj" ] || [ "$root/$src" -nt "$obj" ] ||
    [ -n "$(find "$root/core/src" "$root/platform/src" "$root/app/src" -name '*.h' -newer "$obj" -print -quit)" ]; then
    "$cxx" "${std_flags[@]}" -g -O1 -fsanitize=fuzzer-no-link "${sanitizers[@]}" "${includes[@]}" \
      -c "$root/$src" -o "$obj"
  fi
  objects+=("$obj")
done

targets=(uu_decoder archive_names archive_listing rar13_reader rar13_unpack xar_reader capped_picture
  svg_intrinsic_size html_utf8_copy)
if [ $# -gt 0 ]; then targets=("$@"); fi
for t in "${targets[@]}"; do
  "$cxx" "${std_flags[@]}" -g -O1 -fsanitize=fuzzer "${sanitizers[@]}" "${includes[@]}" \
    "$root/fuzz/${t}_fuzz.cpp" "${objects[@]}" "${libs[@]}" -o "$out/bin/$t"
done

# Seeds: a few valid inputs of each kind, made fresh each run.
seeds=$out/seeds
rm -rf "$seeds"
mkdir -p "$seeds/uu_decoder" "$seeds/archive_names" "$seeds/archive_listing" "$seeds/tree/dir" \
  "$seeds/capped_picture" "$seeds/svg_intrinsic_size" "$seeds/html_utf8_copy"
printf 'begin 755 a/\n`\nend\nbegin 644 a/b\n#0V%%T\n`\nend\n' >"$seeds/uu_decoder/two_sections"
printf 'begin 644 my file.txt\r\n!80``\r\n`\r\nend' >"$seeds/uu_decoder/crlf"
i=0
for name in 'a/b/c.txt' '../x' '/etc/passwd' 'C:\x' 'a\b\..\..\c' './.' 'dir/' $'a\x00b' $'\x81ber'; do
  printf '%s' "$name" >"$seeds/archive_names/$i"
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
# RAR 1.3 and XAR seeds come from our own writers (fuzz/seeds/).
"$cxx" "${std_flags[@]}" -g -O1 -fsanitize=fuzzer-no-link "${sanitizers[@]}" "${includes[@]}" -I"$root/fuzz" \
  "$root"/fuzz/seeds/*.cpp "${objects[@]}" "${libs[@]}" -o "$out/bin/make_fuzz_seeds"
"$out/bin/make_fuzz_seeds" "$seeds"

# The picture decoder must stay within its buffers whatever the bytes say.
rss_limit_for() {
  case "$1" in
    capped_picture) echo 1024 ;;
    *) echo 2048 ;;
  esac
}

for t in "${targets[@]}"; do
  corpus=$out/corpus/$t
  mkdir -p "$corpus"
  cp -f "$seeds/$t"/* "$corpus"/ 2>/dev/null || true
  echo "fuzz: $t for ${seconds}s"
  (cd "$out" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$out/bin/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb="$(rss_limit_for "$t")" -print_final_stats=0 \
    -artifact_prefix="$out/$t-" "$corpus" 2>"$out/$t.log") || {
    tail -60 "$out/$t.log" >&2
    echo "fuzz: $t failed" >&2
    exit 1
  }
done
echo "fuzz: all targets ran clean"
