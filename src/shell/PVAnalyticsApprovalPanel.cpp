/*
 * Builds and runs a small always-on-top tool window that puts one question with two answers. The
 * constructor picks the look once from the framework version, and m_opaque then steers the
 * painting. A click on either button emits decided() and closes the panel. Left presses that reach
 * the panel itself start a move, done by the window system if it agrees and otherwise by the mouse
 * handlers, which share m_dragging and m_dragOffset.
 */
#include "shell/PVAnalyticsApprovalPanel.h"

#include "platform/DQFrameworkVersion.h"
#include "platform/DQLocalizedStrings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <cmath>

namespace {

constexpr double kTranslucentFrameworkVersion = 1265;
constexpr qreal kCornerRadius = 10;

} // namespace

PVAnalyticsApprovalPanel::PVAnalyticsApprovalPanel(const QRect &contentRect, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("AnalyticsApprovalPanel"));
    setGeometry(contentRect);
    // Only the whole part counts: 1265.7 is still opaque, 1266 is already translucent.
    m_opaque = std::floor(DQFrameworkVersion::appKitVersionNumber()) <= kTranslucentFrameworkVersion;
    if (!m_opaque) {
        // The see-through face is ours to paint; a desktop frame around it would hide it.
        setWindowFlag(Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Window);
    }
    buildContent();
}

void PVAnalyticsApprovalPanel::buildContent()
{
    m_question = new QLabel(DQLocalizedStrings::localizedString(QStringLiteral("AnalyticsApproval_Question")), this);
    m_question->setObjectName(QStringLiteral("question"));
    m_question->setWordWrap(true);
    m_denyButton = new QPushButton(
        DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_DontSendAnalytics"), QStringLiteral("Buttons")),
        this);
    m_denyButton->setObjectName(QStringLiteral("deny"));
    m_allowButton = new QPushButton(
        DQLocalizedStrings::localizedString(QStringLiteral("ButtonTitle_SendAnalytics"), QStringLiteral("Buttons")),
        this);
    m_allowButton->setObjectName(QStringLiteral("allow"));
    m_allowButton->setDefault(true);
    // The signal goes out before close(), so directly connected receivers run while the panel is
    // still up. Closing it any other way emits no answer.
    const auto answer = [this](bool allowed) {
        Q_EMIT decided(allowed);
        close();
    };
    connect(m_allowButton, &QPushButton::clicked, this, [answer] { answer(true); });
    connect(m_denyButton, &QPushButton::clicked, this, [answer] { answer(false); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_denyButton);
    buttons->addWidget(m_allowButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->addWidget(m_question, 1);
    layout->addLayout(buttons);
}

void PVAnalyticsApprovalPanel::paintEvent(QPaintEvent *event)
{
    // The opaque look needs no painting here, because autoFillBackground has the widget filled
    // before this event.
    if (m_opaque) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath face;
    // The half-pixel inset puts the one-pixel outline on pixel middles: at a width of 200 the path
    // runs from 0.5 to 199.5, and no edge is cut off.
    face.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.92);
    painter.fillPath(face, fill);
    painter.setPen(QColor(0, 0, 0, 60));
    painter.drawPath(face);
}

void PVAnalyticsApprovalPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The desktop moves the window itself where it can; otherwise we follow the pointer.
    if (windowHandle() && windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    m_dragging = true;
    // With the pointer at (500, 300) and the frame at (450, 280) the offset is (50, 20); a pointer
    // at (510, 300) then moves the frame to (460, 280). The frame's corner is used because move()
    // on a window counts the frame too.
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void PVAnalyticsApprovalPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    move(event->globalPosition().toPoint() - m_dragOffset);
    event->accept();
}

void PVAnalyticsApprovalPanel::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
