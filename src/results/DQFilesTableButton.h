#pragma once

#include "results/DQFilesTableButtonCell.h"

#include <QAbstractButton>

#include <memory>

class DQFile;

// A file row's check box as a widget, over DQFilesTableButtonCell. Its checked state stands for
// the file's needToRemove and is set by its owner; a click on an enabled check box toggles it.
//
// "Enabled" here is the check box's own state (setCheckBoxEnabled), not the widget's: a disabled
// widget gets no clicks at all, and the check box of a file that may not be removed must still
// take the one click that opens its explanation. A disabled check box ignores every other click.
class DQFilesTableButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit DQFilesTableButton(QWidget *parent = nullptr);

    // The row's file; held weakly, as the row does not own it.
    std::shared_ptr<DQFile> objectValue() const { return m_file.lock(); }
    void setObjectValue(const std::shared_ptr<DQFile> &file);

    bool isCheckBoxEnabled() const { return m_checkBoxEnabled; }
    void setCheckBoxEnabled(bool enabled);

    // Whether the information button shows; sets the tooltip to match.
    bool needsInfoButton();

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showExplanation();

    std::weak_ptr<DQFile> m_file;
    bool m_checkBoxEnabled = true;
};
