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
  # window and drawing
  libimgui-dev libstb-dev libsdl2-dev libfreetype-dev libgl-dev libegl-dev libgl1-mesa-dri
  # files on the system clipboard: an X11 selection owner of our own
  libx11-dev libxfixes-dev
  # the tests' drag source moves the pointer as a mouse does
  libxtst-dev
  fonts-noto-cjk fonts-inter fonts-dejavu-core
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

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq >/dev/null
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
