/*
 * Turns a list of categories into wedge angles, draws them as stacked layers and reports clicks as
 * list indexes. setMetaGroups fills three lists that share one index, the entries, their wedges
 * and their layers, and the code relies on them staying the same length. Mouse handlers and
 * setListSelection mostly just record what is hovered, pressed or selected; updateLook then
 * derives opacities and texts from that state. Layers do not reach the screen alone: their changed
 * signal schedules a repaint, and paintEvent paints them from back to front.
 */
#include "results/DQPieChartView.h"

#include "engine/DQSizeText.h"
#include "engine/services/BRAnalyticsParameterKey.h"
#include "engine/services/DQAnalyticsEvents.h"
#include "platform/DQLocalizedStrings.h"
#include "platform/ui/DQDrawing.h"
#include "scan-window/DQLayer.h"
#include "scan-window/DQSliceLayer.h"
#include "scan-window/DQTextLayer.h"

#include <QApplication>
#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <numbers>

namespace {

constexpr qreal kFullTurn = 2 * std::numbers::pi;
constexpr double kFloor = 0.02;
// Left after every wedge once there are two categories, so neighbours of one colour stay apart.
constexpr qreal kGap = 0.003;
constexpr qreal kFontPixelSize = 12.5;
constexpr qreal kNameLineHeight = 31;
constexpr qreal kTextFadeSeconds = 0.25;

QColor textGrey()
{
    return QColor::fromRgbF(0.24f, 0.24f, 0.24f, 1.0f);
}

QString countText(quint64 size, quint64 filesCount)
{
    return DQLocalizedStrings::format(QStringLiteral("TextFieldString_DuplicatesAmountAndSize"),
                                      QStringLiteral("Localizable"), DQSizeText::stringWithSize(size),
                                      qulonglong(filesCount));
}

QString allFilesName()
{
    return DQLocalizedStrings::localizedString(QStringLiteral("MetaGroupName_AllFiles"));
}

} // namespace

