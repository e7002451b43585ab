/*
 * Pins down how file extensions, paths and MIME types map to type identifiers, and which
 * identifiers count as kinds of others. Tables drive the lookups: a row gives an extension, its
 * identifier and the complete set of families it belongs to, and one parameterized test checks
 * both. Further tests check the relation itself for reflexivity, transitivity and direction, then
 * case, paths and MIME answers. The last test runs lookups from several threads at once, using
 * extensions that the tables above leave alone.
 */
#include "platform/DQTypeIdentifiers.h"

#include <QStringList>

#include <gtest/gtest.h>
#include <latch>
#include <thread>
#include <vector>

namespace {

// The families the file classification and the signature kinds ask about.
enum Family : unsigned {
    Text = 1 << 0,
    Image = 1 << 1,
    Audio = 1 << 2,
    Movie = 1 << 3,
    Archive = 1 << 4,
    DiskImage = 1 << 5,
    Data = 1 << 6,
    Content = 1 << 7,
    Pdf = 1 << 8,
    Composite = 1 << 9,
};

// Ties the bits to the identifiers the code is asked about. A new family needs a bit and a row
// here; without the row its bit would not be tested at all.
const struct
{
    Family family;
    const char *identifier;
} kFamilies[] = {
    {Text, "public.text"},       {Image, "public.image"},
    {Audio, "public.audio"},     {Movie, "public.movie"},
    {Archive, "public.archive"}, {DiskImage, "public.disk-image"},
    {Data, "public.data"},       {Content, "public.content"},
    {Pdf, "com.adobe.pdf"},      {Composite, "public.composite-content"},
};

struct ExtensionCase
{
    const char *extension;
    const char *identifier;
    // The complete set, not a minimum: a family left out is expected not to match. 0 means that
    // none of the ten families matches.
    unsigned families;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside ExtensionCase.
// Failures then show the extension instead of the struct's raw bytes.
void PrintTo(const ExtensionCase &c, std::ostream *out)
{
    *out << '"' << c.extension << '"';
}

class ExtensionTyping : public ::testing::TestWithParam<ExtensionCase>
{
};

TEST_P(ExtensionTyping, answersTheIdentifierAndItsFamilies)
{
    const ExtensionCase &c = GetParam();
    const QString identifier = DQTypeIdentifiers::preferredIdentifierForExtension(QString::fromUtf8(c.extension));
    EXPECT_EQ(identifier.toStdString(), c.identifier);
    for (const auto &family : kFamilies) {
        // Both directions are tested. For jpg the set is 2 + 64 + 128 = 194: Image gives 194 & 2 =
        // 2, so conformance is expected, while Text gives 194 & 1 = 0, so it must be denied.
        EXPECT_EQ(DQTypeIdentifiers::conformsTo(identifier, QString::fromLatin1(family.identifier)),
                  (c.families & family.family) != 0)
            << identifier.toStdString() << " conforming to " << family.identifier;
    }
}

// Rows in upper and lower case expect the same identifier. Archives and disk images are data but
// not content. An extension that nobody knows becomes "dyn." plus its lower-case form, so QQZZ
// gives dyn.qqzz and the empty extension gives just "dyn.".
INSTANTIATE_TEST_SUITE_P(
    DeclaredTypes, ExtensionTyping,
    ::testing::Values(ExtensionCase{"jpg", "public.jpeg", Image | Data | Content},
                      ExtensionCase{"JPG", "public.jpeg", Image | Data | Content},
                      ExtensionCase{"png", "public.png", Image | Data | Content},
                      ExtensionCase{"heic", "public.heic", Image | Data | Content},
                      ExtensionCase{"cr2", "com.canon.cr2-raw-image", Image | Data | Content},
                      ExtensionCase{"txt", "public.plain-text", Text | Data | Content},
                      ExtensionCase{"md", "net.daringfireball.markdown", Text | Data | Content},
                      ExtensionCase{"py", "public.python-script", Text | Data | Content},
                      ExtensionCase{"pdf", "com.adobe.pdf", Pdf | Composite | Data | Content},
                      ExtensionCase{"docx", "org.openxmlformats.wordprocessingml.document", Composite | Data | Content},
                      ExtensionCase{"doc", "com.microsoft.word.doc", Composite | Data | Content},
                      ExtensionCase{"xls", "com.microsoft.excel.xls", Composite | Data | Content},
                      ExtensionCase{"pptx", "org.openxmlformats.presentationml.presentation",
                                    Composite | Data | Content},
                      // An iWork document is a package on the Mac: content, but not plain data.
                      ExtensionCase{"pages", "com.apple.iwork.pages.pages", Composite | Content},
                      ExtensionCase{"mp3", "public.mp3", Audio | Data | Content},
                      ExtensionCase{"flac", "public.flac", Audio | Data | Content},
                      ExtensionCase{"FLAC", "public.flac", Audio | Data | Content},
                      ExtensionCase{"ogg", "public.ogg", Audio | Data | Content},
                      ExtensionCase{"m4a", "com.apple.m4a-audio", Audio | Data | Content},
                      ExtensionCase{"mp4", "public.mpeg-4", Movie | Data | Content},
                      ExtensionCase{"mov", "com.apple.quicktime-movie", Movie | Data | Content},
                      ExtensionCase{"mkv", "public.mkv", Movie | Data | Content},
                      ExtensionCase{"avi", "public.avi", Movie | Data | Content},
                      ExtensionCase{"zip", "public.zip-archive", Archive | Data},
                      ExtensionCase{"tar", "public.tar-archive", Archive | Data},
                      ExtensionCase{"gz", "org.gnu.gnu-zip-archive", Archive | Data},
                      ExtensionCase{"7z", "org.7-zip.7-zip-archive", Archive | Data},
                      ExtensionCase{"rar", "com.rarlab.rar-archive", Archive | Data},
                      ExtensionCase{"dmg", "com.apple.disk-image-udif", DiskImage | Data},
                      ExtensionCase{"iso", "public.iso-image", DiskImage | Data},
                      ExtensionCase{"app", "com.apple.application-bundle", 0}, ExtensionCase{"qqzz", "dyn.qqzz", 0},
                      ExtensionCase{"QQZZ", "dyn.qqzz", 0}, ExtensionCase{"", "dyn.", 0}));

// Extensions the table leaves to the MIME database: a MIME type the table declares answers the
// declared identifier, any other gets its family from the MIME type's name and ancestry.
INSTANTIATE_TEST_SUITE_P(
    MimeDatabase, ExtensionTyping,
    ::testing::Values(ExtensionCase{"xht", "public.html", Text | Data | Content},
                      ExtensionCase{"jpg2", "public.jpeg-2000", Image | Data | Content},
                      ExtensionCase{"tex", "org.freedesktop.mime.text.x-tex", Text | Data | Content},
                      ExtensionCase{"xcf", "org.freedesktop.mime.image.x-xcf", Image | Data | Content},
                      ExtensionCase{"m4b", "org.freedesktop.mime.audio.x-m4b", Audio | Data | Content},
                      ExtensionCase{"ogv", "org.freedesktop.mime.video.ogg", Movie | Data | Content},
                      ExtensionCase{"txz", "org.freedesktop.mime.application.x-xz-compressed-tar", Archive | Data},
                      ExtensionCase{"zst", "org.freedesktop.mime.application.zstd", Archive | Data},
                      ExtensionCase{"ttf", "org.freedesktop.mime.font.ttf", Data}));

// Such an identifier is a fixed prefix plus the MIME type with its slash turned into a dot. The
// names are written out here rather than looked up from an extension, so the ancestry has to be
// found from the name alone.
TEST(TypeIdentifiers, mimeIdentifiersInheritTheDeclaredAncestorsOfTheirMimeType)
{
    // audio/x-m4b inherits audio/mp4, which the table declares as MPEG-4 audio.
    EXPECT_TRUE(DQTypeIdentifiers::conformsTo(QStringLiteral("org.freedesktop.mime.audio.x-m4b"),
                                              QStringLiteral("public.mpeg-4-audio")));
    // A comic book archive is a zip file underneath.
    EXPECT_TRUE(DQTypeIdentifiers::conformsTo(QStringLiteral("org.freedesktop.mime.application.vnd.comicbook+zip"),
                                              QStringLiteral("public.zip-archive")));
    // A name that is no MIME type conforms to nothing but itself.
    EXPECT_FALSE(DQTypeIdentifiers::conformsTo(QStringLiteral("org.freedesktop.mime.image.no-such-type"),
                                               QStringLiteral("public.image")));
    // Here the subtype is absent altogether, so there is no MIME type to ask about and not even
    // the broad data family may match.
    EXPECT_FALSE(
        DQTypeIdentifiers::conformsTo(QStringLiteral("org.freedesktop.mime.image"), QStringLiteral("public.data")));
}

TEST(TypeIdentifiers, conformanceIsReflexiveForEveryIdentifier)
{
    // The list mixes declared, dynamic, undeclared and MIME-derived names. Some of them have no
    // ancestors to search, so being equal must be enough for a match.
    for (const char *identifier : {"public.item", "public.jpeg", "dyn.qqzz", "dyn.", "com.example.undeclared",
                                   "org.freedesktop.mime.text.x-tex"}) {
        EXPECT_TRUE(DQTypeIdentifiers::conformsTo(QString::fromLatin1(identifier), QString::fromLatin1(identifier)))
            << identifier;
    }
}

// Tries all pairs and triples of 27 identifiers, 19683 triples in all, so a wrong parent anywhere
// among them shows up without a row of its own.
TEST(TypeIdentifiers, conformanceIsTransitiveAndPointsUpwardOnly)
{
    // Holds whole chains, such as a camera's raw format up to image and item, next to unrelated
    // branches. The last two come from lookups, which brings a MIME-derived and a dynamic
    // identifier into the same check.
    const QStringList identifiers = {
        QStringLiteral("public.item"),
        QStringLiteral("public.data"),
        QStringLiteral("public.content"),
        QStringLiteral("public.composite-content"),
        QStringLiteral("public.presentation"),
        QStringLiteral("com.apple.iwork.keynote.key"),
        QStringLiteral("public.text"),
        QStringLiteral("public.plain-text"),
        QStringLiteral("public.source-code"),
        QStringLiteral("public.script"),
        QStringLiteral("public.shell-script"),
        QStringLiteral("public.image"),
        QStringLiteral("public.camera-raw-image"),
        QStringLiteral("com.nikon.raw-image"),
        QStringLiteral("public.audiovisual-content"),
        QStringLiteral("public.audio"),
        QStringLiteral("public.mpeg-4-audio"),
        QStringLiteral("com.apple.m4a-audio"),
        QStringLiteral("public.movie"),
        QStringLiteral("public.archive"),
        QStringLiteral("public.zip-archive"),
        QStringLiteral("org.idpf.epub-container"),
        QStringLiteral("public.directory"),
        QStringLiteral("com.apple.package"),
        QStringLiteral("com.apple.application-bundle"),
        DQTypeIdentifiers::preferredIdentifierForExtension(QStringLiteral("m4b")),
        DQTypeIdentifiers::preferredIdentifierForExtension(QStringLiteral("qqzz")),
    };
    for (const QString &a : identifiers) {
        for (const QString &b : identifiers) {
            // Equal names are left out because an identifier conforms to itself. For two different
            // ones a match both ways would mean a loop in the declared parents.
            if (a != b && DQTypeIdentifiers::conformsTo(a, b)) {
                EXPECT_FALSE(DQTypeIdentifiers::conformsTo(b, a))
                    << "cycle between " << a.toStdString() << " and " << b.toStdString();
            }
            for (const QString &c : identifiers) {
                // For example, if com.nikon.raw-image conforms to public.camera-raw-image and that
                // to public.image, the first must conform to public.image directly. Triples
                // without both links say nothing and are skipped.
                if (DQTypeIdentifiers::conformsTo(a, b) && DQTypeIdentifiers::conformsTo(b, c)) {
                    EXPECT_TRUE(DQTypeIdentifiers::conformsTo(a, c))
                        << a.toStdString() << " < " << b.toStdString() << " < " << c.toStdString();
                }
            }
        }
    }
    // Chains several steps long reach the roots.
    EXPECT_TRUE(DQTypeIdentifiers::conformsTo(QStringLiteral("com.nikon.raw-image"), QStringLiteral("public.item")));
    // The loops above check only links that are reported, so they would also pass if nothing
    // conformed to anything. These fixed chains make sure that the links exist.
    EXPECT_TRUE(DQTypeIdentifiers::conformsTo(QStringLiteral("com.apple.m4a-audio"), QStringLiteral("public.content")));
    EXPECT_TRUE(
        DQTypeIdentifiers::conformsTo(QStringLiteral("org.idpf.epub-container"), QStringLiteral("public.data")));
}

TEST(TypeIdentifiers, identifiersCompareWithoutCase)
{
    EXPECT_TRUE(DQTypeIdentifiers::conformsTo(QStringLiteral("PUBLIC.JPEG"), QStringLiteral("Public.Image")));
    // The two names differ only in case, so the test for equality has to ignore case as well as
    // the search through parents.
    EXPECT_TRUE(DQTypeIdentifiers::conformsTo(QStringLiteral("com.apple.iTunes"), QStringLiteral("com.apple.itunes")));
}

TEST(TypeIdentifiers, dynamicIdentifiersConformToNothingElse)
{
    // These are the broadest types. If an unknown extension matched one of them, a file of unknown
    // kind would be taken for ordinary data or content.
    for (const char *parent : {"public.item", "public.data", "public.content"}) {
        EXPECT_FALSE(DQTypeIdentifiers::conformsTo(QStringLiteral("dyn.qqzz"), QString::fromLatin1(parent)));
        EXPECT_FALSE(DQTypeIdentifiers::conformsTo(QStringLiteral("dyn."), QString::fromLatin1(parent)));
        // An empty identifier is treated like an unknown one and has no parents either.
        EXPECT_FALSE(DQTypeIdentifiers::conformsTo(QString(), QString::fromLatin1(parent)));
    }
    // Conformance runs from the special to the general: a JPEG is an image, but an image need not
    // be a JPEG.
    EXPECT_FALSE(DQTypeIdentifiers::conformsTo(QStringLiteral("public.image"), QStringLiteral("public.jpeg")));
}

TEST(TypeIdentifiers, pathsAreTypedByTheirExtension)
{
    EXPECT_EQ(DQTypeIdentifiers::identifierForPath(QStringLiteral("/photos/IMG_0001.JPG")), "public.jpeg");
    // Only the last suffix counts, so site.tar.gz is typed by gz and not as a tar archive.
    EXPECT_EQ(DQTypeIdentifiers::identifierForPath(QStringLiteral("/backups/site.tar.gz")), "org.gnu.gnu-zip-archive");
    // Bundles are folders, and their paths may end in a slash. It has to be dropped before the
    // name is taken, or the name would be empty and the answer "dyn.".
    EXPECT_EQ(DQTypeIdentifiers::identifierForPath(QStringLiteral("/Applications/Mail.app/")),
              "com.apple.application-bundle");
    // A leading dot never starts an extension.
    EXPECT_EQ(DQTypeIdentifiers::identifierForPath(QStringLiteral("/home/me/.zip")), "dyn.");
    // A name without a dot counts as having the empty extension, which gives the same answer as
    // that extension in the table above.
    EXPECT_EQ(DQTypeIdentifiers::identifierForPath(QStringLiteral("/home/me/README")), "dyn.");
    // A dot inside a folder name is not the file's extension.
    EXPECT_EQ(DQTypeIdentifiers::identifierForPath(QStringLiteral("/data.zip/notes")), "dyn.");
}

TEST(TypeIdentifiers, identifiersAnswerTheirMimeType)
{
    EXPECT_EQ(DQTypeIdentifiers::mimeTypeForIdentifier(QStringLiteral("public.jpeg")), "image/jpeg");
    EXPECT_EQ(DQTypeIdentifiers::mimeTypeForIdentifier(QStringLiteral("com.adobe.pdf")), "application/pdf");
    // Declared without a MIME type of its own: the database's type for its extension.
    EXPECT_EQ(DQTypeIdentifiers::mimeTypeForIdentifier(QStringLiteral("public.heic")), "image/heif");
    // The way back from a MIME-derived name: the prefix goes and the first dot becomes a slash, so
    // text.x-tex turns into text/x-tex.
    EXPECT_EQ(DQTypeIdentifiers::mimeTypeForIdentifier(QStringLiteral("org.freedesktop.mime.text.x-tex")),
              "text/x-tex");
    // A root type covers many formats and a dynamic one covers none that is known, so both answer
    // an empty text rather than a guess.
    EXPECT_EQ(DQTypeIdentifiers::mimeTypeForIdentifier(QStringLiteral("public.item")), "");
    EXPECT_EQ(DQTypeIdentifiers::mimeTypeForIdentifier(QStringLiteral("dyn.qqzz")), "");
    EXPECT_FALSE(DQTypeIdentifiers::descriptionForIdentifier(QStringLiteral("public.png")).isEmpty());
    // An empty description tells the caller that there is nothing to show for this type.
    EXPECT_TRUE(DQTypeIdentifiers::descriptionForIdentifier(QStringLiteral("dyn.qqzz")).isEmpty());
}

TEST(TypeIdentifiers, concurrentFirstLookupsAgree)
{
    // Extensions no other test asks for, so their MIME answers are learned here, by whichever
    // thread gets there first.
    const QStringList extensions = {QStringLiteral("kdc"),  QStringLiteral("mka"),  QStringLiteral("wv"),
                                    QStringLiteral("pgm"),  QStringLiteral("xpm"),  QStringLiteral("cbz"),
                                    QStringLiteral("odf"),  QStringLiteral("mjpg"), QStringLiteral("qqzy"),
                                    QStringLiteral("jpeg"), QStringLiteral("aiff"), QStringLiteral("KDC")};
    constexpr int threadCount = 8;
    // Sized before the threads start, so the vector does not move while they run. Each thread
    // fills only its own element, which is why no lock is needed here.
    std::vector<QStringList> answers(threadCount);
    // Holds the threads back until all eight have arrived, so that their first lookups overlap.
    // Without it the first thread could finish before the last one starts.
    std::latch start(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // The number is captured by value because the loop changes it while the thread runs; the
        // rest outlives the threads and is captured by reference.
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (const QString &extension : extensions) {
                const QString identifier = DQTypeIdentifiers::preferredIdentifierForExtension(extension);
                // Puts the identifier and its data conformance into one text, as in "dyn.qqzy -",
                // so that a single comparison covers both lookups.
                answers[t] << identifier + QLatin1Char(' ') +
                                  (DQTypeIdentifiers::conformsTo(identifier, QStringLiteral("public.data")) ? "data"
                                                                                                            : "-");
            }
        });
    }
    // All threads must have ended before the answers are read below.
    for (std::thread &thread : threads)
        thread.join();
    // Thread 0 is the yardstick. Agreement alone would not show that the answers are right, so a
    // few are compared with fixed texts afterwards.
    for (int t = 1; t < threadCount; ++t)
        EXPECT_EQ(answers[t], answers[0]) << "thread " << t;
    EXPECT_EQ(answers[0].at(0), "org.freedesktop.mime.image.x-kodak-kdc data");
    // The last extension is KDC and the first kdc, so both spellings must lead to one answer even
    // when they are learned at the same time.
    EXPECT_EQ(answers[0].last(), answers[0].at(0));
    // Index 8 is qqzy, which has no known type: the unknown answer must hold under concurrent
    // lookups too.
    EXPECT_EQ(answers[0].at(8), "dyn.qqzy -");
    // Asked again after the threads have ended, so this reads what they left behind, and checks a
    // narrower family than the one they asked about.
    EXPECT_TRUE(DQTypeIdentifiers::conformsTo(DQTypeIdentifiers::preferredIdentifierForExtension(QStringLiteral("kdc")),
                                              QStringLiteral("public.camera-raw-image")));
}

} // namespace
