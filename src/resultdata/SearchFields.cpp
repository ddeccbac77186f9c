/*
 * Converts the search window's plain field values into find-file criteria, and converts between Qt
 * dates and local time points. ApplySearchFields fills the size, attribute, time and content
 * options only when their On flag is set. It always sets the name pattern, location, subfolder
 * flag and phrase. Text reaches the criteria in the local 8-bit encoding, and folder text goes
 * through ZelkEncodePath. UnreadableFolders checks each folder entry against the file system.
 */
#include "SearchFields.h"

#include "ZelkNativePath.h"
#include "search/FileCriteria.h"
#include "search/SearchCriteria.h"

#include <chrono>
#include <filesystem>

namespace {

// Grayed falls through to fsIgnore, so that attribute does not filter results.
zelk::TFileAttributeStatus StatusOf(TTriState Box) {
  switch (Box) {
    case TTriState::Unchecked: return zelk::fsUnset;
    case TTriState::Checked: return zelk::fsSet;
    case TTriState::Grayed: break;
  }
  return zelk::fsIgnore;
}

// The Julian day of 1970-01-01, day 0 of std::chrono's calendar.
constexpr qint64 UnixEpochJulianDay = 2440588;

}  // namespace

std::optional<std::int32_t> ParseSizeText(const QString& Text) {
  bool Ok = false;
  // Parsing is base 10 on the trimmed text: "  42 " gives 42. Text beyond int's range fails the
  // parse, and negative numbers are rejected.
  const int Value = Text.trimmed().toInt(&Ok, 10);
  if (!Ok || Value < 0) return std::nullopt;
  return Value;
}

QString NamePattern(const QString& Mask, bool Accurate) {
  return QString::fromLocal8Bit(zelk::NameMasksOfText(Mask.toLocal8Bit().toStdString(), Accurate));
}

zelk::TLocalTime ToLocalTime(const QDateTime& Value) {
  const QDateTime Local = Value.toLocalTime();
  // Qt's Julian day minus the epoch's gives days since 1970: 1970-01-02, day 2440589, becomes day
  // 1. The milliseconds since midnight are then added.
  const std::chrono::local_days Day{std::chrono::days{Local.date().toJulianDay() - UnixEpochJulianDay}};
  return Day + std::chrono::milliseconds{Local.time().msecsSinceStartOfDay()};
}

QDateTime FromLocalTime(zelk::TLocalTime Value) {
  // floor rounds earlier instances toward the previous day, so the remainder is never negative:
  // one millisecond before 1970 gives day -1 plus 86399999 ms.
  const auto Day = std::chrono::floor<std::chrono::days>(Value);
  const QDate Date = QDate::fromJulianDay(UnixEpochJulianDay + Day.time_since_epoch().count());
  // The remainder is below 86400000, so it fits in an int.
  return QDateTime(Date, QTime::fromMSecsSinceStartOfDay(static_cast<int>((Value - Day).count())));
}

QStringList UnreadableFolders(const QString& Location) {
  QStringList Unreadable;
  // SplitUnique drops repeated entries, so each folder is checked and reported once.
  for (const std::string& Entry : zelk::SplitUnique(ZelkEncodePath(Location).toStdString(), ';')) {
    bool Subfolders = true;
    std::uint16_t MinLevel = 0;
    std::uint16_t MaxLevel = 0;
    // ParsePathSpec strips the level marks. The subfolder flag and levels it returns are not used
    // here.
    const std::string Folder = zelk::ParsePathSpec(Entry, Subfolders, MinLevel, MaxLevel);
    std::error_code Error;
    // The error_code overloads report a failure instead of throwing. A missing path is not a
    // directory.
    bool Readable = std::filesystem::is_directory(Folder, Error);
    if (Readable) {
      // Opening a listing tests read permission. Only its error is looked at.
      const std::filesystem::directory_iterator Listing(Folder, Error);
      Readable = !Error;
    }
    // The failing folder is reported in its decoded form.
    if (!Readable) Unreadable.append(ZelkDecodePath(Folder));
  }
  return Unreadable;
}

void ApplySearchFields(const TSearchFields& Fields, zelk::TSearchCriteria& Criteria) {
  if (Fields.SizeOn) {
    // The field holds kilobytes: 5 becomes 5120 bytes.
    const std::int64_t Bytes = Fields.SizeKilobytes * 1024;
    // "At least" sets the minimum and "at most" sets the maximum. SizeType -1 leaves size
    // untouched even with SizeOn.
    if (Fields.SizeType == 0) {
      Criteria.Size().SetMin(Bytes);
      Criteria.Size().SetMax(0);
    } else if (Fields.SizeType == 1) {
      Criteria.Size().SetMin(0);
      Criteria.Size().SetMax(Bytes);
    }
  }
  if (Fields.AttributesOn) {
    zelk::TAttributesCriteria& Attributes = Criteria.Attributes();
    Attributes.SetArchive(StatusOf(Fields.Archive));
    Attributes.SetHidden(StatusOf(Fields.Hidden));
    Attributes.SetSystem(StatusOf(Fields.System));
    Attributes.SetTemporary(StatusOf(Fields.Temporary));
  }
  if (Fields.TimeOn) {
    zelk::TDateTimeCriteria& Time = Criteria.TimeStamp();
    // Any TimeType other than 0 or 1 filters on the access time.
    if (Fields.TimeType == 0) {
      Time.SetModifiedAfter(Fields.TimeBegin);
      Time.SetModifiedBefore(Fields.TimeEnd);
    } else if (Fields.TimeType == 1) {
      Time.SetCreatedAfter(Fields.TimeBegin);
      Time.SetCreatedBefore(Fields.TimeEnd);
    } else {
      Time.SetAccessedAfter(Fields.TimeBegin);
      Time.SetAccessedBefore(Fields.TimeEnd);
    }
  }
  if (Fields.AdvanceOn) {
    // Options start empty, and each checked box adds its flag.
    zelk::TContentSearchOptions Options = 0;
    if (Fields.CaseSensitive) Options |= zelk::csoCaseSensitive;
    if (Fields.WholeWord) Options |= zelk::csoWholeWord;
    Criteria.Content().SetOptions(Options);
  }
  // The mask passes through NamePattern first, so an inexact mask is matched as a substring.
  Criteria.Files().SetFileName(NamePattern(Fields.Mask, Fields.Accurate).toLocal8Bit().toStdString());
  // Folders keep bytes that are not valid text (a folder handed over on
  // the command line, say) as the file system holds them.
  Criteria.Files().SetLocation(ZelkEncodePath(Fields.Location).toStdString());
  Criteria.Files().SetSubfolders(Fields.Subfolders);
  Criteria.Content().SetPhrase(Fields.Phrase.toLocal8Bit().toStdString());
}
