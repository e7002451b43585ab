#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <memory>

struct XXH3_state_s;

// A fast, non-cryptographic 128-bit digest of a byte stream: XXH3 of the xxHash library.
//
// The scan uses it as a cheap filter only: files whose digests differ hold different bytes, and
// files whose digests agree are still compared byte for byte before anything counts as a copy. So
// the digest must be fast and spread well, but nothing rests on it resisting a crafted collision.
// Digests live only as long as the scan that made them; none is ever stored. Feeding the same
// bytes in any split of addData() calls gives the same digest.
class DQContentDigest
{
public:
    static constexpr int length = 16;

    DQContentDigest();
    ~DQContentDigest();
    DQContentDigest(const DQContentDigest &) = delete;
    DQContentDigest &operator=(const DQContentDigest &) = delete;

    void addData(const char *data, size_t size);
    // The 16 bytes of the digest of everything added so far; the object may be fed further.
    QByteArray result() const;

    // One-shot forms.
    static QByteArray digest(const char *data, size_t size);
    // The same digest written to out (length bytes), for a caller that keeps it in place.
    static void digest(const char *data, size_t size, char *out);
    // A 64-bit hash of the bytes, for grouping in tables.
    static quint64 hash64(const char *data, size_t size);

private:
    struct StateDeleter
    {
        void operator()(XXH3_state_s *state) const;
    };
    std::unique_ptr<XXH3_state_s, StateDeleter> m_state;
};
