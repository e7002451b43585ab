#include "major-upgrade/BRDownloadUnarchiver.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <archive.h>
#include <archive_entry.h>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using namespace std::chrono_literals;
using Result = BRUnarchiveResult;

struct Entry
{
    enum Kind { File, Folder, Link };
    QByteArray name;
    Kind kind = File;
    QByteArray data; // a file's content or a link's target
    int perm = 0644;
};

// Builds a zip the way a release would, but with whatever names and modes a hostile server might use.
void writeZip(const QString &path, const QList<Entry> &entries, bool compressed = true)
{
    struct archive *zip = archive_write_new();
    ASSERT_EQ(archive_write_set_format_zip(zip), ARCHIVE_OK);
    if (!compressed) {
        ASSERT_EQ(archive_write_set_format_option(zip, "zip", "compression", "store"), ARCHIVE_OK);
    }
    ASSERT_EQ(archive_write_open_filename(zip, QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const Entry &e : entries) {
        struct archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.constData());
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (e.kind) {
        case Entry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, e.data.size());
            break;
        case Entry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case Entry::Link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.data.constData());
            break;
        }
        archive_entry_set_perm(entry, e.kind == Entry::Folder ? 0755 : e.perm);
        ASSERT_EQ(archive_write_header(zip, entry), ARCHIVE_OK) << e.name.constData();
        if (e.kind == Entry::File) {
            ASSERT_EQ(archive_write_data(zip, e.data.constData(), size_t(e.data.size())), e.data.size());
        }
        archive_entry_free(entry);
    }
    ASSERT_EQ(archive_write_close(zip), ARCHIVE_OK);
    archive_write_free(zip);
}

// Bytes that do not compress, so the archive is about as large as its content.
QByteArray noise(int size)
{
    QByteArray bytes(size, '\0');
    quint32 state = 2463534242u;
    for (char &byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state);
    }
    return bytes;
}

class Recorder : public BRDownloadUnarchiverDelegate
{
public:
    void downloadUnarchiver(BRDownloadUnarchiver *, double progress) override
    {
        offMainThread |= QThread::currentThread() != qApp->thread();
        progressAfterCompletion |= !results.isEmpty();
        this->progress.append(progress);
    }
    void downloadUnarchiver(BRDownloadUnarchiver *, BRUnarchiveResult result) override
    {
        offMainThread |= QThread::currentThread() != qApp->thread();
        results.append(result);
    }

    QList<double> progress;
    QList<BRUnarchiveResult> results;
    bool offMainThread = false;
    bool progressAfterCompletion = false;
};

// The symbolic links below the folder whose targets lie outside it.
QStringList linksLeadingOut(const QString &folder)
{
    QStringList links;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // Where the link really leads, through any links on its way; its written target where it dangles.
        const QString resolved = info.canonicalFilePath();
        const QString target = resolved.isEmpty() ? QDir::cleanPath(info.symLinkTarget()) : resolved;
        if (info.isSymLink() && target != folder && !target.startsWith(folder + QLatin1Char('/')))
            links.append(info.filePath());
    }
    return links;
}

class BRDownloadUnarchiverTest : public ::testing::Test
{
protected:
    // Runs one unpacking and answers its single result. The unarchiver is let go at once: the run
    // has to keep it alive by itself.
    Result unpack(const QString &archive, const QString &destination, Recorder &recorder)
    {
        auto unarchiver = BRDownloadUnarchiver::create(archive, destination);
        unarchiver->setDelegate(&recorder);
        unarchiver->start();
        unarchiver.reset();
        EXPECT_TRUE(dqtest::spinUntil([&] { return !recorder.results.isEmpty(); }, 20s));
        dqtest::spinFor(50ms);
        EXPECT_EQ(recorder.results.size(), 1);
        EXPECT_FALSE(recorder.offMainThread);
        EXPECT_FALSE(recorder.progressAfterCompletion);
        return recorder.results.value(0, Result::ExtractorFailed);
    }

    Result unpack(const QString &archive, const QString &destination)
    {
        Recorder recorder;
        return unpack(archive, destination, recorder);
    }

    QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    dqtest::TempTree m_tree;
};

