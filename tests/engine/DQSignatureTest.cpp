/*
 * Tests the content signatures that stand for files when they are compared: which kind is chosen,
 * which bytes it holds and when two are equal. Each test writes files into a temporary tree, signs
 * them with a size passed in by the caller, and checks the bytes, the length or the comparison.
 * Small files and text documents are covered whole, other large files by samples, and applications
 * by their information file. What cannot be read gives an empty signature, which equals nothing,
 * not even itself. The last test covers DQRegularFile, which reads from a given offset.
 */
#include "engine/DQSignature.h"

#include "DQContentTestSupport.h"
#include "engine/DQNodeType.h"
#include "engine/DQRegularFile.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace dqcontenttest;

// The size is what the caller claims, not what the disk says, so a test can sign a file that has
// since grown or shrunk. With the default type and kind of data, the size alone decides between a
// whole and a sampled signature.
DQSignature signatureOf(const QString &path, quint64 size, int nodeType = DQNodeTypeOtherData,
                        const QString &uti = QStringLiteral("public.data"))
{
    return DQSignature(path, size, nodeType, uti);
}

// The choice depends on the three arguments alone, so no file is needed. The threshold is 500000
// bytes: a picture of 499999 is held whole, one of 500000 is sampled. A text document stays whole
// even at 900000000 bytes, and an application has its own kind even at 10.
TEST(SignatureTest, kindIsChosenByTypeTextAndSize)
{
    struct Case
    {
        const char *uti;
        quint64 size;
        int nodeType;
        int kind;
    } const cases[] = {
        {"com.apple.application-bundle", 10, DQNodeTypeApplication, DQSignatureTypeApplication},
        {"public.plain-text", 3000000, DQNodeTypeDocument, DQSignatureTypeWholeFile},
        {"public.html", 900000000, DQNodeTypeDocument, DQSignatureTypeWholeFile},
        // Text that is not a document by node type is sampled like any large file.
        {"public.plain-text", 3000000, DQNodeTypeOtherData, DQSignatureTypeSampled},
        {"com.adobe.pdf", 600000, DQNodeTypeDocument, DQSignatureTypeSampled},
        {"public.jpeg", 499999, DQNodeTypePicture, DQSignatureTypeWholeFile},
        {"public.jpeg", 500000, DQNodeTypePicture, DQSignatureTypeSampled},
        {"public.data", 0, DQNodeTypeOtherData, DQSignatureTypeWholeFile},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(DQSignature::getSignatureType(QString::fromLatin1(c.uti), c.size, c.nodeType), c.kind)
            << c.uti << " " << c.size << " " << c.nodeType;
    }
}

TEST(SignatureTest, aFileBelowTheThresholdIsHeldWhole)
{
    dqtest::TempTree tree;
    const QByteArray content = patterned(499999);
    const DQSignature signature = signatureOf(tree.write("small", content), content.size());
    EXPECT_EQ(signature.type(), DQSignatureTypeWholeFile);
    // Below the threshold the signature keeps the file's own bytes, so equal signatures here mean
    // equal content.
    EXPECT_FALSE(signature.holdsDigest());
    EXPECT_EQ(signature.bytes(), content);
    EXPECT_EQ(signature.nodeSize(), 499999u);
}

TEST(SignatureTest, aLargeFileIsSampledAtTheHeadAndEvenlySpreadOffsets)
{
    dqtest::TempTree tree;
    for (const qsizetype size : {qsizetype(500000), qsizetype(600000), qsizetype(1234567)}) {
        const QByteArray content = patterned(size);
        const DQSignature signature = signatureOf(tree.write("large", content), size);
        ASSERT_EQ(signature.type(), DQSignatureTypeSampled);
        // The length is the same for every sampled file: a head of 10000 bytes plus 32 samples of
        // 300 makes 19600.
        ASSERT_EQ(signature.length(), 19600u);
        QByteArray expected = content.left(10000);
        // The division drops the remainder: for 600000 bytes the step is 590000 / 32 = 18437. The
        // last sample then starts at 10000 + 31 * 18437 = 581547 and ends well before the end of
        // the file. Sample 0 begins right where the head stops.
        const qsizetype step = (size - 10000) / 32;
        for (qsizetype k = 0; k < 32; ++k)
            expected += content.mid(10000 + k * step, 300);
        EXPECT_EQ(signature.bytes(), expected) << size;
    }
}

