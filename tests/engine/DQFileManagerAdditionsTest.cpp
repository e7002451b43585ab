/*
 * Removes, empties, classifies and measures real files and folders in a temporary tree, then
 * checks both the answer and what is left on disk. A fixture catches log lines in a list for the
 * length of each test, so a refusal that is logged can be told from one reported only through the
 * return value and the error text. Where a link matters, checks look at the link itself, since
 * following it would answer for the target. The last test repeats the work on names whose bytes
 * are not UTF-8.
 */
#include "engine/DQFileManagerAdditions.h"

#include "platform/DQFileSystem.h"
#include "platform/DQLog.h"
#include "support/NativeNames.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Returns void because a fatal ASSERT expands to a plain return. That leaves only this helper: the
// calling test goes on with the failure recorded.
void makeSymbolicLink(const QString &target, const QString &link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

// lstat does not follow a final link, so a dangling link still counts as present. Any lstat
// failure, not just a missing item, comes out as false.
bool existsAsItself(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

class FileManagerAdditionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sink captures this, so it has to be taken out in TearDown, before m_log is destroyed
        // with the fixture.
        DQLog::setSinkForTesting([this](const QString &line) { m_log << line; });
    }
    void TearDown() override { DQLog::setSinkForTesting(nullptr); }

    dqtest::TempTree m_tree;
    QStringList m_log;
};

