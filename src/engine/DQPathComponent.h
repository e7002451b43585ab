#pragma once

#include "engine/DQSandboxIcons.h"

#include <QString>

#include <optional>

// One element of a file's display path: a folder, a photo event, a music artist or album, or the
// track itself (a DQPathComponentKind). The source is a full path for folders, tracks and
// media-type folders, and a media-record value for events, artists and albums. A plain value:
// copies are independent and compare equal.
class DQPathComponent
{
public:
    DQPathComponent() = default;
    // Without a title a folder shows its path's display name and every other kind its source.
    DQPathComponent(const QString &source, const std::optional<QString> &title, int kind, const DQIconSource &icon);
    DQPathComponent(const QString &source, int kind, const DQIconSource &icon);

    static DQPathComponent pathComponentWithSource(const QString &source, int kind, const DQIconSource &icon);
    static DQPathComponent pathComponentWithSource(const QString &source, const std::optional<QString> &title, int kind,
                                                   const DQIconSource &icon);

    // The media-record key whose value a component of the kind stands for (see DQMediaInfoRecord);
    // a null string for folders and tracks, which stand for paths.
    static QString parserKeyForPathComponentKind(int kind);

    // The display name of a path as the file manager shows it, with each byte that is not UTF-8
    // shown as U+FFFD (DQPath::displayForm); the source keeps the path itself.
    static QString displayNameForPath(const QString &path);

    int kind() const { return m_kind; }
    void setKind(int kind) { m_kind = kind; }
    QString source() const { return m_source; }
    void setSource(const QString &source) { m_source = source; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    DQIconSource icon() const { return m_icon; }
    void setIcon(const DQIconSource &icon) { m_icon = icon; }

    QString description() const { return m_title; }

    friend bool operator==(const DQPathComponent &a, const DQPathComponent &b);
    friend bool operator!=(const DQPathComponent &a, const DQPathComponent &b) { return !(a == b); }

private:
    int m_kind = 0;
    QString m_source;
    QString m_title;
    DQIconSource m_icon;
};
