#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// The painting of a file row's reveal button, for the button widget and for the files table's
// delegate alike. The image is drawn whole into the frame, fainter or stronger by state: 0.4
// disabled, 0.7 at rest, 0.9 under the mouse, 1.0 under the mouse and pressed.
//
// Whether the mouse is over the button is asked of the mouse's position at drawing time, not
// remembered from enter and leave events: in a scrolling table a row moves under a still mouse
// and no enter event comes. GUI thread only.
class DQRevealButtonCell
{
public:
    struct State
    {
        bool enabled = true;
        bool mouseOver = false;
        bool pressed = false;
    };

    explicit DQRevealButtonCell(const QString &imageName = defaultImageName());

    static QString defaultImageName() { return QStringLiteral("RevealInFolderButton"); }

    QString imageName() const { return m_imageName; }
    void setImageName(const QString &imageName) { m_imageName = imageName; }

    static qreal opacity(const State &state);
    // Whether `mouse` (in the frame's coordinates) lies inside `frame`.
    static bool mouseOver(const QRectF &frame, const QPointF &mouse);

    void draw(QPainter *painter, const QRectF &frame, const State &state) const;

private:
    QString m_imageName;
};
