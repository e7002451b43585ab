#pragma once

#include <QApplication>
#include <QPointer>

class DupliqaAppDelegate;
class QSocketNotifier;

// The program's application object. It quits when its last window closes, and it hands every
// request to quit to its delegate, which decides: the quit event (from the desktop or the last
// window closing) and the termination signals SIGTERM, SIGINT and SIGHUP, which the session and the
// system send to end the program and which end it the way a quit does, without questions.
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

protected:
    bool event(QEvent *event) override;

private:
    void installTerminationSignals();
    void terminationSignalArrived();

    QPointer<DupliqaAppDelegate> m_delegate;
    QSocketNotifier *m_signalNotifier = nullptr;
};
