/*
 * Holds one replaceable preview widget in a layout without margins.
 */
#include "results/DQPreviewView.h"

#include <QVBoxLayout>

DQPreviewView::DQPreviewView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void DQPreviewView::setContent(QWidget *content)
{
    // Setting the same widget again must stop here, or the delete below would destroy the widget
    // about to be shown.
    if (content == m_content)
        return;
    delete m_content.data();
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

void DQPreviewView::previewDocumentDidLoad()
{
    const QRect frame = geometry();
    setGeometry(frame.adjusted(2, 2, -2, -2));
    setGeometry(frame);
}
