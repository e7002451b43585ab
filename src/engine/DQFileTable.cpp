#include "engine/DQFileTable.h"

#include "engine/DQFile.h"
#include "engine/DQFolderPath.h"

#include <algorithm>

size_t DQFileTable::pathHash(const QString &path)
{
    return qHash(path, size_t(0));
}

size_t DQFileTable::keyOf(const DQFile &file, QString &path) const
{
    // A walked file whose name is ASCII is hashed from its folder's text and the name's native
    // bytes, which are then its very text, without the path being put together: the store enters
    // every member of every group a scan finds. A walked name never holds a NUL byte (no file name
    // can), so the bytes end where the name does.
    const DQFolderPath *folder = m_key == &pathHash ? file.folderPath() : nullptr;
    if (folder && folder->path().size() < asciiKeyCapacity) {
        const QString &folderText = folder->path();
        char16_t units[asciiKeyCapacity];
        qsizetype length = folderText.size();
        std::copy_n(folderText.utf16(), length, units);
        if (folder->slashesBeforeName())
            units[length++] = u'/';
        DQNode::NativeBytes name;
        file.nativeName(name);
        for (const char *byte = name.bytes(); *byte != '\0' && length >= 0; ++byte) {
            if (length == asciiKeyCapacity || static_cast<unsigned char>(*byte) >= 0x80)
                length = -1;
            else
                units[length++] = char16_t(*byte);
        }
        if (length >= 0)
            return qHash(QStringView(units, length), size_t(0));
    }
    path = file.path();
    return keyOf(path);
}

void DQFileTable::insert(const std::shared_ptr<DQFile> &file)
{
    if (!file)
        return;
    QString path; // made only where a file entered before shares the key
    const size_t key = keyOf(*file, path);
    // Nearly every file is the first with its key: it takes the free place in one lookup.
    std::shared_ptr<DQFile> &place = m_files[key];
    if (!place) {
        place = file;
        return;
    }
    if (path.isNull())
        path = file->path();
    remove(path, key);
    const auto found = m_files.find(key);
    if (found == m_files.end())
        m_files.insert(key, file);
    else
        m_collided.insert(key, file);
}

bool DQFileTable::remove(const QString &path)
{
    return remove(path, keyOf(path));
}

bool DQFileTable::remove(const QString &path, size_t key)
{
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
