#!/usr/bin/env bash
# Builds the web page into build/web/ (index.html, its script and style,
# the worker, halvorengraphe.js and halvorengraphe.wasm, and the ZIP
# library in vendor/): the translator add-on and its codecs compiled to
# WebAssembly with Debian's emscripten. Serve the folder with any static
# server, for instance:
#   python3 -m http.server -d build/web 8000
# Sets up what it needs first: Debian's emscripten (and Node.js with npm
# where they are missing) through apt-get, run as root or with sudo;
# libimagequant's C sources from Debian's source package; the npm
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
packages=(emscripten cmake ninja-build)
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

# --- libimagequant's sources, the version the command links, from Debian's
# source package; fetched with a source list of this build's own, so that
# the machine's apt settings stay as they are.
imagequant_version=$(dpkg-query -W -f='${source:Upstream-Version}' libimagequant-dev 2>/dev/null || true)
imagequant_version=${imagequant_version:-2.17.0}
imagequant=$tools/libimagequant-$imagequant_version
if [ ! -f "$imagequant/libimagequant.c" ]; then
	mkdir -p "$tools/apt/lists/partial" "$tools/apt/archives/partial"
	. /etc/os-release
	echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian ${VERSION_CODENAME:-bookworm} main" \
		> "$tools/apt/sources.list"
	apt_options=(-o Dir::Etc::SourceList="$tools/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
		-o Dir::State::Lists="$tools/apt/lists" -o Dir::Cache::Archives="$tools/apt/archives"
		-o APT::Sandbox::User=root -qq)
	apt-get "${apt_options[@]}" update
	(cd "$tools" && apt-get "${apt_options[@]}" source --download-only libimagequant)
	tar -xzf "$tools"/libimagequant_*.orig.tar.gz -C "$tools"
	[ -f "$imagequant/libimagequant.c" ] || { echo "build-web: no libimagequant sources in $tools" >&2; exit 1; }
fi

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
	-DHG_IMAGEQUANT_SOURCE="$imagequant" -DHG_WEB_CODE_PAGE_TABLE="$table" \
	-DHG_WEB_SITE="$site" > /dev/null
cmake --build "$wasm_build" -j "$jobs"
mkdir -p "$site/vendor"
cp "$tools/node_modules/fflate/umd/index.js" "$site/vendor/fflate.js"
cp "$tools/node_modules/fflate/LICENSE" "$site/vendor/fflate.LICENSE"
cp "$imagequant/COPYRIGHT" "$site/vendor/libimagequant.COPYRIGHT"
echo "build-web: the page is in $site (serve it: python3 -m http.server -d $site)"
