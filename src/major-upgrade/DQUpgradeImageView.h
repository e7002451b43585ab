#pragma once

#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

#include <optional>

// The offer's picture, drawn inside rounded corners (five points) that are fixed by the first
// drawing's rectangle. A press on it drags the window, like a press on the background.
class DQUpgradeImageView : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 5;

    explicit DQUpgradeImageView(QWidget *parent = nullptr);

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image);

    std::optional<QPainterPath> border() const { return m_border; }
    void setBorder(const QPainterPath &border) { m_border = border; }

    bool mouseDownCanMoveWindow() const { return true; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap m_image;
    std::optional<QPainterPath> m_border;
};
