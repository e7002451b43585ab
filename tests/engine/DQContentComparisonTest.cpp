/*
 * Checks when two files count as duplicates, from the raw byte comparison up to the comparison of
 * scanned nodes. The raw comparison takes two paths and the size recorded for them; the node
 * comparison also takes account of type, size, path and file identity. The tests write real files
 * into a temporary tree and build nodes from them, and one alters the disk afterwards so that the
 * nodes describe an older state. Where a result could have several causes, a test first asserts
 * equal signatures or counts file opens to show which step decided.
 */
#include "engine/DQContentComparison.h"

#include "DQContentTestSupport.h"
#include "engine/DQFile.h"
#include "engine/DQFolder.h"
#include "engine/DQFolderHandles.h"
#include "engine/DQNodeDelegate.h"
#include "engine/DQNodeType.h"
#include "engine/DQRegularFile.h"
#include "engine/DQSignature.h"
#include "support/NativeNames.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using namespace dqcontenttest;

// The file "other" is rewritten for each case, so at most one byte differs and both lengths stay
// 600000. Changing a byte XORs it with 0x5a, which never gives the old value back, so a case with
// an offset is a real difference.
TEST(ContentComparisonTest, filesAreEqualOnlyWhenEveryByteIs)
{
    dqtest::TempTree tree;
    const qsizetype size = 600000;
    const QByteArray content = patterned(size);
    const QString original = tree.write("original", content);
    struct Case
    {
        const char *what;
        qsizetype offset; // -1: unchanged
    } const cases[] = {
        {"identical", -1},
        {"first byte", 0},
        {"inside the head", 9999},
        {"between the first two samples", 10300},
        {"at a sample start", 28437},
        {"at a chunk boundary", 256 * 1024},
        {"last byte", size - 1},
    };
    for (const Case &c : cases) {
        const QString other = tree.write("other", c.offset < 0 ? content : withByteChanged(content, c.offset));
        // Equality is expected for offset -1 alone. The last case, size - 1, is 599999, the final
        // valid index, where a read loop that ended early would miss the change.
        EXPECT_EQ(DQContentComparison::filesHaveEqualContent(original, other, size), c.offset < 0) << c.what;
    }
}

// The third argument is the size recorded earlier, and both files must still have it: a and b
// match, yet 11 is refused because each holds 10 bytes.
TEST(ContentComparisonTest, filesWhoseSizeChangedOrThatAreNotRegularAreNotEqual)
{
    dqtest::TempTree tree;
    const QString a = tree.write("a", "0123456789");
    const QString b = tree.write("b", "0123456789");
    const QString longer = tree.write("longer", "0123456789+");
    makeFifo(tree.filePath("fifo"));
    makeSymlink(a, tree.filePath("link"));

    EXPECT_TRUE(DQContentComparison::filesHaveEqualContent(a, b, 10));
    EXPECT_FALSE(DQContentComparison::filesHaveEqualContent(a, longer, 10)); // grew since the walk
    EXPECT_FALSE(DQContentComparison::filesHaveEqualContent(a, b, 11));      // shrank since the walk
    EXPECT_FALSE(DQContentComparison::filesHaveEqualContent(a, tree.filePath("fifo"), 10));
    // A FIFO normally reports size 0, so a size check alone would let this pair through; the
    // refusal has to come from the file type.
    EXPECT_FALSE(DQContentComparison::filesHaveEqualContent(tree.filePath("fifo"), tree.filePath("fifo"), 0));
    // The link leads to a itself, so following it would find equal bytes; the type of the entry
    // itself is what counts.
    EXPECT_FALSE(DQContentComparison::filesHaveEqualContent(a, tree.filePath("link"), 10));
    EXPECT_FALSE(DQContentComparison::filesHaveEqualContent(a, tree.filePath("missing"), 10));
}

