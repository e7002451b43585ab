/*
 * Checks status queries, opening and volume lookup on entries whose names may hold bytes that are
 * not UTF-8. The fixture builds a new tree for each test and keeps the paths its helpers return,
 * and the tests pass those on unchanged. Contents of different lengths show which entry was really
 * reached.
 */
#include "platform/DQFileSystem.h"

#include "support/NativeNames.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using Links = DQFileSystem::Links;

// Each name has a sibling that the UTF-8 round trip through U+FFFD would reach instead.
class FileSystemOnNativeNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        latin1 = dqtest::writeNative(tree, "caf\xE9.txt", "latin-1 name");
        stray = dqtest::writeNative(tree, "a\x80", "stray byte");
        replacement = dqtest::writeNative(tree, "a\xEF\xBF\xBD", "replacement character");
        folder = dqtest::mkdirNative(tree, "dossier \xE9t\xE9");
        link = dqtest::symlinkNative(tree, "dossier \xE9t\xE9", "lien\xFF");
    }

    dqtest::TempTree tree;
    QString latin1, stray, replacement, folder, link;
};

TEST_F(FileSystemOnNativeNames, statusReachesTheEntryOfThoseVeryBytes)
{
    struct Case
    {
        const char *what;
        QString path;
        bool file, directoryFollowed, directoryItself;
    };
    // Only the link changes its answer with the mode: followed, it is the folder it points to;
    // taken as itself, it is no directory.
    const Case cases[] = {
        {"Latin-1 file", latin1, true, false, false},
        {"stray byte", stray, true, false, false},
        {"folder", folder, false, true, true},
        {"link to the folder", link, false, true, false},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(DQFileSystem::exists(c.path, Links::Follow)) << c.what;
        EXPECT_TRUE(DQFileSystem::exists(c.path, Links::DoNotFollow)) << c.what;
        EXPECT_EQ(DQFileSystem::isRegularFile(c.path, Links::Follow), c.file) << c.what;
        EXPECT_EQ(DQFileSystem::isDirectory(c.path, Links::Follow), c.directoryFollowed) << c.what;
        EXPECT_EQ(DQFileSystem::isDirectory(c.path, Links::DoNotFollow), c.directoryItself) << c.what;
    }
    // Sizes tell the siblings apart: the stray byte's file is not the replacement character's.
    EXPECT_EQ(DQFileSystem::status(stray, Links::DoNotFollow)->st_size, 10);
    // "stray byte" has 10 bytes and "replacement character" has 21, so a path whose 0x80 had
    // turned into U+FFFD would report 21 for both.
    EXPECT_EQ(DQFileSystem::status(replacement, Links::DoNotFollow)->st_size, 21);
    // This UTF-8 spelling was not created. Finding it would mean that the byte E9 had been read as
    // Latin-1 and encoded again.
    EXPECT_FALSE(DQFileSystem::exists(DQPath::fromNative(dqtest::nativePath(tree, "caf\xC3\xA9.txt")), Links::Follow));
    EXPECT_FALSE(DQFileSystem::exists(QString(), Links::Follow));
}

TEST_F(FileSystemOnNativeNames, openForReadingReadsTheNamedFile)
{
    for (const auto &[path, content] : {std::pair{latin1, "latin-1 name"}, std::pair{stray, "stray byte"},
                                        std::pair{replacement, "replacement character"}}) {
        QFile file;
        // The name is printed in hex because its raw bytes need not be printable text.
        ASSERT_TRUE(DQFileSystem::openForReading(file, path)) << DQPath::toNative(path).toHex().toStdString();
        EXPECT_EQ(file.readAll(), content);
    }
    QFile missing;
    QString error;
    // A failed open must return false, fill the error text and leave the file object closed.
    EXPECT_FALSE(DQFileSystem::openForReading(missing, DQPath::appendingPathComponent(folder, "none"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(missing.isOpen());
}

TEST_F(FileSystemOnNativeNames, volumeOfAnEntryIsTheVolumeOfItsFolder)
{
    const std::optional<DQFileSystem::Volume> parent = DQFileSystem::volumeOf(tree.path());
    ASSERT_TRUE(parent);
    // The temporary folder may itself be reached through a symbolic link, so the resolved path is
    // compared with the mount point.
    EXPECT_TRUE(DQPath::isSubpath(QDir(tree.path()).canonicalPath(), parent->mountPoint));
    EXPECT_FALSE(parent->type.isEmpty());
    // The link's target lies in the same tree, so the volume is the same whether or not the link
    // is followed.
    for (const QString &path : {latin1, folder, link}) {
        const std::optional<DQFileSystem::Volume> volume = DQFileSystem::volumeOf(path);
        ASSERT_TRUE(volume) << DQPath::toNative(path).toHex().toStdString();
        EXPECT_EQ(volume->mountPoint, parent->mountPoint);
        EXPECT_EQ(volume->type, parent->type);
    }
    EXPECT_EQ(DQFileSystem::volumeOf(QStringLiteral("/"))->mountPoint, QStringLiteral("/"));
    // The parent folder exists, but a missing entry must not fall back to its volume.
    EXPECT_FALSE(DQFileSystem::volumeOf(DQPath::appendingPathComponent(folder, "missing")));
    EXPECT_FALSE(DQFileSystem::volumeOf(QString()));
}

} // namespace
