#include "engine/DQNodeTypeGenerator.h"

#include "engine/DQFolderListing.h"
#include "engine/DQHomePaths.h"
#include "engine/services/BRVersionComparator.h"
#include "platform/DQApplications.h"
#include "platform/DQFileSystem.h"
#include "platform/DQItemInfo.h"
#include "platform/DQPath.h"
#include "platform/DQPropertyList.h"
#include "platform/DQTypeIdentifiers.h"
#include "platform/DQUserAccount.h"
#include "platform/DQUserDefaults.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <array>
#include <initializer_list>
#include <shared_mutex>

namespace {

const QString kNone = QStringLiteral("none");

// Extension expressions for types the identifier table may not know. Compiled once and shared
// by every thread; optimize() compiles them up front so matching only reads them.
struct Expressions
{
    QRegularExpression music{QStringLiteral("^(ogg$)|^(flac$)|^(aac$)|^(mmf$)")};
    QRegularExpression movie{QStringLiteral("^(rmvb$)|^(mkv$)|^(vob$)|^(swf$)")};
    QRegularExpression picture{QStringLiteral("^(dib$)|^(rle$)|^(pcx$)|^(tpic$)|^(jfif$)|^(eps$)|^(cgm$)")};
    QRegularExpression document{QStringLiteral("^(odt$)|^(djvu$)|^(docset$)|^(eml$)")};
    QRegularExpression archive{
        QStringLiteral("^(pkg$)|^(iso$)|^(dmg$)|^(ccd$)|^(rar$)|^(7z$)|^(arc$)|^(bz$)|^(bz2$)|"
                       "^(bzip$)|^(bzip2$)|^(gz$)|^(gzi$)|^(gzip$)|^(tar$)|^(taz$)|^(zip$)|^(zz$)")};
    QRegularExpression moviePackage{QStringLiteral("^(screenflow$)|^(rcproject$)")};
    QRegularExpression photoLibraryPath{QStringLiteral("(\\.photolibrary$)")};
    QRegularExpression apertureLibraryPath{QStringLiteral("(\\.aplibrary$)|(\\.approject)")};

