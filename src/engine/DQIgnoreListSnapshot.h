#pragma once

#include "engine/DQScanForbiddenReason.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

class DQFolderListing;

// The exclusion rules of one scan, frozen when the scan is prepared.
//
// The user may edit the lists in the preferences window while a scan walks, and a stopped scan may
// still be winding down when the next one starts; each scan therefore asks its own snapshot, never
// the live lists, so nothing the main thread does can change what a running walk sees. A snapshot
// never changes after it is built and may be asked from any thread.
class DQIgnoreListSnapshot
{
public:
    // Everything a snapshot is built from, copied out of DQIgnoreList under its lock.
    struct Sources
    {
        QVariantList excludePathsList;        // "Directories" path records
        QVariantList excludeFilesList;        // "FilePathes" path records
        QVariantList excludeExtentionsGroups; // "ExtentionsGroups" records
        QStringList systemPaths;              // from a volume's root, or beginning with "~"
        QStringList fileNames;
        QStringList bundleFiles;
        QStringList unremovableExtentions;
        QStringList unremovableFolders; // "~" already replaced
        QString regexPattern;           // empty: no expression rule
        QString userLibraryPathLowercase;
        // The mount point holding a path; system locations are repeated under it.
        std::function<QString(const QString &path)> volumePathForPath;
    };

    // Copies the enabled entries of the lists, then adds the system locations and user-excluded
    // folders that concern each root (a root holding them, or lying inside them).
    DQIgnoreListSnapshot(const Sources &sources, const QStringList &rootPaths);
    ~DQIgnoreListSnapshot();

    DQIgnoreListSnapshot(const DQIgnoreListSnapshot &) = delete;
    DQIgnoreListSnapshot &operator=(const DQIgnoreListSnapshot &) = delete;

    // Whether the walk must skip the path, and why. rootType is the node type of the folder holding
    // the path (0 for a scan root); ignoreLibrary passes over the exclusion of the user's Library
    // folder (a root that the scan added on purpose below it).
    DQScanForbiddenReason isPathForbiddenToScan(const QString &path, int rootType, bool ignoreLibrary) const;

    // What the walk knows of the folder holding an entry: its path lower-cased, and how long the
    // path is as written (the entry's path begins with it). folderContext() adds what the rules
    // make of the folder itself, so that its files are judged by their names alone.
    struct FolderContext
    {
        QString lowerCasePath;
        qsizetype pathLength = 0;
        bool prepared = false;      // the two below are known
        bool ignoreLibrary = false; // what they were worked out for
        // The first excluded path that holds the folder (and so everything in it); -1 for none.
        qsizetype holdingExclusion = -1;
        // The folder's path settles the expression's pre-test for its entries; if not, a name
        // beginning with one of expressionNameStarts completes a text (see preparePretest).
        bool pretestDecided = true;
        std::vector<QString> expressionNameStarts;
    };
    FolderContext folderContext(QString lowerCasePath, qsizetype pathLength, bool ignoreLibrary) const;

    // The same answer for an entry the walk meets, at the cost of its own name: only the part of
    // the path below folder (null for a walk's first entry) is lower-cased, and only a folder can
    // hold a backup's marker. The lower-cased path goes to *lowerCasePath when it is given, for
    // the entry's own children. listing, when given, holds the names in the folder at path and
    // answers the question for the marker.
    DQScanForbiddenReason isEntryForbiddenToScan(const QString &path, const FolderContext *folder, bool isFolder,
                                                 int rootType, bool ignoreLibrary, QString *lowerCasePath = nullptr,
                                                 const DQFolderListing *listing = nullptr) const;
    // The same answer for an entry that is no folder, named name inside folder, without its path:
    // the path is put together only for an exclusion expression.
    DQScanForbiddenReason isFileEntryForbiddenToScan(const QString &name, const FolderContext &folder, int rootType,
                                                     bool ignoreLibrary) const;

    // Whether the folder shows as one item (packages, applications, folders marked by a bundle
    // file). The folder's node type goes to *type when it is given. listing, when given, holds the
    // names in the folder and answers the questions for the marker files; status, when given, is
    // the folder's own, links not followed.
    bool isPathContentHidden(const QString &path, int *type = nullptr, const DQFolderListing *listing = nullptr,
                             const struct stat *status = nullptr) const;

    // Whether a folder keeps its content: its extension is one of the unremovable extensions.
    bool isPathContentForbiddenToRemove(const QString &path) const;
    // Whether the folder itself may never be removed (exact path).
    bool isFolderForbiddenToRemove(const QString &path) const;

    bool hasAdditionalRegex() const;

    // The prepared lists, for the log and for tests.
    const QStringList &currentPathsToExclude() const { return m_currentPathsToExclude; }
    const QStringList &currentExtentionsToExclude() const { return m_currentExtentionsToExclude; }
    const QStringList &currentFilesToExclude() const { return m_currentFilesToExclude; }
    // Positions in currentPathsToExclude() that hold system locations.
    const QList<qsizetype> &currentSystemPathsIndices() const { return m_currentSystemPathsIndices; }
    QString description() const;

private:
    struct Expression;

    void addExcludePathWithRoot(const QString &rootPath, const Sources &sources);
    void appendPathToExclude(const QString &lowerCasePath, bool isSystemPath);
    bool matchesAdditionalRegex(const QString &lowerCasePath) const;
    // The first excluded path that holds the path (lower-cased), skipping the user's Library
    // folder when ignoreLibrary; -1 for none.
    qsizetype firstHoldingExclusion(const QString &lowerCasePath, bool ignoreLibrary) const;
    DQScanForbiddenReason exclusionReason(qsizetype index) const;
    // The rules on the entry's name alone: a hidden name, an excluded file name.
    DQScanForbiddenReason nameReason(QStringView name, QStringView extension, QStringView baseName) const;
    // False when the expression cannot match the path of the entry named lowerName in the folder.
    // Only with an expression.
    bool mayMatchInFolder(const FolderContext &folder, const QString &lowerName) const;
    // Whether the folder's own path settles the expression's pre-test for every entry in it: it
    // holds one of the texts, or the pre-test does not apply. Otherwise the beginnings of names
    // that complete a text begun at the end of the folder's path go to nameStarts.
    bool preparePretest(const QString &folderPath, std::vector<QString> *nameStarts) const;

    QStringList m_currentPathsToExclude;
    QList<qsizetype> m_currentSystemPathsIndices;
    QStringList m_currentExtentionsToExclude;
    QStringList m_currentFilesToExclude;
    QStringList m_bundleFiles;
    std::vector<std::string> m_nativeBundleFiles; // as the folder listings are asked for them
    // m_currentPathsToExclude as a path compares to them: without slashes at the end.
    QStringList m_trimmedPathsToExclude;
    QStringList m_unremovableExtentions;
    QStringList m_unremovableFolders;
    QString m_userLibraryPathLowercase;
    std::unique_ptr<const Expression> m_expression; // null: no expression rule for this scan
    mutable std::atomic<bool> m_timeOutLogged{false};
};
