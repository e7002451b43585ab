/*
 * Checks how folders, files and symbolic links are classified as applications, photo libraries,
 * packages or none of these. Each test builds entries in a temporary tree and compares the type
 * code and package flag that come back. For folders, the extension, the whole name and the
 * contents can each decide the result; files and links get neither type nor flag, whatever they
 * are called. A lookup by path and one with a status already taken must agree.
 */
#include "platform/DQItemInfo.h"

#include "support/NativeNames.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct FolderCase
{
    const char *what;
    const char *path;   // made as a folder below the temporary tree
    const char *inside; // a file written inside it, or nullptr
    const char *fileType;
    bool isPackage;
};

TEST(ItemInfo, foldersAreTypedByExtensionNameAndContents)
{
    // The cases work in contrast. "iPhoto Library" counts only with AlbumData.xml inside, while
    // "Family.photolibrary" holds that same file and still gets no type code, only the package
    // flag. The subfolders "lower" and "empty" keep the three spellings of the iPhoto name apart,
    // even where the file system ignores case.
    const FolderCase cases[] = {
        {"application", "Mail.app", "Contents/Info.plist", "APPL", true},
        {"application in capitals", "Old.APP", nullptr, "APPL", true},
        {"iPhoto library", "iPhoto Library", "AlbumData.xml", "iPlb", true},
        {"iPhoto library copied with other case", "lower/iphoto library", "AlbumData.xml", "iPlb", true},
        {"folder named like an iPhoto library without its album file", "empty/iPhoto Library", "Masters/a.jpg", "",
         false},
        {"Photo Booth library", "Photo Booth Library", "Pictures/a.jpg", "PBLb", true},
        {"photo library package", "Family.photolibrary", "AlbumData.xml", "", true},
        {"document package", "Letter.rtfd", "TXT.rtf", "", true},
        {"plain folder", "Holiday", "a.txt", "", false},
        {"folder with an ordinary dot", "v1.2", nullptr, "", false},
    };
    dqtest::TempTree tree;
    for (const FolderCase &c : cases) {
        const QString folder = tree.mkdir(QString::fromUtf8(c.path));
        if (c.inside)
            tree.write(QString::fromUtf8(c.path) + QLatin1Char('/') + QString::fromUtf8(c.inside), "x");
        const DQItemInfo::Info info = DQItemInfo::itemInfo(folder);
        EXPECT_TRUE(info.ok) << c.what;
        // As a std::string, a null and an empty QString both equal "", so a case without a type
        // accepts either.
        EXPECT_EQ(info.fileType.toStdString(), c.fileType) << c.what;
        EXPECT_EQ(info.isPackage, c.isPackage) << c.what;
    }
}

TEST(ItemInfo, filesAreNeverApplicationsOrPackages)
{
    dqtest::TempTree tree;
    // The first two names would make a folder a package, and the third is the file that marks an
    // iPhoto library. As regular files they must count for nothing.
    for (const char *name : {"Fake.app", "Notes.rtfd", "AlbumData.xml"}) {
        const DQItemInfo::Info info = DQItemInfo::itemInfo(tree.write(QString::fromUtf8(name), "x"));
        EXPECT_TRUE(info.ok) << name;
        EXPECT_TRUE(info.fileType.isEmpty()) << name;
        EXPECT_FALSE(info.isPackage) << name;
    }
}

TEST(ItemInfo, symbolicLinksDescribeThemselvesNotTheirTarget)
{
    dqtest::TempTree tree;
    const QString application = tree.mkdir(QStringLiteral("Real.app"));
    // "Link.app" would be mistaken for an application if its own extension counted, and both links
    // would be if the target were looked at.
    for (const char *name : {"Link.app", "Plain link"}) {
        const QString link = tree.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(QFile::link(application, link));
        const DQItemInfo::Info info = DQItemInfo::itemInfo(link);
        EXPECT_TRUE(info.ok) << name;
        EXPECT_TRUE(info.fileType.isEmpty()) << name;
        EXPECT_FALSE(info.isPackage) << name;
    }
    // A link whose target is gone still exists itself.
    const QString dangling = tree.filePath(QStringLiteral("Gone.app"));
    ASSERT_TRUE(QFile::link(tree.filePath(QStringLiteral("nowhere")), dangling));
    EXPECT_TRUE(DQItemInfo::itemInfo(dangling).ok);
}

