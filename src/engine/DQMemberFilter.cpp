#include "engine/DQMemberFilter.h"

#include "engine/DQFile.h"

namespace {

QString composed(const QString &text)
{
    // Already composed text (all ASCII file names among them) comes back shared, without a copy.
    return text.normalized(QString::NormalizationForm_C);
}

} // namespace

bool DQMemberFilter::containsText(const QString &haystack, const QString &needle)
{
    return composed(haystack).contains(composed(needle), Qt::CaseInsensitive);
}

bool DQMemberFilter::matches(const QString &path, const QString &title) const
{
    if (text.isEmpty())
        return true;
    const QString needle = composed(text);
    const auto holds = [&needle](const QString &value) {
        return composed(value).contains(needle, Qt::CaseInsensitive);
    };
    switch (field) {
    case Path:
        return holds(path);
    case Title:
        return holds(title);
    case PathOrTitle:
        break;
    }
    return holds(path) || holds(title);
}

bool DQMemberFilter::matches(const DQFile &file) const
{
    if (text.isEmpty())
        return true;
    // The title is only made when the field asks for it.
    switch (field) {
    case Path:
        return matches(file.path(), QString());
    case Title:
        return matches(QString(), file.title());
    case PathOrTitle:
        break;
    }
    return matches(file.path(), file.title());
}
