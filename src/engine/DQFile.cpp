#include "engine/DQFile.h"

#include "engine/DQContentComparison.h"
#include "engine/DQFolder.h"
#include "engine/DQGroup.h"
#include "engine/DQNodeTypeGenerator.h"
#include "engine/DQPathComponent.h"
#include "engine/DQPathComponentsBuilder.h"
#include "engine/DQSelectionType.h"
#include "engine/DQiMediaManager.h"
#include "platform/DQMainThread.h"
#include "platform/DQPath.h"

#include <QtEndian>

#include <utility>

namespace {

const QString kNeedToRemoveKey = QStringLiteral("needToRemove");
const QString kWasRemovedKey = QStringLiteral("wasRemoved");

const QString kPhotoLibraryXml = QStringLiteral("AlbumData.xml");
const QString kMusicLibraryXml = QStringLiteral("iTunes Library.xml");
const QString kOlderMusicLibraryXml = QStringLiteral("iTunes Music Library.xml");

// The bookmark stand-in: "DQBM", a format byte (1), the device and the inode as 64-bit big-endian
// numbers, then the path's native bytes. There is no bookmark service on this desktop; what a bookmark is
// used for (finding the file again and telling whether it is still the same file) needs exactly the
// path and the identity the walk saw.
const QByteArray kBookmarkMagic = QByteArrayLiteral("DQBM");
constexpr char kBookmarkFormat = 1;

void appendBigEndian(QByteArray &data, quint64 value)
{
    char bytes[sizeof value];
    qToBigEndian(value, bytes);
    data.append(bytes, sizeof bytes);
}

QByteArray makeBookmarkData(const QString &path, const DQFileIdentity &identity)
{
    const QByteArray native = DQPath::toNative(path);
    QByteArray data;
    data.reserve(kBookmarkMagic.size() + 1 + 16 + native.size());
    data.append(kBookmarkMagic);
    data.append(kBookmarkFormat);
    appendBigEndian(data, identity.device);
    appendBigEndian(data, identity.inode);
    data.append(native);
    return data;
}

// One lookup of a library record. The manager answers an empty record on the main thread while
// the library is still being read, which must not be kept; off the main thread it reads the
// library before answering, so its answer is final. The state is taken before the lookup: a read
// settling just after an early empty answer must not make that answer look final.
struct LibraryAnswer
{
    QVariantMap record;
    bool final = false;
};

template<typename Lookup>
LibraryAnswer askLibrary(const QString &xmlPath, Lookup lookup)
{
    DQiMediaManager &manager = DQiMediaManager::sharedInstance();
    const bool settledBefore = manager.isLibraryLoaded(xmlPath);
    LibraryAnswer answer;
    answer.record = lookup(manager, xmlPath);
    answer.final = !answer.record.isEmpty() || settledBefore ||
                   (!DQMainThread::isMainThread() && manager.isLibraryLoaded(xmlPath));
    return answer;
}

} // namespace

// What only the files shown in the results ever need, made on the first request. Guarded by the
// node's lock.
struct DQFile::DisplayValues
{
    std::optional<QByteArray> bookmarkData;
    std::optional<QVariantMap> info;
    std::optional<QList<DQPathComponent>> pathComponents;
    std::optional<QUrl> relativePathURL;
};

// What only some files ever need: marked files have a mark, files in typed folders their folder,
// and those shown get their display values (a scan makes tens of thousands of group members, most
// never marked or shown). Guarded by the node's lock.
struct DQFile::FileExtras : DQNode::SubclassExtras
{
    ~FileExtras() override { delete display.load(std::memory_order_acquire); }

    std::shared_ptr<DQNode> rootFolder;
    std::atomic<int> selectionType{DQSelectionTypeNone};
    std::atomic<DisplayValues *> display{nullptr};
};

std::shared_ptr<DQFile> DQFile::create(const QString &path, const QString &name, quint64 size, quint64 sizeOnDisk)
{
    return std::make_shared<DQFile>(Passkey(), path, name, size, sizeOnDisk);
}

std::shared_ptr<DQFile> DQFile::create(const QString &path, const QString &name, quint64 size)
{
    return create(path, name, size, size);
}

std::shared_ptr<DQFile> DQFile::createInFolder(const DQFolderPath &folder, const QString &fileName, quint64 size,
                                               quint64 sizeOnDisk)
{
    auto file = std::make_shared<DQFile>(Passkey(), QString(), QString(), size, sizeOnDisk);
    file->setInitialPath(folder, fileName);
    return file;
}

DQFile::DQFile(Passkey, const QString &path, const QString &name, quint64 size, quint64 sizeOnDisk) : DQNode(Scanned())
{
    setInitialPath(path);
    setName(name);
    setInitialSize(size);
    setSizeOnDisk(sizeOnDisk);
}

