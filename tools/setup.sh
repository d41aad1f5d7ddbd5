#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need and that a
# fresh machine may lack. Does nothing when they are all there; needs root
# (or sudo) only when something is missing.
set -euo pipefail
packages=(cmake g++ libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
          libexpat1-dev libarchive-dev groff-base man-db pgn-extract lintian)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
        || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
