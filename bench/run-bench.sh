#!/usr/bin/env bash
# Scans a deterministic tree with Dupliqa's headless bench and with jdupes, rmlint and fdupes,
# checks that our groups are exactly jdupes' groups, and prints wall time, CPU time (user + system)
# and peak memory, with our ratios to jdupes.
#
#   bench/run-bench.sh [--files N] [--tree DIR] [--build DIR] [--rounds R]
#
# The tree is made once per (files, seed) and kept for later runs. Every tool runs once to warm
# the page cache before the measured runs. Dupliqa and jdupes are measured R times (default 1),
# taking turns, and their medians are printed: the machine's speed drifts between runs, so a ratio
# is only as good as the runs it pairs.
set -euo pipefail
cd "$(dirname "$0")/.."

files=200000
tree=""
build=build/release
rounds=1
while [ $# -gt 0 ]; do
    case "$1" in
        --files) files="$2"; shift 2 ;;
        --tree) tree="$2"; shift 2 ;;
        --build) build="$2"; shift 2 ;;
        --rounds) rounds="$2"; shift 2 ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
tree=${tree:-/tmp/dupliqa-bench-tree-$files}

missing=()
for tool in jdupes rmlint fdupes; do command -v "$tool" >/dev/null || missing+=("$tool"); done
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
    sudo=(); [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# .complete records the file count the tree was made for: a tree made for another count is made anew.
if [ "$(cat "$tree/.complete" 2>/dev/null)" != "$files" ]; then
    python3 bench/make_tree.py "$tree" --files "$files"
    echo "$files" > "$tree/.complete"
fi

if [ "$build" = build/release ]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target dupliqa-bench >/dev/null
fi
bench="$build/bench/dupliqa-bench"

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# measure NAME CMD...: runs CMD once more, keeps its output and adds "seconds kilobytes user system"
# to $out/NAME.time. warm CMD...: runs CMD once, for the page cache.
warm() { "$@" >/dev/null 2>&1 || true; }
measure() {
    local name="$1"; shift
    /usr/bin/time -f "%e %M %U %S" -a -o "$out/$name.time" "$@" >"$out/$name.out" 2>"$out/$name.err" || true
}

warm "$bench" "$tree"
warm jdupes -r -q "$tree"
warm rmlint -o fdupes:stdout -T df "$tree"
warm fdupes -r -q "$tree"
for round in $(seq "$rounds"); do
    measure dupliqa "$bench" "$tree"
    measure jdupes jdupes -r -q "$tree"
done
measure rmlint rmlint -o fdupes:stdout -T df "$tree"
measure fdupes fdupes -r -q "$tree"
# The idle process: our bench with nothing to scan, for the memory baseline.
empty=$(mktemp -d)
/usr/bin/time -f "%e %M %U %S" -o "$out/idle.time" "$bench" "$empty" >/dev/null 2>&1 || true
rmdir "$empty"

python3 - "$out" "$files" <<'PY'
import sys, os, statistics
out, files = sys.argv[1], int(sys.argv[2])

def groups(name):
    result, current = set(), []
    with open(os.path.join(out, name + ".out"), errors="surrogateescape") as f:
        for line in f:
            line = line.rstrip("\n")
            if line:
                current.append(line)
            elif current:
                result.add(frozenset(current)); current = []
    if current:
        result.add(frozenset(current))
    return result

def timing(name):
    """Medians of the runs: wall seconds, peak kilobytes, CPU seconds (user + system)."""
    runs = []
    with open(os.path.join(out, name + ".time")) as f:
        for line in f:
            fields = line.split()
            # /usr/bin/time writes a line of its own before the figures when the command fails.
            if len(fields) == 4 and all(x.replace(".", "", 1).isdigit() for x in fields):
                wall, kb, user, system = fields
                runs.append((float(wall), int(kb), float(user) + float(system)))
    if not runs:
        return float("nan"), 0, float("nan")
    return tuple(statistics.median(run[i] for run in runs) for i in range(3))

ours, theirs = groups("dupliqa"), groups("jdupes")
same = ours == theirs
print("groups: dupliqa %d, jdupes %d, %s" % (len(ours), len(theirs), "identical" if same else "DIFFERENT"))
if not same:
    for g in list(ours - theirs)[:5]:
        print("  only dupliqa:", sorted(g))
    for g in list(theirs - ours)[:5]:
        print("  only jdupes: ", sorted(g))
idle_s, idle_kb, _ = timing("idle")
ds, dkb, dcpu = timing("dupliqa")
print("%-8s %8s %8s %10s" % ("tool", "wall s", "CPU s", "peak MB"))
for name in ("dupliqa", "jdupes", "rmlint", "fdupes"):
    s, kb, cpu = timing(name)
    print("%-8s %8.2f %8.2f %10.1f" % (name, s, cpu, kb / 1024))
js, jkb, jcpu = timing("jdupes")
print("dupliqa / jdupes wall time: %.2f" % (ds / js if js > 0 else float("nan")))
print("dupliqa / jdupes CPU time: %.2f" % (dcpu / jcpu if jcpu > 0 else float("nan")))
print("dupliqa peak memory above idle: %.0f bytes per file" % ((dkb - idle_kb) * 1024 / files))
with open(os.path.join(out, "dupliqa.err")) as f:
    sys.stderr.write(f.read()[-2000:])
sys.exit(0 if same else 1)
PY
