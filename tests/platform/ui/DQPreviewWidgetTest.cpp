/*
 * Loads generated files of many kinds into a preview widget and checks which renderer is chosen,
 * what it shows and how it behaves while loading. Helpers build PNG, PDF and WAV bytes in memory,
 * the tests write them into a temporary tree, and load() sets the item and spins the event loop
 * until the widget stops loading. Decoding runs on the global thread pool, so the tests of
 * outdated results wait for the pool and then spin, which gives late results time to arrive before
 * the state is checked.
 */
#include "platform/ui/DQPreviewWidget.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMediaPlayer>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Kind = DQPreviewWidget::Kind;

namespace {

QByteArray pngBytes(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pdfBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the painter and then the writer before the bytes are returned;
        // the PDF is complete only once painting has ended.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("Sans"), 40));
        painter.drawText(QRect(0, 0, writer.width(), writer.height() / 2), Qt::AlignCenter, QStringLiteral("Page one"));
    }
    return bytes;
}

// A WAV header with a moment of silence: enough for the content type, nothing to play.
QByteArray wavBytes()
{
    // 800 zero bytes are 400 samples of 16 bits, or 0.05 seconds at 8000 samples a second.
    QByteArray data(800, '\0');
    QByteArray bytes("RIFF");
    // RIFF numbers are little-endian, so the lowest byte goes first: 16000 (0x3e80) is written as
    // 80 3e 00 00.
    auto put32 = [&](quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((v >> (8 * i)) & 0xff));
    };
    auto put16 = [&](quint16 v) {
        bytes.append(char(v & 0xff));
        bytes.append(char(v >> 8));
    };
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
    // data chunk's header make 36, plus the samples, here 836 in all.
    put32(36 + data.size());
    bytes.append("WAVEfmt ");
    put32(16);
    // Format 1 is uncompressed PCM. After it come one channel, 8000 samples a second, 16000 bytes
    // a second, 2 bytes a frame and 16 bits a sample; these must agree, as 8000 x 2 = 16000 does.
    put16(1);
    put16(1);
    put32(8000);
    put32(16000);
    put16(2);
    put16(16);
    bytes.append("data");
    put32(data.size());
    return bytes + data;
}

class PreviewWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override { widget.resize(400, 300); }
    void TearDown() override
    {
        // Let no decode of this test deliver into the next one.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    // Returns false if the widget is still loading after 20 seconds, so callers assert on the
    // result before they read any state.
    bool load(const QString &path, const QString &title = {})
    {
        widget.setItem(path, title);
        return dqtest::spinUntil([&] { return !widget.isLoading(); }, 20s);
    }

    // The longest the main thread went without serving a 10 ms timer while `path` loaded.
    std::chrono::milliseconds longestStallWhileLoading(const QString &path)
    {
        // sinceTick.restart() returns the time since the last tick and starts over. A turn of the
        // event loop that blocks for 250 ms delays the ticker and is recorded as a gap of roughly
        // that length.
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
        sinceTick.start();
        ticker.start();
        widget.setItem(path, {});
        // Counts the time setItem() itself holds up the caller, and restarts the clock so that the
        // wait below is measured from its own start.
        longest = std::max(longest, sinceTick.restart());
        // ASSERT_TRUE returns without a value and would not compile in a function that returns
        // one. A timeout here fails the test and the measured stall is still returned.
        EXPECT_TRUE(dqtest::spinUntil([&] { return !widget.isLoading(); }, 60s));
        // The result itself is put on screen inside the last turn: count it too.
        dqtest::spinFor(30ms);
        return std::chrono::milliseconds(longest);
    }

    dqtest::TempTree tree;
    DQPreviewWidget widget;
};

struct KindCase
{
    const char *name;
    // A function rather than the bytes themselves, so the content of a case is built only when its
    // turn comes.
    QByteArray (*content)();
    Kind kind;
};

