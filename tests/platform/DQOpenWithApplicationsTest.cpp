/*
 * Checks which applications are offered for a MIME type or a file, which one is the default, and
 * which association lists are consulted in what order. Each test first writes desktop entries and
 * mimeapps.list files into fake user and system folders and then asks for applications, so the
 * results depend on what it wrote. The small helpers reduce a result to desktop ids, which keeps
 * the comparisons short and makes them cover the order too.
 */
#include "platform/DQOpenWithApplications.h"

#include "platform/DQFakeXdgFolders.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the result, so a comparison with a list also checks the ranking.
QStringList ids(const DQOpenWithApplications::Applications &found)
{
    QStringList result;
    for (const DQDesktopEntry &entry : found.applications)
        result << entry.desktopId;
    return result;
}

QString defaultId(const DQOpenWithApplications::Applications &found)
{
    // No default turns into an empty string, so a comparison with an expected id fails instead of
    // reading an empty optional.
    return found.defaultApplication ? found.defaultApplication->desktopId : QString();
}

class OpenWithApplications : public ::testing::Test
{
protected:
    // Writes to the user's application folder, which takes precedence over the system's for the
    // same id. The extra bytes are raw key lines, each with its own line end.
    QString userEntry(const QString &id, const QString &name, const QString &types, const QByteArray &extra = {})
    {
        return dqtest::FakeXdgFolders::writeApplication(m_xdg.userApplications(), id, name, types, extra);
    }
    QString systemEntry(const QString &id, const QString &name, const QString &types, const QByteArray &extra = {})
    {
        return dqtest::FakeXdgFolders::writeApplication(m_xdg.systemApplications(), id, name, types, extra);
    }

    // googletest builds a new fixture for each test, so entries written by one do not show up in
    // the next.
    dqtest::FakeXdgFolders m_xdg;
};

TEST_F(OpenWithApplications, entriesListingTheTypeOrAParentTypeAreOfferedDefaultFirstFromTheLists)
{
    systemEntry(QStringLiteral("b-viewer.desktop"), QStringLiteral("Viewer"), QStringLiteral("text/plain;"));
    // C source is a subtype of plain text in the shared MIME database. The editor matches the type
    // itself and comes first; the viewer matches only through the parent and follows.
    systemEntry(QStringLiteral("a-editor.desktop"), QStringLiteral("Editor"), QStringLiteral("text/x-csrc;"));
    systemEntry(QStringLiteral("c-player.desktop"), QStringLiteral("Player"), QStringLiteral("audio/mpeg;"));
    dqtest::FakeXdgFolders::write(m_xdg.systemApplications(), QStringLiteral("mimeapps.list"),
                                  "[Default Applications]\ntext/plain=b-viewer.desktop\n");

    const auto source = DQOpenWithApplications::applicationsForMimeType(QStringLiteral("text/x-csrc"));
    EXPECT_EQ(ids(source), (QStringList{QStringLiteral("a-editor.desktop"), QStringLiteral("b-viewer.desktop")}));
    // Nothing names a default for C sources, so the parent type's default counts.
    EXPECT_EQ(defaultId(source), QStringLiteral("b-viewer.desktop"));

    const auto music = DQOpenWithApplications::applicationsForMimeType(QStringLiteral("audio/mpeg"));
    EXPECT_EQ(ids(music), QStringList{QStringLiteral("c-player.desktop")});
    EXPECT_EQ(defaultId(music), QStringLiteral("c-player.desktop")) << "the only association is the default";

    // No entry lists this type or a parent of it, so there is neither an application nor a
    // default.
    const auto nothing = DQOpenWithApplications::applicationsForMimeType(QStringLiteral("image/png"));
    EXPECT_TRUE(nothing.applications.isEmpty());
    EXPECT_FALSE(nothing.defaultApplication);
}

