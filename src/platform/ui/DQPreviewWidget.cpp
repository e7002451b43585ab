#include "platform/ui/DQPreviewWidget.h"

#include "platform/DQBackground.h"
#include "platform/DQDateFormat.h"
#include "platform/DQMainThread.h"
#include "platform/ui/DQPreviewImageView.h"

#include <QAudioOutput>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QStringDecoder>
#include <QSvgRenderer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

struct DQPreviewWidget::Result
{
    quint64 request = 0;
    Kind kind = Kind::None;
    QImage image;
    bool reduced = false;
    QString text;
    bool exists = false;
    bool isFolder = false;
    qint64 size = 0;
    QDateTime modified;
    QString mimeComment;
    QString iconName;
    QString genericIconName;
};

namespace {

using Kind = DQPreviewWidget::Kind;
using Result = DQPreviewWidget::Result;

// When the widget has no size yet (hidden, not laid out) pictures are decoded for this box.
constexpr QSize FallbackDecodeSize(1024, 1024);

QImage decodeImage(const QString &path, const QSize &box, bool &reduced)
{
    QImageReader reader(path);
    // The reader's own limit refuses a picture whose full decode would take more memory than this.
    reader.setAllocationLimit(DQPreviewWidget::ImageAllocationLimitMB);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    reduced = full.isValid() && (full.width() > box.width() || full.height() > box.height());
    if (reduced)
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
    return reader.read();
}

QImage renderSvg(const QString &path, const QSize &box, bool &reduced)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > DQPreviewWidget::SvgReadLimit)
        return {};
    QSvgRenderer renderer(file.readAll());
    if (!renderer.isValid())
        return {};
    QSize size = renderer.defaultSize();
    if (size.isEmpty())
        size = box;
    reduced = true;
    size = size.scaled(box, Qt::KeepAspectRatio);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QImage renderPdfFirstPage(const QString &path, const QSize &box, bool &reduced)
{
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None || document.pageCount() < 1)
        return {};
    const QSize page = document.pagePointSize(0).toSize();
    if (page.isEmpty())
        return {};
    reduced = true;
    QImage image = document.render(0, page.scaled(box, Qt::KeepAspectRatio));
    if (image.isNull())
        return {};
    // Pages without a background of their own would otherwise show through as transparent.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(0, 0, image);
    return opaque;
}

// The first bytes of the file as text. A file that holds a NUL there is cut at it: what follows is
// not text, and the text view would otherwise lay out a screen of replacement marks.
// Content sniffing calls anything without a NUL near its start text, so the bytes are looked at
// again: a NUL further in, or more than one control character in twenty, means binary data that
// would only show as noise. Tab, line feed, form feed, carriage return and escape are text.
bool looksBinary(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return true;
    qsizetype controls = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r' && byte != 0x1b) ||
            byte == 0x7f)
            ++controls;
    }
    return controls * 20 > bytes.size();
}

// The start of a text file, or nothing when the start turns out to be binary.
std::optional<QString> readTextStart(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.read(DQPreviewWidget::TextReadLimit);
    // Text in UTF-16 is full of NULs, but says so in its first two bytes.
    if (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff")) {
        QStringDecoder decoder(bytes.startsWith("\xff\xfe") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return decoder(bytes.mid(2));
    }
    if (looksBinary(bytes))
        return std::nullopt;
    // The decoder keeps a character cut by the bound as pending state instead of marking it bad, so
    // only real errors count: a file that is not UTF-8 is most likely in a single-byte encoding,
    // which Latin-1 shows byte for byte.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

// In UTC: a local time would be worked out through the C library's time-zone state, which is not
// meant to be set up from several threads at once; the main thread turns it into local time.
QDateTime modificationTimeUtc(const QString &path)
{
    std::error_code error;
    const auto written =
        std::filesystem::last_write_time(std::filesystem::path(QFile::encodeName(path).toStdString()), error);
    if (error)
        return {};
    const auto sinceEpoch = std::chrono::file_clock::to_sys(written).time_since_epoch();
    return QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count(),
                                          Qt::UTC);
}

Result loadPreview(const QString &path, const QSize &box, const std::shared_ptr<std::atomic<quint64>> &latest,
                   quint64 request)
{
    Result result;
    result.request = request;
    const QFileInfo info(path);
    result.exists = info.exists();
    result.isFolder = info.isDir();
    result.size = info.size();
    result.modified = modificationTimeUtc(path);
    result.kind = Kind::Icon;
    if (!result.exists || result.isFolder || !info.isReadable())
        return result;
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info);
    result.mimeComment = mime.comment();
    result.iconName = mime.iconName();
    result.genericIconName = mime.genericIconName();
    const Kind kind = DQPreviewWidget::kindForMimeType(mime.name());
    // A newer request has come in: nothing of this one will be shown, so skip the expensive part.
    if (latest->load() != request)
        return result;
    bool failedToRender = false;
    switch (kind) {
    case Kind::Image:
        result.image = decodeImage(path, box, result.reduced);
        break;
    case Kind::Svg:
        result.image = renderSvg(path, box, result.reduced);
        break;
    case Kind::Pdf:
        result.image = renderPdfFirstPage(path, box, result.reduced);
        break;
    case Kind::Text:
        if (std::optional<QString> text = readTextStart(path)) {
            result.text = std::move(*text);
        } else {
            // Say what it is: not the text its start made it look like.
            const QMimeType binary = QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream"));
            result.mimeComment = binary.comment();
            result.iconName = binary.iconName();
            result.genericIconName = binary.genericIconName();
            failedToRender = true;
        }
        break;
    default:
        break;
    }
    const bool failed =
        failedToRender || ((kind == Kind::Image || kind == Kind::Svg || kind == Kind::Pdf) && result.image.isNull());
    result.kind = failed ? Kind::Icon : kind;
    return result;
}

