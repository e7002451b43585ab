#include "platform/DQLog.h"
#include "platform/DQPath.h"
#include "platform/DQUserDefaults.h"
#include "platform/ui/DQNamedImages.h"
#include "shell/DQApplication.h"
#include "shell/DQServiceProvider.h"
#include "shell/DupliqaAppDelegate.h"

#include <QDBusConnection>

int main(int argc, char *argv[])
{
    DQApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Dupliqa"));
    QApplication::setApplicationName(QStringLiteral("Dupliqa"));
    QApplication::setApplicationVersion(QStringLiteral(DUPLIQA_VERSION));
    // Lets the desktop match our windows to our desktop entry (for the icon and the launcher).
    QGuiApplication::setDesktopFileName(QStringLiteral("dupliqa"));

    const QStringList arguments = QCoreApplication::arguments();
    // Folders come as the bytes of their names, read like scanned names; Qt's own list decodes them
    // lossily and would name another folder, or none, where a byte is not UTF-8. argv holds what is
    // left after Qt took its own options, as that list does.
    QStringList nativeArguments;
    for (int i = 0; i < argc; ++i)
        nativeArguments.append(DQPath::fromNative(QByteArray(argv[i])));
    const QStringList openedPaths = DupliqaAppDelegate::openedPathsFromArguments(nativeArguments);

    // One copy of the program per session: a later start hands its folders to the running one and ends.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (DQServiceProvider::isRunningInstanceOn(bus)) {
        if (openedPaths.isEmpty()) {
            DQLog::write(QStringLiteral("Dupliqa is already running."));
            return 0;
        }
        QString message;
        switch (DQServiceProvider::handOverToRunningInstance(bus, openedPaths, &message)) {
        case DQServiceProvider::HandOverResult::HandedOver:
            if (!message.isEmpty())
                DQLog::format(QStringLiteral("The running Dupliqa refused the folders: %@"), message);
            return 0;
        case DQServiceProvider::HandOverResult::Failed:
            DQLog::format(QStringLiteral("The running Dupliqa did not take the folders: %@"), message);
            return 1;
        case DQServiceProvider::HandOverResult::NoRunningInstance:
            break;
        }
    }

    // "-Key value" pairs on the command line override the settings for this run.
    DQUserDefaults::standard().setArgumentDomain(arguments);
    QApplication::setWindowIcon(DQNamedImages::icon(QStringLiteral("Dupliqa")));

    DupliqaAppDelegate delegate;
    app.setDelegate(&delegate);
    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching();
    // Folders given to this first start are taken like folders opened with the running program:
    // checked like any outside input, and only added to the drop zone.
    if (!openedPaths.isEmpty())
        delegate.openFiles(DQServiceProvider::acceptedFolders(openedPaths));

    const int result = QApplication::exec();
    app.setDelegate(nullptr);
    return result;
}
