#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QToolBar;

// The preferences window itself: a toolbar over a content area that holds one tab view at a
// time, and the host of the window's sheets (one at a time, window-modal, opened without a
// nested event loop). The controller decides sizes and contents; the window reports what the
// user does to it: the tab shortcuts, coming to the front, and the end of a resize by hand.
class DQPreferencesWindow : public QWidget
{
    Q_OBJECT

public:
    // The toolbar's height: the window is always this much taller than the tab view it shows.
    static constexpr int kToolbarHeight = 56;
    // A resize by hand counts as finished when the size has not changed for this long.
    static constexpr int kResizeSettleMilliseconds = 300;

    explicit DQPreferencesWindow(QWidget *parent = nullptr);

    QToolBar *toolBar() const { return m_toolBar; }
    QWidget *contentView() const { return m_contentView; }

    // Shows the dialog as a sheet and calls completion with its result when it closes. Refused
    // (false, the dialog untouched) while another sheet is shown.
    bool beginSheet(QDialog *sheet, std::function<void(int result)> completion);
    QDialog *attachedSheet() const { return m_attachedSheet; }

    // Between these the program sizes the window, and nothing it does counts as a resize by hand.
    // The size given is where the program left the window; a late report of it is no resize either.
    void beginProgrammaticResize() { ++m_programmaticResizes; }
    void endProgrammaticResize(const QSize &reached);

Q_SIGNALS:
    // Ctrl+1 and Ctrl+2 (the General and Exclude tabs); other keys go their usual way.
    void tabShortcutPressed(int tag);
    void windowDidBecomeKey();
    void windowDidEndLiveResize();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QToolBar *m_toolBar = nullptr;
    QWidget *m_contentView = nullptr;
    QPointer<QDialog> m_attachedSheet;
    int m_programmaticResizes = 0;
    QSize m_programmaticSize;
    QTimer m_resizeSettle;
};