std::function<QString(quint64)> &sizeText()
{
    static std::function<QString(quint64)> text;
    return text;
}

} // namespace

void DQPreviewWidget::setSizeText(std::function<QString(quint64 bytes)> text)
{
    sizeText() = std::move(text);
}

DQPreviewWidget::DQPreviewWidget(QWidget *parent)
    : QWidget(parent), m_latest(std::make_shared<std::atomic<quint64>>(0)), m_stack(new QStackedLayout(this))
{
    // The preview is for looking at; the keys belong to whoever holds the list of items.
    setFocusPolicy(Qt::NoFocus);

    m_blankPage = new QWidget(this);
    m_imageView = new DQPreviewImageView(this);

    m_textView = new QPlainTextEdit(this);
    m_textView->setReadOnly(true);
    m_textView->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_textView->setFocusPolicy(Qt::NoFocus);
    m_textView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    // The media page's video view and player come with the first media file: making a video view
    // starts the multimedia back end, which costs a tenth of a second that most previews never need.
    m_mediaPage = new QWidget(this);

    m_iconPage = new QWidget(this);
    auto *iconLayout = new QVBoxLayout(m_iconPage);
    m_iconLabel = new QLabel(m_iconPage);
    m_nameLabel = new QLabel(m_iconPage);
    m_factsLabel = new QLabel(m_iconPage);
    for (QLabel *label : {m_iconLabel, m_nameLabel, m_factsLabel}) {
        label->setAlignment(Qt::AlignCenter);
        // Names come from the disk: never let one be read as markup.
        label->setTextFormat(Qt::PlainText);
    }
    m_nameLabel->setWordWrap(true);
    QFont nameFont = m_nameLabel->font();
    nameFont.setBold(true);
    m_nameLabel->setFont(nameFont);
    iconLayout->addStretch(1);
    iconLayout->addWidget(m_iconLabel);
    iconLayout->addWidget(m_nameLabel);
    iconLayout->addWidget(m_factsLabel);
    iconLayout->addStretch(1);

    for (QWidget *page : {m_blankPage, static_cast<QWidget *>(m_imageView), static_cast<QWidget *>(m_textView),
                          m_mediaPage, m_iconPage})
        m_stack->addWidget(page);
    m_stack->setCurrentWidget(m_blankPage);
}

DQPreviewWidget::~DQPreviewWidget()
{
    // Work still running finds a newer request number and skips its decode.
    m_latest->store(0);
}

DQPreviewWidget::Kind DQPreviewWidget::kindForMimeType(const QString &mimeTypeName)
{
    const QMimeType mime = QMimeDatabase().mimeTypeForName(mimeTypeName);
    const auto is = [&](const char *name) { return mime.isValid() ? mime.inherits(QLatin1String(name)) : false; };
    // SVG is also XML and so text: ask for it before the text types.
    if (is("image/svg+xml"))
        return Kind::Svg;
    if (is("application/pdf"))
        return Kind::Pdf;
    const QString name = mime.isValid() ? mime.name() : mimeTypeName;
    if (name.startsWith(QLatin1String("image/"))) {
        const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
        if (readable.contains(name.toLatin1()))
            return Kind::Image;
        for (const QString &alias : mime.aliases())
            if (readable.contains(alias.toLatin1()))
                return Kind::Image;
        return Kind::Icon;
    }
    if (name.startsWith(QLatin1String("audio/")) || name.startsWith(QLatin1String("video/")))
        return Kind::Media;
    if (is("text/plain"))
        return Kind::Text;
    return Kind::Icon;
}

bool DQPreviewWidget::mediaPlaybackAvailable()
{
    static const bool available = !QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty();
    return available;
}

void DQPreviewWidget::setItem(const QString &path, const QString &title)
{
    stopMedia();
    m_path = path;
    m_title = title;
    load(false);
}

void DQPreviewWidget::load(bool keepShown)
{
    m_loading = true;
    if (!keepShown) {
        m_kind = Kind::None;
        m_stack->setCurrentWidget(m_blankPage);
    }
    const quint64 request = ++m_request;
    m_latest->store(request);
    DQBackground::runOnGlobalPool(
        [guard = QPointer<DQPreviewWidget>(this), latest = m_latest, path = m_path, box = decodeSize(), request] {
            Result result = loadPreview(path, box, latest, request);
            DQMainThread::runAsync([guard, result = std::move(result)] {
                if (guard)
                    guard->apply(result);
            });
        });
}

