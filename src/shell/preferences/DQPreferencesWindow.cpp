/*
 * Lays out the toolbar and content, hosts sheets and tells resizes by hand from those of the
 * program. A resize event restarts the settle timer only outside a programmatic resize and at a
 * size other than the one the program left; when the timer runs out, windowDidEndLiveResize is
 * emitted.
 */
#include "shell/preferences/DQPreferencesWindow.h"

#include <QDialog>
#include <QKeyEvent>
#include <QToolBar>

DQPreferencesWindow::DQPreferencesWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("PreferencesWindow"));
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));

    m_resizeSettle.setSingleShot(true);
    m_resizeSettle.setInterval(kResizeSettleMilliseconds);
    connect(&m_resizeSettle, &QTimer::timeout, this, &DQPreferencesWindow::windowDidEndLiveResize);
}

bool DQPreferencesWindow::beginSheet(QDialog *sheet, std::function<void(int)> completion)
{
    if (!sheet || m_attachedSheet)
        return false;
    if (sheet->parentWidget() != this)
        sheet->setParent(this, sheet->windowFlags() | Qt::Sheet);
    sheet->setWindowModality(Qt::WindowModal);
    m_attachedSheet = sheet;
    // The slot is freed before the completion runs, so the completion may begin another sheet. A
    // sheet destroyed without finishing clears the QPointer by itself, and so does not block later
    // ones.
    QPointer<QDialog> guarded(sheet);
    connect(
        sheet, &QDialog::finished, this,
        [this, guarded, completion = std::move(completion)](int result) {
            if (m_attachedSheet == guarded)
                m_attachedSheet = nullptr;
            if (completion)
                completion(result);
        },
        Qt::SingleShotConnection);
    sheet->open();
    return true;
}

void DQPreferencesWindow::endProgrammaticResize(const QSize &reached)
{
    m_programmaticSize = reached;
    // Calls may nest: only the outermost end stops the timer. The count never drops below zero,
    // even after an unmatched end.
    m_programmaticResizes = qMax(0, m_programmaticResizes - 1);
    if (m_programmaticResizes == 0)
        m_resizeSettle.stop();
}

void DQPreferencesWindow::keyPressEvent(QKeyEvent *event)
{
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+1 does not match, nor does a number pad
    // digit, which carries the keypad modifier.
    if (event->modifiers() == Qt::ControlModifier && (event->key() == Qt::Key_1 || event->key() == Qt::Key_2)) {
        Q_EMIT tabShortcutPressed(event->key() == Qt::Key_1 ? 1 : 2);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DQPreferencesWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A window lower than the toolbar gives it all the height: at 40 pixels the toolbar gets 40
    // and the content 0.
    const int toolbarHeight = qMin(kToolbarHeight, height());
    m_toolBar->setGeometry(0, 0, width(), toolbarHeight);
    m_contentView->setGeometry(0, toolbarHeight, width(), height() - toolbarHeight);
    // Only the tab shown follows the window; the others keep the size they are shown at.
    for (QWidget *child : m_contentView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // isHidden() is false for a tab that was shown while the window itself is not yet visible,
        // so that tab is laid out too.
        if (!child->isHidden())
            child->setGeometry(m_contentView->rect());
    }
    if (m_programmaticResizes == 0 && size() != m_programmaticSize)
        m_resizeSettle.start();
}

void DQPreferencesWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // ActivationChange also arrives when the window loses activation; only the gain is reported.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Q_EMIT windowDidBecomeKey();
}