TEST_F(OpenWithApplications, theUsersListsCountBeforeTheSystemsAndRemovalsHideLowerAssociations)
{
    systemEntry(QStringLiteral("viewer.desktop"), QStringLiteral("Viewer"), QStringLiteral("text/plain"));
    systemEntry(QStringLiteral("editor.desktop"), QStringLiteral("Editor"), QStringLiteral("text/plain"));
    // Declares images only, so it can be offered for plain text just through the added association
    // below.
    systemEntry(QStringLiteral("pager.desktop"), QStringLiteral("Pager"), QStringLiteral("image/png"));
    dqtest::FakeXdgFolders::write(m_xdg.systemConfig(), QStringLiteral("mimeapps.list"),
                                  "[Default Applications]\ntext/plain=viewer.desktop\n"
                                  "[Added Associations]\ntext/plain=pager.desktop;\n");
    // The first id has no desktop file behind it, so the search for a default moves on to the
    // editor in the same line.
    dqtest::FakeXdgFolders::write(m_xdg.userConfig(), QStringLiteral("mimeapps.list"),
                                  "[Default Applications]\ntext/plain=missing.desktop;editor.desktop;\n"
                                  "[Removed Associations]\ntext/plain=viewer.desktop;\n");

    const auto found = DQOpenWithApplications::applicationsForMimeType(QStringLiteral("text/plain"));
    // The user's default (its first installed entry) wins; the user's removal takes the viewer off
    // the system's association list, though the system's default still names it.
    EXPECT_EQ(defaultId(found), QStringLiteral("editor.desktop"));
    // The pager comes from the system's added association and goes before the editor, which is
    // found through its own MimeType line. The viewer lists the type as well, but the user's
    // removal takes it out.
    EXPECT_EQ(ids(found), (QStringList{QStringLiteral("pager.desktop"), QStringLiteral("editor.desktop")}));
}

TEST_F(OpenWithApplications, theDesktopsOwnListGoesBeforeThePlainOne)
{
    systemEntry(QStringLiteral("viewer.desktop"), QStringLiteral("Viewer"), QStringLiteral("text/plain"));
    systemEntry(QStringLiteral("editor.desktop"), QStringLiteral("Editor"), QStringLiteral("text/plain"));
    dqtest::FakeXdgFolders::write(m_xdg.userConfig(), QStringLiteral("mimeapps.list"),
                                  "[Default Applications]\ntext/plain=viewer.desktop\n");
    dqtest::FakeXdgFolders::write(m_xdg.userConfig(), QStringLiteral("test-mimeapps.list"),
                                  "[Default Applications]\ntext/plain=editor.desktop\n");
    // The variable holds several desktop names separated by colons. "Other" has no list of its own
    // here, so the search goes on to "TEST", whose file name uses the lowercase form, and that
    // list beats the plain one in the same folder.
    qputenv("XDG_CURRENT_DESKTOP", "Other:TEST");
    EXPECT_EQ(defaultId(DQOpenWithApplications::applicationsForMimeType(QStringLiteral("text/plain"))),
              QStringLiteral("editor.desktop"));
    QFile::remove(m_xdg.userConfig() + QStringLiteral("/test-mimeapps.list"));
}

