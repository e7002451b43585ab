#include "engine/DQFileTable.h"

#include "engine/DQFile.h"

size_t DQFileTable::pathHash(const QString &path)
{
    return qHash(path, size_t(0));
}

void DQFileTable::insert(const std::shared_ptr<DQFile> &file)
{
    if (!file)
        return;
    const QString path = file->path();
    remove(path);
    const size_t key = keyOf(path);
    auto found = m_files.find(key);
    if (found == m_files.end())
        m_files.insert(key, file);
    else
        m_collided.insert(key, file);
}

bool DQFileTable::remove(const QString &path)
{
    const size_t key = keyOf(path);
    const auto found = m_files.constFind(key);
    if (found == m_files.cend())
        return false;
    if (found.value()->path() == path) {
        m_files.erase(found);
        // A file that shared the hash takes the freed place, so m_files keeps holding every key.
        const auto waiting = m_collided.constFind(key);
        if (waiting != m_collided.cend()) {
            m_files.insert(key, waiting.value());
            m_collided.erase(waiting);
        }
        return true;
    }
    for (auto it = m_collided.constFind(key); it != m_collided.cend() && it.key() == key; ++it) {
        if (it.value()->path() == path) {
            m_collided.erase(it);
            return true;
        }
    }
    return false;
}

std::shared_ptr<DQFile> DQFileTable::value(const QString &path) const
{
    const size_t key = keyOf(path);
    const auto found = m_files.constFind(key);
    if (found == m_files.cend())
        return nullptr;
    if (found.value()->path() == path)
        return found.value();
    for (auto it = m_collided.constFind(key); it != m_collided.cend() && it.key() == key; ++it) {
        if (it.value()->path() == path)
            return it.value();
    }
    return nullptr;
}

DQFileTable::Files DQFileTable::values() const
{
    Files files = m_files.values();
    files.append(m_collided.values());
    return files;
}