TEST_F(BRDownloadUnarchiverTest, aReleaseArchiveUnpacksWithItsFoldersModesAndInsideLinks)
{
    const QByteArray library = noise(300 * 1024);
    const QString archive = m_tree.filePath(QStringLiteral("Dupliqa 2.zip"));
    writeZip(archive, {
                          {"Dupliqa 2.app/", Entry::Folder},
                          {"Dupliqa 2.app/bin/dupliqa", Entry::File, "#!/bin/sh\n", 0755},
                          {"Dupliqa 2.app/lib/libcore.so.1", Entry::File, library},
                          {"Dupliqa 2.app/lib/libcore.so", Entry::Link, "libcore.so.1"},
                          {"Dupliqa 2.app/share/up", Entry::Link, "../lib/libcore.so.1"},
                          {"Dupliqa 2.app/share/empty/", Entry::Folder},
                      });
    const QString before = QDir::currentPath();
    Recorder recorder;
    const QString destination = m_tree.mkdir(QStringLiteral("unpacked"));
    ASSERT_EQ(unpack(archive, destination, recorder), Result::Done);

    const QString app = destination + QStringLiteral("/Dupliqa 2.app");
    EXPECT_EQ(read(app + QStringLiteral("/lib/libcore.so.1")), library);
    EXPECT_EQ(read(app + QStringLiteral("/lib/libcore.so")), library);
    EXPECT_EQ(read(app + QStringLiteral("/share/up")), library);
    EXPECT_TRUE(QFileInfo(app + QStringLiteral("/lib/libcore.so")).isSymLink());
    EXPECT_TRUE(QFileInfo(app + QStringLiteral("/bin/dupliqa")).isExecutable());
    EXPECT_TRUE(QFileInfo(app + QStringLiteral("/share/empty")).isDir());
    // The extraction works in the destination without moving the program's own working folder.
    EXPECT_EQ(QDir::currentPath(), before);

    ASSERT_GE(recorder.progress.size(), 3) << "one report per chunk read";
    EXPECT_TRUE(std::is_sorted(recorder.progress.cbegin(), recorder.progress.cend()));
    EXPECT_GT(recorder.progress.first(), 0.0);
    EXPECT_EQ(recorder.progress.last(), 1.0);
}

TEST_F(BRDownloadUnarchiverTest, entriesAimedOutsideTheDestinationWriteNothingThere)
{
    const QString root = m_tree.mkdir(QStringLiteral("root"));
    const QString outside = m_tree.mkdir(QStringLiteral("root/outside"));
    const QByteArray outsideNative = QFile::encodeName(outside);
    struct Case
    {
        const char *name;
        QList<Entry> entries;
        bool linkAlreadyInDestination;
    };
    const QList<Case> cases = {
        {"a name with ..", {{"../planted", Entry::File, "x"}}, false},
        {"a name climbing out of a folder", {{"sub/../../planted", Entry::File, "x"}}, false},
        {"an absolute name", {{outsideNative + "/planted", Entry::File, "x"}}, false},
        {"a relative link out, then a file through it",
         {{"link", Entry::Link, "../outside"}, {"link/planted", Entry::File, "x"}},
         false},
        {"a link out alone", {{"link", Entry::Link, "../outside"}}, false},
        {"a nested link out", {{"a/b", Entry::Link, "../../outside"}, {"a/b/planted", Entry::File, "x"}}, false},
        {"an absolute link, then a file through it",
         {{"link", Entry::Link, outsideNative}, {"link/planted", Entry::File, "x"}},
         false},
        {"a file through a link the destination already holds", {{"link/planted", Entry::File, "x"}}, true},
        {"a link out through a link to its own folder",
         {{"here", Entry::Link, "."}, {"up", Entry::Link, "here/.."}},
         false},
        {"a link out through a folder that a link replaces later",
         {{"here/", Entry::Folder}, {"up", Entry::Link, "here/.."}, {"here", Entry::Link, "."}},
         false},
    };
    for (const Case &c : cases) {
        const QString destination = root + QStringLiteral("/dest");
        QDir(destination).removeRecursively();
        QDir().mkpath(destination);
        if (c.linkAlreadyInDestination) {
            ASSERT_TRUE(QFile::link(outside, destination + QStringLiteral("/link")));
        }
        const QString archive = m_tree.filePath(QStringLiteral("hostile.zip"));
        writeZip(archive, c.entries);

        EXPECT_EQ(unpack(archive, destination), Result::ArchiveFailed) << c.name;
        // Nor is a link left behind that something could follow later (once the folder is moved, say).
        if (!c.linkAlreadyInDestination) {
            EXPECT_EQ(linksLeadingOut(destination), QStringList()) << c.name;
        }
        EXPECT_TRUE(QDir(outside).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            << c.name;
        EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList({QStringLiteral("dest"), QStringLiteral("outside")}))
            << c.name;
    }
}

TEST_F(BRDownloadUnarchiverTest, setIdBitsOfADownloadAreDropped)
{
    const QString archive = m_tree.filePath(QStringLiteral("setid.zip"));
    writeZip(archive, {{"tool", Entry::File, "#!/bin/sh\n", 06755}, {"sticky", Entry::File, "x", 01644}});
    const QString destination = m_tree.filePath(QStringLiteral("dest"));
    ASSERT_EQ(unpack(archive, destination), Result::Done);
    for (const char *name : {"tool", "sticky"}) {
        struct stat status;
        ASSERT_EQ(::stat(QFile::encodeName(destination + QLatin1Char('/') + QLatin1String(name)).constData(), &status),
                  0);
        EXPECT_EQ(status.st_mode & 07000, 0u) << name;
    }
    EXPECT_TRUE(QFileInfo(destination + QStringLiteral("/tool")).isExecutable());
}

