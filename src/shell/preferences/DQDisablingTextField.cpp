/*
 * Keeps a label's opacity in step with its enabled state, through one effect created with the
 * label.
 */
#include "shell/preferences/DQDisablingTextField.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>

DQDisablingTextField::DQDisablingTextField(QWidget *parent) : QLabel(parent)
{
    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    applyAlpha();
}

// EnabledChange also arrives when a parent widget is disabled, so the label fades together with
// its group.
void DQDisablingTextField::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        applyAlpha();
}

void DQDisablingTextField::applyAlpha()
{
    m_alpha = isEnabled() ? 1.0 : 0.5;
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect()))
        effect->setOpacity(m_alpha);
}
