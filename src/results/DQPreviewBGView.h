#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// The preview pane's background: the noise pattern, and when no single file is previewed a picture
// with a line of text, either eggs for the number of selected groups or the broken-file icon for a
// file that is gone. The results browser sets both values.
class DQPreviewBGView : public QWidget
{
    Q_OBJECT

public:
    explicit DQPreviewBGView(QWidget *parent = nullptr);

    qint64 numberOfEggs() const { return m_numberOfEggs; }
    void setNumberOfEggs(qint64 numberOfEggs);
    bool fileIsBroken() const { return m_fileIsBroken; }
    void setFileIsBroken(bool fileIsBroken);

    // The picture's name for a count of selected groups; empty when there is none.
    static QString eggsImageNameFor(qint64 numberOfEggs);
    QString eggsImageName() const { return m_eggsImageName; }
    QPixmap eggsImage() const;
    QPixmap brokenFileIcon() const;
    QString placeholderString() const { return m_placeholderString; }
    QString brokenPlaceholderString() const { return m_brokenPlaceholderString; }

    // Where the picture of that size and the text go in a view of that size (top-left origin).
    QRect pictureRect(const QSize &pictureSize) const;
    QRect textRect(const QSize &pictureSize) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_numberOfEggs = 0;
    bool m_fileIsBroken = false;
    QString m_eggsImageName;
    QString m_placeholderString;
    QString m_brokenPlaceholderString;
};
