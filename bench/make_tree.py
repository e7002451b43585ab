#!/usr/bin/env python3
"""Builds a deterministic tree for the duplicate-finder benchmark.

The tree holds FILES files of mixed sizes, about 30 % of them in duplicate sets of 2 to 5 copies,
plus the cases a careless finder gets wrong:
  * pairs of large files (>= 500000 bytes) of one size that differ only between the sampled ranges,
  * hard links of files that have no other copy (one file on disk: never a duplicate group),
  * empty files,
and no duplicate folders (every folder holds one file found nowhere else), so the groups can be
compared with those of tools that know nothing of folders.

Usage: make_tree.py ROOT [--files N] [--seed S]
"""
import argparse
import os
import random
import shutil
import sys

FILES_PER_FOLDER = 50
FOLDERS_PER_LEVEL = 20


def pick_size(rng):
    r = rng.random()
    if r < 0.88:
        return rng.randint(256, 12 * 1024)
    if r < 0.99:
        return rng.randint(12 * 1024, 96 * 1024)
    if r < 0.999:
        return rng.randint(96 * 1024, 768 * 1024)
    return rng.randint(768 * 1024, 3 * 1024 * 1024)


class Content:
    """Unique contents cut from one random pool: an 8-byte serial number in front makes each unique."""

    def __init__(self, rng):
        self.pool = rng.randbytes(8 * 1024 * 1024)
        self.serial = 0

    def unique(self, size, rng):
        self.serial += 1
        head = self.serial.to_bytes(8, "little")
        if size <= 8:
            return head[:size]
        body = bytearray()
        need = size - 8
        while len(body) < need:
            start = rng.randrange(0, len(self.pool) - 4096)
            body += self.pool[start:start + min(need - len(body), len(self.pool) - start)]
        return head + bytes(body[:need])


def folder_for(index):
    folder = index // FILES_PER_FOLDER
    a = folder // (FOLDERS_PER_LEVEL * FOLDERS_PER_LEVEL)
    b = (folder // FOLDERS_PER_LEVEL) % FOLDERS_PER_LEVEL
    c = folder % FOLDERS_PER_LEVEL
    return os.path.join("d%03d" % a, "e%02d" % b, "f%02d" % c)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--files", type=int, default=200_000)
    parser.add_argument("--seed", type=int, default=20261218)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    content = Content(rng)
    if os.path.exists(args.root):
        shutil.rmtree(args.root)
    os.makedirs(args.root)

    # Plan every file first: (kind, payload) where kind is "data", "link" or "empty".
    plan = []
    while len(plan) < args.files:
        r = rng.random()
        if r < 0.11:  # a duplicate set of 2 to 5 copies: about 30 % of all files
            data = content.unique(pick_size(rng), rng)
            plan.extend(("data", data) for _ in range(rng.randint(2, 5)))
        elif r < 0.114:  # a large pair that differs only between the samples
            size = rng.randint(500_000, 1_500_000)
            data = bytearray(content.unique(size, rng))
            other = bytearray(data)
            other[10_300] ^= 0xFF  # between the head (10000 bytes) and the second sample
            plan.append(("data", bytes(data)))
            plan.append(("data", bytes(other)))
        elif r < 0.116:
            plan.append(("link", content.unique(pick_size(rng), rng)))
        elif r < 0.118:
            plan.append(("empty", b""))
        else:
            plan.append(("data", content.unique(pick_size(rng), rng)))
    plan = plan[: args.files]
    rng.shuffle(plan)

    written = 0
    for index, (kind, data) in enumerate(plan):
        folder = os.path.join(args.root, folder_for(index))
        if index % FILES_PER_FOLDER == 0:
            os.makedirs(folder, exist_ok=True)
            # The folder's own file: no other folder can ever equal this one.
            with open(os.path.join(folder, "own.bin"), "wb") as f:
                f.write(content.unique(rng.randint(64, 512), rng))
        path = os.path.join(folder, "file%06d.bin" % index)
        with open(path, "wb") as f:
            f.write(data)
        written += len(data)
        if kind == "link":
            os.link(path, os.path.join(folder, "link%06d.bin" % index))
    print("tree: %d files (+ links and folder files), %.1f MB in %s" % (args.files, written / 1e6, args.root),
          file=sys.stderr)


if __name__ == "__main__":
    main()
