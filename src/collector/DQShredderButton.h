#pragma once

#include <QPushButton>
#include <QRectF>

// The Remove / Stop button on the shredder: a three-slice pill with the trash icon (tag 11) and a
// brown title, grey when disabled.
class DQShredderButton : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int kTrashIconTag = 11;
    static constexpr int kHeight = 30;

    explicit DQShredderButton(QWidget *parent = nullptr);

    bool shouldDrawTrashIcon() const { return m_shouldDrawTrashIcon; }
    void setShouldDrawTrashIcon(bool draw);
    int tag() const { return m_tag; }
    void setTag(int tag);

    // What one paint shows, for the looks.
    bool drawsTrashIcon() const { return m_tag == kTrashIconTag && m_shouldDrawTrashIcon; }
    QString trashIconName() const
    {
        return isEnabled() ? QStringLiteral("TrashIcon") : QStringLiteral("TrashIconGrey");
    }
    qreal trashIconOpacity() const { return isEnabled() ? 1.0 : 0.5; }
    QColor titleColor() const;
    QRectF titleRect() const;
    // The sprite's row for the look now: normal, pressed or disabled.
    int spriteRowTop() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_shouldDrawTrashIcon = true;
    int m_tag = kTrashIconTag;
};
