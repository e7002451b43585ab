/*
 * Puts DQGroup through its public calls: files are made in memory, joined into groups, and the
 * figures, marks, paths and orders that the group reports are compared with what is expected.
 * NoticeLog records change notices, so tests can check their order and thread as well as the
 * values. Expected paths come from tables or from pathsFromComponentLists, which works them out a
 * second way. The last tests hold members made from folder handles against members made from whole
 * paths, and rows of additions against single ones. A group keeps its base and common paths once
 * asked, so tests that need a new answer build a new group.
 */
#include "engine/DQGroup.h"

#include "engine/DQFile.h"
#include "engine/DQFolder.h"
#include "engine/DQFolderPath.h"
#include "engine/DQMetaGroupID.h"
#include "engine/DQNodeType.h"
#include "engine/DQPathComponentsBuilder.h"
#include "platform/DQMainThread.h"
#include "platform/DQPath.h"
#include "support/TestSupport.h"

#include <QCollator>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Creates nothing on disk. The plain size is half the size on disk, 2048 against 4096 by default,
// so a group that mixed up the two figures would be noticed.
std::shared_ptr<DQFile> makeFile(const QString &path, quint64 sizeOnDisk = 4096, int type = DQNodeTypeDocument)
{
    auto file = DQFile::create(path, QString(), sizeOnDisk / 2, sizeOnDisk);
    file->setType(type);
    return file;
}

// The first path founds the group through create and the others join through addFile, so both ways
// in are used. An empty list gives a null pointer.
std::shared_ptr<DQGroup> groupOf(const QStringList &paths)
{
    std::shared_ptr<DQGroup> group;
    for (const QString &path : paths) {
        if (!group)
            group = DQGroup::create(makeFile(path));
        else
            group->addFile(makeFile(path));
    }
    return group;
}

// Records the notices a group sends for some keys, with whether each arrived on the main thread.
class NoticeLog
{
public:
    NoticeLog(DQGroup &group, const QStringList &keys)
    {
        for (const QString &key : keys) {
            // A change appears as two entries, such as "will totalSize" and then "did totalSize",
            // so comparing the list checks the pairing and the order at once. The callback holds a
            // pointer to this log, so the log must stay in place while it is registered.
            group.addObserver(key, &m_context, [this](DQChangePhase phase, const QString &changed) {
                m_notices.append(
                    (phase == DQChangePhase::WillChange ? QStringLiteral("will ") : QStringLiteral("did ")) + changed);
                // Once false it stays false, so a single notice on a wrong thread is remembered to
                // the end.
                m_allOnMainThread = m_allOnMainThread && DQMainThread::isMainThread();
            });
        }
    }
    QStringList notices() const { return m_notices; }
    bool allOnMainThread() const { return m_allOnMainThread; }

private:
    // The object the observers are registered with; it lives as long as the log does.
    QObject m_context;
    QStringList m_notices;
    // Atomic because a notice on a worker thread, the very case it is there to catch, would write
    // it from that thread.
    std::atomic<bool> m_allOnMainThread{true};
};

TEST(GroupTest, aGroupOfOneFileIsSingleAndTakesItsFigures)
{
    for (const bool forbidden : {false, true}) {
        SCOPED_TRACE(testing::Message() << "removeForbidden " << forbidden);
        // With two dots in the name, the group's name must lose the last extension alone and keep
        // "Report.final".
        const auto file = makeFile(QStringLiteral("/home/ann/Report.final.pdf"), 8192);
        file->setRemoveForbidden(forbidden);
        const auto group = DQGroup::create(file);

        EXPECT_TRUE(group->single());
        EXPECT_EQ(group->childrenCount(), 1u);
        EXPECT_EQ(group->totalSize(), 8192u);
        // With one member, the group's answer is that member's own flag, which is why both values
        // are tried.
        EXPECT_EQ(group->allFilesForbidden(), forbidden);
        EXPECT_EQ(group->size(), file->size());
        EXPECT_EQ(group->sizeOnDisk(), 8192u);
        EXPECT_EQ(group->name(), QStringLiteral("Report.final"));
        EXPECT_EQ(group->type(), DQNodeTypeDocument);
        EXPECT_EQ(group->path(), file->path());
        EXPECT_EQ(group->pathURL(), QUrl::fromLocalFile(file->path()));
        EXPECT_TRUE(file->ignore()) << "a member takes no further part in the search";
        // Founding a group also changes the file: it gets a link back to the group, is set to be
        // ignored, and has bookmark data.
        EXPECT_EQ(file->parentGroup(), group);
        EXPECT_FALSE(file->getBookMarkData().isEmpty());
    }
}

TEST(GroupTest, membersAddUpAndLeaveWithTheirSizes)
{
    const auto group = groupOf({QStringLiteral("/a/x"), QStringLiteral("/b/x")});
    const auto third = makeFile(QStringLiteral("/c/x"), 1000);
    group->addFile(third);
    EXPECT_FALSE(group->single());
    EXPECT_EQ(group->childrenCount(), 3u);
    EXPECT_EQ(group->totalSize(), 4096u + 4096u + 1000u);

    // The flag on the file and the count in the group are set by separate calls. Removing the
    // member lowers the count because the file carries the flag, so the two must be kept in step.
    third->setNeedToRemove(true);
    group->incFilesToRemoveCount();
    group->removeFile(third);
    EXPECT_EQ(group->childrenCount(), 2u);
    EXPECT_EQ(group->children().size(), 2u);
    EXPECT_EQ(group->totalSize(), 8192u);
    EXPECT_EQ(group->filesToRemoveCount(), 0) << "a marked member takes its mark along";
    EXPECT_EQ(third->parentGroup(), nullptr);

    // A file that is not a member leaves every figure alone.
    group->removeFile(third);
    // If this stranger's size of 1 were taken off, the total would read 8191, and the count would
    // drop to 1.
    group->removeFileSilently(makeFile(QStringLiteral("/d/x"), 1));
    EXPECT_EQ(group->childrenCount(), 2u);
    EXPECT_EQ(group->totalSize(), 8192u);
}