TEST_F(OpenWithApplications, entriesThatCannotRunOrWereHiddenAreLeftOutAndNoDisplayOnesStay)
{
    struct Case
    {
        const char *id;
        QByteArray extra;
        bool offered;
    };
    // NoDisplay keeps an entry out of menus but not out of this choice, while Hidden counts as
    // deleted. TryExec has to name a program that exists: the absolute path does not, and "sh" is
    // found through the search path.
    const Case cases[] = {
        {"nodisplay.desktop", "NoDisplay=true\n", true},
        {"hidden.desktop", "Hidden=true\n", false},
        {"tryexec-missing.desktop", "TryExec=/nonexistent/program\n", false},
        {"tryexec-found.desktop", "TryExec=sh\n", true},
    };
    for (const Case &c : cases)
        systemEntry(QString::fromLatin1(c.id), QStringLiteral("App"), QStringLiteral("text/plain"), c.extra);
    // Lists the right type but is a link and not an application, so it must be left out. It is
    // written by hand because the helper for applications takes no entry type.
    dqtest::FakeXdgFolders::write(m_xdg.systemApplications(), QStringLiteral("link.desktop"),
                                  "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.com\n"
                                  "MimeType=text/plain\n");
    // A user entry of one id hides the system's, and only the first spelling of an id counts.
    systemEntry(QStringLiteral("shadowed.desktop"), QStringLiteral("System"), QStringLiteral("text/plain"));
    // The user's entry hides the system's one even though it is itself hidden. The search must not
    // fall back to the system's file, so the id disappears altogether.
    userEntry(QStringLiteral("shadowed.desktop"), QStringLiteral("User"), QStringLiteral("text/plain"),
              "Hidden=true\n");
    // The path below the applications folder becomes part of the id: vendor/tool.desktop is known
    // as vendor-tool.desktop.
    userEntry(QStringLiteral("vendor/tool.desktop"), QStringLiteral("Tool"), QStringLiteral("text/plain"));

    const QStringList offered = ids(DQOpenWithApplications::applicationsForMimeType(QStringLiteral("text/plain")));
    for (const Case &c : cases)
        EXPECT_EQ(offered.contains(QString::fromLatin1(c.id)), c.offered) << c.id;
    EXPECT_FALSE(offered.contains(QStringLiteral("link.desktop")));
    EXPECT_FALSE(offered.contains(QStringLiteral("shadowed.desktop")));
    EXPECT_TRUE(offered.contains(QStringLiteral("vendor-tool.desktop"))) << "subfolders join the id with a dash";

    // Looking up a single id follows the same rules as the list: the joined id is found and the
    // hidden one is not.
    EXPECT_TRUE(DQOpenWithApplications::applicationWithDesktopId(QStringLiteral("vendor-tool.desktop")));
    EXPECT_FALSE(DQOpenWithApplications::applicationWithDesktopId(QStringLiteral("shadowed.desktop")));
}

TEST_F(OpenWithApplications, aFileIsTypedByItsNameAndContent)
{
    dqtest::TempTree files;
    const QString text = files.write(QStringLiteral("notes.txt"), "plain words\n");
    // The localized name is for a language that is not in use, so it must not replace the plain
    // Name. The icon and version keys have to reach the entry unchanged.
    systemEntry(QStringLiteral("viewer.desktop"), QStringLiteral("Viewer"), QStringLiteral("text/plain"),
                "Name[xx]=Betrachter\nIcon=viewer-icon\nX-AppImage-Version=2.1\n");
    const auto found = DQOpenWithApplications::applicationsForFile(text);
    ASSERT_EQ(found.applications.size(), 1);
    const DQDesktopEntry &entry = found.applications.first();
    EXPECT_EQ(entry.name, QStringLiteral("Viewer"));
    EXPECT_EQ(entry.icon, QStringLiteral("viewer-icon"));
    EXPECT_EQ(entry.version, QStringLiteral("2.1"));
    // The command keeps its %f field code; putting a file in its place is not part of reading the
    // entry.
    EXPECT_EQ(entry.exec, QStringLiteral("run-Viewer %f"));
}

TEST(OpenWithApplicationsLists, areReadInTheXdgOrder)
{
    dqtest::FakeXdgFolders xdg;
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    const QStringList paths = DQOpenWithApplications::mimeAppsListPaths();
    // Configuration folders come before application folders, the user's before the system's within
    // each kind, and the desktop's own list before the plain one within each folder. "KDE" turns
    // into the lowercase prefix "kde-".
    const QStringList expectedStart{xdg.userConfig() + QStringLiteral("/kde-mimeapps.list"),
                                    xdg.userConfig() + QStringLiteral("/mimeapps.list"),
                                    xdg.systemConfig() + QStringLiteral("/kde-mimeapps.list"),
                                    xdg.systemConfig() + QStringLiteral("/mimeapps.list"),
                                    xdg.userApplications() + QStringLiteral("/kde-mimeapps.list"),
                                    xdg.userApplications() + QStringLiteral("/mimeapps.list"),
                                    xdg.systemApplications() + QStringLiteral("/kde-mimeapps.list"),
                                    xdg.systemApplications() + QStringLiteral("/mimeapps.list")};
    // Compares only the first eight paths, so further ones may follow them.
    EXPECT_EQ(paths.mid(0, expectedStart.size()), expectedStart);
}

} // namespace
