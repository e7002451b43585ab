/*
 * Checks how the Exec line of a desktop entry becomes argument lists, and how launching uses them.
 * The first half is a table run through the pure expansion function, where a missing result means
 * the line was refused. The second half launches entries read from real files, but with a
 * replacement starter that records the program, arguments and folder instead of running anything.
 * The log is captured in the same way, and both hooks are taken out again after each test.
 */
#include "platform/DQDesktopEntryLauncher.h"

#include "platform/DQDesktopEntry.h"
#include "platform/DQLog.h"
#include "support/TestSupport.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>
#include <optional>

namespace {

using Lines = QList<QStringList>;

struct ExpansionCase
{
    const char *what;
    const char *exec; // as written in the entry file
    QStringList files;
    // One argument list per process to start. nullopt means the whole line is refused, which is
    // different from a list without entries.
    std::optional<Lines> expected;
};

const QString kEntry = QStringLiteral("/apps/viewer.desktop");

class ExecExpansion : public ::testing::TestWithParam<ExpansionCase>
{
};

TEST_P(ExecExpansion, becomesTheArgumentListsOrIsRefused)
{
    const ExpansionCase &c = GetParam();
    const std::optional<Lines> lines = DQDesktopEntryLauncher::commandLines(
        QString::fromUtf8(c.exec), c.files, QStringLiteral("My Viewer"), QStringLiteral("viewer-icon"), kEntry);
    // Has to stop the test on a mismatch: if the launcher accepted a line that should be refused,
    // c.expected would be empty and the comparison below would dereference it.
    ASSERT_EQ(lines.has_value(), c.expected.has_value()) << c.what;
    if (lines) {
        EXPECT_EQ(*lines, *c.expected) << c.what;
    }
}

// Spaces and quotes in a file name have to arrive unchanged within a single argument, since the
// file is put in after the line has been split and is not parsed again.
const QString kSpaced = QStringLiteral("/photos/my trip/a \"b\".jpg");

INSTANTIATE_TEST_SUITE_P(
    Lines, ExecExpansion,
    ::testing::Values(
        ExpansionCase{"one file", "viewer %f", {kSpaced}, Lines{{"viewer", kSpaced}}},
        ExpansionCase{"no file: the code vanishes", "viewer %f", {}, Lines{{"viewer"}}},
        ExpansionCase{"a single-file code runs once per file",
                      "viewer %f",
                      {"/a", "/b"},
                      Lines{{"viewer", "/a"}, {"viewer", "/b"}}},
        ExpansionCase{
            "a list code takes them all", "viewer %F --end", {"/a", "/b"}, Lines{{"viewer", "/a", "/b", "--end"}}},
        ExpansionCase{"URLs are encoded", "viewer %U", {"/a b/c#d"}, Lines{{"viewer", "file:///a%20b/c%23d"}}},
        ExpansionCase{"a single URL", "viewer %u", {"/x"}, Lines{{"viewer", "file:///x"}}},
        ExpansionCase{"a code inside a word", "viewer --open=%f", {"/x"}, Lines{{"viewer", "--open=/x"}}},
        ExpansionCase{"icon, name and entry",
                      "viewer %i --name %c --entry %k %f",
                      {"/x"},
                      Lines{{"viewer", "--icon", "viewer-icon", "--name", "My Viewer", "--entry", kEntry, "/x"}}},
        ExpansionCase{"percent", "viewer --zoom=100%%", {}, Lines{{"viewer", "--zoom=100%"}}},
        ExpansionCase{"retired codes vanish", "viewer %d %D %n %N %v %m %f", {"/x"}, Lines{{"viewer", "/x"}}},
        ExpansionCase{"quoted program and arguments",
                      R"("/opt/my app/run" "say \\"hi\\"" %f)",
                      {"/x"},
                      Lines{{"/opt/my app/run", "say \"hi\"", "/x"}}},
        ExpansionCase{"reserved characters inside quotes",
                      R"(sh -c "echo \\$HOME; ls | wc" %f)",
                      {"/x"},
                      Lines{{"sh", "-c", "echo $HOME; ls | wc", "/x"}}},
        ExpansionCase{"the space escape separates", R"(viewer\s--new %f)", {"/x"}, Lines{{"viewer", "--new", "/x"}}},
        ExpansionCase{"a percent sign in quotes", R"(viewer "50%%")", {}, Lines{{"viewer", "50%"}}},
        ExpansionCase{"an open quote", R"(viewer "unterminated %f)", {"/x"}, std::nullopt},
        ExpansionCase{"a quote inside a word", R"(viewer --title="x y")", {}, std::nullopt},
        ExpansionCase{"text after a closing quote", R"(viewer "x"y)", {}, std::nullopt},
        ExpansionCase{"an unquoted reserved character", "viewer it's", {}, std::nullopt},
        ExpansionCase{"an unquoted dollar", "viewer $HOME", {}, std::nullopt},
        ExpansionCase{"an unquoted pipe", "viewer %f|tee", {"/x"}, std::nullopt},
        ExpansionCase{"a bad escape in quotes", R"(viewer "a\\qb")", {}, std::nullopt},
        ExpansionCase{"a field code in quotes", R"(viewer "%f")", {"/x"}, std::nullopt},
        ExpansionCase{"an unknown code", "viewer %x", {}, std::nullopt},
        ExpansionCase{"a list code inside a word", "viewer --files=%F", {"/x"}, std::nullopt},
        ExpansionCase{"a trailing percent", "viewer %", {}, std::nullopt},
        ExpansionCase{"no program", "%f", {"/x"}, std::nullopt}, ExpansionCase{"empty", "  ", {}, std::nullopt}));

struct Started
{
    QString program;
    QStringList arguments;
    QString workingDirectory;
};

// Replaces the starter and the log sink with lambdas that write to the fixture's members. They
// capture this, so TearDown has to remove them before the fixture is destroyed, or a later test
// would call into a dead object.
class Launching : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DQLog::setSinkForTesting([this](const QString &line) { m_log << line; });
        DQDesktopEntryLauncher::setStarterForTesting(
            [this](const QString &program, const QStringList &arguments, const QString &workingDirectory) {
                m_started.append({program, arguments, workingDirectory});
                // The call is recorded before the result is given, so a failed start still shows
                // up in m_started.
                return m_startSucceeds;
            });
    }
    void TearDown() override
    {
        DQDesktopEntryLauncher::setStarterForTesting({});
        DQLog::setSinkForTesting(nullptr);
    }

    // Each call overwrites the same viewer.desktop in the tree. Reading has to succeed even for
    // entries that launch later refuses, so those refusals come from the launcher and not from the
    // reader. On a failed read the test is marked as failed and goes on with a default entry.
    DQDesktopEntry entry(const QByteArray &content)
    {
        const std::optional<DQDesktopEntry> read =
            DQDesktopEntry::read(m_tree.write(QStringLiteral("viewer.desktop"), content));
        EXPECT_TRUE(read);
        return read.value_or(DQDesktopEntry());
    }

    dqtest::TempTree m_tree;
    QList<Started> m_started;
    QStringList m_log;
    bool m_startSucceeds = true;
};

