#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QString>
#include <QWidget>

#include <optional>

class DQLayer;
class DQTextLayer;

// The category diagram: one coloured wedge per category, sized by its bytes, clockwise from
// twelve o'clock in list order, around a disc that stands for all files; below the chart a line
// with the size and file count of the category under the pointer (or of the selected one when the
// pointer is elsewhere), its name inside the disc.
//
// It is fed plain data, the categories in the list's order with the all-files entry first, and
// the list's selection; a click on a wedge or the disc reports the chosen list index through
// metaGroupClicked(). Wedge looks (0.65 normal, 0.9 selected or hovered, 1.0 pressed) fade the
// way layer opacity does. Main thread only.
class DQPieChartView : public QWidget
{
    Q_OBJECT

public:
    struct Category
    {
        int groupID = 0; // 0: all files
        QString name;
        quint64 size = 0;
        quint64 filesCount = 0;
        QColor color;
    };

    // Where one entry's wedge lies: radians, measured clockwise from twelve o'clock.
    struct Wedge
    {
        qreal offset = 0;
        qreal angle = 0;
    };

    static constexpr int kTextStripHeight = 19;
    static constexpr qreal kNormalOpacity = 0.65;
    static constexpr qreal kEmphasisedOpacity = 0.9;
    static constexpr qreal kPressedOpacity = 1.0;

    explicit DQPieChartView(QWidget *parent = nullptr);

    QList<Category> metaGroups() const { return m_metaGroups; }
    // Rebuilds the wedges for the list.
    void setMetaGroups(const QList<Category> &metaGroups);

    // The list's selection (its first index); -1 counts as all files, like an empty selection.
    int listSelection() const { return m_listSelection; }
    void setListSelection(int index);

    // The index chosen by the last click (0: all files).
    int selectedMetaGroupIndex() const { return m_selectedMetaGroupIndex; }

    // The results browser's collapse flag; the diagram only keeps it.
    bool isHidden() const { return m_isHidden; }
    void setIsHidden(bool hidden) { m_isHidden = hidden; }

    // The wedges of the entries, in their order; none for the all-files entry and none at all
    // when the categories hold no bytes. Categories under 2 % of the bytes get exactly 2 % of the
    // circle, taken from the largest one (the first on a tie); with two or more categories a
    // 0.003 rad gap follows every wedge.
    static QList<std::optional<Wedge>> wedges(const QList<Category> &metaGroups);

    // The chart above the text strip, its centre and radii, in the widget's coordinates.
    QRectF chartRect() const;
    QPointF chartCenter() const;
    qreal wedgeRadius() const;
    qreal discRadius() const;

    // The outline of entry k's wedge (empty when it has none).
    QPainterPath wedgePath(int index) const;
    // The entry under the point: a wedge's index, 0 for the disc, -1 for nothing (gaps, outside).
    int metaGroupAt(const QPointF &point) const;

    // What is on screen now, for whoever checks the look.
    qreal wedgeOpacity(int index) const;
    bool isDiscPressed() const { return m_discPressed; }
    QString nameText() const;
    QString sizeText() const;
    DQTextLayer *nameLayer() const { return m_nameLayer; }
    DQTextLayer *sizeLayer() const { return m_sizeLayer; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // A click that selected an entry: its list index.
    void metaGroupClicked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    static constexpr int kNone = -1;
    static constexpr int kDisc = -2;

    void rebuildWedgeLayers();
    void layoutLayers();
    void watch(DQLayer *layer);
    // The hovered part: a wedge index, kDisc, or kNone for the rest look.
    void setHovered(int part);
    void updateLook();
    void showTexts(int index);
    int partAt(const QPointF &point) const;
    bool inChart(const QPointF &point) const;
    int selectedWedge() const;

    QList<Category> m_metaGroups;
    QList<std::optional<Wedge>> m_wedges;
    QList<DQLayer *> m_wedgeLayers; // one per entry, in list order
    DQLayer *m_backgroundLayer = nullptr;
    DQLayer *m_discLayer = nullptr;
    DQTextLayer *m_nameLayer = nullptr;
    DQTextLayer *m_sizeLayer = nullptr;
    quint64 m_totalSize = 0;
    int m_listSelection = 0;
    int m_selectedMetaGroupIndex = 0;
    int m_hovered = kNone;
    int m_pressed = kNone;     // the wedge index or kDisc pressed by the button held now
    bool m_pressedLit = false; // whether the pointer is still on the pressed part
    bool m_discPressed = false;
    bool m_isHidden = false;
};
