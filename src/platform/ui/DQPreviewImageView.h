#pragma once

#include <QImage>
#include <QWidget>

// A decoded picture fitted into the view, never enlarged, centred, its proportions kept.
class DQPreviewImageView : public QWidget
{
    Q_OBJECT

public:
    // Room left around the picture so that a white page stands apart from the window's edge.
    static constexpr int Margin = 8;

    explicit DQPreviewImageView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    QImage image() const { return m_image; }

    // The rectangle the picture takes in a view of `bounds`.
    static QRect fittedRect(const QSize &imageSize, const QRect &bounds);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
