/*
 * Drags and drops are sent to the drop view as real Qt events, and the tests check what it
 * accepts, what it reports to the scan item owner and how its scan control looks meanwhile. The
 * static path functions are tested first, since the event tests build on the same rule: only real
 * folders count, not files or symbolic links. A drag entering the view turns the hover look on,
 * and a leave or a drop turns it off. The fixture supplies a temporary tree holding each kind of
 * path, and a test clock for the animations.
 */
#include "scan-window/DQDropView.h"

#include "platform/DQPath.h"
#include "scan-window/DQLayer.h"
#include "scan-window/SWScanItemControl.h"
#include "scan-window/SWTestAnalyticsRecorder.h"
#include "scan-window/SWTestAnimationClock.h"
#include "scan-window/SWTestScanItemOwner.h"
#include "support/NativeNames.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class DQDropViewTest : public ::testing::Test
{
protected:
    DQDropViewTest()
    {
        view.resize(400, 400);
        // The view is the parent and deletes the control, which is why the fixture keeps only a
        // plain pointer to it.
        control = new SWScanItemControl(&view);
        control->resize(300, 300);
        control->setOwner(&owner);
        view.setScanControl(control);

        folderA = tree.mkdir("Alpha");
        folderB = tree.mkdir("Beta");
        package = tree.mkdir("Tool.app");
        file = tree.write("notes.txt", "text");
        folderLink = tree.filePath("link-to-alpha");
        fileLink = tree.filePath("link-to-notes");
        // The first argument is the existing target and the second is the link to create, so
        // link-to-alpha points at Alpha.
        QFile::link(folderA, folderLink);
        QFile::link(file, fileLink);
    }

    // The caller owns the returned object; the tests put it in a unique_ptr that outlives the
    // events, which only refer to it.
    static QMimeData *mimeFor(const QStringList &paths)
    {
        auto *mime = new QMimeData;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        mime->setUrls(urls);
        return mime;
    }

    // Sends a drag entering the view; answers whether it was taken and with which action.
    std::pair<bool, Qt::DropAction> enter(const QMimeData *mime)
    {
        // Several actions are offered, so the returned drop action tells which one the view
        // settled on.
        QDragEnterEvent event(QPoint(200, 200), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, mime, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
        return {event.isAccepted(), event.dropAction()};
    }

    bool drop(const QMimeData *mime)
    {
        QDropEvent event(QPointF(200, 200), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
        return event.isAccepted();
    }

    // Members are destroyed in reverse order, so the view and its control go before the owner, the
    // tree and the clock declared above them.
    SWTestAnimationClock clock;
    dqtest::TempTree tree;
    SWTestScanItemOwner owner;
    DQDropView view;
    SWScanItemControl *control;
    QString folderA;
    QString folderB;
    QString package;
    QString file;
    QString folderLink;
    QString fileLink;
};

} // namespace

TEST_F(DQDropViewTest, onlyRealFoldersAreAcceptable)
{
    // A slash after a link makes the file system follow it to the folder, so link-to-alpha/ would
    // pass a check that did not first look past any number of trailing slashes. The root is the
    // opposite case: it consists of nothing but a slash and must still be accepted.
    const std::pair<QString, bool> cases[] = {
        {folderA, true},
        {folderA + "/", true},
        {package, true},
        {file, false},
        {folderLink, false},
        {folderLink + "/", false},
        {folderLink + "//", false},
        {fileLink, false},
        {tree.filePath("missing"), false},
        {QString(), false},
        {"/", true},
    };
    for (const auto &[path, acceptable] : cases)
        EXPECT_EQ(DQDropView::isPathAcceptableForScan(path), acceptable) << path.toStdString();
}

TEST_F(DQDropViewTest, onlyFileUrlsOfThisMachineArePaths)
{
    QMimeData mime;
    // Each refused address carries the path of a folder that exists here, so it is turned down for
    // its scheme or host and not for a missing path. An explicit localhost counts as this machine,
    // which is why folderB appears once.
    mime.setUrls({QUrl::fromLocalFile(folderA), QUrl("https://example.com" + folderB),
                  QUrl("file://elsewhere" + folderB), QUrl("file://localhost" + folderB)});
    EXPECT_EQ(DQDropView::pathsFromMimeData(&mime), (QStringList{folderA, folderB}));
    // A path given as plain text is not taken, even though it names a real folder.
    QMimeData text;
    text.setText(folderA);
    EXPECT_TRUE(DQDropView::pathsFromMimeData(&text).isEmpty());
}

TEST_F(DQDropViewTest, aDroppedFolderWhoseNameIsNotUtf8ComesInAsItsOwnBytes)
{
    // The U+FFFD spelling is a file here: taking the escape for it would refuse the drop.
    tree.write(QStringLiteral("Photos \uFFFDt\uFFFD"), "x");
    const QString folder = dqtest::mkdirNative(tree, "Photos \xE9t\xE9");
    // The file manager sends the Latin-1 bytes percent-encoded, as text/uri-list holds them.
    QMimeData mime;
    // The list is written as raw data so that the bytes do not pass through a QUrl made by the
    // test. Byte E9 becomes %E9, while the slashes are kept as separators.
    mime.setData(QStringLiteral("text/uri-list"), "file://" + DQPath::toNative(folder).toPercentEncoding("/") + "\r\n");

    ASSERT_EQ(DQDropView::pathsFromMimeData(&mime), QStringList{folder});
    // Equal strings alone would not prove that the name survives, so the path is also turned back
    // into native bytes and compared with those on disk.
    EXPECT_EQ(DQPath::toNative(DQDropView::pathsFromMimeData(&mime).first()),
              dqtest::nativePath(tree, "Photos \xE9t\xE9"));
    EXPECT_TRUE(enter(&mime).first);
    EXPECT_TRUE(drop(&mime));
    ASSERT_EQ(owner.reported.size(), 1);
    EXPECT_EQ(owner.reported.first(), QStringList{folder});
    // The model keeps the escapes; the drop zone shows them as U+FFFD.
    EXPECT_EQ(owner.captions.first(), QStringLiteral("Photos \uFFFDt\uFFFD"));
}

TEST_F(DQDropViewTest, dragOfFilesOnlyIsRefusedWithoutAnyChange)
{
    SWTestAnalyticsRecorder analytics;
    std::unique_ptr<QMimeData> mime(mimeFor({file, folderLink, fileLink}));
    const auto [accepted, action] = enter(mime.get());
    EXPECT_FALSE(accepted);
    EXPECT_EQ(control->rotationLayer()->speed(), 0);
    EXPECT_EQ(control->arrowLayer()->imageName(), "WelcomeDropArrow");
    // The drop is sent although the drag was refused, which shows that the drop handler checks the
    // paths itself. It also adds no second analytics event to the one from the drag.
    EXPECT_FALSE(drop(mime.get()));
    EXPECT_TRUE(owner.reported.isEmpty());
    ASSERT_EQ(analytics.events.size(), 1);
    EXPECT_EQ(analytics.events[0].value("ec"), "Dropzone");
    EXPECT_EQ(analytics.events[0].value("ea"), "Attempt to Add File");
    EXPECT_EQ(analytics.events[0].value("el"), "");
    EXPECT_EQ(analytics.events[0].value("ev"), 1);
}

TEST_F(DQDropViewTest, dragWithAFolderIsTakenAndTheDropAddsOnlyTheFoldersInOrder)
{
    SWTestAnalyticsRecorder analytics;
    // Alpha is already among the owner's folders, yet the drop still reports it: the view does not
    // filter out duplicates.
    owner.dropped = {folderA};
    // The folders are mixed with a file and a link, in an order that is not alphabetical, so the
    // report must keep the order of the drag: Beta, Tool.app, Alpha.
    std::unique_ptr<QMimeData> mime(mimeFor({file, folderB, folderLink, package, folderA}));
    const auto [accepted, action] = enter(mime.get());
    EXPECT_TRUE(accepted);
    EXPECT_EQ(action, Qt::CopyAction);
    EXPECT_DOUBLE_EQ(control->rotationLayer()->speed(), 0.25);
    EXPECT_EQ(control->arrowLayer()->imageName(), "WelcomeDropArrowGlow");
    // The event is counted before the drop, so it is the drag entering the view that records it.
    ASSERT_EQ(analytics.events.size(), 1);
    EXPECT_EQ(analytics.events[0].value("ea"), "Add Items");
    EXPECT_EQ(analytics.events[0].value("el"), QString::fromUtf8("Drag and Drop \u2013 Drop Zone"));

    EXPECT_TRUE(drop(mime.get()));
    ASSERT_EQ(owner.reported.size(), 1);
    EXPECT_EQ(owner.reported.first(), (QStringList{folderB, package, folderA}));
    EXPECT_TRUE(owner.startSenders.isEmpty());
    EXPECT_EQ(control->rotationLayer()->speed(), 0);
    EXPECT_EQ(control->arrowLayer()->imageName(), "WelcomeDropArrow");
}

TEST_F(DQDropViewTest, leavingDragStopsTheHoverLook)
{
    std::unique_ptr<QMimeData> mime(mimeFor({folderA}));
    ASSERT_TRUE(enter(mime.get()).first);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&view, &leave);
    EXPECT_EQ(control->rotationLayer()->speed(), 0);
    EXPECT_EQ(control->arrowLayer()->imageName(), "WelcomeDropArrow");
    EXPECT_TRUE(owner.reported.isEmpty());
}

TEST_F(DQDropViewTest, folderThatVanishedBeforeTheDropChangesNothing)
{
    const QString fleeting = tree.mkdir("Fleeting");
    std::unique_ptr<QMimeData> mime(mimeFor({fleeting}));
    ASSERT_TRUE(enter(mime.get()).first);
    // The folder passed the check on entering and is removed only now, so an answer remembered
    // from the drag would wrongly accept the drop. The refused drop must still stop the rotation
    // that the drag started.
    ASSERT_TRUE(QDir(fleeting).removeRecursively());
    EXPECT_FALSE(drop(mime.get()));
    EXPECT_TRUE(owner.reported.isEmpty());
    EXPECT_EQ(control->rotationLayer()->speed(), 0);
}

TEST_F(DQDropViewTest, dropsCanBeSwitchedOff)
{
    EXPECT_TRUE(view.isDropEnabled());
    view.enableDrop(false);
    // Qt delivers drag events only to widgets whose acceptDrops flag is set, so the switch works
    // through that flag.
    EXPECT_FALSE(view.acceptDrops());
    view.enableDrop(true);
    EXPECT_TRUE(view.acceptDrops());
}
