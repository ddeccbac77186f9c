#pragma once
// What the window's fields say about one search, read into plain values, and
// how those values become the find-file component's criteria. Kept apart
// from the widgets so that the mapping can be tested without a window.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "platform/FileTime.h"

namespace zelk {
class TSearchCriteria;
}

// The three states of an attribute box: unchecked, checked, grayed.
enum class TTriState { Unchecked, Checked, Grayed };

struct TSearchFields {
  bool SizeOn = false;
  int SizeType = 0;  // 0 "至少" (at least), 1 "至多" (at most), -1 none selected
  std::int64_t SizeKilobytes = 0;

  bool AttributesOn = false;
  TTriState Archive = TTriState::Grayed;
  TTriState Hidden = TTriState::Grayed;
  TTriState System = TTriState::Grayed;
  TTriState Temporary = TTriState::Grayed;

  bool TimeOn = false;
  int TimeType = 0;      // 0 modified, 1 created, anything else accessed
  zelk::TLocalTime TimeBegin = zelk::UnknownLocalTime;
  zelk::TLocalTime TimeEnd = zelk::UnknownLocalTime;

  bool AdvanceOn = false;
  bool CaseSensitive = false;
  bool WholeWord = false;

  bool Accurate = false;
  QString Mask;
  QString Location;
  bool Subfolders = true;
  QString Phrase;
};

// The size field's number, or nothing when the text is not a whole number
// from 0 to the largest signed 32-bit integer (blanks around it allowed).
std::optional<std::int32_t> ParseSizeText(const QString& Text);

// The name pattern: the mask as typed when matching exactly, else each of its
// ";"-separated patterns wrapped in "*" on both sides (NameMasksOfText).
QString NamePattern(const QString& Mask, bool Accurate);

// A date picker's value as a local time (to the millisecond), and back.
zelk::TLocalTime ToLocalTime(const QDateTime& Value);
QDateTime FromLocalTime(zelk::TLocalTime Value);

// The folders of a folder field text (entries separated by ";", with their
// level marks) that do not exist or cannot be read, as the field names them
// after normalising. Checks the file system.
QStringList UnreadableFolders(const QString& Location);

// Fills Criteria, which the caller has cleared, from Fields.
void ApplySearchFields(const TSearchFields& Fields, zelk::TSearchCriteria& Criteria);
