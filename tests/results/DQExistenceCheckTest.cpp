/*
 * Exercises the check that finds result files deleted behind the program's back, flags them as
 * removed outside and unmarks the groups they belong to. The fixture scans a real tree and marks
 * copies through a selecting controller, which the check is given too, so the tests built on it
 * see both flags and marks. Checks answer through the existenceChecked signal, so these tests spy
 * on it, spin the event loop and let the controller settle before they count marks. Some swap the
 * disk lookup for a function of their own, to record the questions or to hang on a gate.
 */
#include "results/DQExistenceCheck.h"

#include "DQResultsModelsTestSupport.h"
#include "engine/DQFile.h"
#include "engine/DQGroup.h"
#include "platform/DQPath.h"
#include "results/DQQLDataSource.h"
#include "selection/DQSelectingController.h"

#include <QFile>
#include <QSignalSpy>
#include <QStringList>

#include <fcntl.h>
#include <future>
#include <mutex>
#include <unistd.h>

namespace {

using dqresultstest::ScannedTreeTest;

// The collector's side, answering only whether it has the preview.
class FakeDataSource : public DQQLDataSource
{
public:
    bool isReady = false;
    bool ready() const override { return isReady; }
    QList<std::shared_ptr<DQFile>> objectsForQuickLook() const override { return {}; }
    QAbstractItemView *tableViewForQuickLook() const override { return nullptr; }
};

// Starts each test with four cherry copies, three of them marked, and two apple copies, one
// marked. The tests rely on these counts: a cherry count that falls to 0 means the check unmarked
// the group.
class ExistenceCheckTest : public ScannedTreeTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(scan(dqresultstest::writeSortTree, 4));
        m_cherry = groupNamed(QStringLiteral("cherry"));
        m_apple = groupNamed(QStringLiteral("apple"));
        ASSERT_TRUE(m_cherry && m_apple);
        // Every copy but the first marked in both groups.
        m_selecting.selectAllButItem(m_cherry->childrenSnapshot().front(), m_cherry);
        m_selecting.selectAllButItem(m_apple->childrenSnapshot().front(), m_apple);
        ASSERT_NO_FATAL_FAILURE(drain());
        ASSERT_EQ(marked(m_cherry), 3);
        ASSERT_EQ(marked(m_apple), 1);
    }

    // The controller may still be at work after a call to it returns, so marks are counted only
    // once it is idle; the extra 10 ms let events left in the queue arrive. A fatal failure in
    // here ends only this function, so callers that must stop wrap it in ASSERT_NO_FATAL_FAILURE.
    void drain()
    {
        ASSERT_TRUE(dqtest::spinUntil([this] { return !m_selecting.isBusy(); }));
        dqtest::spinFor(std::chrono::milliseconds(10));
    }

    static int marked(const std::shared_ptr<DQGroup> &group)
    {
        int count = 0;
        for (const std::shared_ptr<DQFile> &member : group->childrenSnapshot())
            count += member->needToRemove() ? 1 : 0;
        return count;
    }

    static QStringList missing(const std::shared_ptr<DQGroup> &group)
    {
        QStringList names;
        for (const std::shared_ptr<DQFile> &member : group->childrenSnapshot()) {
            if (member->wasRemovedOutside())
                names.append(member->path().section(QLatin1Char('/'), -2));
        }
        return names;
    }

    // Runs one check and waits for its answer, which it returns.
    bool checked(DQExistenceCheck &check, const DQExistenceCheck::Groups &groups)
    {
        // The spy must exist before the check starts, or an early signal would be lost. The answer
        // says whether the check finished in time, not whether the files are there: it is true
        // even when one is found gone.
        QSignalSpy spy(&check, &DQExistenceCheck::existenceChecked);
        check.checkVisibleFilesExistenceWithoutValidation(groups);
        EXPECT_TRUE(dqtest::spinUntil([&] { return spy.count() > 0; }));
        EXPECT_EQ(spy.count(), 1);
        drain();
        return !spy.isEmpty() && spy.first().first().toBool();
    }

    QString cherryPath(int copy) const { return m_tree.filePath(QStringLiteral("root/Beta/%1/cherry.mp3").arg(copy)); }

    DQSelectingController m_selecting;
    std::shared_ptr<DQGroup> m_cherry;
    std::shared_ptr<DQGroup> m_apple;
};

