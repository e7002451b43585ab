/*
 * Checks an alert popover from its message to its place on the screen: the text for each type, the
 * height laid out around it, the colours, the ways to close it and the position beside an anchor.
 * Messages are compared with the localized strings and, for two types, with a version kept in the
 * user defaults. The measuring helpers use the font of the popover's own label, so expected
 * heights follow the font in use. Tests that open a popover show a real window first and flush
 * deferred deletions afterwards, because a closed popover is also deleted.
 */
#include "results/DQAlertPopoversController.h"

#include "platform/DQLocalizedStrings.h"
#include "platform/DQUserDefaults.h"
#include "shell/kit/KitTestSupport.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QtMath>

#include <gtest/gtest.h>

namespace {

QString text(const char *key)
{
    return DQLocalizedStrings::localizedString(QString::fromLatin1(key));
}

qreal lineHeight(const QLabel *field)
{
    return QFontMetricsF(field->font()).height();
}

qreal naturalWidth(const QLabel *field, const QString &message)
{
    return QFontMetricsF(field->font()).horizontalAdvance(message);
}

// A message of two words that fits on one line of the field's full width but not in the 2 pixels
// less that the text is measured in: wider than width - 2, no wider than width.
QString messageBetweenTheTwoWidths(const QLabel *field)
{
    // Tries mixes of wide and narrow letters, m for coarse steps and i for fine ones, until one
    // lands in the 2-pixel gap. For a field 260 wide the text must measure more than 258.01 and at
    // most 259.99; the margins of 0.01 keep rounding errors away from both limits.
    const qreal width = field->width();
    for (int wide = 0; wide < 60; ++wide) {
        for (int narrow = 0; narrow < 12; ++narrow) {
            // The space before "il" is the only place to break, so a message that does not fit on
            // one line takes two.
            const QString message =
                QString(wide, QLatin1Char('m')) + QString(narrow, QLatin1Char('i')) + QStringLiteral(" il");
            const qreal natural = naturalWidth(field, message);
            if (natural > width - 2 + 0.01 && natural <= width - 0.01)
                return message;
        }
    }
    // A null string means that no mix has such a width in this font; the caller must check for it
    // before using the message.
    return QString();
}

// Whether the band of rows holds any of the dark text colour.
bool hasTextPixels(const QImage &image, const QRect &band)
{
    // Lightness runs from 0 to 255. The greys the panel is checked for, 0xb4 (180) and 0xf6 (246),
    // lie above 140, so neither is taken for text.
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (kittest::sample(image, x, y).lightness() < 140)
                return true;
    return false;
}

} // namespace

TEST(DQAlertPopoversController, eachKindShowsItsOwnExplanation)
{
    const struct
    {
        int type;
        const char *key;
    } cases[] = {
        {DQAlertPopoverTypeAperture, "TextField_AperturePopover"},
        {DQAlertPopoverTypeIPhotoNotCurrent, "TextField_iPhotoNotCurrentPopover"},
        {DQAlertPopoverTypeITunesNotCurrent, "TextField_iTunesNotCurrentPopover"},
        {DQAlertPopoverTypePermissions, "TextField_PermissionsPopover"},
        {DQAlertPopoverTypePhotoBooth, "TextField_PhotoBoothPopover"},
        {DQAlertPopoverTypeRemovedOutside, "TextField_RemovedOutsidePopover"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        DQAlertPopoversController popover(c.type);
        EXPECT_EQ(popover.type(), c.type);
        // If the lookup gave back the key, the next comparison would hold without any real text,
        // so that is ruled out first.
        EXPECT_NE(popover.popoverMessage(), QString::fromLatin1(c.key)) << "no text in the table";
        EXPECT_EQ(popover.popoverMessage(), text(c.key));
        EXPECT_EQ(popover.textField()->text(), popover.popoverMessage());
    }
}

TEST(DQAlertPopoversController, newerLibraryKindsNameTheNewestTestedVersionFromTheSettings)
{
    const struct
    {
        int type;
        const char *settingsKey;
        const char *builtIn;
    } cases[] = {
        {DQAlertPopoverTypeTopIPhotoVersion, "iPhotoCompatibleVersion", "910.42"},
        {DQAlertPopoverTypeTopITunesVersion, "iTunesCompatibleVersion", "12.4.1.6"},
    };
    DQUserDefaults &defaults = DQUserDefaults::standard();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.settingsKey);
        const QString key = QString::fromLatin1(c.settingsKey);
        // With the key removed, the built-in version must appear. The defaults are shared by the
        // whole process, so the key is removed again at the end of each case to leave nothing for
        // later tests.
        defaults.removeObject(key);
        EXPECT_TRUE(DQAlertPopoversController(c.type).popoverMessage().contains(QString::fromLatin1(c.builtIn)));

        defaults.setString(key, QStringLiteral("913.7"));
        const QString message = DQAlertPopoversController(c.type).popoverMessage();
        EXPECT_TRUE(message.contains(QStringLiteral("913.7"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QString::fromLatin1(c.builtIn)));
        // The version must take the place of the %@ marker, not stand beside it.
        EXPECT_FALSE(message.contains(QStringLiteral("%@")));

        // The settings are not ours to trust: what they hold shows as written, never as markup.
        defaults.setString(key, QStringLiteral("<b>9</b>&amp;"));
        DQAlertPopoversController marked(c.type);
        EXPECT_EQ(marked.textField()->textFormat(), Qt::PlainText);
        EXPECT_TRUE(marked.textField()->text().contains(QStringLiteral("<b>9</b>&amp;")));
        defaults.removeObject(key);
    }
}

