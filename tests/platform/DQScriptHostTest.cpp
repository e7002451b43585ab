/*
 * Checks DQScriptHost from three sides: quoting text as a script literal, the program's own shared
 * host, which reports failure, and a host put in its place. Results come through a callback. The
 * program's own host calls it on another thread, so that test waits under a lock, while the
 * replacement calls it before runScript() returns.
 */
#include "platform/DQScriptHost.h"

#include "support/TestSupport.h"

#include <QMutex>
#include <QThread>

#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(ScriptHost, stringLiteralsEscapeBackslashesAndQuotesOnly)
{
    const struct
    {
        QString text;
        QString literal;
    } cases[] = {
        {QStringLiteral("/plain/path.jpg"), QStringLiteral("\"/plain/path.jpg\"")},
        {QStringLiteral(""), QStringLiteral("\"\"")},
        {QStringLiteral("a\"b"), QStringLiteral("\"a\\\"b\"")},
        {QStringLiteral("a\\b"), QStringLiteral("\"a\\\\b\"")},
        {QStringLiteral("\\\"end\\"), QStringLiteral("\"\\\\\\\"end\\\\\"")},
        {QStringLiteral("it's été\n"), QStringLiteral("\"it's été\n\"")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DQScriptHost::stringLiteral(c.text), c.literal) << qPrintable(c.text);
}

TEST(ScriptHost, theProgramsOwnHostAnswersLaterThatTheApplicationIsNotAvailable)
{
    // Guards answer and answeredOn, which the callback writes on a different thread.
    QMutex mutex;
    std::optional<DQScriptHost::Answer> answer;
    QThread *answeredOn = nullptr;
    DQScriptHost::sharedHost().runScript(QStringLiteral("iPhoto"), QStringLiteral("activate"),
                                         [&](const DQScriptHost::Answer &given) {
                                             QMutexLocker locker(&mutex);
                                             answer = given;
                                             answeredOn = QThread::currentThread();
                                         });
    // The lock is taken anew for each poll and released in between, otherwise the callback could
    // never store its answer.
    ASSERT_TRUE(dqtest::spinUntil([&] {
        QMutexLocker locker(&mutex);
        return answer.has_value();
    }));
    QMutexLocker locker(&mutex);
    EXPECT_FALSE(answer->succeeded);
    EXPECT_TRUE(answer->errorMessage.contains(QStringLiteral("iPhoto")));
    // Compares the pointers only; the answering thread may have ended by now.
    EXPECT_NE(answeredOn, QThread::currentThread());
}

TEST(ScriptHost, aHostSetInItsPlaceTakesTheScriptsUntilItIsTakenAway)
{
    struct Recording : DQScriptHost
    {
        void runScript(const QString &application, const QString &script, Callback done) override
        {
            calls << application + QLatin1Char(':') + script;
            // Answers before returning, which is why the test can read succeeded without waiting
            // or locking.
            done(Answer{true, QStringLiteral("ok"), {}});
        }
        QStringList calls;
    } recording;
    DQScriptHost::setSharedHost(&recording);
    bool succeeded = false;
    DQScriptHost::sharedHost().runScript(QStringLiteral("iTunes"), QStringLiteral("play"),
                                         [&](const DQScriptHost::Answer &answer) { succeeded = answer.succeeded; });
    // Must happen before recording goes out of scope, since the shared host refers to this local
    // object until then.
    DQScriptHost::setSharedHost(nullptr);
    EXPECT_EQ(recording.calls, QStringList{QStringLiteral("iTunes:play")});
    EXPECT_TRUE(succeeded);
    EXPECT_NE(&DQScriptHost::sharedHost(), &recording);
}

} // namespace
