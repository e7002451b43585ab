/*
 * Keeps settings in three layers (command-line arguments, the persistent map loaded from a
 * property list file, registered defaults) and answers a key from the first layer that has it.
 * Typed getters convert whatever type is found there. Setters normalize the value and pass it to
 * changePersistent(), which bumps a generation number, queues one batched write and emits
 * valueChanged. writeIfDirty() saves a snapshot whenever the generation differs from the last one
 * saved. m_lock covers the layers, the counters and the scheduling flag; m_writeMutex keeps file
 * writes in sequence and is taken before m_lock.
 */
#include "platform/DQUserDefaults.h"

#include "platform/DQLog.h"
#include "platform/DQMainThread.h"
#include "platform/DQPropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

namespace {

constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();
constexpr quint64 kUInt64Max = std::numeric_limits<quint64>::max();

// Same type and same value all the way down. QVariant's own == calls true and 1 equal, which
// would hide a change of type.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType().id() == QMetaType::QVariantList) {
        const QVariantList left = a.toList();
        const QVariantList right = b.toList();
        // The four-iterator form also compares lengths, so a list never equals its own prefix.
        return std::equal(left.cbegin(), left.cend(), right.cbegin(), right.cend(), sameValue);
    }
    if (a.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap left = a.toMap();
        const QVariantMap right = b.toMap();
        if (left.size() != right.size())
            return false;
        // QMap iterates in key order, so equal maps line up pair by pair and one walk in step is
        // enough.
        for (auto l = left.cbegin(), r = right.cbegin(); l != left.cend(); ++l, ++r) {
            if (l.key() != r.key() || !sameValue(l.value(), r.value()))
                return false;
        }
        return true;
    }
    return a == b;
}

