#include "engine/DQContentDigest.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

constexpr quint64 prime1 = 0x9E3779B185EBCA87ULL;
constexpr quint64 prime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr quint64 prime3 = 0x165667B19E3779F9ULL;
constexpr quint64 prime4 = 0x85EBCA77C2B2AE63ULL;
constexpr quint64 prime5 = 0x27D4EB2F165667C5ULL;

constexpr quint64 rotl(quint64 value, int bits)
{
    return (value << bits) | (value >> (64 - bits));
}

quint64 word64(const char *bytes)
{
    return qFromLittleEndian<quint64>(bytes);
}

quint32 word32(const char *bytes)
{
    return qFromLittleEndian<quint32>(bytes);
}

quint64 round(quint64 lane, quint64 input)
{
    lane += input * prime2;
    lane = rotl(lane, 31);
    return lane * prime1;
}

quint64 merge(quint64 hash, quint64 lane)
{
    hash ^= round(0, lane);
    return hash * prime1 + prime4;
}

quint64 avalanche(quint64 hash)
{
    hash ^= hash >> 33;
    hash *= prime2;
    hash ^= hash >> 29;
    hash *= prime3;
    hash ^= hash >> 32;
    return hash;
}

// The bytes after the last whole stripe, folded into one half.
quint64 foldTail(quint64 hash, const char *tail, size_t size, quint64 salt)
{
    while (size >= 8) {
        hash ^= round(salt, word64(tail));
        hash = rotl(hash, 27) * prime1 + prime4;
        tail += 8;
        size -= 8;
    }
    if (size >= 4) {
        hash ^= quint64(word32(tail)) * prime1;
        hash = rotl(hash, 23) * prime2 + prime3;
        tail += 4;
        size -= 4;
    }
    while (size > 0) {
        hash ^= quint64(static_cast<unsigned char>(*tail)) * prime5;
        hash = rotl(hash, 11) * prime1;
        ++tail;
        --size;
    }
    return hash;
}

} // namespace

DQContentDigest::DQContentDigest() : m_lanes{prime1 + prime2, prime2, 0, 0 - prime1} {}

void DQContentDigest::consumeStripe(const char *stripe)
{
    m_lanes[0] = round(m_lanes[0], word64(stripe));
    m_lanes[1] = round(m_lanes[1], word64(stripe + 8));
    m_lanes[2] = round(m_lanes[2], word64(stripe + 16));
    m_lanes[3] = round(m_lanes[3], word64(stripe + 24));
}

void DQContentDigest::addData(const char *data, size_t size)
{
    m_totalLength += size;
    if (m_pendingLength > 0) {
        const size_t take = std::min(size, stripeLength - m_pendingLength);
        std::memcpy(m_pending.data() + m_pendingLength, data, take);
        m_pendingLength += take;
        data += take;
        size -= take;
        if (m_pendingLength < stripeLength)
            return;
        consumeStripe(m_pending.data());
        m_pendingLength = 0;
    }
    while (size >= stripeLength) {
        consumeStripe(data);
        data += stripeLength;
        size -= stripeLength;
    }
    if (size > 0) {
        std::memcpy(m_pending.data(), data, size);
        m_pendingLength = size;
    }
}

std::array<quint64, 2> DQContentDigest::finish() const
{
    const auto &[a, b, c, d] = m_lanes;
    // Two different foldings of the same lanes: a collision of one half says nothing of the other.
    quint64 first = rotl(a, 1) + rotl(b, 7) + rotl(c, 12) + rotl(d, 18);
    first = merge(merge(merge(merge(first, a), b), c), d);
    quint64 second = rotl(d, 3) + rotl(c, 17) + rotl(b, 29) + rotl(a, 41);
    second = merge(merge(merge(merge(second ^ prime5, d), c), b), a);

    first = foldTail(first + m_totalLength, m_pending.data(), m_pendingLength, 0);
    second = foldTail(second + rotl(m_totalLength, 32), m_pending.data(), m_pendingLength, prime3);
    return {avalanche(first), avalanche(second ^ (first >> 7))};
}

QByteArray DQContentDigest::result() const
{
    const std::array<quint64, 2> halves = finish();
    QByteArray bytes(length, Qt::Uninitialized);
    qToLittleEndian(halves[0], bytes.data());
    qToLittleEndian(halves[1], bytes.data() + 8);
    return bytes;
}

QByteArray DQContentDigest::digest(const char *data, size_t size)
{
    DQContentDigest digest;
    digest.addData(data, size);
    return digest.result();
}

quint64 DQContentDigest::hash64(const char *data, size_t size)
{
    DQContentDigest digest;
    digest.addData(data, size);
    return digest.finish()[0];
}
