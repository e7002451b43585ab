#!/usr/bin/env python3
"""Proves dupliqa-bench's groups against the bytes on disk and against jdupes' groups.

    check_real_tree.py ROOT DUPLIQA_OUTPUT JDUPES_OUTPUT IGNORE_LIST_PLIST

Both outputs are fdupes-style: one path per line, an empty line after each group. Paths are
bytes throughout: a name that is not valid UTF-8 must compare as the bytes it has on disk, so
nothing here decodes a path except to print it (surrogateescape gives back the same bytes).

Two checks, both must pass:
  1. Dupliqa's folder groups are expanded into the file groups they stand for, groups sharing a
     member are merged, and the result must be exactly jdupes' groups once the files Dupliqa
     leaves out on purpose are taken off jdupes' side.
  2. Every member of every Dupliqa group holds the same bytes (SHA-256); the members of a folder
     group hold the same relative paths with the same kinds of entries.
"""

import hashlib
import os
import plistlib
import pwd
import re
import stat
import sys

SHOWN_GROUPS = 20

# Outside packages and libraries the walk goes no deeper than this many levels below a root: a
# folder at this level is seen, its content is not.
DEEPEST_LEVEL = 26

TIME_MACHINE_MARKER = b"com.apple.timemachine.machineid.plist"


def text(path):
    return path.decode("utf-8", "surrogateescape")


def read_groups(path):
    """The groups of an fdupes-style output, each a list of paths (bytes) in the order printed."""
    groups, current = [], []
    with open(path, "rb") as f:
        for line in f:
            # Only the line's own newline goes: a name may end in "\r" or a space.
            line = line[:-1] if line.endswith(b"\n") else line
            if line:
                current.append(line)
            elif current:
                groups.append(current)
                current = []
    if current:
        groups.append(current)
    return groups


def kind_of(mode):
    if stat.S_ISDIR(mode):
        return "folder"
    if stat.S_ISREG(mode):
        return "file"
    if stat.S_ISLNK(mode):
        return "link"
    return "special"


def lstat_kind(path):
    try:
        return kind_of(os.lstat(path).st_mode)
    except OSError:
        return "missing"


def folder_entries(folder):
    """Relative path (bytes) -> (kind, size) for everything below folder; links are not followed."""
    entries = {}
    pending = [b""]
    while pending:
        relative = pending.pop()
        here = os.path.join(folder, relative) if relative else folder
        try:
            with os.scandir(here) as it:
                children = list(it)
        except OSError as error:
            entries[relative or b"."] = ("unreadable: %s" % error.strerror, 0)
            continue
        for child in children:
            path = os.path.join(relative, child.name) if relative else child.name
            try:
                status = child.stat(follow_symlinks=False)
            except OSError:
                entries[path] = ("missing", 0)
                continue
            kind = kind_of(status.st_mode)
            entries[path] = (kind, status.st_size)
            if kind == "folder":
                pending.append(path)
    return entries


_digests = {}


def sha256(path):
    if path not in _digests:
        digest = hashlib.sha256()
        try:
            with open(path, "rb") as f:
                while True:
                    chunk = f.read(1 << 20)
                    if not chunk:
                        break
                    digest.update(chunk)
            _digests[path] = digest.hexdigest()
        except OSError as error:
            _digests[path] = "unreadable (%s)" % error.strerror
    return _digests[path]


def merged(groups):
    """Groups that share a member become one (union-find); groups of fewer than two go."""
    parent = {}

    def find(x):
        root = x
        while parent[root] != root:
            root = parent[root]
        while parent[x] != root:
            parent[x], x = root, parent[x]
        return root

    for group in groups:
        for member in group:
            parent.setdefault(member, member)
        first = find(group[0])
        for member in group[1:]:
            other = find(member)
            if other != first:
                parent[other] = first
    sets = {}
    for member in parent:
        sets.setdefault(find(member), set()).add(member)
    return {frozenset(s) for s in sets.values() if len(s) >= 2}