DQFile::~DQFile() = default;

DQFile::FileExtras &DQFile::fileExtras() const
{
    return blockIn<SubclassExtras, FileExtras>(subclassExtrasSlot());
}

DQFile::FileExtras *DQFile::existingFileExtras() const
{
    return static_cast<FileExtras *>(existingSubclassExtras());
}

DQFile::DisplayValues &DQFile::displayValues() const
{
    return blockIn(fileExtras().display);
}

int DQFile::type() const
{
    const int stored = storedType();
    if (stored != 0 || flag(FlagTypeWorkedOut))
        return stored;
    // The type depends on the extension alone, which the name holds; nearly every name is plain
    // text that gives it up without a string made of it.
    const DQNodeTypeGenerator &generator = DQNodeTypeGenerator::sharedGenerator();
    const QLatin1StringView name = latin1FileName();
    const std::optional<DQPath::NameExtension> parts = name.isNull() ? std::nullopt : DQPath::nameExtension(name);
    const int type = adoptTypeIfUnknown(parts ? generator.nodeTypeOfFileExtension(parts->extension)
                                              : generator.nodeTypeOfFile(fileName()));
    if (type == 0)
        setFlag(FlagTypeWorkedOut, true);
    return type;
}

void DQFile::setRemoveForbidden(bool removeForbidden)
{
    setFlag(FlagRemoveForbidden, removeForbidden);
}

void DQFile::setIgnore(bool ignore)
{
    setFlag(FlagIgnore, ignore);
}

bool DQFile::needToRemove() const
{
    return flag(FlagNeedToRemove);
}

void DQFile::setNeedToRemove(bool needToRemove)
{
    if (this->needToRemove() == needToRemove)
        return;
    // The marking queue changes marks by the ten thousand; two waits for the main thread per mark
    // would make it crawl, and would deadlock should the main thread ever wait for the queue. It
    // publishes its marks itself instead, batched per run (see the header).
    const bool announce = DQMainThread::isMainThread();
    if (announce)
        willChangeValueForKey(kNeedToRemoveKey);
    {
        std::lock_guard lock(nodeLock());
        setFlag(FlagNeedToRemove, needToRemove);
    }
    if (announce)
        didChangeValueForKey(kNeedToRemoveKey);
}

bool DQFile::wasRemoved() const
{
    return flag(FlagWasRemoved);
}

void DQFile::setWasRemoved(bool wasRemoved)
{
    willChangeValueForKeyOnMainThread(kWasRemovedKey);
    {
        std::lock_guard lock(nodeLock());
        setFlag(FlagWasRemoved, wasRemoved);
    }
    didChangeValueForKeyOnMainThread(kWasRemovedKey);
}

int DQFile::selectionType() const
{
    const FileExtras *existing = existingFileExtras();
    return existing ? existing->selectionType.load(std::memory_order_acquire) : int(DQSelectionTypeNone);
}

void DQFile::setSelectionType(int selectionType)
{
    if (selectionType == DQSelectionTypeNone && !existingFileExtras())
        return;
    fileExtras().selectionType.store(selectionType, std::memory_order_release);
}

QString DQFile::stringSelectionType() const
{
    return stringForSelectionType(selectionType());
}

QString DQFile::stringForSelectionType(int selectionType)
{
    switch (selectionType) {
    case DQSelectionTypeNone:
        return QStringLiteral("none");
    case DQSelectionTypeManual:
        return QStringLiteral("manual");
    case DQSelectionTypeWeak:
        return QStringLiteral("weak");
    case DQSelectionTypeStrong:
        return QStringLiteral("strong");
    case DQSelectionTypeAuto:
        return QStringLiteral("automatic");
    default:
        return QStringLiteral("unknown");
    }
}

QByteArray DQFile::getBookMarkData() const
{
    DisplayValues &values = displayValues();
    std::lock_guard lock(nodeLock());
    if (!values.bookmarkData) {
        const QString filePath = path();
        // Only an absolute path can be found again; without one nothing is kept and a later call tries again.
        if (!filePath.startsWith(QLatin1Char('/')))
            return QByteArray();
        values.bookmarkData = makeBookmarkData(filePath, fileIdentity());
    }
    return *values.bookmarkData;
}

void DQFile::pathWillChange()
{
    if (flag(FlagBookmarkDue))
        (void)getBookMarkData();
}

void DQFile::setParentFolder(const std::shared_ptr<DQFolder> &folder)
{
    m_parentFolder = folder;
}

std::shared_ptr<DQGroup> DQFile::parentGroup() const
{
    // Only setParentGroup stores a group here.
    return std::static_pointer_cast<DQGroup>(containingGroup());
}

void DQFile::setParentGroup(const std::shared_ptr<DQGroup> &group)
{
    setContainingGroup(group);
}