DQPieChartView::DQPieChartView(QWidget *parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);

    m_backgroundLayer = new DQLayer(QStringLiteral("bg"), this);
    // The delegates ask for centre and radius when they draw, so a resize needs no new delegate.
    m_backgroundLayer->setDrawDelegate([this](QPainter *painter, const QRectF &) {
        // A pale well under the wedges, a little wider than they are, with a soft edge.
        const QPointF c = chartCenter();
        const qreal r = wedgeRadius() + 3;
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 22));
        painter->drawEllipse(c + QPointF(0, 1), r + 1, r + 1);
        painter->setBrush(QColor(246, 246, 246));
        painter->setPen(QPen(QColor(0, 0, 0, 40), 1));
        painter->drawEllipse(c, r, r);
    });
    watch(m_backgroundLayer);

    m_discLayer = new DQLayer(QStringLiteral("fg"), this);
    m_discLayer->setDrawDelegate([this](QPainter *painter, const QRectF &) {
        const QPointF c = chartCenter();
        const qreal r = discRadius();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 36));
        painter->drawEllipse(c + QPointF(0, 1.5), r + 1, r + 1);
        QRadialGradient fill(c - QPointF(0, r / 3), r * 1.4);
        fill.setColorAt(0, m_discPressed ? QColor(222, 222, 222) : QColor(255, 255, 255));
        fill.setColorAt(1, m_discPressed ? QColor(196, 196, 196) : QColor(228, 228, 228));
        painter->setBrush(fill);
        painter->setPen(QPen(QColor(0, 0, 0, 46), 1));
        painter->drawEllipse(c, r, r);
    });
    watch(m_discLayer);

    QFont nameFont = QApplication::font();
    nameFont.setPixelSize(qRound(kFontPixelSize));
    nameFont.setBold(true);
    QFont sizeFont = nameFont;
    sizeFont.setBold(false);

    m_nameLayer = new DQTextLayer(QStringLiteral("size"), this);
    m_nameLayer->setFont(nameFont);
    m_nameLayer->setString(allFilesName());
    m_sizeLayer = new DQTextLayer(QStringLiteral("size"), this);
    m_sizeLayer->setFont(sizeFont);
    m_sizeLayer->setString(DQSizeText::stringWithSize(500'000'000'000ULL));
    for (DQTextLayer *layer : {m_nameLayer, m_sizeLayer}) {
        layer->setForegroundColor(textGrey());
        layer->setAlignment(Qt::AlignCenter);
        layer->setTruncationMode(Qt::ElideMiddle);
        watch(layer);
    }
    layoutLayers();
}

QSize DQPieChartView::sizeHint() const
{
    return QSize(200, 250);
}

void DQPieChartView::watch(DQLayer *layer)
{
    // toAlignedRect rounds outwards, so fractional edges of the changed area are repainted too.
    connect(layer, &DQLayer::changed, this, [this, layer] { update(layer->dirtyRect().toAlignedRect()); });
}

// Works in passes: add up the bytes, find the largest category, measure how much the small ones
// must be lifted, then lay the wedges end to end. The all-files entry is left out of the total, as
// its size would count every byte twice.
QList<std::optional<DQPieChartView::Wedge>> DQPieChartView::wedges(const QList<Category> &metaGroups)
{
    // All entries start without a wedge and keep their place, so a result index is also a list
    // index.
    QList<std::optional<Wedge>> result(metaGroups.size());
    quint64 total = 0;
    for (const Category &category : metaGroups)
        if (category.groupID != 0)
            total += category.size;
    // Nothing to share out: no wedges rather than 0/0 angles.
    if (total == 0)
        return result;

    // The search starts at 1 because the all-files entry is expected first. The strict comparison
    // keeps the earlier of two equal sizes.
    int largest = -1;
    for (int i = 1; i < metaGroups.size(); ++i)
        if (largest < 0 || metaGroups[i].size > metaGroups[largest].size)
            largest = i;

    // Sizes 900, 90 and 10 give fractions 0.9, 0.09 and 0.01. The last is lifted to 0.02, so
    // reduce becomes 0.01 and the largest drops to 0.89; the sum stays 1.
    QList<double> fractions(metaGroups.size());
    double reduce = 0;
    bool anySmall = false;
    for (int i = 0; i < metaGroups.size(); ++i) {
        fractions[i] = double(metaGroups[i].size) / double(total);
        // The all-files entry is drawn as the disc; an odd size on it must not shrink the largest wedge.
        if (metaGroups[i].groupID != 0 && fractions[i] < kFloor) {
            anySmall = true;
            reduce += kFloor - double(float(fractions[i]));
        }
    }

    // The count includes the all-files entry, so three entries mean two categories. A single
    // category has no neighbour and keeps the full circle.
    const bool gaps = metaGroups.size() >= 3;
    qreal offset = 0;
    for (int i = 0; i < metaGroups.size(); ++i) {
        if (metaGroups[i].groupID == 0)
            continue;
        qreal angle = kFullTurn * fractions[i];
        if (anySmall) {
            // The floor is tested first, so a largest category that is itself under it is lifted,
            // not reduced.
            if (fractions[i] < kFloor)
                angle = kFullTurn * kFloor;
            else if (i == largest)
                angle = kFullTurn * (fractions[i] - reduce);
        }
        if (gaps)
            angle -= kGap;
        // Taking reduce from the largest can push it below zero when many small categories are
        // lifted. A zero angle makes wedgePath return an empty path.
        angle = std::max<qreal>(angle, 0);
        result[i] = Wedge{offset, angle};
        // The gap was cut from the wedge and is added back here, so it does not push later wedges
        // round. Two equal categories get about 3.1386 rad each, and the second starts at 3.1416.
        offset += angle + (gaps ? kGap : 0);
    }
    return result;
}

void DQPieChartView::setMetaGroups(const QList<Category> &metaGroups)
{
    const auto idsOf = [](const QList<Category> &list) {
        QList<int> ids;
        for (const Category &category : list)
            ids.append(category.groupID);
        return ids;
    };
    // This must be worked out before m_metaGroups is overwritten on the next line. The ids are
    // compared in order, so the same categories in another order also count as different parts.
    const bool sameParts = idsOf(metaGroups) == idsOf(m_metaGroups);
    m_metaGroups = metaGroups;
    m_totalSize = 0;
    for (const Category &category : metaGroups)
        if (category.groupID != 0)
            m_totalSize += category.size;
    m_wedges = wedges(metaGroups);
    if (!sameParts) {
        // The old parts are gone: a hover or press on them must not light a wedge of the new list.
        m_hovered = kNone;
        m_pressed = kNone;
        // Equal ids also mean an equal number of entries, so skipping the rebuild never leaves the
        // layer list shorter or longer than the entries.
        rebuildWedgeLayers();
    }
    // Recounted totals keep the layers, so a lit wedge does not fade out and back in.
    for (DQLayer *layer : std::as_const(m_wedgeLayers))
        layer->setNeedsDisplay();
    // Runs after the layers are in place, because it reads m_metaGroups by layer index.
    updateLook();
    update();
}

void DQPieChartView::rebuildWedgeLayers()
{
    qDeleteAll(m_wedgeLayers);
    m_wedgeLayers.clear();
    for (int k = 0; k < m_metaGroups.size(); ++k) {
        auto *layer = new DQLayer(QStringLiteral("slice"), this);
        // layoutLayers runs only at construction and on resize, so layers made in between must get
        // their frame here.
        layer->setFrame(rect());
        // The all-files entry gets an invisible layer just to keep layer and list indexes equal;
        // updateLook never raises its opacity. The others start at the normal value at once
        // instead of fading in.
        layer->setOpacityImmediately(m_metaGroups[k].groupID == 0 ? 0 : kNormalOpacity);
        // Only the index is captured. Outline and colour are looked up at drawing time, which is
        // why a recount needs no more than setNeedsDisplay.
        layer->setDrawDelegate([this, k](QPainter *painter, const QRectF &) {
            const QPainterPath path = wedgePath(k);
            if (path.isEmpty())
                return;
            painter->setPen(Qt::NoPen);
            painter->setBrush(m_metaGroups[k].color);
            painter->drawPath(path);
        });
        watch(layer);
        m_wedgeLayers.append(layer);
    }
}

void DQPieChartView::setListSelection(int index)
{
    // There is no upper check here: selectedWedge ignores an index past the end, so a selection
    // may arrive before the list it belongs to.
    m_listSelection = std::max(index, 0);
    updateLook();
}

QRectF DQPieChartView::chartRect() const
{
    return QRectF(0, 0, width(), std::max(0, height() - kTextStripHeight));
}

QPointF DQPieChartView::chartCenter() const
{
    const QRectF chart = chartRect();
    // One point below the middle of the chart: a 200 x 250 widget has a 200 x 231 chart with its
    // centre at (100, 116.5).
    return QPointF(chart.width() / 2, chart.height() / 2 + 1);
}

qreal DQPieChartView::wedgeRadius() const
{
    // The chart keeps its round shape in a column wider than it is tall.
    const QRectF chart = chartRect();
    return std::max<qreal>(0, std::min(chart.width(), chart.height()) / 2 - 8);
}

qreal DQPieChartView::discRadius() const
{
    const QRectF chart = chartRect();
    // A chart 200 points across its shorter side gets a disc radius of 47 against a wedge radius
    // of 92. Below 50 points the disc is the wider of the two and covers the wedges.
    return std::min(chart.width(), chart.height()) / 5 + 7;
}

QPainterPath DQPieChartView::wedgePath(int index) const
{
    if (index < 0 || index >= m_wedges.size() || !m_wedges[index] || m_wedges[index]->angle <= 0)
        return {};
    const QPointF c = chartCenter();
    const qreal r = wedgeRadius();
    // Offsets run clockwise from twelve o'clock, the angles passed on run counter-clockwise from
    // three o'clock. An offset of pi/2 therefore becomes 0, and the wedge's end is found by
    // subtracting its angle.
    const qreal start = std::numbers::pi / 2 - m_wedges[index]->offset;
    return DQSliceLayer::wedgePath(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), start, start - m_wedges[index]->angle);
}