TEST_F(PreviewWidgetTest, picksTheRendererByContentType)
{
    // Contents with NUL bytes need an explicit length, because a QByteArray made from a bare char
    // pointer stops at the first one. A NUL alone does not decide the kind: utf16.txt begins with
    // a byte order mark and is text in spite of its NULs, while the single NUL after 4000 letters
    // makes late-nul.txt an icon.
    const KindCase cases[] = {
        {"photo.png",
         [] {
             return pngBytes({60, 40}, Qt::red);
         },
         Kind::Image},
        {"drawing.svg",
         [] {
             return QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                               "<rect width='40' height='20' fill='blue'/></svg>");
         },
         Kind::Svg},
        {"paper.pdf", pdfBytes, Kind::Pdf},
        {"notes.txt", [] { return QByteArray("plain words\n"); }, Kind::Text},
        {"page.html", [] { return QByteArray("<html><body><b>bold</b></body></html>"); }, Kind::Text},
        {"run.sh", [] { return QByteArray("#!/bin/sh\necho hello\n"); }, Kind::Text},
        {"tone.wav", wavBytes, Kind::Media},
        {"blob.bin", [] { return QByteArray("\x01\x02\x03\x00\xff\xfe", 6); }, Kind::Icon},
        // Binary data that content sniffing takes for text (no NUL at its start) is not shown as noise.
        {"data", [] { return QByteArray("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ") + QByteArray(64, '\x01'); },
         Kind::Icon},
        {"late-nul.txt", [] { return QByteArray(4000, 'a') + QByteArray(1, '\0') + "tail"; }, Kind::Icon},
        {"utf16.txt", [] { return QByteArray("\xff\xfeh\0i\0", 6); }, Kind::Text},
        // Content that claims a picture but decodes to nothing falls back to the icon.
        {"broken.png", [] { return QByteArray("\x89PNG\r\n\x1a\n garbage", 17); }, Kind::Icon},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load(tree.write(QString::fromLatin1(c.name), c.content())));
        // Where no media can be played, a media file is expected to show its icon, so the expected
        // kind follows what this system can do.
        const bool playable = c.kind != Kind::Media || DQPreviewWidget::mediaPlaybackAvailable();
        EXPECT_EQ(widget.kind(), playable ? c.kind : Kind::Icon);
    }
}

TEST_F(PreviewWidgetTest, foldersAndMissingFilesShowTheirIconAndFacts)
{
    ASSERT_TRUE(load(tree.mkdir(QStringLiteral("folder"))));
    EXPECT_EQ(widget.kind(), Kind::Icon);
    EXPECT_FALSE(widget.facts().isEmpty());

    // Nothing is written at this path. Loading must still come to an end, with the icon and a
    // fixed text as its facts.
    ASSERT_TRUE(load(tree.filePath(QStringLiteral("gone.txt")), QStringLiteral("gone.txt")));
    EXPECT_EQ(widget.kind(), Kind::Icon);
    EXPECT_EQ(widget.facts(), QStringLiteral("Not found"));
}

TEST_F(PreviewWidgetTest, unknownFileFactsGiveItsSize)
{
    // Bytes of value 1 are no readable text, which leaves the icon and its facts; the 2000 bytes
    // must be given as 2.0 kB.
    ASSERT_TRUE(load(tree.write(QStringLiteral("blob.bin"), QByteArray(2000, '\x01'))));
    EXPECT_EQ(widget.kind(), Kind::Icon);
    EXPECT_TRUE(widget.facts().contains(QStringLiteral("2.0 kB"))) << widget.facts().toStdString();
}

TEST_F(PreviewWidgetTest, markupIsShownAsItsSourceText)
{
    const QByteArray html("<html><body><script>alert(1)</script><b>bold</b></body></html>\n");
    ASSERT_TRUE(load(tree.write(QStringLiteral("page.html"), html)));
    ASSERT_EQ(widget.kind(), Kind::Text);
    // Tags and script must come back unchanged. A view that interpreted the HTML would return only
    // the words it displays.
    EXPECT_EQ(widget.text(), QString::fromUtf8(html));
}

TEST_F(PreviewWidgetTest, textIsReadOnlyUpToItsBound)
{
    QByteArray big;
    while (big.size() < DQPreviewWidget::TextReadLimit * 2)
        big += "a line of text in a long file\n";
    ASSERT_TRUE(load(tree.write(QStringLiteral("long.txt"), big)));
    ASSERT_EQ(widget.kind(), Kind::Text);
    // The content is ASCII, one byte to a character, so the length of the shown string can be
    // compared directly with a limit counted in bytes.
    EXPECT_EQ(widget.text().size(), DQPreviewWidget::TextReadLimit);
    EXPECT_TRUE(big.startsWith(widget.text().toUtf8()));
}

TEST_F(PreviewWidgetTest, textCutInsideACharacterLeavesNoReplacementMark)
{
    // The bound falls in the middle of a two-byte character.
    QByteArray bytes(DQPreviewWidget::TextReadLimit - 1, 'a');
    // 0xc3 0xa9 is one character in UTF-8, and the read ends between the two bytes. The lone 0xc3
    // must be left out, so TextReadLimit - 1 letters remain.
    bytes += "\xc3\xa9tail";
    ASSERT_TRUE(load(tree.write(QStringLiteral("cut.txt"), bytes)));
    ASSERT_EQ(widget.kind(), Kind::Text);
    EXPECT_EQ(widget.text(), QString(DQPreviewWidget::TextReadLimit - 1, QLatin1Char('a')));
}

