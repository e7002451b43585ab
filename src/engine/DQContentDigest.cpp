/*
 * Wraps the xxHash library's XXH3 functions, either fed piece by piece through an owned state or
 * called once on a whole buffer. Both 128-bit routes end in writeBytesOf(), so their results can
 * be compared byte for byte.
 */
#include "engine/DQContentDigest.h"

#include <cstring>
#include <new>
#include <xxhash.h>

namespace {

void writeBytesOf(XXH128_hash_t hash, char *out)
{
    // The library's canonical form: the same bytes on every machine.
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, hash);
    std::memcpy(out, canonical.digest, DQContentDigest::length);
}

QByteArray bytesOf(XXH128_hash_t hash)
{
    // Left uninitialized because writeBytesOf() fills all 16 bytes.
    QByteArray bytes(DQContentDigest::length, Qt::Uninitialized);
    writeBytesOf(hash, bytes.data());
    return bytes;
}

} // namespace

static_assert(sizeof(XXH128_canonical_t) == DQContentDigest::length, "a digest is one XXH3 128-bit hash");

// The library allocated the state, so the library must free it, not delete.
void DQContentDigest::StateDeleter::operator()(XXH3_state_s *state) const
{
    XXH3_freeState(state);
}

DQContentDigest::DQContentDigest() : m_state(XXH3_createState())
{
    // XXH3_createState() returns null when memory runs out.
    if (!m_state)
        throw std::bad_alloc();
    // A new state holds no usable values until it is reset, so this must come before the first
    // update.
    XXH3_128bits_reset(m_state.get());
}

DQContentDigest::~DQContentDigest() = default;

void DQContentDigest::addData(const char *data, size_t size)
{
    XXH3_128bits_update(m_state.get(), data, size);
}

QByteArray DQContentDigest::result() const
{
    // Taking the digest leaves the state as it was, which is why more data may follow.
    return bytesOf(XXH3_128bits_digest(m_state.get()));
}

QByteArray DQContentDigest::digest(const char *data, size_t size)
{
    return bytesOf(XXH3_128bits(data, size));
}

void DQContentDigest::digest(const char *data, size_t size, char *out)
{
    writeBytesOf(XXH3_128bits(data, size), out);
}

quint64 DQContentDigest::hash64(const char *data, size_t size)
{
    return XXH3_64bits(data, size);
}