TEST(DQAlertPopoversController, unknownKindHasNoTextAndOnlyTheFortyPixelsOfInsets)
{
    // These values match no known type. The message must be null, and the empty label must add no
    // line of its own to the height.
    for (int type : {-1, 8, 42}) {
        SCOPED_TRACE(type);
        DQAlertPopoversController popover(type);
        EXPECT_TRUE(popover.popoverMessage().isNull());
        EXPECT_TRUE(popover.textField()->text().isEmpty());
        EXPECT_EQ(popover.height(), 40);
    }
}

TEST(DQAlertPopoversController, heightIsTheTextLaidOutTwoPixelsNarrowerThanItsFieldPlusForty)
{
    DQAlertPopoversController popover(DQAlertPopoverTypeRemovedOutside);
    const QLabel *field = popover.textField();
    const int width = popover.width();
    // Rounded up because widget heights are whole numbers: a line height of 16.3 counts as 17, so
    // the one-line popover is 57 high.
    const int oneLine = qCeil(lineHeight(field));

    popover.setPopoverMessage(QStringLiteral("Moved."));
    EXPECT_EQ(popover.height(), oneLine + 40);

    // One line at the field's full width, two lines at 2 pixels less: the popover takes two.
    const QString boundary = messageBetweenTheTwoWidths(field);
    ASSERT_FALSE(boundary.isEmpty()) << "no message of the right width in this font";
    popover.setPopoverMessage(boundary);
    EXPECT_GT(popover.height(), oneLine + 40);
    // Both lines are rounded together: at 16.3 each the bound is qCeil(32.6) + 40 = 73, where
    // rounding each line first would give 74.
    EXPECT_LE(popover.height(), qCeil(2 * lineHeight(field)) + 40);

    // A long message: many lines, all of them inside the field, none cut off.
    const QString permissions = text("TextField_PermissionsPopover");
    const QString long_ = permissions + QLatin1Char(' ') + permissions + QLatin1Char(' ') + permissions;
    popover.setPopoverMessage(long_);
    EXPECT_GT(popover.height(), qCeil(4 * lineHeight(field)) + 40);
    EXPECT_EQ(popover.width(), width) << "the width stays";
    EXPECT_EQ(field->height(), popover.height() - 40);
    // heightForWidth() tells what the label needs at its real width. Needing no more than it has
    // means that no line is cut off.
    EXPECT_LE(field->heightForWidth(field->width()), field->height());
    const QImage image = kittest::render(&popover, 1);
    // A band one line high at the lower end of the field. Dark pixels there show that the text
    // really reaches the end, which the heights alone do not prove.
    const QRect lastLine(field->x(), field->geometry().bottom() - oneLine, field->width(), oneLine);
    EXPECT_TRUE(hasTextPixels(image, lastLine)) << "the last line is drawn";
}

