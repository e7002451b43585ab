#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QCoreApplication;

// Which buttons act on the click that activates their window.
//
// Qt buttons on Linux already act on that click, which is what almost every button here wants.
// The few whose click must not count while their window is still inactive (starting a scan,
// removing files, ...) are known by identifier, which our window builders set as the button's
// object name. Once installed on the application, a press on such a button in an inactive window
// only activates the window; the matching release is swallowed too, so no click is emitted.
//
// How reliably a window is still inactive at the press depends on the window manager: the
// activation may arrive before the press, in which case the button acts as any other.
class DQButtonAdditions : public QObject
{
    Q_OBJECT

public:
    // The identifiers of the buttons that do not accept the first mouse (exact, case-sensitive).
    static QStringList noFirstMouseIdentifiers();

    // NO for the buttons named above, YES for every other button (and for none at all).
    static bool acceptsFirstMouse(const QAbstractButton *button);
    static bool acceptsFirstMouse(const QString &identifier);

    // Installs the application-wide filter once; later calls do nothing.
    static void installNoFirstMouse(QCoreApplication *application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void forgetButton(QObject *button);

private:
    explicit DQButtonAdditions(QObject *parent);

    // Buttons whose activating press was swallowed; their release is swallowed as well.
    QSet<QObject *> m_swallowedPresses;
};
