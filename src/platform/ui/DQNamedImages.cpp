/*
 * Turns an image name into a bitmap or an icon by looking for a bundled SVG, then a PNG. Pixmap
 * requests go through one static cache and reach the renderer only on a miss. Icons hold just the
 * name: their engine converts the device-pixel size Qt asks for into a logical size and ratio,
 * then calls the same cached lookup, so icons and direct callers share bitmaps.
 */
#include "platform/ui/DQNamedImages.h"

#include "platform/DQBundle.h"
#include "platform/DQLog.h"

#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

namespace {

QString resourcePath(const QString &name, bool *isSvg)
{
    // The SVG wins when both formats exist. isSvg is also false when nothing is found, so callers
    // test the path for emptiness first.
    QString path = DQBundle::pathForResource(name, QStringLiteral("svg"));
    *isSvg = !path.isEmpty();
    if (path.isEmpty())
        path = DQBundle::pathForResource(name, QStringLiteral("png"));
    return path;
}

void logMissingOnce(const QString &name)
{
    // Failed lookups are not cached and so come back here on each repaint; the set keeps them from
    // flooding the log.
    static QSet<QString> logged;
    if (logged.contains(name))
        return;
    logged.insert(name);
    DQLog::write(QStringLiteral("Image \"%1\" is not bundled").arg(name));
}

QPixmap render(const QString &name, const QSize &logicalSize, qreal ratio)
{
    bool svg = false;
    const QString path = resourcePath(name, &svg);
    if (path.isEmpty()) {
        logMissingOnce(name);
        return {};
    }
    if (svg) {
        QSvgRenderer renderer(path);
        const QSize logical = logicalSize.isEmpty() ? renderer.defaultSize() : logicalSize;
        QPixmap pixmap(logical * ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        // Set after drawing, so the painter works in plain device pixels and the SVG fills the
        // whole bitmap: 16x16 at ratio 2 is drawn across 32x32.
        pixmap.setDevicePixelRatio(ratio);
        return pixmap;
    }
    QPixmap pixmap(path);
    if (!logicalSize.isEmpty())
        pixmap = pixmap.scaled(logicalSize * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // An unscaled PNG keeps ratio 1, which matches naturalSize(): a 64x64 file stays 64 logical
    // pixels wide even when ratio 2 is asked for.
    pixmap.setDevicePixelRatio(logicalSize.isEmpty() ? 1.0 : ratio);
    return pixmap;
}

// Renders on demand at the exact size and ratio the widget asks for.
class NamedIconEngine : public QIconEngine
{
public:
    explicit NamedIconEngine(QString name) : m_name(std::move(name)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // A 16x16 rect on a 2x device asks for 32x32 here; scaledPixmap() divides that back to
        // 16x16 at ratio 2.
        const QPixmap pm = scaledPixmap(rect.size() * ratio, mode, state, ratio);
        painter->drawPixmap(rect, pm);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // Qt hands the size in device pixels (QIcon::pixmap(size, ratio) asks for size * ratio).
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        const qreal ratio = scale > 0 ? scale : 1.0;
        QPixmap pm = DQNamedImages::pixmap(m_name, (QSizeF(size) / ratio).toSize(), ratio);
        if (mode == QIcon::Disabled && !pm.isNull()) {
            // Fades into a new pixmap with the same ratio, so the copy lines up one to one and the
            // shared cached image stays at full strength.
            QPixmap faded(pm.size());
            faded.setDevicePixelRatio(pm.devicePixelRatio());
            faded.fill(Qt::transparent);
            QPainter p(&faded);
            p.setOpacity(0.4);
            p.drawPixmap(0, 0, pm);
            return faded;
        }
        return pm;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine *clone() const override { return new NamedIconEngine(m_name); }

private:
    QString m_name;
};

} // namespace

bool DQNamedImages::exists(const QString &name)
{
    bool svg = false;
    return !resourcePath(name, &svg).isEmpty();
}

QSize DQNamedImages::naturalSize(const QString &name)
{
    bool svg = false;
    const QString path = resourcePath(name, &svg);
    if (path.isEmpty())
        return {};
    if (svg)
        return QSvgRenderer(path).defaultSize();
    return QImageReader(path).size();
}

QPixmap DQNamedImages::pixmap(const QString &name, const QSize &size, qreal devicePixelRatio)
{
    static QHash<QString, QPixmap> cache;
    // Size and ratio are part of the key because each pair has its own bitmap; a default QSize()
    // appears as -1x-1.
    const QString key =
        QStringLiteral("%1|%2x%3|%4").arg(name).arg(size.width()).arg(size.height()).arg(devicePixelRatio);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QPixmap pm = render(name, size, devicePixelRatio);
    if (!pm.isNull())
        cache.insert(key, pm);
    return pm;
}

QIcon DQNamedImages::icon(const QString &name)
{
    // QIcon takes ownership of the engine.
    return QIcon(new NamedIconEngine(name));
}
