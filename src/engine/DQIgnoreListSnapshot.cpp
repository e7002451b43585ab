#include "engine/DQIgnoreListSnapshot.h"

#include "engine/DQNodeTypeGenerator.h"
#include "platform/DQFileSystem.h"
#include "platform/DQLog.h"
#include "platform/DQPath.h"
#include "platform/DQStringFormat.h"

#include <QVariantMap>

#include <unicode/parseerr.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

namespace {

// ICU counts its time limit in steps of its match engine, each on the order of a millisecond. A
// path is short, so a sane expression ends far below this; a pathological one (nested repeats
// that backtrack exponentially) is cut off instead of holding up the walk.
constexpr int32_t matchTimeLimit = 50;

const QString timeMachineMarker = QStringLiteral("com.apple.timemachine.machineid.plist");

bool isEnabled(const QVariantMap &record)
{
    return record.value(QStringLiteral("Enabled")).toBool();
}

icu::UnicodeString toUnicodeString(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

bool isPhotoLibraryContentFolder(const QString &name)
{
    return name == QLatin1String("Masters") || name == QLatin1String("Previews") || name == QLatin1String("Modified") ||
           name == QLatin1String("Originals");
}

QString listDescription(const QStringList &list)
{
    return QStringLiteral("(") + list.join(QStringLiteral(", ")) + QStringLiteral(")");
}

} // namespace

struct DQIgnoreListSnapshot::Expression
{
    QString pattern;
    std::unique_ptr<icu::RegexPattern> compiled;
};

DQIgnoreListSnapshot::DQIgnoreListSnapshot(const Sources &sources, const QStringList &rootPaths)
    : m_bundleFiles(sources.bundleFiles)
    , m_unremovableExtentions(sources.unremovableExtentions)
    , m_unremovableFolders(sources.unremovableFolders)
    , m_userLibraryPathLowercase(sources.userLibraryPathLowercase)
{
    for (const QVariant &value : sources.excludeExtentionsGroups) {
        const QVariantMap group = value.toMap();
        if (!isEnabled(group))
            continue;
        for (const QVariant &extension : group.value(QStringLiteral("Extentions")).toList())
            m_currentExtentionsToExclude.append(extension.toString());
    }

    // File entries may be written with "~" just like folder entries; left unexpanded they would
    // never match a real path.
    for (const QVariant &value : sources.excludeFilesList) {
        const QVariantMap record = value.toMap();
        if (!isEnabled(record))
            continue;
        const QString path = record.value(QStringLiteral("Value")).toString();
        if (!path.isEmpty())
            m_currentPathsToExclude.append(DQPath::expandingTilde(path).toLower());
    }

    for (const QString &name : sources.fileNames)
        m_currentFilesToExclude.append(name.toLower());

    for (const QString &root : rootPaths)
        addExcludePathWithRoot(root, sources);

    // One compilation per scan: a bad expression is reported here once, not for every path.
    if (!sources.regexPattern.isEmpty()) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError{};
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            toUnicodeString(sources.regexPattern), UREGEX_CASE_INSENSITIVE, parseError, status));
        if (U_FAILURE(status) || !compiled) {
            DQLog::format(
                QStringLiteral("Failed to create regular exp from string %@ with error %@"), sources.regexPattern,
                QStringLiteral("%1 at offset %2").arg(QString::fromLatin1(u_errorName(status))).arg(parseError.offset));
        } else {
            auto expression = std::make_unique<Expression>();
            expression->pattern = sources.regexPattern;
            expression->compiled = std::move(compiled);
            m_expression = std::move(expression);
        }
    }
}

DQIgnoreListSnapshot::~DQIgnoreListSnapshot() = default;

namespace {
bool looksLikeSystemRoot(const QString &volume)
{
    if (volume == QLatin1String("/"))
        return true;
    return DQFileSystem::isDirectory(DQPath::appendingPathComponent(volume, QStringLiteral("etc")),
                                     DQFileSystem::Links::DoNotFollow) &&
           DQFileSystem::isDirectory(DQPath::appendingPathComponent(volume, QStringLiteral("usr")),
                                     DQFileSystem::Links::DoNotFollow);
}
} // namespace

void DQIgnoreListSnapshot::appendPathToExclude(const QString &lowerCasePath, bool isSystemPath)
{
    if (isSystemPath)
        m_currentSystemPathsIndices.append(m_currentPathsToExclude.size());
    m_currentPathsToExclude.append(lowerCasePath);
}

void DQIgnoreListSnapshot::addExcludePathWithRoot(const QString &rootPath, const Sources &sources)
{
    if (rootPath.isEmpty())
        return;
    const QString root = rootPath.toLower();
    // Plain text prefixes on purpose: the root "/procs" keeps "/proc", which then matches nothing
    // inside it, because the walk's test compares whole components.
    const auto concernsRoot = [&root](const QString &path) { return path.startsWith(root) || root.startsWith(path); };

    QString volume = sources.volumePathForPath ? sources.volumePathForPath(rootPath) : QString();
    // System folders are repeated under another volume's root only when that volume holds a
    // system of its own (an old root file system mounted for rescue). Linux system folder names
    // are common words: repeating them under every mount point would refuse a data volume's
    // "/home/dev" as a system location.
    if (volume.isEmpty() || !looksLikeSystemRoot(volume))
        volume = QStringLiteral("/");

    for (const QString &systemPath : sources.systemPaths) {
        if (systemPath.isEmpty())
            continue;
        // A location in the home folder is one place on one volume; repeating it under every
        // volume's root would name folders that do not exist.
        const QString path = systemPath.startsWith(QLatin1Char('~'))
                                 ? DQPath::expandingTilde(systemPath).toLower()
                                 : DQPath::appendingPathComponent(volume, systemPath).toLower();
        if (m_currentPathsToExclude.contains(path))
            continue;
        if (concernsRoot(path))
            appendPathToExclude(path, true);
    }

    for (const QVariant &value : sources.excludePathsList) {
        const QVariantMap record = value.toMap();
        if (!isEnabled(record))
            continue;
        const QString written = record.value(QStringLiteral("Value")).toString();
        if (written.isEmpty())
            continue;
        const QString path = DQPath::expandingTilde(written).toLower();
        if (m_currentPathsToExclude.contains(path))
            continue;
        if (concernsRoot(path))
            appendPathToExclude(path, false);
    }
}

