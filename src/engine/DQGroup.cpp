#include "engine/DQGroup.h"

#include "engine/DQFile.h"
#include "engine/DQFolderPath.h"
#include "engine/DQMetaGroupID.h"
#include "engine/DQNodeType.h"
#include "engine/DQNodeTypeGenerator.h"
#include "engine/DQPathComponent.h"
#include "engine/DQPathComponentsBuilder.h"
#include "platform/DQMainThread.h"
#include "platform/DQPath.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <unicode/ucol.h>

namespace {

const QString kAutocollectedKey = QStringLiteral("autocollected");
const QString kChildrenCountKey = QStringLiteral("childrenCount");
const QString kTotalSizeKey = QStringLiteral("totalSize");
const QString kFilesToRemoveCountKey = QStringLiteral("filesToRemoveCount");

// The category of each node type, indexed by DQNodeType. Music libraries of an iTunes newer than
// the one known to work (12) count as other data, like packages and applications.
constexpr int kCategoryOfNodeType[] = {
    DQMetaGroupIDOther,    DQMetaGroupIDOther,    DQMetaGroupIDDocuments, DQMetaGroupIDPictures,  DQMetaGroupIDMusic,
    DQMetaGroupIDMovies,   DQMetaGroupIDArchives, DQMetaGroupIDFolders,   DQMetaGroupIDOther,     DQMetaGroupIDOther,
    DQMetaGroupIDMusic,    DQMetaGroupIDMusic,    DQMetaGroupIDOther,     DQMetaGroupIDPictures,  DQMetaGroupIDPictures,
    DQMetaGroupIDPictures, DQMetaGroupIDPictures, DQMetaGroupIDPictures,  DQMetaGroupIDDocuments, DQMetaGroupIDMovies,
};
static_assert(std::size(kCategoryOfNodeType) == DQNodeTypeMoviePackage + 1);

// Set while removeFileSilently takes a member out, so that the count DQNode::removeChild stores
// on this thread goes in without a notice.
thread_local const DQGroup *t_groupCountingSilently = nullptr;

// The collation of the groups table: the locale's order at secondary strength, so case is ignored
// while accents still count, with canonical equivalents (composed or decomposed letters) equal and
// digits and punctuation taken as they come. Under the C locale (no LANG, as in services and tests)
// the plain Unicode collation order of English stands in.
//
// One collator per thread: the keys are made on the scan's thread and the main thread alike, and a
// collator is not to be used by two threads at once. Keys of equally set-up collators compare with
// each other.
class SortCollator
{
public:
    SortCollator()
    {
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English);
        UErrorCode status = U_ZERO_ERROR;
        m_collator =
            ucol_open(locale.bcp47Name().replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1().constData(), &status);
        if (U_FAILURE(status)) {
            if (m_collator)
                ucol_close(m_collator);
            m_collator = nullptr;
            return;
        }
        if (!m_collator)
            return;
        ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(m_collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(m_collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        ucol_setAttribute(m_collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    }
    ~SortCollator()
    {
        if (m_collator)
            ucol_close(m_collator);
    }
    SortCollator(const SortCollator &) = delete;
    SortCollator &operator=(const SortCollator &) = delete;

    QByteArray key(const QString &text) const
    {
        if (!m_collator)
            return text.toUtf8(); // no collation data at all: code point order is what is left
        const auto *units = reinterpret_cast<const UChar *>(text.utf16());
        const auto length = int32_t(text.size());
        // Keys of names and paths fit the stack buffer; a longer one is asked for again at its size.
        uint8_t buffer[512];
        const int32_t needed = ucol_getSortKey(m_collator, units, length, buffer, int32_t(sizeof buffer));
        if (needed <= 0)
            return QByteArray();
        // The length counts the terminating zero, which the key does not need.
        if (needed <= int32_t(sizeof buffer))
            return QByteArray(reinterpret_cast<const char *>(buffer), needed - 1);
        QByteArray large(needed, Qt::Uninitialized);
        ucol_getSortKey(m_collator, units, length, reinterpret_cast<uint8_t *>(large.data()), needed);
        large.chop(1);
        return large;
    }

private:
    UCollator *m_collator = nullptr;
};

// Where a member comes in the files table: 0 for one that may not be removed, 1 for one inside a
// photo or music library, 2 otherwise.
int tablePlaceOf(const DQFile &file)
{
    if (file.removeForbidden())
        return 0;
    const std::shared_ptr<DQNode> library = file.rootFolder();
    if (library && DQNodeTypeGenerator::isMediaLibType(library->type()))
        return 1;
    return 2;
}

// An absolute path without an empty component or a trailing slash, as the walk writes paths:
// each of its components is the text between two slashes.
bool isWalkedPath(const QString &path)
{
    if (path.size() < 2 || path.front() != QLatin1Char('/') || path.back() == QLatin1Char('/'))
        return false;
    return !path.contains(QLatin1String("//"));
}

// The index of the first component at which the two members' paths differ, as
// DQPath::firstDifferingComponent answers it for the whole paths. Members the walk filed beside
// different folders are told apart by the folders' shared texts where those already differ: the
// whole path is its folder's components followed by the name's. firstPath is the first member's
// whole path, made the first time it is needed.
qsizetype firstDifferenceOf(const DQFile &first, const DQFile &other, QString &firstPath)
{
    const DQFolderPath *mine = first.folderPath();
    const DQFolderPath *theirs = other.folderPath();
    if (mine && theirs && mine->identity() != theirs->identity()) {
        const qsizetype index = DQPath::firstDifferingComponent(mine->path(), theirs->path());
        if (index >= 0)
            return index;
    }
    if (firstPath.isNull())
        firstPath = first.path();
    return DQPath::firstDifferingComponent(firstPath, other.path());
}

// What a file URL's text puts before its path.
constexpr QLatin1StringView kFileScheme("file://");

// Characters QUrl writes as they stand in the path of a file URL.
bool isPlainURLCharacter(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') ||
           unit == u'-' || unit == u'.' || unit == u'_' || unit == u'~' || unit == u'/';
}

// The text DQPath::fileURL(path).toString(QUrl::FullyEncoded) gives for an absolute path of
// plain characters and spaces (written "%20"), made without a URL in between; null for any other
// path, which is left to QUrl. Nearly every folder name is of that kind.
QString plainFileURLText(QStringView path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return QString();
    qsizetype spaces = 0;
    for (const QChar character : path) {
        if (character == QLatin1Char(' '))
            ++spaces;
        else if (!isPlainURLCharacter(character.unicode()))
            return QString();
    }
    QString text;
    text.reserve(kFileScheme.size() + path.size() + 2 * spaces);
    text.append(kFileScheme);
    for (const QChar character : path) {
        if (character == QLatin1Char(' '))
            text.append(QLatin1String("%20"));
        else
            text.append(character);
    }
    return text;
}

// DQPath::appendingPathComponent(base, component) for a component (no slash in it, not empty):
// a base that ends in its one slash only needs the name after it.
QString appendingComponent(QStringView base, QStringView component)
{
    if (base.endsWith(QLatin1Char('/')) && !base.contains(QLatin1String("//"))) {
        QString joined;
        joined.reserve(base.size() + component.size());
        joined.append(base);
        joined.append(component);
        return joined;
    }
    return DQPath::appendingPathComponent(base.toString(), component.toString());
}

// Whether a's path comes before b's ignoring case, as QString::compare answers it for the whole
// paths. Members the walk filed beside different folders are told apart by the folders' texts
// where those differ within the length both have: up to there the whole paths are those texts.
// The cut is not made inside a surrogate pair, so that no character is compared by half.
bool pathComesBefore(const DQFile &a, const DQFile &b)
{
    const DQFolderPath *aFolder = a.folderPath();
    const DQFolderPath *bFolder = b.folderPath();
    if (aFolder && bFolder && aFolder->identity() != bFolder->identity()) {
        const QString &aText = aFolder->path();
        const QString &bText = bFolder->path();
        const qsizetype shared = std::min(aText.size(), bText.size());
        if (shared > 0 && !aText.at(shared - 1).isHighSurrogate() && !bText.at(shared - 1).isHighSurrogate()) {
            const int order =
                QStringView(aText).first(shared).compare(QStringView(bText).first(shared), Qt::CaseInsensitive);
            if (order != 0)
                return order < 0;
        }
    }
    return a.path().compare(b.path(), Qt::CaseInsensitive) < 0;
}

// Groups of up to this many members are put in table order in place, without a path per member.
constexpr size_t kSmallGroup = 16;

} // namespace

std::shared_ptr<DQGroup> DQGroup::create(std::shared_ptr<DQFile> first)
{
    auto group = std::make_shared<DQGroup>(Passkey());
    if (first) {
        group->addFile(first);
        group->setAllFilesForbidden(first->removeForbidden());
    }
    return group;
}

DQGroup::DQGroup(Passkey) {}

DQGroup::~DQGroup()
{
    // A member's weak link to a group made with make_shared keeps the group's whole allocation
    // alive, so the links are cut here. A member whose group is gone reads no group; a member
    // that meanwhile joined another (live) group keeps that one.
    for (const std::shared_ptr<DQFile> &member : children()) {
        if (member && !member->parentGroup())
            member->setParentGroup(nullptr);
    }
}

void DQGroup::addFile(const std::shared_ptr<DQFile> &file, bool anotherFollows)
{
    if (!file)
        return;
    file->setIgnore(true);
    // The bookmark records where the walk found the file: it is made on request, or at the
    // latest before the file's path in the model changes.
    file->setBookmarkDue();
    file->setParentGroup(std::static_pointer_cast<DQGroup>(shared_from_this()));
    addChild(file);
    memberChanged();
    analyse(*file, anotherFollows);
    changeTotalSize(file->sizeOnDisk(), false);
}

void DQGroup::removeFile(const std::shared_ptr<DQFile> &file)
{
    takeOut(file, false);
}

void DQGroup::removeFileSilently(const std::shared_ptr<DQFile> &file)
{
    takeOut(file, true);
}

void DQGroup::takeOut(const std::shared_ptr<DQFile> &member, bool silently)
{
    // Our own reference: the caller's may be the very slot of children() that removeChild erases.
    const std::shared_ptr<DQFile> file = member;
    // Stepping the counters for a file that is not a member would leave them wrong for good.
    if (!file || !isMember(*file))
        return;
    if (file->needToRemove()) {
        decFilesToRemoveCount();
        // The working copy follows, or the next manifest would publish the departed mark again.
        decSilentFilesToRemoveCount();
    }
    changeTotalSize(file->sizeOnDisk(), true);
    if (silently) {
        t_groupCountingSilently = this;
        removeChild(file.get());
        t_groupCountingSilently = nullptr;
        memberChanged();
        return;
    }
    removeChild(file.get());
    memberChanged();
    if (file->parentGroup().get() == this)
        file->setParentGroup(nullptr);
}

void DQGroup::analyseFileData(const DQFile &file)
{
    analyse(file, false);
}

void DQGroup::analyse(const DQFile &file, bool anotherFollows)
{
    setSignature(file.signature());
    if (size() == 0) {
        setSize(file.size());
        setSizeOnDisk(file.sizeOnDisk());
    }
    const bool nameDue = name().isEmpty() || type() == DQNodeTypeUnknown;

    const int fileType = file.type();
    if (fileType != DQNodeTypeUnknown) {
        if (type() == DQNodeTypeUnknown) {
            setType(fileType);
            setUtiType(file.uti());
        } else {
            const bool bothPlainFolders = type() == DQNodeTypePlainFolder && fileType == DQNodeTypePlainFolder;
            setMixedGroup(!bothPlainFolders && file.uti() != utiType());
        }
    }

    // While the type is unknown every member names the group anew, so the name of one that is
    // followed by another would only be replaced.
    if (nameDue && !(anotherFollows && type() == DQNodeTypeUnknown)) {
        setName(file.title());
        // The only place a group's name is set; a key made from the old one is of no use now.
        std::lock_guard lock(m_lock);
        m_nameSortKey.reset();
    }

    const std::shared_ptr<DQNode> root = file.rootFolder();
    if (memberMakesGroupRemovable(file.removeForbidden(), root ? root->type() : DQNodeTypeUnknown))
        setAllFilesForbidden(false);
}

bool DQGroup::memberMakesGroupRemovable(bool removeForbidden, int rootFolderType)
{
    // A forbidden member of one of these libraries is still removed through its application.
    return !removeForbidden || rootFolderType == DQNodeTypeITunesLibrary || rootFolderType == DQNodeTypeIPhotoLibrary ||
           rootFolderType == DQNodeTypeNewerIPhotoLibrary;
}

int DQGroup::metaGroupType() const
{
    return metaGroupTypeForNodeType(type());
}

int DQGroup::metaGroupTypeForNodeType(int nodeType)
{
    if (nodeType < 0 || nodeType >= static_cast<int>(std::size(kCategoryOfNodeType)))
        return DQMetaGroupIDOther;
    return kCategoryOfNodeType[nodeType];
}

std::shared_ptr<DQFile> DQGroup::firstMember() const
{
    std::lock_guard lock(nodeLock());
    const Children &members = children();
    return members.empty() ? nullptr : members.front();
}

bool DQGroup::isMember(const DQFile &file) const
{
    std::lock_guard lock(nodeLock());
    const Children &members = children();
    return std::any_of(members.begin(), members.end(),
                       [&file](const std::shared_ptr<DQFile> &member) { return member.get() == &file; });
}

QString DQGroup::path() const
{
    const std::shared_ptr<DQFile> first = firstMember();
    return first ? first->path() : QString();
}

QUrl DQGroup::pathURL() const
{
    const QString firstPath = path();
    return DQPath::fileURL(firstPath);
}

QString DQGroup::basePathForFiles() const
{
    return basePathOf(childrenSnapshot());
}

QString DQGroup::basePathOf(const Children &members) const
{
    std::lock_guard lock(m_lock);
    if (!m_basePathString.isEmpty() || members.empty())
        return m_basePathString;

    // The first index at which some member's path leaves the first member's. The paths are
    // compared in place, most of them by their folders' texts alone: a scan prepares tens of
    // thousands of groups on its reading threads, and a path per member costs it more than the
    // rest of a group's preparation.
    const DQFile &first = *members.front();
    QString firstPath;
    qsizetype firstDifference = -1;
    for (auto it = std::next(members.begin()); it != members.end(); ++it) {
        const qsizetype index = firstDifferenceOf(first, **it, firstPath);
        if (index >= 0 && (firstDifference < 0 || index < firstDifference))
            firstDifference = index;
    }

    // Components 0 to firstDifference - 1 are shared; the base is the folder above the last of them.
    // Where only folders were compared, those components all lie in the first member's folder.
    // It is written after the URL's scheme: for a base of plain characters alone, which nearly
    // every one is, that is its URL text already.
    QStringView source;
    if (firstDifference > 2) {
        const DQFolderPath *folder = first.folderPath();
        if (firstPath.isNull() && !folder)
            firstPath = first.path();
        source = firstPath.isNull() ? QStringView(folder->path()) : QStringView(firstPath);
    }
    QString text;
    text.reserve(kFileScheme.size() + 1 + source.size());
    text.append(kFileScheme);
    text.append(QLatin1Char('/'));
    for (qsizetype index = 1; index <= firstDifference - 2; ++index) {
        text += DQPath::pathComponentAt(source, index);
        text += QLatin1Char('/');
    }
    m_sharesOnlyRoot = firstDifference >= 0 && firstDifference <= 1;
    const QStringView base = QStringView(text).sliced(kFileScheme.size());
    m_baseIsPlainURLPath =
        std::all_of(base.begin(), base.end(), [](QChar character) { return isPlainURLCharacter(character.unicode()); });
    if (m_baseIsPlainURLPath) {
        m_basePathString = text;
        return m_basePathString;
    }
    // The plain base is kept only where its URL text reads back as the very same path.
    m_basePathString = plainFileURLText(base);
    if (m_basePathString.isNull())
        m_basePathString = DQPath::fileURL(base.toString()).toString(QUrl::FullyEncoded);
    else
        m_basePath = base.toString();
    return m_basePathString;
}

QString DQGroup::commonPath() const
{
    {
        std::lock_guard lock(m_lock);
        if (m_commonPath)
            return *m_commonPath;
    }
    QString common;
    // One look at the members serves the base and the first member alike.
    const Children members = childrenSnapshot();
    if (!members.empty()) {
        const DQFile &first = *members.front();
        const QString base = basePathOf(members);
        bool sharesOnlyRoot = false;
        bool plainURL = false;
        QString basePath;
        {
            std::lock_guard lock(m_lock);
            sharesOnlyRoot = m_sharesOnlyRoot;
            plainURL = m_baseIsPlainURLPath && base == m_basePathString;
            basePath = m_basePath;
        }
        if (sharesOnlyRoot) {
            // Members that meet only at the root share no folder below it; the first member's
            // top folder would name a place the others are not in.
            common = QStringLiteral("/");
        } else if (plainURL) {
            common = sharedFolderOf(first, QStringView(base).sliced(kFileScheme.size()));
        } else {
            common = sharedFolderOf(first, basePath.isEmpty() ? DQPath::fromFileURL(QUrl(base)) : basePath);
        }
    }
    std::lock_guard lock(m_lock);
    if (!m_commonPath)
        m_commonPath = common;
    return *m_commonPath;
}

QString DQGroup::sharedFolderOf(const DQFile &first, QStringView basePath) const
{
    // The member's display path starts at the deepest shared folder, the base's own components
    // left out: the folder is the first member's component right below the base. Its name comes
    // from the source path: the title is for the eye, with escaped bytes shown as U+FFFD.
    const qsizetype baseLength = DQPath::pathComponentsCount(basePath);
    // A plain member (no library record names its place) whose path is written as the walk
    // writes paths, which is every member a scan makes: its display path is its path's own
    // components, so the one below the base is read off the path without building the list.
    if (!first.rootFolder() && baseLength > 0 && first.parentGroup().get() == this) {
        const QString path = first.path();
        if (isWalkedPath(path)) {
            const QStringView top = DQPath::pathComponentAt(path, baseLength);
            return top.isNull() ? QString() : appendingComponent(basePath, top);
        }
    }
    // Built outside our lock: it asks for the base path, and a library record may take a while.
    const std::optional<QString> top = DQPathComponentsBuilder::firstComponentSource(first);
    if (!top)
        return QString();
    return DQPath::appendingPathComponent(basePath.toString(), DQPath::lastPathComponent(*top));
}

QByteArray DQGroup::sortKey(const QString &text)
{
    thread_local const SortCollator collator;
    return collator.key(text);
}

QByteArray DQGroup::nameSortKey() const
{
    return keptSortKey(m_nameSortKey, &DQGroup::name);
}

QByteArray DQGroup::commonPathSortKey() const
{
    // The common path is kept once computed, so its key never needs making again.
    return keptSortKey(m_commonPathSortKey, &DQGroup::commonPath);
}

QByteArray DQGroup::keptSortKey(std::optional<QByteArray> &slot, QString (DQGroup::*text)() const) const
{
    {
        std::lock_guard lock(m_lock);
        if (slot)
            return *slot;
    }
    // Collated outside the lock (the text may take a lock of its own); racing threads make the
    // same key.
    const QByteArray made = sortKey((this->*text)());
    std::lock_guard lock(m_lock);
    if (!slot)
        slot = made;
    return *slot;
}

std::shared_ptr<const DQGroup::Members> DQGroup::membersInTableOrder() const
{
    quint64 revision = 0;
    {
        std::lock_guard lock(m_lock);
        if (m_membersInTableOrder)
            return m_membersInTableOrder;
        revision = m_membersRevision;
    }
    // Forbidden and library members keep the group's own order among themselves; only the plain
    // copies, the ones a user picks between, are put in path order.
    auto ordered = std::make_shared<Members>(childrenSnapshot());
    Members &list = *ordered;
    if (list.size() <= kSmallGroup) {
        // A stable insertion sort: nothing to allocate, and two or three members are the rule.
        int places[kSmallGroup];
        for (size_t i = 0; i < list.size(); ++i)
            places[i] = tablePlaceOf(*list[i]);
        for (size_t i = 1; i < list.size(); ++i) {
            for (size_t j = i; j > 0; --j) {
                const bool before = places[j] != places[j - 1]
                                        ? places[j] < places[j - 1]
                                        : places[j] == 2 && pathComesBefore(*list[j], *list[j - 1]);
                if (!before)
                    break;
                std::swap(list[j], list[j - 1]);
                std::swap(places[j], places[j - 1]);
            }
        }
    } else {
        struct Member
        {
            int place;
            QString path;
            std::shared_ptr<DQFile> file;
        };
        std::vector<Member> members;
        members.reserve(list.size());
        for (std::shared_ptr<DQFile> &file : list) {
            const int place = tablePlaceOf(*file);
            members.push_back({place, place == 2 ? file->path() : QString(), std::move(file)});
        }
        std::stable_sort(members.begin(), members.end(), [](const Member &a, const Member &b) {
            if (a.place != b.place)
                return a.place < b.place;
            return a.place == 2 && a.path.compare(b.path, Qt::CaseInsensitive) < 0;
        });
        for (size_t i = 0; i < members.size(); ++i)
            list[i] = std::move(members[i].file);
    }
    std::lock_guard lock(m_lock);
    // Made outside the lock: another thread may have stored the order meanwhile, or the members
    // changed since we read them, in which case ours is not kept for the next caller.
    if (m_membersInTableOrder)
        return m_membersInTableOrder;
    if (revision == m_membersRevision)
        m_membersInTableOrder = ordered;
    return ordered;
}

void DQGroup::memberChanged()
{
    std::lock_guard lock(m_lock);
    m_membersInTableOrder.reset();
    ++m_membersRevision;
}

void DQGroup::prepareForResults() const
{
    (void)nameSortKey();
    (void)commonPathSortKey();
    (void)membersInTableOrder();
}

QString DQGroup::basePathString() const
{
    std::lock_guard lock(m_lock);
    return m_basePathString;
}

void DQGroup::setBasePathString(const QString &basePath)
{
    std::lock_guard lock(m_lock);
    m_basePathString = basePath;
    m_basePath.clear();
    m_baseIsPlainURLPath = false;
}

bool DQGroup::hardLinkCheck() const
{
    const Children members = childrenSnapshot();
    if (members.empty())
        return true;
    // An inode number is unique only on its own device, and an identity the walk never filled
    // tells nothing, so only one valid device-and-inode pair shared by all makes one copy.
    const DQFileIdentity reference = members.front()->fileIdentity();
    if (!reference.isValid())
        return false;
    return std::all_of(members.begin(), members.end(), [&reference](const std::shared_ptr<DQFile> &member) {
        return member->fileIdentity() == reference;
    });
}

std::vector<std::shared_ptr<DQFile>> DQGroup::existentChildren() const
{
    std::vector<std::shared_ptr<DQFile>> existent;
    for (const std::shared_ptr<DQFile> &member : childrenSnapshot()) {
        if (!member->wasRemovedOutside())
            existent.push_back(member);
    }
    return existent;
}

template<typename Change>
void DQGroup::announcedChange(const QString &key, Change &&change)
{
    willChangeValueForKeyOnMainThread(key);
    {
        std::lock_guard lock(m_lock);
        change();
    }
    didChangeValueForKeyOnMainThread(key);
}

bool DQGroup::autocollected() const
{
    std::lock_guard lock(m_lock);
    return m_autocollected;
}

void DQGroup::setAutocollected(bool autocollected)
{
    announcedChange(kAutocollectedKey, [&] { m_autocollected = autocollected; });
}

quint64 DQGroup::childrenCount() const
{
    std::lock_guard lock(m_lock);
    return m_childrenCount;
}

void DQGroup::setChildrenCount(quint64 count)
{
    if (t_groupCountingSilently == this)
        setChildrenCountSilently(count);
    else
        announcedChange(kChildrenCountKey, [&] { m_childrenCount = count; });
}

void DQGroup::setChildrenCountSilently(quint64 count)
{
    std::lock_guard lock(m_lock);
    m_childrenCount = count;
}

quint64 DQGroup::totalSize() const
{
    std::lock_guard lock(m_lock);
    return m_totalSize;
}

void DQGroup::setTotalSize(quint64 totalSize)
{
    announcedChange(kTotalSizeKey, [&] { m_totalSize = totalSize; });
}

void DQGroup::changeTotalSize(quint64 amount, bool subtract)
{
    announcedChange(kTotalSizeKey, [&] {
        if (!subtract)
            m_totalSize += amount;
        else
            m_totalSize = m_totalSize > amount ? m_totalSize - amount : 0;
    });
}

qint64 DQGroup::filesToRemoveCount() const
{
    std::lock_guard lock(m_lock);
    return m_filesToRemoveCount;
}

void DQGroup::setFilesToRemoveCount(qint64 count)
{
    announcedChange(kFilesToRemoveCountKey, [&] { m_filesToRemoveCount = std::max<qint64>(count, 0); });
}

void DQGroup::incFilesToRemoveCount()
{
    announcedChange(kFilesToRemoveCountKey, [&] { ++m_filesToRemoveCount; });
    setAutocollected(false);
}

void DQGroup::decFilesToRemoveCount()
{
    {
        std::lock_guard lock(m_lock);
        if (m_filesToRemoveCount < 1)
            return;
    }
    // The notices go out without the lock, so the count is checked again when it is stepped.
    announcedChange(kFilesToRemoveCountKey, [&] {
        if (m_filesToRemoveCount > 0)
            --m_filesToRemoveCount;
    });
    setAutocollected(false);
}

void DQGroup::setSilentFilesToRemoveCount(qint64 count)
{
    m_silentFilesToRemoveCount.store(std::max<qint64>(count, 0), std::memory_order_release);
}

void DQGroup::incSilentFilesToRemoveCount()
{
    m_silentFilesToRemoveCount.fetch_add(1, std::memory_order_acq_rel);
}

void DQGroup::decSilentFilesToRemoveCount()
{
    qint64 current = m_silentFilesToRemoveCount.load(std::memory_order_acquire);
    while (current > 0 &&
           !m_silentFilesToRemoveCount.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel))
        ;
}

void DQGroup::manifest()
{
    if (DQMainThread::isMainThread()) {
        setFilesToRemoveCount(silentFilesToRemoveCount());
        return;
    }
    // The working copy is read when the block runs, so manifests queued in a row publish the
    // latest count. A group released meanwhile has nobody left to tell.
    DQMainThread::runAsync([weak = weak_from_this()] {
        if (const std::shared_ptr<DQNode> node = weak.lock()) {
            auto &group = static_cast<DQGroup &>(*node);
            group.setFilesToRemoveCount(group.silentFilesToRemoveCount());
        }
    });
}

QString DQGroup::utiType() const
{
    std::lock_guard lock(m_lock);
    return m_utiType;
}

void DQGroup::setUtiType(const QString &utiType)
{
    std::lock_guard lock(m_lock);
    m_utiType = utiType;
}
