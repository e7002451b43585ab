/*
 * Tests the rules that decide which paths a scan passes over, which folders hide their content and
 * which may not be removed. A test builds a DQIgnoreList from a defaults file and a resource list
 * in a temporary tree, calls updateExcludeList with the scan roots and puts its questions to the
 * snapshot this returns. Changes to m_resource have to come before makeList, which writes them to
 * the file the list reads. Several tests ask one question by different routes, such as whole path,
 * folder and name, or folder listing, and require equal answers.
 */
#include "engine/DQIgnoreList.h"

#include "engine/DQFolderListing.h"
#include "engine/DQIgnoreListSnapshot.h"
#include "engine/DQNodeType.h"
#include "platform/DQLog.h"
#include "platform/DQPath.h"
#include "platform/DQPropertyList.h"
#include "platform/DQUserAccount.h"
#include "platform/DQUserDefaults.h"
#include "support/NativeNames.h"
#include "support/TestSupport.h"

#include <QMutex>
#include <QStringList>
#include <QUrl>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

// An entry switched off stays in the list but excludes nothing: "/data/off" below is kept and
// compared with the others, yet "/data/off/x.txt" may be scanned.
QVariantMap pathRecord(const QString &path, bool enabled = true)
{
    return {{QStringLiteral("Value"), path}, {QStringLiteral("Enabled"), enabled}};
}

// The extensions go in as a QVariantList and not as a QStringList: inside a variant the two are
// different types, and the first-run test compares whole groups by value.
QVariantMap extensionGroup(qint64 id, const QStringList &extensions, bool enabled = true)
{
    return {{QStringLiteral("ID"), id},
            {QStringLiteral("Enabled"), enabled},
            {QStringLiteral("Extentions"), QVariant(extensions).toList()}};
}

// System paths carry no "Enabled" key, and they are in force without one.
QVariantList valueRecords(const QStringList &paths)
{
    QVariantList records;
    for (const QString &path : paths)
        records.append(QVariantMap{{QStringLiteral("Value"), path}});
    return records;
}

// Lines logged while it lives.
class LogCapture
{
public:
    // The sink holds a pointer to this object, so the capture must stay where it was made and be
    // gone from the log before it dies, which the destructor sees to. There is one sink for the
    // process: two captures alive at once would not both receive lines, and the first to end would
    // silence the other.
    LogCapture()
    {
        DQLog::setSinkForTesting([this](const QString &line) {
            // Lines may come from a thread other than the one that counts them.
            QMutexLocker lock(&m_mutex);
            m_lines << line;
        });
    }
    ~LogCapture() { DQLog::setSinkForTesting(nullptr); }

    // Counts lines, not occurrences: a line holding the text twice counts once. The comparison
    // minds the case of letters.
    int count(const QString &containing) const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_lines.filter(containing).size());
    }

private:
    // Mutable because count is const but still has to lock.
    mutable QMutex m_mutex;
    QStringList m_lines;
};

// Rules over a private defaults file and a made-up resource list, with the real home moved to
// /home/Ann, so no test depends on the person running it.
class IgnoreListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The home is moved before any list exists, so that the "~" entries below mean /home/Ann
        // whenever the rules come to expand them.
        DQUserAccount::setRealHomeDirectoryForTesting(QStringLiteral("/home/Ann"));
        // The entries come in contrasting pairs: a directory and an extension group switched on
        // beside one switched off, a file name with an extension beside one without, and two
        // system paths in the home of which only "~/Library" gives way when a question sets
        // ignoreLibrary. The expression is written in lower case, yet the tests expect it to match
        // "Backup-12" as well.
        m_resource = {
            {QStringLiteral("Directories"),
             QVariantList{pathRecord(QStringLiteral("~/Private")), pathRecord(QStringLiteral("/data/off"), false)}},
            {QStringLiteral("FilePathes"), QVariantList{pathRecord(QStringLiteral("~/notes/secret.txt"))}},
            {QStringLiteral("ExtentionsGroups"), QVariantList{extensionGroup(1, {QStringLiteral("part")}),
                                                              extensionGroup(2, {QStringLiteral("tmp")}, false)}},
            {QStringLiteral("SystemPaths"), valueRecords({QStringLiteral("/proc"), QStringLiteral("/usr"),
                                                          QStringLiteral("~/Library"), QStringLiteral("~/.cache")})},
            {QStringLiteral("FileNames"), QVariantList{QStringLiteral("Thumbs.db"), QStringLiteral("Icon")}},
            {QStringLiteral("IgnoreRegexpString"), QStringLiteral("/backup-[0-9]+(/|$)")},
            {QStringLiteral("BundleFiles"), QVariantList{QStringLiteral("CACHEDIR.TAG")}},
            {QStringLiteral("UnremovableExtentions"), QVariantList{QStringLiteral("app")}},
            {QStringLiteral("UnremovableFolders"), QVariantList{QStringLiteral("~"), QStringLiteral("~/Documents")}},
        };
        // The fixture is made anew for each test and so is its tree, which means that a test
        // starts with no stored lists unless it stores some itself.
        m_defaults = std::make_unique<DQUserDefaults>(m_tree.filePath(QStringLiteral("defaults.plist")));
    }

    void TearDown() override { DQUserAccount::setRealHomeDirectoryForTesting(QString()); }

    // Lists made in one test share m_defaults. Once the first has saved the user's lists, a later
    // one takes those and not the resource's, so a change to "Directories", "FilePathes" or
    // "ExtentionsGroups" in m_resource counts only before the first call. The expression is not
    // among the saved lists, and a change to it does reach the next list.
    std::unique_ptr<DQIgnoreList> makeList()
    {
        const QString resourcePath = m_tree.filePath(QStringLiteral("IgnoreList.plist"));
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(DQPropertyList::writeFile(resourcePath, m_resource));
        auto list = std::make_unique<DQIgnoreList>(*m_defaults, resourcePath);
        // The paths asked about are mostly made up, so their volumes are made up too; otherwise
        // the answers would hang on what is mounted on the machine running the tests.
        list->setVolumePathResolver([](const QString &path) {
            return path.startsWith(QLatin1String("/Volumes/Data")) ? QStringLiteral("/Volumes/Data")
                                                                   : QStringLiteral("/");
        });
        return list;
    }

    // Declared first and so destroyed last: the defaults store, whose file lies in this tree, goes
    // before the folder does.
    dqtest::TempTree m_tree;
    QVariantMap m_resource;
    std::unique_ptr<DQUserDefaults> m_defaults;
};

