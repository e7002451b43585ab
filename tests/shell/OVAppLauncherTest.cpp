/*
 * Follows a desktop entry from its Exec value to a started program. The splitting of Exec values
 * is checked on its own with fixed name, icon and path; the other tests write entry files into the
 * user's applications folder and launch them by identifier through the shared launcher. Results
 * are judged by the return value and the captured log, and for a real start by a marker file that
 * the launched program creates.
 */
#include "shell/OVAppLauncher.h"

#include "platform/DQLog.h"
#include "platform/DQStandardFolders.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class OVAppLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DQLog::setSinkForTesting([this](const QString &line) { logged.append(line); });
        // Opening a file for writing does not create missing folders, so the folder has to exist
        // before an entry is written.
        QDir().mkpath(entryFolder());
    }

    void TearDown() override
    {
        DQLog::setSinkForTesting(nullptr);
        // The entries are written under the data home and not through the temporary tree, so they
        // are deleted one by one; a leftover would stay launchable in later tests.
        for (const QString &path : std::as_const(written))
            QFile::remove(path);
    }

    static QString entryFolder() { return DQStandardFolders::dataHome() + QStringLiteral("/applications"); }

    // A desktop entry for the identifier in the user's applications folder.
    void writeEntry(const QString &identifier, const QString &exec)
    {
        const QString path = entryFolder() + QLatin1Char('/') + identifier + QStringLiteral(".desktop");
        QFile file(path);
        // A failed assertion here returns from this helper alone; the calling test carries on
        // without the entry.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Text inserted by arg() is not scanned again, so field codes such as %U inside the
        // command reach the file unchanged.
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Test App\nExec=%1\n").arg(exec).toUtf8());
        written.append(path);
    }

    QStringList logged;
    QStringList written;
    dqtest::TempTree tree;
};

TEST(OVAppLauncherExecTest, execValuesSplitAsTheDesktopEntryRulesSay)
{
    struct Case
    {
        const char *exec;
        QStringList expected; // empty: refused
    };
    // Two rounds of unescaping apply: in the quoted sh case \\" first becomes \" and then a plain
    // quote, and a\\\\b becomes a\\b and then a\b. The icon code expands to two arguments, while
    // the name stays one argument despite its space. A quoted empty string is kept as an empty
    // argument, but a lone %F expands to nothing, which leaves no program to run and is refused.
    const Case cases[] = {
        {"gimp %U", {QStringLiteral("gimp")}},
        {"/usr/bin/app --new-window %f", {QStringLiteral("/usr/bin/app"), QStringLiteral("--new-window")}},
        {R"("/opt/My App/run" --flag)", {QStringLiteral("/opt/My App/run"), QStringLiteral("--flag")}},
        // Inside quotes a backslash escapes a quote, a dollar sign, a backtick and a backslash; the
        // backslash itself is written twice in the file.
        {R"(sh -c "echo \\"hi\\" \\$HOME \\`x\\` a\\\\b")",
         {QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo \"hi\" $HOME `x` a\\b")}},
        {"app 100%% %i %c %k",
         {QStringLiteral("app"), QStringLiteral("100%"), QStringLiteral("--icon"), QStringLiteral("icon-name"),
          QStringLiteral("Test App"), QStringLiteral("/e.desktop")}},
        // The string escapes come first: \s is a space, and so separates words.
        {"app\\sname arg", {QStringLiteral("app"), QStringLiteral("name"), QStringLiteral("arg")}},
        {"app \"\"", {QStringLiteral("app"), QString()}},
        {"\"unterminated", {}},
        {"", {}},
        {"%F", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exec);
        const std::optional<QStringList> arguments =
            OVAppLauncher::execArguments(QString::fromUtf8(c.exec), QStringLiteral("Test App"),
                                         QStringLiteral("icon-name"), QStringLiteral("/e.desktop"));
        // An empty list can stand for refusal because an accepted command has at least the program
        // as its first argument.
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(arguments.has_value());
        } else {
            // Stops the test here on a refusal, since reading an empty optional is undefined.
            ASSERT_TRUE(arguments.has_value());
            EXPECT_EQ(*arguments, c.expected);
        }
    }
}

TEST_F(OVAppLauncherTest, anApplicationThatIsNotInstalledIsNotLaunched)
{
    // Relies on the machine having no entry for this identifier; the lookup itself has to fail,
    // which is logged differently from a failed start.
    EXPECT_FALSE(OVAppLauncher::sharedInstance().launchAndWaitAppWithBundle(QStringLiteral("com.apple.iPhoto"), true));
    EXPECT_TRUE(logged.contains(QStringLiteral("Failed to find app with name com.apple.iPhoto")));
}

TEST_F(OVAppLauncherTest, anInstalledApplicationStartsWithItsArgumentsAndNoShell)
{
    const QString marker = tree.filePath(QStringLiteral("started; not a shell"));
    // arg() fills in %1 and leaves %U alone because it is not numbered. The launcher then drops
    // %U, as there are no files to pass. The quotes keep the marker's spaces and semicolon in one
    // argument.
    writeEntry(QStringLiteral("com.orvane.LauncherTest"), QStringLiteral("/usr/bin/touch \"%1\" %U").arg(marker));

    // Success means the program was started, not that it has finished, so the marker is waited
    // for, up to 20 seconds.
    EXPECT_TRUE(
        OVAppLauncher::sharedInstance().launchAndWaitAppWithBundle(QStringLiteral("com.orvane.LauncherTest"), false));
    // A shell would have cut the name at ";" and run "not" as a command.
    EXPECT_TRUE(dqtest::spinUntil([&] { return QFileInfo::exists(marker); }, 20s));
}

TEST_F(OVAppLauncherTest, anEntryWhoseCommandCannotStartReportsTheFailure)
{
    struct Case
    {
        const char *identifier;
        QString exec;
    };
    // The first command is refused while being split, as its quote never closes; the second splits
    // well but names a program that does not exist. Both have to end in the same log line.
    const Case cases[] = {
        {"com.orvane.BrokenQuote", QStringLiteral("\"/usr/bin/true")},
        {"com.orvane.MissingProgram", QStringLiteral("/nonexistent/program --flag")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.identifier);
        const QString identifier = QString::fromLatin1(c.identifier);
        writeEntry(identifier, c.exec);
        // The list is shared by the cases, and the count of one below holds only if it starts
        // empty.
        logged.clear();
        EXPECT_FALSE(OVAppLauncher::sharedInstance().launchAndWaitAppWithBundle(identifier, true));
        ASSERT_EQ(logged.size(), 1);
        // Just the start of the line is compared, because the entry's path follows it.
        EXPECT_TRUE(
            logged.first().startsWith(QStringLiteral("Failed to launch app with name %1 at path ").arg(identifier)));
    }
}

} // namespace
