#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class DQFile;

// The result store's table from path to member file. A table of a million members keyed by their
// paths would hold every path a second time; this one keys each file by a hash of its path and
// compares the file's own path on lookup, so it holds no text at all. The path a file is entered
// under must therefore stay its path while it is in the table: whoever moves a member takes it out
// under the old path and enters it under the new one.
//
// A plain value, implicitly shared like the Qt containers it is made of: copies cost no copy of
// the entries until one of them changes.
class DQFileTable
{
public:
    using Files = QList<std::shared_ptr<DQFile>>;
    using KeyFunction = size_t (*)(const QString &path);

    DQFileTable() = default;
    // Keys paths with another hash; tests make every path collide with it.
    explicit DQFileTable(KeyFunction key) : m_key(key) {}

    // Enters the file under its path; a file already entered under that path leaves.
    void insert(const std::shared_ptr<DQFile> &file);
    // Takes out the file entered under the path; false when there is none.
    bool remove(const QString &path);
    std::shared_ptr<DQFile> value(const QString &path) const;
    bool contains(const QString &path) const { return value(path) != nullptr; }
    qsizetype size() const { return m_files.size() + m_collided.size(); }
    bool isEmpty() const { return size() == 0; }
    // In no defined order.
    Files values() const;

private:
    static size_t pathHash(const QString &path);
    size_t keyOf(const QString &path) const { return m_key(path); }
    // The key of the file's path; path is the path when it had to be made for it, null otherwise.
    size_t keyOf(const DQFile &file, QString &path) const;
    bool remove(const QString &path, size_t key);

    // The longest path keyed from its folder's text and its name on the stack.
    static constexpr qsizetype asciiKeyCapacity = 1024;

    KeyFunction m_key = &pathHash;
    // The files whose paths share their hash with an entry of m_files, which happens about once in
    // 10^19 pairs: kept apart so that the common entry holds one pointer and no list.
    QHash<size_t, std::shared_ptr<DQFile>> m_files;
    QMultiHash<size_t, std::shared_ptr<DQFile>> m_collided;
};
