/*
 * Packs a text into 16 bytes whose last byte, the tag, decides how the others are read: as inline
 * characters, as a pointer to a heap block, or as nothing for a null text. The constructor picks
 * the form once, and every reader branches on the tag the same way. The object owns its block
 * alone: moves hand it over and release() frees it.
 */
#include "engine/DQCompactString.h"

#include <algorithm>
#include <new>
#include <utility>

static_assert(sizeof(DQCompactString) == 16, "a node's text takes two words");

namespace {

bool isLatin1(const QString &text)
{
    // One character from 0x100 up makes the whole text UTF-16; an empty text counts as Latin-1 and
    // so stays inline.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
}

} // namespace

// Delegating first sets the null tag, so if the allocation below throws, the destructor finds no
// block to free.
DQCompactString::DQCompactString(const QString &text) : DQCompactString()
{
    if (text.isNull())
        return;
    const qsizetype length = text.size();
    const bool latin1 = isLatin1(text);
    if (latin1 && length <= qsizetype(inlineCapacity)) {
        for (qsizetype i = 0; i < length; ++i)
            m_bytes[i] = static_cast<unsigned char>(text.at(i).unicode());
        // A 15-character text fills bytes 0 to 14 and puts 15 in the tag byte; an empty one stores
        // 0, which keeps it apart from null.
        m_bytes[tagIndex] = static_cast<unsigned char>(length);
        return;
    }
    const size_t characterSize = latin1 ? 1 : sizeof(char16_t);
    // With an 8-byte length, 20 Latin-1 characters take 8 + 20 = 28 bytes, and 20 characters in
    // UTF-16 take 8 + 40 = 48.
    auto *block = static_cast<char *>(::operator new(sizeof(qsizetype) + size_t(length) * characterSize));
    std::memcpy(block, &length, sizeof length);
    char *characters = block + sizeof(qsizetype);
    if (latin1) {
        for (qsizetype i = 0; i < length; ++i)
            characters[i] = static_cast<char>(text.at(i).unicode());
    } else {
        std::memcpy(characters, text.utf16(), size_t(length) * sizeof(char16_t));
    }
    setHeap(block, latin1 ? latin1HeapTag : utf16HeapTag);
}

DQCompactString::DQCompactString(DQCompactString &&other) noexcept
{
    std::memcpy(m_bytes, other.m_bytes, byteCount);
    // Both objects now hold the same pointer; the null tag keeps the other's destructor from
    // freeing the block.
    other.m_bytes[tagIndex] = nullTag;
}

DQCompactString &DQCompactString::operator=(DQCompactString &&other) noexcept
{
    // Moving onto itself would free the block and then keep a pointer to it.
    if (this != &other) {
        release();
        std::memcpy(m_bytes, other.m_bytes, byteCount);
        other.m_bytes[tagIndex] = nullTag;
    }
    return *this;
}

void DQCompactString::setHeap(void *block, unsigned char heapTag)
{
    // Only the pointer's bytes and the tag are set; the bytes between them are never read in the
    // heap forms.
    std::memcpy(m_bytes, &block, sizeof block);
    m_bytes[tagIndex] = heapTag;
}

void DQCompactString::release()
{
    if (isOnHeap())
        ::operator delete(heap());
    // Once the tag is null, a second release() does nothing.
    m_bytes[tagIndex] = nullTag;
}

qsizetype DQCompactString::size() const
{
    const unsigned char kind = tag();
    if (kind <= inlineCapacity)
        return kind;
    return isOnHeap() ? heapLength(heap()) : 0;
}

QString DQCompactString::toString() const
{
    const unsigned char kind = tag();
    // Never a null pointer with a length of 0: an empty text comes back empty, not null.
    if (kind <= inlineCapacity)
        return QString::fromLatin1(reinterpret_cast<const char *>(m_bytes), kind);
    if (kind == latin1HeapTag) {
        const void *block = heap();
        return QString::fromLatin1(static_cast<const char *>(heapText(block)), heapLength(block));
    }
    if (kind == utf16HeapTag) {
        const void *block = heap();
        return QString(static_cast<const QChar *>(heapText(block)), heapLength(block));
    }
    return QString();
}

// The view borrows the characters from this object or its block, so it must not outlive a move, an
// assignment or the object's end.
QLatin1StringView DQCompactString::latin1() const
{
    const unsigned char kind = tag();
    if (kind <= inlineCapacity)
        return QLatin1StringView(reinterpret_cast<const char *>(m_bytes), kind);
    if (kind == latin1HeapTag) {
        const void *block = heap();
        return QLatin1StringView(static_cast<const char *>(heapText(block)), heapLength(block));
    }
    return QLatin1StringView();
}

void DQCompactString::appendTo(QString &out) const
{
    const unsigned char kind = tag();
    if (kind <= inlineCapacity) {
        out.append(QLatin1StringView(reinterpret_cast<const char *>(m_bytes), kind));
    } else if (kind == latin1HeapTag) {
        const void *block = heap();
        out.append(QLatin1StringView(static_cast<const char *>(heapText(block)), heapLength(block)));
    } else if (kind == utf16HeapTag) {
        const void *block = heap();
        out.append(static_cast<const QChar *>(heapText(block)), heapLength(block));
    }
}