TEST(SignatureTest, samplesOfSixHundredThousandBytesStartAtTheDocumentedOffsets)
{
    dqtest::TempTree tree;
    const QByteArray content = patterned(600000);
    const DQSignature base = signatureOf(tree.write("base", content), 600000);
    struct Case
    {
        // The head and the first sample cover bytes 0 to 10299, and the second sample starts at
        // 10000 + 18437 = 28437. A change from 10300 to 28436 goes unnoticed, so equal sampled
        // signatures do not prove that two files are equal.
        qsizetype offset;
        bool sampled;
    } const cases[] = {{0, true}, {9999, true}, {10299, true}, {10300, false}, {28436, false}, {28437, true}};
    for (const Case &c : cases) {
        const DQSignature changed = signatureOf(tree.write("changed", withByteChanged(content, c.offset)), 600000);
        EXPECT_EQ(!base.isEqualTo(changed), c.sampled) << c.offset;
    }
}

TEST(SignatureTest, emptyAndUnreadableFilesGetEmptySignaturesThatEqualNothing)
{
    dqtest::TempTree tree;
    const QString empty = tree.write("empty", {});
    const QString real = tree.write("real", "content");
    makeSymlink(real, tree.filePath("link"));
    makeFifo(tree.filePath("fifo"));

    struct Case
    {
        QString path;
        // The claimed 7 is the true length of "content", so a link that was followed would give a
        // full signature and fail the check. The size being right leaves the refusal to follow as
        // the only reason for an empty one.
        quint64 size;
    } const cases[] = {
        {empty, 0},
        {tree.filePath("missing"), 7},
        {tree.filePath("link"), 7},   // links are never followed
        {tree.filePath("fifo"), 7},   // must not block waiting for a writer
        {tree.path(), 7},             // a folder
        {real, 100},                  // shrank since the walk
        {tree.filePath("real/x"), 7}, // a path through a file
    };
    for (const Case &c : cases) {
        const DQSignature signature = signatureOf(c.path, c.size);
        EXPECT_EQ(signature.length(), 0u) << qPrintable(c.path);
        EXPECT_FALSE(signature.isEqualTo(signature)) << qPrintable(c.path);
    }
}

// Only the first 5 of the 8 bytes are read, as the recorded size says. A file that shrank is
// different: its recorded size can no longer be read in full, so it gets an empty signature.
TEST(SignatureTest, aFileThatGrewIsReadAsIfItHadItsRecordedSize)
{
    dqtest::TempTree tree;
    const QString path = tree.write("grown", "abcdefgh");
    const DQSignature signature = signatureOf(path, 5);
    EXPECT_EQ(signature.bytes(), QByteArray("abcde"));
}

TEST(SignatureTest, aLargeTextDocumentIsDigestedOverEveryByte)
{
    dqtest::TempTree tree;
    const QByteArray text = QByteArray("a line of plain text\n").repeated(150000); // about 3 MB
    const QString uti = QStringLiteral("public.plain-text");
    const DQSignature first(tree.write("first.txt", text), text.size(), DQNodeTypeDocument, uti);
    const DQSignature same(tree.write("same.txt", text), text.size(), DQNodeTypeDocument, uti);
    // Sampling would miss this change. With 3150000 bytes the step would be 98125, and offset
    // 1700001 lies 21876 bytes past the start of the nearest sample before it, far beyond its 300
    // bytes. The signatures differ only because the digest covers the whole text.
    const DQSignature changed(tree.write("changed.txt", withByteChanged(text, 1700001)), text.size(),
                              DQNodeTypeDocument, uti);

    EXPECT_EQ(first.type(), DQSignatureTypeWholeFile);
    EXPECT_TRUE(first.holdsDigest());
    EXPECT_EQ(first.length(), DQSignature::digestLength); // not the document's 3 MB
    EXPECT_TRUE(first.isEqualTo(same));
    EXPECT_FALSE(first.isEqualTo(changed));
}

