#include "engine/DQFileTable.h"

#include "engine/DQFile.h"
#include "engine/DQFolderPath.h"
#include "platform/DQPath.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

size_t sameKeyForAll(const QString &)
{
    return 7;
}

std::shared_ptr<DQFile> fileAt(const char *path)
{
    return DQFile::create(QString::fromUtf8(path), QString(), 1);
}

QStringList sortedPaths(const DQFileTable &table)
{
    QStringList paths;
    for (const auto &file : table.values())
        paths.append(file->path());
    paths.sort();
    return paths;
}

// Every path hashed alike puts all but one file among the collided ones: each operation must
// still find a file by its own path, whichever of the two places it is in.
class DQFileTableTest : public testing::TestWithParam<bool>
{
protected:
    DQFileTable table() const { return GetParam() ? DQFileTable(&sameKeyForAll) : DQFileTable(); }
};

TEST_P(DQFileTableTest, findsEachFileByItsPathOnly)
{
    DQFileTable files = table();
    const auto a = fileAt("/p/a"), b = fileAt("/p/b"), c = fileAt("/q/a");
    for (const auto &file : {a, b, c})
        files.insert(file);
    EXPECT_EQ(files.size(), 3);
    EXPECT_EQ(files.value("/p/a"), a);
    EXPECT_EQ(files.value("/p/b"), b);
    EXPECT_EQ(files.value("/q/a"), c);
    EXPECT_FALSE(files.contains("/p/c"));
    EXPECT_FALSE(files.remove("/p/c"));
    EXPECT_EQ(sortedPaths(files), (QStringList{"/p/a", "/p/b", "/q/a"}));
}

TEST_P(DQFileTableTest, removingAnyFileKeepsTheOthersFound)
{
    const char *paths[] = {"/p/a", "/p/b", "/p/c"};
    for (const char *gone : paths) {
        DQFileTable files = table();
        for (const char *path : paths)
            files.insert(fileAt(path));
        EXPECT_TRUE(files.remove(gone)) << gone;
        EXPECT_FALSE(files.remove(gone)) << gone;
        EXPECT_EQ(files.size(), 2) << gone;
        for (const char *path : paths)
            EXPECT_EQ(files.contains(path), std::strcmp(path, gone) != 0) << gone << " " << path;
    }
}

TEST_P(DQFileTableTest, aLaterFileWithTheSamePathReplacesTheEarlier)
{
    DQFileTable files = table();
    files.insert(fileAt("/p/a"));
    files.insert(fileAt("/p/b"));
    const auto later = fileAt("/p/a");
    files.insert(later);
    EXPECT_EQ(files.size(), 2);
    EXPECT_EQ(files.value("/p/a"), later);

    // A copy is a snapshot: changing it leaves the original as it was.
    const DQFileTable copy = files;
    files.remove("/p/b");
    EXPECT_TRUE(copy.contains("/p/b"));
    EXPECT_FALSE(files.contains("/p/b"));
}

// A walked file is keyed from its folder and name without its path being put together; it must
// land where its whole path is looked up, and replace or be replaced by a file of the same path
// entered either way.
TEST(DQFileTableWalkedTest, aWalkedFileIsKeyedAsItsWholePath)
{
    struct Case
    {
        QString folder;
        QString name;
    };
    const Case cases[] = {
        {"/p/q", "a.txt"},
        {"/", "x"},
        {"/p q/r", "with space"},
        {"/caf\u00e9", "x"},
        {"/p", "na\u00efve"},
        {DQPath::fromNative(QByteArray("/d/\xFF")), "x"},
        {"/p", DQPath::fromNative(QByteArray("x\x80"))},
        {"/" + QString(1100, QLatin1Char('f')), "long"},
        {"/" + QString(1017, QLatin1Char('f')), "ab"},
        {"/" + QString(1022, QLatin1Char('f')), "x"},
        {"/" + QString(1022, QLatin1Char('f')), ""},
        {"/p/", "x"},
        {"", "x"},
    };
    for (const Case &c : cases) {
        const auto walked = DQFile::createInFolder(DQFolderPath(c.folder), c.name, 1, 1);
        const QString path = walked->path();
        SCOPED_TRACE(path.toStdString());
        DQFileTable files;
        files.insert(fileAt("/p/other"));
        files.insert(walked);
        EXPECT_EQ(files.value(path), walked);

        const auto whole = DQFile::create(path, QString(), 1);
        files.insert(whole);
        EXPECT_EQ(files.size(), 2);
        EXPECT_EQ(files.value(path), whole);

        const auto again = DQFile::createInFolder(DQFolderPath(c.folder), c.name, 1, 1);
        files.insert(again);
        EXPECT_EQ(files.size(), 2);
        EXPECT_EQ(files.value(path), again);
        EXPECT_TRUE(files.remove(path));
        EXPECT_FALSE(files.contains(path));
        EXPECT_EQ(files.size(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, DQFileTableTest, testing::Bool(), [](const testing::TestParamInfo<bool> &info) {
    return info.param ? "allCollide" : "pathHash";
});

} // namespace
