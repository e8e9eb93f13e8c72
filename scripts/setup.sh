#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quillmere needs.
# Idempotent and quiet: packages already present are skipped.
set -euo pipefail

packages=(
  # build
  cmake ninja-build ccache g++ pkg-config clang libclang-rt-14-dev
  # fuzzing: clang 16 (its libFuzzer runtime) compiles our C++23 against libstdc++ 12
  clang-16 libclang-rt-16-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # tests: outside readers of shell links and icons, and MinGW binutils to build PE32 and PE32+ files
  liblnk-utils icoutils binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  # window and drawing (the toolkit itself is built from its Debian source: see the end of this script)
  libstb-dev libsdl2-dev libfreetype-dev libgl-dev libegl-dev libgl1-mesa-dri
  # the toolkit's source package is fetched and unpacked by apt-get source
  dpkg-dev
  # names of any script: the faces found through fontconfig, right-to-left names laid out with FriBiDi,
  # text shaped with HarfBuzz
  libfontconfig-dev libfribidi-dev libharfbuzz-dev
  # files on the system clipboard: an X11 selection owner of our own; drags out of the window
  # with the drag picture cut to its shape (XShape)
  libx11-dev libxfixes-dev libxext-dev
  # the tests' drag source moves the pointer as a mouse does
  libxtst-dev
  fonts-noto-cjk fonts-inter fonts-dejavu-core
  # the faces of the other scripts, found when a name needs them; colour emoji and a monochrome one
  fonts-noto-core fonts-thai-tlwg fonts-noto-color-emoji fonts-symbola
  # archives
  libarchive-dev liblzma-dev zlib1g-dev libbz2-dev libxml2-dev libssl-dev libisal-dev
  # previews and system integration
  libpoppler-cpp-dev librsvg2-dev libcairo2-dev libwebkit2gtk-4.1-dev
  libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev libexif-dev adwaita-icon-theme hicolor-icon-theme nlohmann-json3-dev libcurl4-openssl-dev libglib2.0-dev
  libglib2.0-bin xdg-utils shared-mime-info desktop-file-utils libicu-dev libfmt-dev libhowardhinnant-date-dev
  # the Git checkout-excluded items of sparse working copies
  git
  # application details: binary property lists
  libplist-dev
  # the system file index of the folder search, and fd beside it in the search benchmark
  plocate fd-find
  # tests: a display, input, screenshots and outside archive tools
  xvfb xauth xdotool xclip imagemagick qpdf
  # benchmarks: the smallest outside OpenGL program (glxgears) beside the window's first frame
  mesa-utils
  unzip zip libarchive-tools cpio 7zip gzip unar
  # tests: extended attributes and property lists made by outside tools
  attr libplist-utils
  # tests: the texts of the window read back from its screenshots
  tesseract-ocr
  # the desktop's light or dark preference: GNOME's settings schemas and dconf; in tests the desktop
  # portal with its GTK backend, which passes dconf's colour scheme on
  gsettings-desktop-schemas dconf-gsettings-backend dconf-service xdg-desktop-portal xdg-desktop-portal-gtk
  # servers: GIO's mount backends and their session bus; in tests a WebDAV server,
  # and a local HTTPS server with a test key for the updater
  gvfs gvfs-backends gvfs-fuse dbus dbus-user-session rclone python3 openssl
  # tests: the desktop's accessibility bus (launcher and registry) and a real client of it
  at-spi2-core python3-pyatspi
  # tests: a GTK 3 window of another program that takes dropped files, and one that takes none (xmessage)
  python3-gi gir1.2-gtk-3.0 x11-utils
  # tests: the desktop's keyring (its secret service) and its command-line reader
  gnome-keyring libsecret-tools
  # tests: the desktop's Trash as other programs use it (trash-put, trash-list, trash-restore)
  trash-cli
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq >/dev/null
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Dear ImGui, built by CMake with 32-bit characters (cmake/toolkit.cmake):
# Debian's own source package of the version the program was written against,
# fetched through a source list of our own so the machine's sources stay as
# they are. apt checks the package's files against the signed Release file
# with the machine's Debian keyring. The patches of scripts/toolkit-patches
# are applied on top; the stamp names the version and the patches' digest.
toolkit_version="1.86+ds-1"
root="$(cd "$(dirname "$0")/.." && pwd)"
deps="$root/.deps"
toolkit="$deps/imgui"
patches=("$root"/scripts/toolkit-patches/*.patch)
stamp="$toolkit_version $(cat "${patches[@]}" | sha256sum | cut -c1-16)"
if [ "$(cat "$toolkit/.quillmere-stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "setup: fetching the toolkit's source package (imgui $toolkit_version)"
  apt_dir="$deps/apt"
  rm -rf "$apt_dir" "$toolkit" "$deps"/imgui-*
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/fetch"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >"$apt_dir/sources.list"
  apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=- \
    -o "Dir::State=$apt_dir" -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o Debug::NoLocking=true -o APT::Sandbox::User="$(id -un)")
  apt-get "${apt_options[@]}" update -qq >/dev/null
  (cd "$apt_dir/fetch" && apt-get "${apt_options[@]}" source -qq "imgui=$toolkit_version" >/dev/null)
  mv "$apt_dir/fetch"/imgui-*/ "$toolkit"
  for patch_file in "${patches[@]}"; do
    patch -s -p1 -d "$toolkit" <"$patch_file"
  done
  rm -rf "$apt_dir"
  echo "$stamp" >"$toolkit/.quillmere-stamp"
fi