    Expressions()
    {
        for (QRegularExpression *expression :
             {&music, &movie, &picture, &document, &archive, &moviePackage, &photoLibraryPath, &apertureLibraryPath})
            expression->optimize();
    }
};

const Expressions &expressions()
{
    static const Expressions shared;
    return shared;
}

// The extension counts only when the match covers all of it: "$" also matches before a final
// newline, which must not make "ogg\n" an audio extension.
bool matchesWhole(const QRegularExpression &expression, const QString &extension)
{
    const QRegularExpressionMatch match = expression.match(extension);
    return match.hasMatch() && match.capturedStart(0) == 0 && match.capturedLength(0) == extension.size();
}

struct ExpressionRule
{
    const QRegularExpression *expression;
    DQNodeType type;
};

// The type of the first rule whose expression matches the whole extension; unknown when none does.
DQNodeType firstWholeMatch(const QString &extension, std::initializer_list<ExpressionRule> rules)
{
    for (const ExpressionRule &rule : rules) {
        if (matchesWhole(*rule.expression, extension))
            return rule.type;
    }
    return DQNodeTypeUnknown;
}

// A copy with its own data. The stored paths hand out and take in only such copies, so their
// string data is never reference-counted outside the lock: the count lives in Qt's library, where
// a thread sanitizer cannot see it, and shared strings would make every run report races.
QString unshared(const QString &text)
{
    return QString(text.constData(), text.size());
}

bool matchesIn(const QRegularExpression &expression, const QString &path)
{
    // PCRE refuses a subject holding a lone surrogate, and so an escaped byte anywhere in the path
    // would fail every match; U+FFFD in its place keeps the match as it would be.
    return expression.match(DQPath::displayForm(path)).hasMatch();
}

bool conformsToAny(const QString &identifier, std::initializer_list<const char *> parents)
{
    for (const char *parent : parents) {
        if (DQTypeIdentifiers::conformsTo(identifier, QString::fromLatin1(parent)))
            return true;
    }
    return false;
}

// A regular file directly inside the folder; a symbolic link does not count, so a link
// pointing out of the folder cannot make it a music library.
bool holdsRegularFile(const QString &folder, const DQFolderListing *listing, const char *name)
{
    if (listing)
        return listing->holdsRegularFile(name, false);
    return DQFileSystem::isRegularFile(folder + QLatin1Char('/') + QLatin1String(name),
                                       DQFileSystem::Links::DoNotFollow);
}

// True when the installed application's version is known and newer than the tested one. An
// application that states no version gives no reason to distrust the library.
bool isNewerThanTested(const QString &applicationPath, const QString &testedVersion)
{
    if (applicationPath.isEmpty())
        return false;
    const QString version = DQApplications::bundleVersionOfApplication(applicationPath);
    return !version.isEmpty() &&
           BRVersionComparator::compareVersion(version, testedVersion) == BRVersionComparator::OrderedDescending;
}

QString stringDefault(const char *key, const char *fallback)
{
    const QString value = DQUserDefaults::standard().stringForKey(QString::fromLatin1(key));
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

DQNodeTypeGenerator &DQNodeTypeGenerator::sharedGenerator()
{
    static DQNodeTypeGenerator shared;
    return shared;
}

void DQNodeTypeGenerator::prepareGenerator()
{
    const std::lock_guard lock(m_mutex);
    m_currentIPhotoLibPath.reset();
    m_currentITunesLibPath.reset();
}

void DQNodeTypeGenerator::getCurrentLibsFromPrefs()
{
    store(readCurrentLibsFromPrefs());
}

DQNodeTypeGenerator::CurrentLibs DQNodeTypeGenerator::currentLibs()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_currentIPhotoLibPath && m_currentITunesLibPath)
            return {unshared(*m_currentIPhotoLibPath), unshared(*m_currentITunesLibPath)};
    }
    // The property list is read outside the lock; threads that race here read the same file and
    // store the same answer.
    const CurrentLibs libs = readCurrentLibsFromPrefs();
    store(libs);
    return libs;
}

void DQNodeTypeGenerator::store(const CurrentLibs &libs)
{
    const std::lock_guard lock(m_mutex);
    m_currentIPhotoLibPath = unshared(libs.iPhoto);
    m_currentITunesLibPath = unshared(libs.iTunes);
}

QString DQNodeTypeGenerator::currentIPhotoLibPath()
{
    return currentLibs().iPhoto;
}

QString DQNodeTypeGenerator::currentITunesLibPath()
{
    return currentLibs().iTunes;
}

DQNodeTypeGenerator::CurrentLibs DQNodeTypeGenerator::readCurrentLibsFromPrefs() const
{
    const QString relative = QStringLiteral("/Library/Preferences/com.apple.iApps.plist");
    const QStringList candidates = {
        DQUserAccount::processHomeDirectory() + relative,
        DQHomePaths::realHomeDirectory() + relative,
        DQHomePaths::containerDataPathForBundleIdentifier(QStringLiteral("com.apple.iApps")) + relative,
    };
    QVariantMap prefs;
    for (const QString &candidate : candidates) {
        const QVariant value = DQPropertyList::readFile(candidate);
        if (value.typeId() == QMetaType::QVariantMap) {
            prefs = value.toMap();
            break;
        }
    }
    return {libraryFolderFromRecentDatabases(prefs.value(QStringLiteral("iPhotoRecentDatabases"))),
            libraryFolderFromRecentDatabases(prefs.value(QStringLiteral("iTunesRecentDatabases")))};
}

