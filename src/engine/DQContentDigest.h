#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <cstddef>

// A fast, non-cryptographic 128-bit digest of a byte stream.
//
// The scan uses it as a cheap filter only: files whose digests differ hold different bytes, and
// files whose digests agree are still compared byte for byte before anything counts as a copy. So
// the digest must be fast and spread well, but nothing rests on it resisting a crafted collision.
//
// Four 64-bit lanes each take every fourth 8-byte word of 32-byte stripes (the lane round of the
// public xxHash64 design), which keeps the multipliers busy in parallel; the lanes and the length
// are folded into two independently finished 64-bit halves. Feeding the same bytes in any split
// of addData() calls gives the same digest.
class DQContentDigest
{
public:
    static constexpr int length = 16;

    DQContentDigest();

    void addData(const char *data, size_t size);
    // The 16 bytes of the digest of everything added so far; the object may be fed further.
    QByteArray result() const;

    // One-shot forms.
    static QByteArray digest(const char *data, size_t size);
    // A 64-bit hash of the bytes, for grouping in tables.
    static quint64 hash64(const char *data, size_t size);

private:
    static constexpr size_t stripeLength = 32;

    void consumeStripe(const char *stripe);
    std::array<quint64, 2> finish() const;

    std::array<quint64, 4> m_lanes;
    std::array<char, stripeLength> m_pending{};
    size_t m_pendingLength = 0;
    quint64 m_totalLength = 0;
};