TEST_F(Launching, startsTheEntrysProgramInItsFolderWithTheFiles)
{
    // %c takes the Name key, and %F adds one argument per file, so "/a b" stays whole despite its
    // space. The Path key becomes the working directory.
    const DQDesktopEntry viewer =
        entry("[Desktop Entry]\nType=Application\nName=Viewer\nPath=/srv/work\nExec=viewer --name %c %F\n");
    EXPECT_TRUE(DQDesktopEntryLauncher::launch(viewer, {QStringLiteral("/a b"), QStringLiteral("/c")}));
    ASSERT_EQ(m_started.size(), 1);
    EXPECT_EQ(m_started.at(0).program, QStringLiteral("viewer"));
    EXPECT_EQ(m_started.at(0).arguments, (QStringList{"--name", "Viewer", "/a b", "/c"}));
    EXPECT_EQ(m_started.at(0).workingDirectory, QStringLiteral("/srv/work"));
}

TEST_F(Launching, refusesEntriesThatCannotRunAndReportsAFailedStart)
{
    struct Case
    {
        const char *what;
        QByteArray content;
    };
    const Case refused[] = {
        {"malformed command", "[Desktop Entry]\nType=Application\nName=V\nExec=viewer \"open %f\n"},
        {"hidden", "[Desktop Entry]\nType=Application\nName=V\nHidden=true\nExec=viewer %f\n"},
        {"not an application", "[Desktop Entry]\nType=Link\nName=V\nURL=https://example.com\n"},
        {"no command", "[Desktop Entry]\nType=Application\nName=V\n"},
    };
    for (const Case &c : refused) {
        EXPECT_FALSE(DQDesktopEntryLauncher::launch(entry(c.content), {QStringLiteral("/x")})) << c.what;
        // The list is not emptied between cases. It has to stay empty through all of them, which
        // also makes the count of 1 at the end stand for the failed start alone.
        EXPECT_TRUE(m_started.isEmpty()) << c.what;
    }
    EXPECT_FALSE(m_log.isEmpty());

    m_startSucceeds = false;
    EXPECT_FALSE(DQDesktopEntryLauncher::launch(entry("[Desktop Entry]\nType=Application\nName=V\nExec=viewer %f\n"),
                                                {QStringLiteral("/x")}));
    EXPECT_EQ(m_started.size(), 1);
}

} // namespace
