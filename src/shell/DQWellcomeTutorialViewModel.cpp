/*
 * Supplies the two page and layout pairs and hashes a model by its layout name alone, the field
 * equality compares, so equal models have equal hashes.
 */
#include "shell/DQWellcomeTutorialViewModel.h"

#include "platform/DQBundle.h"

#include <QHash>

namespace {

// Bundled files have ":/..." paths; the web view knows them as "qrc:/...".
QUrl bundledPage(const QString &name)
{
    const QString path = DQBundle::pathForResource(name, QStringLiteral("html"));
    // The path ":/a.html" becomes "qrc:/a.html". A page missing from the bundle gives an empty
    // URL, since the prefix alone would make one that is not empty.
    return path.isEmpty() ? QUrl() : QUrl(QStringLiteral("qrc") + path);
}

} // namespace

const QString DQWellcomeTutorialViewModel::TutorialWindowName = QStringLiteral("TutorialWindow");
const QString DQWellcomeTutorialViewModel::SubscribeWindowName = QStringLiteral("SubscribeWindow");

DQWellcomeTutorialViewModel DQWellcomeTutorialViewModel::intro()
{
    return {bundledPage(QStringLiteral("welcome_tutorial")), TutorialWindowName};
}

DQWellcomeTutorialViewModel DQWellcomeTutorialViewModel::subscribe()
{
    return {bundledPage(QStringLiteral("subscription")), SubscribeWindowName};
}

DQWellcomeTutorialViewModel::DQWellcomeTutorialViewModel(const QUrl &fileURL, const QString &nibName)
    : m_fileURL(fileURL), m_nibName(nibName)
{}

size_t DQWellcomeTutorialViewModel::hash() const
{
    return ::qHash(m_nibName);
}

size_t qHash(const DQWellcomeTutorialViewModel &model, size_t seed)
{
    return ::qHash(model.nibName(), seed);
}
