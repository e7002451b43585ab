#pragma once

#include "engine/DQColor.h"
#include "engine/DQSandboxIcons.h"

#include <QString>

#include <atomic>

// The totals of one category (a DQMetaGroupID): how many groups, files and bytes the result store
// counted, with the category's name, its colour in the diagram and the dot shown beside it in lists.
//
// The result store fills the counters on its queue while the views read them on the main thread,
// so they are atomics. Name, colour and icon path are set before the totals are published and are
// plain.
class DQMetaGroup
{
public:
    explicit DQMetaGroup(int groupID);
    DQMetaGroup(const DQMetaGroup &) = delete;
    DQMetaGroup &operator=(const DQMetaGroup &) = delete;

    int groupID() const { return m_groupID; }

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    bool autocollected() const { return m_autocollected.load(std::memory_order_acquire); }
    void setAutocollected(bool autocollected) { m_autocollected.store(autocollected, std::memory_order_release); }

    // Groups, bytes (the groups' sizes on disk) and files counted. The counters never go below 0:
    // taking away more than was counted leaves 0.
    quint64 count() const { return m_count.load(std::memory_order_acquire); }
    quint64 size() const { return m_size.load(std::memory_order_acquire); }
    quint64 filesCount() const { return m_filesCount.load(std::memory_order_acquire); }
    void incCount();
    void decCount();
    void incFilesCount(quint64 n);
    void decFilesCount(quint64 n);
    void incSize(quint64 n);
    void decSize(quint64 n);

    QString iconPath() const { return m_iconPath; }
    void setIconPath(const QString &iconPath) { m_iconPath = iconPath; }

    DQColor color() const { return m_color; }
    void setColor(const DQColor &color) { m_color = color; }

    // The name of the category's dot among the application's images; empty for none.
    QString dotImage() const { return m_dotImage; }

    // Categories have no icon of their own.
    DQIconSource icon() const { return {}; }

    // The category code as decimal text.
    QString description() const;

    // The localized name, the colour and the dot image name of a category code.
    static QString stringType(int groupID);
    static DQColor colorForID(int groupID);
    static QString imageForID(int groupID);

private:
    const int m_groupID;
    QString m_name;
    QString m_iconPath;
    DQColor m_color;
    QString m_dotImage;
    std::atomic<bool> m_autocollected{false};
    std::atomic<quint64> m_count{0};
    std::atomic<quint64> m_size{0};
    std::atomic<quint64> m_filesCount{0};
};
