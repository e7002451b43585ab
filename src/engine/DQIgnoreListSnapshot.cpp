#include "engine/DQIgnoreListSnapshot.h"

#include "engine/DQFolderListing.h"
#include "engine/DQNodeTypeGenerator.h"
#include "platform/DQFileSystem.h"
#include "platform/DQLog.h"
#include "platform/DQPath.h"
#include "platform/DQStringFormat.h"

#include <QVariantMap>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <unicode/parseerr.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>
#include <vector>

namespace {

// ICU counts its time limit in steps of its match engine, each on the order of a millisecond. A
// path is short, so a sane expression ends far below this; a pathological one (nested repeats
// that backtrack exponentially) is cut off instead of holding up the walk.
constexpr int32_t matchTimeLimit = 50;

const char timeMachineMarkerName[] = "com.apple.timemachine.machineid.plist";
const QString timeMachineMarker = QString::fromLatin1(timeMachineMarkerName);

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

// As a path is compared to a folder that holds it: "/" stays.
QString withoutTrailingSlashes(const QString &path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    return path.left(end);
}

QString listDescription(const QStringList &list)
{
    return QStringLiteral("(") + list.join(QStringLiteral(", ")) + QStringLiteral(")");
}

} // namespace

namespace {

bool isLiteralCharacter(QChar c)
{
    // ASCII only: letters and digits, and punctuation that is no operator of the expression syntax.
    if (c.unicode() >= 0x80)
        return false;
    const char ascii = char(c.unicode());
    if (ascii == 0)
        return false;
    return std::isalnum(static_cast<unsigned char>(ascii)) || std::strchr("/-_ ,:;=!@%&'\"<>~`", ascii) != nullptr;
}

bool isQuantifier(QChar c)
{
    return c == QLatin1Char('*') || c == QLatin1Char('+') || c == QLatin1Char('?') || c == QLatin1Char('{');
}

// Reads the alternatives from pattern[at] up to the end or the ')' that closes the group begun
// before at, and adds to literals the text each alternative must begin with; false when some
// alternative may begin otherwise (or the syntax is beyond this reading). at ends on that ')'.
bool readLeadingLiterals(const QString &pattern, qsizetype &at, std::vector<QString> &literals)
{
    QString current;
    bool collecting = true;  // still at the literal text that begins the alternative
    bool hasLiteral = false; // the alternative's beginning is known: current, or the group's literals
    int depth = 0;
    int classDepth = 0;
    const auto endAlternative = [&] {
        if (!hasLiteral && current.isEmpty())
            return false;
        if (!current.isEmpty())
            literals.push_back(current.toLower());
        current.clear();
        collecting = true;
        hasLiteral = false;
        return true;
    };
    for (; at < pattern.size(); ++at) {
        const QChar c = pattern.at(at);
        if (c == QLatin1Char('\\')) {
            if (at + 1 >= pattern.size())
                return false;
            const QChar next = pattern.at(++at);
            if (classDepth > 0 || depth > 0)
                continue;
            // An escaped punctuation character stands for itself; an escaped letter or digit is a
            // class, an anchor, a back reference or a quoting.
            const bool literal = next.unicode() < 0x80 && !next.isLetterOrNumber();
            if (collecting && literal && !hasLiteral) {
                if (at + 1 < pattern.size() && isQuantifier(pattern.at(at + 1))) {
                    collecting = false;
                    continue;
                }
                current.append(next);
                continue;
            }
            collecting = false;
            continue;
        }
        if (classDepth > 0) {
            if (c == QLatin1Char('['))
                ++classDepth;
            else if (c == QLatin1Char(']'))
                --classDepth;
            continue;
        }
        if (c == QLatin1Char('[')) {
            ++classDepth;
            collecting = false;
            continue;
        }
        if (c == QLatin1Char('(')) {
            // Flags and special groups may change what the rest means.
            if (at + 1 < pattern.size() && pattern.at(at + 1) == QLatin1Char('?'))
                return false;
            if (depth == 0 && collecting && current.isEmpty() && !hasLiteral) {
                // A group at the very beginning: its own alternatives' beginnings, unless it may
                // be left out or repeated.
                std::vector<QString> inner;
                ++at;
                if (!readLeadingLiterals(pattern, at, inner) || at >= pattern.size())
                    return false;
                if (at + 1 < pattern.size() && isQuantifier(pattern.at(at + 1)))
                    return false;
                literals.insert(literals.end(), inner.begin(), inner.end());
                hasLiteral = true;
                collecting = false;
                continue;
            }
            ++depth;
            collecting = false;
            continue;
        }
        if (c == QLatin1Char(')')) {
            if (depth == 0)
                return endAlternative(); // the group this call reads ends here
            --depth;
            continue;
        }
        if (depth > 0)
            continue;
        if (c == QLatin1Char('|')) {
            if (!endAlternative())
                return false;
            continue;
        }
        if (!collecting || hasLiteral)
            continue;
        if (isLiteralCharacter(c) && !(at + 1 < pattern.size() && isQuantifier(pattern.at(at + 1)))) {
            current.append(c);
            continue;
        }
        collecting = false;
    }
    return classDepth == 0 && depth == 0 && endAlternative();
}

// Texts one of which every match contains (each alternative of the expression begins with one),
// lower-cased ASCII; none when the expression is beyond this reading.
std::optional<std::vector<QString>> requiredLiterals(const QString &pattern)
{
    std::vector<QString> literals;
    qsizetype at = 0;
    if (!readLeadingLiterals(pattern, at, literals) || at < pattern.size())
        return std::nullopt;
    return literals;
}

bool isAscii(const QString &text)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
    return std::all_of(units, units + text.size(), [](char16_t unit) { return unit < 0x80; });
}

