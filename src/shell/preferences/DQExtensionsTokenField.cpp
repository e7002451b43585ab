/*
 * Draws a list of extension tokens as rounded chips and keeps a frameless line editor right behind
 * the last one. The token list is the state everything follows: typing, Backspace and setTokens
 * change it, then the editor is moved and the field repainted. The chips' rectangles are worked
 * out afresh from that list whenever they are needed, so painting and editor placement agree.
 */
#include "shell/preferences/DQExtensionsTokenField.h"

#include "platform/DQNotificationCenter.h"
#include "shell/preferences/DQFilenamesDropView.h"
#include "shell/preferences/DQGeometryStrings.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kTokenGap = 4;
constexpr int kTokenPadding = 7;
constexpr int kVerticalInset = 3;

} // namespace

DQExtensionsTokenField::DQExtensionsTokenField(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("extensionsTokenField"));
    setFocusPolicy(Qt::ClickFocus);
    m_editor = new QLineEdit(this);
    m_editor->setObjectName(QStringLiteral("tokenEditor"));
    m_editor->setFrame(false);
    // The row's own colour shows through the typing room, as it does around the tokens.
    QPalette clear = m_editor->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_editor->setPalette(clear);
    m_editor->installEventFilter(this);
    // editingFinished comes on Return and when the editor loses the focus, so text left without a
    // comma still becomes a token.
    connect(m_editor, &QLineEdit::editingFinished, this, &DQExtensionsTokenField::validateTokenField);
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString &text) {
        // textEdited is sent for the user's typing only, so the clear() in commitTyped does not
        // start this again. The piece behind the comma is committed too: pasting "jpg,png" gives
        // both tokens at once.
        if (text.contains(QLatin1Char(',')) && commitTyped())
            Q_EMIT tokensEdited(m_tokens);
    });
}

void DQExtensionsTokenField::setTokens(const QStringList &tokens)
{
    m_tokens = shouldAddObjects(tokens);
    placeEditor();
    update();
}

QString DQExtensionsTokenField::representedObjectForEditingString(const QString &editingString) const
{
    return m_transformer.transformedValue(editingString).toString();
}

// Being empty is the only ground for leaving a token out; repeated ones stay, and the order is
// kept.
QStringList DQExtensionsTokenField::shouldAddObjects(const QStringList &tokens)
{
    QStringList kept;
    for (const QString &token : tokens) {
        if (!token.isEmpty())
            kept.append(token);
    }
    return kept;
}

void DQExtensionsTokenField::beginEditing()
{
    m_editor->setFocus(Qt::OtherFocusReason);
    m_editor->selectAll();
}

bool DQExtensionsTokenField::commitTyped()
{
    const QStringList pieces = m_editor->text().split(QLatin1Char(','));
    QStringList proposed;
    for (const QString &piece : pieces)
        proposed.append(representedObjectForEditingString(piece));
    // The typed text goes even if no token comes of it, so a lone comma does not stay behind in
    // the editor.
    m_editor->clear();
    const QStringList added = shouldAddObjects(proposed);
    if (added.isEmpty())
        return false;
    m_tokens.append(added);
    placeEditor();
    update();
    return true;
}

// Reports the list even when nothing was typed, so a receiver of tokensEdited must expect an
// unchanged list, for example when the focus merely leaves the editor.
void DQExtensionsTokenField::validateTokenField()
{
    commitTyped();
    m_tokens = shouldAddObjects(m_tokens);
    Q_EMIT tokensEdited(m_tokens);
}

QList<QRect> DQExtensionsTokenField::tokenRects() const
{
    QList<QRect> rects;
    const QFontMetrics metrics(font());
    int x = kTokenGap;
    // A chip is as high as the font plus 4 pixels, but is held within the field less its inset
    // above and below, for rows lower than sizeHint asks.
    const int height = qMin(metrics.height() + 4, this->height() - 2 * kVerticalInset);
    const int top = (this->height() - height) / 2;
    for (const QString &token : m_tokens) {
        const int width = metrics.horizontalAdvance(token) + 2 * kTokenPadding;
        rects.append(QRect(x, top, width, height));
        x += width + kTokenGap;
    }
    return rects;
}

void DQExtensionsTokenField::placeEditor()
{
    const QList<QRect> rects = tokenRects();
    // QRect::right() is one less than left plus width, hence the + 1. A single chip with 20 pixels
    // of text is 34 wide and covers 4 to 37, so the editor starts at 42. It is at least 40 wide,
    // even if it then runs past the field's right edge.
    const int left = rects.isEmpty() ? kTokenGap : rects.last().right() + 1 + kTokenGap;
    m_editor->setGeometry(left, 0, qMax(40, width() - left), height());
}

QSize DQExtensionsTokenField::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {200, metrics.height() + 2 * kVerticalInset + 4};
}

void DQExtensionsTokenField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QList<QRect> rects = tokenRects();
    const QColor fill = palette().color(QPalette::Highlight).lighter(170);
    const QColor border = palette().color(QPalette::Highlight).lighter(120);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        QPainterPath chip;
        // The half pixel puts the one-pixel border on pixel centres, so it stays sharp with
        // antialiasing on.
        const QRectF rect = QRectF(rects.at(i)).adjusted(0.5, 0.5, -0.5, -0.5);
        chip.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
        painter.fillPath(chip, fill);
        painter.setPen(border);
        painter.drawPath(chip);
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(rects.at(i), Qt::AlignCenter, m_tokens.at(i));
    }
}

void DQExtensionsTokenField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEditor();
}

// Climbs to the table that holds the field and posts the click with that table as the sender,
// because a table heeds only its own notices. Outside such a table nothing is posted.
void DQExtensionsTokenField::postRowSelection(const QPoint &inWindow)
{
    QWidget *ancestor = parentWidget();
    while (ancestor && !qobject_cast<DQFilenamesDropView *>(ancestor))
        ancestor = ancestor->parentWidget();
    if (!ancestor)
        return;
    DQNotificationCenter::defaultCenter().post(DQFilenamesDropView::SelectionChangedNotification, ancestor,
                                               DQGeometryStrings::stringFromPoint(inWindow));
}

void DQExtensionsTokenField::mousePressEvent(QMouseEvent *event)
{
    postRowSelection(mapTo(window(), event->position().toPoint()));
    m_editor->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

bool DQExtensionsTokenField::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the editor goes to the editor and not first to the field's mousePressEvent, so
    // the row selection is posted from here too. The event then goes on, and the editor places its
    // caret as usual.
    if (watched == m_editor && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        postRowSelection(m_editor->mapTo(window(), press->position().toPoint()));
    } else if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Returning true keeps the key from the editor. With text typed, Backspace passes through
        // and deletes a character as usual.
        if (key->key() == Qt::Key_Backspace && m_editor->text().isEmpty() && !m_tokens.isEmpty()) {
            m_tokens.removeLast();
            placeEditor();
            update();
            Q_EMIT tokensEdited(m_tokens);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