void DQPreviewWidget::clear()
{
    stopMedia();
    ++m_request;
    m_latest->store(m_request);
    m_path.clear();
    m_title.clear();
    m_kind = Kind::None;
    m_loading = false;
    m_imageView->setImage({});
    m_textView->clear();
    m_stack->setCurrentWidget(m_blankPage);
}

QImage DQPreviewWidget::image() const
{
    return m_imageView->image();
}

QString DQPreviewWidget::text() const
{
    return m_textView->toPlainText();
}

QString DQPreviewWidget::facts() const
{
    return m_factsLabel->text();
}

void DQPreviewWidget::apply(const Result &result)
{
    if (result.request != m_request)
        return;
    m_loading = false;
    m_kind = result.kind == Kind::Media && !mediaPlaybackAvailable() ? Kind::Icon : result.kind;
    m_reduced = result.reduced;
    m_imageView->setImage({});
    m_textView->clear();
    switch (m_kind) {
    case Kind::Image:
    case Kind::Svg:
    case Kind::Pdf:
        m_imageView->setImage(result.image);
        m_stack->setCurrentWidget(m_imageView);
        break;
    case Kind::Text:
        m_textView->setPlainText(result.text);
        m_stack->setCurrentWidget(m_textView);
        break;
    case Kind::Media:
        showMedia();
        break;
    default:
        showIcon(result);
        break;
    }
}

void DQPreviewWidget::showIcon(const Result &result)
{
    // The icon comes from the content type the worker found: asking the icon provider about the
    // file itself would read it here, on the main thread. The provider stays on this thread.
    static QFileIconProvider provider;
    const QFileInfo info(m_path);
    QIcon icon = QIcon::fromTheme(result.iconName);
    if (icon.isNull())
        icon = QIcon::fromTheme(result.genericIconName);
    if (icon.isNull())
        icon = provider.icon(result.isFolder ? QFileIconProvider::Folder : QFileIconProvider::File);
    m_iconLabel->setPixmap(icon.pixmap(QSize(128, 128), devicePixelRatioF()));
    m_nameLabel->setText(m_title.isEmpty() ? info.fileName() : m_title);
    QStringList facts;
    if (!result.exists) {
        facts << tr("Not found");
    } else {
        if (!result.isFolder)
            facts << (sizeText() ? sizeText()(quint64(result.size))
                                 : QLocale().formattedDataSize(result.size, 1, QLocale::DataSizeSIFormat));
        if (!result.mimeComment.isEmpty())
            facts << result.mimeComment;
        facts << DQDateFormat::mediumDateTime(result.modified.toLocalTime());
    }
    m_factsLabel->setText(facts.join(QStringLiteral("  ·  ")));
    m_stack->setCurrentWidget(m_iconPage);
}

void DQPreviewWidget::showMedia()
{
    if (!m_videoView) {
        auto *mediaLayout = new QVBoxLayout(m_mediaPage);
        m_videoView = new QVideoWidget(m_mediaPage);
        m_videoView->setFocusPolicy(Qt::NoFocus);
        m_playButton = new QPushButton(tr("Play"), m_mediaPage);
        m_playButton->setFocusPolicy(Qt::NoFocus);
        mediaLayout->addWidget(m_videoView, 1);
        mediaLayout->addWidget(m_playButton, 0, Qt::AlignHCenter);
        connect(m_playButton, &QPushButton::clicked, this, [this] {
            if (!m_player)
                return;
            if (m_player->playbackState() == QMediaPlayer::PlayingState)
                m_player->pause();
            else
                m_player->play();
        });
    }
    if (!m_player) {
        m_player = new QMediaPlayer(this);
        m_player->setAudioOutput(new QAudioOutput(m_player));
        m_player->setVideoOutput(m_videoView);
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
            m_playButton->setText(state == QMediaPlayer::PlayingState ? tr("Pause") : tr("Play"));
        });
    }
    // Setting the source only opens the file; playing waits for the person to ask.
    m_player->setSource(QUrl::fromLocalFile(m_path));
    m_stack->setCurrentWidget(m_mediaPage);
}

void DQPreviewWidget::stopMedia()
{
    if (!m_player)
        return;
    m_player->stop();
    m_player->setSource({});
}

QSize DQPreviewWidget::decodeSize() const
{
    const QSize logical = size() - QSize(2, 2) * DQPreviewImageView::Margin;
    if (logical.width() < 16 || logical.height() < 16)
        return FallbackDecodeSize;
    return logical * devicePixelRatioF();
}

void DQPreviewWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A picture reduced for a much smaller view would stay small: decode it again for this size,
    // keeping the old one on screen until the new one is ready.
    const QImage shown = m_imageView->image();
    if (m_loading || !m_reduced || shown.isNull())
        return;
    const QSize fitted = shown.size().scaled(decodeSize(), Qt::KeepAspectRatio);
    if (fitted.width() > shown.width() * 3 / 2)
        load(true);
}

void DQPreviewWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Closing the panel or leaving the results must not leave a song playing where nobody sees it.
    if (m_player && m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
}