TEST_F(BRDownloadUnarchiverTest, eachFailureEndsWithItsCode)
{
    const QString good = m_tree.filePath(QStringLiteral("good.zip"));
    writeZip(good, {{"notes/readme.txt", Entry::File, noise(64 * 1024)}}, false);
    const QByteArray goodBytes = read(good);
    // Inside the stored file's data, so only its checksum can tell.
    QByteArray damaged = goodBytes;
    for (int i = 20000; i < 20010; ++i)
        damaged[i] = char(damaged[i] ^ 0x5a);

    const QString blocker = m_tree.write(QStringLiteral("a-file"), "not a folder");
    struct Case
    {
        const char *name;
        QString archive;
        QString destination;
        Result expected;
    };
    const Case cases[] = {
        {"the archive is missing", m_tree.filePath(QStringLiteral("missing.zip")), m_tree.filePath("d1"),
         Result::SizeUnavailable},
        {"the archive is a folder", m_tree.mkdir(QStringLiteral("folder.zip")), m_tree.filePath("d2"),
         Result::OpenFailed},
        {"the destination lies below a file", good, blocker + QStringLiteral("/dest"), Result::DestinationFailed},
        {"the data is damaged", m_tree.write(QStringLiteral("damaged.zip"), damaged), m_tree.filePath("d3"),
         Result::ArchiveFailed},
        {"the archive is cut short", m_tree.write(QStringLiteral("short.zip"), goodBytes.left(goodBytes.size() / 2)),
         m_tree.filePath("d4"), Result::ArchiveFailed},
        {"the file is no zip", m_tree.write(QStringLiteral("page.zip"), "<html>Not found</html>"),
         m_tree.filePath("d5"), Result::ArchiveFailed},
    };
    for (const Case &c : cases)
        EXPECT_EQ(unpack(c.archive, c.destination), c.expected) << c.name;
}

TEST_F(BRDownloadUnarchiverTest, aWriteThatFailsIsAFailureNotDone)
{
    // A full disk, as far as the writer can tell: files may not grow past 16 KiB for a moment.
    const QString archive = m_tree.filePath(QStringLiteral("big.zip"));
    writeZip(archive, {{"big.bin", Entry::File, noise(256 * 1024)}}, false);
    const QString destination = m_tree.mkdir(QStringLiteral("dest"));

    struct rlimit previous;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tight = previous;
    tight.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    const Result result = unpack(archive, destination);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, Result::WriteFailed);
}

TEST_F(BRDownloadUnarchiverTest, destinationsAreMadeWhereverTheyAreNamed)
{
    struct Case
    {
        const char *name;
        QString archive;
        QString destination; // given to the unarchiver
        QString unpackedFile;
    };
    const QString besideArchive = m_tree.filePath(QStringLiteral("downloads/page.zip"));
    const QString strange = m_tree.filePath(QStringLiteral("dest 'q' \"d\" $HOME"));
    const QString occupied = m_tree.write(QStringLiteral("occupied"), "a file stands here");
    const Case cases[] = {
        {"no destination: beside the archive", besideArchive, QString(),
         m_tree.filePath(QStringLiteral("downloads/en/standard.html"))},
        {"blanks, quotes and a dollar", m_tree.filePath(QStringLiteral("a.zip")), strange,
         strange + QStringLiteral("/en/standard.html")},
        {"folders that do not exist yet", m_tree.filePath(QStringLiteral("b.zip")), m_tree.filePath("deep/er/dest"),
         m_tree.filePath(QStringLiteral("deep/er/dest/en/standard.html"))},
        {"a file where the folder should be", m_tree.filePath(QStringLiteral("c.zip")), occupied,
         occupied + QStringLiteral("/en/standard.html")},
    };
    for (const Case &c : cases) {
        QDir().mkpath(QFileInfo(c.archive).absolutePath());
        writeZip(c.archive, {{"en/standard.html", Entry::File, "<html>offer</html>"}});
        EXPECT_EQ(unpack(c.archive, c.destination), Result::Done) << c.name;
        EXPECT_EQ(read(c.unpackedFile), QByteArray("<html>offer</html>")) << c.name;
    }
}

TEST_F(BRDownloadUnarchiverTest, anEmptyFileIsDoneWithoutProgress)
{
    const QString archive = m_tree.write(QStringLiteral("empty.zip"), QByteArray());
    const QString destination = m_tree.filePath(QStringLiteral("dest"));
    Recorder recorder;
    EXPECT_EQ(unpack(archive, destination, recorder), Result::Done);
    EXPECT_TRUE(recorder.progress.isEmpty());
    EXPECT_TRUE(QDir(destination).isEmpty());
}

} // namespace
