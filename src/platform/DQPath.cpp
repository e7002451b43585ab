#include "platform/DQPath.h"

#include "platform/DQUserAccount.h"

#include <cstring>

namespace {

const QChar slash = QLatin1Char('/');

// Escaped bytes are lone low surrogates; only bytes 0x80..0xFF are ever escaped, ASCII being
// always valid.
constexpr char16_t escapeBase = 0xDC00;
constexpr char16_t firstEscape = 0xDC80;
constexpr char16_t lastEscape = 0xDCFF;

constexpr bool isContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid, shortest-form UTF-8 sequence at in[0] and its code point; 0 when the
// lead byte starts none. The second byte's range is what rules out overlong forms (E0, F0),
// encoded surrogates (ED) and code points above U+10FFFF (F4).
int validSequence(const uchar *in, qsizetype available, char32_t *codePoint)
{
    const uchar lead = in[0];
    int length;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0; // a continuation byte, C0, C1 (always overlong) or F5..FF (beyond U+10FFFF)
    }
    if (available < length || in[1] < low || in[1] > high)
        return 0;
    char32_t value = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(in[i]))
            return 0;
        value = (value << 6) | (in[i] & 0x3F);
    }
    *codePoint = value;
    return length;
}

bool isEscape(const QString &path, qsizetype i)
{
    const char16_t unit = path.at(i).unicode();
    // A low surrogate right after a high one is half of a real character, not an escape.
    return unit >= firstEscape && unit <= lastEscape && (i == 0 || !path.at(i - 1).isHighSurrogate());
}

char *appendUtf8(char *out, char32_t value)
{
    if (value < 0x80) {
        *out++ = char(value);
    } else if (value < 0x800) {
        *out++ = char(0xC0 | (value >> 6));
        *out++ = char(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        *out++ = char(0xE0 | (value >> 12));
        *out++ = char(0x80 | ((value >> 6) & 0x3F));
        *out++ = char(0x80 | (value & 0x3F));
    } else {
        *out++ = char(0xF0 | (value >> 18));
        *out++ = char(0x80 | ((value >> 12) & 0x3F));
        *out++ = char(0x80 | ((value >> 6) & 0x3F));
        *out++ = char(0x80 | (value & 0x3F));
    }
    return out;
}

// Drops trailing slashes, keeping a lone "/" for a path made of slashes only.
QString withoutTrailingSlashes(const QString &path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == slash)
        --end;
    return path.left(end);
}

// Where a name's extension begins (the place of its dot), -1 when it has none. The part before the
// extension needs a character of its own: ".bashrc" and "..x" are hidden names, not extensions.
template<typename Name>
qsizetype extensionDot(const Name &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    for (qsizetype i = 0; i < dot; ++i) {
        if (name.at(i) != QLatin1Char('.'))
            return dot;
    }
    return -1;
}

QString collapsedSlashes(const QString &path)
{
    const QChar *in = path.constData();
    const qsizetype length = path.size();
    qsizetype first = 1;
    while (first < length && !(in[first] == slash && in[first - 1] == slash))
        ++first;
    // Nearly every path joined has no doubled slash: it is kept as it is, without a copy.
    if (first >= length)
        return withoutTrailingSlashes(path);
    QString result(length, Qt::Uninitialized);
    QChar *out = result.data();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < length; ++i) {
        if (in[i] == slash && kept > 0 && out[kept - 1] == slash)
            continue;
        out[kept++] = in[i];
    }
    result.truncate(kept);
    return withoutTrailingSlashes(result);
}

// Steps through a path's components in the order pathComponents lists them: "/" for an
// absolute path, then every name between slashes.
class ComponentCursor
{
public:
    explicit ComponentCursor(QStringView path) : m_path(path) {}

    // False past the last component.
    bool next(QStringView &component)
    {
        if (m_position == 0 && !m_pastRoot) {
            m_pastRoot = true;
            if (m_path.startsWith(slash)) {
                component = m_path.first(1);
                return true;
            }
        }
        while (m_position < m_path.size() && m_path.at(m_position) == slash)
            ++m_position;
        if (m_position >= m_path.size())
            return false;
        qsizetype end = m_path.indexOf(slash, m_position);
        if (end < 0)
            end = m_path.size();
        component = m_path.sliced(m_position, end - m_position);
        m_position = end;
        return true;
    }

private:
    QStringView m_path;
    qsizetype m_position = 0;
    bool m_pastRoot = false;
};

} // namespace

