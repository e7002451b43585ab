/*
 * Watches mouse events for the whole application and swallows the click that should only bring a
 * listed button's window forward. A swallowed press puts the button into m_swallowedPresses, and
 * the next release on it takes it out again, so the button does not see half a click.
 */
#include "shell/kit/DQButtonAdditions.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>

DQButtonAdditions::DQButtonAdditions(QObject *parent) : QObject(parent) {}

QStringList DQButtonAdditions::noFirstMouseIdentifiers()
{
    static const QStringList identifiers = {
        QStringLiteral("displayPutBack"), QStringLiteral("shredFiles"),        QStringLiteral("putBackFile"),
        QStringLiteral("backToScan"),     QStringLiteral("showHideDiagram"),   QStringLiteral("newScanCongrats"),
        QStringLiteral("tweetButton"),    QStringLiteral("cancelScan"),        QStringLiteral("showResults"),
        QStringLiteral("autoSelect"),     QStringLiteral("removeSelected"),    QStringLiteral("putBackList"),
        QStringLiteral("revealButton"),   QStringLiteral("checkBoxRemove"),    QStringLiteral("startScan"),
        QStringLiteral("addExcludeItem"), QStringLiteral("removeExcludeItem"), QStringLiteral("refreshDrop"),
    };
    return identifiers;
}

bool DQButtonAdditions::acceptsFirstMouse(const QString &identifier)
{
    // A button without an object name counts as unlisted.
    return identifier.isEmpty() || !noFirstMouseIdentifiers().contains(identifier, Qt::CaseSensitive);
}

bool DQButtonAdditions::acceptsFirstMouse(const QAbstractButton *button)
{
    return !button || acceptsFirstMouse(button->objectName());
}

void DQButtonAdditions::installNoFirstMouse(QCoreApplication *application)
{
    // The filter is a child of the application, which lets a later call find it here and destroys
    // it with the application.
    if (!application || application->findChild<DQButtonAdditions *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new DQButtonAdditions(application));
}

bool DQButtonAdditions::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // A quick second press arrives as a double click, so it is treated as a press.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button)
        return false;
    // remove() answers true only if the press was swallowed, so ordinary releases pass through.
    if (type == QEvent::MouseButtonRelease)
        return m_swallowedPresses.remove(watched);
    if (acceptsFirstMouse(button) || button->isActiveWindow())
        return false;
    m_swallowedPresses.insert(watched);
    connect(button, &QObject::destroyed, this, &DQButtonAdditions::forgetButton, Qt::UniqueConnection);
    button->activateWindow();
    return true;
}

// Without this, a new button at the same address could lose its first release. The pointer serves
// only as a key, as the object is already being destroyed.
void DQButtonAdditions::forgetButton(QObject *button)
{
    m_swallowedPresses.remove(button);
}