TEST(GroupTest, removingSilentlyAnnouncesTheTotalButNotTheCount)
{
    const auto group = groupOf({QStringLiteral("/a/x"), QStringLiteral("/b/x"), QStringLiteral("/c/x")});
    const auto member = group->children().back();
    {
        // The log lives in an inner scope, so the removal further down is recorded by the second
        // log alone.
        NoticeLog log(*group, {QStringLiteral("childrenCount"), QStringLiteral("totalSize")});
        group->removeFileSilently(member);
        // The count does change, as the checks below show, but a silent removal sends no notice of
        // it. Whoever calls it has to make the new count known in some other way.
        EXPECT_EQ(log.notices(), (QStringList{QStringLiteral("will totalSize"), QStringLiteral("did totalSize")}));
    }
    EXPECT_EQ(group->childrenCount(), 2u);
    EXPECT_EQ(group->children().size(), 2u);
    EXPECT_EQ(group->totalSize(), 8192u);
    EXPECT_EQ(member->parentGroup(), group) << "a silent removal leaves the back link";

    // The contrast: an ordinary removal does announce the count.
    NoticeLog log(*group, {QStringLiteral("childrenCount")});
    group->removeFile(group->children().back());
    EXPECT_EQ(log.notices(), (QStringList{QStringLiteral("will childrenCount"), QStringLiteral("did childrenCount")}));
}

TEST(GroupTest, theMarkedCountNeverGoesBelowZero)
{
    const auto group = groupOf({QStringLiteral("/a/x"), QStringLiteral("/b/x")});
    // Set beforehand, so that a later look at the flag tells whether a step cleared it.
    group->setAutocollected(true);
    {
        NoticeLog log(*group, {QStringLiteral("filesToRemoveCount"), QStringLiteral("autocollected")});
        // The count is already zero, so this call must change nothing and send no notice.
        group->decFilesToRemoveCount();
        EXPECT_TRUE(log.notices().isEmpty());
    }
    EXPECT_EQ(group->filesToRemoveCount(), 0);
    EXPECT_TRUE(group->autocollected()) << "a step that does nothing leaves autocollected alone";

    NoticeLog log(*group, {QStringLiteral("filesToRemoveCount"), QStringLiteral("autocollected")});
    // A step that does change the count also clears autocollected, since the marks no longer stand
    // as they were collected.
    group->incFilesToRemoveCount();
    EXPECT_EQ(group->filesToRemoveCount(), 1);
    EXPECT_FALSE(group->autocollected());
    group->decFilesToRemoveCount();
    // This second step down finds the count at zero. The list below therefore holds notices for
    // one step up and one step down, eight entries and not twelve. The autocollected pair comes
    // again on the way down even though the flag was already false.
    group->decFilesToRemoveCount();
    EXPECT_EQ(group->filesToRemoveCount(), 0);
    EXPECT_EQ(log.notices(),
              (QStringList{QStringLiteral("will filesToRemoveCount"), QStringLiteral("did filesToRemoveCount"),
                           QStringLiteral("will autocollected"), QStringLiteral("did autocollected"),
                           QStringLiteral("will filesToRemoveCount"), QStringLiteral("did filesToRemoveCount"),
                           QStringLiteral("will autocollected"), QStringLiteral("did autocollected")}));

    group->setSilentFilesToRemoveCount(1);
    group->decSilentFilesToRemoveCount();
    // From 1 the first call reaches 0 and the second must stay there. The setter keeps the same
    // floor, turning -3 into 0.
    group->decSilentFilesToRemoveCount();
    EXPECT_EQ(group->silentFilesToRemoveCount(), 0);
    group->setSilentFilesToRemoveCount(-3);
    EXPECT_EQ(group->silentFilesToRemoveCount(), 0);
}

TEST(GroupTest, manifestOnTheMainThreadPublishesAtOnce)
{
    const auto group = groupOf({QStringLiteral("/a/x"), QStringLiteral("/b/x")});
    // The group has two counts of marks: a silent one to work on, and the published one that
    // filesToRemoveCount returns. manifest brings the published count up to the silent one.
    group->incSilentFilesToRemoveCount();
    group->incSilentFilesToRemoveCount();
    EXPECT_EQ(group->filesToRemoveCount(), 0) << "the working copy is silent";
    group->manifest();
    // No events are processed between the call and this line, so on the main thread the new value
    // must be in place when manifest returns.
    EXPECT_EQ(group->filesToRemoveCount(), 2);
}