class Exclusions:
    """The rules by which Dupliqa's walk leaves entries out, read from the bundled ignore list.

    A scan with private settings has the user lists as the bundled list holds them and no
    expression of the user's own. Every rule is tested on each entry below the root, folders
    included, because the walk skips an excluded folder together with its content.
    """

    def __init__(self, plist_path, root):
        with open(plist_path, "rb") as f:
            lists = plistlib.load(f)
        self.root = root.rstrip(b"/") or b"/"
        self.file_names = {name.lower() for name in lists.get("FileNames", [])}
        self.extensions = set()
        for group in lists.get("ExtentionsGroups", []):
            if group.get("Enabled"):
                self.extensions.update(extension.lower() for extension in group.get("Extentions", []))
        for record in lists.get("FilePathes", []) + lists.get("Directories", []):
            if record.get("Enabled"):
                raise SystemExit("the bundled ignore list now excludes paths; teach check_real_tree.py that rule")
        home = pwd.getpwuid(os.getuid()).pw_dir
        self.system_paths = []
        for record in lists.get("SystemPaths", []):
            value = record.get("Value", "")
            if value.startswith("~"):
                value = home + value[1:]
            if value:
                self.system_paths.append(value.lower().rstrip("/") or "/")
        pattern = lists.get("IgnoreRegexpString", "")
        self.expression = re.compile(pattern, re.IGNORECASE) if pattern else None

    @staticmethod
    def extension(name):
        # A leading dot never starts an extension: ".bashrc" and "..x" have none.
        dot = name.rfind(".")
        if dot < 0 or not name[:dot].strip("."):
            return ""
        return name[dot + 1:]

    @staticmethod
    def is_subpath(path, folder):
        if path == folder:
            return True
        if folder == "/":
            return path.startswith("/")
        return path.startswith(folder + "/")

    def rule_for_entry(self, path):
        """The rule that keeps the walk out of this one entry (a str path), or None."""
        lower = path.lower()
        name = lower.rsplit("/", 1)[-1]
        extension = self.extension(name)
        base = name[: -len(extension) - 1] if extension else name
        # Hidden names: a name starting with a dot (jdupes -A leaves these out as well).
        if base.startswith("."):
            return "hidden name"
        # Excluded file names ("Thumbs.db", "desktop.ini", ...): matched only on a name with an
        # extension, as the whole name or as the name without its extension.
        if extension and (base in self.file_names or name in self.file_names):
            return "excluded file name"
        # System locations ("/usr", "/proc", "~/.cache", ...).
        for folder in self.system_paths:
            if self.is_subpath(lower, folder):
                return "system location"
        # Excluded extensions: the enabled extension groups (partial downloads and the like).
        if extension and extension in self.extensions:
            return "excluded extension"
        # The exclusion expression (lost+found, trash folders).
        if self.expression and self.expression.search(lower):
            return "exclusion expression"
        return None

    def rule_for(self, path):
        """The rule by which Dupliqa leaves out this file (bytes path below the root), or None."""
        prefix = self.root if self.root.endswith(b"/") else self.root + b"/"
        if not path.startswith(prefix):
            return "outside the scanned root"
        components = path[len(prefix):].split(b"/")
        # Special files (FIFOs, sockets, devices): never read, so never a member.
        try:
            if not stat.S_ISREG(os.lstat(path).st_mode):
                return "special file"
        except OSError:
            pass  # gone since jdupes saw it: kept, so that it shows among the differences
        # The depth limit; inside a package or library the walk goes deeper, which this check does
        # not model: a tree with such a deep package shows its files as jdupes-only.
        if len(components) > DEEPEST_LEVEL:
            return "deeper than the walk goes"
        entry = self.root
        for index, component in enumerate(components):
            entry = entry + b"/" + component
            rule = self.rule_for_entry(text(entry))
            if rule:
                return rule
            # Time Machine backups: a folder holding the backup marker is not walked.
            if index < len(components) - 1 and os.path.lexists(os.path.join(entry, TIME_MACHINE_MARKER)):
                return "Time Machine backup"
        return None


def print_group(label, group):
    print(label)
    for path in sorted(group):
        print("    " + text(path))


def expand(dupliqa_groups):
    """Dupliqa's groups as file groups: each folder group gives one file group per relative path
    that is a non-empty regular file in its members. A group of anything else stays as printed, so
    that it shows among the differences (the content check says what is wrong with it)."""
    file_groups = []
    for group in dupliqa_groups:
        kinds = {lstat_kind(member) for member in group}
        if kinds == {"file"}:
            file_groups.append(group)
        elif kinds == {"folder"}:
            listings = [folder_entries(member) for member in group]
            relatives = set()
            for listing in listings:
                relatives.update(listing)
            for relative in sorted(relatives):
                files = [os.path.join(member, relative) for member, listing in zip(group, listings)
                         if listing.get(relative, ("", 0))[0] == "file" and listing[relative][1] > 0]
                if len(files) >= 2:
                    file_groups.append(files)
        else:
            file_groups.append(group)
    return file_groups


