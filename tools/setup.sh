#!/usr/bin/env bash
# Installs everything Orbalune needs on a Debian 12 machine and fetches the
# three dependency source packages (lua5.1, box2d, 7zip) into .deps/.
# Safe to run again: it only does what is still missing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps="$root/.deps"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

packages=(
  build-essential g++ clang cmake ninja-build pkg-config dpkg-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libclang-rt-14-dev
  openjdk-17-jdk-headless
  libpng-dev libmpg123-dev libminizip-dev zlib1g-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libgles1
  7zip zip unzip openssl sox lame imagemagick
  libfreetype-dev fonts-dejavu-core
  g++-arm-linux-gnueabi qemu-user file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The machine's package sources as entries of one type (deb or deb-src) in a
# private apt folder: the system's apt configuration is read, never changed.
private_apt_sources() { # folder, type
  local dir=$1 type=$2 f
  : > "$dir/sources.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n -E "s/^[[:space:]]*deb([[:space:]])/$type\1/p" "$f" >> "$dir/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -E "s/^Types:.*\$/Types: $type/" "$f" > "$dir/sources.list.d/$(basename "$f")"
  done
}

# The dependency sources: package name, version prefix we build against.
sources=(
  "lua5.1 5.1.5"
  "box2d 2.4.1"
  "7zip "
)

need_fetch=0
for entry in "${sources[@]}"; do
  set -- $entry
  [ -f "$deps/src/$1/.unpacked" ] || need_fetch=1
done

if [ "$need_fetch" -eq 1 ]; then
  # A private apt configuration: the machine's own deb entries turned into
  # deb-src entries, with lists and caches of our own. The system's apt
  # configuration is read, never changed.
  apt_dir="$deps/apt"
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  private_apt_sources "$apt_dir" deb-src
  apt_opts=(
    -o "APT::Sandbox::User=$(id -un)"
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "Debug::NoLocking=1"
  )
  echo "setup: reading the source package lists"
  apt-get "${apt_opts[@]}" update -q || echo "setup: some source lists could not be read; going on"

  mkdir -p "$deps/download" "$deps/src"
  for entry in "${sources[@]}"; do
    set -- $entry
    name=$1 want=${2:-}
    [ -f "$deps/src/$name/.unpacked" ] && continue
    dl="$deps/download/$name"
    rm -rf "$dl"; mkdir -p "$dl"
    echo "setup: fetching the source of $name"
    (cd "$dl" && apt-get "${apt_opts[@]}" source --download-only -q "$name")
    dsc=$(ls "$dl"/*.dsc | head -n 1)
    version=$(sed -n 's/^Version: //p' "$dsc")
    case "$version" in
      "$want"*) ;;
      *) echo "setup: $name has version $version, expected $want" >&2; exit 1 ;;
    esac
    rm -rf "$deps/src/$name"
    dpkg-source --no-check -x "$dsc" "$deps/src/$name" >/dev/null
    echo "$version" > "$deps/src/$name/.unpacked"
  done
fi

# The armel sysroot: the link libraries and headers the armel build needs
# (tools/run-armel.sh, cmake/toolchain-armel.cmake), as Debian's armel
# packages of the same release unpacked into .deps/armel. The C library and
# libstdc++ come with the cross compiler. No multiarch installation: apt
# reads armel lists of its own, with an empty package status, and the
# machine's dpkg never learns of armel.
armel_packages=(
  zlib1g zlib1g-dev libpng16-16 libpng-dev
  libmpg123-0 libout123-0 libsyn123-0 libmpg123-dev libminizip1 libminizip-dev
  libglvnd0 libegl1 libegl-dev libgles1 libgles2 libgles-dev libgl-dev libx11-dev x11proto-dev
  libfreetype6 libfreetype-dev libbrotli1 libbrotli-dev
  libgtest-dev libgmock-dev libbenchmark1debian libbenchmark-dev
  openjdk-17-jre-headless openjdk-17-jre
)
armel_root="$deps/armel"
armel_stamp="${armel_packages[*]} gconv"
if [ "$(cat "$armel_root/.unpacked" 2>/dev/null)" != "$armel_stamp" ]; then
  apt_dir="$deps/apt-armel"
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/debs"
  : > "$apt_dir/status"
  private_apt_sources "$apt_dir" deb
  armel_opts=(
    -o "APT::Sandbox::User=$(id -un)"
    -o "APT::Architecture=armel" -o "APT::Architectures=armel"
    -o "Dir::State::status=$apt_dir/status"
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "Debug::NoLocking=1"
  )
  echo "setup: reading the armel package lists"
  apt-get "${armel_opts[@]}" update -q >/dev/null || echo "setup: some armel lists could not be read; going on"
  echo "setup: fetching the armel libraries"
  (cd "$apt_dir/debs" && apt-get "${armel_opts[@]}" download -q "${armel_packages[@]/%/:armel}" >/dev/null)
  (cd "$apt_dir" && apt-get "${armel_opts[@]}" download -q libc6:armel >/dev/null)
  rm -rf "$armel_root"
  mkdir -p "$armel_root"
  for f in "$apt_dir"/debs/*.deb; do
    dpkg-deb -x "$f" "$armel_root"
  done
  # Of the armel C library only its iconv modules (UTF-16, UTF-32, ...),
  # which the cross compiler's C library lacks: the emulated tests find them
  # through GCONV_PATH.
  dpkg-deb -x "$apt_dir"/libc6_*.deb "$apt_dir/libc6"
  mv "$apt_dir/libc6/usr/lib/arm-linux-gnueabi/gconv" "$armel_root/gconv"
  rm -rf "$apt_dir/libc6" "$apt_dir"/libc6_*.deb
  # Links that name an absolute path (libz.so -> /lib/...) point into the
  # sysroot instead of the machine's own folders.
  find "$armel_root" -type l -lname '/*' | while read -r link; do
    ln -sfr "$armel_root$(readlink "$link")" "$link"
  done
  echo "$armel_stamp" > "$armel_root/.unpacked"
fi

echo "setup: done"