TEST(GroupTest, aMarkedMemberTakenOutLeavesNoStaleMarkForTheNextManifest)
{
    const auto group = groupOf({QStringLiteral("/a/x"), QStringLiteral("/b/x"), QStringLiteral("/c/x")});
    const auto marked = group->children().at(1);
    marked->setNeedToRemove(true);
    group->incSilentFilesToRemoveCount();
    group->manifest();
    // The setup must have worked first: with no published mark, the removal below would prove
    // nothing.
    ASSERT_EQ(group->filesToRemoveCount(), 1);

    // The removal has to lower both counts. If the silent one stayed at 1, the next manifest would
    // publish a mark for a file that is no longer a member.
    group->removeFileSilently(marked);
    EXPECT_EQ(group->filesToRemoveCount(), 0);
    group->manifest();
    EXPECT_EQ(group->filesToRemoveCount(), 0);
    EXPECT_EQ(group->silentFilesToRemoveCount(), 0);
}

TEST(GroupTest, manifestFromABackgroundThreadArrivesLaterOnTheMainThread)
{
    const auto group = groupOf({QStringLiteral("/a/x"), QStringLiteral("/b/x"), QStringLiteral("/c/x")});
    NoticeLog log(*group, {QStringLiteral("filesToRemoveCount")});
    std::thread worker([&group] {
        // The silent count may be set from a worker thread. Only its publication has to wait for
        // the main thread.
        group->setSilentFilesToRemoveCount(2);
        group->manifest();
    });
    worker.join(); // returned without waiting for the main thread, which has not served anything yet
    EXPECT_EQ(group->filesToRemoveCount(), 0);
    EXPECT_TRUE(log.notices().isEmpty());

    // Lets the main thread handle its events until the queued change has arrived, or gives up
    // after a time and fails.
    EXPECT_TRUE(dqtest::spinUntil([&] { return group->filesToRemoveCount() == 2; }));
    EXPECT_EQ(log.notices(),
              (QStringList{QStringLiteral("will filesToRemoveCount"), QStringLiteral("did filesToRemoveCount")}));
    EXPECT_TRUE(log.allOnMainThread());
}

struct BasePathCase
{
    QStringList paths;
    // A file URL, ending in a slash and percent-encoded, so a space reads %20. commonPath is plain
    // text and keeps the space.
    const char *basePath;
    const char *commonPath;
};

