#pragma once

#include <QString>

// Identifiers of this machine and user for usage analytics and links to the maker's site.
// None of them reveals the system's machine id: each is derived from it by keyed hashing.
// Safe from any thread.
class DQWorkspaceIdentifiers
{
public:
    DQWorkspaceIdentifiers() = delete;

    // This program's identifier of the machine (64 hex digits); a null string when the machine
    // has no readable identity.
    static QString systemIdentifier();

    // MD5 of the machine identifier immediately followed by the login name, as 32 lower-case hex
    // digits: the same user on the same machine always gets the same value. Without a machine
    // identifier the text "(null)" takes its place.
    static QString userIdentifier();

    // The host's UUID text, computed once per process and kept once it succeeded; a null string
    // (and a log line) while it cannot be determined.
    static QString hostUUID();

    // Forgets the kept host UUID, so tests can change the machine identity.
    static void resetHostUUIDForTesting();
};
