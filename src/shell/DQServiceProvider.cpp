/*
 * Carries folder paths from one process to another over the session bus and filters them on
 * arrival. In the receiving process a bus call is decoded from raw bytes and passed to the general
 * request method, which checks the paths and posts those that pass to the intake after a delay. In
 * the sending process, static functions look for an owner of the bus name, make one blocking call
 * and sort the reply into three outcomes. Receiving needs a successful registerOn first; sending
 * needs no provider object. Providers of one process share a single object path, so registering
 * and destroying both take care of who holds it.
 */
#include "shell/DQServiceProvider.h"

#include "platform/DQFileSystem.h"
#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQPath.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>

#include <exception>

const QString DQServiceProvider::ServiceName = QStringLiteral("com.orvane.Dupliqa");
const QString DQServiceProvider::ObjectPath = QStringLiteral("/com/orvane/Dupliqa");
const QString DQServiceProvider::InterfaceName = QStringLiteral("com.orvane.Dupliqa");
const QString DQServiceProvider::OpenFoldersMethod = QStringLiteral("OpenFolders");
const QString DQServiceProvider::NoFolderPathErrorName = QStringLiteral("com.orvane.Dupliqa.Error.NoFolderPath");
const QString DQServiceProvider::NoFolderPathError = QStringLiteral("Error: Pasteboard doesn't contain a folder path.");

namespace {

// Outside text in our log: control characters shown as escapes, so a crafted path cannot forge
// further log lines, and bytes that are not UTF-8 as U+FFFD.
QString printable(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : DQPath::displayForm(text)) {
        // The backslash is doubled so the escapes stay unambiguous: a newline in a name is logged
        // as \x0a, while a name holding those four characters literally is logged as \\x0a.
        if (c == QLatin1Char('\\'))
            result += QStringLiteral("\\\\");
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            result += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            result += c;
    }
    return result;
}

// Why the path may not enter the drop zone; empty when it may.
QString refusalReason(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return QStringLiteral("not an absolute path");
    // Empty parts are skipped, so "/a//b" is checked as "a" and "b", and "/" has no components and
    // goes straight on to the file system check.
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &component : components) {
        // Whole components are compared: "/home/../etc" is refused, but a folder named "..cache"
        // passes.
        if (component == QLatin1String(".") || component == QLatin1String(".."))
            return QStringLiteral("a \".\" or \"..\" component");
    }
    // The link itself must be examined: if it were followed, the symbolic link test below could
    // never be true and a link to a folder would pass as a folder.
    const std::optional<struct stat> info = DQFileSystem::status(path, DQFileSystem::Links::DoNotFollow);
    if (!info)
        return QStringLiteral("does not exist");
    if (S_ISLNK(info->st_mode))
        return QStringLiteral("a symbolic link");
    if (!S_ISDIR(info->st_mode))
        return QStringLiteral("not a folder");
    return {};
}

} // namespace

// Whether a context was given is remembered separately because the guarded pointer also turns null
// when the context is destroyed; scanFolder has to tell the two cases apart. The connection is
// only a placeholder until registerOn assigns one.
DQServiceProvider::DQServiceProvider(Intake intake, QObject *intakeContext, QObject *parent)
    : QObject(parent)
    , m_intake(std::move(intake))
    , m_intakeContext(intakeContext)
    , m_hasIntakeContext(intakeContext != nullptr)
    , m_connection(QString())
{
    // The paths' type on the bus, "aay"; known before the object is served, so the call matches.
    qDBusRegisterMetaType<QList<QByteArray>>();
}

// A newer provider may already have taken over the object path. Unregistering without comparing
// the object to this one would take the successor off the bus.
DQServiceProvider::~DQServiceProvider()
{
    // The name stays with the process: the provider that replaces us serves it.
    if (m_registered && m_connection.objectRegisteredAt(ObjectPath) == this)
        m_connection.unregisterObject(ObjectPath);
}

bool DQServiceProvider::registerOn(const QDBusConnection &connection)
{
    m_connection = connection;
    if (!connection.isConnected()) {
        DQLog::write(
            QStringLiteral("No session bus: folders opened by another start of Dupliqa cannot reach this one."));
        return false;
    }
    QDBusConnectionInterface *bus = connection.interface();
    // Compares the name's owner with our own unique connection name, for example ":1.42" with
    // ":1.42". They are equal when an earlier provider of this process obtained the name; without
    // this test that case would look like a foreign owner and be turned away below.
    const bool ownName = bus && bus->serviceOwner(ServiceName).value() == connection.baseService();
    if (!ownName && bus && bus->isServiceRegistered(ServiceName).value()) {
        DQLog::format(QStringLiteral("Another process serves %@ on the session bus; this Dupliqa takes no folders "
                                     "from outside."),
                      ServiceName);
        return false;
    }
    // Replaces the object of an earlier provider of this process, if any.
    m_connection.unregisterObject(ObjectPath);
    // The object is registered before the name is requested, since callers can find us as soon as
    // the name is ours and must then get an answer. Only slots marked scriptable are exported,
    // which here means OpenFolders.
    if (!m_connection.registerObject(ObjectPath, this, QDBusConnection::ExportScriptableSlots)) {
        DQLog::format(QStringLiteral("Could not serve %@ on the session bus: %@"), ObjectPath,
                      m_connection.lastError().message());
        return false;
    }
    // Another process can still take the name between the check above and this request. The object
    // is then withdrawn again, so a failure here does not leave it half registered.
    if (!ownName && !m_connection.registerService(ServiceName)) {
        DQLog::format(QStringLiteral("Could not own %@ on the session bus: %@"), ServiceName,
                      m_connection.lastError().message());
        m_connection.unregisterObject(ObjectPath);
        return false;
    }
    m_registered = true;
    return true;
}