std::atomic<quint64> s_expressionSerial{0};

} // namespace

struct DQIgnoreListSnapshot::Expression
{
    QString pattern;
    std::unique_ptr<icu::RegexPattern> compiled;
    // Texts a match needs, for a path whose characters are all ASCII: there the expression's
    // case-insensitive matching means plain ASCII case, and a lower-cased path without any of
    // them cannot match. None: every path goes to the expression.
    std::optional<std::vector<QString>> literals;
    // Tells this expression's matchers from those of an earlier one made at the same address.
    quint64 serial = 0;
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
            expression->literals = requiredLiterals(sources.regexPattern);
            expression->serial = ++s_expressionSerial;
            m_expression = std::move(expression);
        }
    }

    for (const QString &bundleFile : m_bundleFiles) {
        const QByteArray native = DQPath::toNative(bundleFile);
        m_nativeBundleFiles.emplace_back(native.constData(), size_t(native.size()));
    }
    for (const QString &excluded : std::as_const(m_currentPathsToExclude))
        m_trimmedPathsToExclude.append(withoutTrailingSlashes(excluded));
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
    return isEntryForbiddenToScan(path, nullptr, true, rootType, ignoreLibrary);
}

namespace {

// The parts of a lower-cased name the rules look at, read as DQPath reads a name: the extension
// follows the last dot, when a character other than a dot comes before it.
struct NameParts
{
    explicit NameParts(QStringView lowerCaseName) : name(lowerCaseName)
    {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        bool stemHasName = false;
        for (qsizetype i = 0; i < dot && !stemHasName; ++i)
            stemHasName = name.at(i) != QLatin1Char('.');
        if (stemHasName)
            extension = name.mid(dot + 1);
        baseName = extension.isEmpty() ? name : name.left(dot);
    }
    QStringView name;
    QStringView extension;
    QStringView baseName;
};

} // namespace

