#pragma once

#include "platform/ui/DQDrawing.h"
#include "scan-window/DQLayer.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

// A layer that shows one line of text: centred (or as aligned), cut short in the middle when it
// does not fit, optionally over a shadow. A new string cross-fades from the old one over the
// contents transition.
class DQTextLayer : public DQLayer
{
    Q_OBJECT

public:
    explicit DQTextLayer(const QString &name, QObject *parent = nullptr);

    QString string() const { return m_string; }
    void setString(const QString &string);

    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor foregroundColor() const { return m_color; }
    void setForegroundColor(const QColor &color);
    std::optional<DQDrawing::Shadow> shadow() const { return m_shadow; }
    void setShadow(const std::optional<DQDrawing::Shadow> &shadow);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    Qt::TextElideMode truncationMode() const { return m_truncation; }
    void setTruncationMode(Qt::TextElideMode mode);

    // The text as it fits the frame's width.
    QString displayedString() const;

protected:
    void drawContents(QPainter *painter, const QRectF &rect) const override;

private:
    void drawString(QPainter *painter, const QRectF &rect, const QString &string) const;

    QString m_string;
    QString m_previousString;
    QFont m_font;
    QColor m_color = Qt::black;
    std::optional<DQDrawing::Shadow> m_shadow;
    Qt::Alignment m_alignment = Qt::AlignHCenter | Qt::AlignTop;
    Qt::TextElideMode m_truncation = Qt::ElideMiddle;
};
