/*
 * Finds compiled-in files and reads them whole. A bare file name is answered from an index made by
 * walking the resource tree once, while a name with a slash skips the index and is checked
 * directly. Both ways leave out Qt's own resources.
 */
#include "platform/DQBundle.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

const QString resourceRoot = QStringLiteral(":/");

// Qt registers resources of its own below this folder; they are not ours to hand out.
const QString qtOwnResources = QStringLiteral(":/qt-project.org/");

// Fewer slashes win: ":/a.png" beats ":/x/a.png". At equal depth the lesser string wins,
// ":/a/x.png" over ":/b/x.png", so the choice does not depend on the order of the walk.
bool isPreferred(const QString &candidate, const QString &current)
{
    const qsizetype candidateDepth = candidate.count(QLatin1Char('/'));
    const qsizetype currentDepth = current.count(QLatin1Char('/'));
    if (candidateDepth != currentDepth)
        return candidateDepth < currentDepth;
    return candidate < current;
}

// File name -> resource path, built once: the resource tree never changes while we run.
const QHash<QString, QString> &resourceIndex()
{
    // Filled on the first call; the language makes other threads wait until a static local is
    // initialized.
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> byName;
        QDirIterator it(resourceRoot, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.startsWith(qtOwnResources))
                continue;
            const QString name = it.fileName();
            const auto existing = byName.constFind(name);
            if (existing == byName.constEnd() || isPreferred(path, existing.value()))
                byName.insert(name, path);
        }
        return byName;
    }();
    return index;
}

} // namespace

QString DQBundle::pathForResource(const QString &name, const QString &type)
{
    if (name.isEmpty())
        return {};
    // The type is added even if the name already has an extension: "a.png" with "png" becomes
    // "a.png.png".
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    if (fileName.contains(QLatin1Char('/'))) {
        // The root already ends in a slash, so leading ones are dropped: "/html/a.html" becomes
        // ":/html/a.html".
        QString relative = fileName;
        while (relative.startsWith(QLatin1Char('/')))
            relative.remove(0, 1);
        const QString path = resourceRoot + relative;
        return QFileInfo(path).isFile() && !path.startsWith(qtOwnResources) ? path : QString();
    }
    return resourceIndex().value(fileName);
}

QByteArray DQBundle::dataForResource(const QString &name, const QString &type, bool *ok)
{
    // Cleared first so that each early return reports failure; an empty file that opens still sets
    // it to true.
    if (ok)
        *ok = false;
    const QString path = pathForResource(name, type);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    if (ok)
        *ok = true;
    return data;
}