QString DQNodeTypeGenerator::libraryFolderFromRecentDatabases(const QVariant &recentDatabases)
{
    if (recentDatabases.typeId() != QMetaType::QVariantList)
        return kNone;
    const QVariantList entries = recentDatabases.toList();
    if (entries.isEmpty() || entries.first().typeId() != QMetaType::QString)
        return kNone;

    // The list comes from another application's file: only a local file URL (or a bare absolute
    // path) names a library; anything else names none. iTunes writes "file://localhost/...", so
    // that host counts as local.
    // The path's escapes are the name's bytes, read as a scanned name is read, so that the library
    // compares equal to the folder the scan finds.
    QUrl url(entries.first().toString());
    if (url.scheme().isEmpty())
        url.setScheme(QStringLiteral("file"));
    const QString databasePath = DQPath::fromFileURL(url);
    if (!databasePath.startsWith(QLatin1Char('/')))
        return kNone;
    return DQPath::deletingLastPathComponent(databasePath);
}

QString DQNodeTypeGenerator::maxiPhotoTested() const
{
    return stringDefault("iPhotoCompatibleVersion", "910.42");
}

QString DQNodeTypeGenerator::maxiTunesTested() const
{
    return stringDefault("iTunesCompatibleVersion", "12.4.1.6");
}

DQNodeType DQNodeTypeGenerator::nodeTypeOfFile(const QString &path) const
{
    // A file's type depends on its extension alone, and a scan asks for the same few extensions
    // hundreds of thousands of times, so the answers are kept per extension, exactly as spelled:
    // the expression rules are case-sensitive.
    return rememberedTypeOf(DQPath::pathExtension(path));
}

DQNodeType DQNodeTypeGenerator::nodeTypeOfFileExtension(QLatin1StringView extension) const
{
    return rememberedTypeOf(extension);
}

template<typename Extension>
DQNodeType DQNodeTypeGenerator::rememberedTypeOf(const Extension &extension)
{
    // In front of the shared table, each thread remembers its last few answers: a folder's files
    // mostly share a handful of extensions, and the table's lock, taken by every reader thread for
    // every file, is a cache line they would all fight over. The answers never change, so a
    // remembered one is always right.
    struct Remembered
    {
        QString extension;
        DQNodeType type = DQNodeTypeUnknown;
    };
    static constexpr size_t rememberedCount = 4;
    thread_local std::array<Remembered, rememberedCount> remembered;
    thread_local size_t nextToForget = 0;
    thread_local size_t filled = 0;
    for (size_t i = 0; i < filled; ++i) {
        if (remembered[i].extension == extension)
            return remembered[i].type;
    }
    QString spelled(extension);
    const DQNodeType type = typeInSharedTable(spelled);
    remembered[nextToForget] = {std::move(spelled), type};
    nextToForget = (nextToForget + 1) % rememberedCount;
    if (filled < rememberedCount)
        ++filled;
    return type;
}

DQNodeType DQNodeTypeGenerator::typeInSharedTable(const QString &extension)
{
    static std::shared_mutex lock;
    static QHash<QString, DQNodeType> byExtension;
    {
        std::shared_lock reading(lock);
        const auto it = byExtension.constFind(extension);
        if (it != byExtension.constEnd())
            return *it;
    }
    const DQNodeType type = nodeTypeOfExtension(extension);
    std::unique_lock writing(lock);
    // Bounded: a tree of made-up extensions must not grow the table without end.
    if (byExtension.size() >= 4096)
        byExtension.clear();
    byExtension.insert(extension, type);
    return type;
}

