#!/usr/bin/env bash
# Builds the libraries the Windows app links (libpng, libjpeg-turbo, libcurl with Schannel,
# libarchive with the compressors of tar archives, and libsodium) as static MinGW-w64 libraries from Debian's own source packages, with
# Debian's patches applied, into one prefix outside the clone. The prefix is named after the Debian
# versions, so later runs reuse it and a new Debian version builds a new one.
# Usage: scripts/windows-deps.sh [--where]   (prints the prefix on its last line; --where only that)
# MIRELUND_WINDOWS_DEPS_CACHE chooses the folder that holds the prefixes (default: ~/.cache/mirelund-windows-deps).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${MIRELUND_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mirelund-windows-deps}
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
host=x86_64-w64-mingw32
jobs=$(nproc)

# The source package and version of each library, read from the machine's own package lists.
binaries=(libpng16-16 libjpeg62-turbo libcurl4 liblzma5 libbz2-1.0 libzstd1 libarchive13 libsodium23
    libz-mingw-w64-dev)
declare -A source_of version_of
key=""
for b in "${binaries[@]}"; do
    info=$(apt-cache show --no-all-versions "$b")
    version=$(sed -n 's/^Version: //p' <<< "$info" | head -n1)
    source=$(sed -n 's/^Source: //p' <<< "$info" | head -n1)
    [[ -n $source ]] || source=$b
    if [[ $source =~ ^([^ ]+)\ \((.+)\)$ ]]; then
        source=${BASH_REMATCH[1]}
        version=${BASH_REMATCH[2]}
    fi
    source_of[$b]=$source
    version_of[$b]=$version
    key+="${source}_${version},"
done
# The recipe below is part of the key too: raise its number when a change to it should build anew.
recipe=4
key+="recipe $recipe,$(sha256sum "$toolchain" | cut -c1-12)"
prefix="$cache/$(sha256sum <<< "$key" | cut -c1-16)"

if [[ ${1:-} == --where || -f $prefix/.complete ]]; then
    echo "$prefix"
    exit 0
fi

echo "Building the Windows libraries into $prefix (about ten minutes on two cores)" >&2
work=$(mktemp -d "${TMPDIR:-/tmp}/mirelund-windows-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix"

# A private apt state with deb-src entries made from the machine's own sources, so the system's apt
# configuration stays as it is.
apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/etc"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    case $f in
        *.sources) sed -E 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/etc/$(basename "$f")" ;;
        *) sed -nE 's/^deb (.*)/deb-src \1/p' "$f" > "$apt_dir/etc/$(basename "$f")" ;;
    esac
done
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/etc"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "Dir::State::status=/var/lib/dpkg/status" -o "Debug::NoLocking=1")
apt-get "${apt_opts[@]}" update -q >&2 || true

