#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <shared_mutex>

// The program's settings store: typed values looked up in three domains, first hit wins:
//   1. the argument domain ("-Key value" pairs from the command line; values are strings),
//   2. the persistent values (an XML property list file),
//   3. the registration domain (the built-in defaults, never written out).
// A key no domain holds is absent: objectForKey() answers an invalid QVariant and contains() false,
// which is distinct from a stored NO.
//
// Values are kept in the form the file gives back (DQPropertyList::normalized), so a value reads the
// same before and after a restart. Setters write to the persistent values; one write of the file is
// scheduled per batch of changes on the main thread, and synchronize() writes at once. The file
// is also written at application quit and on destruction when changes are pending.
//
// Safe from any thread. valueChanged(key) is emitted, outside the lock and on the changing thread,
// when a setter really changes the persistent value (another type or another value) or
// removeObject() removes one. Registering defaults and setting the argument domain emit nothing.
class DQUserDefaults : public QObject
{
    Q_OBJECT

public:
    // The program's store in $XDG_CONFIG_HOME/Dupliqa/com.orvane.Dupliqa.plist, living on the main thread.
    static DQUserDefaults &standard();
    static QString standardFilePath();

    // A store on its own file (tests, tools). A missing file starts empty; an unreadable one is
    // moved aside to "<file>.corrupt" (replacing an older one) and the store starts empty.
    explicit DQUserDefaults(const QString &filePath, QObject *parent = nullptr);
    ~DQUserDefaults() override;

    QString filePath() const { return m_filePath; }

    // Merged into the registration domain; later registrations replace earlier ones per key.
    void registerDefaults(const QVariantMap &defaults);
    // Replaces the argument domain. Takes "-Key value" pairs; a "-Key" without a value (at the end or
    // followed by another "-Key") and plain arguments are ignored. A negative number is a value.
    void setArgumentDomain(const QStringList &arguments);

    QVariant objectForKey(const QString &key) const;
    bool contains(const QString &key) const;
    bool hasPersistentValue(const QString &key) const;

    // Typed getters answer the type's zero when the key is absent or does not convert.
    bool boolForKey(const QString &key) const;               // numbers: non-zero; strings: YES/NO, true/false, numbers
    qint64 integerForKey(const QString &key) const;          // from numbers (truncated, clamped), strings, bools
    quint64 unsigned64ForKey(const QString &key) const;      // the same; negative values answer 0
    double doubleForKey(const QString &key) const;           // from numbers, strings, bools
    QString stringForKey(const QString &key) const;          // strings; numbers as their decimal text
    QDateTime dateForKey(const QString &key) const;          // only dates
    QByteArray dataForKey(const QString &key) const;         // only data
    QVariantList arrayForKey(const QString &key) const;      // only arrays
    QVariantMap dictionaryForKey(const QString &key) const;  // only dictionaries
    QStringList stringArrayForKey(const QString &key) const; // only arrays holding nothing but strings

    // An invalid QVariant (or an invalid date) removes the key; a value without a property list form
    // is refused and logged.
    void setObject(const QString &key, const QVariant &value);
    void setBool(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);
    void setUnsigned64(const QString &key, quint64 value);
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);
    void setDate(const QString &key, const QDateTime &value);
    void removeObject(const QString &key);

    // Writes pending changes now; true when the file holds every change made so far.
    bool synchronize();

Q_SIGNALS:
    void valueChanged(const QString &key);

private:
    QVariant lookupLocked(const QString &key) const;
    void loadFile();
    void changePersistent(const QString &key, const QVariant &normalizedValue);
    void scheduleWriteLocked(bool *postWrite);
    void writeScheduled();
    bool writeIfDirty();

    const QString m_filePath;

    // Guards the domains and the bookkeeping below. Not a QReadWriteLock: Qt is not built with
    // ThreadSanitizer, so the sanitizer build would not see that lock taken and would take every
    // access it guards for a race.
    mutable std::shared_mutex m_lock;
    QVariantMap m_arguments;
    QVariantMap m_persistent;
    QVariantMap m_registration;
    quint64 m_generation = 0;      // bumped on every change of m_persistent
    quint64 m_savedGeneration = 0; // the generation the file holds
    bool m_writeScheduled = false;

    QMutex m_writeMutex; // one writer at a time, so an older snapshot never lands after a newer one
};