DQIgnoreListSnapshot::FolderContext DQIgnoreListSnapshot::folderContext(QString lowerCasePath, qsizetype pathLength,
                                                                        bool ignoreLibrary) const
{
    FolderContext context;
    context.holdingExclusion = firstHoldingExclusion(lowerCasePath, ignoreLibrary);
    context.lowerCasePath = std::move(lowerCasePath);
    context.pathLength = pathLength;
    context.prepared = true;
    context.ignoreLibrary = ignoreLibrary;
    context.pretestDecided = preparePretest(context.lowerCasePath, &context.expressionNameStarts);
    return context;
}

qsizetype DQIgnoreListSnapshot::firstHoldingExclusion(const QString &lowerCasePath, bool ignoreLibrary) const
{
    for (qsizetype i = 0; i < m_currentPathsToExclude.size(); ++i) {
        const QString &excluded = m_currentPathsToExclude.at(i);
        if (ignoreLibrary && excluded == m_userLibraryPathLowercase)
            continue;
        if (DQPath::isSubpath(lowerCasePath, excluded))
            return i;
    }
    return -1;
}

DQScanForbiddenReason DQIgnoreListSnapshot::exclusionReason(qsizetype index) const
{
    return m_currentSystemPathsIndices.contains(index) ? DQScanForbiddenReasonSystemLocation
                                                       : DQScanForbiddenReasonUserExcludedPath;
}

DQScanForbiddenReason DQIgnoreListSnapshot::isEntryForbiddenToScan(const QString &path, const FolderContext *folder,
                                                                   bool isFolder, int rootType, bool ignoreLibrary,
                                                                   QString *lowerCasePath,
                                                                   const DQFolderListing *listing) const
{
    if (DQNodeTypeGenerator::isIPhotoLibFileType(rootType) &&
        !isPhotoLibraryContentFolder(DQPath::lastPathComponent(path)))
        return DQScanForbiddenReasonSystemLocation;

    // The marker is looked up as the path is written: lower-casing it first would miss it on a
    // case-sensitive file system. Nothing lies inside a file.
    if (isFolder && (listing ? listing->exists(timeMachineMarkerName, true)
                             : DQFileSystem::exists(DQPath::appendingPathComponent(path, timeMachineMarker),
                                                    DQFileSystem::Links::Follow)))
        return DQScanForbiddenReasonTimeMachineBackup;

    // Lower-casing goes character by character, without context, so the folder's lower-cased
    // path followed by the rest lower-cased is the whole path lower-cased.
    QString lowerPath;
    if (folder && folder->pathLength <= path.size()) {
        lowerPath.reserve(folder->lowerCasePath.size() + path.size() - folder->pathLength);
        lowerPath.append(folder->lowerCasePath);
        lowerPath.append(QStringView(path).mid(folder->pathLength).toString().toLower());
    } else {
        lowerPath = path.toLower();
    }
    if (lowerCasePath)
        *lowerCasePath = lowerPath;
    const QString lastComponent = DQPath::lastPathComponent(lowerPath);
    const NameParts name(lastComponent);
    if (const DQScanForbiddenReason reason = nameReason(name.name, name.extension, name.baseName);
        reason != DQScanForbiddenReasonAllowed)
        return reason;

    if (const qsizetype excluded = firstHoldingExclusion(lowerPath, ignoreLibrary); excluded >= 0)
        return exclusionReason(excluded);

    if (!name.extension.isEmpty() && m_currentExtentionsToExclude.contains(name.extension))
        return DQScanForbiddenReasonExcludedExtension;
    if (matchesAdditionalRegex(lowerPath))
        return DQScanForbiddenReasonExpressionMatch;
    return DQScanForbiddenReasonAllowed;
}

