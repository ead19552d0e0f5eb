#!/usr/bin/env bash
# Builds the web page into build/web/ (index.html, its script and style,
# the worker, halvorengraphe.js and halvorengraphe.wasm, and the ZIP
# library in vendor/): the translator add-on and its codecs compiled to
# WebAssembly with Debian's emscripten. Serve the folder with any static
# server, for instance:
#   python3 -m http.server -d build/web 8000
# Sets up what it needs first: Debian's emscripten (and Node.js with npm
# where they are missing) through apt-get, run as root or with sudo;
# the C sources of libimagequant, zlib, libpng and libdeflate from Debian's
# source packages; the npm
# packages the page and its tests use, into build/web-tools/.
#   build-web.sh [--tests]   --tests: also the browser tests' npm packages
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tools=$root/build/web-tools
site=$root/build/web
wasm_build=$root/build/web-wasm
jobs=${JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}

with_tests=false
case ${1:-} in
	"") ;;
	--tests) with_tests=true ;;
	*) echo "usage: build-web.sh [--tests]" >&2; exit 2 ;;
esac

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# --- Debian's packages
packages=(emscripten cmake ninja-build dpkg-dev python3)
command -v node > /dev/null || packages+=(nodejs)
command -v npm > /dev/null || packages+=(npm)
mapfile -t missing < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>&1 \
	| awk '!/install ok installed$/ { sub(/^dpkg-query: no packages found matching /, ""); print $1 }')
if [ ${#missing[@]} -gt 0 ]; then
	echo "build-web: installing ${missing[*]}"
	$sudo apt-get update -qq
	$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
fi
# Debian's emscripten runs its tools with the machine's node, which must
# find Debian's JavaScript modules (acorn among them).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# --- the C libraries the page holds, from Debian's source packages of the
# release the command is built on (libimagequant, zlib, libpng, libdeflate),
# fetched with a source list of this build's own, so that the machine's
# apt settings stay as they are, and unpacked with Debian's patches
apt_options=(-o Dir::Etc::SourceList="$tools/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
	-o Dir::State::Lists="$tools/apt/lists" -o Dir::Cache::Archives="$tools/apt/archives"
	-o APT::Sandbox::User=root -qq)
sources_listed=false
debian_source() {  # source package, folder to unpack it into
	local package=$1 folder=$2
	[ -d "$folder" ] && return
	if ! $sources_listed; then
		mkdir -p "$tools/apt/lists/partial" "$tools/apt/archives/partial"
		. /etc/os-release
		echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian ${VERSION_CODENAME:-bookworm} main" \
			> "$tools/apt/sources.list"
		apt-get "${apt_options[@]}" update
		sources_listed=true
	fi
	rm -rf "$tools/fetch" && mkdir -p "$tools/fetch"
	(cd "$tools/fetch" && apt-get "${apt_options[@]}" source --download-only "$package" \
		&& dpkg-source --no-check -x ./*.dsc "$folder" > /dev/null)
	rm -rf "$tools/fetch"
}
debian_source libimagequant "$tools/libimagequant"
debian_source zlib "$tools/zlib"
debian_source libpng1.6 "$tools/libpng"
debian_source libdeflate "$tools/libdeflate"

# --- npm packages, pinned, into the build folder
npm_packages=(fflate@0.8.2)
$with_tests && npm_packages+=(puppeteer-core@24.10.0)
need_npm=false
for package in "${npm_packages[@]}"; do
	[ -d "$tools/node_modules/${package%@*}" ] || need_npm=true
done
if $need_npm; then
	mkdir -p "$tools"
	[ -f "$tools/package.json" ] || echo '{"private": true}' > "$tools/package.json"
	npm install --prefix "$tools" --no-audit --no-fund --silent "${npm_packages[@]}"
fi

# --- code page 932 as this machine's C library converts it, so that the
# page writes a record's texts as the command does
table=$tools/code_page_932.inc
if [ ! -s "$table" ] || [ "$root/web/code_page/make_table.py" -nt "$table" ]; then
	python3 "$root/web/code_page/make_table.py" > "$table.new"
	mv "$table.new" "$table"
fi

# --- the module and the page
emcmake cmake -S "$root" -B "$wasm_build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
	-DHG_IMAGEQUANT_SOURCE="$tools/libimagequant" -DHG_WEB_CODE_PAGE_TABLE="$table" \
	-DHG_WEB_ZLIB_SOURCE="$tools/zlib" -DHG_WEB_PNG_SOURCE="$tools/libpng" \
	-DHG_WEB_LIBDEFLATE_SOURCE="$tools/libdeflate" \
	-DHG_WEB_SITE="$site" > /dev/null
# The folder holds the page's files alone, none left from an older build.
rm -rf "$site"
cmake --build "$wasm_build" -j "$jobs"
mkdir -p "$site/vendor"
cp "$tools/node_modules/fflate/umd/index.js" "$site/vendor/fflate.js"
cp "$tools/node_modules/fflate/LICENSE" "$site/vendor/fflate.LICENSE"
cp "$tools/libimagequant/COPYRIGHT" "$site/vendor/libimagequant.COPYRIGHT"
cp "$tools/libpng/LICENSE" "$site/vendor/libpng.LICENSE"
cp "$tools/libdeflate/COPYING" "$site/vendor/libdeflate.COPYING"
sed -n '/^Copyright notice:/,$p' "$tools/zlib/README" > "$site/vendor/zlib.LICENSE"
echo "build-web: the page is in $site (serve it: python3 -m http.server -d $site)"