// Truncates toward zero (2.9 gives 2, -2.9 gives -2). NaN and out-of-range values are caught first
// because casting them to an integer is undefined behaviour.
qint64 integerFromDouble(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it saturates instead of overflowing.
    if (value >= 9223372036854775808.0)
        return kInt64Max;
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

quint64 unsignedFromDouble(double value)
{
    if (std::isnan(value) || value <= 0)
        return 0;
    // This is 2^64, one above the largest quint64. kUInt64Max itself is not representable as a
    // double, so the test uses the power of two.
    if (value >= 18446744073709551616.0)
        return kUInt64Max;
    return quint64(value);
}

std::optional<double> doubleFromText(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

qint64 integerFromText(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (ok)
        return value;
    // Reached when the text does not fit a qint64 or is no plain integer. "9223372036854775808"
    // (2^63) parses here as unsigned and is clamped to kInt64Max.
    if (!text.startsWith(QLatin1Char('-'))) {
        const quint64 large = text.toULongLong(&ok);
        if (ok)
            return large > quint64(kInt64Max) ? kInt64Max : qint64(large);
    }
    // Fractions and exponents end up here: "3.7" gives 3, "1e3" gives 1000, and text that is no
    // number gives 0.
    return integerFromDouble(doubleFromText(text).value_or(0));
}

quint64 unsignedFromText(const QString &text)
{
    // Checked first: an unsigned parse must never turn "-1" into 2^64 - 1.
    if (text.startsWith(QLatin1Char('-')))
        return 0;
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    // "2.5" gives 2 through the double path, and "18446744073709551616" (2^64) fails the integer
    // parse, then saturates at kUInt64Max.
    return ok ? value : unsignedFromDouble(doubleFromText(text).value_or(0));
}

bool boolFromText(const QString &text)
{
    if (text.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Other text counts by its numeric value: "2" and "0.5" are true, "0", "maybe" and empty text
    // are false.
    const double number = doubleFromText(text).value_or(0);
    return number != 0 && !std::isnan(number);
}

// A command-line word that names a key: "-Key", but not "--option", "-" or a negative number.
bool isArgumentKey(const QString &word)
{
    return word.size() >= 2 && word.startsWith(QLatin1Char('-')) && word.at(1) != QLatin1Char('-') &&
           !doubleFromText(word);
}

bool isArgumentValue(const QString &word)
{
    // Lets a negative number follow a key, as in "-Offset -3", while "-Other" or "--option" is not
    // taken as a value.
    return !word.startsWith(QLatin1Char('-')) || doubleFromText(word).has_value();
}

} // namespace

// The first call should come once the QCoreApplication exists: without one the constructor
// connects nothing to aboutToQuit, and the object stays on the calling thread.
DQUserDefaults &DQUserDefaults::standard()
{
    // Never destroyed: the quit signal writes pending changes, and running the destructor during
    // static destruction would race the Qt and logging globals a write goes through.
    static DQUserDefaults *const instance = [] {
        QDir().mkpath(QFileInfo(standardFilePath()).absolutePath());
        auto *defaults = new DQUserDefaults(standardFilePath());
        // The batched writes are queued to the object's thread, which must run an event loop for
        // as long as the program does.
        if (QCoreApplication *app = QCoreApplication::instance(); app && defaults->thread() != app->thread())
            defaults->moveToThread(app->thread());
        return defaults;
    }();
    return *instance;
}

QString DQUserDefaults::standardFilePath()
{
    // GenericConfigLocation does not append the application's name, so the path does not depend on
    // what the QCoreApplication is called.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Dupliqa/com.orvane.Dupliqa.plist");
}

DQUserDefaults::DQUserDefaults(const QString &filePath, QObject *parent) : QObject(parent), m_filePath(filePath)
{
    loadFile();
    // Passing this as receiver lets Qt drop the connection when the object is destroyed.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &DQUserDefaults::synchronize);
}

DQUserDefaults::~DQUserDefaults()
{
    writeIfDirty();
}

void DQUserDefaults::loadFile()
{
    // A missing file is the normal first start and leaves the persistent layer empty without a log
    // line.
    if (!QFileInfo::exists(m_filePath))
        return;
    QString error;
    const QVariant contents = DQPropertyList::readFile(m_filePath, &error);
    if (contents.metaType().id() == QMetaType::QVariantMap) {
        // A map that comes with an error is still used: the readable settings stay and the log
        // tells what was dropped. Loading leaves m_generation alone, so it does not count as a
        // change to save.
        m_persistent = contents.toMap();
        if (!error.isEmpty())
            DQLog::write(QStringLiteral("Defaults: parts of the settings were left out: %1").arg(error));
        return;
    }
    // Keep the damaged file for a look instead of letting the next write replace it.
    const QString aside = m_filePath + QStringLiteral(".corrupt");
    // QFile::rename refuses to replace an existing file, so an earlier copy must go first. Only
    // the latest damaged file is kept.
    QFile::remove(aside);
    const QString reason = error.isEmpty() ? QStringLiteral("not a dictionary") : error;
    if (QFile::rename(m_filePath, aside))
        DQLog::write(
            QStringLiteral("Defaults: unreadable settings (%1) kept as %2; starting empty").arg(reason, aside));
    else
        DQLog::write(QStringLiteral("Defaults: unreadable settings (%1) could not be moved aside to %2; starting empty")
                         .arg(reason, aside));
}

// Merges into the registration layer: a key registered again takes the new value, other keys stay.
// Nothing is written to disk and no valueChanged is emitted.
void DQUserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QVariantMap accepted;
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        QString error;
        const QVariant value = DQPropertyList::normalized(it.value(), DQPropertyList::Format::Xml, &error);
        if (!error.isEmpty())
            DQLog::write(QStringLiteral("Defaults: registered value for %1: %2").arg(it.key(), error));
        // A value that normalizes to nothing is left out, since a stored invalid entry would be
        // found by lookupLocked() and look like a missing key.
        if (value.isValid())
            accepted.insert(it.key(), value);
    }
    std::lock_guard lock(m_lock);
    m_registration.insert(accepted);
}

// Turns "-Size 5 -Verbose -Name x" into Size="5" and Name="x"; "-Verbose" is skipped because no
// value follows it. Values stay text and the getters convert them. A key given twice keeps its
// last value, and each call replaces the whole layer.
void DQUserDefaults::setArgumentDomain(const QStringList &arguments)
{
    QVariantMap domain;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (!isArgumentKey(arguments.at(i)))
            continue;
        if (i + 1 < arguments.size() && isArgumentValue(arguments.at(i + 1))) {
            domain.insert(arguments.at(i).mid(1), arguments.at(i + 1));
            ++i;
        }
    }
    std::lock_guard lock(m_lock);
    m_arguments = domain;
}

