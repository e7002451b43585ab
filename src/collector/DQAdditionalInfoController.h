#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

// The information strip at the foot of the clean-up summary: mode 0 advertises the maker's other
// product, mode 1 says that the photos went into the photo library's trash.
class DQAdditionalInfoController : public QObject
{
    Q_OBJECT

public:
    explicit DQAdditionalInfoController(QObject *parent = nullptr);

    // The strip itself; made on first use, owned by the controller until it is put in a parent.
    QWidget *view();

    void prepareInfoViewForMode(int mode);
    // Turns the advertisement off for good ("DontShowAdvertAgain").
    void dontShowInfoAgain();
    int iconOriginForMode(int mode) const;
    QPoint textOriginForMode(int mode) const;
    bool currentLineModeIs4Lines() const;

Q_SIGNALS:
    // The strip's link and close buttons.
    void adButtonPressed();
    void dontShowAdAgainPressed();
};
