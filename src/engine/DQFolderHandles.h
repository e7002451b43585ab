#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class DQFile;

// Open descriptors of the folders that scanned files lie in, so that the readers open a file by
// its name relative to its folder instead of having the system walk its whole path every time.
// The files of one folder are spread over many size buckets, and the buckets of a scan are
// analysed one after the other, so a folder is asked for again and again over a scan.
//
// A folder is opened once, by its path, without following a link at the end of it, and kept only
// when it is still the folder the walk read (device and inode of its node, while the tree still
// holds that node). What guards the reading is the file's own check, though: a file opened beside
// a folder is read only when it is the file the walk recorded (see DQRegularFile::open), wherever
// its folder lies by now. The descriptors are few next to the process's limit (raised toward its
// hard limit once, see defaultBudget()): past the budget a folder not used for the longest while
// is let go (in clock order, a close guess at the least recently used one that costs a hit no
// write). Every descriptor closes with the set.
//
// Any thread; the lock is split by folder, so readers of different folders rarely meet.
class DQFolderHandles
{
public:
    // At most budget folders are kept open at once (0: none, every file is then opened by its
    // path).
    explicit DQFolderHandles(size_t budget = defaultBudget());
    ~DQFolderHandles();
    DQFolderHandles(const DQFolderHandles &) = delete;
    DQFolderHandles &operator=(const DQFolderHandles &) = delete;

    // The set the readers share while any of its holders lives, made when none does: the bucket
    // analyses of a scan overlap, so each folder is opened once for the whole scan and everything
    // is closed once the last analysis is gone.
    static std::shared_ptr<DQFolderHandles> shared();

    // A quarter of the limit on open descriptors, at most 16384, so the files opened beside the
    // folders always find room. The first call raises the soft limit toward the hard one when it
    // is lower than that asks (the program never uses select(), which cannot see past 1024).
    static size_t defaultBudget();
    static constexpr size_t maxBudget = 16384;

    // Opens name (the native bytes of file's name) with flags in the folder the walk found file
    // in: the new descriptor, or -1 with errno set. Nothing when there is no descriptor for that
    // folder: the file was not filed beside a folder path, its folder cannot be opened or is known
    // to be no longer the one the walk read, or the budget is 0; the file is then to be opened by
    // its path. A folder is never closed while an open beside it goes on; the open itself runs
    // outside the lock, so the readers of one folder do not wait for each other.
    std::optional<int> openBeside(const DQFile &file, const char *name, int flags);

    // How many folders are kept now (failed ones included: they are not tried again).
    size_t heldCount() const;
    // Whether the folder of file is kept open now.
    bool holdsFolderOf(const DQFile &file) const;

private:
    struct Shard;
    Shard &shardOf(const void *folder) const;

    std::vector<std::unique_ptr<Shard>> m_shards;
};