bool DQPieChartView::inChart(const QPointF &point) const
{
    return chartRect().contains(point);
}

int DQPieChartView::partAt(const QPointF &point) const
{
    if (!inChart(point))
        return kNone;
    const QPointF d = point - chartCenter();
    const qreal r = discRadius();
    // The disc lies over the wedges' common point, so it wins there.
    if (d.x() * d.x() + d.y() * d.y() <= r * r)
        return kDisc;
    // The all-files entry has an empty path and never matches, so a wedge index returned here
    // belongs to a real category. A point in a gap matches nothing.
    for (int k = 0; k < m_metaGroups.size(); ++k)
        if (wedgePath(k).contains(point))
            return k;
    return kNone;
}

int DQPieChartView::metaGroupAt(const QPointF &point) const
{
    const int part = partAt(point);
    return part == kDisc ? 0 : part;
}

int DQPieChartView::selectedWedge() const
{
    // Index 0 means all files and has no wedge; an index past the end, such as 5 in a list of
    // four, also leaves the chart at rest.
    return m_listSelection > 0 && m_listSelection < m_metaGroups.size() ? m_listSelection : kNone;
}

qreal DQPieChartView::wedgeOpacity(int index) const
{
    if (index < 0 || index >= m_wedgeLayers.size())
        return 0;
    return m_wedgeLayers[index]->opacity();
}