TEST(ItemInfo, namesThatAreNotUtf8AreDescribedByTheirOwnEntries)
{
    dqtest::TempTree tree;
    dqtest::mkdirNative(tree, "Photos \xE9t\xE9");
    // The parent's name is not UTF-8 either, so the search for AlbumData.xml inside must keep the
    // raw bytes. Otherwise the file would not be found and the type would stay empty.
    const QString library = dqtest::mkdirNative(tree, "Photos \xE9t\xE9/iPhoto Library");
    dqtest::writeNative(tree, "Photos \xE9t\xE9/iPhoto Library/AlbumData.xml", "x");
    const DQItemInfo::Info info = DQItemInfo::itemInfo(library);
    EXPECT_TRUE(info.ok);
    EXPECT_EQ(info.fileType, QStringLiteral("iPlb"));
    EXPECT_TRUE(info.isPackage);

    // The U+FFFD spelling of the name is another entry, here a file.
    dqtest::writeNative(tree, "caf\xEF\xBF\xBD.app", "x");
    // If E9 became U+FFFD, the lookup would land on the file written above, which has no type.
    // "APPL" can therefore come only from the folder.
    const DQItemInfo::Info application = DQItemInfo::itemInfo(dqtest::mkdirNative(tree, "caf\xE9.app"));
    EXPECT_EQ(application.fileType, QStringLiteral("APPL"));
    EXPECT_TRUE(application.isPackage);
}

// A walk hands over the status it took of each entry: the answer must be the one a lookup of the
// path gives, whatever the entry is.
TEST(ItemInfo, aStatusTakenBeforeAnswersAsTheLookupOfThePath)
{
    dqtest::TempTree tree;
    const QString application = tree.mkdir(QStringLiteral("Mail.app"));
    tree.write(QStringLiteral("iPhoto Library/AlbumData.xml"), "x");
    const QString paths[] = {
        application,
        tree.filePath(QStringLiteral("iPhoto Library")),
        tree.mkdir(QStringLiteral("Photo Booth Library")),
        tree.mkdir(QStringLiteral("Letter.rtfd")),
        tree.mkdir(QStringLiteral("Holiday")),
        tree.write(QStringLiteral("Fake.app"), "x"),
        tree.filePath(QStringLiteral("Link.app")),
    };
    // The last path was only a name until now; the link has to exist before the loop takes its
    // status.
    ASSERT_TRUE(QFile::link(application, paths[6]));
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        struct stat status;
        // lstat describes the link itself. With stat, "Link.app" would arrive as a directory and
        // the two lookups could differ. The assertion also keeps an unfilled status from being
        // used.
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
        const DQItemInfo::Info byPath = DQItemInfo::itemInfo(path);
        // The path is still needed next to the status, since a status cannot tell whether
        // AlbumData.xml lies inside.
        const DQItemInfo::Info byStatus = DQItemInfo::itemInfo(path, status);
        EXPECT_EQ(byStatus.ok, byPath.ok);
        EXPECT_EQ(byStatus.fileType, byPath.fileType);
        EXPECT_EQ(byStatus.isPackage, byPath.isPackage);
    }
}

TEST(ItemInfo, missingPathsAreNotOk)
{
    dqtest::TempTree tree;
    // The package extension alone is not enough: without an entry, the result is not ok.
    EXPECT_FALSE(DQItemInfo::itemInfo(tree.filePath(QStringLiteral("missing.app"))).ok);
    EXPECT_FALSE(DQItemInfo::itemInfo(QString()).ok);
}

TEST(ItemInfo, packageExtensionsCompareWithoutCase)
{
    for (const char *extension : {"app", "APP", "photoslibrary", "prefPane", "PREFPANE", "lpdf", "key", "docset"})
        EXPECT_TRUE(DQItemInfo::isPackageExtension(QString::fromLatin1(extension))) << extension;
    // "ap" and "apps" lie on either side of "app", so neither a prefix nor a longer word may
    // match. The empty text stands for a name without an extension.
    for (const char *extension : {"", "txt", "zip", "apps", "ap"})
        EXPECT_FALSE(DQItemInfo::isPackageExtension(QString::fromLatin1(extension))) << extension;
}

} // namespace