TEST(DQAlertPopoversController, looksLikeAPanelWithDarkTextOnLightGrey)
{
    // Short and long messages, saved for looking at with DUPLIQA_KIT_SNAPSHOTS set.
    const struct
    {
        int type;
        const char *name;
    } cases[] = {
        {DQAlertPopoverTypeRemovedOutside, "alert-popover-short"},
        {DQAlertPopoverTypeTopIPhotoVersion, "alert-popover-long"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DQAlertPopoversController popover(c.type);
        for (qreal ratio : {1.0, 2.0}) {
            const QImage image = kittest::snapshot(&popover, QString::fromLatin1(c.name), ratio);
            // The corner pixel has the darker colour of the edge, while (5, 5) lies inside it on
            // the plain fill.
            EXPECT_TRUE(kittest::nearColour(kittest::sample(image, 0, 0), QColor(0xb4, 0xb4, 0xb4)));
            EXPECT_TRUE(kittest::nearColour(kittest::sample(image, 5, 5), QColor(0xf6, 0xf6, 0xf6)));
            EXPECT_TRUE(hasTextPixels(image, popover.textField()->geometry()));
            // Starts one pixel in to leave out the edge, and covers rows 1 to 18 of the inset
            // above the text.
            EXPECT_FALSE(hasTextPixels(image, QRect(1, 1, popover.width() - 2, 18))) << "nothing above the text";
        }
    }
}

TEST(DQAlertPopoversController, aClickOutsideOrEscapeClosesItAndAClosedPopoverIsGone)
{
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A QPointer becomes null when its object is destroyed, which is how the test sees that
    // closing also deletes the popover.
    QPointer<DQAlertPopoversController> popover = new DQAlertPopoversController(DQAlertPopoverTypePermissions, &window);
    popover->showRelativeToRect(QRect(10, 10, 16, 16), &window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover.data()));
    EXPECT_EQ(QApplication::activePopupWidget(), popover.data());

    QTest::mouseClick(popover->windowHandle(), Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(popover->isVisible()) << "a click on the popover keeps it";

    // Through the window system, as a real click arrives: the popup takes every press while it is open.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(300, 250));
    // The popover may already be deleted here, so the pointer is tested before isVisible() is
    // called.
    EXPECT_FALSE(popover && popover->isVisible());
    // A deletion requested with deleteLater() is only a posted event. It is sent by hand, since
    // the test does not return to an event loop that would handle it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popover.isNull());

    popover = new DQAlertPopoversController(DQAlertPopoverTypePermissions, &window);
    popover->showRelativeToRect(QRect(10, 10, 16, 16), &window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover.data()));
    QTest::keyClick(popover.data(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popover.isNull());
}

TEST(DQAlertPopoversController, opensUnderItsAnchorCentredAndStaysOnTheScreen)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->availableGeometry();
    const int anchorSize = 16;

    // Built only to learn the size of a popover of this type, from which the expected positions
    // are worked out.
    DQAlertPopoversController sample(DQAlertPopoverTypePermissions);
    const QSize size = sample.size();

    // The popover is centred on the anchor, 2 pixels below it. With a screen at (0, 0) and a
    // popover 200 wide, the first case gives x = 300 + 8 - 100 = 208 and y = 100 + 16 + 2 = 118.
    // Without room below, it ends 2 pixels above the anchor; near a side it is moved until it
    // touches the screen edge. QRect::right() is left + width - 1, hence the + 1 in the last case.
    const struct
    {
        const char *where;
        QPoint anchor; // global top-left of the anchor
        QPoint expected;
    } cases[] = {
        {"room below", screen.topLeft() + QPoint(300, 100),
         screen.topLeft() + QPoint(300 + anchorSize / 2 - size.width() / 2, 100 + anchorSize + 2)},
        {"near the bottom: above", QPoint(screen.left() + 300, screen.bottom() - 30),
         QPoint(screen.left() + 300 + anchorSize / 2 - size.width() / 2, screen.bottom() - 30 - 2 - size.height())},
        {"near the left edge", screen.topLeft() + QPoint(4, 100), screen.topLeft() + QPoint(0, 100 + anchorSize + 2)},
        {"near the right edge", QPoint(screen.right() - 20, screen.top() + 100),
         QPoint(screen.right() + 1 - size.width(), screen.top() + 100 + anchorSize + 2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        window.move(c.anchor);
        QCoreApplication::processEvents();
        // A window frame or the window system may put the window's contents somewhere other than
        // asked. Converting after the move keeps the anchor at its global position wherever the
        // window ended up.
        const QPoint anchorInWindow = window.mapFromGlobal(c.anchor);
        QPointer<DQAlertPopoversController> popover =
            new DQAlertPopoversController(DQAlertPopoverTypePermissions, &window);
        popover->showRelativeToRect(QRect(anchorInWindow, QSize(anchorSize, anchorSize)), &window);
        EXPECT_EQ(popover->pos(), c.expected);
        popover->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(popover.isNull());
    }
}
