#include "platform/DQBackground.h"

#include <QThreadPool>

#include <pthread.h>
#include <thread>

namespace {
// The kernel's limit for a thread name, without the terminating zero.
constexpr qsizetype maxThreadNameBytes = 15;
} // namespace

void DQBackground::runOnGlobalPool(std::function<void()> fn)
{
    if (!fn)
        return;
    QThreadPool::globalInstance()->start(std::move(fn));
}

void DQBackground::startDetachedThread(QString name, std::function<void()> fn)
{
    if (!fn)
        return;
    std::thread([name = std::move(name), fn = std::move(fn)] {
        setCurrentThreadName(name);
        fn();
    }).detach();
}

void DQBackground::setCurrentThreadName(const QString &name)
{
    const QByteArray bytes = systemThreadName(name);
    pthread_setname_np(pthread_self(), bytes.constData());
}

QByteArray DQBackground::systemThreadName(const QString &name)
{
    QByteArray bytes = name.toUtf8();
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    if (bytes.size() <= maxThreadNameBytes)
        return bytes;
    qsizetype end = maxThreadNameBytes;
    // Step back over continuation bytes so the cut falls before a character, not inside it.
    while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}