TEST_F(IgnoreListTest, firstRunCopiesTheResourceListsAndSavesThem)
{
    // Without this the test could pass on lists that had been stored already, and would say
    // nothing about the copying.
    ASSERT_FALSE(m_defaults->contains(QStringLiteral("IgnoreList")));
    const auto list = makeList();

    EXPECT_EQ(list->excludePathsList(), m_resource.value(QStringLiteral("Directories")).toList());
    EXPECT_EQ(list->excludeFilesList(), m_resource.value(QStringLiteral("FilePathes")).toList());
    EXPECT_EQ(list->excludeExtentionsGroups(), m_resource.value(QStringLiteral("ExtentionsGroups")).toList());

    // Saved to disk: a store reading the same file finds the lists.
    DQUserDefaults reread(m_defaults->filePath());
    const QVariantMap stored = reread.dictionaryForKey(QStringLiteral("IgnoreList"));
    // A QVariantMap gives its keys in sorted order, hence the order here. The exact comparison
    // also shows that system paths, file names and the other resource rules are not saved with the
    // user's lists.
    EXPECT_EQ(stored.keys(), (QStringList{QStringLiteral("Directories"), QStringLiteral("ExtentionsGroups"),
                                          QStringLiteral("FilePathes")}));
    EXPECT_EQ(stored.value(QStringLiteral("Directories")).toList(), list->excludePathsList());
}

TEST_F(IgnoreListTest, storedListsWinOverTheResourceAndResetRestoresIt)
{
    m_defaults->setObject(
        QStringLiteral("IgnoreList"),
        QVariantMap{{QStringLiteral("Directories"), QVariantList{pathRecord(QStringLiteral("/mine"))}}});
    const auto list = makeList();
    EXPECT_EQ(list->excludePathsList(), QVariantList{pathRecord(QStringLiteral("/mine"))});
    // A stored dictionary stands as a whole: a list missing from it is empty and is not filled in
    // from the resource.
    EXPECT_TRUE(list->excludeFilesList().isEmpty());

    list->resetExcludeItemsToDefaults();
    EXPECT_EQ(list->excludePathsList(), m_resource.value(QStringLiteral("Directories")).toList());
    // A second store on the same file sees only what has reached the disk, so this shows that the
    // reset saves at once and brings back the file entries too, not just the directories that were
    // stored before.
    DQUserDefaults reread(m_defaults->filePath());
    EXPECT_EQ(reread.dictionaryForKey(QStringLiteral("IgnoreList")).value(QStringLiteral("FilePathes")).toList(),
              m_resource.value(QStringLiteral("FilePathes")).toList());
}

TEST_F(IgnoreListTest, aMissingResourceListIsLoggedAndActsAsEmpty)
{
    // In place before the list is made, since the failure is expected to be logged by the time the
    // constructor returns.
    LogCapture log;
    DQIgnoreList list(*m_defaults, m_tree.filePath(QStringLiteral("absent.plist")));

    EXPECT_GE(log.count(QStringLiteral("Failed to initialize ignore list at path")), 1);
    EXPECT_TRUE(list.excludePathsList().isEmpty());
    EXPECT_TRUE(list.systemPaths().isEmpty());
    EXPECT_TRUE(list.additionalRegexString().isEmpty());
    const QVariantMap stored = m_defaults->dictionaryForKey(QStringLiteral("IgnoreList"));
    // The lists are saved even when there was nothing to copy. The next start therefore finds a
    // stored dictionary and counts as a later run, not as a first one.
    EXPECT_TRUE(stored.contains(QStringLiteral("Directories")));
    // With no system paths loaded even /usr is open to the scan: the protection of system folders
    // comes from the resource and has no built-in substitute here.
    EXPECT_EQ(list.updateExcludeList({QStringLiteral("/")})->isPathForbiddenToScan(QStringLiteral("/usr/x"), 0, false),
              DQScanForbiddenReasonAllowed);
}

// One question to a snapshot with the answer it must give.
struct ScanCase
{
    const char *path;
    // The type of the scan's root, not of the path asked about. "Lib.photolibrary/Database" is
    // shut when the root is a DQNodeTypeCurrentIPhotoLibrary and open when it is a plain folder.
    int rootType;
    // Opens the home's Library and nothing else among the system paths: "~/.cache" stays shut with
    // it.
    bool ignoreLibrary;
    DQScanForbiddenReason expected;
};