TEST(SignatureTest, aStoppedDigestLeavesAnEmptySignature)
{
    dqtest::TempTree tree;
    const QByteArray text = QByteArray("text\n").repeated(300000);
    // The callback answers no twice and yes the third time. A count of exactly 3 shows that it is
    // asked repeatedly while the text is read, and not again once it has said stop. The part
    // digested so far is thrown away.
    int asked = 0;
    const DQSignature signature(tree.write("long.txt", text), text.size(), DQNodeTypeDocument,
                                QStringLiteral("public.plain-text"), [&asked] { return ++asked > 2; });
    EXPECT_EQ(signature.length(), 0u);
    EXPECT_EQ(asked, 3);
}

TEST(SignatureTest, anApplicationIsSignedByItsInformationFileAlone)
{
    dqtest::TempTree tree;
    const QByteArray plist = "<plist><dict><key>CFBundleIdentifier</key><string>com.example</string></dict></plist>";
    // The programs differ in content and in length, yet the signatures are equal. An equal
    // signature is therefore only a first hint for applications, and a scan has to compare more
    // before it calls them copies.
    writeApplication(tree, "One.app", plist, patterned(1000, 1));
    writeApplication(tree, "Two.app", plist, patterned(3000, 2));
    const QString app = QStringLiteral("com.apple.application-bundle");

    // The size passed in is that of the whole application, while contentSize() gives the size of
    // the information file that was really read.
    const DQSignature one(tree.filePath("One.app"), 1000 + plist.size(), DQNodeTypeApplication, app);
    const DQSignature two(tree.filePath("Two.app"), 3000 + plist.size(), DQNodeTypeApplication, app);
    EXPECT_EQ(one.type(), DQSignatureTypeApplication);
    EXPECT_EQ(one.bytes(), plist);
    EXPECT_EQ(one.contentPath(), tree.filePath("One.app/Contents/Info.plist"));
    EXPECT_EQ(one.contentSize(), quint64(plist.size()));
    EXPECT_TRUE(one.isEqualTo(two));
}

TEST(SignatureTest, anApplicationWhoseInformationFileIsMissingOrLinkedIsUnreadable)
{
    dqtest::TempTree tree;
    // The links lead to a readable file, so following one would give a non-empty signature. One
    // link replaces Info.plist itself and the other the Contents folder above it, since a link at
    // either level has to be refused.
    const QString plist = tree.write("elsewhere/Info.plist", "<plist/>");
    tree.mkdir("Bare.app/Contents");
    tree.mkdir("Linked.app/Contents");
    makeSymlink(plist, tree.filePath("Linked.app/Contents/Info.plist"));
    tree.mkdir("LinkedContents.app");
    makeSymlink(tree.filePath("elsewhere"), tree.filePath("LinkedContents.app/Contents"));

    for (const char *name : {"Bare.app", "Linked.app", "LinkedContents.app", "Missing.app"}) {
        const DQSignature signature(tree.filePath(QString::fromLatin1(name)), 100, DQNodeTypeApplication,
                                    QStringLiteral("com.apple.application-bundle"));
        EXPECT_EQ(signature.length(), 0u) << name;
    }
}

TEST(RegularFileTest, readsExactlyOrFails)
{
    dqtest::TempTree tree;
    DQRegularFile file;
    ASSERT_TRUE(file.open(tree.write("f", "0123456789")));
    EXPECT_EQ(file.currentSize(), std::optional<quint64>(10));
    char buffer[4] = {};
    ASSERT_TRUE(file.readAt(6, buffer, 4));
    EXPECT_EQ(QByteArray(buffer, 4), QByteArray("6789"));
    // Offset 7 plus 4 bytes reaches 11 in a file of 10. The read fails as a whole instead of
    // reporting the 3 bytes that are there.
    EXPECT_FALSE(file.readAt(7, buffer, 4)); // would run past the end
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(file.readAt(0, buffer, 1));
}

} // namespace
