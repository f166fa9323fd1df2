#!/bin/bash
# Runs one compile of the build through ccache so that another clone of the same commit, in another
# folder of this machine, finds the objects this one made.
#
#   compile-with-cache.sh <source folder> <compiler> <arguments>...
#
# Paths under the source folder are hashed relative to it and the compile folder is left out. Two
# things stand in the way of precompiled headers, which Clang's precompiled files name by their
# absolute folder:
# - A precompiled header is made by the compiler itself, never taken from the cache: one made in
#   another clone would send every unit compiled with it to that clone's headers. Beside it goes a
#   checksum of what it was made from, paths relative to the source folder, which ccache hashes in
#   place of the file itself.
# - A unit that uses one names it by `-include <header>` alone, a path ccache rewrites relative to
#   the source folder; the compiler then finds `<header>.pch` beside the header by itself. The form
#   CMake writes passes both paths behind -Xclang, which ccache hashes as they stand.
# CCACHE_DISABLE=1 in the environment turns the cache off.
set -euo pipefail

source_dir=$1
shift

export CCACHE_BASEDIR="$source_dir"
export CCACHE_NOHASHDIR=1
export CCACHE_PCH_EXTSUM=1
export CCACHE_DEPEND=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

makes_precompiled_header=0
output=
depfile=
arguments=()
while (($#)); do
    if [[ $1 == -Xclang && $# -ge 8 && $2 == -include-pch && $3 == -Xclang && $5 == -Xclang
          && $6 == -include && $7 == -Xclang && $4 == "$8.pch" ]]; then
        arguments+=(-include "$8")
        shift 8
        continue
    fi
    case $1 in
        -emit-pch) makes_precompiled_header=1 ;;
        -o) output=${2-} ;;
        -MF) depfile=${2-} ;;
    esac
    arguments+=("$1")
    shift
done

if ((!makes_precompiled_header)); then
    if command -v ccache >/dev/null; then
        exec ccache "${arguments[@]}"
    fi
    exec "${arguments[@]}"
fi

# The checksum goes before the header is made, so that a failed compile leaves none behind that
# would name the old header's contents.
rm -f "$output.sum"
"${arguments[@]}"
if [[ -z $depfile || ! -f $depfile ]]; then
    exit 0 # ccache hashes the precompiled file itself, which only this folder's build finds again
fi

# The compile folder first: it may lie inside the source folder, and its name must not count either.
relative() {
    sed -e "s|$PWD/|@build/|g" -e "s|$PWD\$|@build|" -e "s|$source_dir/|@/|g" -e "s|$source_dir\$|@|"
}
{
    printf '%s\n' "${arguments[@]}" | grep -v -x -F -e "$output" -e "$depfile" | relative
    # The depfile lists the target, then every file read, split over lines ending in a backslash.
    sed -e 's/\\$//' "$depfile" | tr -s ' \t' '\n\n' | tail -n +2 | grep -v '^$' \
        | while IFS= read -r file; do sha256sum "$file"; done | relative
} | sha256sum | cut -d' ' -f1 > "$output.sum.new"
mv "$output.sum.new" "$output.sum"
