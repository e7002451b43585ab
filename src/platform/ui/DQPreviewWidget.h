#pragma once

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <functional>
#include <memory>

class QLabel;
class QMediaPlayer;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;
class QVideoWidget;
class DQPreviewImageView;

// Shows one file, with the renderer its content type calls for.
//
// Reading and decoding run on the shared pool; the main thread only puts the finished result on
// screen, so a huge image or a file on a slow mount never stalls the window. Every request has a
// number, and a result that comes back for a request other than the latest is dropped.
//
// Nothing is ever executed: markup and scripts are shown as plain text, media waits for Play.
class DQPreviewWidget : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { None, Image, Svg, Pdf, Text, Media, Icon };

    // Bounds on what a preview reads or decodes.
    static constexpr qint64 TextReadLimit = 256 * 1024;
    static constexpr int ImageAllocationLimitMB = 256;
    static constexpr qint64 SvgReadLimit = 16 * 1024 * 1024;

    explicit DQPreviewWidget(QWidget *parent = nullptr);
    ~DQPreviewWidget() override;

    // The renderer for a content type name (as QMimeDatabase names it).
    static Kind kindForMimeType(const QString &mimeTypeName);

    // Whether the multimedia back end can decode anything at all. Without one (a system lacking
    // the media framework's plugins) creating a player can bring the program down, so media then
    // shows as an icon. Main thread; answered once.
    static bool mediaPlaybackAvailable();
    // How sizes read in the facts under an icon; the program sets its own size text so that the
    // preview agrees with its tables. Main thread.
    static void setSizeText(std::function<QString(quint64 bytes)> sizeText);

    void setItem(const QString &path, const QString &title);
    void clear();

    QString path() const { return m_path; }
    QString title() const { return m_title; }
    // The renderer on screen; None while nothing is shown or the item is still loading.
    Kind kind() const { return m_kind; }
    bool isLoading() const { return m_loading; }

    // What is on screen, for the owner and for checks: the decoded picture (image, SVG, PDF page),
    // the text shown, and the facts line of the icon view.
    QImage image() const;
    QString text() const;
    QString facts() const;
    QMediaPlayer *mediaPlayer() const { return m_player; }

    struct Result;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void load(bool keepShown);
    void apply(const Result &result);
    void showIcon(const Result &result);
    void showMedia();
    void stopMedia();
    QSize decodeSize() const;

    QString m_path;
    QString m_title;
    Kind m_kind = Kind::None;
    bool m_loading = false;
    quint64 m_request = 0;
    // The latest request's number, read by the workers so that they skip work nobody will see.
    std::shared_ptr<std::atomic<quint64>> m_latest;
    // The picture on screen was decoded smaller than the file holds it.
    bool m_reduced = false;

    QStackedLayout *m_stack;
    QWidget *m_blankPage;
    DQPreviewImageView *m_imageView;
    QPlainTextEdit *m_textView;
    QWidget *m_mediaPage;
    QVideoWidget *m_videoView = nullptr; // made with the first media file
    QPushButton *m_playButton = nullptr;
    QMediaPlayer *m_player = nullptr;
    QWidget *m_iconPage;
    QLabel *m_iconLabel;
    QLabel *m_nameLabel;
    QLabel *m_factsLabel;
};
