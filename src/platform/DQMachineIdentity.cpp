#include "platform/DQMachineIdentity.h"

#include "platform/DQFileSystem.h"
#include "platform/DQLog.h"
#include "platform/DQPath.h"

#include <QByteArrayView>
#include <QMessageAuthenticationCode>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

// Application keys of the two derived identifiers. They are not secrets: they only make our
// identifiers differ from any other program's and from each other; the secret is the machine id.
constexpr QByteArrayView machineIdKey("com.orvane.Dupliqa");
constexpr QByteArrayView hostUuidKey("com.orvane.Dupliqa.hostUUID");

struct MachineIdState
{
    QMutex mutex;
    QString overridePath;
    QString hostUuid; // published once per machine-id source; failures are not kept
};

MachineIdState &state()
{
    static MachineIdState s;
    return s;
}

bool isMachineIdText(const QByteArray &text)
{
    if (text.size() != 32)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// The trimmed machine id of the first readable source, or empty with *error set to an errno value.
QByteArray readMachineId(const QString &overridePath, int *error)
{
    const QList<QByteArray> sources = overridePath.isEmpty()
                                          ? QList<QByteArray>{"/etc/machine-id", "/var/lib/dbus/machine-id"}
                                          : QList<QByteArray>{DQPath::toNative(overridePath)};
    *error = ENOENT;
    for (const QByteArray &source : sources) {
        const int fd = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            *error = errno;
            continue;
        }
        // The file holds 32 hex digits and a newline; anything much longer is not a machine id.
        char buffer[128];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        *error = count < 0 ? errno : EINVAL;
        ::close(fd);
        if (count <= 0)
            continue;
        // An empty or "uninitialized" file (early boot) is no identity at all.
        const QByteArray text = QByteArray(buffer, count).trimmed();
        if (isMachineIdText(text))
            return text;
    }
    return {};
}

QString machineIdOverride()
{
    QMutexLocker lock(&state().mutex);
    return state().overridePath;
}

QByteArray keyedDigest(QByteArrayView key, const QString &overridePath, int *error)
{
    const QByteArray machineId = readMachineId(overridePath, error);
    if (machineId.isEmpty())
        return {};
    return QMessageAuthenticationCode::hash(machineId, key.toByteArray(), QCryptographicHash::Sha256);
}

bool isNetworkFileSystemName(QString type)
{
    static const QSet<QString> networkTypes{
        QStringLiteral("nfs"),       QStringLiteral("nfs4"),      QStringLiteral("cifs"),
        QStringLiteral("smb2"),      QStringLiteral("smb3"),      QStringLiteral("smbfs"),
        QStringLiteral("ncpfs"),     QStringLiteral("afs"),       QStringLiteral("coda"),
        QStringLiteral("9p"),        QStringLiteral("ceph"),      QStringLiteral("ceph-fuse"),
        QStringLiteral("glusterfs"), QStringLiteral("sshfs"),     QStringLiteral("davfs"),
        QStringLiteral("davfs2"),    QStringLiteral("lustre"),    QStringLiteral("orangefs"),
        QStringLiteral("pvfs2"),     QStringLiteral("s3fs"),      QStringLiteral("rclone"),
        QStringLiteral("gcsfuse"),   QStringLiteral("curlftpfs"), QStringLiteral("gvfsd-fuse"),
    };
    // FUSE mounts name their driver after "fuse." ("fuse.sshfs").
    if (type.startsWith(QLatin1String("fuse.")))
        type.remove(0, 5);
    return networkTypes.contains(type.toLower());
}

bool isNetworkMagic(unsigned long magic)
{
    switch (magic) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2/SMB3
    case 0x564CUL:     // NCP
    case 0x5346414FUL: // AFS
    case 0x6B414653UL: // kAFS
    case 0x73757245UL: // Coda
    case 0x01021997UL: // 9p
    case 0x00C36400UL: // Ceph
    case 0x0BD00BD0UL: // Lustre
    case 0x20030528UL: // OrangeFS
        return true;
    default:
        return false;
    }
}

} // namespace

QString DQMachineIdentity::applicationMachineId()
{
    int error = 0;
    return QString::fromLatin1(keyedDigest(machineIdKey, machineIdOverride(), &error).toHex());
}

QString DQMachineIdentity::hostUuidText()
{
    {
        QMutexLocker lock(&state().mutex);
        if (!state().hostUuid.isEmpty())
            return state().hostUuid;
    }
    const QString source = machineIdOverride();
    int error = 0;
    QByteArray bytes = keyedDigest(hostUuidKey, source, &error).left(16);
    if (bytes.size() != 16) {
        DQLog::format(QStringLiteral("getHostUUID: unable to determine UUID for host. Error: %d"), error);
        return {};
    }
    // Marked as a version-8 (application-defined) UUID of the RFC variant, so it parses as a UUID anywhere.
    bytes[6] = char((uchar(bytes[6]) & 0x0F) | 0x80);
    bytes[8] = char((uchar(bytes[8]) & 0x3F) | 0x80);
    const QString text = QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper();
    QMutexLocker lock(&state().mutex);
    if (state().overridePath != source)
        return text; // the source changed meanwhile: answer, but do not publish
    // A caller that lost the race uses the text published first.
    if (state().hostUuid.isEmpty())
        state().hostUuid = text;
    return state().hostUuid;
}

bool DQMachineIdentity::isLocalPath(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray nativePath = DQPath::toNative(path);
    struct statfs info
    {
    };
    if (::statfs(nativePath.constData(), &info) != 0)
        return false;
    if (isNetworkMagic(static_cast<unsigned long>(info.f_type)))
        return false;
    // FUSE and a few others share one kernel type; the mount table names the real driver.
    const std::optional<DQFileSystem::Volume> volume = DQFileSystem::volumeOf(path);
    return !(volume && isNetworkFileSystemName(QString::fromLatin1(volume->type)));
}

void DQMachineIdentity::setMachineIdPathForTesting(const QString &path)
{
    QMutexLocker lock(&state().mutex);
    state().overridePath = path;
    state().hostUuid.clear();
}
