/*
 * Maps file extensions to type identifiers, and identifiers to their parents, MIME types and
 * descriptions. A fixed table of declarations is consulted first; it is expanded once, on first
 * use, into hashes with each identifier's full set of ancestors, and is only read after that. What
 * the table lacks is asked of Qt's MIME database, whose answers MimeFallback keeps behind a lock
 * for all threads. An extension known to neither gets a dynamic identifier. Case is ignored when
 * identifiers are compared: the table's keys and ancestor sets are lower case, while answers keep
 * the declared spelling.
 */
#include "platform/DQTypeIdentifiers.h"

#include "platform/DQPath.h"

#include <QHash>
#include <QMimeDatabase>
#include <QMimeType>
#include <QSet>
#include <QStringList>

#include <mutex>
#include <shared_mutex>

namespace {

// One declared identifier: what it conforms to, the extensions that name it, and the MIME types
// that mean it (the first is the one answered for the identifier). Lists are space-separated.
struct TypeDeclaration
{
    // Unique without regard to case, because the table is keyed by the lower-case form. Answers
    // use the spelling given here.
    const char *identifier;
    // Direct parents only; closure adds theirs in turn. public.png names just public.image and
    // still conforms to public.item. Every parent must have a declaration of its own, before or
    // after this one.
    const char *conformsTo;
    // Lower case and without the dot: they become keys as written, while lookups lower-case the
    // extension first, so a capital here could not be matched. The first one also stands in for
    // the type where no MIME type is declared.
    const char *extensions;
    const char *mimeTypes;
};

// The identifiers the Mac declares for the files people keep, with the Mac's own names so that
// files copied from a Mac are typed the way they were typed there. A few identifiers the Mac
// never declared ("public.mkv", "public.ogg", "public.flac", ...) are here because the file
// classification asks for them by name. An extension belongs to the first declaration naming it.
const TypeDeclaration kDeclarations[] = {
    // Roots and folders.
    {"public.item", "", "", ""},
    {"public.content", "", "", ""},
    {"public.data", "public.item", "", "application/octet-stream"},
    {"public.composite-content", "public.content", "", ""},
    {"public.directory", "public.item", "", "inode/directory"},
    {"public.folder", "public.directory", "", ""},
    {"com.apple.package", "public.directory", "", ""},
    {"com.apple.bundle", "public.directory", "bundle", ""},
    {"public.executable", "public.item", "", ""},
    {"public.unix-executable", "public.data public.executable", "", "application/x-executable"},
    {"com.microsoft.windows-executable", "public.data public.executable", "exe", "application/x-ms-dos-executable"},
    {"com.apple.application", "public.executable", "", ""},
    {"com.apple.application-bundle", "com.apple.application com.apple.bundle com.apple.package", "app", ""},
    {"com.apple.framework", "com.apple.bundle", "framework", ""},
    {"com.apple.plugin", "com.apple.bundle com.apple.package", "plugin", ""},
    {"com.apple.kernel-extension", "com.apple.bundle", "kext", ""},

    // Text and source code.
    {"public.text", "public.data public.content", "", ""},
    {"public.plain-text", "public.text", "txt text", "text/plain"},
    {"public.utf8-plain-text", "public.plain-text", "", ""},
    {"public.utf16-plain-text", "public.plain-text", "", ""},
    {"com.apple.log", "public.plain-text", "log", "text/x-log"},
    {"net.daringfireball.markdown", "public.plain-text", "md markdown mdown mkd", "text/markdown"},
    {"public.rtf", "public.text", "rtf", "application/rtf text/rtf"},
    {"public.html", "public.text", "html htm shtml xhtml", "text/html application/xhtml+xml"},
    {"public.xml", "public.text", "xml", "application/xml"},
    {"public.css", "public.text", "css", "text/css"},
    {"public.json", "public.text", "json", "application/json"},
    {"public.yaml", "public.text", "yaml yml", "application/x-yaml"},
    {"public.vcard", "public.text", "vcf vcard", "text/vcard"},
    {"public.delimited-values-text", "public.text", "", ""},
    {"public.comma-separated-values-text", "public.delimited-values-text", "csv", "text/csv"},
    {"public.tab-separated-values-text", "public.delimited-values-text", "tsv tab", "text/tab-separated-values"},
    {"public.source-code", "public.plain-text", "", ""},
    {"public.c-source", "public.source-code", "c", "text/x-csrc"},
    {"public.c-header", "public.source-code", "h", "text/x-chdr"},
    {"public.c-plus-plus-source", "public.source-code", "cpp cc cxx cp c++", "text/x-c++src"},
    {"public.c-plus-plus-header", "public.source-code", "hpp hh hxx h++", "text/x-c++hdr"},
    {"public.objective-c-source", "public.source-code", "m", "text/x-objcsrc"},
    {"public.objective-c-plus-plus-source", "public.source-code", "mm", ""},
    {"public.swift-source", "public.source-code", "swift", ""},
    {"com.sun.java-source", "public.source-code", "java", "text/x-java"},
    {"public.assembly-source", "public.source-code", "s asm", ""},
    {"public.script", "public.source-code", "", ""},
    {"public.shell-script", "public.script", "sh command bash zsh csh ksh tcsh", "application/x-shellscript"},
    {"public.python-script", "public.script", "py", "text/x-python3 text/x-python"},
    {"public.ruby-script", "public.script", "rb", "application/x-ruby"},
    {"public.perl-script", "public.script", "pl pm", "application/x-perl"},
    {"public.php-script", "public.script", "php php3 php4 php5 phtml", "application/x-php"},
    {"com.netscape.javascript-source", "public.script", "js mjs jscript javascript", "application/javascript"},

    // Documents.
    {"com.adobe.pdf", "public.data public.composite-content", "pdf", "application/pdf"},
    {"com.adobe.postscript", "public.data public.composite-content", "ps", "application/postscript"},
    {"public.presentation", "public.composite-content", "", ""},
    {"com.apple.rtfd", "com.apple.package public.composite-content", "rtfd", ""},
    {"com.apple.webarchive", "public.data public.composite-content", "webarchive", ""},
    {"org.idpf.epub-container", "public.zip-archive public.composite-content", "epub", "application/epub+zip"},
    {"com.lizardtech.djvu", "public.data public.composite-content", "djvu djv", "image/vnd.djvu"},
    {"com.microsoft.word.doc", "public.data public.composite-content", "doc", "application/msword"},
    {"com.microsoft.word.dot", "public.data public.composite-content", "dot", "application/msword-template"},
    {"com.microsoft.excel.xls", "public.data public.composite-content", "xls xlt", "application/vnd.ms-excel"},
    {"com.microsoft.powerpoint.ppt", "public.data public.presentation", "ppt", "application/vnd.ms-powerpoint"},
    {"com.microsoft.powerpoint.pps", "public.data public.presentation", "pps", ""},
    {"com.microsoft.powerpoint.pot", "public.data public.presentation", "pot", ""},
    {"org.openxmlformats.wordprocessingml.document", "public.data public.composite-content", "docx",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"org.openxmlformats.wordprocessingml.document.macroenabled", "org.openxmlformats.wordprocessingml.document",
     "docm", "application/vnd.ms-word.document.macroEnabled.12"},
    {"org.openxmlformats.wordprocessingml.template", "public.data public.composite-content", "dotx dotm",
     "application/vnd.openxmlformats-officedocument.wordprocessingml.template"},
    {"org.openxmlformats.spreadsheetml.sheet", "public.data public.composite-content", "xlsx",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"org.openxmlformats.spreadsheetml.sheet.macroenabled", "org.openxmlformats.spreadsheetml.sheet", "xlsm",
     "application/vnd.ms-excel.sheet.macroEnabled.12"},
    {"org.openxmlformats.spreadsheetml.template", "public.data public.composite-content", "xltx xltm",
     "application/vnd.openxmlformats-officedocument.spreadsheetml.template"},
    {"org.openxmlformats.presentationml.presentation", "public.data public.presentation", "pptx",
     "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"org.openxmlformats.presentationml.presentation.macroenabled", "org.openxmlformats.presentationml.presentation",
     "pptm", "application/vnd.ms-powerpoint.presentation.macroEnabled.12"},
    {"org.openxmlformats.presentationml.slideshow", "public.data public.presentation", "ppsx ppsm",
     "application/vnd.openxmlformats-officedocument.presentationml.slideshow"},
    {"org.openxmlformats.presentationml.template", "public.data public.presentation", "potx potm",
     "application/vnd.openxmlformats-officedocument.presentationml.template"},
    {"org.oasis-open.opendocument.text", "public.data public.composite-content", "odt",
     "application/vnd.oasis.opendocument.text"},
    {"org.oasis-open.opendocument.text-template", "public.data public.composite-content", "ott",
     "application/vnd.oasis.opendocument.text-template"},
    {"org.oasis-open.opendocument.spreadsheet", "public.data public.composite-content", "ods",
     "application/vnd.oasis.opendocument.spreadsheet"},
    {"org.oasis-open.opendocument.spreadsheet-template", "public.data public.composite-content", "ots",
     "application/vnd.oasis.opendocument.spreadsheet-template"},
    {"org.oasis-open.opendocument.presentation", "public.data public.presentation", "odp",
     "application/vnd.oasis.opendocument.presentation"},
    {"org.oasis-open.opendocument.presentation-template", "public.data public.presentation", "otp",
     "application/vnd.oasis.opendocument.presentation-template"},
    {"org.oasis-open.opendocument.graphics", "public.data public.composite-content", "odg",
     "application/vnd.oasis.opendocument.graphics"},
    {"com.apple.iwork.pages.pages", "com.apple.package public.composite-content", "pages",
     "application/vnd.apple.pages"},
    {"com.apple.iwork.numbers.numbers", "com.apple.package public.composite-content", "numbers",
     "application/vnd.apple.numbers"},
    {"com.apple.iwork.keynote.key", "com.apple.package public.presentation", "key", "application/vnd.apple.keynote"},
    {"public.email-message", "public.data", "", ""},
    {"com.apple.mail.email", "public.email-message", "eml", "message/rfc822"},
    {"com.apple.mail.emlx", "public.email-message", "emlx", ""},
    {"com.apple.property-list", "public.data", "plist", ""},

    // Images.
    {"public.image", "public.data public.content", "", ""},
    {"public.jpeg", "public.image", "jpg jpeg jpe", "image/jpeg"},
    {"public.jfif", "public.image", "jfif", ""},
    {"public.png", "public.image", "png", "image/png"},
    {"com.compuserve.gif", "public.image", "gif", "image/gif"},
    {"public.tiff", "public.image", "tif tiff", "image/tiff"},
    {"com.microsoft.bmp", "public.image", "bmp", "image/bmp"},
    {"public.dib", "public.image", "dib", ""},
    {"public.rle", "public.image", "rle", "image/rle"},
    {"public.pcx", "public.image", "pcx", "image/vnd.zbrush.pcx"},
    {"public.tpic", "public.image", "tpic", ""},
    {"com.truevision.tga-image", "public.image", "tga", "image/x-tga"},
    {"public.eps", "public.image", "eps epsf epsi", "image/x-eps"},
    {"public.cgm", "public.image", "cgm", "image/cgm"},
    {"public.heif", "public.image", "heif hif", "image/heif"},
    {"public.heic", "public.image", "heic", ""},
    {"public.avif", "public.image", "avif", "image/avif"},
    {"org.webmproject.webp", "public.image", "webp", "image/webp"},
    {"public.svg-image", "public.image", "svg svgz", "image/svg+xml"},
    {"com.adobe.photoshop-image", "public.image", "psd", "image/vnd.adobe.photoshop"},
    {"public.jpeg-2000", "public.image", "jp2 j2k jpf jpx", "image/jp2"},
    {"com.microsoft.ico", "public.image", "ico", "image/vnd.microsoft.icon"},
    {"com.apple.icns", "public.image", "icns", "image/x-icns"},
    {"com.apple.pict", "public.image", "pict pct", "image/x-pict"},
    {"com.ilm.openexr-image", "public.image", "exr", "image/x-exr"},
    {"public.camera-raw-image", "public.image", "", "image/x-dcraw"},
    {"com.canon.cr2-raw-image", "public.camera-raw-image", "cr2", "image/x-canon-cr2"},
    {"com.canon.cr3-raw-image", "public.camera-raw-image", "cr3", ""},
    {"com.canon.crw-raw-image", "public.camera-raw-image", "crw", "image/x-canon-crw"},
    {"com.nikon.raw-image", "public.camera-raw-image", "nef", "image/x-nikon-nef"},
    {"com.nikon.nrw-raw-image", "public.camera-raw-image", "nrw", ""},
    {"com.sony.arw-raw-image", "public.camera-raw-image", "arw", "image/x-sony-arw"},
    {"com.sony.sr2-raw-image", "public.camera-raw-image", "sr2", "image/x-sony-sr2"},
    {"com.adobe.raw-image", "public.camera-raw-image", "dng", "image/x-adobe-dng"},
    {"com.fuji.raw-image", "public.camera-raw-image", "raf", "image/x-fuji-raf"},
    {"com.olympus.raw-image", "public.camera-raw-image", "orf", "image/x-olympus-orf"},
    {"com.panasonic.rw2-raw-image", "public.camera-raw-image", "rw2", "image/x-panasonic-rw2"},
    {"com.pentax.raw-image", "public.camera-raw-image", "pef", "image/x-pentax-pef"},
    {"com.samsung.raw-image", "public.camera-raw-image", "srw", ""},
    {"com.leica.rwl-raw-image", "public.camera-raw-image", "rwl", ""},

    // Audio and movies.
    {"public.audiovisual-content", "public.data public.content", "", ""},
    {"public.movie", "public.audiovisual-content", "", ""},
    {"public.video", "public.movie", "", ""},
    {"public.audio", "public.audiovisual-content", "", ""},
    {"public.mpeg-4", "public.movie", "mp4 mpeg4", "video/mp4"},
    {"com.apple.m4v-video", "public.movie", "m4v", ""},
    {"com.apple.quicktime-movie", "public.movie", "mov qt", "video/quicktime"},
    {"public.avi", "public.movie", "avi", "video/x-msvideo"},
    {"public.mpeg", "public.movie", "mpg mpeg mpe m1v m75 m15", "video/mpeg"},
    {"public.mpeg-2-video", "public.movie", "m2v", ""},
    // The Mac reads "ts" as a transport stream too, so a script with that extension is typed as
    // a movie on both systems.
    {"public.mpeg-2-transport-stream", "public.movie", "ts mts m2ts m2t", "video/mp2t"},
    {"public.mkv", "public.movie", "mkv", "video/x-matroska"},
    {"org.webmproject.webm", "public.movie", "webm", "video/webm"},
    {"com.microsoft.windows-media-wmv", "public.movie", "wmv", "video/x-ms-wmv"},
    {"com.microsoft.advanced-systems-format", "public.movie", "asf", "application/vnd.ms-asf"},
    {"public.3gpp", "public.movie", "3gp 3gpp", "video/3gpp"},
    {"public.3gpp2", "public.movie", "3g2 3gp2", "video/3gpp2"},
    {"public.rmvb", "public.movie", "rmvb", ""},
    {"com.real.realmedia", "public.movie", "rm", "application/vnd.rn-realmedia"},
    {"public.vob", "public.movie", "vob", ""},
    {"public.swf", "public.movie", "swf", "application/vnd.adobe.flash.movie"},
    {"com.adobe.flash.video", "public.movie", "flv f4v", "video/x-flv"},
    {"public.dv-movie", "public.movie", "dv dif", "video/dv"},
    {"public.mp3", "public.audio", "mp3", "audio/mpeg"},
    {"public.mpeg-4-audio", "public.audio", "", "audio/mp4"},
    {"com.apple.m4a-audio", "public.mpeg-4-audio", "m4a", ""},
    {"com.apple.protected-mpeg-4-audio", "public.audio", "m4p", ""},
    {"public.aiff-audio", "public.audio", "aiff aif", "audio/x-aiff"},
    {"public.aifc-audio", "public.audio", "aifc aiffc", "audio/x-aifc"},
    {"com.microsoft.waveform-audio", "public.audio", "wav wave bwf", "audio/x-wav"},
    {"public.ogg", "public.audio", "ogg oga", "audio/ogg"},
    {"org.xiph.opus", "public.audio", "opus", "audio/x-opus+ogg"},
    {"public.flac", "public.audio", "flac", "audio/flac"},
    {"public.aac", "public.audio", "aac adts", "audio/aac"},
    {"public.mmf", "public.audio", "mmf", "application/vnd.smaf"},
    {"com.microsoft.windows-media-wma", "public.audio", "wma", "audio/x-ms-wma"},
    {"public.midi-audio", "public.audio", "mid midi smf kar", "audio/midi"},
    {"com.apple.coreaudio-format", "public.audio", "caf", ""},
    {"public.ac3-audio", "public.audio", "ac3", "audio/ac3"},
    {"public.au-audio", "public.audio", "au snd", "audio/basic"},

    // Archives and disk images.
    {"public.archive", "public.data", "", ""},
    {"public.zip-archive", "public.archive", "zip", "application/zip"},
    {"com.sun.java-archive", "public.zip-archive", "jar", "application/x-java-archive"},
    {"public.tar-archive", "public.archive", "tar", "application/x-tar"},
    {"org.gnu.gnu-tar-archive", "public.tar-archive", "gtar", ""},
    {"org.gnu.gnu-zip-archive", "public.archive", "gz gzip", "application/gzip"},
    {"org.gnu.gnu-zip-tar-archive", "org.gnu.gnu-zip-archive", "tgz", "application/x-compressed-tar"},
    {"public.bzip2-archive", "public.archive", "bz2 bz bzip2 bzip", "application/x-bzip application/x-bzip2"},
    {"public.tar-bzip2-archive", "public.bzip2-archive", "tbz tbz2", "application/x-bzip-compressed-tar"},
    {"org.tukaani.xz-archive", "public.archive", "xz", "application/x-xz"},
    {"org.tukaani.lzma-archive", "public.archive", "lzma", "application/x-lzma"},
    {"public.z-archive", "public.archive", "z taz", "application/x-compress"},
    {"org.7-zip.7-zip-archive", "public.archive", "7z", "application/x-7z-compressed"},
    {"com.rarlab.rar-archive", "public.archive", "rar", "application/vnd.rar"},
    {"public.cpio-archive", "public.archive", "cpio", "application/x-cpio"},
    {"com.apple.xar-archive", "public.archive", "xar", "application/x-xar"},
    {"com.apple.installer-package-archive", "com.apple.xar-archive", "pkg", ""},
    {"com.stuffit.archive.sit", "public.archive", "sit", "application/x-stuffit"},
    {"com.stuffit.archive.sitx", "public.archive", "sitx", ""},
    {"com.apple.binhex-archive", "public.archive", "hqx", "application/mac-binhex40"},
    {"public.disk-image", "public.data", "", ""},
    {"com.apple.disk-image-udif", "public.disk-image", "dmg", "application/x-apple-diskimage"},
    {"com.apple.disk-image-ndif", "public.disk-image", "img", "application/x-raw-disk-image"},
    {"com.apple.disk-image-sparse", "public.disk-image", "sparseimage", ""},
    {"com.apple.disk-image-sparsebundle", "public.disk-image com.apple.package", "sparsebundle", ""},
    {"public.iso-image", "public.disk-image", "iso", "application/x-cd-image"},
};

// Compression and packaging formats that the table names no identifier for; a MIME type that is
// one of these, or inherits one, is an archive.
const char *const kArchiveMimeTypes[] = {
    "application/zstd",         "application/x-lz4",      "application/x-lzip",
    "application/x-lzop",       "application/zlib",       "application/x-archive",
    "application/x-rpm",        "application/x-arj",      "application/x-lha",
    "application/x-ace",        "application/x-zoo",      "application/vnd.debian.binary-package",
    "application/x-alz",        "application/x-lrzip",    "application/vnd.ms-cab-compressed",
    "application/x-source-rpm", "application/x-stuffitx",
};

// Begins the identifier of an extension that neither the table nor the database knows, so an
// unknown foo1 gives dyn.foo1. conformsTo recognises such identifiers by this prefix alone.
const QLatin1String kDynamicPrefix("dyn.");
// Begins the identifier built from a MIME type that no declaration covers. The rest is the MIME
// name with its slash turned into a dot, which mimeTypeOfIdentifier can turn back.
const QLatin1String kMimePrefix("org.freedesktop.mime.");

// An empty text gives an empty list. Without SkipEmptyParts it would give one empty string, and
// declarations with no parents or extensions would then register an empty name.
QStringList splitList(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The fixed table, made once (function-local statics are safe against concurrent first calls).
struct TypeTable
{
    struct Entry
    {
        QString identifier;  // as declared
        QStringList parents; // lower case
        QStringList extensions;
        QString mimeType;        // first declared, canonical
        // Filled in by the second pass of the constructor, so that conformsTo needs one set lookup
        // instead of a walk.
        QSet<QString> ancestors; // lower case, the entry itself included
    };

    QHash<QString, Entry> entries;       // by lower-case identifier
    QHash<QString, QString> byExtension; // lower-case extension -> identifier
    // The values are keys into entries; lookUpExtension goes through the entry to get the declared
    // spelling.
    QHash<QString, QString> byMimeType;  // canonical MIME name -> lower-case identifier
    QSet<QString> archiveMimeTypes;

    // Two passes: the first enters all declarations, the second works out ancestors. Nothing
    // called from here may use table(), because its static is still being built at that time.
    TypeTable()
    {
        const QMimeDatabase database;
        for (const TypeDeclaration &declaration : kDeclarations) {
            Entry entry;
            entry.identifier = QString::fromLatin1(declaration.identifier);
            const QString key = entry.identifier.toLower();
            Q_ASSERT_X(!entries.contains(key), "DQTypeIdentifiers", "identifier declared twice");
            for (const QString &parent : splitList(declaration.conformsTo))
                entry.parents << parent.toLower();
            entry.extensions = splitList(declaration.extensions);
            for (const QString &extension : std::as_const(entry.extensions)) {
                Q_ASSERT_X(!byExtension.contains(extension), "DQTypeIdentifiers", "extension declared twice");
                // insert replaces an existing owner, so the table must name an extension in one
                // declaration only. The assertion above checks this in debug builds.
                byExtension.insert(extension, entry.identifier);
            }
            for (const QString &name : splitList(declaration.mimeTypes)) {
                // The database folds aliases to one name; declared names it does not know are
                // still kept, so an identifier answers its MIME type on any system.
                const QMimeType type = database.mimeTypeForName(name);
                const QString canonical = type.isValid() ? type.name() : name;
                // Only the first name is answered for the identifier. The others serve the way
                // back: application/xhtml+xml leads to public.html, but public.html answers
                // text/html.
                if (entry.mimeType.isEmpty())
                    entry.mimeType = canonical;
                // The first declaration to claim a MIME type keeps it. The check also covers two
                // names in one declaration that fold to the same canonical name.
                if (!byMimeType.contains(canonical))
                    byMimeType.insert(canonical, key);
            }
            entries.insert(key, entry);
        }
        // This has to wait until every entry is in: org.idpf.epub-container conforms to
        // public.zip-archive, which is declared much further down, and closure would stop at a
        // parent it cannot find yet. Writing through the iterator changes no key, so the loop
        // stays valid.
        for (auto it = entries.begin(); it != entries.end(); ++it)
            it->ancestors = closure(it.key());
        for (const char *name : kArchiveMimeTypes)
            archiveMimeTypes.insert(QString::fromLatin1(name));
    }

    // Collects key and everything reachable through its parents. For public.png that is
    // public.png, public.image, public.data, public.content and public.item. A key without an
    // entry gives a set of just itself.
    QSet<QString> closure(const QString &key) const
    {
        QSet<QString> seen{key};
        QStringList pending{key};
        while (!pending.isEmpty()) {
            const auto it = entries.constFind(pending.takeLast());
            if (it == entries.constEnd())
                continue;
            for (const QString &parent : it->parents) {
                Q_ASSERT_X(entries.contains(parent), "DQTypeIdentifiers", "conforms to an undeclared identifier");
                // Marking a name as seen before it is queued makes a parent reached by two paths
                // count once, and would also end the walk if declarations formed a circle.
                if (!seen.contains(parent)) {
                    seen.insert(parent);
                    pending << parent;
                }
            }
        }
        return seen;
    }
};

const TypeTable &table()
{
    static const TypeTable instance;
    return instance;
}

// Answers learned from the MIME database, remembered for the process: the database is asked at
// most once per extension and per identifier, whichever scan thread asks first.
class MimeFallback
{
public:
    // Answers an extension that the table does not list. Expects lower case, because the text is
    // the cache key as given. Failures are remembered too, as dynamic identifiers, so a folder
    // full of files with an odd extension does not query the database for each one.
    QString identifierForExtension(const QString &lowerExtension)
    {
        {
            std::shared_lock lock(m_lock);
            const auto it = m_byExtension.constFind(lowerExtension);
            // The copy is made before the shared lock goes; a later insert may move the hash's
            // contents and leave this iterator invalid.
            if (it != m_byExtension.constEnd())
                return *it;
        }
        // No lock is held during the database query, so other threads can go on reading the cache.
        // Two threads that miss together both run the query, and the second insert overwrites the
        // first.
        const QString identifier = lookUpExtension(lowerExtension);
        std::lock_guard lock(m_lock);
        m_byExtension.insert(lowerExtension, identifier);
        return identifier;
    }

    // The ancestors of a MIME-based identifier (lower case, itself included). Kept by the exact
    // spelling: MIME names are case-sensitive in the database, so a differently cased spelling
    // that fails to resolve must not hide the answer for the real one.
    QSet<QString> ancestors(const QString &identifier)
    {
        {
            std::shared_lock lock(m_lock);
            const auto it = m_ancestors.constFind(identifier);
            if (it != m_ancestors.constEnd())
                return *it;
        }
        // The identifier itself is there even if its MIME type does not resolve, in which case it
        // is the whole answer.
        QSet<QString> result{identifier.toLower()};
        const QMimeType type = mimeTypeOfIdentifier(identifier);
        if (type.isValid()) {
            // Parents come as lower-case keys, and each one's set already contains the parent and
            // all above it, so one level of union is enough. A key missing from the table would
            // add an empty set.
            for (const QString &parent : parentsOfMimeType(type))
                result.unite(table().entries.value(parent).ancestors);
        }
        std::lock_guard lock(m_lock);
        m_ancestors.insert(identifier, result);
        return result;
    }

    // Turns an identifier with the MIME prefix back into its type. Other identifiers, malformed
    // ones, names the database lacks and its default type all give an invalid type, which has an
    // empty name.
    static QMimeType mimeTypeOfIdentifier(const QString &identifier)
    {
        if (!identifier.startsWith(kMimePrefix, Qt::CaseInsensitive))
            return {};
        // "org.freedesktop.mime.image.x-foo" -> "image/x-foo": MIME families hold no dot, their
        // subtypes may ("application/vnd.ms-excel").
        QString name = identifier.mid(kMimePrefix.size());
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        // No dot means no subtype, and a dot in front means no family; neither can be a MIME name.
        if (dot <= 0)
            return {};
        name[dot] = QLatin1Char('/');
        const QMimeDatabase database;
        // The exact spelling goes first because some names hold capitals, such as
        // application/vnd.ms-word.document.macroEnabled.12; lower case is the second try, for
        // identifiers that were written in another case.
        QMimeType type = database.mimeTypeForName(name);
        if (!type.isValid())
            type = database.mimeTypeForName(name.toLower());
        // The default type is application/octet-stream, which says nothing about the content, so
        // it counts as not found.
        return type.isValid() && !type.isDefault() ? type : QMimeType();
    }

private:
    // Asks the database about a made-up file name, an x with the extension; no file is opened. The
    // answer is a declared identifier where the table knows the MIME type, else one made from the
    // MIME name, else a dynamic one.
    static QString lookUpExtension(const QString &lowerExtension)
    {
        const QString unknown = kDynamicPrefix + lowerExtension;
        // Neither character can be part of a file name, and a slash would make the made-up name a
        // path.
        if (lowerExtension.contains(QLatin1Char('/')) || lowerExtension.contains(QChar()))
            return unknown;
        const QMimeDatabase database;
        // A few globs of the database are case-sensitive ("*.Z"); asking in lower case first and
        // then in upper case keeps the answer independent of how a particular file spells it.
        QList<QMimeType> types = database.mimeTypesForFileName(QStringLiteral("x.") + lowerExtension);
        if (types.isEmpty())
            types = database.mimeTypesForFileName(QStringLiteral("x.") + lowerExtension.toUpper());
        if (types.isEmpty() || types.first().isDefault())
            return unknown;
        const QMimeType type = types.first();
        // A declared identifier wins over a MIME-based one: an extension the table lacks whose
        // type is image/jpeg gives public.jpeg, so it conforms to everything a .jpg file does.
        const QString known = table().byMimeType.value(type.name());
        if (!known.isEmpty())
            return table().entries.value(known).identifier;
        // For application/zstd this gives org.freedesktop.mime.application.zstd. The MIME name
        // keeps its case, which the exact lookup in mimeTypeOfIdentifier relies on.
        return kMimePrefix + QString(type.name()).replace(QLatin1Char('/'), QLatin1Char('.'));
    }

    // What a MIME type the table does not declare conforms to: the identifiers of its declared
    // ancestors, and the family its name or ancestry puts it in.
    static QSet<QString> parentsOfMimeType(const QMimeType &type)
    {
        const TypeTable &types = table();
        // The type's own name comes along with its ancestors, because the archive list can name
        // the type itself. application/zstd is matched this way and gets public.archive although
        // its family adds no parent.
        QStringList lineage{type.name()};
        lineage << type.allAncestors();
        QSet<QString> parents;
        bool archive = false;
        for (const QString &name : std::as_const(lineage)) {
            // A declared ancestor carries its whole line with it: a type that inherits
            // application/zip gains public.zip-archive and, through it, public.archive.
            const QString declared = types.byMimeType.value(name);
            if (!declared.isEmpty())
                parents.insert(declared);
            archive = archive || types.archiveMimeTypes.contains(name);
            // An application type that inherits text/plain is plain text as well, though the
            // family test below adds nothing for it.
            if (name == QLatin1String("text/plain"))
                parents.insert(QStringLiteral("public.plain-text"));
        }
        // The part before the slash, so image/x-foo gives image. Families other than these four,
        // application among them, rely on the lineage and on public.data alone. Video maps to
        // public.movie, which the table's film formats conform to, and not to public.video below
        // it.
        const QString family = type.name().section(QLatin1Char('/'), 0, 0);
        if (family == QLatin1String("text"))
            parents.insert(QStringLiteral("public.text"));
        else if (family == QLatin1String("image"))
            parents.insert(QStringLiteral("public.image"));
        else if (family == QLatin1String("audio"))
            parents.insert(QStringLiteral("public.audio"));
        else if (family == QLatin1String("video"))
            parents.insert(QStringLiteral("public.movie"));
        if (archive)
            parents.insert(QStringLiteral("public.archive"));
        // Added without a test, so that the set is not empty and each MIME-based identifier that
        // resolves conforms to public.data and public.item.
        parents.insert(QStringLiteral("public.data"));
        return parents;
    }

    // Not a QReadWriteLock, which a ThreadSanitizer build cannot see taken (Qt is not built with it).
    std::shared_mutex m_lock;
    QHash<QString, QString> m_byExtension;
    QHash<QString, QSet<QString>> m_ancestors;
};

// The one cache shared by all callers. Unlike the table it changes after it is built, so its
// stored answers are reached under its own lock.
MimeFallback &fallback()
{
    static MimeFallback instance;
    return instance;
}

// Everything the identifier conforms to, itself included, in lower case. A declared identifier is
// answered from the table without a lock, a MIME-based one from the cache, and any other conforms
// to itself only.
QSet<QString> ancestorsOf(const QString &identifier)
{
    const TypeTable &types = table();
    const auto it = types.entries.constFind(identifier.toLower());
    if (it != types.entries.constEnd())
        return it->ancestors;
    if (identifier.startsWith(kMimePrefix, Qt::CaseInsensitive))
        return fallback().ancestors(identifier);
    return {identifier.toLower()};
}

} // namespace

// The table goes before the database, so a listed extension has the same identifier whatever MIME
// data is installed: ts is public.mpeg-2-transport-stream. Expects the extension without its dot,
// as the table's keys have none. The result is not empty in any case.
QString DQTypeIdentifiers::preferredIdentifierForExtension(const QString &extension)
{
    const QString lower = extension.toLower();
    // No extension gives the bare prefix, which like other dynamic identifiers conforms only to
    // itself.
    if (lower.isEmpty())
        return kDynamicPrefix;
    const TypeTable &types = table();
    const auto it = types.byExtension.constFind(lower);
    if (it != types.byExtension.constEnd())
        return *it;
    return fallback().identifierForExtension(lower);
}

// Tests ancestry in one direction: public.png conforms to public.image, but public.image does not
// conform to public.png. The cheap answers come first, and ancestors are looked up only for two
// different, non-empty names of which the first is not dynamic.
bool DQTypeIdentifiers::conformsTo(const QString &identifier, const QString &parent)
{
    // Equality comes before all other tests, so an identifier conforms to itself even when it is
    // dynamic or declared nowhere. Two empty strings also count as equal.
    if (identifier.compare(parent, Qt::CaseInsensitive) == 0)
        return true;
    if (identifier.isEmpty() || parent.isEmpty())
        return false;
    // Dynamic identifiers conform to nothing but themselves; answer without building anything,
    // since node typing asks about them for every file of an unknown extension.
    if (identifier.startsWith(kDynamicPrefix, Qt::CaseInsensitive))
        return false;
    return ancestorsOf(identifier).contains(parent.toLower());
}

// Judges by the extension that DQPath finds in the path, so files with the same extension get the
// same identifier whatever they contain.
QString DQTypeIdentifiers::identifierForPath(const QString &path)
{
    return preferredIdentifierForExtension(DQPath::pathExtension(path));
}

// A declared identifier answers its first MIME type or, failing that, what the database says of
// its first extension. A MIME-based one answers the name it was made from, where the database
// knows it. Others, dynamic ones included, give an empty string.
QString DQTypeIdentifiers::mimeTypeForIdentifier(const QString &identifier)
{
    const TypeTable &types = table();
    const auto it = types.entries.constFind(identifier.toLower());
    if (it != types.entries.constEnd()) {
        // With neither a MIME type nor an extension, as for public.folder, there is nothing to ask
        // about, and the empty mimeType is the answer.
        if (!it->mimeType.isEmpty() || it->extensions.isEmpty())
            return it->mimeType;
        // MatchExtension restricts the database to the name, so no file called x.heic has to exist
        // when public.heic is asked about.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + it->extensions.first(),
                                                               QMimeDatabase::MatchExtension);
        // The database answers its default type when no pattern fits; that is reported as unknown.
        // public.data still answers application/octet-stream, because it declares that type and
        // has returned earlier.
        return type.isDefault() ? QString() : type.name();
    }
    return MimeFallback::mimeTypeOfIdentifier(identifier).name();
}

// The database's wording for the type, in the user's language where it has a translation. It goes
// by way of the MIME type, so identifiers without one have no description.
QString DQTypeIdentifiers::descriptionForIdentifier(const QString &identifier)
{
    const QString name = mimeTypeForIdentifier(identifier);
    if (name.isEmpty())
        return {};
    const QMimeType type = QMimeDatabase().mimeTypeForName(name);
    // A declared MIME name may be missing from this system's database; the table keeps it all the
    // same, so validity has to be tested here.
    return type.isValid() ? type.comment() : QString();
}