QString DQPieChartView::nameText() const
{
    return m_nameLayer->string();
}

QString DQPieChartView::sizeText() const
{
    return m_sizeLayer->string();
}

void DQPieChartView::updateLook()
{
    // While a wedge is hovered it alone is emphasised; over the disc none is; at rest the
    // selected category's wedge is.
    int emphasised = kNone;
    // kDisc is negative as well, so it passes both tests and leaves nothing emphasised, not even
    // the selected category.
    if (m_hovered >= 0)
        emphasised = m_hovered;
    else if (m_hovered == kNone)
        emphasised = selectedWedge();

    for (int k = 0; k < m_wedgeLayers.size(); ++k) {
        if (m_metaGroups[k].groupID == 0)
            continue;
        qreal opacity = kNormalOpacity;
        // The pressed wedge is handled before the emphasis, so dragging off it drops it to the
        // normal look even when it is also hovered or selected.
        if (k == m_pressed)
            opacity = m_pressedLit ? kPressedOpacity : kNormalOpacity;
        else if (k == emphasised)
            opacity = kEmphasisedOpacity;
        m_wedgeLayers[k]->setOpacity(opacity);
    }
    const bool discPressed = m_pressed == kDisc && m_pressedLit;
    // The disc shows its press through its gradient, not its opacity, so it is redrawn only when
    // that state flips.
    if (discPressed != m_discPressed) {
        m_discPressed = discPressed;
        m_discLayer->setNeedsDisplay();
    }

    if (m_pressed == kDisc || m_hovered == kDisc)
        showTexts(0);
    else
        showTexts(emphasised >= 0 ? emphasised : 0);
}

void DQPieChartView::showTexts(int index)
{
    // The all-files text below reads the first entry, which an empty list does not have.
    if (m_metaGroups.isEmpty())
        return;
    // Texts fade into each other on screen; before the diagram is shown there is nothing to fade
    // from, and the first figures must not be seen emerging from the placeholder.
    const qreal fade = isVisible() ? kTextFadeSeconds : 0;
    const QEasingCurve curve = DQDrawing::timingCurve(DQDrawing::Timing::Default);
    for (DQTextLayer *layer : {m_nameLayer, m_sizeLayer})
        layer->setContentsTransition(fade, curve);
    if (index <= 0 || index >= m_metaGroups.size()) {
        m_nameLayer->setString(allFilesName());
        // The size is the sum over the categories, while the file count comes from the first
        // entry.
        m_sizeLayer->setString(countText(m_totalSize, m_metaGroups.first().filesCount));
        return;
    }
    const Category &category = m_metaGroups[index];
    m_nameLayer->setString(category.name);
    m_sizeLayer->setString(countText(category.size, category.filesCount));
}