DQScanForbiddenReason DQIgnoreListSnapshot::isFileEntryForbiddenToScan(const QString &name, const FolderContext &folder,
                                                                       int rootType, bool ignoreLibrary) const
{
    if (DQNodeTypeGenerator::isIPhotoLibFileType(rootType) && !isPhotoLibraryContentFolder(name))
        return DQScanForbiddenReasonSystemLocation;

    const QString lowerName = name.toLower();
    const NameParts parts(lowerName);
    if (const DQScanForbiddenReason reason = nameReason(parts.name, parts.extension, parts.baseName);
        reason != DQScanForbiddenReasonAllowed)
        return reason;

    // The entry's path is the folder's path, a slash (none after a folder path that ends in one)
    // and the name. An excluded path holds it when it holds the folder or is that very path: a
    // name has no slash, so no excluded path can end inside it with a slash of its own.
    const QString &folderPath = folder.lowerCasePath;
    const bool separated = !folderPath.endsWith(QLatin1Char('/'));
    const qsizetype entryLength = folderPath.size() + (separated ? 1 : 0) + lowerName.size();
    const qsizetype holding = folder.prepared && folder.ignoreLibrary == ignoreLibrary
                                  ? folder.holdingExclusion
                                  : firstHoldingExclusion(folderPath, ignoreLibrary);
    const qsizetype last = holding >= 0 ? holding : m_trimmedPathsToExclude.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        if (i == holding)
            return exclusionReason(i);
        if (ignoreLibrary && m_currentPathsToExclude.at(i) == m_userLibraryPathLowercase)
            continue;
        const QString &excluded = m_trimmedPathsToExclude.at(i);
        if (excluded.size() == entryLength && excluded.startsWith(folderPath) &&
            (!separated || excluded.at(folderPath.size()) == QLatin1Char('/')) && excluded.endsWith(lowerName))
            return exclusionReason(i);
    }

    if (!parts.extension.isEmpty() && m_currentExtentionsToExclude.contains(parts.extension))
        return DQScanForbiddenReasonExcludedExtension;
    if (!m_expression || !mayMatchInFolder(folder, lowerName))
        return DQScanForbiddenReasonAllowed;
    QString lowerPath;
    lowerPath.reserve(entryLength);
    lowerPath.append(folderPath);
    if (separated)
        lowerPath.append(QLatin1Char('/'));
    lowerPath.append(lowerName);
    return matchesAdditionalRegex(lowerPath) ? DQScanForbiddenReasonExpressionMatch : DQScanForbiddenReasonAllowed;
}

DQScanForbiddenReason DQIgnoreListSnapshot::nameReason(QStringView name, QStringView extension,
                                                       QStringView baseName) const
{
    if (baseName.startsWith(QLatin1Char('.')))
        return DQScanForbiddenReasonHiddenName;
    if (!extension.isEmpty() && (m_currentFilesToExclude.contains(baseName) || m_currentFilesToExclude.contains(name)))
        return DQScanForbiddenReasonExcludedFileName;
    return DQScanForbiddenReasonAllowed;
}

bool DQIgnoreListSnapshot::preparePretest(const QString &folderPath, std::vector<QString> *nameStarts) const
{
    if (!m_expression || !m_expression->literals || !isAscii(folderPath))
        return true;
    const std::vector<QString> &literals = *m_expression->literals;
    const bool separated = !folderPath.endsWith(QLatin1Char('/'));
    for (const QString &literal : literals) {
        if (folderPath.contains(literal))
            return true;
        // A text that begins in the folder's part (with the slash after it) and ends in the name:
        // its first k characters end the folder's part, and the name must begin with the rest.
        for (qsizetype k = 1; k <= literal.size(); ++k) {
            const QStringView head = QStringView(literal).left(k);
            const bool headEnds = separated ? head.endsWith(QLatin1Char('/')) && folderPath.endsWith(head.chopped(1))
                                            : folderPath.endsWith(head);
            if (!headEnds)
                continue;
            if (k == literal.size())
                return true;
            nameStarts->push_back(literal.mid(k));
        }
    }
    return false;
}

