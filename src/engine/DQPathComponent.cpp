/*
 * Builds display-path elements and settles their titles when they are made, so the title is stored
 * and does not follow a later setSource or setKind. The static helpers map a kind to its
 * media-record key and a path to the name shown for it.
 */
#include "engine/DQPathComponent.h"

#include "engine/DQMediaInfoRecord.h"
#include "engine/DQPathComponentKind.h"
#include "platform/DQPath.h"

DQPathComponent::DQPathComponent(const QString &source, const std::optional<QString> &title, int kind,
                                 const DQIconSource &icon)
    : m_kind(kind), m_source(source), m_icon(icon)
{
    // A given title wins even when it is an empty string; only nullopt selects the default for the
    // kind.
    if (title)
        m_title = *title;
    else if (kind == DQPathComponentKindFolder)
        m_title = displayNameForPath(source);
    else
        m_title = source;
}

DQPathComponent::DQPathComponent(const QString &source, int kind, const DQIconSource &icon)
    : DQPathComponent(source, std::nullopt, kind, icon)
{}

DQPathComponent DQPathComponent::pathComponentWithSource(const QString &source, int kind, const DQIconSource &icon)
{
    return DQPathComponent(source, kind, icon);
}

DQPathComponent DQPathComponent::pathComponentWithSource(const QString &source, const std::optional<QString> &title,
                                                         int kind, const DQIconSource &icon)
{
    return DQPathComponent(source, title, kind, icon);
}

QString DQPathComponent::parserKeyForPathComponentKind(int kind)
{
    switch (kind) {
    case DQPathComponentKindPhotoEvent:
        return DQMediaInfoRecord::EventID;
    case DQPathComponentKindMusicAlbum:
        return DQMediaInfoRecord::AlbumName;
    case DQPathComponentKindMusicArtist:
        return DQMediaInfoRecord::ArtistName;
    // Folders, tracks and unlisted codes all end here, so a caller can test for a null key.
    default:
        return QString();
    }
}

QString DQPathComponent::displayNameForPath(const QString &path)
{
    // Linux file managers show a file's whole name, extension included, and the root as "/"; a byte
    // that is not UTF-8 shows as U+FFFD.
    return DQPath::displayForm(DQPath::lastPathComponent(path));
}

bool operator==(const DQPathComponent &a, const DQPathComponent &b)
{
    // The icon is compared field by field, so a field added to DQIconSource must be added here
    // too.
    return a.m_kind == b.m_kind && a.m_source == b.m_source && a.m_title == b.m_title &&
           a.m_icon.imageName == b.m_icon.imageName && a.m_icon.path == b.m_icon.path;
}
