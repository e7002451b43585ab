#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class DQFile;
class DQFolderHandles;
class DQNode;
class DQRegularFile;
class DQSignature;

// Whether two files hold the same content, byte for byte. A file is only ever offered for removal
// as a copy of another when every byte agrees: the signatures (DQSignature) are the cheap filter
// that tells most files apart, and the pairs they let through are confirmed by streaming both
// files side by side in fixed-size chunks, so memory stays bounded whatever the file size.
//
// Everything here runs on the scan's worker thread. Any failure to read (a vanished, shrunk,
// unreadable or non-regular file) answers "not equal"; so does a file whose current size is no
// longer the size the walk recorded, and any comparison that was asked to stop.
class DQContentComparison
{
public:
    using StopCheck = std::function<bool()>;

    // Both paths name regular files (no symbolic link in the last component) whose current size is
    // size, and their first size bytes agree. shouldStop is asked before every chunk.
    static bool filesHaveEqualContent(const QString &pathA, const QString &pathB, quint64 size,
                                      const StopCheck &shouldStop = {});
    // The same on files already open; two empty files agree.
    static bool filesHaveEqualContent(const DQRegularFile &a, const DQRegularFile &b, quint64 size,
                                      const StopCheck &shouldStop = {});

    // The file test: other is exactly the same class as file (never a file against a folder), has
    // another path and, except for applications, the same recorded size, not 0; the signatures are
    // equal (made on demand and kept on the nodes); then every byte agrees. Applications are
    // compared by their information file alone. Stops when file's delegate says the scan stopped.
    //
    // Two nodes with the same valid file identity are one file on disk reached twice (hard links,
    // or the same folder scanned twice): their content is trivially equal, so this answers true
    // without reading. They are not two copies, though: whoever builds groups must treat such
    // members as one copy, since removing one frees nothing and removing all loses the file.
    static bool fileIsDuplicateOf(const DQFile &file, const DQNode &other);
    static bool fileIsDuplicateOf(const DQFile &file, const DQNode &other, const StopCheck &shouldStop);

    // What a caller already holds of a file's content, so that the test need not open it again:
    // every byte of it, read through a handle whose fstat found the recorded size (a file changed
    // since fails the scan's entry check later anyway), or a handle opened with openContent().
    struct Held
    {
        const QByteArray *bytes = nullptr;
        const DQRegularFile *file = nullptr;
    };
    // The file test with what is held of either side: two held byte arrays are compared as they
    // are; otherwise each side is read through its handle, or opened (beside its folder's
    // descriptor from folders, when given).
    static bool fileIsDuplicateOf(const DQFile &file, const DQNode &other, const StopCheck &shouldStop,
                                  const Held &mine, const Held &theirs, DQFolderHandles *folders = nullptr);
    // Opens the file a signature of the node at nodePath was read from, the same way it was read.
    static bool openContent(DQRegularFile &file, const QString &nodePath, const DQSignature &signature);
    // The same for a walked node: only the file the walk recorded for it is opened (see
    // DQRegularFile::open); folders may be null.
    static bool openContent(DQRegularFile &file, const DQNode &node, const DQSignature &signature,
                            DQFolderHandles *folders);

    // Asks the node's delegate whether the scan stopped; never stops for a node without one.
    static StopCheck stopCheckFor(const DQNode &node);
};
