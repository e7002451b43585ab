#pragma once

#include <QWidget>

class QAbstractButton;

// The row under a list of the preferences: add and remove on the left, restore-the-defaults on
// the right.
class DQListButtonsBar : public QWidget
{
    Q_OBJECT

public:
    explicit DQListButtonsBar(QWidget *parent = nullptr);

    QAbstractButton *addButton() const { return m_add; }
    QAbstractButton *removeButton() const { return m_remove; }
    QAbstractButton *restoreButton() const { return m_restore; }

private:
    QAbstractButton *m_add = nullptr;
    QAbstractButton *m_remove = nullptr;
    QAbstractButton *m_restore = nullptr;
};
