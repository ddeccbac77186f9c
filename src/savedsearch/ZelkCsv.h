#pragma once
// Writing CSV as RFC 4180 has it, and ISO 8601 times, into a byte string. No
// Qt: the window's export and zelkfind share it.
//
// A field is quoted when it holds a comma, a quotation mark, a carriage return
// or a line feed; a quotation mark inside is doubled. Bytes are copied as they
// are (a file name that is not valid UTF-8 keeps its bytes). Rows end in CRLF.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::csv {

inline constexpr std::string_view RowEnd = "\r\n";
// The byte-order mark that makes spreadsheet programs read the file as UTF-8.
inline constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

bool NeedsQuotes(std::string_view Field);
// Appends Field, quoted when needed; no separator.
void AppendField(std::string& Out, std::string_view Field);
// Appends the decimal digits of Value.
void AppendNumber(std::string& Out, int64_t Value);

// "YYYY-MM-DDTHH:MM:SS+HH:MM": a POSIX time in the local time zone with the
// zone's offset at that instant. One formatter per thread (the offsets are
// cached per day, so a million times cost a few thousand zone look-ups).
class TLocalTimeFormatter {
public:
  void Append(std::string& Out, std::chrono::sys_seconds Time);

private:
  struct TDayOffset {
    int64_t Day = 0;                   // days since 1970-01-01
    std::chrono::seconds Offset{0};  // east of UTC at the day's start
    bool Constant = false;             // the same at the day's end
    bool Valid = false;
  };
  static constexpr size_t DayCacheSize = 4096;

  std::chrono::seconds OffsetAt(std::chrono::sys_seconds Time);

  std::vector<TDayOffset> FDays = std::vector<TDayOffset>(DayCacheSize);
};

// "YYYY-MM-DDTHH:MM:SS" of a local time, without a zone.
void AppendLocalDateTime(std::string& Out, std::chrono::local_seconds Time);

}  // namespace zelk::csv
