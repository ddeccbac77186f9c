#include "MatchPrinter.h"

#include <cmath>
#include <cstdint>

#include "platform/ConsoleText.h"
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
  // Whole seconds, rounded, so 23:59:59.9996 does not print as 23:59:60.
  const auto TotalSeconds = static_cast<int64_t>(std::llround(Value * 86400.0));
  int64_t Days = TotalSeconds / 86400;
  int64_t Seconds = TotalSeconds % 86400;
  if (Seconds < 0) {
    Seconds += 86400;
    --Days;
  }
  const TCivilDate Date = CivilDateOfDay(Days);
  char Buffer[48];
  std::snprintf(Buffer, sizeof Buffer, "%04lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(Date.Year),
                Date.Month, Date.Day, static_cast<int>(Seconds / 3600), static_cast<int>(Seconds / 60 % 60),
                static_cast<int>(Seconds % 60));
  return Buffer;
}

bool TMatchPrinter::Print(const TFileDetails& Match)
{
  FLine.clear();
  if (FDetails) {
    FLine += std::to_string(Match.Size);
    FLine += '\t';
    FLine += FormatDateTime(Match.ModifiedTime);
    FLine += '\t';
    FLine += AttributeLetters(Match.Attributes);
    FLine += '\t';
  }
  FLine += Match.Location;
  FLine += Match.Name;
  FLine += FNulSeparated ? '\0' : '\n';
  return WriteText(FOut, FLine);
}

bool TMatchPrinter::Flush()
{
  return std::fflush(FOut) == 0 && !std::ferror(FOut);
}

} // namespace zelk::cli