// The caller must hold m_lock, shared or exclusive. The order of the list is the precedence: a key
// given on the command line hides a stored value, even one set later.
QVariant DQUserDefaults::lookupLocked(const QString &key) const
{
    for (const QVariantMap *domain : {&m_arguments, &m_persistent, &m_registration}) {
        const auto it = domain->constFind(key);
        if (it != domain->cend())
            return it.value();
    }
    return {};
}

QVariant DQUserDefaults::objectForKey(const QString &key) const
{
    // Shared, so readers do not block each other. The value is returned as a copy and stays valid
    // after the lock is released.
    std::shared_lock lock(m_lock);
    return lookupLocked(key);
}

bool DQUserDefaults::contains(const QString &key) const
{
    return objectForKey(key).isValid();
}

// Looks at the stored layer alone, so a key known only from arguments or registration answers
// false, unlike contains().
bool DQUserDefaults::hasPersistentValue(const QString &key) const
{
    std::shared_lock lock(m_lock);
    return m_persistent.contains(key);
}

// Switches on the type instead of calling QVariant::toBool throughout, because that would read the
// text "NO" as true. A missing key has an invalid type and falls to the default, as dates, data
// and containers do.
bool DQUserDefaults::boolForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong() != 0;
    case QMetaType::ULongLong:
        return value.toULongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0 && !std::isnan(value.toDouble());
    case QMetaType::QString:
        return boolFromText(value.toString().trimmed());
    default:
        return false;
    }
}

qint64 DQUserDefaults::integerForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULongLong:
        // Saturates, so 2^63 reads as kInt64Max instead of wrapping to a negative number.
        return std::min(value.toULongLong(), quint64(kInt64Max));
    case QMetaType::Double:
        return integerFromDouble(value.toDouble());
    case QMetaType::QString:
        return integerFromText(value.toString().trimmed());
    default:
        return 0;
    }
}

quint64 DQUserDefaults::unsigned64ForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::LongLong:
        // A stored -1 reads as 0; a bare cast would make it 2^64 - 1.
        return quint64(std::max<qint64>(value.toLongLong(), 0));
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Double:
        return unsignedFromDouble(value.toDouble());
    case QMetaType::QString:
        return unsignedFromText(value.toString().trimmed());
    default:
        return 0;
    }
}

double DQUserDefaults::doubleForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    // Integers beyond 2^53 may be rounded here: 9007199254740993 reads as 9007199254740992.
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        return doubleFromText(value.toString().trimmed()).value_or(0);
    default:
        return 0;
    }
}

QString DQUserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        // boolFromText() and the integer parsers all read "1" and "0" back as the same value.
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
        // Writes the fewest digits that parse back to the same double, so 0.1 gives "0.1" with no
        // trailing noise.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return {};
    }
}

// No conversion from text, and the same holds for data, arrays and dictionaries. Since arguments
// are text, naming such a key on the command line hides the stored value and yields an empty
// result.
QDateTime DQUserDefaults::dateForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}

QByteArray DQUserDefaults::dataForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantList DQUserDefaults::arrayForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

QVariantMap DQUserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.metaType().id() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QStringList DQUserDefaults::stringArrayForKey(const QString &key) const
{
    QStringList strings;
    for (const QVariant &item : arrayForKey(key)) {
        // All or nothing: a list holding "a" and 1 gives an empty list, not just "a".
        if (item.metaType().id() != QMetaType::QString)
            return {};
        strings.append(item.toString());
    }
    return strings;
}

void DQUserDefaults::setObject(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    QString error;
    // Normalized before the lock is taken, so the comparison in changePersistent() sees the same
    // form that is stored.
    const QVariant stored = DQPropertyList::normalized(value, DQPropertyList::Format::Xml, &error);
    if (!error.isEmpty())
        DQLog::write(QStringLiteral("Defaults: value for %1: %2").arg(key, error));
    // A value that normalizes to nothing is only logged, and the key's previous value remains.
    if (stored.isValid())
        changePersistent(key, stored);
}

void DQUserDefaults::setBool(const QString &key, bool value)
{
    setObject(key, QVariant(value));
}

