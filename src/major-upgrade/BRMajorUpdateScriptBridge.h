#pragma once

#include <QObject>
#include <QPointer>

class BRMajorUpdateWindowController;

// The object the offer pages know as "controller". The web channel shows a page every invokable
// method of it, so it declares exactly the three the pages call and passes them on.
class BRMajorUpdateScriptBridge : public QObject
{
    Q_OBJECT

public:
    explicit BRMajorUpdateScriptBridge(BRMajorUpdateWindowController *controller, QObject *parent = nullptr);

    Q_INVOKABLE void webDownload();
    Q_INVOKABLE void webOpenMAS();
    Q_INVOKABLE void back();

private:
    QPointer<BRMajorUpdateWindowController> m_controller;
};
