/*
 * Passes what a page calls on the script object to the window controller; the guarded pointer
 * turns null with the controller, so a late call does nothing.
 */
#include "shell/DQTutorialScriptBridge.h"

#include "shell/DQTutorialWindowController.h"

DQTutorialScriptBridge::DQTutorialScriptBridge(DQTutorialWindowController *controller, QObject *parent)
    : QObject(parent), m_controller(controller)
{}

void DQTutorialScriptBridge::launch()
{
    if (m_controller)
        m_controller->launch();
}

void DQTutorialScriptBridge::email_(const QString &address)
{
    if (m_controller)
        m_controller->email(address);
}

void DQTutorialScriptBridge::selectPage_(int page)
{
    if (m_controller)
        m_controller->selectPage(page);
}
