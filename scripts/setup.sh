#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with. Run as
# root (or with sudo available); packages already present are skipped.
set -euo pipefail

packages=(
	build-essential cmake ninja-build pkg-config
	clang libclang-rt-14-dev llvm
	libgtest-dev libgmock-dev libbenchmark-dev
	libpng-dev libcli11-dev
	libx11-dev libxft-dev libfontconfig-dev fonts-dejavu-core
	xvfb xdotool x11-utils imagemagick
	shared-mime-info desktop-file-utils
)

missing=()
for package in "${packages[@]}"; do
	dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
		|| missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