// The contents are equal, so the false result can come only from the stop request. The callback
// says no twice and yes the third time; a count of exactly 3 shows that the comparison kept asking
// as it read and asked no more after the yes.
TEST(ContentComparisonTest, aStopRequestEndsTheComparisonBetweenChunks)
{
    dqtest::TempTree tree;
    const QByteArray content = patterned(1500000);
    const QString a = tree.write("a", content);
    const QString b = tree.write("b", content);
    int asked = 0;
    EXPECT_FALSE(DQContentComparison::filesHaveEqualContent(a, b, content.size(), [&asked] { return ++asked > 2; }));
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(DQContentComparison::filesHaveEqualContent(a, b, content.size(), [] { return false; }));
}

TEST(ContentComparisonTest, filesThatDifferOnlyBetweenSamplesAreNotDuplicates)
{
    dqtest::TempTree tree;
    const QByteArray content = patterned(600000);
    const auto a = scannedFile(tree.write("a", content));
    const auto same = scannedFile(tree.write("same", content));
    const auto between = scannedFile(tree.write("between", withByteChanged(content, 10300)));

    // Without this precondition the next check would prove little, since differing signatures
    // could already tell the files apart. With equal signatures, the changed byte at 10300 is
    // found only by comparing contents.
    ASSERT_TRUE(a->signature()->isEqualTo(*between->signature())); // the samples miss the difference
    EXPECT_FALSE(DQContentComparison::fileIsDuplicateOf(*a, *between));
    EXPECT_TRUE(DQContentComparison::fileIsDuplicateOf(*a, *same));
    EXPECT_TRUE(DQContentComparison::fileIsDuplicateOf(*same, *a));
}

// The refused pairs are built so that the other reasons drop out: the two empty files have equal
// content, and the folder is given size 10, the length of "same bytes", so its size cannot be what
// rules it out.
TEST(ContentComparisonTest, onlyTwoDistinctNonEmptyFilesOfOneClassAndSizeCanBeDuplicates)
{
    dqtest::TempTree tree;
    const auto a = scannedFile(tree.write("a", "same bytes"));
    const auto b = scannedFile(tree.write("b", "same bytes"));
    const auto emptyA = scannedFile(tree.write("emptyA", {}));
    const auto emptyB = scannedFile(tree.write("emptyB", {}));
    const auto folder = DQFolder::create(tree.mkdir("folder"), QString(), 10);
    // Names the existing file b but claims 11 bytes where it holds 10, so the recorded sizes
    // differ.
    const auto otherSize = DQFile::create(tree.filePath("b"), QString(), 11);

    EXPECT_TRUE(DQContentComparison::fileIsDuplicateOf(*a, *b));
    EXPECT_FALSE(DQContentComparison::fileIsDuplicateOf(*a, *a));
    EXPECT_FALSE(DQContentComparison::fileIsDuplicateOf(*emptyA, *emptyB));
    EXPECT_FALSE(DQContentComparison::fileIsDuplicateOf(*a, *folder));
    EXPECT_FALSE(DQContentComparison::fileIsDuplicateOf(*a, *otherSize));
    EXPECT_FALSE(a->isDuplicateOf(*folder));
    EXPECT_TRUE(a->isDuplicateOf(*b));
}

