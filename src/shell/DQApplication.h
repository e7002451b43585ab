#pragma once

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QString>

class DupliqaAppDelegate;
class QSocketNotifier;

// The program's application object. It quits when its last window closes, and it hands every
// request to quit to its delegate, which decides: the quit event (from the desktop or the last
// window closing) and the termination signals SIGTERM, SIGINT and SIGHUP, which the session and the
// system send to end the program and which end it the way a quit does, without questions.
//
// Every command of the main menu is sent through sendAction(), which reports the commands chosen
// from the menu to usage analytics.
class DQApplication : public QApplication
{
    Q_OBJECT

public:
    DQApplication(int &argc, char **argv);
    ~DQApplication() override;

    // The application's root object; not owned. Without one, quit requests go ahead as Qt's do.
    DupliqaAppDelegate *delegate() const { return m_delegate; }
    void setDelegate(DupliqaAppDelegate *delegate);

    // The running application object, when it is ours.
    static DQApplication *sharedApplication();

    // Has `target` perform the command named `action` (the delegate's member of that name) and
    // answers whether it did. A performed command whose sender is a menu item (a QAction) and whose
    // name menuMapping() knows is reported as the event "Menu Items" / its label; buttons and other
    // senders, unknown commands and commands nothing performed report nothing. Main thread only;
    // works without our application object too.
    static bool sendAction(const QString &action, DupliqaAppDelegate *target, QObject *sender);
    // Command name -> analytics label, for every command the menu reports (built once).
    static const QHash<QString, QString> &menuMapping();

protected:
    bool event(QEvent *event) override;

private:
    void installTerminationSignals();
    void terminationSignalArrived();

    QPointer<DupliqaAppDelegate> m_delegate;
    QSocketNotifier *m_signalNotifier = nullptr;
};