void DQUserDefaults::setInteger(const QString &key, qint64 value)
{
    setObject(key, QVariant(value));
}

void DQUserDefaults::setUnsigned64(const QString &key, quint64 value)
{
    setObject(key, QVariant(value));
}

void DQUserDefaults::setDouble(const QString &key, double value)
{
    setObject(key, QVariant(value));
}

void DQUserDefaults::setString(const QString &key, const QString &value)
{
    // A null QString still makes a valid QVariant, so it does not take the removal path in
    // setObject().
    setObject(key, QVariant(value));
}

void DQUserDefaults::setDate(const QString &key, const QDateTime &value)
{
    // An invalid QDateTime inside a QVariant would still count as a valid variant, so it is
    // swapped for an empty one here to remove the key.
    setObject(key, value.isValid() ? QVariant(value) : QVariant());
}

void DQUserDefaults::removeObject(const QString &key)
{
    changePersistent(key, QVariant());
}

// An invalid value removes the key.
void DQUserDefaults::changePersistent(const QString &key, const QVariant &normalizedValue)
{
    bool postWrite = false;
    {
        std::lock_guard lock(m_lock);
        const auto it = m_persistent.constFind(key);
        const bool present = it != m_persistent.cend();
        // Nothing to do when the same value is already stored, or when the key to remove is
        // absent: no write, no signal. Storing true over 1 does count as a change, because
        // sameValue() compares types.
        if (normalizedValue.isValid() ? present && sameValue(it.value(), normalizedValue) : !present)
            return;
        if (normalizedValue.isValid())
            m_persistent.insert(key, normalizedValue);
        else
            m_persistent.remove(key);
        // Must change under the same lock as the map, so that a snapshot and its generation belong
        // together.
        ++m_generation;
        scheduleWriteLocked(&postWrite);
    }
    // Through our own hand-over to the main thread, which a ThreadSanitizer build can follow: the
    // store may have been made on a worker, and Qt's queued calls are handed over under locks
    // inside Qt, which the sanitizer cannot see.
    if (postWrite)
        DQMainThread::runAfter(this, 0, [this] { writeScheduled(); });
    // Emitted after m_lock is released, because a directly connected slot may read or set values
    // and the lock is not recursive. The file may not be written yet at this point.
    Q_EMIT valueChanged(key);
}

// One queued write serves every change made until it runs.
void DQUserDefaults::scheduleWriteLocked(bool *postWrite)
{
    *postWrite = !m_writeScheduled;
    // Only the caller that finds the flag clear posts a write, so ten quick changes queue one.
    m_writeScheduled = true;
}

void DQUserDefaults::writeScheduled()
{
    {
        std::lock_guard lock(m_lock);
        // Cleared before writing: a change that lands during the write then queues another.
        // Cleared afterwards, that change could miss both the snapshot and a write of its own.
        m_writeScheduled = false;
    }
    writeIfDirty();
}

bool DQUserDefaults::synchronize()
{
    // Writes at once on the calling thread, without waiting for the queued write. True also means
    // there was nothing to save.
    return writeIfDirty();
}

bool DQUserDefaults::writeIfDirty()
{
    // Held through the file write, so a slower thread with an older snapshot cannot overwrite a
    // newer file.
    QMutexLocker writer(&m_writeMutex);
    QVariantMap snapshot;
    quint64 generation = 0;
    {
        std::shared_lock lock(m_lock);
        if (m_generation == m_savedGeneration)
            return true;
        // m_lock is held only for this implicitly shared copy, so readers and setters go on while
        // the disk is busy.
        snapshot = m_persistent;
        generation = m_generation;
    }
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QString error;
    const bool written = DQPropertyList::writeFile(m_filePath, snapshot, DQPropertyList::Format::Xml, &error);
    if (!error.isEmpty())
        DQLog::write(QStringLiteral("Defaults: %1").arg(error));
    if (written) {
        std::lock_guard lock(m_lock);
        // Records the snapshot's generation, not the current one. If 7 was written while a setter
        // moved on to 8, the store still counts as dirty. After a failed write nothing is
        // recorded, so the next call tries again.
        m_savedGeneration = generation;
    }
    return written;
}
