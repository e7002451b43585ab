#pragma once

#include <QString>

#include <cstring>

// An immutable string in 16 bytes, for the text every node keeps (a file's name, or a whole path).
// A scan holds one per file, a million at once: a QString would add a heap block of its own with a
// header and two bytes per character to the 24 bytes it takes in the node. Here a text of up to 15
// characters that are all Latin-1 lies inline, with no heap block at all; a longer one takes one
// block of one byte per character when it is Latin-1, of two otherwise. Every QString comes back
// exactly as it went in; a null one stays distinct from an empty one.
//
// Not thread-safe to assign; once set (before the node is published) any thread may read it.
class DQCompactString
{
public:
    DQCompactString() { m_bytes[tagIndex] = nullTag; }
    explicit DQCompactString(const QString &text);
    DQCompactString(const DQCompactString &) = delete;
    DQCompactString &operator=(const DQCompactString &) = delete;
    DQCompactString(DQCompactString &&other) noexcept;
    DQCompactString &operator=(DQCompactString &&other) noexcept;
    ~DQCompactString() { release(); }

    bool isNull() const { return tag() == nullTag; }
    qsizetype size() const;
    QString toString() const;
    // Appends the text to out, without a QString of its own in between.
    void appendTo(QString &out) const;
    // The text as Latin-1 characters; a null view when it is null or holds characters beyond Latin-1.
    QLatin1StringView latin1() const;
    // Whether the text is held outside the 16 bytes.
    bool isOnHeap() const { return tag() == latin1HeapTag || tag() == utf16HeapTag; }

private:
    static constexpr size_t byteCount = 16;
    static constexpr size_t tagIndex = byteCount - 1;
    static constexpr size_t inlineCapacity = tagIndex;
    // Tags up to inlineCapacity are the length of an inline Latin-1 text.
    static constexpr unsigned char latin1HeapTag = 0xFD;
    static constexpr unsigned char utf16HeapTag = 0xFE;
    static constexpr unsigned char nullTag = 0xFF;

    unsigned char tag() const { return m_bytes[tagIndex]; }
    void *heap() const
    {
        void *block;
        std::memcpy(&block, m_bytes, sizeof block);
        return block;
    }
    // A heap block starts with the length; the characters follow.
    static qsizetype heapLength(const void *block)
    {
        qsizetype length;
        std::memcpy(&length, block, sizeof length);
        return length;
    }
    static const void *heapText(const void *block) { return static_cast<const char *>(block) + sizeof(qsizetype); }
    void setHeap(void *block, unsigned char tag);
    void release();

    alignas(void *) unsigned char m_bytes[byteCount];
};