fetch() # binary package: fetches and unpacks its source, with Debian's patches, and prints the folder
{
    local source=${source_of[$1]} wanted=${version_of[$1]} version dsc
    # The wanted version first; when its files cannot be fetched (seen with the security suite),
    # the newest version that can, which the VERSIONS file then names.
    local versions
    versions=$( (echo "$wanted"
        apt-cache "${apt_opts[@]}" showsrc "$source" | sed -n 's/^Version: //p' | sort -rV) | awk '!seen[$0]++')
    for version in $versions; do
        rm -rf "$work/src/$1"
        mkdir -p "$work/src/$1"
        if (cd "$work/src/$1" && apt-get "${apt_opts[@]}" source -q --download-only "$source=$version" >&2); then
            dsc=$(ls "$work/src/$1"/*.dsc)
            dpkg-source --no-check -x "$dsc" "$work/src/$1/tree" >&2 || return 1
            echo "$source $version (wanted $wanted)" >> "$work/built"
            echo "$work/src/$1/tree"
            return 0
        fi
        echo "Could not fetch $source $version; trying an older one." >&2
    done
    echo "No source of $source could be fetched." >&2
    return 1
}

cmake_build() # source folder, then options
{
    local src=$1
    shift
    cmake -S "$src" -B "$src/build" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix;/usr/$host" -DBUILD_SHARED_LIBS=OFF "$@" >&2
    cmake --build "$src/build" -j"$jobs" >&2
    cmake --install "$src/build" >&2
}

# zlib comes built from Debian's libz-mingw-w64-dev, in the toolchain's own folder.

src=$(fetch libpng16-16) || exit 1
cmake_build "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF

src=$(fetch libjpeg62-turbo) || exit 1
cmake_build "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
# JUCE reads libjpeg's internals (JPEG_INTERNALS), which the install leaves out.
cp "$src/jpegint.h" "$prefix/include/"

src=$(fetch libcurl4) || exit 1
cmake_build "$src" -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
    -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DENABLE_MANUAL=OFF -DCURL_STATICLIB=ON \
    -DHTTP_ONLY=ON -DCURL_USE_LIBPSL=OFF -DCURL_ZLIB=ON -DZLIB_LIBRARY=/usr/$host/lib/libz.a \
    -DZLIB_INCLUDE_DIR=/usr/$host/include

# The compressors a tar archive may come in: xz, bzip2 and zstd (gzip is zlib's).
src=$(fetch liblzma5) || exit 1
cmake_build "$src" -DCMAKE_C_FLAGS=-DLZMA_API_STATIC
src=$(fetch libbz2-1.0) || exit 1
# bzip2 builds with a plain makefile for its own system only: its library is its six sources.
(cd "$src" && for c in blocksort huffman crctable randtable compress decompress bzlib; do
    $host-gcc -O2 -D_FILE_OFFSET_BITS=64 -c "$c.c" -o "$c.o" >&2 || exit 1
done && $host-ar rcs "$prefix/lib/libbz2.a" blocksort.o huffman.o crctable.o randtable.o compress.o \
    decompress.o bzlib.o && cp bzlib.h "$prefix/include/")
src=$(fetch libzstd1) || exit 1
cmake_build "$src/build/cmake" -DZSTD_BUILD_PROGRAMS=OFF -DZSTD_BUILD_SHARED=OFF -DZSTD_BUILD_STATIC=ON \
    -DZSTD_BUILD_TESTS=OFF -DZSTD_LEGACY_SUPPORT=OFF -DZSTD_MULTITHREAD_SUPPORT=OFF

src=$(fetch libarchive13) || exit 1
# libarchive's configure runs test programs: Wine runs them. liblzma is linked statically.
cmake_build "$src" -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/lib/wine/wine64 -DENABLE_TEST=OFF \
    -DCMAKE_C_FLAGS=-DLZMA_API_STATIC \
    -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_OPENSSL=OFF -DENABLE_NETTLE=OFF \
    -DENABLE_LZMA=ON -DENABLE_ZSTD=ON -DENABLE_LZ4=OFF -DENABLE_BZip2=ON -DENABLE_LIBXML2=OFF \
    -DENABLE_EXPAT=OFF -DENABLE_ICONV=OFF -DENABLE_CNG=OFF -DENABLE_ACL=OFF -DENABLE_XATTR=OFF \
    -DENABLE_LIBB2=OFF -DENABLE_PCREPOSIX=OFF -DENABLE_WERROR=OFF -DZLIB_LIBRARY=/usr/$host/lib/libz.a \
    -DZLIB_INCLUDE_DIR=/usr/$host/include -DLIBLZMA_LIBRARY="$prefix/lib/liblzma.a" \
    -DLIBLZMA_INCLUDE_DIR="$prefix/include" -DBZIP2_LIBRARY_RELEASE="$prefix/lib/libbz2.a" \
    -DBZIP2_INCLUDE_DIR="$prefix/include" -DZSTD_LIBRARY="$prefix/lib/libzstd.a" -DZSTD_INCLUDE_DIR="$prefix/include"
# A libarchive that cannot read every compressor of a tar is no use: it would be found out only
# when a vendor's archive is refused.
grep -q '#define HAVE_LZMA_H 1' "$src/build/config.h" && grep -q '#define HAVE_BZLIB_H 1' "$src/build/config.h" \
    && grep -q '#define HAVE_ZSTD_H 1' "$src/build/config.h" || { echo "libarchive was built without a compressor" >&2; exit 1; }
# Only the static library is wanted.
rm -f "$prefix/lib/libarchive.dll.a" "$prefix/bin/libarchive.dll"

src=$(fetch libsodium23) || exit 1
# The release tarball carries no configure; without it, thread-local storage falls back to one
# random state shared by every thread.
(cd "$src" && autoreconf -fi >&2 && ./configure --host=$host --prefix="$prefix" --disable-shared \
    --enable-static --disable-pie >&2 && make -j"$jobs" >&2 && make install >&2)

# The versions built, for the README's list and for whoever looks.
cp "$work/built" "$prefix/VERSIONS"
touch "$prefix/.complete"
echo "$prefix"