TEST(GroupTest, baseAndCommonPathsDoNotDependOnMemberOrder)
{
    const BasePathCase cases[] = {
        {{"/a/b/c/x", "/a/d/z", "/a/b/c/y"}, "file:///", "/a"},
        {{"/Users/me/A/x", "/Users/me/B/x"}, "file:///Users/", "/Users/me"},
        {{"/Users/me/A/x", "/Users/me/A/y", "/Users/me/B/z"}, "file:///Users/", "/Users/me"},
        {{"/a/x", "/a/y"}, "file:///", "/a"},
        {{"/srv/share one/a b/x", "/srv/share one/a b/y"}, "file:///srv/share%20one/", "/srv/share one/a b"},
        // Members that meet only at the root share no folder below it.
        {{"/a/x", "/b/x"}, "file:///", "/"},
    };
    for (const BasePathCase &c : cases) {
        QStringList order = c.paths;
        // next_permutation goes through every order only when it starts from the sorted one. Three
        // paths give six orders.
        std::sort(order.begin(), order.end());
        do {
            SCOPED_TRACE(testing::Message() << order.join(QStringLiteral(", ")).toStdString());
            // A new group for each order, because a group keeps the paths it has once worked out.
            const auto group = groupOf(order);
            EXPECT_EQ(group->basePathForFiles(), QString::fromUtf8(c.basePath));
            EXPECT_EQ(group->basePathString(), QString::fromUtf8(c.basePath));
            EXPECT_EQ(group->commonPath(), QString::fromUtf8(c.commonPath));
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

// The base and common paths as they were worked out from lists of every member's components,
// which the in-place comparison replaced: both must agree on any paths, not only walked ones.
struct ListedPaths
{
    QString base;
    QString common;
};

// Works on the components of a path, where "/" itself is number 0. For /Users/me/A/x and
// /Users/me/B/x the first difference is at 3, so the base becomes /Users/ and the common path
// /Users/me.
ListedPaths pathsFromComponentLists(const QStringList &paths)
{
    const QStringList first = DQPath::pathComponents(paths.front());
    // Stays -1 when no difference turns up within the shared length, as with /a/b and /a/b/c. One
    // path being longer does not count as a difference, and the base then stays "/".
    qsizetype firstDifference = -1;
    for (qsizetype member = 1; member < paths.size(); ++member) {
        const QStringList other = DQPath::pathComponents(paths.at(member));
        for (qsizetype index = 0; index < std::min(first.size(), other.size()); ++index) {
            if (first.at(index) != other.at(index)) {
                // Keeps the smallest position over all members, since the shared part ends where
                // the first of them departs.
                if (firstDifference < 0 || index < firstDifference)
                    firstDifference = index;
                // Later positions in this member can only be larger, so they cannot lower the
                // result.
                break;
            }
        }
    }
    QString basePath = QStringLiteral("/");
    // Starts at 1 because the leading slash is already there, and stops two before the difference
    // so that the last shared folder is left out. With the difference at 3 it adds just component
    // 1, "Users".
    for (qsizetype index = 1; index <= firstDifference - 2; ++index)
        basePath += first.at(index) + QLatin1Char('/');
    ListedPaths listed{DQPath::fileURL(basePath).toString(QUrl::FullyEncoded), QString()};
    // A difference at 1 means that nothing below the root is shared; at 0 the paths are relative
    // and differ from their first name. The value -1 must not end here and goes on below.
    if (firstDifference >= 0 && firstDifference <= 1) {
        listed.common = QStringLiteral("/");
        return listed;
    }
    const QString path = paths.front();
    const QStringList components = DQPath::pathComponents(path);
    const qsizetype displayed = DQPathComponentsBuilder::componentsToDisplayForPath(path).size();
    // When the builder offers no components to display, the whole path counts as shown.
    const qsizetype shown = displayed == 0 ? components.size() : displayed;
    // Decoded again from the URL, so that names with spaces or percent signs are counted and
    // joined as plain text.
    const QString decodedBase = DQPath::fromFileURL(QUrl(listed.base));
    const qsizetype baseLength = DQPath::pathComponents(decodedBase).size();
    const qsizetype dropped = std::max<qsizetype>(baseLength + shown - components.size(), 0);
    // Unless one of the two lower limits of zero applies, shown cancels out, leaving
    // components.size() less baseLength. In the /Users/me example that is 5 - 2 = 3.
    const qsizetype kept = std::max<qsizetype>(shown - dropped, 0);
    // With nothing left beyond the base there is no folder to name, and the common path stays
    // empty.
    if (kept == 0)
        return listed;
    QString level = path;
    // Goes up one level fewer than kept. With kept at 3, /Users/me/A/x becomes /Users/me/A and
    // then /Users/me, whose last name is then joined to the base.
    for (qsizetype above = 1; above < kept; ++above)
        level = DQPath::deletingLastPathComponent(level);
    listed.common = DQPath::appendingPathComponent(decodedBase, DQPath::lastPathComponent(level));
    return listed;
}

TEST(GroupTest, baseAndCommonPathsAgreeWithComponentLists)
{
    // Goes beyond tidy absolute paths: equal paths, one path inside another, names that merely
    // begin alike, doubled and trailing slashes, relative paths, and bytes that are not valid
    // UTF-8.
    const QStringList cases[] = {
        {"/Users/me/A/x", "/Users/me/B/x"},
        {"/a/b/c/x", "/a/d/z", "/a/b/c/y"},
        {"/a/x", "/b/x"},
        {"/a/x", "/a/x"},
        {"/a/b", "/a/b/c"},
        {"/a/b/c", "/a/b"},
        {"/a/b", "/a/bc/d"},
        {"/ab/c", "/a/b/c"},
        {"/a//b/x", "/a/b/y"},
        {"/a/b/", "/a/c/"},
        {"/a/b/x/", "/a/b/y"},
        {"/", "/a"},
        {"/a", "/"},
        {"a/b/x", "a/b/y"},
        {"a/x", "b/x"},
        {"/x", "/y", "/z"},
        {"/deep/1/2/3/4/5/6/x", "/deep/1/2/3/4/5/6/y", "/deep/1/2/3/4/5/7/y"},
        {"/srv/share one/a b/x", "/srv/share one/a b/y"},
        {"/srv/100%/a/x", "/srv/100%/a/y", "/srv/100%/b/y"},
        {"/data/caf\u00e9/A/x", "/data/caf\u00e9/B/y"},
        {DQPath::fromNative(QByteArray("/data/caf\xE9/A/x\x80")), DQPath::fromNative(QByteArray("/data/caf\xE9/B/y"))},
        {DQPath::fromNative(QByteArray("/d/\xFF/\xFE/x")), DQPath::fromNative(QByteArray("/d/\xFF/\xFE/y"))},
    };
    for (const QStringList &paths : cases) {
        SCOPED_TRACE(paths.join(QStringLiteral(", ")).toStdString());
        const ListedPaths expected = pathsFromComponentLists(paths);
        const auto group = groupOf(paths);
        EXPECT_EQ(group->basePathForFiles(), expected.base);
        EXPECT_EQ(group->commonPath(), expected.common);
    }
}

TEST(GroupTest, basePathsAreKeptOnceComputed)
{
    const auto group = groupOf({QStringLiteral("/Users/me/A/x"), QStringLiteral("/Users/me/B/x")});
    // This first request settles the base path too, although the base is asked for only after the
    // third member has joined.
    EXPECT_EQ(group->commonPath(), QStringLiteral("/Users/me"));
    group->addFile(makeFile(QStringLiteral("/opt/x")));
    EXPECT_EQ(group->basePathForFiles(), QStringLiteral("file:///Users/"));
    EXPECT_EQ(group->commonPath(), QStringLiteral("/Users/me"));
}

TEST(GroupTest, aGroupWithoutMembersHasNoPaths)
{
    // A null file is accepted and gives a group with no members. It still counts as single, so
    // single() does not promise that there is a member to look at.
    const auto group = DQGroup::create(nullptr);
    EXPECT_TRUE(group->path().isEmpty());
    EXPECT_TRUE(group->pathURL().isEmpty());
    EXPECT_TRUE(group->basePathForFiles().isEmpty());
    EXPECT_TRUE(group->commonPath().isEmpty());
    EXPECT_TRUE(group->single());
}

struct IdentityCase
{
    const char *name;
    // Device first, then inode. Both must agree for two files to be one copy, since inode numbers
    // repeat from one device to another.
    std::vector<DQFileIdentity> identities;
    bool oneCopy;
};

TEST(GroupTest, hardLinkedFilesAreOneCopy)
{
    const IdentityCase cases[] = {
        {"one identity", {{5, 77}, {5, 77}, {5, 77}}, true},
        {"another inode", {{5, 77}, {5, 77}, {5, 78}}, false},
        {"the same inode on another device", {{5, 77}, {6, 77}}, false},
        {"identities never filled", {{0, 0}, {0, 0}}, false},
    };
    for (const IdentityCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<DQGroup> group;
        for (size_t i = 0; i < c.identities.size(); ++i) {
            const auto file = makeFile(QStringLiteral("/m%1/x").arg(i));
            // Set before the file joins, so the group can read it at either point.
            file->setFileIdentity(c.identities[i]);
            if (!group)
                group = DQGroup::create(file);
            else
                group->addFile(file);
        }
        EXPECT_EQ(group->hardLinkCheck(), c.oneCopy);
    }
}

TEST(GroupTest, nodeTypesMapToCategories)
{
    // The position is the node type and the value its category, covering types 0 to 19. The range
    // matters to the loop below, which takes its length from this table.
    const int expected[] = {1, 1, 2, 3, 4, 5, 6, 7, 1, 1, 4, 4, 1, 3, 3, 3, 3, 3, 2, 5};
    for (int type = 0; type < static_cast<int>(std::size(expected)); ++type)
        EXPECT_EQ(DQGroup::metaGroupTypeForNodeType(type), expected[type]) << "node type " << type;
    // Numbers outside the known types, above or below, must fall back to a category and not be
    // used to index anything.
    EXPECT_EQ(DQGroup::metaGroupTypeForNodeType(25), DQMetaGroupIDOther);
    EXPECT_EQ(DQGroup::metaGroupTypeForNodeType(-1), DQMetaGroupIDOther);

    // Here the category is asked of a group, which goes by the type of its member.
    const auto library = DQGroup::create(makeFile(QStringLiteral("/a/Lib"), 1, DQNodeTypeNewerITunesLibrary));
    EXPECT_EQ(library->metaGroupType(), DQMetaGroupIDOther);
    const auto photos = DQGroup::create(makeFile(QStringLiteral("/a/Photos"), 1, DQNodeTypeCurrentIPhotoLibrary));
    EXPECT_EQ(photos->metaGroupType(), DQMetaGroupIDPictures);
}

TEST(GroupTest, aMemberOfAnotherTypeIdentifierMakesTheGroupMixed)
{
    const auto group = DQGroup::create(makeFile(QStringLiteral("/a/photo.jpg"), 10, DQNodeTypePicture));
    // The type identifier follows from the extension, so .jpg and .jpeg below count as the same
    // type while .png does not.
    EXPECT_EQ(group->utiType(), QStringLiteral("public.jpeg"));
    group->addFile(makeFile(QStringLiteral("/b/photo.jpg"), 10, DQNodeTypePicture));
    EXPECT_FALSE(group->mixedGroup());
    group->addFile(makeFile(QStringLiteral("/c/photo.png"), 10, DQNodeTypePicture));
    EXPECT_TRUE(group->mixedGroup());
    group->addFile(makeFile(QStringLiteral("/d/photo.jpeg"), 10, DQNodeTypePicture));
    EXPECT_FALSE(group->mixedGroup()) << "only the last member with a known type counts";

    // The endings .2019 and .2020 look like extensions. For plain folders they must not be read as
    // types, and the group's name keeps them, unlike the name of a file.
    const auto folders = DQGroup::create(DQFolder::create(QStringLiteral("/a/Holiday.2019"), QString(), 0));
    folders->addFile(DQFolder::create(QStringLiteral("/b/Holiday.2020"), QString(), 0));
    EXPECT_FALSE(folders->mixedGroup()) << "plain folders are never mixed";
    EXPECT_EQ(folders->name(), QStringLiteral("Holiday.2019"));
}

struct ForbiddenCase
{
    const char *name;
    bool firstForbidden;
    bool secondForbidden;
    int secondLibraryType; // 0: no library
    bool allForbidden;
};

// Two removal flags and the library around the second member decide the answer. One member that
// may go is enough to make it false.
TEST(GroupTest, aGroupIsForbiddenOnlyWhileNoMemberMayGo)
{
    // Of the six library types tried, three let the second member go although its own flag forbids
    // it: older music, older photo and newer photo. Under the other three the flag stands.
    const ForbiddenCase cases[] = {
        {"both forbidden", true, true, 0, true},
        {"a removable second member", true, false, 0, false},
        {"a removable first member", false, true, 0, false},
        {"second in an older music library", true, true, DQNodeTypeITunesLibrary, false},
        {"second in an older photo library", true, true, DQNodeTypeIPhotoLibrary, false},
        {"second in a newer photo library", true, true, DQNodeTypeNewerIPhotoLibrary, false},
        {"second in the current music library", true, true, DQNodeTypeCurrentITunesLibrary, true},
        {"second in the current photo library", true, true, DQNodeTypeCurrentIPhotoLibrary, true},
        {"second in a newer music library", true, true, DQNodeTypeNewerITunesLibrary, true},
    };
    for (const ForbiddenCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto first = makeFile(QStringLiteral("/a/x"));
        first->setRemoveForbidden(c.firstForbidden);
        const auto second = makeFile(QStringLiteral("/Lib/b/x"));
        second->setRemoveForbidden(c.secondForbidden);
        // The library is attached as the member's root folder before the member joins, and its
        // path /Lib lies above /Lib/b/x to match.
        if (c.secondLibraryType != 0) {
            const auto library = DQFolder::create(QStringLiteral("/Lib"), QString(), 0);
            library->setType(c.secondLibraryType);
            second->setRootFolder(library);
        }
        const auto group = DQGroup::create(first);
        group->addFile(second);
        EXPECT_EQ(group->allFilesForbidden(), c.allForbidden);
    }
}

TEST(GroupTest, existentChildrenLeaveOutFilesThatVanished)
{
    const auto group = groupOf({QStringLiteral("/a/x"), QStringLiteral("/b/x"), QStringLiteral("/c/x")});
    // The paths are made up, so this flag is what tells the three members apart. The remaining two
    // keep their order.
    group->children().at(1)->setWasRemovedOutside(true);
    const auto existent = group->existentChildren();
    ASSERT_EQ(existent.size(), 2u);
    EXPECT_EQ(existent.at(0)->path(), QStringLiteral("/a/x"));
    EXPECT_EQ(existent.at(1)->path(), QStringLiteral("/c/x"));
}

TEST(GroupTest, aReleasedGroupLetsGoOfItsMembers)
{
    const auto member = makeFile(QStringLiteral("/a/x"));
    const auto moved = makeFile(QStringLiteral("/b/x"));
    // Not const, as the test drops its own reference further down. The members' links back must
    // not keep the group alive.
    auto group = DQGroup::create(member);
    group->addFile(moved);
    const auto other = DQGroup::create(moved); // the walk never does this; the link must still follow
    // On its way out the group may clear only the links that still point to itself. Clearing the
    // links of all its former members would cut moved off from other.
    group.reset();
    EXPECT_EQ(member->parentGroup(), nullptr);
    EXPECT_EQ(moved->parentGroup(), other);
}

// The keys made once per group must order texts exactly as comparing the texts themselves with
// the locale's case-insensitive collation does (under the C locale of the tests: English).
TEST(GroupTest, sortKeysOrderTextsAsTheCaseInsensitiveCollationDoes)
{
    // Chosen for the places where collation and plain comparison part: case, accents in composed
    // and decomposed form, digits, punctuation, a leading space, the empty text and other scripts.
    const QStringList texts = {
        "apple",     "Apple",       "APPLE",      "Banana",       "banana split", "cherry",  "Cherry2", "cherry10",
        "caf\u00e9", "cafe\u0301",  "cafe",       "caff",         "\u00c9clair",  "eclair",  "zebra",   "\u00e4rger",
        "Zucker",    "file002130",  "file02130",  "file-002130",  "file_002130",  " spaced", "",        "/Users/me",
        "/users/Me", "/Users/me/A", "/Users/meA", "\u65e5\u672c", "100%",         "it's",    "a\\b",    "\u0391\u03b2",
    };
    QCollator collator{QLocale(QLocale::English)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Comparisons promise a sign and not a size, so both results are brought down to -1, 0 or 1
    // before they are compared.
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    for (const QString &a : texts) {
        for (const QString &b : texts) {
            SCOPED_TRACE(testing::Message() << "\"" << a.toStdString() << "\" vs \"" << b.toStdString() << "\"");
            const QByteArray keyA = DQGroup::sortKey(a);
            const QByteArray keyB = DQGroup::sortKey(b);
            // Keys are compared by bytes and by stated length, so a zero byte inside a key would
            // not cut the comparison short.
            const int byKeys = sign(std::string_view(keyA.constData(), size_t(keyA.size()))
                                        .compare(std::string_view(keyB.constData(), size_t(keyB.size()))));
            EXPECT_EQ(byKeys, sign(collator.compare(a, b)));
        }
    }
    // What the order is for: case apart, and composed and decomposed letters alike.
    EXPECT_EQ(DQGroup::sortKey("Apple"), DQGroup::sortKey("apple"));
    EXPECT_EQ(DQGroup::sortKey("caf\u00e9"), DQGroup::sortKey("cafe\u0301"));
    EXPECT_LT(DQGroup::sortKey("apple"), DQGroup::sortKey("Banana"));
}

TEST(GroupTest, aGroupsKeysAreThoseOfItsNameAndCommonPath)
{
    const auto group = groupOf({QStringLiteral("/Users/me/A/Report.txt"), QStringLiteral("/Users/me/B/Report.txt")});
    // Called before the keys are read, as it would be before a group is shown. The keys must then
    // equal those made straight from the texts.
    group->prepareForResults();
    EXPECT_EQ(group->nameSortKey(), DQGroup::sortKey(group->name()));
    EXPECT_EQ(group->commonPathSortKey(), DQGroup::sortKey(QStringLiteral("/Users/me")));
}

// Keeps the order of the members, so comparing two such lists compares orders as well as contents.
QStringList pathsOf(const DQGroup::Members &members)
{
    QStringList paths;
    for (const std::shared_ptr<DQFile> &member : members)
        paths << member->path();
    return paths;
}

// The table order is kept between requests, so every change that could move a member in it must
// make it again.
TEST(GroupTest, theMembersTableOrderFollowsJoiningLeavingAndChangedMembers)
{
    const auto group = groupOf({QStringLiteral("/x/b"), QStringLiteral("/x/C"), QStringLiteral("/x/a")});
    // The members joined as b, C, a. The table order ignores case and gives a, b, C, where an
    // order by bytes would put C first.
    EXPECT_EQ(pathsOf(*group->membersInTableOrder()), (QStringList{"/x/a", "/x/b", "/x/C"}));

    const auto joining = makeFile(QStringLiteral("/x/B0"));
    group->addFile(joining);
    // B0 comes right after b: apart from case, b is the beginning of it.
    EXPECT_EQ(pathsOf(*group->membersInTableOrder()), (QStringList{"/x/a", "/x/b", "/x/B0", "/x/C"}));

    // childrenSnapshot goes by the order of joining, not by the table order, so its front is /x/b
    // while the table's first row is /x/a.
    group->removeFile(group->childrenSnapshot().front()); // "/x/b"
    EXPECT_EQ(pathsOf(*group->membersInTableOrder()), (QStringList{"/x/a", "/x/B0", "/x/C"}));

    group->removeFileSilently(joining);
    EXPECT_EQ(pathsOf(*group->membersInTableOrder()), (QStringList{"/x/a", "/x/C"}));

    const std::shared_ptr<DQFile> last = group->childrenSnapshot().back(); // "/x/a"
    last->setPath(QStringLiteral("/x/d"));
    // The path is set on the file itself, so the test tells the group by this call before asking
    // for the order again. The changed member moves from first to last.
    group->memberChanged();
    EXPECT_EQ(pathsOf(*group->membersInTableOrder()), (QStringList{"/x/C", "/x/d"}));

    last->setRemoveForbidden(true);
    group->memberChanged();
    // Members that may not be removed come first, ahead of the order by path: /x/d now stands
    // before /x/C.
    EXPECT_EQ(pathsOf(*group->membersInTableOrder()), (QStringList{"/x/d", "/x/C"}));
}

} // namespace

namespace {

// A member made as the walk makes it, beside a folder path: the same handle for every member of
// one folder, or a handle of its own for each member.
std::shared_ptr<DQFile> walkedFile(const QString &path, QMap<QString, DQFolderPath> *folders)
{
    // The path is split into folder and name, and the file is made from those two parts. Sizes and
    // type are the defaults of makeFile, so that groups made either way can be compared.
    const QString folderText = DQPath::deletingLastPathComponent(path);
    DQFolderPath folder(folderText);
    // With a map, the first member of a folder puts its handle there and later members get the
    // same one. With a null pointer each member keeps the handle just made.
    if (folders) {
        if (!folders->contains(folderText))
            folders->insert(folderText, folder);
        folder = folders->value(folderText);
    }
    auto file = DQFile::createInFolder(folder, DQPath::lastPathComponent(path), 2048, 4096);
    file->setType(DQNodeTypeDocument);
    return file;
}

std::shared_ptr<DQGroup> walkedGroupOf(const QStringList &paths, bool shareFolders)
{
    QMap<QString, DQFolderPath> folders;
    std::shared_ptr<DQGroup> group;
    for (const QString &path : paths) {
        const auto file = walkedFile(path, shareFolders ? &folders : nullptr);
        // Folder and name must join to the exact text given, otherwise the comparisons below would
        // be about other paths. Cases for this helper therefore need tidy paths, without doubled
        // or trailing slashes.
        EXPECT_EQ(file->path(), path);
        if (!group)
            group = DQGroup::create(file);
        else
            group->addFile(file);
    }
    return group;
}

} // namespace

// Members the walk filed beside their folders are compared by the folders' texts where that
// settles it; whatever the names hold, their groups must answer what groups of whole paths do.
TEST(GroupTest, walkedMembersGiveTheBaseCommonPathAndOrderOfWholePaths)
{
    // Several cases differ late or barely: a name that is a file in one path and a folder in
    // another, names one of which begins the other, letters beyond the 16-bit range, and folders
    // that differ in case alone.
    QList<QStringList> cases = {
        {"/Users/me/A/x", "/Users/me/B/x"},
        {"/a/b/c/x", "/a/d/z", "/a/b/c/y"},
        {"/a/x", "/b/x"},
        {"/x", "/y", "/z"},
        {"/a/b/x", "/a/b/y"},
        {"/a/b/x", "/a/b/x/y"},
        {"/a/b/x/y", "/a/b/x"},
        {"/a/b/x", "/a/bc/x", "/a/b/c/x"},
        {"/A/x", "/a/y", "/B/z", "/b/w"},
        {"/deep/1/2/3/4/5/6/x", "/deep/1/2/3/4/5/6/y", "/deep/1/2/3/4/5/7/y"},
        {"/srv/share one/a b/x", "/srv/share one/a b/y", "/srv/Share one/a b/y"},
        {"/d/\U0001F600/x", "/d/\U0001F601/x", "/d/\U0001F600a/x"},
        {"/d/\U00010400b/x", "/d/\U00010428a/x", "/d/\U00010400/x"},
        {"/data/caf\u00e9/A/x", "/data/caf\u00c9/B/y", "/data/cafe/B/y"},
        {DQPath::fromNative(QByteArray("/data/caf\xE9/A/x\x80")), DQPath::fromNative(QByteArray("/data/caf\xE9/B/y"))},
        {DQPath::fromNative(QByteArray("/d/\xFF/\xFE/x")), DQPath::fromNative(QByteArray("/d/\xFF/\xFE/y")),
         DQPath::fromNative(QByteArray("/d/\xFF/\xFF/y"))},
    };
    // Every printable ASCII character inside the shared folders' names, where the URL text is made.
    for (char16_t unit = 0x20; unit < 0x7F; ++unit) {
        // A slash would split the name into two folders, so 94 of the 95 characters are tried.
        if (unit == u'/')
            continue;
        const QString name = QStringLiteral("a") + QChar(unit) + QStringLiteral("b");
        // The paths part below "in", so the base ends with the folder that holds the character.
        // For a space that is /top/a b/, which the URL has to encode.
        cases.append({"/top/" + name + "/in/x/f", "/top/" + name + "/in/y/f"});
    }
    // More members than are ordered in place.
    QStringList many;
    // As 7 and 20 share no factor, (i * 7) % 20 takes each value from 0 to 19 once. The members
    // arrive as a, h, o, b and so on, twenty different letters out of order.
    for (int i = 0; i < 20; ++i)
        many << QStringLiteral("/m/%1/%2/f").arg(QChar(u'a' + (i * 7) % 20)).arg(i % 3 ? "Sub" : "sub");
    cases.append(many);

    for (const QStringList &paths : cases) {
        SCOPED_TRACE(paths.join(QStringLiteral(", ")).toStdString());
        const ListedPaths expected = pathsFromComponentLists(paths);
        QStringList expectedOrder = paths;
        // Stable, because paths that differ in case alone count as equal here: /srv/share one/a
        // b/y and /srv/Share one/a b/y must keep the order in which they joined.
        std::stable_sort(expectedOrder.begin(), expectedOrder.end(),
                         [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        const auto whole = groupOf(paths);
        // A shared handle and equal handles made apart must lead to the same answers, so no result
        // may depend on two members holding the very same handle.
        for (const bool shareFolders : {true, false}) {
            SCOPED_TRACE(shareFolders ? "shared folders" : "a folder handle per member");
            const auto walked = walkedGroupOf(paths, shareFolders);
            // Called for the walked group but not for the whole-path one, which answers on
            // request. Both must come to the same paths and keys.
            walked->prepareForResults();
            EXPECT_EQ(walked->basePathString(), expected.base);
            EXPECT_EQ(walked->basePathForFiles(), whole->basePathForFiles());
            EXPECT_EQ(walked->commonPath(), expected.common);
            EXPECT_EQ(walked->commonPath(), whole->commonPath());
            EXPECT_EQ(walked->commonPathSortKey(), whole->commonPathSortKey());
            EXPECT_EQ(pathsOf(*walked->membersInTableOrder()), expectedOrder);
            EXPECT_EQ(pathsOf(*whole->membersInTableOrder()), expectedOrder);
        }
    }
}

// Members added in a row, each but the last said to be followed by another, leave the group as
// adding them one by one does: the names skipped are those a later member replaces.
TEST(GroupTest, membersAddedInARowNameTheGroupAsMembersAddedOneByOne)
{
    struct Member
    {
        const char *path;
        int type;
    };
    // Unknown types stand first, in the middle and last, since which member names the group
    // depends on their types. ".bin" adds a name with nothing before its dot.
    const std::vector<std::vector<Member>> cases = {
        {{"/a/one.bin", DQNodeTypeUnknown}, {"/b/two.bin", DQNodeTypeUnknown}, {"/c/three.bin", DQNodeTypeUnknown}},
        {{"/a/one.txt", DQNodeTypeDocument}, {"/b/two.bin", DQNodeTypeUnknown}, {"/c/three.bin", DQNodeTypeUnknown}},
        {{"/a/one.bin", DQNodeTypeUnknown}, {"/b/two.txt", DQNodeTypeDocument}, {"/c/three.bin", DQNodeTypeUnknown}},
        {{"/a/one.bin", DQNodeTypeUnknown}, {"/b/two.bin", DQNodeTypeUnknown}, {"/c/three.jpg", DQNodeTypePicture}},
        {{"/a/.bin", DQNodeTypeUnknown}, {"/b/two.txt", DQNodeTypeDocument}, {"/c/three.jpg", DQNodeTypePicture}},
        {{"/a/one.txt", DQNodeTypeDocument}, {"/b/two.jpg", DQNodeTypePicture}},
    };
    for (const std::vector<Member> &members : cases) {
        SCOPED_TRACE(members.front().path);
        // Both groups start empty, so that the first member too goes through addFile, where the
        // second argument counts.
        const auto oneByOne = DQGroup::create(nullptr);
        const auto inARow = DQGroup::create(nullptr);
        for (size_t at = 0; at < members.size(); ++at) {
            oneByOne->addFile(makeFile(members[at].path, 4096, members[at].type));
            // True while another member follows: for three members the calls say true, true,
            // false. The last one has to say false, so that the group ends up with its final name.
            // The files are made separately for the two groups because a file links back to one
            // group.
            inARow->addFile(makeFile(members[at].path, 4096, members[at].type), at + 1 < members.size());
        }
        EXPECT_EQ(inARow->name(), oneByOne->name());
        EXPECT_EQ(inARow->type(), oneByOne->type());
        EXPECT_EQ(inARow->utiType(), oneByOne->utiType());
        EXPECT_EQ(inARow->mixedGroup(), oneByOne->mixedGroup());
        // Derived from the name, so it would show a group whose name was settled but whose key was
        // left from an earlier member.
        EXPECT_EQ(inARow->nameSortKey(), oneByOne->nameSortKey());
    }
}
