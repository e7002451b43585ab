/*
 * Passes the calls an offer page makes on to the window controller, which is held weakly, so a
 * call that arrives after the controller is gone does nothing.
 */
#include "major-upgrade/BRMajorUpdateScriptBridge.h"

#include "major-upgrade/BRMajorUpdateWindowController.h"

BRMajorUpdateScriptBridge::BRMajorUpdateScriptBridge(BRMajorUpdateWindowController *controller, QObject *parent)
    : QObject(parent), m_controller(controller)
{}

void BRMajorUpdateScriptBridge::webDownload()
{
    if (m_controller)
        m_controller->webDownload();
}

void BRMajorUpdateScriptBridge::webOpenMAS()
{
    if (m_controller)
        m_controller->webOpenMAS();
}

void BRMajorUpdateScriptBridge::back()
{
    if (m_controller)
        m_controller->back();
}
