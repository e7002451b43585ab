#include "shell/kit/DQSmoothTextField.h"

#include <QEvent>

DQSmoothTextField::DQSmoothTextField(QWidget *parent) : QLabel(parent)
{
    turnOffSubpixelSmoothing();
}

DQSmoothTextField::DQSmoothTextField(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    turnOffSubpixelSmoothing();
}

void DQSmoothTextField::changeEvent(QEvent *event)
{
    // A font set later (by the owner or inherited from the parent) keeps the setting too.
    if (event->type() == QEvent::FontChange)
        turnOffSubpixelSmoothing();
    QLabel::changeEvent(event);
}

void DQSmoothTextField::turnOffSubpixelSmoothing()
{
    QFont smooth = font();
    if (smooth.styleStrategy() & QFont::NoSubpixelAntialias)
        return;
    // Only the strategy is added to what the owner set, so the rest is still inherited.
    smooth.setStyleStrategy(QFont::StyleStrategy(smooth.styleStrategy() | QFont::NoSubpixelAntialias));
    setFont(smooth);
}