std::shared_ptr<DQNode> DQFile::rootFolder() const
{
    const FileExtras *existing = existingFileExtras();
    if (!existing)
        return nullptr;
    std::lock_guard lock(nodeLock());
    return existing->rootFolder;
}

void DQFile::setRootFolder(std::shared_ptr<DQNode> rootFolder)
{
    if (!rootFolder && !existingFileExtras())
        return;
    FileExtras &values = fileExtras();
    std::shared_ptr<DQNode> replaced; // let go of outside the lock: it may be the last link to a tree
    std::lock_guard lock(nodeLock());
    replaced = std::exchange(values.rootFolder, std::move(rootFolder));
}

QString DQFile::title() const
{
    const QLatin1StringView name = latin1FileName();
    if (!name.isNull()) {
        if (const std::optional<DQPath::NameExtension> parts = DQPath::nameExtension(name))
            return QString(name.first(parts->stemLength));
    }
    return DQPath::deletingPathExtension(fileName());
}

QDateTime DQFile::creationDate() const
{
    return QDateTime::fromSecsSinceEpoch(statCTime(), Qt::UTC);
}

QDateTime DQFile::modifiedDate() const
{
    return QDateTime::fromSecsSinceEpoch(statMTime(), Qt::UTC);
}

QVariantMap DQFile::info() const
{
    DisplayValues &values = displayValues();
    {
        std::lock_guard lock(nodeLock());
        if (values.info)
            return *values.info;
    }

    // The lookups may read a whole library file; they run outside the lock, and should two threads
    // race, the first final record stored is the one every caller gets.
    LibraryAnswer answer;
    answer.final = true;
    if (const std::shared_ptr<DQNode> library = rootFolder()) {
        const int libraryType = library->type();
        const QString filePath = path();
        if (DQNodeTypeGenerator::isIPhotoLibFileType(libraryType)) {
            answer = askLibrary(DQPath::appendingPathComponent(library->path(), kPhotoLibraryXml),
                                [&filePath](DQiMediaManager &manager, const QString &xml) {
                                    return manager.iPhotoLibraryEventOfPhotoAtPath(filePath, xml);
                                });
        } else if (DQNodeTypeGenerator::isITunesLibFileType(libraryType)) {
            const auto lookup = [&filePath](DQiMediaManager &manager, const QString &xml) {
                return manager.iTunesTrackInfoAtPath(filePath, xml);
            };
            answer = askLibrary(DQPath::appendingPathComponent(library->path(), kMusicLibraryXml), lookup);
            if (answer.record.isEmpty()) {
                // Older music applications wrote the library under its earlier name.
                const LibraryAnswer older =
                    askLibrary(DQPath::appendingPathComponent(library->path(), kOlderMusicLibraryXml), lookup);
                answer.record = older.record;
                answer.final = answer.final && older.final;
            }
        }
    }

    if (!answer.final)
        return answer.record; // a library is still being read: ask again next time
    std::lock_guard lock(nodeLock());
    if (!values.info)
        values.info = std::move(answer.record);
    return *values.info;
}

QList<DQPathComponent> DQFile::pathComponents() const
{
    DisplayValues &values = displayValues();
    {
        std::lock_guard lock(nodeLock());
        if (values.pathComponents && !pathComponentsCorrupted())
            return *values.pathComponents;
    }
    // The builder asks the group and the library for their parts; not under our lock.
    bool corrupted = false;
    QList<DQPathComponent> built = DQPathComponentsBuilder::build(*this, &corrupted);
    std::lock_guard lock(nodeLock());
    if (values.pathComponents && !pathComponentsCorrupted())
        return *values.pathComponents; // another thread stored a sound list meanwhile
    values.pathComponents = std::move(built);
    setFlag(FlagPathComponentsCorrupted, corrupted);
    return *values.pathComponents;
}

QList<DQPathComponent> DQFile::displayElements() const
{
    return pathComponents();
}

std::optional<DQPathComponent> DQFile::parentFolderPathComponent() const
{
    const QList<DQPathComponent> components = pathComponents();
    if (components.size() < 2)
        return std::nullopt;
    return components.at(components.size() - 2);
}

QUrl DQFile::relativePathURL() const
{
    DisplayValues &values = displayValues();
    {
        std::lock_guard lock(nodeLock());
        if (values.relativePathURL)
            return *values.relativePathURL;
    }
    QUrl built = DQPathComponentsBuilder::relativePathURL(*this);
    std::lock_guard lock(nodeLock());
    if (!values.relativePathURL)
        values.relativePathURL = std::move(built);
    return *values.relativePathURL;
}

QUrl DQFile::pathURL() const
{
    return DQPath::fileURL(path());
}

bool DQFile::isDuplicateOf(const DQNode &other) const
{
    return DQContentComparison::fileIsDuplicateOf(*this, other);
}
