#pragma once

#include <QString>

#include <functional>

// Runs scripts addressed to the photo and music library applications. Those applications do not
// exist on this desktop, so the program's own host answers every script with "application not
// available"; the scripts are still built exactly, and tests put a recording host in its place.
//
// runScript never answers inside the call: the answer comes later, on a thread of the global pool.
// Callable from any thread.
class DQScriptHost
{
public:
    struct Answer
    {
        bool succeeded = false;
        QString result;
        QString errorMessage;
        // The script language's error number; 0 when the host has none to give.
        int errorNumber = 0;
    };
    using Callback = std::function<void(const Answer &answer)>;

    DQScriptHost() = default;
    virtual ~DQScriptHost() = default;

    DQScriptHost(const DQScriptHost &) = delete;
    DQScriptHost &operator=(const DQScriptHost &) = delete;

    // Runs the script text for the named application ("iPhoto", "iTunes") and hands the answer to done.
    virtual void runScript(const QString &applicationName, const QString &scriptText, Callback done);

    // The host in use: the one set last, else the program's own.
    static DQScriptHost &sharedHost();
    // Not owned; nullptr puts the program's own back. The host must outlive its use.
    static void setSharedHost(DQScriptHost *host);

    // The text as a string literal of the script language: in double quotes, with every backslash
    // and double quote preceded by a backslash.
    static QString stringLiteral(const QString &text);
};
