#!/usr/bin/env bash
# windeps: the engine's third-party libraries built for 64-bit Windows.
#
# Debian packages SDL2, FFmpeg, libzip, glslang, Google Benchmark (the
# benchmarks' harness) and libtomcrypt (the reference of the record cipher's
# test) for Linux only. This script fetches their Debian
# source packages at pinned versions through a
# private apt state (its own source list, lists and cache; the system's apt
# configuration is only read, never changed), cross-builds them as static
# libraries with the project's mingw-w64 toolchain and installs them, with
# volk and the Vulkan headers, into one prefix. Fixes of Windows-only faults
# that the engine's tests meet are applied from patches/<name>/.
#
# The prefix is kept outside the clone, under KIVO_WINDEPS_CACHE (default
# /var/cache/kivo-windeps), in a folder named after a hash of everything
# that decides its contents: the pins, this script and its patches, the
# toolchain file and the cross compiler's version. A stamp file marks a
# finished prefix, so a second run only hashes and prints. A lock keeps two runs from building at
# once; prefixes not used recently are pruned after a build.
#
# Usage: tools/windeps/windeps.sh
# Prints the prefix on standard output; progress, warnings and failures go
# to standard error. Environment:
#   KIVO_WINDEPS_CACHE  cache folder (default /var/cache/kivo-windeps)
#   KIVO_WINDEPS_JOBS   parallel jobs per library build (default: all cores)
#   KIVO_WINDEPS_KEEP   finished prefixes kept by pruning (default 3)
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
TOOLCHAIN=$ROOT/cmake/mingw-w64.cmake

# name  Debian source package  pinned version
PINS=(
  "sdl2    libsdl2  2.26.5+dfsg-1"
  "ffmpeg  ffmpeg   7:5.1.9-0+deb12u1"
  "libzip  libzip   1.7.3-1"
  "glslang glslang  12.0.0-2"
  "benchmark benchmark 1.7.1-1"
  "tomcrypt libtomcrypt 1.18.2-6"
)

# The demuxers, decoders, parsers and filters the engine uses: the disc's
# MPEG-2 program-stream and IPU movies, and the user's music files (WAV,
# MP3, FLAC, Ogg, M4A) converted to 48 kHz stereo by libswresample. The
# buffer source and sink filters are always built. The program-stream
# demuxer finds out what a video stream holds by probing its bytes with
# the raw demuxers: without the raw MPEG video one, the MP3 probe takes
# the pictures for sound.
FFMPEG_DEMUXERS=mpegps,mpegvideo,ipu,wav,mp3,flac,ogg,mov,aac
FFMPEG_DECODERS=mpeg1video,mpeg2video,ipu,mp2,mp3,mp3float,flac,vorbis,opus,aac,alac,pcm_u8,pcm_s16le,pcm_s16be,pcm_s24le,pcm_s32le,pcm_f32le,pcm_f64le,pcm_alaw,pcm_mulaw
FFMPEG_PARSERS=mpegvideo,mpegaudio,flac,vorbis,opus,aac
FFMPEG_FILTERS=il,setfield,yadif,fps,scale,format

say() { echo "windeps: $*" >&2; }
die() { say "$*"; exit 1; }

toolchain_value() { # CMake variable set in the toolchain file
  sed -n "s/^set($1 \(.*\))$/\1/p" "$TOOLCHAIN"
}
CC=$(toolchain_value CMAKE_C_COMPILER)
CXX=$(toolchain_value CMAKE_CXX_COMPILER)
[ -n "$CC" ] && [ -n "$CXX" ] || die "no compilers named in $TOOLCHAIN"
command -v "$CC" >/dev/null || die "cross compiler $CC is not installed"
CROSS=${CC%%-gcc*}-

JOBS=${KIVO_WINDEPS_JOBS:-$(nproc)}
KEEP=${KIVO_WINDEPS_KEEP:-3}
CACHE=${KIVO_WINDEPS_CACHE:-/var/cache/kivo-windeps}
if [ -z "${KIVO_WINDEPS_CACHE:-}" ] && ! mkdir -p "$CACHE" 2>/dev/null; then
  CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/kivo-windeps
  say "/var/cache is not writable, using $CACHE"
fi
mkdir -p "$CACHE"

# Everything that decides what the prefix holds. The cross toolchain's
# package versions stand in for the compiler version, which mingw's gcc
# prints only as its major number; nasm decides FFmpeg's assembly, and the
# Vulkan packages the headers and volk that are copied.
key_input() {
  printf '%s\n' "${PINS[@]}"
  cat "$0" "$TOOLCHAIN"
  find "$HERE/patches" -name '*.patch' 2>/dev/null | sort | xargs -r cat
  "$CC" -v 2>&1 | tail -1
  "$CXX" -v 2>&1 | tail -1
  local pkg
  for pkg in gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
             mingw-w64-x86-64-dev libz-mingw-w64-dev nasm libvulkan-dev libvulkan-volk-dev; do
    dpkg-query -W -f='${Package} ${Version}\n' "$pkg" 2>/dev/null || echo "$pkg missing"
  done
}
KEY=$(key_input | sha256sum | cut -c1-16)
PREFIX=$CACHE/prefix-$KEY
STAMP=$PREFIX/.windeps-complete

