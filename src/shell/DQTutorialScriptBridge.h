#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class DQTutorialWindowController;

// The object the tutorial and sign-up pages know as "controller". The web channel shows a page
// every invokable method of it, so it declares exactly the three the pages use, under the names
// they call, and passes them on to its window controller:
//   launch()               the page's skip command
//   email_(address)        the sign-up with the typed address
//   selectPage_(number)    the page now shown
class DQTutorialScriptBridge : public QObject
{
    Q_OBJECT

public:
    explicit DQTutorialScriptBridge(DQTutorialWindowController *controller, QObject *parent = nullptr);

    Q_INVOKABLE void launch();
    Q_INVOKABLE void email_(const QString &address);
    Q_INVOKABLE void selectPage_(int page);

private:
    QPointer<DQTutorialWindowController> m_controller;
};
