#!/usr/bin/env bash
# Installs the Debian packages the project needs. Run as root (or with sudo
# available); packages already present are skipped, so a machine that has
# them all is done at once.
#   setup.sh          what building and running the programs need
#   setup.sh --test   that and what the tests, sanitizer builds and
#                     benchmarks need besides
#   setup.sh --package  what building and running need, and the tools
#                     that build and check the Debian packages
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
	python3-pil pngcheck netpbm pngquant optipng time
	emscripten chromium
	tumbler dbus libglib2.0-bin python3-gi python3-pyqt5 python3-pyqt6 eog
	xdg-desktop-portal mmdebstrap
)
# scripts/build-deb.sh; the test step that installs the packages into a
# fresh Debian root needs them too.
package_packages=(dpkg-dev debhelper lintian)

packages=("${build_packages[@]}")
case ${1:-} in
	"") ;;
	--test) packages+=("${test_packages[@]}" "${package_packages[@]}") ;;
	--package) packages+=("${package_packages[@]}") ;;
	*) echo "usage: setup.sh [--test|--package]" >&2; exit 2 ;;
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
# waited for rather than failed on, for up to a quarter of an hour. apt
# waits for dpkg's lock when told to, but takes the package lists' lock
# without waiting, so the update is tried again while that one is held.
wait_seconds=900
for (( waited = 0; ; waited += 5 )); do
	status=0
	output=$($sudo apt-get update -qq 2>&1) || status=$?
	[ "$status" -eq 0 ] && break
	if [[ $output != *"Could not get lock"* ]] || [ "$waited" -ge "$wait_seconds" ]; then
		echo "$output" >&2
		exit "$status"
	fi
	[ "$waited" -eq 0 ] && echo "setup: waiting for another apt to finish"
	sleep 5
done
$sudo apt-get -o DPkg::Lock::Timeout="$wait_seconds" install -y -qq --no-install-recommends \
	"${missing[@]}" >/dev/null