if [ -f "$STAMP" ]; then
  touch "$STAMP"
  echo "$PREFIX"
  exit 0
fi

exec 9>"$CACHE/lock"
if ! flock -n 9; then
  say "another build holds $CACHE/lock, waiting"
  flock 9
fi
if [ -f "$STAMP" ]; then # built by the run we waited for
  touch "$STAMP"
  echo "$PREFIX"
  exit 0
fi

WORK=$CACHE/work-$KEY
LOGS=$PREFIX/share/kivo-windeps
rm -rf "$PREFIX" "$WORK"
mkdir -p "$PREFIX" "$WORK" "$LOGS" "$CACHE/src"
say "building the Windows libraries into $PREFIX"
START=$SECONDS

# --- private apt state ---------------------------------------------------

# Source entries for the Debian archives the system's own apt configuration
# names: the same sites, suites and components, as deb-src.
APT_DIR=$CACHE/apt
mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
APT_OPTS=(
  -o Dir::Etc::sourcelist=/dev/null
  -o Dir::Etc::sourceparts="$APT_DIR/sources.list.d"
  -o Dir::State::Lists="$APT_DIR/lists"
  -o Dir::Cache="$APT_DIR/cache"
  -o APT::Sandbox::User=root
)
write_source_list() {
  local fields='$(REPO_URI) $(RELEASE) $(COMPONENT)'
  local entries
  entries=$(apt-get indextargets --format "$fields" 'Target-Of: deb' 'Origin: Debian' 2>/dev/null | sort -u)
  # Without the system's lists (a machine set up with its lists removed)
  # apt knows no origins and lists only what it would download: every
  # entry then, an archive that is not Debian's failing on its own below.
  [ -n "$entries" ] || entries=$(apt-get indextargets --no-release-info --format "$fields" 'Target-Of: deb' | sort -u)
  [ -n "$entries" ] || die "the system's apt configuration names no Debian archive"
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  local uri release component
  while read -r uri release component; do
    echo "Types: deb-src"
    echo "URIs: $uri"
    echo "Suites: $release"
    echo "Components: $component"
    [ -f "$keyring" ] && echo "Signed-By: $keyring"
    echo
  done <<<"$entries" >"$APT_DIR/sources.list.d/kivo-windeps.sources"
}
write_source_list
# One archive that cannot be read (another site's, or one down) does not
# stop the build while the others have the packages.
if ! apt-get "${APT_OPTS[@]}" -qq update >"$LOGS/apt-update.log" 2>&1; then
  say "warning: apt-get update failed for some archives:"
  cat "$LOGS/apt-update.log" >&2
fi

newest_version() { # versions on standard input, one a line
  local best="" v
  while read -r v; do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done
  echo "$best"
}

