#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Packages already present are skipped, so a second run costs one dpkg query.
set -euo pipefail

PACKAGES=(
  # toolchain; lld links faster than GNU ld (cmake/ZtLinker.cmake), ccache keeps objects between builds
  # (test.sh), clang-format formats by .clang-format
  build-essential cmake ninja-build pkg-config git lld ccache clang-format
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing: clang with libFuzzer and its sanitizer runtimes
  clang libclang-rt-14-dev
  # OpenGL ES 2.0 through Mesa: EGL with no display, and the software rasteriser
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  # window back-end and its virtual screen
  libsdl2-dev xvfb xauth
  # images, JSON, property lists, formatting and logging, hash tables, compression
  libpng-dev libjpeg-dev nlohmann-json3-dev libcli11-dev libplist-dev libfmt-dev libspdlog-dev uthash-dev zlib1g-dev
  # zip archives (the stage backgrounds)
  libminizip-dev
  # HTML (the notice page, shown as text)
  libxml2-dev
  # XML of tile maps, read as a stream; ALSA, whose error messages are kept quiet without a sound card
  libexpat1-dev libasound2-dev
  # text drawing: layout and glyphs, fonts for Latin and CJK text
  libpango1.0-dev libcairo2-dev libfontconfig-dev fonts-dejavu-core fonts-wqy-microhei
  # HTTP client, digests and ciphers, encrypted databases, the stand-in server's HTTP library
  libcurl4-openssl-dev libssl-dev libsqlcipher-dev sqlcipher libcpp-httplib-dev
  # audio: OpenAL Soft, and libsndfile for WAV, CAF and MP3 (decoding through mpg123, encoding through LAME)
  libopenal-dev libsndfile1-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
