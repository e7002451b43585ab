#include "engine/services/DQWorkspaceIdentifiers.h"

#include "engine/services/DQStringAdditions.h"
#include "platform/DQMachineIdentity.h"
#include "platform/DQStringFormat.h"
#include "platform/DQUserAccount.h"

#include <atomic>

namespace {

// Published once and never freed: a reader on another thread may be copying it at any time.
std::atomic<const QString *> s_hostUUID{nullptr};

} // namespace

QString DQWorkspaceIdentifiers::systemIdentifier()
{
    const QString identifier = DQMachineIdentity::applicationMachineId();
    return identifier.isEmpty() ? QString() : identifier;
}

QString DQWorkspaceIdentifiers::userIdentifier()
{
    // A missing identifier prints as "(null)", so a machine without identity still gives each user
    // a stable value.
    const QString system = systemIdentifier();
    const QVariant systemArgument = system.isNull() ? QVariant() : QVariant(system);
    const QString text = DQStringFormat::format(QStringLiteral("%@%@"), {systemArgument, DQUserAccount::loginName()});
    return DQStringAdditions::md5Hash(text);
}

QString DQWorkspaceIdentifiers::hostUUID()
{
    if (const QString *published = s_hostUUID.load(std::memory_order_acquire))
        return *published;
    // The platform logs "getHostUUID: unable to determine UUID for host. Error: %d" with the
    // error number when the identity cannot be read; nothing is kept then, so a later call retries.
    const QString text = DQMachineIdentity::hostUuidText();
    if (text.isEmpty())
        return QString();
    const QString *mine = new QString(text);
    const QString *expected = nullptr;
    if (!s_hostUUID.compare_exchange_strong(expected, mine, std::memory_order_acq_rel)) {
        // Another thread published first: everybody answers its text.
        delete mine;
        return *expected;
    }
    return *mine;
}

void DQWorkspaceIdentifiers::resetHostUUIDForTesting()
{
    // Deliberately leaked, as above: a test may still hold a copy made from it.
    s_hostUUID.store(nullptr, std::memory_order_release);
}
