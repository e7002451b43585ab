#include "results/DQFilesTableButton.h"

#include "engine/DQFile.h"
#include "results/DQAlertPopoversController.h"

#include <QMouseEvent>
#include <QPainter>

DQFilesTableButton::DQFilesTableButton(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    // Space would toggle a focused check box behind the marking rules' back; the table's own
    // keys do that.
    setFocusPolicy(Qt::NoFocus);
    needsInfoButton();
}

void DQFilesTableButton::setObjectValue(const std::shared_ptr<DQFile> &file)
{
    m_file = file;
    needsInfoButton();
    update();
}

void DQFilesTableButton::setCheckBoxEnabled(bool enabled)
{
    if (m_checkBoxEnabled == enabled)
        return;
    m_checkBoxEnabled = enabled;
    update();
}

bool DQFilesTableButton::needsInfoButton()
{
    const std::shared_ptr<DQFile> file = objectValue();
    const bool needed = DQFilesTableButtonCell::needsInfoButton(file.get());
    setToolTip(DQFilesTableButtonCell::toolTip(needed));
    return needed;
}

QSize DQFilesTableButton::sizeHint() const
{
    return QSize(int(DQFilesTableButtonCell::kTileWidth), int(DQFilesTableButtonCell::kTileHeight));
}

void DQFilesTableButton::mousePressEvent(QMouseEvent *event)
{
    if (m_checkBoxEnabled) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton && needsInfoButton())
        showExplanation();
    event->accept();
}

void DQFilesTableButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second click of a double click: a disabled check box does nothing with it, so the
    // explanation is not opened twice.
    if (m_checkBoxEnabled)
        QAbstractButton::mouseDoubleClickEvent(event);
    else
        event->accept();
}

void DQFilesTableButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_checkBoxEnabled)
        QAbstractButton::mouseReleaseEvent(event);
    else
        event->accept();
}

void DQFilesTableButton::showExplanation()
{
    const std::shared_ptr<DQFile> file = objectValue();
    if (!file)
        return;
    // A new one for every click; it deletes itself when it closes.
    auto *popover = new DQAlertPopoversController(DQFilesTableButtonCell::popoverTypeForFile(*file), this);
    popover->showRelativeToRect(rect(), this);
}

void DQFilesTableButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DQFilesTableButtonCell::draw(&painter, rect(), needsInfoButton(), {m_checkBoxEnabled, isChecked(), isDown()});
}
