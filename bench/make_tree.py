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
    """Unique contents cut from one random pool: an 8-byte serial number in front makes each unique.

    A content is kept as its recipe (serial, slices of the pool, bytes to flip), not as its bytes:
    a tree of a million files would not fit in memory otherwise. bytes_of() makes the bytes."""

    def __init__(self, rng):
        self.pool = rng.randbytes(8 * 1024 * 1024)
        self.serial = 0

    def unique(self, size, rng):
        self.serial += 1
        if size <= 8:
            return (self.serial, size, (), ())
        slices = []
        need = size - 8
        have = 0
        while have < need:
            start = rng.randrange(0, len(self.pool) - 4096)
            length = min(need - have, len(self.pool) - start)
            slices.append((start, length))
            have += length
        return (self.serial, size, tuple(slices), ())

    @staticmethod
    def flipped(recipe, offset):
        serial, size, slices, flips = recipe
        return (serial, size, slices, flips + (offset,))

    def bytes_of(self, recipe):
        serial, size, slices, flips = recipe
        head = serial.to_bytes(8, "little")
        if size <= 8:
            data = bytearray(head[:size])
        else:
            data = bytearray(head)
            for start, length in slices:
                data += self.pool[start:start + length]
        for offset in flips:
            data[offset] ^= 0xFF
        return bytes(data)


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
            data = content.unique(size, rng)
            # The copy differs in one byte, between the head (10000 bytes) and the second sample.
            plan.append(("data", data))
            plan.append(("data", Content.flipped(data, 10_300)))
        elif r < 0.116:
            plan.append(("link", content.unique(pick_size(rng), rng)))
        elif r < 0.118:
            plan.append(("empty", None))
        else:
            plan.append(("data", content.unique(pick_size(rng), rng)))
    plan = plan[: args.files]
    rng.shuffle(plan)

    written = 0
    for index, (kind, recipe) in enumerate(plan):
        data = content.bytes_of(recipe) if recipe else b""
        folder = os.path.join(args.root, folder_for(index))
        if index % FILES_PER_FOLDER == 0:
            os.makedirs(folder, exist_ok=True)
            # The folder's own file: no other folder can ever equal this one.
            with open(os.path.join(folder, "own.bin"), "wb") as f:
                f.write(content.bytes_of(content.unique(rng.randint(64, 512), rng)))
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
