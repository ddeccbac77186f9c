/*
 * Builds the text of one match: optional tab-separated details, then the path and its end byte.
 * FormatMatch and TMatchPrinter both go through AppendMatch, which appends to the caller's string,
 * so a reused buffer needs no new allocation per match.
 */
#include "MatchPrinter.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "platform/FileAttributes.h"
#include "platform/FileTime.h"

namespace zelk::cli {

bool IsFolder(const TFileDetails& Match) { return (Match.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

std::string AttributeLetters(uint32_t Attributes) {
  static constexpr struct {
    uint32_t Bit;
    char Letter;
  } Letters[] = {
      {FILE_ATTRIBUTE_READONLY, 'R'},      {FILE_ATTRIBUTE_HIDDEN, 'H'},     {FILE_ATTRIBUTE_SYSTEM, 'S'},
      {FILE_ATTRIBUTE_DIRECTORY, 'D'},     {FILE_ATTRIBUTE_ARCHIVE, 'A'},    {FILE_ATTRIBUTE_DEVICE, 'V'},
      {FILE_ATTRIBUTE_NORMAL, 'N'},        {FILE_ATTRIBUTE_TEMPORARY, 'T'},  {FILE_ATTRIBUTE_SPARSE_FILE, 'P'},
      {FILE_ATTRIBUTE_REPARSE_POINT, 'L'}, {FILE_ATTRIBUTE_COMPRESSED, 'C'}, {FILE_ATTRIBUTE_ENCRYPTED, 'E'}};
  std::string Result;
  // One letter per table entry, in table order, so the result is always 12 characters long;
  // read-only plus archive gives "R---A-------".
  for (const auto& L : Letters) Result += (Attributes & L.Bit) != 0 ? L.Letter : '-';
  return Result;
}

std::string FormatDateTime(TLocalTime Value) {
  using namespace std::chrono;
  const auto Day = floor<days>(Value);
  const year_month_day Date{Day};
  // The time of day is cut to whole seconds, not rounded, so 14:07:09.8 prints as 14:07:09.
  const hh_mm_ss<seconds> OfDay{floor<seconds>(Value - Day)};
  char Buffer[48];
  std::snprintf(Buffer, sizeof Buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(Date.year()),
                static_cast<unsigned>(Date.month()), static_cast<unsigned>(Date.day()),
                static_cast<int>(OfDay.hours().count()), static_cast<int>(OfDay.minutes().count()),
                static_cast<int>(OfDay.seconds().count()));
  return Buffer;
}

std::string FormatMatch(const TFileDetails& Match, bool NulSeparated, bool Details) {
  std::string Line;
  AppendMatch(Line, Match, NulSeparated, Details);
  return Line;
}

void AppendMatch(std::string& Line, const TFileDetails& Match, bool NulSeparated, bool Details) {
  if (Details) {
    if (Match.HasDetails) {
      // A folder shows "-" in place of its size even when its details were read.
      Line += IsFolder(Match) ? std::string("-") : std::to_string(Match.Size);
      Line += '\t';
      Line += FormatDateTime(Match.ModifiedTime);
      Line += '\t';
      Line += AttributeLetters(Match.Attributes);
      Line += '\t';
    } else {
      // Three "?" keep the same number of columns when the entry could not be examined.
      Line += "?\t?\t?\t";
    }
  }
  Line += Match.Location;
  Line += Match.Name;
  Line += NulSeparated ? '\0' : '\n';
}

}  // namespace zelk::cli
