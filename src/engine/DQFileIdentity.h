#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <cstddef>
#include <functional>

// Which file on disk a node stands for: the device and the inode of its file system entry. An
// inode number alone is only unique within one file system, so two members of a group are the
// same copy on disk (hard links, or the same file reached twice) only when both numbers agree.
struct DQFileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;

    // The walk fills both; an identity it never filled tells nothing about sameness.
    bool isValid() const { return inode != 0; }

    friend bool operator==(const DQFileIdentity &a, const DQFileIdentity &b)
    {
        return a.device == b.device && a.inode == b.inode;
    }
    friend bool operator!=(const DQFileIdentity &a, const DQFileIdentity &b) { return !(a == b); }
};

inline size_t qHash(const DQFileIdentity &identity, size_t seed = 0) noexcept
{
    return qHashMulti(seed, identity.device, identity.inode);
}

template<>
struct std::hash<DQFileIdentity>
{
    size_t operator()(const DQFileIdentity &identity) const noexcept { return qHash(identity); }
};
