/*
 * Checks the two looks of the approval panel and the two answers it can give. The look depends on
 * a framework version taken from the environment, so the variable is set before a panel is built
 * and restored after it is gone. The answers are tested by clicking the buttons and watching the
 * signal and the panel's visibility.
 */
#include "shell/PVAnalyticsApprovalPanel.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Sets the framework version for the life of the object.
class ScopedFrameworkVersion
{
public:
    // The old value is saved in the initialisers, which run before the body overwrites the
    // variable.
    explicit ScopedFrameworkVersion(const QByteArray &version)
        : m_old(qgetenv(kName)), m_had(qEnvironmentVariableIsSet(kName))
    {
        qputenv(kName, version);
    }
    ~ScopedFrameworkVersion()
    {
        if (m_had)
            qputenv(kName, m_old);
        else
            qunsetenv(kName);
    }

private:
    static constexpr const char *kName = "DUPLIQA_APPKIT_VERSION";
    QByteArray m_old;
    // Kept beside the value so that a variable that was not set is removed again, not left behind
    // as an empty one.
    bool m_had;
};

TEST(PVAnalyticsApprovalPanelTest, theFrameworkVersionChoosesBetweenTheTranslucentAndThePlainLook)
{
    struct Case
    {
        QByteArray version;
        bool opaque;
    };
    // The plain look ends at 1266: 1265.9 still counts as older, so the fraction must not be
    // rounded up.
    const Case cases[] = {{"1265", true}, {"1265.9", true}, {"1266", false}, {"1404", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        // Declared before the panel, so it is destroyed after it and the version holds for the
        // panel's whole life.
        ScopedFrameworkVersion version(c.version);
        PVAnalyticsApprovalPanel panel(QRect(40, 40, 440, 150));
        EXPECT_EQ(panel.isOpaque(), c.opaque);
        EXPECT_EQ(panel.testAttribute(Qt::WA_TranslucentBackground), !c.opaque);
        EXPECT_EQ(panel.windowFlags().testFlag(Qt::FramelessWindowHint), !c.opaque);
        EXPECT_TRUE(panel.hasShadow());
        EXPECT_TRUE(panel.isMovableByWindowBackground());
        EXPECT_TRUE(panel.canBecomeKeyWindow());
        EXPECT_TRUE(panel.canBecomeMainWindow());
        EXPECT_EQ(panel.size(), QSize(440, 150));
        // Pictures are saved just when this variable names a folder, for example as
        // approval-panel-1265.9.png. They play no part in the result, and the folder must already
        // exist.
        if (const QString folder = qEnvironmentVariable("DUPLIQA_LOOK_DIR"); !folder.isEmpty()) {
            panel.grab().save(
                QDir(folder).filePath(QStringLiteral("approval-panel-%1.png").arg(QString::fromLatin1(c.version))));
        }
    }
}

TEST(PVAnalyticsApprovalPanelTest, eachButtonGivesItsAnswerAndClosesThePanel)
{
    // These are object names, not labels; findChild gives null if a button is renamed.
    const std::pair<const char *, bool> buttons[] = {{"allow", true}, {"deny", false}};
    for (const auto &[name, allowed] : buttons) {
        SCOPED_TRACE(name);
        PVAnalyticsApprovalPanel panel(QRect(0, 0, 440, 150));
        panel.show();
        QSignalSpy decided(&panel, &PVAnalyticsApprovalPanel::decided);
        panel.findChild<QPushButton *>(QString::fromLatin1(name))->click();
        ASSERT_EQ(decided.size(), 1);
        EXPECT_EQ(decided.first().first().toBool(), allowed);
        EXPECT_FALSE(panel.isVisible());
    }
}

} // namespace
