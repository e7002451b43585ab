#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// Paints its image as a repeating pattern over its whole area, tiles laid from the top-left
// corner so that the pattern stays put at the top while the view grows downwards.
class OVPatternedImageView : public QWidget
{
    Q_OBJECT

public:
    explicit OVPatternedImageView(QWidget *parent = nullptr);

    // The pattern: a named image (rendered for the screen's pixel ratio) or a given bitmap.
    QString imageName() const { return m_imageName; }
    void setImageName(const QString &imageName);
    void setImage(const QPixmap &image);
    // The tile as drawn on a device of `devicePixelRatio`; null when no image is set.
    QPixmap image(qreal devicePixelRatio = 1.0) const;

    bool wantsUpdateLayer() const { return true; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_imageName;
    QPixmap m_image;
};