TEST_F(ExistenceCheckTest, FileDeletedOutsideIsFoundAndItsGroupUnmarkedButNotMarkedAgainWhenBack)
{
    DQExistenceCheck check(&m_selecting);
    // Nothing gone: nothing changes.
    EXPECT_TRUE(checked(check, {m_cherry, m_apple}));
    EXPECT_EQ(marked(m_cherry), 3);
    EXPECT_EQ(marked(m_apple), 1);

    // Read before the file is removed, so that the same bytes can be put back further down.
    const QByteArray content = [&] {
        QFile file(cherryPath(3));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }();
    ASSERT_TRUE(QFile::remove(cherryPath(3)));
    EXPECT_TRUE(checked(check, {m_cherry, m_apple}));
    EXPECT_EQ(missing(m_cherry), QStringList{QStringLiteral("3/cherry.mp3")});
    EXPECT_EQ(marked(m_cherry), 0) << "the whole group is unmarked, the copies still there too";
    EXPECT_EQ(marked(m_apple), 1) << "a group with nothing gone keeps its marks";

    // Marked again by hand while the file is still gone: a second pass finds nothing new to unmark.
    m_selecting.selectAllButItem(m_cherry->childrenSnapshot().front(), m_cherry);
    ASSERT_NO_FATAL_FAILURE(drain());
    // Counted rather than fixed at 3, so the test does not depend on whether the gone file takes a
    // mark itself.
    const int markedByHand = marked(m_cherry);
    ASSERT_GT(markedByHand, 0);
    EXPECT_TRUE(checked(check, {m_cherry}));
    EXPECT_EQ(marked(m_cherry), markedByHand);
    m_selecting.deselectGroup(m_cherry);
    ASSERT_NO_FATAL_FAILURE(drain());

    // Back on disk: no longer missing, and still not marked.
    m_tree.write(QStringLiteral("root/Beta/3/cherry.mp3"), content);
    EXPECT_TRUE(checked(check, {m_cherry}));
    EXPECT_TRUE(missing(m_cherry).isEmpty());
    EXPECT_EQ(marked(m_cherry), 0);
}

