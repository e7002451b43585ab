#pragma once

#include "results/DQAlertPopoverType.h"

#include <QString>
#include <QWidget>

class QLabel;
class DQSmoothTextField;

// The small popover that explains why a file in the results cannot be removed. It is its own
// frameless popup window: a click anywhere outside it (or Escape) closes it, and a closed popover
// deletes itself, so the files table makes a new one with `new` for every click and forgets it.
//
// The view is a fixed width; its height follows the message: the text laid out at the text
// field's width less 2 pixels, plus 20 pixels above and below. Main thread only.
class DQAlertPopoversController : public QWidget
{
    Q_OBJECT

public:
    // `popoverType` is a DQAlertPopoverType; any other number gives a popover without text.
    explicit DQAlertPopoversController(int popoverType, QWidget *parent = nullptr);

    // The field that shows popoverMessage().
    QLabel *textField() const;

    int type() const { return m_type; }
    // Only records the number: the message stays the one the popover was made with.
    void setType(int type) { m_type = type; }

    // A null string for a type outside the known ones.
    QString popoverMessage() const { return m_popoverMessage; }
    // Shows the text (as plain text, never markup) and sizes the popover to it again.
    void setPopoverMessage(const QString &message);

    // Opens the popover under `rect` (in `view`'s coordinates), centred on it and kept on the
    // screen; above it when the screen has no room below.
    void showRelativeToRect(const QRect &rect, QWidget *view);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sizeToMessage();

    DQSmoothTextField *m_textField = nullptr;
    int m_type = 0;
    QString m_popoverMessage;
};