def verify_contents(dupliqa_groups):
    """Every way a Dupliqa group is not made of copies, as (what, group, details)."""
    mismatches = []
    for group in dupliqa_groups:
        kinds = [lstat_kind(member) for member in group]
        if set(kinds) == {"file"}:
            digests = [sha256(member) for member in group]
            if len(set(digests)) > 1:
                mismatches.append(("file group whose members hold different bytes", group,
                                   ["%s  %s" % (d, text(m)) for d, m in zip(digests, group)]))
        elif set(kinds) == {"folder"}:
            listings = [folder_entries(member) for member in group]
            shapes = [{relative: kind for relative, (kind, _) in listing.items()} for listing in listings]
            details = []
            for member, shape in zip(group[1:], shapes[1:]):
                for relative in sorted(set(shape) | set(shapes[0])):
                    mine, first = shape.get(relative, "absent"), shapes[0].get(relative, "absent")
                    if mine != first:
                        details.append("%s: %s in %s, %s in %s" % (text(relative), first, text(group[0]), mine,
                                                                   text(member)))
            if details:
                mismatches.append(("folder group whose members hold different entries", group, details))
                continue
            for relative in sorted(shapes[0]):
                if shapes[0][relative] != "file":
                    continue
                paths = [os.path.join(member, relative) for member in group]
                digests = [sha256(path) for path in paths]
                if len(set(digests)) > 1:
                    details.extend("%s  %s" % (d, text(p)) for d, p in zip(digests, paths))
            if details:
                mismatches.append(("folder group whose members hold different bytes", group, details))
        else:
            mismatches.append(("group that is not all files or all folders on disk", group,
                               ["%s: %s" % (kind, text(m)) for kind, m in zip(kinds, group)]))
    return mismatches


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    root, dupliqa_output, jdupes_output, plist_path = (os.fsencode(argument) for argument in sys.argv[1:])
    sys.stdout.reconfigure(errors="surrogateescape")

    dupliqa_raw = read_groups(dupliqa_output)
    jdupes_raw = read_groups(jdupes_output)

    ours = merged(expand(dupliqa_raw))

    exclusions = Exclusions(plist_path, root)
    left_out = {}
    kept = []
    for group in jdupes_raw:
        members = []
        for member in group:
            rule = exclusions.rule_for(member)
            if rule:
                left_out[rule] = left_out.get(rule, 0) + 1
            else:
                members.append(member)
        if members:
            kept.append(members)
    theirs = merged(kept)

    folder_groups = sum(1 for group in dupliqa_raw if lstat_kind(group[0]) == "folder")
    same = ours == theirs
    print("groups: dupliqa %d (%d of folders), expanded to %d groups of %d files; jdupes %d groups of %d files; %s"
          % (len(dupliqa_raw), folder_groups, len(ours), sum(map(len, ours)), len(theirs), sum(map(len, theirs)),
             "identical" if same else "DIFFERENT"))
    if left_out:
        print("left out of jdupes' side by Dupliqa's rules: "
              + ", ".join("%s %d" % (rule, count) for rule, count in sorted(left_out.items())))
    if not same:
        only_ours = sorted(ours - theirs, key=min)
        only_theirs = sorted(theirs - ours, key=min)
        print("%d groups only in dupliqa's, %d only in jdupes'" % (len(only_ours), len(only_theirs)))
        for group in only_ours[:SHOWN_GROUPS]:
            print_group("  only dupliqa:", group)
        for group in only_theirs[:SHOWN_GROUPS]:
            print_group("  only jdupes:", group)

    mismatches = verify_contents(dupliqa_raw)
    print("contents: %d dupliqa groups checked, %s" % (len(dupliqa_raw),
          "every member a copy" if not mismatches else "%d NOT COPIES" % len(mismatches)))
    for what, group, details in mismatches:
        print_group(what + ":", group)
        for detail in details:
            print("      " + detail)

    return 0 if same and not mismatches else 1


if __name__ == "__main__":
    sys.exit(main())