TEST(ExistenceCheckPathTest, OnlyNothingThereCountsAsGone)
{
    dqtest::TempTree tree;
    const QString file = tree.write(QStringLiteral("a/file"), "x");
    const QByteArray latin1Name = DQPath::toNative(tree.filePath(QStringLiteral("a"))) + "/caf\xe9";
    // The byte e9 with nothing after it is not valid UTF-8, so the name goes to the system as raw
    // bytes; a case further down checks that a trip through fromNative still reaches this file.
    const int descriptor = ::creat(latin1Name.constData(), 0644);
    ASSERT_GE(descriptor, 0);
    ::close(descriptor);
    ASSERT_TRUE(QFile::link(tree.filePath(QStringLiteral("nowhere")), tree.filePath(QStringLiteral("a/dangling"))));
    const struct
    {
        QString path;
        bool there;
    } cases[] = {
        {file, true},
        {tree.filePath(QStringLiteral("a")), true},
        // A link whose target is gone is still the entry the scan found.
        {tree.filePath(QStringLiteral("a/dangling")), true},
        {tree.filePath(QStringLiteral("a/missing")), false},
        {file + QStringLiteral("/below-a-file"), false}, // ENOTDIR
        {tree.filePath(QStringLiteral("gone/file")), false},
        // Name bytes that are not UTF-8 reach that very file.
        {DQPath::fromNative(latin1Name), true},
        {DQPath::fromNative(latin1Name + "x"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DQExistenceCheck::isThere(c.path), c.there) << qPrintable(c.path);
}

TEST_F(ExistenceCheckTest, TestsOnlyTheGivenGroupsAndNeverFilesTheCollectorRemoved)
{
    std::mutex lock;
    QStringList asked;
    DQExistenceCheck check(&m_selecting);
    // The check may ask from another thread, so the list is guarded by a mutex. Answering false
    // for every path makes each file that is asked about count as gone.
    check.setExistsFunction([&](const QString &path) {
        std::lock_guard guard(lock);
        asked.append(path.section(QLatin1Char('/'), -2));
        return false;
    });
    // Index 1 is copy 2, flagged here as removed by the collector; it must be neither asked about
    // nor flagged as removed outside.
    const std::shared_ptr<DQFile> removed = m_cherry->childrenSnapshot().at(1);
    removed->setWasRemoved(true);

    EXPECT_TRUE(checked(check, {m_cherry}));
    std::lock_guard guard(lock);
    asked.sort();
    EXPECT_EQ(asked, (QStringList{"1/cherry.mp3", "3/cherry.mp3", "4/cherry.mp3"}));
    EXPECT_FALSE(removed->wasRemovedOutside());
    EXPECT_EQ(marked(m_apple), 1);
}

TEST_F(ExistenceCheckTest, SkipsActivationChecksWhileTheCollectorHasThePreview)
{
    DQExistenceCheck check(&m_selecting);
    check.setExistsFunction([](const QString &) { return false; });
    FakeDataSource collector;
    QSignalSpy spy(&check, &DQExistenceCheck::existenceChecked);

    collector.isReady = true;
    check.checkVisibleFilesExistence({m_cherry}, &collector);
    EXPECT_FALSE(check.isRunning());
    // A signal that should not come cannot be waited for, so the loop gets 20 ms in which a wrong
    // one would show up.
    dqtest::spinFor(std::chrono::milliseconds(20));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(missing(m_cherry).isEmpty());

    collector.isReady = false;
    check.checkVisibleFilesExistence({m_cherry}, &collector);
    ASSERT_TRUE(dqtest::spinUntil([&] { return spy.count() == 1; }));
    EXPECT_EQ(missing(m_cherry).size(), 4);
}

TEST_F(ExistenceCheckTest, HungFileSystemAnswersUnknownInTimeAndChangesNothing)
{
    // A stat that hangs until the test lets go, as on a stale network mount, then says "gone".
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    DQExistenceCheck check(&m_selecting);
    check.setTimeBound(50);
    // The lambda holds its own copy of the shared future, so every call can wait on the same gate.
    // Its false after the wait would flag all six files if the late answer were used.
    check.setExistsFunction([opened](const QString &) {
        opened.wait();
        return false;
    });
    QSignalSpy spy(&check, &DQExistenceCheck::existenceChecked);

    check.checkVisibleFilesExistenceWithoutValidation({m_cherry, m_apple});
    ASSERT_TRUE(dqtest::spinUntil([&] { return spy.count() == 1; }));
    // Taking the signal empties the spy, so the next wait counts from 0 again and a leftover
    // signal at the end would be noticed. False here means unknown: the bound of 50 ran out while
    // the thread was still waiting.
    EXPECT_FALSE(spy.takeFirst().first().toBool());
    EXPECT_TRUE(check.isRunning());

    // While that thread is stuck, another check starts no second one and answers at once.
    check.checkVisibleFilesExistenceWithoutValidation({m_apple});
    ASSERT_TRUE(dqtest::spinUntil([&] { return spy.count() == 1; }));
    EXPECT_FALSE(spy.takeFirst().first().toBool());

    // The late answer is dropped.
    gate->set_value();
    ASSERT_TRUE(dqtest::spinUntil([&] { return !check.isRunning(); }));
    ASSERT_NO_FATAL_FAILURE(drain());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(missing(m_cherry).isEmpty());
    EXPECT_TRUE(missing(m_apple).isEmpty());
    EXPECT_EQ(marked(m_cherry), 3);
    EXPECT_EQ(marked(m_apple), 1);
}

TEST_F(ExistenceCheckTest, RequestDuringARunWaitsForItAndTheNewestWins)
{
    auto gate = std::make_shared<std::promise<void>>();
    std::shared_future<void> opened = gate->get_future().share();
    DQExistenceCheck check(&m_selecting);
    check.setExistsFunction([opened](const QString &path) {
        opened.wait();
        return !path.contains(QLatin1String("apple"));
    });
    QSignalSpy spy(&check, &DQExistenceCheck::existenceChecked);

    check.checkVisibleFilesExistenceWithoutValidation({m_cherry});
    check.checkVisibleFilesExistenceWithoutValidation({m_cherry}); // superseded by the next
    check.checkVisibleFilesExistenceWithoutValidation({m_apple});
    gate->set_value();
    ASSERT_TRUE(dqtest::spinUntil([&] { return spy.count() == 3 && !check.isRunning(); }));
    ASSERT_NO_FATAL_FAILURE(drain());
    QList<bool> answers;
    for (const QList<QVariant> &signal : spy)
        answers.append(signal.first().toBool());
    // Three requests give three answers: the first and the last run finish with true, the
    // superseded one gets false. Sorting leaves open when the false arrives, and puts it first
    // because false is less than true.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers, (QList<bool>{false, true, true}));
    EXPECT_EQ(missing(m_apple).size(), 2);
    EXPECT_EQ(marked(m_apple), 0);
    EXPECT_EQ(marked(m_cherry), 3);
}

} // namespace