DQScanForbiddenReason DQIgnoreListSnapshot::isPathForbiddenToScan(const QString &path, int rootType,
                                                                  bool ignoreLibrary) const
{
    if (DQNodeTypeGenerator::isIPhotoLibFileType(rootType) &&
        !isPhotoLibraryContentFolder(DQPath::lastPathComponent(path)))
        return DQScanForbiddenReasonSystemLocation;

    // The marker is looked up as the path is written: lower-casing it first would miss it on a
    // case-sensitive file system.
    if (DQFileSystem::exists(DQPath::appendingPathComponent(path, timeMachineMarker), DQFileSystem::Links::Follow))
        return DQScanForbiddenReasonTimeMachineBackup;

    const QString lowerPath = path.toLower();
    const QString name = DQPath::lastPathComponent(lowerPath);
    const QString extension = DQPath::pathExtension(name);
    const QString baseName = extension.isEmpty() ? name : DQPath::deletingPathExtension(name);
    if (baseName.startsWith(QLatin1Char('.')))
        return DQScanForbiddenReasonHiddenName;

    if (!extension.isEmpty() && (m_currentFilesToExclude.contains(baseName) || m_currentFilesToExclude.contains(name)))
        return DQScanForbiddenReasonExcludedFileName;

    for (qsizetype i = 0; i < m_currentPathsToExclude.size(); ++i) {
        const QString &excluded = m_currentPathsToExclude.at(i);
        if (ignoreLibrary && excluded == m_userLibraryPathLowercase)
            continue;
        if (DQPath::isSubpath(lowerPath, excluded))
            return m_currentSystemPathsIndices.contains(i) ? DQScanForbiddenReasonSystemLocation
                                                           : DQScanForbiddenReasonUserExcludedPath;
    }

    if (!extension.isEmpty() && m_currentExtentionsToExclude.contains(extension))
        return DQScanForbiddenReasonExcludedExtension;

    if (matchesAdditionalRegex(lowerPath))
        return DQScanForbiddenReasonExpressionMatch;

    return DQScanForbiddenReasonAllowed;
}

bool DQIgnoreListSnapshot::hasAdditionalRegex() const
{
    return m_expression != nullptr;
}

bool DQIgnoreListSnapshot::matchesAdditionalRegex(const QString &lowerCasePath) const
{
    if (!m_expression)
        return false;
    const icu::UnicodeString input = toUnicodeString(lowerCasePath);
    UErrorCode status = U_ZERO_ERROR;
    // A matcher holds its own match state, so each question gets its own and the shared compiled
    // pattern stays untouched; that keeps the snapshot safe to ask from several threads.
    std::unique_ptr<icu::RegexMatcher> matcher(m_expression->compiled->matcher(input, status));
    if (U_FAILURE(status) || !matcher)
        return false;
    matcher->setTimeLimit(matchTimeLimit, status);
    const bool found = matcher->find(0, status);
    if (status == U_REGEX_TIME_OUT) {
        if (!m_timeOutLogged.exchange(true))
            DQLog::format(QStringLiteral("The exclusion expression %@ took too long on %@; such paths are not "
                                         "excluded by it (further time-outs in this scan are not logged)"),
                          m_expression->pattern, lowerCasePath);
        return false;
    }
    return U_SUCCESS(status) && found;
}

bool DQIgnoreListSnapshot::isPathContentHidden(const QString &path, int *type) const
{
    const int nodeType = DQNodeTypeGenerator::sharedGenerator().nodeTypeOfFolder(path);
    if (type)
        *type = nodeType;
    switch (nodeType) {
    case DQNodeTypePackage:
    case DQNodeTypeApplication:
    case DQNodeTypeDocumentPackage:
    case DQNodeTypeMoviePackage:
        return true;
    case DQNodeTypePlainFolder:
        break;
    default:
        return false;
    }
    if (path.contains(QLatin1String("/Applications/Adobe")))
        return true;
    for (const QString &bundleFile : m_bundleFiles) {
        if (!bundleFile.isEmpty() &&
            DQFileSystem::exists(DQPath::appendingPathComponent(path, bundleFile), DQFileSystem::Links::Follow))
            return true;
    }
    return false;
}

bool DQIgnoreListSnapshot::isPathContentForbiddenToRemove(const QString &path) const
{
    const QString extension = DQPath::pathExtension(path);
    return !extension.isEmpty() && m_unremovableExtentions.contains(extension);
}

bool DQIgnoreListSnapshot::isFolderForbiddenToRemove(const QString &path) const
{
    return m_unremovableFolders.contains(path);
}

QString DQIgnoreListSnapshot::description() const
{
    return DQStringFormat::format(
        QStringLiteral("currentExtentionsToExclude %@ \n currentPathsToExclude %@ \n currentFilesToExclude %@"),
        {listDescription(m_currentExtentionsToExclude), listDescription(m_currentPathsToExclude),
         listDescription(m_currentFilesToExclude)});
}
