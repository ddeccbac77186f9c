/*
 * Turns field and path text into the escaped one-line UTF-8 of the format and back, and turns
 * local times into text and back. AppendEscaped and Unescape undo each other over the escapes
 * listed in the header. The date functions count days from the Unix epoch by way of Qt's Julian
 * day numbers.
 */
#include "ZelkSearchFileText.h"

#include "resultdata/ZelkNativePath.h"

#include <QDate>
#include <QTime>

#include <chrono>

namespace zelk::saved {
namespace {

// Units in this range stand for single bytes 0x80..0xFF that were not valid UTF-8, so U+DC80 is
// byte 0x80.
constexpr char16_t EscapedByteFirst = 0xDC80;  // ZelkNativePath: U+DC00 + byte, byte >= 0x80
constexpr char16_t EscapedByteLast = 0xDCFF;
// The Julian day of 1970-01-01, day 0 of std::chrono's calendar.
constexpr qint64 UnixEpochJulianDay = 2440588;

// True for each unit that cannot go into the file as it is: the controls, backslash, DEL and the
// surrogates that stand for bytes.
bool NeedsEscape(char16_t Unit) {
  return Unit < 0x20 || Unit == u'\\' || Unit == 0x7F || (Unit >= EscapedByteFirst && Unit <= EscapedByteLast);
}

void AppendHexByte(std::string& Out, unsigned Byte) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  Out += "\\x";
  Out += Digits[Byte >> 4];
  Out += Digits[Byte & 0xF];
}

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

}  // namespace

void AppendEscaped(std::string& Out, QStringView Text) {
  qsizetype RunStart = 0;
  const auto FlushRun = [&](qsizetype End) {
    if (End > RunStart) {
      const QByteArray Utf8 = Text.mid(RunStart, End - RunStart).toUtf8();
      Out.append(Utf8.constData(), size_t(Utf8.size()));
    }
  };
  for (qsizetype I = 0; I < Text.size(); ++I) {
    const char16_t Unit = Text[I].unicode();
    if (!NeedsEscape(Unit)) continue;
    // A low surrogate after a high one is half of a real character.
    if (Unit >= EscapedByteFirst && I > 0 && Text[I - 1].isHighSurrogate()) continue;
    // The unescaped units before this one go out as one UTF-8 run, so a surrogate pair is never
    // split across two conversions.
    FlushRun(I);
    RunStart = I + 1;
    switch (Unit) {
      case u'\\': Out += "\\\\"; break;
      case u'\n': Out += "\\n"; break;
      case u'\r': Out += "\\r"; break;
      // A unit that stands for a byte writes that byte, so U+DCE9 gives "\xE9". Any other control
      // writes its own value, so a tab gives "\x09".
      default: AppendHexByte(Out, Unit >= EscapedByteFirst ? unsigned(Unit - 0xDC00) : unsigned(Unit)); break;
    }
  }
  FlushRun(Text.size());
}

std::optional<QString> Unescape(QByteArrayView Value) {
  // A value without a backslash has nothing to undo, so its bytes go straight to decoding.
  if (!Value.contains('\\')) return ZelkDecodePath(std::string_view(Value.data(), size_t(Value.size())));
  std::string Bytes;
  Bytes.reserve(size_t(Value.size()));
  for (qsizetype I = 0; I < Value.size(); ++I) {
    const char C = Value[I];
    if (C != '\\') {
      Bytes += C;
      continue;
    }
    // A backslash that ends the value is malformed.
    if (++I >= Value.size()) return std::nullopt;
    switch (Value[I]) {
      case '\\': Bytes += '\\'; break;
      case 'n': Bytes += '\n'; break;
      case 'r': Bytes += '\r'; break;
      case 'x': {
        // Both hex digits must lie inside the value. Letters of either case are accepted.
        if (I + 2 >= Value.size()) return std::nullopt;
        const int High = HexValue(Value[I + 1]);
        const int Low = HexValue(Value[I + 2]);
        if (High < 0 || Low < 0) return std::nullopt;
        Bytes += char(High * 16 + Low);
        I += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return ZelkDecodePath(Bytes);
}

QString DateTimeText(TLocalTime Value) {
  // Uses floor rather than truncation, so a time before 1970 falls on its own day and the rest of
  // the day is never negative.
  const auto Day = std::chrono::floor<std::chrono::days>(Value);
  // Example: 1970-01-02 00:00:01.500 is day 1, which is Julian day 2440589, and 1500 ms into the
  // day.
  const QDate Date = QDate::fromJulianDay(UnixEpochJulianDay + Day.time_since_epoch().count());
  const QTime Time = QTime::fromMSecsSinceStartOfDay(static_cast<int>((Value - Day).count()));
  return Date.toString(Qt::ISODate) + u'T' + Time.toString(QStringLiteral("HH:mm:ss.zzz"));
}

std::optional<TLocalTime> ParseDateTimeText(QStringView Text) {
  // The first 'T' splits the date from the time. The time must match "HH:mm:ss.zzz", milliseconds
  // included.
  const qsizetype T = Text.indexOf(u'T');
  if (T < 0) return std::nullopt;
  const QDate Date = QDate::fromString(Text.left(T).toString(), Qt::ISODate);
  const QTime Time = QTime::fromString(Text.mid(T + 1).toString(), QStringLiteral("HH:mm:ss.zzz"));
  if (!Date.isValid() || !Time.isValid()) return std::nullopt;
  const std::chrono::local_days Day{std::chrono::days{Date.toJulianDay() - UnixEpochJulianDay}};
  return Day + std::chrono::milliseconds{Time.msecsSinceStartOfDay()};
}

}  // namespace zelk::saved
