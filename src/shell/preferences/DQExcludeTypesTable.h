#pragma once

#include <QTableWidget>

#include <functional>

class QMimeData;

// The table of the three kinds of exclusion. Files dropped on one of its rows go to that row's
// list; the preferences answer whether a drag may land on a row (and switch to that row while it
// hovers) and take what lands. A drag between rows or off the rows is refused.
class DQExcludeTypesTable : public QTableWidget
{
    Q_OBJECT

public:
    using ValidateDrop = std::function<bool(int row, const QMimeData *data)>;
    using AcceptDrop = std::function<bool(int row, const QMimeData *data)>;

    explicit DQExcludeTypesTable(QWidget *parent = nullptr);

    void setDropHandlers(ValidateDrop validate, AcceptDrop accept);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int rowUnder(const QPoint &inViewport) const;

    ValidateDrop m_validate;
    AcceptDrop m_accept;
};