TEST_F(PreviewWidgetTest, textThatIsNotUtf8IsShownByteForByte)
{
    // 0xe9 followed by a space is not valid UTF-8, so each byte stands for the Latin-1 character
    // of the same value: 0xe9 becomes U+00E9 and 0xe8 becomes U+00E8.
    ASSERT_TRUE(load(tree.write(QStringLiteral("latin.txt"), "caf\xe9 cr\xe8me\n")));
    ASSERT_EQ(widget.kind(), Kind::Text);
    EXPECT_EQ(widget.text(), QStringLiteral("caf\u00e9 cr\u00e8me\n"));
}

TEST_F(PreviewWidgetTest, picturesAreDecodedToFitTheWidget)
{
    ASSERT_TRUE(load(tree.write(QStringLiteral("wide.png"), pngBytes({2000, 1000}, Qt::green))));
    ASSERT_EQ(widget.kind(), Kind::Image);
    const QImage shown = widget.image();
    // The widget is 400 logical pixels wide, so at a pixel ratio of 2 the picture may have up to
    // 800 device pixels. The tolerance on the 2:1 shape leaves room for rounding to whole pixels.
    EXPECT_LE(shown.width(), 400 * widget.devicePixelRatioF());
    EXPECT_NEAR(double(shown.width()) / shown.height(), 2.0, 0.02);
}

TEST_F(PreviewWidgetTest, aReducedPictureIsDecodedAgainWhenTheWidgetGrows)
{
    // Qt holds back the resize event of a hidden widget until it is shown, so the widget must be
    // visible for resize() to have its effect at once.
    widget.show();
    ASSERT_TRUE(load(tree.write(QStringLiteral("wide.png"), pngBytes({2000, 1000}, Qt::green))));
    const int before = widget.image().width();

    widget.resize(1200, 900);
    ASSERT_TRUE(dqtest::spinUntil([&] { return !widget.isLoading(); }));
    // Going from 400 x 300 to 1200 x 900 gives three times the room. More than twice the old width
    // shows that a larger picture was decoded, with some slack for rounding and margins.
    EXPECT_GT(widget.image().width(), before * 2);
    EXPECT_EQ(widget.kind(), Kind::Image);

    // A picture already shown whole is not read again, however large the widget.
    ASSERT_TRUE(load(tree.write(QStringLiteral("small.png"), pngBytes({50, 50}, Qt::red))));
    widget.resize(1600, 1200);
    // Checked directly after resize(), with no wait between, so a load started by it would still
    // be seen.
    EXPECT_FALSE(widget.isLoading());
}

TEST_F(PreviewWidgetTest, aPictureBeyondTheAllocationLimitIsNotDecoded)
{
    // A valid PNG header claiming 20,000 x 20,000 pixels: far beyond the limit, so the reader must
    // refuse it from the header instead of allocating 1.6 GB.
    QByteArray png = pngBytes({1, 1}, Qt::red);
    const quint32 side = 20000;
    for (int i = 0; i < 4; ++i) {
        // PNG numbers are big-endian. The width is at offset 16, after the 8-byte signature, the
        // 4-byte chunk length and the 4-byte type, and the height follows at 20. 20000 is 0x4e20,
        // so each is written as 00 00 4e 20.
        png[16 + i] = char((side >> (24 - 8 * i)) & 0xff);
        png[20 + i] = char((side >> (24 - 8 * i)) & 0xff);
    }
    // The IHDR chunk's CRC covers its type and its 13 data bytes (offsets 12 to 28).
    quint32 crc = 0xffffffffu;
    // The CRC-32 that PNG uses, worked out bit by bit with the lowest bit first. It must be
    // computed after the new sides are written: with the old value the reader could refuse the
    // file as damaged, and the size limit would go untested.
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(png[i]);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    // The CRC follows the 17 bytes it covers, at offsets 29 to 32, highest byte first.
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char((crc >> (24 - 8 * i)) & 0xff);
    ASSERT_TRUE(load(tree.write(QStringLiteral("huge.png"), png)));
    EXPECT_EQ(widget.kind(), Kind::Icon);
}

TEST_F(PreviewWidgetTest, aResultForAnEarlierItemIsDropped)
{
    // Nine million pixels take far longer to decode than six bytes of text, so the picture is
    // likely to finish after the text that replaced it.
    const QString slow = tree.write(QStringLiteral("big.png"), pngBytes({3000, 3000}, Qt::red));
    const QString quick = tree.write(QStringLiteral("quick.txt"), "quick\n");

    widget.setItem(slow, {});
    widget.setItem(quick, {});
    // The outdated picture may still be decoding. Waiting for the pool and then spinning lets its
    // result arrive; without that the checks could pass before a late result had any chance to
    // overwrite the text.
    QThreadPool::globalInstance()->waitForDone();
    dqtest::spinFor(50ms);
    EXPECT_EQ(widget.kind(), Kind::Text);
    EXPECT_EQ(widget.path(), quick);
    EXPECT_TRUE(widget.image().isNull());

    // clear() must shut out an outstanding result just as a new item does, and must end the
    // loading state by itself.
    widget.setItem(slow, {});
    widget.clear();
    QThreadPool::globalInstance()->waitForDone();
    dqtest::spinFor(50ms);
    EXPECT_EQ(widget.kind(), Kind::None);
    EXPECT_FALSE(widget.isLoading());
    EXPECT_TRUE(widget.image().isNull());
}