bool DQIgnoreListSnapshot::mayMatchInFolder(const FolderContext &folder, const QString &lowerName) const
{
    // The pre-test of matchesAdditionalRegex on the entry's path, without putting it together: a
    // text lies in the folder's part (known for the folder), in the name, or across the two.
    std::vector<QString> unprepared;
    const bool decided = folder.prepared ? folder.pretestDecided : preparePretest(folder.lowerCasePath, &unprepared);
    if (decided || !isAscii(lowerName))
        return true;
    const std::vector<QString> &literals = *m_expression->literals;
    const std::vector<QString> &nameStarts = folder.prepared ? folder.expressionNameStarts : unprepared;
    return std::any_of(literals.begin(), literals.end(),
                       [&lowerName](const QString &literal) { return lowerName.contains(literal); }) ||
           std::any_of(nameStarts.begin(), nameStarts.end(),
                       [&lowerName](const QString &start) { return lowerName.startsWith(start); });
}

bool DQIgnoreListSnapshot::hasAdditionalRegex() const
{
    return m_expression != nullptr;
}

bool DQIgnoreListSnapshot::matchesAdditionalRegex(const QString &lowerCasePath) const
{
    if (!m_expression)
        return false;
    if (m_expression->literals && isAscii(lowerCasePath)) {
        const std::vector<QString> &literals = *m_expression->literals;
        if (std::none_of(literals.begin(), literals.end(),
                         [&lowerCasePath](const QString &literal) { return lowerCasePath.contains(literal); }))
            return false;
    }

    // A matcher holds its own match state, so each thread keeps its own and the shared compiled
    // pattern stays untouched; that keeps the snapshot safe to ask from several threads. The
    // matcher compiles a pattern of its own, so it never outlives the pattern it refers to.
    struct ThreadMatcher
    {
        quint64 serial = 0;
        std::unique_ptr<icu::RegexMatcher> matcher;
    };
    thread_local ThreadMatcher mine;
    UErrorCode status = U_ZERO_ERROR;
    if (mine.serial != m_expression->serial || !mine.matcher) {
        mine.matcher.reset();
        mine.serial = 0;
        auto made = std::make_unique<icu::RegexMatcher>(toUnicodeString(m_expression->pattern), UREGEX_CASE_INSENSITIVE,
                                                        status);
        if (U_FAILURE(status))
            return false;
        made->setTimeLimit(matchTimeLimit, status);
        if (U_FAILURE(status))
            return false;
        mine.matcher = std::move(made);
        mine.serial = m_expression->serial;
    }
    // The matcher refers to the input while it matches: it lives until the answer is taken.
    const icu::UnicodeString input = toUnicodeString(lowerCasePath);
    mine.matcher->reset(input);
    const bool found = mine.matcher->find(0, status);
    mine.matcher->reset(icu::UnicodeString());
    if (status == U_REGEX_TIME_OUT) {
        if (!m_timeOutLogged.exchange(true))
            DQLog::format(QStringLiteral("The exclusion expression %@ took too long on %@; such paths are not "
                                         "excluded by it (further time-outs in this scan are not logged)"),
                          m_expression->pattern, lowerCasePath);
        return false;
    }
    return U_SUCCESS(status) && found;
}

bool DQIgnoreListSnapshot::isPathContentHidden(const QString &path, int *type, const DQFolderListing *listing,
                                               const struct stat *status) const
{
    const int nodeType = DQNodeTypeGenerator::sharedGenerator().nodeTypeOfFolder(path, listing, status);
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
    for (qsizetype i = 0; i < m_bundleFiles.size(); ++i) {
        const QString &bundleFile = m_bundleFiles.at(i);
        if (bundleFile.isEmpty())
            continue;
        if (listing
                ? listing->exists(m_nativeBundleFiles[size_t(i)], true)
                : DQFileSystem::exists(DQPath::appendingPathComponent(path, bundleFile), DQFileSystem::Links::Follow))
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
