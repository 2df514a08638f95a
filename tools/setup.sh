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
  : > "$apt_dir/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n -E 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' /etc/apt/sources.list >> "$apt_dir/sources.list"
  fi
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n -E 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$f" >> "$apt_dir/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    sed -E 's/^Types:.*$/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
  done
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

echo "setup: done"
