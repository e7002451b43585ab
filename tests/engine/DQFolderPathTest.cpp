#include "engine/DQFolderPath.h"

#include "engine/DQFile.h"
#include "engine/DQFolder.h"

#include <gtest/gtest.h>

namespace {

// A walked file's path is its folder's path and its name, written as the walk writes it, and
// stays so after the folder's node and every other handle on the folder's path are gone.
TEST(FolderPathTest, aFilesPathIsPutTogetherFromItsFoldersPathAndItsName)
{
    struct Case
    {
        const char *folder;
        const char *name;
        const char *path;
    } const cases[] = {
        {"/", "etc", "/etc"},
        {"/data", "a.bin", "/data/a.bin"},
        {"/data/", "a.bin", "/data/a.bin"}, // a root given with its slash
        {"/Ünïcode/ordner", "dätei", "/Ünïcode/ordner/dätei"},
    };
    for (const Case &c : cases) {
        std::shared_ptr<DQFile> file;
        {
            const auto folder = DQFolder::create(QString::fromUtf8(c.folder), QString(), 0, 0);
            const DQFolderPath shared(folder->path());
            file = DQFile::createInFolder(shared, QString::fromUtf8(c.name), 3, 4096);
            folder->addChildFile(file);
        }
        EXPECT_FALSE(file->parentFolder()) << c.path;
        EXPECT_EQ(file->path(), QString::fromUtf8(c.path));
        EXPECT_EQ(file->size(), 3u);
        EXPECT_EQ(file->sizeOnDisk(), 4096u);
    }

    // A rename replaces the whole path.
    const auto renamed = DQFile::createInFolder(DQFolderPath(QStringLiteral("/data")), QStringLiteral("old"), 1, 1);
    renamed->setPath(QStringLiteral("/elsewhere/new"));
    EXPECT_EQ(renamed->path(), QStringLiteral("/elsewhere/new"));
    EXPECT_TRUE(DQFolderPath().path().isEmpty());
}

} // namespace
