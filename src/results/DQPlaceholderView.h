#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

// What the preview pane shows while no file is selected: the no-selection picture and its text.
// It also keeps the number of selected groups for the results browser, without drawing it.
class DQPlaceholderView : public QWidget
{
    Q_OBJECT

public:
    explicit DQPlaceholderView(QWidget *parent = nullptr);

    QString placeholderString() const { return m_placeholderString; }
    void setPlaceholderString(const QString &placeholderString);
    QSize placeholderStringSize() const { return m_placeholderStringSize; }

    quint64 selectedGroupsCount() const { return m_selectedGroupsCount; }
    void setSelectedGroupsCount(quint64 count) { m_selectedGroupsCount = count; }

    // Where the icon of that size and the text go (top-left origin).
    QRect iconRect(const QSize &iconSize) const;
    QRect textRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_placeholderString;
    QSize m_placeholderStringSize;
    quint64 m_selectedGroupsCount = 0;
};
