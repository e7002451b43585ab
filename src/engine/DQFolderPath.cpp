/*
 * Counts the handles that share one heap block holding a folder's path, and builds entry paths
 * from that block, joined() appending to the string prefix() has already sized.
 */
#include "engine/DQFolderPath.h"

#include <utility>

static_assert(sizeof(DQFolderPath) == sizeof(void *), "a folder path handle is one pointer");

DQFolderPath::DQFolderPath(const QString &path) : m_shared(new Shared)
{
    m_shared->path = path;
}

DQFolderPath::DQFolderPath(const DQFolderPath &other) noexcept : m_shared(other.m_shared)
{
    // Relaxed is enough: other holds a reference throughout, so the count cannot reach zero here.
    if (m_shared)
        m_shared->references.fetch_add(1, std::memory_order_relaxed);
}

DQFolderPath::DQFolderPath(DQFolderPath &&other) noexcept : m_shared(std::exchange(other.m_shared, nullptr)) {}

// Taking other by value covers copy, move and self-assignment; its destructor drops the old block.
DQFolderPath &DQFolderPath::operator=(DQFolderPath other) noexcept
{
    std::swap(m_shared, other.m_shared);
    return *this;
}

DQFolderPath::~DQFolderPath()
{
    if (m_shared && m_shared->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete m_shared;
}

const QString &DQFolderPath::path() const
{
    static const QString none;
    return m_shared ? m_shared->path : none;
}

QString DQFolderPath::prefix(qsizetype nameLength) const
{
    const QString &folder = path();
    const bool slash = slashesBeforeName();
    QString whole;
    // For "/data" and a five-character name this reserves 5 + 1 + 5 = 11, so appending the name
    // needs no reallocation.
    whole.reserve(folder.size() + (slash ? 1 : 0) + nameLength);
    whole.append(folder);
    if (slash)
        whole.append(QLatin1Char('/'));
    return whole;
}

QString DQFolderPath::joined(const QString &name) const
{
    QString whole = prefix(name.size());
    whole.append(name);
    return whole;
}