void DQPieChartView::setHovered(int part)
{
    m_hovered = part;
    updateLook();
}

void DQPieChartView::layoutLayers()
{
    const QRectF all = rect();
    m_backgroundLayer->setFrame(all);
    m_discLayer->setFrame(all);
    for (DQLayer *layer : std::as_const(m_wedgeLayers))
        layer->setFrame(all);
    const QPointF c = chartCenter();
    // The name gets the disc's width less 10 points on either side, 74 points for a disc radius of
    // 47. Longer names are elided in the middle.
    const qreal textWidth = std::max<qreal>(0, 2 * discRadius() - 20);
    m_nameLayer->setFrame(QRectF(c.x() - textWidth / 2, c.y() - kNameLineHeight / 2, textWidth, kNameLineHeight));
    m_sizeLayer->setFrame(QRectF(12, height() - 17, std::max(0, width() - 24), 16));
}

void DQPieChartView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
    update();
}

void DQPieChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // This order matches partAt: the disc is painted over the wedges' inner ends and also wins the
    // hit test there.
    m_backgroundLayer->paint(&painter);
    for (const DQLayer *layer : std::as_const(m_wedgeLayers))
        layer->paint(&painter);
    m_discLayer->paint(&painter);
    m_nameLayer->paint(&painter);
    m_sizeLayer->paint(&painter);
}

void DQPieChartView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    // During a press the hovered part stays as it was. Only m_pressedLit follows the pointer, so
    // returning to the pressed part lights it again.
    if (m_pressed != kNone) {
        m_pressedLit = partAt(point) == m_pressed;
        updateLook();
        // Dragged off the chart, the texts fall back to all files until the button goes up.
        if (!inChart(point))
            showTexts(0);
        return;
    }
    setHovered(partAt(point));
}

void DQPieChartView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = partAt(event->position());
    // A press in a gap or outside the chart leaves nothing pressed, so later moves go on hovering
    // and the release is passed to the base class.
    m_pressedLit = m_pressed != kNone;
    updateLook();
}

void DQPieChartView::mouseReleaseEvent(QMouseEvent *event)
{
    // A new list with other parts clears m_pressed, so a button released after such a change
    // selects nothing.
    if (event->button() != Qt::LeftButton || m_pressed == kNone) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF point = event->position();
    const int pressed = m_pressed;
    const int released = partAt(point);
    // The press is cleared before updateLook and before the signal below, because a listener may
    // call setListSelection straight away, which works out the look again from these fields.
    m_pressed = kNone;
    m_pressedLit = false;
    // Whatever lies under the release point is what the pointer hovers now; released on another
    // wedge (or off the chart), nothing is selected.
    m_hovered = released;
    updateLook();
    if (released != pressed)
        return;
    DQAnalyticsEvents::trackEventWithParameters({{BRAnalyticsEventCategory, QStringLiteral("Scan Results")},
                                                 {BRAnalyticsEventAction, QStringLiteral("Navigate Using Diagram")},
                                                 {BRAnalyticsEventLabel, QString()},
                                                 {BRAnalyticsEventValue, 1}});
    // Stored before the signal, so a listener that asks selectedMetaGroupIndex() gets the new
    // choice.
    m_selectedMetaGroupIndex = pressed == kDisc ? 0 : pressed;
    Q_EMIT metaGroupClicked(m_selectedMetaGroupIndex);
}

void DQPieChartView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // While a part is pressed the hover is left alone; the release sets it from the point where
    // the button went up.
    if (m_pressed == kNone)
        setHovered(kNone);
}
