#include "MatchPrinter.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/FileTime.h"

namespace zelk::cli {

std::string AttributeLetters(uint32_t Attributes)
{
  static constexpr struct {
    uint32_t Bit;
    char Letter;
  } Letters[] = {{0x1, 'R'},   {0x2, 'H'},   {0x4, 'S'},   {0x10, 'D'},  {0x20, 'A'},  {0x40, 'V'},
                 {0x80, 'N'},  {0x100, 'T'}, {0x200, 'P'}, {0x400, 'L'}, {0x800, 'C'}, {0x4000, 'E'}};
  std::string Result;
  for (const auto& L : Letters)
    Result += (Attributes & L.Bit) != 0 ? L.Letter : '-';
  return Result;
}

std::string FormatDateTime(TDateTime Value)
{
  // Whole seconds, cut: first to the millisecond the value was made from,
  // then to its second, so 23:59:59.7 stays on its own day.
  const auto Ms = static_cast<int64_t>(std::llround(Value * 86'400'000.0));
  int64_t Days = Ms / 86'400'000;
  int64_t DayMs = Ms % 86'400'000;
  if (DayMs < 0) {
    DayMs += 86'400'000;
    --Days;
  }
  const int64_t Seconds = DayMs / 1000;
  const TCivilDate Date = CivilDateOfDay(Days);
  char Buffer[48];
  std::snprintf(Buffer, sizeof Buffer, "%04lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(Date.Year),
                Date.Month, Date.Day, static_cast<int>(Seconds / 3600), static_cast<int>(Seconds / 60 % 60),
                static_cast<int>(Seconds % 60));
  return Buffer;
}

std::string FormatMatch(const TFileDetails& Match, bool NulSeparated, bool Details)
{
  std::string Line;
  AppendMatch(Line, Match, NulSeparated, Details);
  return Line;
}

void AppendMatch(std::string& Line, const TFileDetails& Match, bool NulSeparated, bool Details)
{
  if (Details) {
    if (Match.HasDetails) {
      Line += std::to_string(Match.Size);
      Line += '\t';
      Line += FormatDateTime(Match.ModifiedTime);
      Line += '\t';
      Line += AttributeLetters(Match.Attributes);
      Line += '\t';
    } else {
      Line += "?\t?\t?\t";
    }
  }
  Line += Match.Location;
  Line += Match.Name;
  Line += NulSeparated ? '\0' : '\n';
}

} // namespace zelk::cli
