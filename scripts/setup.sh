#!/usr/bin/env bash
# Installs the Debian packages the project needs. Run as root (or with sudo
# available); packages already present are skipped, so a machine that has
# them all is done at once.
#   setup.sh          what building and running the programs need
#   setup.sh --test   that and what the tests, sanitizer builds and
#                     benchmarks need besides
set -euo pipefail

build_packages=(
	build-essential cmake ninja-build pkg-config
	libpng-dev zlib1g-dev libdeflate-dev libcli11-dev nlohmann-json3-dev libimagequant-dev
	libx11-dev libxft-dev libfontconfig-dev fonts-dejavu-core
	shared-mime-info bash-completion
	libgdk-pixbuf-2.0-dev qtbase5-dev qt6-base-dev
)
test_packages=(
	clang libclang-rt-14-dev llvm
	libgtest-dev libgmock-dev libbenchmark-dev
	xvfb xdotool x11-utils imagemagick
	desktop-file-utils parallel rsync strace
	python3-pil pngcheck netpbm pngquant optipng
	emscripten chromium
	tumbler dbus libglib2.0-bin python3-gi python3-pyqt5 python3-pyqt6 eog
	xdg-desktop-portal mmdebstrap
)

packages=("${build_packages[@]}")
case ${1:-} in
	"") ;;
	--test) packages+=("${test_packages[@]}") ;;
	*) echo "usage: setup.sh [--test]" >&2; exit 2 ;;
esac

# One query for every package: the ones not installed are listed.
mapfile -t missing < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>&1 \
	| awk '!/install ok installed$/ { sub(/^dpkg-query: no packages found matching /, ""); print $1 }')
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another apt or dpkg at work (an unattended upgrade, a second setup) is
# waited for rather than failed on.
wait_for_apt=(-o DPkg::Lock::Timeout=900)
$sudo apt-get "${wait_for_apt[@]}" update -qq
$sudo apt-get "${wait_for_apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
