#include "engine/DQRegularFile.h"

#include "support/NativeNames.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QByteArray contentOf(const DQRegularFile &file)
{
    const std::optional<quint64> size = file.currentSize();
    if (!size)
        return {};
    QByteArray bytes(qsizetype(*size), Qt::Uninitialized);
    return file.readAt(0, bytes.data(), *size) ? bytes : QByteArray();
}

// Names that are not UTF-8, each beside the name that a U+FFFD round trip would turn it into.
TEST(RegularFileTest, opensTheFileOfTheScannedBytes)
{
    dqtest::TempTree tree;
    dqtest::mkdirNative(tree, "Ordner \xE9t\xE9");
    dqtest::mkdirNative(tree, "Ordner \xE9t\xE9/sub\xFF");
    struct Case
    {
        QByteArray name;
        QByteArray content;
    };
    const Case cases[] = {
        {"caf\xE9.txt", "latin-1"},
        {"a\x80", "stray continuation byte"},
        {"a\xEF\xBF\xBD", "real replacement character"},
        {"Ordner \xE9t\xE9/sub\xFF/\xC3\xA9\xE9", "inside folders with such names"},
    };
    for (const Case &c : cases)
        dqtest::writeNative(tree, c.name, c.content);

    for (const Case &c : cases) {
        DQRegularFile file;
        ASSERT_TRUE(file.open(DQPath::fromNative(dqtest::nativePath(tree, c.name)))) << c.name.toHex().toStdString();
        EXPECT_EQ(contentOf(file), c.content) << c.name.toHex().toStdString();
    }

    // The same from a folder down, as a package's files are read.
    DQRegularFile below;
    ASSERT_TRUE(below.openBelow(DQPath::fromNative(dqtest::nativePath(tree, "Ordner \xE9t\xE9")),
                                DQPath::fromNative(QByteArray("sub\xFF/\xC3\xA9\xE9"))));
    EXPECT_EQ(contentOf(below), "inside folders with such names");

    // The decoded form of a Latin-1 name is no other spelling of it.
    DQRegularFile utf8;
    EXPECT_FALSE(utf8.open(DQPath::fromNative(dqtest::nativePath(tree, "caf\xC3\xA9.txt"))));
}

} // namespace
