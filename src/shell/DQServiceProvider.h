#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

// Takes folders from outside the program into the scan window's drop zone. On this desktop that is
// our service on the session bus: the first running copy of the program owns the name
// "com.orvane.Dupliqa" and answers OpenFolders(aay paths) at "/com/orvane/Dupliqa"; a later start
// with folders (the file manager's "Open with", the command line) hands them over there and ends.
// Each path travels as its native bytes: the bus's strings must be UTF-8, a file name need not be.
//
// Everything from outside is checked first (acceptedFolders): only absolute paths without "." or
// ".." components that name an existing folder (not a symbolic link to one) pass; the rest are
// dropped with a log line. The folders passing go, 0.7 s later, to the intake (the application
// delegate's checkAndAddFoldersForScan), which only ever adds them to the drop zone: nothing from
// outside starts a scan.
//
// The start-up installs a new provider at every launch; the newest replaces the object of the one
// before, keeping the bus name. Main thread: the bus delivers the calls there.
class DQServiceProvider : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.orvane.Dupliqa")

public:
    static const QString ServiceName;   // "com.orvane.Dupliqa"
    static const QString ObjectPath;    // "/com/orvane/Dupliqa"
    static const QString InterfaceName; // "com.orvane.Dupliqa"
    static const QString OpenFoldersMethod;
    static const QString NoFolderPathErrorName; // the bus error name of the answer below
    static const QString NoFolderPathError;     // "Error: Pasteboard doesn't contain a folder path."
    static constexpr int IntakeDelayMilliseconds = 700;
    // How long a second start waits for the first one to answer.
    static constexpr int HandOverTimeoutMilliseconds = 25000;

    using Intake = std::function<void(const QStringList &folders)>;

    // `intake` gets the accepted folders after the delay, unless `intakeContext` (default: the
    // provider) has gone by then.
    explicit DQServiceProvider(Intake intake, QObject *intakeContext = nullptr, QObject *parent = nullptr);
    ~DQServiceProvider() override;

    // Serves on the connection: registers the object (replacing an earlier provider's) and, unless
    // this process owns it already, the bus name. False, with a log line, when there is no bus or
    // another process owns the name.
    bool registerOn(const QDBusConnection &connection);
    bool isRegistered() const { return m_registered; }

    // The request with the paths given from outside (the user data is not used). Sets *error, when
    // given, for a request without any path.
    void scanFolder(const QStringList &fileNames, const QString &userData, QString *error);

    // The paths that may enter the drop zone, in their order, trailing slashes removed; each refused
    // one is logged with the reason.
    static QStringList acceptedFolders(const QStringList &paths);

    // --- the second start's side ----------------------------------------------------------------
    enum class HandOverResult {
        NoRunningInstance, // nobody serves the name (or there is no bus): start normally
        HandedOver,        // the running copy took the request (it may still have refused the paths)
        Failed,            // the running copy did not answer
    };
    static bool isRunningInstanceOn(const QDBusConnection &connection);
    // Sends the paths to the running copy and waits for its answer. `message`, when given, gets the
    // refusal or failure text.
    static HandOverResult handOverToRunningInstance(const QDBusConnection &connection, const QStringList &paths,
                                                    QString *message = nullptr);

public Q_SLOTS:
    // The bus method: the paths' native bytes. Answers the error NoFolderPathErrorName for a call
    // without any path.
    Q_SCRIPTABLE void OpenFolders(const QList<QByteArray> &paths);

private:
    Intake m_intake;
    QPointer<QObject> m_intakeContext;
    bool m_hasIntakeContext;
    QDBusConnection m_connection;
    bool m_registered = false;
};