TEST_F(PreviewWidgetTest, mediaWithoutAPlaybackBackEndShowsItsIcon)
{
    // This test and the next are opposites: mediaPlaybackAvailable() decides which of the two
    // runs.
    if (DQPreviewWidget::mediaPlaybackAvailable())
        GTEST_SKIP() << "this system can play media";
    ASSERT_TRUE(load(tree.write(QStringLiteral("tone.wav"), wavBytes())));
    EXPECT_EQ(widget.kind(), Kind::Icon);
    EXPECT_EQ(widget.mediaPlayer(), nullptr);
    EXPECT_FALSE(widget.facts().isEmpty());
}

TEST_F(PreviewWidgetTest, mediaIsOpenedButNotPlayed)
{
    if (!DQPreviewWidget::mediaPlaybackAvailable())
        GTEST_SKIP() << "no media playback back end on this system";
    ASSERT_TRUE(load(tree.write(QStringLiteral("tone.wav"), wavBytes())));
    ASSERT_EQ(widget.kind(), Kind::Media);
    ASSERT_NE(widget.mediaPlayer(), nullptr);
    // Playback could begin a little after the source is opened, so events run for 100 ms before
    // the state is checked.
    dqtest::spinFor(100ms);
    EXPECT_NE(widget.mediaPlayer()->playbackState(), QMediaPlayer::PlayingState);
    EXPECT_EQ(widget.mediaPlayer()->source(), QUrl::fromLocalFile(widget.path()));

    // Hiding the preview stops what the person started.
    widget.show();
    widget.mediaPlayer()->play();
    widget.hide();
    EXPECT_NE(widget.mediaPlayer()->playbackState(), QMediaPlayer::PlayingState);
}

// Freeze detectors: the window must keep serving its timers while a huge file loads.
TEST_F(PreviewWidgetTest, hugeFilesLoadWithoutStallingTheMainThread)
{
    // Visible, so that the cost of painting the result falls within the measured time too.
    widget.show();
    // 25 million pixels take 100 MB at 4 bytes each, enough work to show up as a stall if it were
    // done on the main thread.
    const QString image = tree.write(QStringLiteral("huge.png"), pngBytes({5000, 5000}, Qt::darkCyan));

    const QString text = tree.filePath(QStringLiteral("huge.txt"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray lines;
        while (lines.size() < 1024 * 1024)
            lines += "the start of a very large log file\n";
        file.write(lines);
        // The rest is a hole: 200 MB on paper, nothing on disk.
        ASSERT_TRUE(file.resize(200LL * 1024 * 1024));
    }

    // The limit is as long as 20 intervals of the ticker, which leaves room for ordinary
    // scheduling delays.
    EXPECT_LT(longestStallWhileLoading(image), 200ms);
    EXPECT_EQ(widget.kind(), Kind::Image);
    EXPECT_LT(longestStallWhileLoading(text), 200ms);
    EXPECT_EQ(widget.kind(), Kind::Text);
}

TEST(PreviewKindTest, mapsContentTypesToRenderers)
{
    // application/x-shellscript is text although its name does not begin with text/, so the prefix
    // alone cannot decide. SVG has its own renderer despite its image/ prefix, and an unknown name
    // gives the icon.
    const std::pair<const char *, Kind> cases[] = {
        {"image/png", Kind::Image},
        {"image/jpeg", Kind::Image},
        {"image/svg+xml", Kind::Svg},
        {"application/pdf", Kind::Pdf},
        {"text/plain", Kind::Text},
        {"text/html", Kind::Text},
        {"application/x-shellscript", Kind::Text},
        {"text/x-python", Kind::Text},
        {"audio/mpeg", Kind::Media},
        {"video/mp4", Kind::Media},
        {"application/zip", Kind::Icon},
        {"application/octet-stream", Kind::Icon},
        {"inode/directory", Kind::Icon},
        {"no/such-type", Kind::Icon},
    };
    for (const auto &[name, kind] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DQPreviewWidget::kindForMimeType(QString::fromLatin1(name)), kind);
    }
}

} // namespace
