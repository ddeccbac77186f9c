/*
 * Converts file names between raw bytes and QString without losing bytes that are not valid UTF-8.
 * ZelkDecodePath keeps valid UTF-8 runs and maps each other byte B to the lone low surrogate
 * 0xDC00 + B. ZelkEncodePath turns those units back into the same bytes, so the two round-trip.
 * ZelkFileUrl and ZelkShellPath build a URL and a shell-quoted string, and switch to byte-level
 * forms only when such an escaped byte is present.
 */
#include "ZelkNativePath.h"

namespace {

constexpr char16_t EscapeBase = 0xDC00;

bool IsEscapedByte(QStringView text, qsizetype i)
{
    const char16_t unit = text[i].unicode();
    // Only 0x80 to 0xFF are ever escaped, since bytes below 0x80 are always valid; a unit right
    // after a high surrogate is half of a real pair and is left alone.
    return unit >= EscapeBase + 0x80 && unit <= EscapeBase + 0xFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

// Length of the valid UTF-8 sequence at bytes[i], or 0 when there is none.
size_t ValidSequenceLength(std::string_view bytes, size_t i)
{
    const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // no overlong forms
        else if (lead == 0xED)
            high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The second byte's allowed range depends on the lead byte. Example: E0 80 80 fails because 80
    // is below the 0xA0 floor, and each of the three bytes is then escaped one by one.
    if (i + length > bytes.size() || at(i + 1) < low || at(i + 1) > high)
        return 0;
    for (size_t k = 2; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    return length;
}

} // namespace

QString ZelkDecodePath(std::string_view bytes)
{
    QString text;
    size_t runStart = 0;
    size_t i = 0;
    const auto flushRun = [&] {
        if (i > runStart)
            text += QString::fromUtf8(bytes.data() + runStart, qsizetype(i - runStart));
    };
    while (i < bytes.size()) {
        const size_t length = ValidSequenceLength(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        // Valid bytes are decoded a run at a time. Example: "a\xFFb" gives "a", then U+DCFF, then
        // "b" from the final flush.
        flushRun();
        text += QChar(char16_t(EscapeBase + static_cast<unsigned char>(bytes[i])));
        runStart = ++i;
    }
    // runStart still at 0 means no byte was escaped, so the whole input is decoded in one call.
    if (runStart == 0)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    flushRun();
    return text;
}

QByteArray ZelkEncodePath(QStringView path)
{
    QByteArray bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!IsEscapedByte(path, i))
            continue;
        bytes += path.mid(runStart, i - runStart).toUtf8();
        // Subtracting the base gives back the original byte, e.g. U+DCFF becomes 0xFF.
        bytes += char(path[i].unicode() - EscapeBase);
        runStart = i + 1;
    }
    if (runStart == 0)
        return path.toUtf8();
    bytes += path.mid(runStart).toUtf8();
    return bytes;
}

QUrl ZelkFileUrl(const QString& path)
{
    for (qsizetype i = 0; i < path.size(); ++i)
        if (IsEscapedByte(path, i))
            return QUrl::fromEncoded("file://" + ZelkEncodePath(path).toPercentEncoding("/"));
    return QUrl::fromLocalFile(path);
}

QString ZelkShellPath(const QString& path)
{
    bool hasEscapedByte = false;
    for (qsizetype i = 0; i < path.size() && !hasEscapedByte; ++i)
        hasEscapedByte = IsEscapedByte(path, i);
    if (!hasEscapedByte)
        return path;
    const auto hexByte = [](unsigned byte) {
        return QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    };
    // $'...' quoting lets \xHH stand for a raw byte, in two lowercase hex digits. Example: "/d/"
    // followed by byte 0xFF and "'s" becomes $'/d/\xff\'s'.
    QString quoted = QStringLiteral("$'");
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (IsEscapedByte(path, i))
            quoted += hexByte(unit - EscapeBase);
        else if (unit == u'\\' || unit == u'\'')
            quoted.append(u'\\').append(QChar(unit));
        else if (unit < 0x20 || unit == 0x7F)
            quoted += hexByte(unit);
        else
            quoted += QChar(unit);
    }
    quoted += u'\'';
    return quoted;
}
