/*
 * Supplies a fallback script host that runs nothing and answers each request with a failure, a
 * process-wide pointer through which another host can take its place, and quoting for text placed
 * in scripts.
 */
#include "platform/DQScriptHost.h"

#include "platform/DQBackground.h"

#include <atomic>

namespace {

std::atomic<DQScriptHost *> g_sharedHost{nullptr};

} // namespace

void DQScriptHost::runScript(const QString &applicationName, const QString &scriptText, Callback done)
{
    Q_UNUSED(scriptText);
    if (!done)
        return;
    DQBackground::runOnGlobalPool([applicationName, done = std::move(done)] {
        done(Answer{false, {}, QStringLiteral("The application \"%1\" is not available.").arg(applicationName)});
    });
}

DQScriptHost &DQScriptHost::sharedHost()
{
    static DQScriptHost own;
    DQScriptHost *host = g_sharedHost.load(std::memory_order_acquire);
    // Passing null to setSharedHost brings this fallback back. A host that was set is not owned
    // here and must outlive its use.
    return host ? *host : own;
}

void DQScriptHost::setSharedHost(DQScriptHost *host)
{
    g_sharedHost.store(host, std::memory_order_release);
}

QString DQScriptHost::stringLiteral(const QString &text)
{
    QString literal;
    literal.reserve(text.size() + 2);
    literal += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            literal += QLatin1Char('\\');
        literal += c;
    }
    literal += QLatin1Char('"');
    return literal;
}
