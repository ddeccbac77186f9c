#include "MatchPrinter.h"

#include <cmath>
#include <cstdint>

namespace zelk::cli {
namespace {

struct TCivil {
  int64_t Year;
  unsigned Month, Day;
};

// Calendar date of a day count since 1970-01-01 (proleptic Gregorian).
TCivil CivilFromDays(int64_t Z)
{
  Z += 719468;
  const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const auto Doe = static_cast<unsigned>(Z - Era * 146097);
  const unsigned Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
  const unsigned Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
  const unsigned Mp = (5 * Doy + 2) / 153;
  const unsigned D = Doy - (153 * Mp + 2) / 5 + 1;
  const unsigned M = Mp < 10 ? Mp + 3 : Mp - 9;
  return {static_cast<int64_t>(Yoe) + Era * 400 + (M <= 2), M, D};
}

} // namespace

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
  const TCivil Date = CivilFromDays(Days - 25569);  // 1899-12-30 is 25569 days before 1970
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
  return std::fwrite(FLine.data(), 1, FLine.size(), FOut) == FLine.size();
}

bool TMatchPrinter::Flush()
{
  return std::fflush(FOut) == 0 && !std::ferror(FOut);
}

} // namespace zelk::cli