// Files the walk filed beside their folders' paths are one path when folder and name agree, however
// their folder's path was spelt, and are compared beside descriptors of their folders.
TEST(ContentComparisonTest, walkedFilesOfOnePathAreNoCopiesOfEachOther)
{
    // The walked folders stay in scope for the whole test because their files refer back to the
    // folder nodes while those live.
    dqtest::TempTree tree;
    tree.write("d/x", "same bytes");
    tree.write("d/y", "same bytes");
    tree.write("e/x", "same bytes");
    const WalkedFolder d = walkedFolder(tree.filePath("d"), {"x", "y"});
    const WalkedFolder dAgain = walkedFolder(tree.filePath("d"), {"x"});
    const WalkedFolder dSlashed = walkedFolder(tree.filePath("d") + QLatin1Char('/'), {"x"});
    const WalkedFolder e = walkedFolder(tree.filePath("e"), {"x"});
    // A name that holds a slash: the same file, filed beside the folder above.
    const WalkedFolder above = walkedFolder(tree.path(), {"d/x"});
    // Names that are not UTF-8.
    dqtest::mkdirNative(tree, "n");
    // Neither name is valid UTF-8. A lossy decoding would turn both last bytes into the same
    // replacement character and make two different files look like one path.
    dqtest::writeNative(tree, "n/caf\xE9", "same bytes");
    dqtest::writeNative(tree, "n/caf\xE8", "same bytes");
    const QString n = DQPath::fromNative(dqtest::nativePath(tree, "n"));
    const WalkedFolder native = walkedFolder(n, {DQPath::fromNative("caf\xE9"), DQPath::fromNative("caf\xE8")});
    const WalkedFolder nativeAgain = walkedFolder(n, {DQPath::fromNative("caf\xE9")});
    const DQFile &x = *d.files[0];
    struct Case
    {
        const char *what;
        const DQFile &other;
        bool copy;
    } const cases[] = {
        {"another name beside the same folder", *d.files[1], true},
        {"the same name in another folder", *e.files[0], true},
        {"the same file, its folder walked again", *dAgain.files[0], false},
        {"the same file, its folder spelt with a slash", *dSlashed.files[0], false},
        {"the same file, filed beside the folder above", *above.files[0], false},
    };
    DQFolderHandles folders(4);
    for (const Case &c : cases) {
        EXPECT_EQ(DQContentComparison::fileIsDuplicateOf(x, c.other), c.copy) << c.what;
        // The same pair again by way of the folder handles: the verdict must not depend on how the
        // files are reached.
        EXPECT_EQ(DQContentComparison::fileIsDuplicateOf(x, c.other, {}, {}, {}, &folders), c.copy) << c.what;
    }
    // Shows that the handles were really used: the file in e was compared in the second case, and
    // its folder is still held after the later ones.
    EXPECT_TRUE(folders.holdsFolderOf(*e.files[0]));
    const DQFile &cafe = *native.files[0];
    EXPECT_TRUE(DQContentComparison::fileIsDuplicateOf(cafe, *native.files[1])) << "another name, not UTF-8";
    EXPECT_FALSE(DQContentComparison::fileIsDuplicateOf(cafe, *nativeAgain.files[0])) << "one name, not UTF-8";
}

TEST(ContentComparisonTest, filesThatVanishedShrankOrGrewAfterTheWalkAreNotDuplicates)
{
    dqtest::TempTree tree;
    const QByteArray content = patterned(2000);
    const auto original = scannedFile(tree.write("original", content));
    const auto vanished = scannedFile(tree.write("vanished", content));
    const auto shrunk = scannedFile(tree.write("shrunk", content));
    const auto grown = scannedFile(tree.write("grown", content));
    // This is more than a check: it takes the signatures while the files still match, so the edits
    // below leave them out of date.
    for (const auto &file : {vanished, shrunk, grown})
        ASSERT_TRUE(original->signature()->isEqualTo(*file->signature()));

    // Changed after their signatures were taken.
    QFile::remove(vanished->path());
    tree.write("shrunk", content.left(1999));
    // The first 2000 bytes still match, so a comparison that ended at the recorded size would miss
    // the extra byte.
    tree.write("grown", content + "x");
    EXPECT_FALSE(DQContentComparison::fileIsDuplicateOf(*original, *vanished));
    EXPECT_FALSE(DQContentComparison::fileIsDuplicateOf(*original, *shrunk));
    EXPECT_FALSE(DQContentComparison::fileIsDuplicateOf(*original, *grown));
}

// Opening a FIFO for reading normally waits for a writer, and there is none here, so a blocking
// open would hang the test instead of failing it.
TEST(ContentComparisonTest, aFifoNeverBlocksTheComparison)
{
    dqtest::TempTree tree;
    makeFifo(tree.filePath("fifo"));
    // The size 10 is made up, so that the pair is not turned away as empty or as unequal in size.
    const auto fifo = DQFile::create(tree.filePath("fifo"), QString(), 10);
    const auto other = DQFile::create(tree.filePath("fifo2"), QString(), 10);
    makeFifo(other->path());
    EXPECT_EQ(fifo->signature()->length(), 0u);
    EXPECT_FALSE(DQContentComparison::fileIsDuplicateOf(*fifo, *other));
}

