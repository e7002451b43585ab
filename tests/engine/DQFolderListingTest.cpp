#include "engine/DQFolderListing.h"

#include "DQContentTestSupport.h"
#include "platform/DQFileSystem.h"
#include "platform/DQPath.h"
#include "support/NativeNames.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <unistd.h>

namespace {

using dqcontenttest::makeSymlink;

class FolderListingTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    const DQFolderListing &read(const QString &folder)
    {
        m_descriptor = ::open(DQPath::toNative(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(m_descriptor, 0);
        EXPECT_EQ(m_listing.read(m_descriptor), 0);
        return m_listing;
    }

    dqtest::TempTree m_tree;
    DQFolderListing m_listing;
    int m_descriptor = -1;
};

TEST_F(FolderListingTest, holdsEveryNameButTheDots)
{
    m_tree.write("folder/a", "1");
    m_tree.mkdir("folder/sub");
    dqtest::writeNative(m_tree, "folder/caf\xE9", "2");
    const DQFolderListing &listing = read(m_tree.filePath("folder"));
    std::set<std::string> names;
    for (size_t i = 0; i < listing.size(); ++i) {
        EXPECT_EQ(std::strlen(listing.name(i)), listing.nameLength(i));
        names.emplace(listing.name(i), listing.nameLength(i));
    }
    EXPECT_EQ(names, (std::set<std::string>{"a", "sub", "caf\xE9"}));
    EXPECT_TRUE(listing.isComplete());
}

// Whatever the listing answers, a status call on the folder's path and the name would answer.
TEST_F(FolderListingTest, answersAsALookUpByPathDoes)
{
    m_tree.write("folder/CACHEDIR.TAG", "tag");
    m_tree.mkdir("folder/PkgInfo");
    m_tree.write("folder/inner/deeper", "x");
    m_tree.write("elsewhere", "target");
    makeSymlink(m_tree.filePath("elsewhere"), m_tree.filePath("folder/iTunes Library.xml"));
    makeSymlink(m_tree.filePath("nowhere"), m_tree.filePath("folder/com.apple.timemachine.machineid.plist"));
    const QString folder = m_tree.filePath("folder");

    struct Case
    {
        const char *name;
        const char *why;
    } const cases[] = {
        {"CACHEDIR.TAG", "a regular file"},
        {"cachedir.tag", "the same name in other letters"},
        {"PkgInfo", "a folder"},
        {"iTunes Library.xml", "a link to a file"},
        {"com.apple.timemachine.machineid.plist", "a link leading nowhere"},
        {"iTunes Music Library.xml", "nothing of that name"},
        {"inner/deeper", "a path below the folder"},
        {"/inner/", "the same with slashes around it"},
        {"inner/absent", "a path below the folder to nothing"},
        {".", "the folder itself"},
        {"..", "the folder above"},
        {"", "no name"},
    };
    const DQFolderListing &listing = read(folder);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString byPath = DQPath::appendingPathComponent(folder, QString::fromUtf8(c.name));
        for (const bool follow : {true, false}) {
            const auto expected =
                DQFileSystem::status(byPath, follow ? DQFileSystem::Links::Follow : DQFileSystem::Links::DoNotFollow);
            const auto answered = listing.status(c.name, follow);
            ASSERT_EQ(answered.has_value(), expected.has_value()) << follow;
            if (expected) {
                EXPECT_EQ(answered->st_ino, expected->st_ino) << follow;
                EXPECT_EQ(answered->st_mode, expected->st_mode) << follow;
            }
            EXPECT_EQ(listing.holdsRegularFile(c.name, follow), expected && S_ISREG(expected->st_mode)) << follow;
        }
    }
}

// A name the listing does not hold is asked of the folder after all when the listing cannot rule
// it out: a file system that ignores case finds "PKGINFO" for "PkgInfo", and one that folds other
// letters may find a name that is not ASCII. The listings here answer through the descriptor of
// another folder, which holds every name asked: only a name asked of it is found.
TEST_F(FolderListingTest, aNameIsRuledOutOnlyByAnAsciiListing)
{
    m_tree.write("ascii/pkginfo", "x");
    m_tree.write(QString::fromUtf8("mixed/\u00e9t\u00e9"), "x");
    m_tree.mkdir("answers");
    for (const char *name : {"PkgInfo", "CACHEDIR.TAG", "\xC3\xA9t\xC3\xA9"})
        dqtest::writeNative(m_tree, QByteArray("answers/") + name, "x");
    const int answers = ::open(DQPath::toNative(m_tree.filePath("answers")).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(answers, 0);
    struct Case
    {
        const char *folder;
        const char *name;
        bool asked;
    } const cases[] = {
        {"ascii", "PkgInfo", true},           // held in other letters
        {"ascii", "CACHEDIR.TAG", false},     // held in no letters at all
        {"ascii", "\xC3\xA9t\xC3\xA9", true}, // a name that is not ASCII
        {"mixed", "CACHEDIR.TAG", true},      // a listing that is not ASCII
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.name);
        DQFolderListing listing;
        const int own = ::open(DQPath::toNative(m_tree.filePath(QString::fromLatin1(c.folder))).constData(),
                               O_RDONLY | O_DIRECTORY);
        ASSERT_EQ(listing.read(own), 0);
        listing.attach(answers);
        EXPECT_EQ(listing.exists(c.name, true), c.asked);
        ::close(own);
    }
    ::close(answers);
}

} // namespace