void DQServiceProvider::scanFolder(const QStringList &fileNames, const QString &userData, QString *error)
{
    (void)userData;
    // Standard exceptions end here as a log line instead of travelling on into the caller, which
    // may be the bus dispatch.
    try {
        // Only a request without any path sets the error. When paths were given but all of them
        // refused, the caller sees no error and the reasons are in the log alone.
        if (fileNames.isEmpty()) {
            if (error)
                *error = NoFolderPathError;
            return;
        }
        const QStringList folders = acceptedFolders(fileNames);
        if (folders.isEmpty()) {
            DQLog::write(QStringLiteral("Nothing to scan with Dupliqa"));
            return;
        }
        DQLog::format(QStringLiteral("Folders to scan: %@"), printable(folders.join(QStringLiteral(", "))));
        // Without a given context the provider itself is used. A context that was given but has
        // since been destroyed yields null, and the request is dropped rather than redirected to
        // the provider.
        QObject *context = m_hasIntakeContext ? m_intakeContext.data() : this;
        if (!context)
            return;
        // The intake is copied so that the delayed call does not reach into this provider, which
        // may be gone by then when the context is another object.
        const Intake intake = m_intake;
        DQMainThread::runAfter(context, IntakeDelayMilliseconds, [intake, folders] {
            if (intake)
                intake(folders);
        });
    } catch (const std::exception &exception) {
        DQLog::format(QStringLiteral("Error while processing services request: %@"),
                      QString::fromLocal8Bit(exception.what()));
    }
}

void DQServiceProvider::OpenFolders(const QList<QByteArray> &paths)
{
    QStringList folders;
    folders.reserve(paths.size());
    for (const QByteArray &path : paths)
        folders.append(DQPath::fromNative(path));
    QString error;
    scanFolder(folders, QString(), &error);
    // An error reply needs a bus message to answer, so a direct call in the process skips it.
    // Without an error Qt sends the normal empty reply once the slot returns, whether or not
    // folders were accepted.
    if (!error.isEmpty() && calledFromDBus())
        sendErrorReply(NoFolderPathErrorName, error);
}

QStringList DQServiceProvider::acceptedFolders(const QStringList &paths)
{
    QStringList accepted;
    for (QString path : paths) {
        // Must happen before the check: with a trailing slash the system resolves a link at the
        // end of the path, so "/a/link/" would be reported as a folder. The size condition keeps
        // "/" itself, while "/a//" becomes "/a".
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        const QString reason = refusalReason(path);
        if (reason.isEmpty())
            accepted.append(path);
        else
            DQLog::format(QStringLiteral("Refused folder from outside: %@ (%@)"), printable(path), reason);
    }
    return accepted;
}

bool DQServiceProvider::isRunningInstanceOn(const QDBusConnection &connection)
{
    if (!connection.isConnected() || !connection.interface())
        return false;
    // A failed query yields false here and so counts as nobody running.
    return connection.interface()->isServiceRegistered(ServiceName).value();
}

DQServiceProvider::HandOverResult DQServiceProvider::handOverToRunningInstance(const QDBusConnection &connection,
                                                                               const QStringList &paths,
                                                                               QString *message)
{
    if (!isRunningInstanceOn(connection))
        return HandOverResult::NoRunningInstance;
    // Needed here as well, because the sending process may not have constructed a provider, and
    // the argument cannot be marshalled without the type's registration.
    qDBusRegisterMetaType<QList<QByteArray>>();
    QList<QByteArray> native;
    native.reserve(paths.size());
    for (const QString &path : paths)
        native.append(DQPath::toNative(path));
    QDBusMessage call = QDBusMessage::createMethodCall(ServiceName, ObjectPath, InterfaceName, OpenFoldersMethod);
    call << QVariant::fromValue(native);
    // No auto-start: a name nobody owns means there is no copy running to take the folders.
    call.setAutoStartService(false);
    // Blocks the calling thread until the answer or the timeout; a timeout comes back as an error
    // message and ends as Failed below.
    const QDBusMessage reply = connection.call(call, QDBus::Block, HandOverTimeoutMilliseconds);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return HandOverResult::HandedOver;
    // Filled for any error reply, so the text can be set even when the result is HandedOver or
    // NoRunningInstance.
    if (message)
        *message = reply.errorMessage();
    // The error type covers only the standard bus errors. Our own refusal has no type of its own,
    // so it is recognised by its name further down.
    const QDBusError::ErrorType type = QDBusError(reply).type();
    // The running copy quit between our question and the call.
    if (type == QDBusError::ServiceUnknown)
        return HandOverResult::NoRunningInstance;
    // Its own refusal still means it took the request.
    if (reply.errorName() == NoFolderPathErrorName)
        return HandOverResult::HandedOver;
    return HandOverResult::Failed;
}