// A hard link shares device and inode with the file, so equal identities already prove equal
// content.
TEST(ContentComparisonTest, hardLinkedFilesAreOneCopyWithEqualContentWithoutReading)
{
    dqtest::TempTree tree;
    const QString path = tree.write("file", patterned(4000));
    ::link(QFile::encodeName(path).constData(), QFile::encodeName(tree.filePath("link")).constData());
    const auto file = scannedFile(path);
    const auto link = scannedFile(tree.filePath("link"));
    ASSERT_EQ(file->fileIdentity(), link->fileIdentity());

    // Installed once both nodes exist, so it counts just the opens made by the comparison.
    const OpenCounter opens(tree.path());
    EXPECT_TRUE(DQContentComparison::fileIsDuplicateOf(*file, *link));
    EXPECT_EQ(opens.count(), 0);
}

TEST(ContentComparisonTest, largeTextDocumentsAreComparedByStreamingEveryByte)
{
    dqtest::TempTree tree;
    const QByteArray text = QByteArray("0123456789 plain text line\n").repeated(120000); // about 3 MB
    const auto a = scannedFile(tree.write("a.txt", text), DQNodeTypeDocument);
    const auto b = scannedFile(tree.write("b.txt", text), DQNodeTypeDocument);
    // Offset 2000003 is position 5 in a 27-byte line (27 * 74074 = 1999998), where the digit 5
    // becomes the letter o. The file stays plain text of the same length.
    const auto c = scannedFile(tree.write("c.txt", withByteChanged(text, 2000003)), DQNodeTypeDocument);
    // Makes sure the nodes are recognised as plain text; otherwise the test could pass through the
    // handling of other data.
    ASSERT_EQ(a->uti(), QStringLiteral("public.plain-text"));

    EXPECT_TRUE(DQContentComparison::fileIsDuplicateOf(*a, *b));
    EXPECT_FALSE(DQContentComparison::fileIsDuplicateOf(*a, *c));
    // The signature holds a digest, not the document.
    EXPECT_EQ(a->signature()->type(), DQSignatureTypeWholeFile);
    EXPECT_LE(a->signature()->length(), DQSignature::digestLength);
}

// One and Two differ in recorded size (1000 and 3000) and in their executables, yet match; One and
// Three share size 1000 and do not. Unlike plain files, applications are not ruled out by size.
TEST(ContentComparisonTest, applicationsAreEqualByTheirInformationFileAlone)
{
    dqtest::TempTree tree;
    const QByteArray plist = "<plist><dict><key>CFBundleVersion</key><string>1.0</string></dict></plist>";
    writeApplication(tree, "One.app", plist, patterned(100, 1));
    writeApplication(tree, "Two.app", plist, patterned(300, 2));
    // Offset 60 is the slash of the closing dict tag, so the length and the version text stay the
    // same and just one byte of markup differs.
    writeApplication(tree, "Three.app", withByteChanged(plist, 60));
    auto app = [&tree](const char *name, quint64 size) {
        auto folder = DQFolder::create(tree.filePath(QString::fromLatin1(name)), QString(), size);
        folder->setType(DQNodeTypeApplication);
        return folder;
    };
    const auto one = app("One.app", 1000);
    const auto two = app("Two.app", 3000);
    const auto three = app("Three.app", 1000);

    EXPECT_TRUE(DQContentComparison::fileIsDuplicateOf(*one, *two));
    EXPECT_FALSE(DQContentComparison::fileIsDuplicateOf(*one, *three));
}

TEST(ContentComparisonTest, aStoppedScanComparesNothing)
{
    dqtest::TempTree tree;
    const auto a = scannedFile(tree.write("a", "same bytes"));
    const auto b = scannedFile(tree.write("b", "same bytes"));
    // With 1 the answer is "stopped" from the first question on. Just a gets the delegate, so a
    // stop seen from one side is enough.
    StopSwitch scan(1);
    a->setDelegate(&scan);
    const OpenCounter opens(tree.path());
    EXPECT_FALSE(DQContentComparison::fileIsDuplicateOf(*a, *b));
    EXPECT_EQ(opens.count(), 0);
    // The same nodes then compare equal, so the stopped attempt left no lasting refusal behind.
    scan.never();
    EXPECT_TRUE(DQContentComparison::fileIsDuplicateOf(*a, *b));
}

} // namespace
