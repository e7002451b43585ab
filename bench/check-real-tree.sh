#!/usr/bin/env bash
# Scans a real tree with Dupliqa's headless bench and with jdupes, then proves our groups against
# the bytes on disk: folder groups expanded into the file groups they stand for must equal jdupes'
# groups, and every member of every group must hold the same bytes (bench/check_real_tree.py).
#
#   bench/check-real-tree.sh [--tree DIR] [--build DIR]
#
# Without --tree, /usr/share/{doc,icons,locale,mime} (those there are) are copied with plain
# `cp -r` into a fresh temporary folder, so no hard link survives and the tree lies outside the
# system locations a scan refuses. Exits 77 when there is nothing to copy. A tree given with
# --tree that holds hard links may differ for that reason alone: jdupes never pairs two names of
# one file.
set -euo pipefail
cd "$(dirname "$0")/.."

tree=""
build=build/release
while [ $# -gt 0 ]; do
    case "$1" in
        --tree) tree="$2"; shift 2 ;;
        --build) build="$2"; shift 2 ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -z "$tree" ]; then
    sources=()
    for name in doc icons locale mime; do
        [ -d "/usr/share/$name" ] && sources+=("/usr/share/$name")
    done
    if [ ${#sources[@]} -eq 0 ]; then
        echo "none of /usr/share/{doc,icons,locale,mime} exists: nothing to check" >&2
        exit 77
    fi
    tree="$work/tree"
    mkdir "$tree"
    # Unreadable entries of the system tree are left behind; both finders see the same copy.
    cp -r "${sources[@]}" "$tree/" 2>/dev/null || true
fi
# One spelling of the root for both finders and for the comparison of their paths.
tree=$(realpath "$tree")

if ! command -v jdupes >/dev/null; then
    sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq jdupes >/dev/null
fi

if [ "$build" = build/release ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target dupliqa-bench >/dev/null
fi
bench="$build/bench/dupliqa-bench"

if ! "$bench" "$tree" >"$work/dupliqa.out" 2>"$work/dupliqa.err"; then
    echo "dupliqa-bench failed on $tree:" >&2
    cat "$work/dupliqa.err" >&2
    exit 1
fi
# -A leaves out hidden names, as Dupliqa's walk does; the helper leaves out Dupliqa's other rules.
jdupes -r -A -q "$tree" >"$work/jdupes.out"

python3 bench/check_real_tree.py "$tree" "$work/dupliqa.out" "$work/jdupes.out" resources/plists/IgnoreList.plist
