#include "collector/DQRemovalTestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>
#include <random>

namespace {

using namespace dqremovaltest;

// Every file below the folder with its bytes, links not followed.
QHash<QString, QByteArray> filesBelow(const QString &folder)
{
    QHash<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, contentOf(path));
    }
    return files;
}

// Randomized trees, scanned for real; random marks (whole groups included) and random changes on
// disk between the scan and the removal; then one run. Whatever happened, every content that was on
// disk before the run still is afterwards, and every file the run took away was a true copy of one
// that stayed.
class RemovalFaultInjectionTest : public RemovalTest
{
protected:
    std::mt19937 m_random;

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }
    bool chance(int percent) { return below(100) < percent; }
    QByteArray bytes(int seed, int size)
    {
        std::mt19937 content(seed);
        QByteArray data(size, '\0');
        for (char &c : data)
            c = char(content());
        return data;
    }

    void writeTree()
    {
        static const QStringList folders{"", "a", "a/b", "c", "c/d/e", "f", "f/g"};
        const int contents = 3 + below(6);
        int seed = int(m_random());
        for (int content = 0; content < contents; ++content) {
            const QByteArray data = bytes(++seed, 300 + below(4000));
            const int copies = 1 + below(4);
            for (int copy = 0; copy < copies; ++copy)
                m_tree.write(
                    QStringLiteral("root/%1/c%2_%3.dat").arg(folders.at(below(folders.size()))).arg(content).arg(copy),
                    data);
        }
        // Identical folders now and then, so folder groups take part too.
        for (int twin = 0; twin < below(3); ++twin) {
            const QByteArray first = bytes(++seed, 500 + below(2000));
            const QByteArray second = bytes(++seed, 500 + below(2000));
            for (const QString &place : {QStringLiteral("t%1/x"), QStringLiteral("a/t%1/y")}) {
                const QString folder = QStringLiteral("root/") + place.arg(twin);
                m_tree.write(folder + QStringLiteral("/one.dat"), first);
                m_tree.write(folder + QStringLiteral("/two.dat"), second);
            }
        }
        // Folders that removals may empty.
        for (const QString &folder : folders) {
            if (!folder.isEmpty() && chance(30))
                m_tree.write(QStringLiteral("root/%1/.DS_Store").arg(folder), bytes(++seed, 40));
        }
    }

    void markAtRandom()
    {
        for (const std::shared_ptr<DQGroup> &group : m_store->allDuplicatesGroups()) {
            const bool all = chance(20);
            for (const std::shared_ptr<DQFile> &member : group->childrenSnapshot()) {
                if (all || chance(50))
                    mark(member);
            }
        }
    }

    void changeAtRandom()
    {
        const QHash<QString, QByteArray> files = filesBelow(m_tree.filePath(QStringLiteral("root")));
        const QList<QByteArray> contents = files.values();
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (!chance(25))
                continue;
            const QString &path = it.key();
            QFile file(path);
            switch (below(4)) {
            case 0: // edited in place
                ASSERT_TRUE(file.open(QIODevice::Append));
                file.write("edit");
                break;
            case 1:
                ASSERT_TRUE(QFile::remove(path));
                break;
            case 2: // replaced by another file's content
                ASSERT_TRUE(QFile::remove(path));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(contents.at(below(contents.size())));
                break;
            default: // replaced by a copy of its own content: another entry on disk
                ASSERT_TRUE(QFile::remove(path));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(it.value());
                break;
            }
        }
    }
};

TEST_F(RemovalFaultInjectionTest, NoContentEverLosesItsLastCopy)
{
    // The trials must have removed, refused and removed folders, or they prove nothing.
    qsizetype removedFiles = 0;
    qsizetype failedFiles = 0;
    qsizetype removedFolders = 0;
    const unsigned trials = 24;
    for (unsigned seed = 1; seed <= trials; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        m_random.seed(seed);
        const PrivateTrash trash;
        setMoveToTrash(chance(50));
        setRemoveEmptyFolders(chance(50));
        writeTree();
        ASSERT_NO_FATAL_FAILURE(scan());
        markAtRandom();
        ASSERT_NO_FATAL_FAILURE(changeAtRandom());
        const QString root = m_tree.filePath(QStringLiteral("root"));
        const QHash<QString, QByteArray> before = filesBelow(root);

        ASSERT_NO_FATAL_FAILURE(runToEnd());

        const QHash<QString, QByteArray> after = filesBelow(root);
        const QList<QByteArray> remainingList = after.values();
        const QSet<QByteArray> remaining(remainingList.cbegin(), remainingList.cend());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            // The folder junk goes with the folder it was left alone in, on purpose.
            if (it.key().endsWith(QStringLiteral("/.DS_Store")) && !after.contains(it.key()))
                continue;
            EXPECT_TRUE(remaining.contains(it.value())) << "the last copy of " << qPrintable(it.key()) << " went";
            if (after.contains(it.key())) {
                EXPECT_EQ(after.value(it.key()), it.value()) << qPrintable(it.key()) << " was changed";
            }
        }
        for (const QString &removed : m_host.removedPaths) {
            EXPECT_FALSE(QFileInfo::exists(removed)) << qPrintable(removed);
            // Files are named "*.dat" and ".DS_Store"; the folder members are the twins.
            removedFolders += removed.contains(QStringLiteral("/t")) && !removed.endsWith(QStringLiteral(".dat"));
        }
        removedFiles += m_host.removedPaths.size();
        failedFiles += m_host.failedPaths.size();

        m_engine.reset();
        m_store.reset();
        m_host = RecordingHost();
        QDir(root).removeRecursively();
    }
    EXPECT_GT(removedFiles, 0);
    EXPECT_GT(failedFiles, 0);
    EXPECT_GT(removedFolders, 0);
}

} // namespace