TEST_F(IgnoreListTest, everyRuleGivesItsCode)
{
    const auto list = makeList();
    // With "/" as the root, system paths, home paths and the user's own entries are all in the
    // snapshot, so one snapshot serves the whole table.
    const auto snapshot = list->updateExcludeList({QStringLiteral("/")});

    // Excluded paths are compared without regard to case and by whole names: "/proc" covers itself
    // and "/proc/self/status" but not "/procs/data.txt", and "secret.txt" does not cover
    // "secret.txt.old". The expression "/backup-[0-9]+(/|$)" takes "/Backup-12/file.txt" through
    // the slash after the digits and "/Backup-12" through the end of the path, while "/Backup-x"
    // fails for want of a digit.
    const ScanCase cases[] = {
        {"/home/Ann/Documents/report.pdf", 0, false, DQScanForbiddenReasonAllowed},
        {"/home/Ann/Documents/.hidden", 0, false, DQScanForbiddenReasonHiddenName},
        {"/home/Ann/Documents/.notes.txt", 0, false, DQScanForbiddenReasonHiddenName},
        {"/home/Ann/Downloads/movie.PART", 0, false, DQScanForbiddenReasonExcludedExtension},
        {"/home/Ann/Downloads/movie.tmp", 0, false, DQScanForbiddenReasonAllowed}, // group switched off
        {"/proc", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/proc/self/status", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/procs/data.txt", 0, false, DQScanForbiddenReasonAllowed}, // a name that merely begins alike
        {"/usr/share/doc", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/home/Ann/Private/diary.txt", 0, false, DQScanForbiddenReasonUserExcludedPath},
        {"/data/off/x.txt", 0, false, DQScanForbiddenReasonAllowed},                     // entry switched off
        {"/home/Ann/notes/secret.txt", 0, false, DQScanForbiddenReasonUserExcludedPath}, // "~" file entry
        {"/home/Ann/notes/secret.txt.old", 0, false, DQScanForbiddenReasonAllowed},
        {"/home/Ann/Backup-12/file.txt", 0, false, DQScanForbiddenReasonExpressionMatch},
        {"/home/Ann/Backup-12", 0, false, DQScanForbiddenReasonExpressionMatch},
        {"/home/Ann/Backup-x/file.txt", 0, false, DQScanForbiddenReasonAllowed},
        {"/home/Ann/Pictures/Thumbs.db", 0, false, DQScanForbiddenReasonExcludedFileName},
        {"/home/Ann/Pictures/THUMBS.DB", 0, false, DQScanForbiddenReasonExcludedFileName},
        {"/home/Ann/Pictures/Icon", 0, false, DQScanForbiddenReasonAllowed},       // names without extension pass
        {"/home/Ann/Library/Mail", 0, false, DQScanForbiddenReasonSystemLocation}, // "~" system path
        {"/home/Ann/Library/Mail", 0, true, DQScanForbiddenReasonAllowed},         // forced root below Library
        {"/home/Ann/.cache/thumbnails/a.png", 0, true, DQScanForbiddenReasonSystemLocation},
        {"/x/Lib.photolibrary/Masters", DQNodeTypeCurrentIPhotoLibrary, false, DQScanForbiddenReasonAllowed},
        {"/x/Lib.photolibrary/Database", DQNodeTypeCurrentIPhotoLibrary, false, DQScanForbiddenReasonSystemLocation},
        {"/x/Lib.photolibrary/Database", DQNodeTypePlainFolder, false, DQScanForbiddenReasonAllowed},
    };
    for (const ScanCase &c : cases) {
        // The cases share one EXPECT line, so a failure could not be placed without the path.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(snapshot->isPathForbiddenToScan(QString::fromUtf8(c.path), c.rootType, c.ignoreLibrary), c.expected);
    }
}

// The walk asks with its folder's lower-cased path and lower-cases only the entry's own name: the
// answers and the lower-cased path must be those of the whole path, whatever the letters.
TEST_F(IgnoreListTest, theWalksFormAnswersAsTheWholePathDoes)
{
    const auto list = makeList();
    const auto snapshot = list->updateExcludeList({QStringLiteral("/")});
    const char *const paths[] = {
        "/home/Ann/Documents/report.pdf",
        "/home/Ann/Private/diary.txt",
        "/home/Ann/Pictures/THUMBS.DB",
        "/home/Ann/Backup-12/file.txt",
        "/home/Ann/Downloads/a.PART",
        "/home/Ann/.hidden",
        "/home/İstanbul/ΟΔΟΣ/Σ.txt", // letters whose lower case is longer, or depends on their place
        "/home/Ann/ΣΑΣ/BACKUP-7",
        "/proc/self",
        "/",
    };
    for (const char *written : paths) {
        const QString path = QString::fromUtf8(written);
        SCOPED_TRACE(written);
        // For "/proc/self" the last slash is at 5 and the folder is "/proc". For "/" it is at 0
        // and the folder stays empty; the question is then asked with no context, and the snapshot
        // has to work from the whole path.
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash > 0 ? path.left(slash) : QString();
        // The second value is the length of the folder as written, not as lower-cased.
        // "/home/İstanbul" has 14 UTF-16 units but 15 in lower case, because "İ" becomes "i" and a
        // combining dot. Cutting the name from the written path by the lower-cased length would
        // lose its beginning.
        const DQIgnoreListSnapshot::FolderContext context{folder.toLower(), folder.size()};
        // For these paths it must make no difference whether the entry is said to be a file or a
        // folder.
        for (const bool isFolder : {false, true}) {
            // Made afresh for each question, so that a path left by the one before cannot pass for
            // this one's.
            QString lowerCasePath;
            EXPECT_EQ(snapshot->isEntryForbiddenToScan(path, folder.isEmpty() ? nullptr : &context, isFolder, 0, false,
                                                       &lowerCasePath),
                      snapshot->isPathForbiddenToScan(path, 0, false));
            // The snapshot may reach its answer without filling in the lower-cased path, so an
            // empty one is accepted. When it is filled in, it must equal the lowering of the whole
            // path, including letters that change length.
            EXPECT_EQ(lowerCasePath.isEmpty() ? path.toLower() : lowerCasePath, path.toLower());
        }
    }
}

// A file the walk meets is judged by its name and what the rules made of its folder: every answer
// is the one its whole path gets, whether the folder's part was worked out before or not.
TEST_F(IgnoreListTest, aFileJudgedByItsNameAnswersAsItsWholePathDoes)
{
    const auto list = makeList();
    const auto snapshot = list->updateExcludeList({QStringLiteral("/")});
    // The backup cases place the expression's text around the join. "/home/Ann" with "backup-12"
    // matches only if the slash between them is counted in. "/home/Ann/Backup-" with "12" does not
    // match, as the slash parts the dash from the digits. "/home/Ann/backup-1" with "x" matches in
    // the folder alone, so the name has no say.
    struct Case
    {
        const char *folder;
        const char *name;
        int rootType;
    } const cases[] = {
        {"/home/Ann/notes", "secret.txt", 0}, // an excluded file
        {"/home/Ann/notes", "SECRET.txt", 0}, // the same in other letters
        {"/home/Ann/notes", "secret.txt.old", 0},
        {"/home/Ann/Private", "diary.txt", 0}, // inside an excluded folder
        {"/home/Ann/Privat", "e", 0},
        {"/home/Ann", "Library", 0},   // a system location, passed over for a forced root
        {"/home/Ann", "backup-12", 0}, // the expression's text across the folder's end
        {"/home/Ann/Backup-", "12", 0},
        {"/home/Ann/backup-1", "x", 0},
        {"/home/Ann/x", "a.PART", 0},
        {"/home/Ann/x", ".hidden", 0},
        {"/home/Ann/x", "Thumbs.db", 0},
        {"/home/Ann/x", "Icon", 0},
        {"/", "usr", 0},
        {"/", "backup-3", 0},
        {"/", "etc.txt", 0},
        {"/home/\u0130stanbul", "\u03a3.txt", 0},
        {"/home/Ann/\u03a3\u0391\u03a3", "BACKUP-7", 0},
        {"/x/Lib.photolibrary", "Database", DQNodeTypeCurrentIPhotoLibrary},
        {"/x/Lib.photolibrary", "Masters", DQNodeTypeCurrentIPhotoLibrary},
    };
    for (const Case &c : cases) {
        const QString folder = QString::fromUtf8(c.folder);
        const QString name = QString::fromUtf8(c.name);
        // The root already ends in a slash: "/" and "usr" must give "/usr", not "//usr".
        const QString path = folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
        SCOPED_TRACE(path.toStdString());
        for (const bool ignoreLibrary : {false, true}) {
            // The yardstick is the whole path's answer, asked without a context so that nothing
            // worked out for the folder beforehand can take part in it.
            const DQScanForbiddenReason expected =
                snapshot->isEntryForbiddenToScan(path, nullptr, false, c.rootType, ignoreLibrary);
            // The same folder in three states: prepared for the flag being asked, prepared for the
            // opposite flag, and not prepared at all. The second matters most, since its stored
            // verdict on a folder such as /home/Ann/Library may be wrong for this question and
            // must not be used as it stands.
            const DQIgnoreListSnapshot::FolderContext contexts[] = {
                snapshot->folderContext(folder.toLower(), folder.size(), ignoreLibrary),
                snapshot->folderContext(folder.toLower(), folder.size(), !ignoreLibrary),
                {folder.toLower(), folder.size()},
            };
            for (const DQIgnoreListSnapshot::FolderContext &context : contexts)
                EXPECT_EQ(snapshot->isFileEntryForbiddenToScan(name, context, c.rootType, ignoreLibrary), expected)
                    << ignoreLibrary << " " << context.prepared << " " << context.ignoreLibrary;
        }
    }
}

// The walk hands a folder's listing to the questions about its marker files: the answers are
// those of the lookups by path, for markers of every kind.
TEST_F(IgnoreListTest, aFoldersListingAnswersItsMarkerQuestionsAsLookUpsDo)
{
    const auto list = makeList();
    const auto snapshot = list->updateExcludeList({m_tree.path()});
    const QString target = m_tree.write(QStringLiteral("target"), "x");
    // The link is made even if nothing exists at the place it points to, which the dangling case
    // relies on. A failed ASSERT in here leaves only the lambda: the failure is recorded but the
    // test goes on.
    const auto makeLink = [](const QString &to, const QString &at) {
        ASSERT_EQ(::symlink(DQPath::toNative(to).constData(), DQPath::toNative(at).constData()), 0);
    };
    // CACHEDIR.TAG is a marker because the fixture lists it under "BundleFiles". The other names
    // do not occur in the fixture's resource.
    const char *const markers[] = {"com.apple.timemachine.machineid.plist", "CACHEDIR.TAG", "iTunes Library.xml",
                                   "iTunes Music Library.xml"};
    // Five folders for each of the four markers, twenty in all: the marker missing, a plain file,
    // a folder, a link to a file and a dangling link. The last is where the two ways could part,
    // as a listing names a dangling link like any other entry while a lookup that follows links
    // finds nothing.
    QStringList folders;
    for (const char *marker : markers) {
        const QString name = QString::fromLatin1(marker);
        folders << m_tree.mkdir(name + QStringLiteral(" none"));
        m_tree.write(name + QStringLiteral(" file/") + name, "x");
        folders << m_tree.filePath(name + QStringLiteral(" file"));
        m_tree.mkdir(name + QStringLiteral(" folder/") + name);
        folders << m_tree.filePath(name + QStringLiteral(" folder"));
        makeLink(target, m_tree.mkdir(name + QStringLiteral(" link")) + QLatin1Char('/') + name);
        folders << m_tree.filePath(name + QStringLiteral(" link"));
        makeLink(m_tree.filePath(QStringLiteral("gone")),
                 m_tree.mkdir(name + QStringLiteral(" dangling")) + QLatin1Char('/') + name);
        folders << m_tree.filePath(name + QStringLiteral(" dangling"));
    }
    // as_const keeps the loop from detaching, that is copying, the shared list.
    for (const QString &folder : std::as_const(folders)) {
        SCOPED_TRACE(folder.toStdString());
        // The folder is opened by its native name, and O_DIRECTORY makes the open fail if anything
        // but a folder is there.
        const int descriptor = ::open(DQPath::toNative(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        DQFolderListing listing;
        ASSERT_EQ(listing.read(descriptor), 0);
        EXPECT_EQ(snapshot->isEntryForbiddenToScan(folder, nullptr, true, 0, false, nullptr, &listing),
                  snapshot->isPathForbiddenToScan(folder, 0, false));
        // Both start from the same value, so the two ways agree when neither sets a type, and a
        // type set by only one of them shows.
        int byPath = -1;
        int byListing = -1;
        EXPECT_EQ(snapshot->isPathContentHidden(folder, &byListing, &listing),
                  snapshot->isPathContentHidden(folder, &byPath));
        EXPECT_EQ(byListing, byPath);
        ::close(descriptor);
    }
}

// Paths without any text every match of the expression must contain skip the expression; the
// reading of that text must never skip a path the expression matches.
TEST_F(IgnoreListTest, theExpressionsLiteralPretestNeverChangesTheAnswer)
{
    // The risky patterns are those whose plain text need not be in the path. Taking "ab" from
    // "ab*c" as required would wrongly skip "/x/ac.txt", and for "foo|bar" a path may be skipped
    // only if it lacks both words. In "/.traſh" the long s matches "s" without regard to case, but
    // lower-casing leaves it as it is, so a plain search for "trash" in the lower-cased path finds
    // nothing although the expression matches.
    struct Case
    {
        const char *pattern;
        const char *path;
        bool matches;
    } const cases[] = {
        {"/lost\\+found(/|$)|/\\.trash(-[0-9]+)?(/|$)", "/data/LOST+FOUND/x.bin", true},
        {"/lost\\+found(/|$)|/\\.trash(-[0-9]+)?(/|$)", "/data/lost+found2/x.bin", false},
        {"/lost\\+found(/|$)|/\\.trash(-[0-9]+)?(/|$)", "/data/.Trash-1000/x.bin", true},
        {"/lost\\+found(/|$)|/\\.trash(-[0-9]+)?(/|$)", "/data/trash/x.bin", false},
        {"/lost\\+found(/|$)|/\\.trash(-[0-9]+)?(/|$)", "/data/ſtuff/.traſh/x.bin", true}, // folds to s
        {"(/backup-[0-9]+(/|$))|(/drafts/)", "/home/Ann/Drafts/a.txt", true},
        {"(/backup-[0-9]+(/|$))|(/drafts/)", "/home/Ann/draft/a.txt", false},
        {"ab*c", "/x/ac.txt", true},          // the repeated letter may be absent
        {"x(yz)?w", "/data/xw.txt", true},    // so may the group
        {"(a|b)c", "/data/bc.txt", true},     // a leading group: either beginning
        {"(ab)*c", "/data/c.txt", true},      // a repeated leading group: no pretest
        {"\\d+x", "/data/7x.txt", true},      // a class by escape
        {"[a-c]at", "/data/bat.txt", true},   // a class
        {"(?i)zed", "/data/ZED.txt", true},   // flags
        {"foo|bar", "/data/BAR/x.txt", true}, // case-insensitive
        {"foo|bar", "/data/baz/x.txt", false},
        {"a\\.b", "/data/aXb.txt", false},
        {"a.b", "/data/aXb.txt", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on " + c.path);
        // Insert replaces the expression of the case before, and the list made next reads the new
        // one.
        m_resource.insert(QStringLiteral("IgnoreRegexpString"), QString::fromUtf8(c.pattern));
        // The list is a temporary and is gone after this line, so the snapshot has to answer
        // without the list it came from.
        const auto snapshot = makeList()->updateExcludeList({QStringLiteral("/")});
        // A pattern that failed to compile would switch the rule off and answer Allowed, and the
        // cases that expect no match would then pass for the wrong reason.
        ASSERT_TRUE(snapshot->hasAdditionalRegex());
        EXPECT_EQ(snapshot->isPathForbiddenToScan(QString::fromUtf8(c.path), 0, false),
                  c.matches ? DQScanForbiddenReasonExpressionMatch : DQScanForbiddenReasonAllowed);
    }
}

// Listed names and extensions of any length, in any case, and the expression's texts inside a
// name are found alike by the name in its folder and by the whole path.
TEST_F(IgnoreListTest, listedNamesOfAnyLengthAndExpressionTextsInsideNamesAreFound)
{
    // 69 characters with the extension, to go with short names such as "Thumbs.db" in the same
    // list.
    const QString longName = QString(66, QLatin1Char('l')) + QStringLiteral(".db");
    const QString longExtension(64, QLatin1Char('e'));
    m_resource.insert(QStringLiteral("FileNames"), QVariantList{QStringLiteral("Thumbs.db"), longName});
    m_resource.insert(QStringLiteral("ExtentionsGroups"),
                      QVariantList{extensionGroup(1, {QStringLiteral("part"), longExtension})});
    // "inner-text" may begin anywhere inside a name. The second text begins with a slash that
    // belongs to the join with the folder, so "backup-4" is found only if the slash before the
    // name is taken into account.
    m_resource.insert(QStringLiteral("IgnoreRegexpString"), QStringLiteral("inner-text|/backup-[0-9]+(/|$)"));
    const auto snapshot = makeList()->updateExcludeList({QStringLiteral("/")});
    // Hits stand beside near misses: a name of the same length in other letters, an extension one
    // letter short with 63 instead of 64, "pars" that differs from "part" in its last letter, and
    // "inner-tex" that stops one letter early. A comparison by length or by beginning alone would
    // fail one of them.
    struct Case
    {
        QString name;
        DQScanForbiddenReason expected;
    } const cases[] = {
        {longName.toUpper(), DQScanForbiddenReasonExcludedFileName},
        {QString(66, QLatin1Char('m')) + QStringLiteral(".db"), DQScanForbiddenReasonAllowed},
        {QStringLiteral("thumbs.db"), DQScanForbiddenReasonExcludedFileName},
        {QStringLiteral("a.") + longExtension, DQScanForbiddenReasonExcludedExtension},
        {QStringLiteral("a.") + QString(63, QLatin1Char('e')), DQScanForbiddenReasonAllowed},
        {QStringLiteral("b.PART"), DQScanForbiddenReasonExcludedExtension},
        {QStringLiteral("b.pars"), DQScanForbiddenReasonAllowed},
        {QStringLiteral("some-Inner-Text.txt"), DQScanForbiddenReasonExpressionMatch},
        {QStringLiteral("inner-tex.txt"), DQScanForbiddenReasonAllowed},
        {QStringLiteral("backup-4"), DQScanForbiddenReasonExpressionMatch},
    };
    const QString folder = QStringLiteral("/home/Ann/x");
    // Worked out once and used for all the names, as for a folder with many files. The flag given
    // here is the one the questions below ask with.
    const DQIgnoreListSnapshot::FolderContext context = snapshot->folderContext(folder.toLower(), folder.size(), false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(snapshot->isFileEntryForbiddenToScan(c.name, context, 0, false), c.expected);
        EXPECT_EQ(snapshot->isPathForbiddenToScan(folder + QLatin1Char('/') + c.name, 0, false), c.expected);
    }
}

TEST_F(IgnoreListTest, aTimeMachineBackupFolderIsRecognisedByItsMarker)
{
    const auto list = makeList();
    const QString backup = m_tree.mkdir(QStringLiteral("Backups.backupdb"));
    // The marker has to be on disk, because this rule looks into the folder and does not go by the
    // path alone.
    m_tree.write(QStringLiteral("Backups.backupdb/com.apple.timemachine.machineid.plist"), "x");
    const auto snapshot = list->updateExcludeList({m_tree.path()});

    EXPECT_EQ(snapshot->isPathForbiddenToScan(backup, 0, false), DQScanForbiddenReasonTimeMachineBackup);
    // The marker counts for the folder that directly holds it: the parent of a backup stays open
    // to the scan.
    EXPECT_EQ(snapshot->isPathForbiddenToScan(m_tree.path(), 0, false), DQScanForbiddenReasonAllowed);
}

TEST_F(IgnoreListTest, systemLocationsAreRepeatedOnlyOnVolumesHoldingASystemAndHomeOnesStayAbsolute)
{
    const auto list = makeList();
    // A mounted root file system of another installation, and a plain data volume.
    const QString system = m_tree.mkdir(QStringLiteral("oldroot"));
    // "etc" and "usr" together make this tree pass for an installed system. The data tree below
    // gets "usr" alone, which is not enough.
    m_tree.mkdir(QStringLiteral("oldroot/etc"));
    m_tree.mkdir(QStringLiteral("oldroot/usr"));
    const QString data = m_tree.mkdir(QStringLiteral("data"));
    m_tree.mkdir(QStringLiteral("data/usr"));
    // Takes the place of the fixture's resolver and has to be set before the snapshots are made.
    // "oldroot/Photos" thereby lies on the volume "oldroot", without being that volume's top
    // folder.
    list->setVolumePathResolver([system, data](const QString &path) {
        if (path.startsWith(system))
            return system;
        return path.startsWith(data) ? data : QStringLiteral("/");
    });
    // The excluded paths are kept in lower case, and the temporary tree's own path may contain
    // capitals.
    const QString systemLower = system.toLower();
    const QString dataLower = data.toLower();

    const auto wholeSystem = list->updateExcludeList({system});
    // No "proc" was made in this tree: the system paths are repeated from the resource's list,
    // whether or not each exists on the volume.
    EXPECT_TRUE(wholeSystem->currentPathsToExclude().contains(systemLower + QStringLiteral("/proc")));
    EXPECT_TRUE(wholeSystem->currentPathsToExclude().contains(systemLower + QStringLiteral("/usr")));
    EXPECT_EQ(wholeSystem->isPathForbiddenToScan(system + QStringLiteral("/usr/lib"), 0, false),
              DQScanForbiddenReasonSystemLocation);

    // A data volume's folders named like system folders (a user called "usr", say) stay scannable.
    const auto wholeData = list->updateExcludeList({data});
    // The folder does exist here, so it is the missing sign of a system that keeps it out of the
    // list.
    EXPECT_FALSE(wholeData->currentPathsToExclude().contains(dataLower + QStringLiteral("/usr")));
    EXPECT_EQ(wholeData->isPathForbiddenToScan(data + QStringLiteral("/usr"), 0, false), DQScanForbiddenReasonAllowed);

    // A root inside the system volume is not concerned by that volume's other system folders.
    const auto inside = list->updateExcludeList({system + QStringLiteral("/Photos")});
    EXPECT_FALSE(inside->currentPathsToExclude().contains(systemLower + QStringLiteral("/proc")));

    // The home's own locations come in for a root in the home, unchanged by the volume.
    const auto home = list->updateExcludeList({QStringLiteral("/home/Ann")});
    // The order is the file entries, then the system paths, then the directories. "/proc" and
    // "/usr" are left out because they do not lie in the root being scanned, and "/data/off" is
    // switched off.
    EXPECT_EQ(home->currentPathsToExclude(),
              (QStringList{QStringLiteral("/home/ann/notes/secret.txt"), QStringLiteral("/home/ann/library"),
                           QStringLiteral("/home/ann/.cache"), QStringLiteral("/home/ann/private")}));
    // Positions in the list above: 1 is the library and 2 the cache. They set the system's entries
    // apart from the user's at 0 and 3, which are reported with a different reason.
    EXPECT_EQ(home->currentSystemPathsIndices(), (QList<qsizetype>{1, 2}));
}

TEST_F(IgnoreListTest, editingTheListsLeavesAnEarlierSnapshotAlone)
{
    const auto list = makeList();
    // Taken before the edits and asked after them, as a scan would be that is still running while
    // the user changes the lists.
    const auto before = list->updateExcludeList({QStringLiteral("/")});

    list->addToExcludePathsList(pathRecord(QStringLiteral("~/Music")));
    list->setExcludeExtentionsGroups({});
    list->setExcludeFilesList({});
    // The edits take effect through a new snapshot. The song moves from allowed to excluded, the
    // partial download and the secret file from excluded to allowed, so both adding and clearing
    // are seen to reach it.
    const auto after = list->updateExcludeList({QStringLiteral("/")});

    const QString song = QStringLiteral("/home/Ann/Music/a.mp3");
    const QString partial = QStringLiteral("/home/Ann/b.part");
    const QString secret = QStringLiteral("/home/Ann/notes/secret.txt");
    EXPECT_EQ(before->isPathForbiddenToScan(song, 0, false), DQScanForbiddenReasonAllowed);
    EXPECT_EQ(before->isPathForbiddenToScan(partial, 0, false), DQScanForbiddenReasonExcludedExtension);
    EXPECT_EQ(before->isPathForbiddenToScan(secret, 0, false), DQScanForbiddenReasonUserExcludedPath);
    EXPECT_EQ(after->isPathForbiddenToScan(song, 0, false), DQScanForbiddenReasonUserExcludedPath);
    EXPECT_EQ(after->isPathForbiddenToScan(partial, 0, false), DQScanForbiddenReasonAllowed);
    EXPECT_EQ(after->isPathForbiddenToScan(secret, 0, false), DQScanForbiddenReasonAllowed);
}

TEST_F(IgnoreListTest, aBadExpressionIsLoggedOnceAndSwitchesTheRuleOff)
{
    m_resource.insert(QStringLiteral("IgnoreRegexpString"), QStringLiteral("([unclosed"));
    const auto list = makeList();
    // Capturing starts once the list is made, so the single line counted at the end comes from
    // building the snapshot or from the questions after it.
    LogCapture log;
    const auto snapshot = list->updateExcludeList({QStringLiteral("/")});

    EXPECT_FALSE(snapshot->hasAdditionalRegex());
    // Many questions, so that a message logged for each path would show in the count. The paths
    // contain the broken expression letter for letter, which shows that it is not searched for as
    // plain text either.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(snapshot->isPathForbiddenToScan(QStringLiteral("/data/([unclosed/%1.txt").arg(i), 0, false),
                  DQScanForbiddenReasonAllowed);
    EXPECT_EQ(log.count(QStringLiteral("Failed to create regular exp from string ([unclosed")), 1);
}

TEST_F(IgnoreListTest, aRunawayExpressionCountsAsNoMatchAndIsLoggedOnce)
{
    // Nested repeats against a long run that fails at its end backtrack exponentially.
    m_resource.insert(QStringLiteral("IgnoreRegexpString"), QStringLiteral("^/data/(a+)+$"));
    const auto list = makeList();
    LogCapture log;
    const auto snapshot = list->updateExcludeList({QStringLiteral("/")});
    // The expression is valid and the rule is on. The Allowed answers below therefore come from
    // matches that were given up, not from a rule that was switched off.
    ASSERT_TRUE(snapshot->hasAdditionalRegex());

    // Sixty letters can be shared out between the nested repeats in 2 to the power of 59 ways, and
    // each fails at the "!" where the expression wants the end. The matcher gives up at its limit
    // long before trying them all.
    const QString runaway = QStringLiteral("/data/") + QString(60, QLatin1Char('a')) + QStringLiteral("!");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(snapshot->isPathForbiddenToScan(runaway, 0, false), DQScanForbiddenReasonAllowed);
    // One runaway path does not switch the rule off: a short path still matches afterwards.
    EXPECT_EQ(snapshot->isPathForbiddenToScan(QStringLiteral("/data/aaa"), 0, false),
              DQScanForbiddenReasonExpressionMatch);
    // Three runaway questions, one line: a scan meeting many such paths does not flood the log.
    EXPECT_EQ(log.count(QStringLiteral("took too long")), 1);
}

TEST_F(IgnoreListTest, theUserExpressionJoinsTheResourceOneAndNeverStandsAlone)
{
    // Stored before the list is made, which then finds both expressions.
    m_defaults->setString(QStringLiteral("IgnoreRegexpString"), QStringLiteral("/drafts/"));
    const auto list = makeList();
    // Each expression gets its own parentheses, so that an alternative inside one cannot run over
    // into the other when the two are joined with "|".
    EXPECT_EQ(list->additionalRegexString(), QStringLiteral("(/backup-[0-9]+(/|$))|(/drafts/)"));
    const auto joined = list->updateExcludeList({QStringLiteral("/")});
    EXPECT_EQ(joined->isPathForbiddenToScan(QStringLiteral("/home/Ann/Drafts/a.txt"), 0, false),
              DQScanForbiddenReasonExpressionMatch);

    // The user's expression is still in m_defaults, which the second list shares, and yet it is
    // not used: it only ever extends the resource's expression.
    m_resource.insert(QStringLiteral("IgnoreRegexpString"), QString());
    const auto withoutResourceExpression = makeList();
    EXPECT_TRUE(withoutResourceExpression->additionalRegexString().isEmpty());
    const auto alone = withoutResourceExpression->updateExcludeList({QStringLiteral("/")});
    EXPECT_FALSE(alone->hasAdditionalRegex());
    EXPECT_EQ(alone->isPathForbiddenToScan(QStringLiteral("/home/Ann/drafts/a.txt"), 0, false),
              DQScanForbiddenReasonAllowed);
}

TEST_F(IgnoreListTest, folderContentAndRemovalQuestions)
{
    const auto list = makeList();
    const auto snapshot = list->updateExcludeList({m_tree.path()});

    const QString cache = m_tree.mkdir(QStringLiteral("cache"));
    m_tree.write(QStringLiteral("cache/CACHEDIR.TAG"), "Signature: 8a477f597d28d172789f06886806bc55");
    // The marker lies one level further down, so "outer" itself does not count as hidden.
    m_tree.write(QStringLiteral("outer/inner/CACHEDIR.TAG"), "x");
    const QString package = m_tree.mkdir(QStringLiteral("Thing.bundle"));
    // Starts at a value that is neither of the types expected below, so a call that set nothing
    // would be noticed.
    int type = -1;
    EXPECT_TRUE(snapshot->isPathContentHidden(cache, &type));
    EXPECT_EQ(type, DQNodeTypePlainFolder);
    EXPECT_FALSE(snapshot->isPathContentHidden(m_tree.filePath(QStringLiteral("outer")), &type));
    // The folder is empty, so it is its name that makes it a package. The cache folder is hidden
    // by its content and stays a plain folder.
    EXPECT_TRUE(snapshot->isPathContentHidden(package, &type));
    EXPECT_EQ(type, DQNodeTypePackage);

    EXPECT_TRUE(snapshot->isPathContentForbiddenToRemove(QStringLiteral("/x/Editor.app")));
    // Unlike the extensions excluded from scanning, these are compared with the case of the
    // letters. The next line shows that a bare name "app" has no extension and does not count.
    EXPECT_FALSE(snapshot->isPathContentForbiddenToRemove(QStringLiteral("/x/Editor.APP")));
    EXPECT_FALSE(snapshot->isPathContentForbiddenToRemove(QStringLiteral("/x/app")));

    // "~" is expanded, but the case of the letters is kept, unlike in the excluded paths, which
    // are lower-cased.
    EXPECT_EQ(list->unremovableFolders(),
              (QStringList{QStringLiteral("/home/Ann"), QStringLiteral("/home/Ann/Documents")}));
    EXPECT_TRUE(snapshot->isFolderForbiddenToRemove(QStringLiteral("/home/Ann/Documents")));
    // The protection is for the listed folder itself and does not pass to the folders inside it.
    EXPECT_FALSE(snapshot->isFolderForbiddenToRemove(QStringLiteral("/home/Ann/Documents/Old")));
}

TEST_F(IgnoreListTest, foldersWhoseNamesAreNotUtf8AreJudgedByTheirOwnContent)
{
    const auto list = makeList();
    const auto snapshot = list->updateExcludeList({m_tree.path()});
    // Their U+FFFD spellings hold the markers instead, so asking those would answer the opposite.
    m_tree.write(QStringLiteral("plain \uFFFD/CACHEDIR.TAG"), "x");
    m_tree.write(QStringLiteral("plain \uFFFD/com.apple.timemachine.machineid.plist"), "x");
    // The byte E9 is "é" in Latin-1 but is not valid UTF-8 by itself, so an ordinary conversion
    // would turn it into U+FFFD and lead to the other folder. In the literal it has to be followed
    // by the end or by a character that is no hex digit, since a C++ hex escape takes in all the
    // hex digits after it.
    const QString plain = dqtest::mkdirNative(m_tree, "plain \xE9");
    const QString cache = dqtest::mkdirNative(m_tree, "cache \xE9");
    dqtest::writeNative(m_tree, "cache \xE9/CACHEDIR.TAG", "x");
    const QString backup = dqtest::mkdirNative(m_tree, "Sauvegardes \xE9.backupdb");
    dqtest::writeNative(m_tree, "Sauvegardes \xE9.backupdb/com.apple.timemachine.machineid.plist", "x");

    EXPECT_TRUE(snapshot->isPathContentHidden(cache, nullptr));
    // This folder is empty while the one spelled with U+FFFD holds both markers, so a lookup that
    // lost the byte would answer true here and report a backup two lines below.
    EXPECT_FALSE(snapshot->isPathContentHidden(plain, nullptr));
    EXPECT_EQ(snapshot->isPathForbiddenToScan(backup, 0, false), DQScanForbiddenReasonTimeMachineBackup);
    EXPECT_EQ(snapshot->isPathForbiddenToScan(plain, 0, false), DQScanForbiddenReasonAllowed);

    // A folder dropped on the list comes in as its native name.
    const QString dropped = DQIgnoreList::pathsRecordsWithURLs({QUrl(QStringLiteral("file:///srv/caf%E9"))})
                                .first()
                                .toMap()
                                .value(QStringLiteral("Value"))
                                .toString();
    // "%E9" in the URL stands for that single byte. The record must hold the same spelling that
    // DQPath gives the native name, or the entry would never match the folder met by a scan.
    EXPECT_EQ(dropped, DQPath::fromNative(QByteArray("/srv/caf\xE9")));
}

TEST_F(IgnoreListTest, theBundledRulesKeepLinuxSystemFoldersCachesAndTrashOut)
{
    // Uses the resource list the program is delivered with, not the fixture's, and keeps its own
    // way of finding volumes because no resolver is set. The home is still /home/Ann.
    DQIgnoreList list(*m_defaults, DQIgnoreList::bundledResourcePath());
    const std::optional<QVariantMap> bundled = list.defaultIgnoreList();
    ASSERT_TRUE(bundled.has_value());
    // The fixture's made-up resource uses the same nine keys, so a key renamed in one has to be
    // renamed in the other.
    for (const char *key : {"Directories", "ExtentionsGroups", "FilePathes", "SystemPaths", "FileNames",
                            "IgnoreRegexpString", "BundleFiles", "UnremovableExtentions", "UnremovableFolders"})
        EXPECT_TRUE(bundled->contains(QString::fromLatin1(key))) << key;

    const auto snapshot = list.updateExcludeList({QStringLiteral("/")});
    ASSERT_TRUE(snapshot->hasAdditionalRegex());
    // The allowed cases mark the limits: "/var/lib" is shut but "/var/www" is open, and "/lib"
    // does not take in "/library". A lost+found folder at the root is a system location, while one
    // on a mounted volume is caught by the expression, as is that volume's trash.
    const ScanCase cases[] = {
        {"/proc/1/status", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/sys", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/dev/null", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/run/user", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/boot/vmlinuz", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/usr/bin/ls", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/bin", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/sbin/init", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/lib/modules", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/lib64", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/etc/passwd", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/var/lib/dpkg", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/snap/core", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/lost+found", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/home/Ann/.cache/thumbnails/a.png", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/home/Ann/.local/share/Trash/files/a.txt", 0, false, DQScanForbiddenReasonSystemLocation},
        {"/media/usb/.Trash-1000/files/a.txt", 0, false, DQScanForbiddenReasonExpressionMatch},
        {"/media/usb/lost+found/#1234", 0, false, DQScanForbiddenReasonExpressionMatch},
        {"/home/Ann/Documents/a.txt", 0, false, DQScanForbiddenReasonAllowed},
        {"/var/www/index.html", 0, false, DQScanForbiddenReasonAllowed},
        {"/library/a.txt", 0, false, DQScanForbiddenReasonAllowed},
    };
    for (const ScanCase &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(snapshot->isPathForbiddenToScan(QString::fromUtf8(c.path), c.rootType, c.ignoreLibrary), c.expected);
    }
}

} // namespace
