#pragma once

#include <QString>

// Identifies this machine to the program without giving the machine away. The system's
// machine id (/etc/machine-id) is meant to stay on the machine, so everything we hand out is
// derived from it with a keyed hash (HMAC-SHA256, as systemd advises for application-specific
// ids): stable for one machine, different between machines, and not reversible to the raw id.
// The raw id is never returned, logged or stored.
class DQMachineIdentity
{
public:
    // 64 lower-case hex digits, or empty when no machine id can be read.
    static QString applicationMachineId();

    // An upper-case UUID text without braces ("XXXXXXXX-XXXX-8XXX-XXXX-XXXXXXXXXXXX") derived with
    // a second key; empty (and a log line) when no machine id can be read. Safe from any thread.
    static QString hostUuidText();

    // True only when the volume holding the path is a local file system: false for network
    // file systems (NFS, SMB/CIFS, sshfs, AFS, 9p, Ceph, GlusterFS, WebDAV, ...) and when the
    // volume cannot be looked up (a missing path, for one).
    static bool isLocalPath(const QString &path);

    // Reads the machine id from this file instead of the system's; empty restores the system's.
    static void setMachineIdPathForTesting(const QString &path);
};
