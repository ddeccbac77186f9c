#pragma once
// The escapes and the date-time text of the .zelksearch format.
//
// A value is the text's bytes as the file system would hold them (the
// results list keeps a byte that is not valid UTF-8 as the lone surrogate
// U+DC00 + byte, see ZelkNativePath.h), written as UTF-8 with these escapes:
// "\\" a backslash, "\n" a line feed, "\r" a carriage return, "\xHH" any
// other byte below 0x20, 0x7F, or a byte that is not part of valid UTF-8. So
// every value is one line of valid UTF-8 and reads back to the same bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <string>

#include "platform/FileTime.h"

namespace zelk::saved {

void AppendEscaped(std::string& Out, QStringView Text);
// The text of an escaped value; nothing when an escape is malformed.
std::optional<QString> Unescape(QByteArrayView Value);

// A local time as "yyyy-MM-ddTHH:mm:ss.zzz", and back.
QString DateTimeText(TLocalTime Value);
std::optional<TLocalTime> ParseDateTimeText(QStringView Text);

}  // namespace zelk::saved