TEST_F(FileManagerAdditionsTest, removingWhatIsNotThereSucceedsQuietly)
{
    QString error;
    // A missing last name and, in the next call, a missing parent folder both count as already
    // removed. The second call also shows that the error argument may be left out.
    EXPECT_TRUE(DQFileManagerAdditions::removeFileAtPath(m_tree.filePath(QStringLiteral("missing")), &error));
    EXPECT_TRUE(DQFileManagerAdditions::removeFileAtPath(m_tree.filePath(QStringLiteral("missing/deeper"))));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(FileManagerAdditionsTest, aFolderGoesWithItsContentButLinksAreNeverFollowed)
{
    const QString outside = m_tree.write(QStringLiteral("outside/keep.txt"), "keep");
    const QString folder = m_tree.mkdir(QStringLiteral("doomed"));
    m_tree.write(QStringLiteral("doomed/a.txt"), "a");
    m_tree.write(QStringLiteral("doomed/sub/deeper/b.txt"), "b");
    // One link leads to a folder and sits deep in the tree, the other leads to a file at its top.
    // Following either would destroy outside/keep.txt.
    makeSymbolicLink(m_tree.filePath(QStringLiteral("outside")),
                     m_tree.filePath(QStringLiteral("doomed/sub/to-outside")));
    makeSymbolicLink(outside, m_tree.filePath(QStringLiteral("doomed/keep link.txt")));

    EXPECT_TRUE(DQFileManagerAdditions::removeFileAtPath(folder));
    EXPECT_FALSE(existsAsItself(folder));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(FileManagerAdditionsTest, aLinkToAFolderIsRemovedAsALink)
{
    const QString target = m_tree.write(QStringLiteral("target/inside.txt"), "inside");
    const QString link = m_tree.filePath(QStringLiteral("link"));
    makeSymbolicLink(m_tree.filePath(QStringLiteral("target")), link);

    EXPECT_TRUE(DQFileManagerAdditions::removeFileAtPath(link));
    EXPECT_FALSE(existsAsItself(link));
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST_F(FileManagerAdditionsTest, otherFailuresAreLoggedAndPassedOut)
{
    const QString file = m_tree.write(QStringLiteral("plain.txt"), "x");
    QString error;
    // A regular file used as a folder fails with "not a directory" rather than "no such file", so
    // this is not the quiet case of a missing item.
    EXPECT_FALSE(DQFileManagerAdditions::removeFileAtPath(file + QStringLiteral("/child"), &error));
    EXPECT_FALSE(error.isEmpty());
    // The message is matched letter for letter and must appear exactly once, so a change of its
    // wording has to be made here too.
    EXPECT_EQ(m_log.filter(QStringLiteral("An error occured while removing file at path (")).size(), 1);
}

TEST_F(FileManagerAdditionsTest, lackOfPermissionAnswersNoWithoutALogLine)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not hold back the super-user";
    const QString folder = m_tree.mkdir(QStringLiteral("locked"));
    const QString file = m_tree.write(QStringLiteral("locked/file.txt"), "x");
    // Mode 0555 takes away write permission on the folder. Unlinking depends on that, not on the
    // mode of the file itself.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);

    QString error;
    // EXPECT rather than ASSERT lets the test run on to the last chmod, which makes the folder
    // writable again even after a failed check.
    EXPECT_FALSE(DQFileManagerAdditions::removeFileAtPath(file, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(m_log.isEmpty());
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

TEST_F(FileManagerAdditionsTest, emptyingAFolderKeepsItAndWhatItsLinksPointTo)
{
    const QString outside = m_tree.write(QStringLiteral("outside/keep.txt"), "keep");
    const QString folder = m_tree.mkdir(QStringLiteral("folder"));
    m_tree.write(QStringLiteral("folder/a.txt"), "a");
    m_tree.write(QStringLiteral("folder/.hidden"), "h");
    m_tree.write(QStringLiteral("folder/sub/b.txt"), "b");
    makeSymbolicLink(m_tree.filePath(QStringLiteral("outside")),
                     m_tree.filePath(QStringLiteral("folder/linked folder")));

    EXPECT_TRUE(DQFileManagerAdditions::removeContentsOfDirectoryAtPath(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Without Hidden the listing would pass over a surviving .hidden, and without System a
    // dangling link, so the folder could look empty when it is not.
    EXPECT_TRUE(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside));

    EXPECT_TRUE(DQFileManagerAdditions::removeContentsOfDirectoryAtPath(folder)); // now empty
}

TEST_F(FileManagerAdditionsTest, aFolderThatCannotBeListedIsNotEmptied)
{
    const QString outside = m_tree.write(QStringLiteral("outside/keep.txt"), "keep");
    const QString link = m_tree.filePath(QStringLiteral("link"));
    makeSymbolicLink(m_tree.filePath(QStringLiteral("outside")), link);

    EXPECT_FALSE(DQFileManagerAdditions::removeContentsOfDirectoryAtPath(m_tree.filePath(QStringLiteral("missing"))));
    // A link to a folder is refused just like a missing folder. Each refusal logs one line, hence
    // the two expected below.
    EXPECT_FALSE(DQFileManagerAdditions::removeContentsOfDirectoryAtPath(link));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_EQ(m_log.filter(QStringLiteral("Error: failed to get contents of directory")).size(), 2);
}

TEST_F(FileManagerAdditionsTest, typeCodesFollowTheItemsKind)
{
    const QString plainFolder = m_tree.mkdir(QStringLiteral("Folder"));
    const QString application = m_tree.mkdir(QStringLiteral("Editor.app"));
    // BNDL is the one PkgInfo code here that is not passed on: this folder is typed 'fold', while
    // FMWK comes back as 'FMWK'.
    const QString plainBundle = m_tree.write(QStringLiteral("Plain.bundle/Contents/PkgInfo"), "BNDL????");
    const QString framework = m_tree.write(QStringLiteral("Kit.framework/Contents/PkgInfo"), "FMWK????");
    // Shorter than a four-letter code: the two characters present are quoted as they are.
    const QString shortInfo = m_tree.write(QStringLiteral("Odd.plugin/Contents/PkgInfo"), "AB");
    const QString text = m_tree.write(QStringLiteral("notes.txt"), "n");
    const QString bare = m_tree.write(QStringLiteral("README"), "r");
    const QString link = m_tree.filePath(QStringLiteral("notes link"));
    makeSymbolicLink(text, link);

    // QString compares null and empty as equal, so isNull() is needed to tell a missing item from
    // the file without extension below, whose type is empty but not null.
    EXPECT_TRUE(DQFileManagerAdditions::typeOfFile(m_tree.filePath(QStringLiteral("missing"))).isNull());
    EXPECT_EQ(DQFileManagerAdditions::typeOfFile(plainFolder), QStringLiteral("'fold'"));
    EXPECT_EQ(DQFileManagerAdditions::typeOfFile(application), QStringLiteral("'APPL'"));
    EXPECT_EQ(DQFileManagerAdditions::typeOfFile(m_tree.filePath(QStringLiteral("Plain.bundle"))),
              QStringLiteral("'fold'"));
    EXPECT_EQ(DQFileManagerAdditions::typeOfFile(m_tree.filePath(QStringLiteral("Kit.framework"))),
              QStringLiteral("'FMWK'"));
    EXPECT_EQ(DQFileManagerAdditions::typeOfFile(m_tree.filePath(QStringLiteral("Odd.plugin"))),
              QStringLiteral("'AB'"));
    EXPECT_EQ(DQFileManagerAdditions::typeOfFile(text), QStringLiteral("txt"));
    const QString bareType = DQFileManagerAdditions::typeOfFile(bare);
    EXPECT_FALSE(bareType.isNull());
    EXPECT_TRUE(bareType.isEmpty());
    EXPECT_EQ(DQFileManagerAdditions::typeOfFile(link), QStringLiteral("'alis'"));
    // These hold the paths of the PkgInfo files, not of the bundles, so the checks spell out the
    // bundle paths instead.
    Q_UNUSED(plainBundle)
    Q_UNUSED(framework)
    Q_UNUSED(shortInfo)

    EXPECT_TRUE(DQFileManagerAdditions::filePathIsBundle(application));
    // Being typed 'fold' does not stop a folder from being a bundle.
    EXPECT_TRUE(DQFileManagerAdditions::filePathIsBundle(m_tree.filePath(QStringLiteral("Plain.bundle"))));
    EXPECT_FALSE(DQFileManagerAdditions::filePathIsBundle(plainFolder));
    EXPECT_FALSE(DQFileManagerAdditions::filePathIsBundle(m_tree.filePath(QStringLiteral("missing.app"))));
}

TEST_F(FileManagerAdditionsTest, sizesCountEveryEntryInWhole4000ByteBlocks)
{
    const QString folder = m_tree.mkdir(QStringLiteral("folder"));
    m_tree.write(QStringLiteral("folder/empty"), QByteArray());
    m_tree.write(QStringLiteral("folder/one"), QByteArray(1, 'x'));
    m_tree.write(QStringLiteral("folder/exact"), QByteArray(4000, 'x'));
    const QString tagged = m_tree.write(QStringLiteral("folder/sub/tagged"), QByteArray(3990, 'x'));

    quint32 count = 0;
    // A file takes size / 4000 + 1 blocks: 0 and 1 bytes give 4000, exactly 4000 bytes give 8000,
    // and 3990 bytes give 4000. The count of 4 covers the files; the folder sub adds nothing.
    EXPECT_EQ(DQFileManagerAdditions::sizeAtPath(folder, &count), quint64(4000 + 4000 + 8000 + 4000));
    EXPECT_EQ(count, quint32(4));

    // Extended attributes weigh in with the data they hold.
    const QByteArray value(20, 'v');
    // Some file systems refuse user attributes, and then this check is left out. Where it runs,
    // 3990 + 20 = 4010 bytes spill into a second block.
    if (::lsetxattr(QFile::encodeName(tagged).constData(), "user.dupliqa-test", value.constData(), size_t(value.size()),
                    0) == 0) {
        EXPECT_EQ(DQFileManagerAdditions::sizeAtPath(folder, &count), quint64(4000 + 4000 + 8000 + 8000));
    }

    const QString empty = m_tree.mkdir(QStringLiteral("empty"));
    // An empty folder weighs nothing yet counts as one item.
    EXPECT_EQ(DQFileManagerAdditions::sizeAtPath(empty, &count), quint64(0));
    EXPECT_EQ(count, quint32(1));
}

TEST_F(FileManagerAdditionsTest, namesThatAreNotUtf8AreTypedWeighedAndRemovedAsThemselves)
{
    // Beside each item, its U+FFFD spelling, which must stay untouched.
    const QString lookalike = m_tree.write(QStringLiteral("Dossier \uFFFD/keep"), QByteArray(9000, 'k'));
    // A lone E9 byte is not valid UTF-8. In such literals the character after the escape must not
    // be a hex digit, or the compiler would read it as part of the byte.
    const QString folder = dqtest::mkdirNative(m_tree, "Dossier \xE9");
    dqtest::writeNative(m_tree, "Dossier \xE9/a\x80", QByteArray(1, 'x'));
    const QString latin1 = dqtest::writeNative(m_tree, "Dossier \xE9/caf\xE9.txt", QByteArray(4000, 'x'));
    const QString link = dqtest::symlinkNative(m_tree, "Dossier \xE9", "lien\xFF");
    dqtest::mkdirNative(m_tree, "Kit \xE9.framework");
    dqtest::mkdirNative(m_tree, "Kit \xE9.framework/Contents");
    dqtest::writeNative(m_tree, "Kit \xE9.framework/Contents/PkgInfo", "FMWK????");

    EXPECT_EQ(DQFileManagerAdditions::typeOfFile(folder), QStringLiteral("'fold'"));
    EXPECT_EQ(DQFileManagerAdditions::typeOfFile(latin1), QStringLiteral("txt"));
    EXPECT_EQ(DQFileManagerAdditions::typeOfFile(link), QStringLiteral("'alis'"));
    EXPECT_EQ(DQFileManagerAdditions::typeOfFile(DQPath::fromNative(dqtest::nativePath(m_tree, "Kit \xE9.framework"))),
              QStringLiteral("'FMWK'"));

    quint32 count = 0;
    // The lookalike folder would weigh 12000 as well, since 9000 bytes take three blocks. It is
    // the count, 2 against 1, that shows the right folder was measured.
    EXPECT_EQ(DQFileManagerAdditions::sizeAtPath(folder, &count), quint64(4000 + 8000));
    EXPECT_EQ(count, quint32(2));

    const QString emptied = dqtest::mkdirNative(m_tree, "vide \xE9");
    dqtest::writeNative(m_tree, "vide \xE9/\xFF", "x");
    EXPECT_TRUE(DQFileManagerAdditions::removeContentsOfDirectoryAtPath(emptied));
    EXPECT_TRUE(DQFileSystem::isDirectory(emptied, DQFileSystem::Links::DoNotFollow));
    // The child's path is put together from converted parts, because its single byte FF has no
    // spelling as ordinary text.
    EXPECT_FALSE(DQFileSystem::exists(emptied + QStringLiteral("/") + DQPath::fromNative(QByteArray("\xFF")),
                                      DQFileSystem::Links::DoNotFollow));

    EXPECT_TRUE(DQFileManagerAdditions::removeFileAtPath(folder));
    EXPECT_FALSE(DQFileSystem::exists(folder, DQFileSystem::Links::DoNotFollow));
    EXPECT_TRUE(QFileInfo::exists(lookalike));
    EXPECT_TRUE(m_log.isEmpty()) << m_log.join(QLatin1Char('\n')).toStdString();
}

} // namespace