# fetch NAME PACKAGE VERSION: unpacks the source package into $WORK/NAME
# and records the version taken in $WORK/NAME.version.
fetch() {
  local name=$1 pkg=$2 pin=$3 version available
  available=$(apt-cache "${APT_OPTS[@]}" showsrc --only-source "$pkg" 2>/dev/null | sed -n 's/^Version: //p')
  [ -n "$available" ] || die "no archive has the source package $pkg (see $LOGS/apt-update.log)"
  if grep -qxF "$pin" <<<"$available"; then
    version=$pin
  else
    version=$(newest_version <<<"$available")
    say "warning: $pkg $pin has left the archive, taking $version"
  fi
  local src=$CACHE/src/$pkg-${version//:/_}
  if [ ! -f "$src/.complete" ]; then
    rm -rf "$src" && mkdir -p "$src"
    (cd "$src" && apt-get "${APT_OPTS[@]}" -q source --download-only "$pkg=$version") >"$LOGS/$name-fetch.log" 2>&1 \
      || { cat "$LOGS/$name-fetch.log" >&2; die "cannot fetch $pkg $version"; }
    touch "$src/.complete"
  fi
  local dsc
  dsc=$(ls "$src"/*.dsc)
  dpkg-source -x "$dsc" "$WORK/$name" >>"$LOGS/$name-fetch.log" 2>&1 \
    || { cat "$LOGS/$name-fetch.log" >&2; die "cannot unpack $dsc"; }
  local fix
  for fix in "$HERE/patches/$name"/*.patch; do
    [ -f "$fix" ] || continue
    patch -d "$WORK/$name" -p1 --no-backup-if-mismatch <"$fix" >>"$LOGS/$name-fetch.log" 2>&1 \
      || { cat "$LOGS/$name-fetch.log" >&2; die "$(basename "$fix") does not apply to $pkg $version"; }
  done
  echo "$pkg $version" >"$WORK/$name.version"
}

for pin in "${PINS[@]}"; do
  # shellcheck disable=SC2086
  fetch $pin
done

# --- the builds ------------------------------------------------------------

cmake_build() { # name, extra configure arguments...
  local name=$1; shift
  cmake -S "$WORK/$name" -B "$WORK/$name-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$WORK/$name-build" -j "$JOBS"
  cmake --install "$WORK/$name-build"
}

# SDL's installed configuration makes SDL2::SDL2 the static library when no
# shared one was built, so the engine's find_package(SDL2) is unchanged.
build_sdl2() {
  cmake_build sdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

# nasm gives swscale the same assembly paths as the native libraries, whose
# output the tests compare exactly.
build_ffmpeg() {
  export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig PKG_CONFIG_PATH=
  mkdir -p "$WORK/ffmpeg-build"
  cd "$WORK/ffmpeg-build"
  "$WORK/ffmpeg/configure" --prefix="$PREFIX" \
    --target-os=mingw32 --arch=x86_64 --cross-prefix="$CROSS" --cc="$CC" --cxx="$CXX" \
    --x86asmexe=nasm \
    --enable-static --disable-shared --disable-programs --disable-doc \
    --disable-autodetect --disable-everything --disable-avdevice --disable-network \
    --enable-w32threads --enable-swresample --enable-swscale --enable-avfilter \
    --enable-protocol=file \
    --enable-demuxer="$FFMPEG_DEMUXERS" --enable-decoder="$FFMPEG_DECODERS" \
    --enable-parser="$FFMPEG_PARSERS" --enable-filter="$FFMPEG_FILTERS"
  make -j "$JOBS"
  make install
}

# libzip's installed configuration does not look for zlib itself: the
# engine's build finds the static zlib first.
build_libzip() {
  cmake_build libzip -DZLIB_USE_STATIC_LIBS=ON \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}

# The binaries stay on: glslang builds its default resource limits library
# only together with them.
build_glslang() {
  cmake_build glslang -DENABLE_OPT=OFF -DBUILD_EXTERNAL=OFF -DENABLE_CTEST=OFF \
    -DENABLE_HLSL=OFF -DENABLE_GLSLANG_BINARIES=ON
}

# Debian's patches take the version from the package instead of git tags.
build_benchmark() {
  local version
  version=$(cut -d' ' -f2 "$WORK/benchmark.version")
  version=${version#*:}
  cmake_build benchmark -DGIT_VERSION="${version%-*}" -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON
}

# Only the library and its headers; the test needs no big-number maths.
build_tomcrypt() {
  cd "$WORK/tomcrypt"
  make -j "$JOBS" CROSS_COMPILE="$CROSS" CC="$CC" AR="${CROSS}ar" RANLIB="${CROSS}ranlib" CFLAGS=-O2 \
    PREFIX="$PREFIX" install
}

# volk is a source file and a header that compile for Windows as they are;
# the Vulkan headers are copied so that the cross build never looks into
# /usr/include.
install_vulkan() {
  mkdir -p "$PREFIX/include"
  cp -r /usr/include/vulkan /usr/include/vk_video "$PREFIX/include/"
  cp /usr/include/volk.h /usr/include/volk.c "$PREFIX/include/"
}

export KIVO_WINDEPS_PREFIX=$PREFIX
install_vulkan
pids=()
for name in sdl2 ffmpeg libzip glslang benchmark tomcrypt; do
  ( "build_$name" ) >"$LOGS/$name-build.log" 2>&1 &
  pids+=("$!:$name")
done
failed=""
for entry in "${pids[@]}"; do
  if ! wait "${entry%%:*}"; then
    name=${entry#*:}
    tail -40 "$LOGS/$name-build.log" >&2
    failed="$failed $name"
  fi
done
[ -z "$failed" ] || die "failed:$failed (logs in $LOGS)"

cat "$WORK"/*.version >"$STAMP"
rm -rf "$WORK"
say "built $(tr '\n' ',' <"$STAMP" | sed 's/,$//; s/,/, /g') in $((SECONDS - START)) s"

# --- pruning ---------------------------------------------------------------

# Keep the most recently used finished prefixes (other branches may use a
# different key); unfinished ones are left over from interrupted runs.
for dir in "$CACHE"/prefix-* "$CACHE"/work-*; do
  [ -d "$dir" ] || continue
  [ -f "$dir/.windeps-complete" ] || [ "$dir" = "$PREFIX" ] || rm -rf "$dir"
done
ls -1t "$CACHE"/prefix-*/.windeps-complete 2>/dev/null | tail -n +"$((KEEP + 1))" | while read -r stamp; do
  say "pruning $(dirname "$stamp")"
  rm -rf "$(dirname "$stamp")"
done
# Source packages of versions no longer used by a kept prefix.
used=$(cat "$CACHE"/prefix-*/.windeps-complete | tr ' :' '-_')
for src in "$CACHE"/src/*; do
  [ -d "$src" ] || continue
  grep -qxF "$(basename "$src")" <<<"$used" || rm -rf "$src"
done

echo "$PREFIX"