DQNodeType DQNodeTypeGenerator::nodeTypeOfExtension(const QString &extension)
{
    const QString t = DQTypeIdentifiers::preferredIdentifierForExtension(extension);

    if (conformsToAny(t, {"public.text", "com.adobe.pdf", "public.composite-content", "public.presentation",
                          "com.microsoft.word.doc", "com.microsoft.excel.xls", "com.apple.iwork.pages.pages",
                          "com.apple.iwork.numbers.numbers", "com.apple.iwork.keynote.key"}))
        return DQNodeTypeDocument;
    if (conformsToAny(t, {"public.image", "public.dib", "public.rle", "public.pcx", "public.tpic", "public.jfif",
                          "public.eps", "public.cgm"}))
        return DQNodeTypePicture;
    if (conformsToAny(t, {"public.movie", "public.rmvb", "public.mkv", "public.vob", "public.swf"}))
        return DQNodeTypeMovie;
    if (conformsToAny(t, {"public.audio", "public.ogg", "public.flac", "public.aac", "public.mmf"}))
        return DQNodeTypeMusic;
    if (conformsToAny(t, {"public.archive", "public.disk-image"}))
        return DQNodeTypeArchive;

    if (!extension.isEmpty()) {
        const Expressions &e = expressions();
        const DQNodeType byExpression = firstWholeMatch(extension, {{&e.music, DQNodeTypeMusic},
                                                                    {&e.movie, DQNodeTypeMovie},
                                                                    {&e.picture, DQNodeTypePicture},
                                                                    {&e.document, DQNodeTypeDocument},
                                                                    {&e.archive, DQNodeTypeArchive}});
        if (byExpression != DQNodeTypeUnknown)
            return byExpression;
    }

    if (conformsToAny(t, {"public.data", "public.content"}))
        return DQNodeTypeOtherData;
    return DQNodeTypeUnknown;
}

DQNodeType DQNodeTypeGenerator::nodeTypeOfFolder(const QString &path, const DQFolderListing *listing,
                                                 const struct stat *status)
{
    const Expressions &e = expressions();
    const QString extension = DQPath::pathExtension(path);
    if (!extension.isEmpty()) {
        if (extension == QLatin1String("lpdf") || extension == QLatin1String("rtfd"))
            return DQNodeTypeDocumentPackage;
        const DQNodeType byExpression = firstWholeMatch(extension, {{&e.document, DQNodeTypeDocument},
                                                                    {&e.archive, DQNodeTypeArchive},
                                                                    {&e.moviePackage, DQNodeTypeMoviePackage}});
        if (byExpression != DQNodeTypeUnknown)
            return byExpression;
    }

    const DQItemInfo::Info info = status ? DQItemInfo::itemInfo(path, *status) : DQItemInfo::itemInfo(path);
    if (!info.ok)
        return DQNodeTypePlainFolder;
    if (info.fileType == QLatin1String("APPL"))
        return DQNodeTypeApplication;
    if (info.fileType == QLatin1String("iPlb") || (info.isPackage && matchesIn(e.photoLibraryPath, path)))
        return photoLibraryType(path);
    if (info.fileType == QLatin1String("PBLb"))
        return DQNodeTypePhotoBoothLibrary;
    if (info.isPackage)
        return matchesIn(e.apertureLibraryPath, path) ? DQNodeTypeApertureLibrary : DQNodeTypePackage;
    if (holdsRegularFile(path, listing, "iTunes Library.xml") ||
        holdsRegularFile(path, listing, "iTunes Music Library.xml"))
        return musicLibraryType(path);
    return DQNodeTypePlainFolder;
}

DQNodeType DQNodeTypeGenerator::photoLibraryType(const QString &path)
{
    if (isNewerThanTested(DQApplications::applicationToOpenPath(path), maxiPhotoTested()))
        return DQNodeTypeNewerIPhotoLibrary;
    return currentIPhotoLibPath() == path ? DQNodeTypeCurrentIPhotoLibrary : DQNodeTypeIPhotoLibrary;
}

DQNodeType DQNodeTypeGenerator::musicLibraryType(const QString &path)
{
    const QString iTunes = DQApplications::pathForApplicationWithIdentifier(QStringLiteral("com.apple.itunes"));
    if (isNewerThanTested(iTunes, maxiTunesTested()))
        return DQNodeTypeNewerITunesLibrary;
    return currentITunesLibPath() == path ? DQNodeTypeCurrentITunesLibrary : DQNodeTypeITunesLibrary;
}
