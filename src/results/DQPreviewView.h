#pragma once

#include <QPointer>
#include <QWidget>

// The inline preview's slot in the preview pane. It holds whatever preview widget it is given,
// filling itself with it, and re-lays that widget out when it reports a newly loaded document.
// Geometry changes are applied at once: nothing here animates the frame.
class DQPreviewView : public QWidget
{
    Q_OBJECT

public:
    explicit DQPreviewView(QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    // Takes the widget as a child (the previous content is deleted); null empties the slot.
    void setContent(QWidget *content);

public Q_SLOTS:
    // For the content's "document loaded" signal: a preview that laid itself out before its
    // document arrived lays out again, by a resize in and back out by two points, keeping the frame.
    void previewDocumentDidLoad();

private:
    QPointer<QWidget> m_content;
};
