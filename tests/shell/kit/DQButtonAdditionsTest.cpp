/*
 * Checks which buttons ignore the click that activates their window. The decision by name is
 * tested first, on plain strings and on buttons, and then the installed behaviour is tested with
 * two real windows that take turns being active. Window activation is asynchronous, so a test
 * waits for it before it clicks or counts.
 */
#include "shell/kit/DQButtonAdditions.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(DQButtonAdditions, onlyTheEighteenNamedButtonsRefuseTheFirstClick)
{
    const QStringList refusing = DQButtonAdditions::noFirstMouseIdentifiers();
    EXPECT_EQ(refusing.size(), 18);
    for (const QString &identifier : refusing)
        EXPECT_FALSE(DQButtonAdditions::acceptsFirstMouse(identifier)) << identifier.toStdString();
    // Near misses show that names are matched exactly, including case and trailing spaces. The
    // empty name is accepted, which is also why a button without an object name is.
    for (const char *identifier : {"", "StartScan", "startScan ", "okButton", "shred"})
        EXPECT_TRUE(DQButtonAdditions::acceptsFirstMouse(QString::fromLatin1(identifier))) << identifier;
    QPushButton named;
    named.setObjectName(QStringLiteral("removeSelected"));
    EXPECT_FALSE(DQButtonAdditions::acceptsFirstMouse(&named));
    QPushButton anonymous;
    EXPECT_TRUE(DQButtonAdditions::acceptsFirstMouse(&anonymous));
}

TEST(DQButtonAdditions, aNamedButtonInAnInactiveWindowOnlyActivatesIt)
{
    // Installed on the application object and not removed here, so it stays in force for later
    // tests in the same process.
    DQButtonAdditions::installNoFirstMouse(qApp);
    DQButtonAdditions::installNoFirstMouse(qApp); // a second install changes nothing

    QWidget window;
    window.setGeometry(0, 0, 200, 100);
    auto *start = new QPushButton(QStringLiteral("Scan"), &window);
    start->setObjectName(QStringLiteral("startScan"));
    start->setGeometry(10, 10, 80, 30);
    auto *other = new QPushButton(QStringLiteral("Other"), &window);
    other->setGeometry(100, 10, 80, 30);
    QWidget elsewhere;
    elsewhere.setGeometry(300, 0, 100, 100);
    window.show();
    elsewhere.show();
    // The other window has to be active first; otherwise the click below would land in an active
    // window and count normally.
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    ASSERT_FALSE(window.isActiveWindow());

    QSignalSpy startClicks(start, &QPushButton::clicked);
    // This click is swallowed and just brings the window forward; the same click counts once the
    // window is active.
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(startClicks.size(), 0);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(startClicks.size(), 1);

    // Any other button acts on the click that activates its window.
    QSignalSpy otherClicks(other, &QPushButton::clicked);
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(otherClicks.size(), 1);
}

} // namespace
