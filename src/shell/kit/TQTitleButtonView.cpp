#include "shell/kit/TQTitleButtonView.h"

#include "shell/kit/DQSuperviewTracker.h"

#include <QResizeEvent>

namespace {
constexpr int kRightMargin = 9;
constexpr int kTopMargin = 4;
} // namespace

TQTitleButtonView::TQTitleButtonView(QWidget *parent) : QWidget(parent)
{
    new DQSuperviewTracker(this, [this] { resizeWithOldSuperviewSize(QSize()); });
}

QRect TQTitleButtonView::rectFromWindowSize() const
{
    const int parentWidth = parentWidget() ? parentWidget()->width() : 0;
    return QRect(QPoint(parentWidth - width() - kRightMargin, kTopMargin), size());
}

void TQTitleButtonView::resizeWithOldSuperviewSize(const QSize &)
{
    setGeometry(rectFromWindowSize());
}

void TQTitleButtonView::resizeEvent(QResizeEvent *event)
{
    // A builder that sizes the view after placing it would otherwise leave it off the corner
    // until the parent is next resized.
    if (parentWidget() && pos() != rectFromWindowSize().topLeft())
        move(rectFromWindowSize().topLeft());
    QWidget::resizeEvent(event);
}