QString DQPath::fromNative(const char *bytes, qsizetype length)
{
    if (!bytes || length <= 0)
        return QString();
    const auto *in = reinterpret_cast<const uchar *>(bytes);
    // Nearly every name a scan meets is ASCII: one pass to tell, and Latin-1 is then exact.
    qsizetype ascii = 0;
    while (ascii < length && in[ascii] < 0x80)
        ++ascii;
    if (ascii == length)
        return QString::fromLatin1(bytes, length);

    // No byte ever makes more than one UTF-16 unit (four bytes make two), so the result fits in
    // one allocation of the input's length.
    QString result(length, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(result.data());
    char16_t *const start = out;
    for (qsizetype i = 0; i < ascii; ++i)
        *out++ = in[i];
    qsizetype i = ascii;
    while (i < length) {
        const uchar byte = in[i];
        if (byte < 0x80) {
            *out++ = byte;
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        const int sequence = validSequence(in + i, length - i, &codePoint);
        if (sequence == 0) {
            // Only this byte is escaped: the bytes after it get their own chance, so a valid
            // character right behind a cut-off one is still read as one.
            *out++ = char16_t(escapeBase + byte);
            ++i;
        } else if (codePoint >= 0x10000) {
            *out++ = QChar::highSurrogate(codePoint);
            *out++ = QChar::lowSurrogate(codePoint);
            i += sequence;
        } else {
            *out++ = char16_t(codePoint);
            i += sequence;
        }
    }
    result.truncate(out - start);
    return result;
}

QString DQPath::fromNative(const QByteArray &bytes)
{
    return fromNative(bytes.constData(), bytes.size());
}

QByteArray DQPath::toNative(const QString &path)
{
    const qsizetype length = path.size();
    const char16_t *in = reinterpret_cast<const char16_t *>(path.constData());
    qsizetype ascii = 0;
    while (ascii < length && in[ascii] < 0x80)
        ++ascii;
    if (ascii == length)
        return path.toLatin1();

    // At most three bytes per unit: a pair of units makes four.
    QByteArray result(length * 3, Qt::Uninitialized);
    char *out = result.data();
    char *const start = out;
    for (qsizetype i = 0; i < ascii; ++i)
        *out++ = char(in[i]);
    for (qsizetype i = ascii; i < length; ++i) {
        const char16_t unit = in[i];
        if (QChar::isHighSurrogate(unit) && i + 1 < length && QChar::isLowSurrogate(in[i + 1])) {
            out = appendUtf8(out, QChar::surrogateToUcs4(unit, in[i + 1]));
            ++i;
        } else if (unit >= firstEscape && unit <= lastEscape) {
            *out++ = char(unit - escapeBase);
        } else {
            out = appendUtf8(out, unit);
        }
    }
    result.truncate(out - start);
    return result;
}

QString DQPath::displayForm(const QString &path)
{
    qsizetype first = 0;
    while (first < path.size() && !isEscape(path, first))
        ++first;
    if (first == path.size())
        return path;
    QString shown = path;
    for (qsizetype i = first; i < shown.size(); ++i) {
        // Tested on the original: a replacement already made must not change how the next unit reads.
        if (isEscape(path, i))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

QUrl DQPath::fileURL(const QString &path)
{
    if (path.isEmpty())
        return QUrl();
    // The characters QUrl::fromLocalFile leaves as they are stay so here too, so that a valid
    // name gives the very same URL; every other byte is percent-encoded, and that keeps it.
    const QByteArray encoded = toNative(path).toPercentEncoding("/!$&'()*+,;=:@[]");
    return QUrl::fromEncoded((path.startsWith(slash) ? "file://" : "file:") + encoded, QUrl::StrictMode);
}

QString DQPath::fromFileURL(const QUrl &url)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return QString();
    // "file://otherhost/x" names a file of another machine; read as a local path it would point
    // somewhere else entirely.
    if (!url.host().isEmpty() && url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return QString();
    return fromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString DQPath::lastPathComponent(const QString &path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    return trimmed.mid(trimmed.lastIndexOf(slash) + 1);
}

QString DQPath::deletingLastPathComponent(const QString &path)
{
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    const qsizetype cut = trimmed.lastIndexOf(slash);
    if (cut < 0)
        return {};
    if (cut == 0)
        return QStringLiteral("/");
    return withoutTrailingSlashes(trimmed.left(cut));
}

QString DQPath::pathExtension(const QString &path)
{
    const QString name = lastPathComponent(path);
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString DQPath::deletingPathExtension(const QString &path)
{
    QString trimmed = withoutTrailingSlashes(path);
    const QString extension = pathExtension(trimmed);
    if (!extension.isEmpty())
        trimmed.chop(extension.size() + 1);
    return trimmed;
}

std::optional<DQPath::NameExtension> DQPath::nameExtension(QLatin1StringView name)
{
    if (name.isEmpty())
        return NameExtension{QLatin1StringView(), 0};
    if (std::memchr(name.data(), '/', size_t(name.size())))
        return std::nullopt;
    const qsizetype dot = extensionDot(name);
    // As in deletingPathExtension: a name ending in a dot keeps it.
    if (dot < 0 || dot + 1 == name.size())
        return NameExtension{QLatin1StringView(), name.size()};
    return NameExtension{name.sliced(dot + 1), dot};
}

QString DQPath::appendingPathComponent(const QString &path, const QString &component)
{
    if (path.isEmpty())
        return collapsedSlashes(component);
    return collapsedSlashes(path + slash + component);
}

QString DQPath::appendingPathExtension(const QString &path, const QString &extension)
{
    const QString trimmed = withoutTrailingSlashes(path);
    if (trimmed.isEmpty() || trimmed == QLatin1String("/") || extension.isEmpty() || extension.contains(slash))
        return path;
    return trimmed + QLatin1Char('.') + extension;
}

QStringList DQPath::pathComponents(const QString &path)
{
    QStringList components;
    if (path.startsWith(slash))
        components << QStringLiteral("/");
    components << path.split(slash, Qt::SkipEmptyParts);
    return components;
}

qsizetype DQPath::pathComponentsCount(QStringView path)
{
    ComponentCursor cursor(path);
    QStringView component;
    qsizetype count = 0;
    while (cursor.next(component))
        ++count;
    return count;
}

QStringView DQPath::pathComponentAt(QStringView path, qsizetype index)
{
    ComponentCursor cursor(path);
    QStringView component;
    for (qsizetype at = 0; cursor.next(component); ++at) {
        if (at == index)
            return component;
    }
    return {};
}

qsizetype DQPath::firstDifferingComponent(QStringView path, QStringView other)
{
    ComponentCursor mine(path);
    ComponentCursor theirs(other);
    QStringView a;
    QStringView b;
    for (qsizetype index = 0; mine.next(a) && theirs.next(b); ++index) {
        if (a != b)
            return index;
    }
    return -1;
}

bool DQPath::isSubpath(const QString &path, const QString &parent)
{
    const QString child = withoutTrailingSlashes(path);
    const QString folder = withoutTrailingSlashes(parent);
    if (child.isEmpty() || folder.isEmpty())
        return false;
    if (child == folder)
        return true;
    if (folder == QLatin1String("/"))
        return child.startsWith(slash);
    // The boundary must follow the parent directly: a later occurrence of the parent's text
    // ("/x/a/b", "/a/bc/a/b") never makes a path part of it.
    return child.size() > folder.size() && child.startsWith(folder) && child.at(folder.size()) == slash;
}

QString DQPath::expandingTilde(const QString &path)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype cut = path.indexOf(slash);
    const QString user = path.mid(1, cut < 0 ? -1 : cut - 1);
    const QString rest = cut < 0 ? QString() : path.mid(cut);
    const QString home = user.isEmpty() ? DQUserAccount::realHomeDirectory() : DQUserAccount::homeDirectoryOfUser(user);
    if (home.isEmpty())
        return path;
    return appendingPathComponent(home, rest);
}

QString DQPath::standardized(const QString &path)
{
    if (path.isEmpty())
        return {};
    // QDir::cleanPath keeps "/.." as it is; above the root there is only the root.
    const bool absolute = path.startsWith(slash);
    QStringList kept;
    for (const QString &component : path.split(slash, Qt::SkipEmptyParts)) {
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            if (!kept.isEmpty() && kept.constLast() != QLatin1String(".."))
                kept.removeLast();
            else if (!absolute)
                kept << component;
            continue;
        }
        kept << component;
    }
    const QString joined = kept.join(slash);
    if (absolute)
        return slash + joined;
    return joined.isEmpty() ? QStringLiteral(".") : joined;
}
