#include <gtest/gtest.h>

#include <sys/stat.h>

#include "search/SearchCriteria.h"
#include "TempFolder.h"
#include "platform/FileAttributes.h"

using namespace zelk;

namespace {

constexpr TDateTime D = 45000;  // 2023-03-15

TDirEntry EntryModifiedAt(TDateTime Local) {
  TFindData Data;
  Data.cFileName = "f.txt";
  Data.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
  Data.ftCreationTime = Data.ftLastAccessTime = Data.ftLastWriteTime = LocalDateTimeToFileTime(Local);
  return TDirEntry::FromFindData(Data);
}

struct TTimeCase {
  const char* What;
  TDateTime Before;
  TDateTime After;
  TDateTime Modified;
  bool Expected;
};

void PrintTo(const TTimeCase& C, std::ostream* Os) { *Os << C.What; }

class TimeTable : public testing::TestWithParam<TTimeCase> {};

TEST_P(TimeTable, ModifiedBounds) {
  const TTimeCase& C = GetParam();
  TSearchCriteria Criteria;
  Criteria.Attributes().Clear();
  Criteria.TimeStamp().SetModifiedBefore(C.Before);
  Criteria.TimeStamp().SetModifiedAfter(C.After);
  TDirEntry Entry = EntryModifiedAt(C.Modified);
  EXPECT_EQ(Criteria.Matches("/", Entry), C.Expected) << C.What;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeTable,
    testing::Values(TTimeCase{"whole day D includes 23:59", D, 0, D + EncodeTime(23, 59, 0), true},
                    TTimeCase{"whole day D excludes the next midnight", D, 0, D + 1, false},
                    TTimeCase{"after 12:00 rejects 11:59", 0, 0.5, D + EncodeTime(11, 59, 0), false},
                    TTimeCase{"after 12:00 admits 12:00", 0, 0.5, D - 300 + EncodeTime(12, 0, 0), true},
                    TTimeCase{"after D 12:00 rejects 11:59 on D", 0, D + 0.5, D + EncodeTime(11, 59, 0), false},
                    TTimeCase{"after D 12:00 admits D 12:00:01", 0, D + 0.5, D + EncodeTime(12, 0, 1), true},
                    TTimeCase{"before 08:00 any day", EncodeTime(8, 0, 0), 0, D + 3 + EncodeTime(7, 0, 0), true},
                    TTimeCase{"no bounds", 0, 0, 1.5, true}));

// Entries at every minute of a day, and 0.7 s past it (the time a listing
// shows is the same), meet the time of day of that minute as either bound,
// midnight included; the second before it does not meet it as After.
TEST(TimeBounds, EveryMinuteOfTheDayHoldsAsItsOwnBound) {
  int Missed = 0;
  for (int Minute = 0; Minute < 24 * 60; ++Minute) {
    const TDateTime Bound = EncodeTime(Minute / 60, Minute % 60, 0);
    TDateTimeCriteria Exact, Upto, From;
    Exact.SetModifiedAfter(Bound, TTimeBoundKind::TimeOfDay);
    Exact.SetModifiedBefore(Bound, TTimeBoundKind::TimeOfDay);
    Upto.SetModifiedBefore(Bound, TTimeBoundKind::TimeOfDay);
    From.SetModifiedAfter(Bound, TTimeBoundKind::TimeOfDay);
    const FILETIME OnTheMinute = LocalDateTimeToFileTime(D + Bound);
    const FILETIME Later = OnTheMinute + 7'000'000;  // 0.7 s
    for (const FILETIME Time : {OnTheMinute, Later})
      for (const TDateTimeCriteria* C : {&Exact, &Upto, &From})
        if (!C->Matches(0, Time, 0)) ++Missed;
    if (From.Matches(0, OnTheMinute - 10'000'000, 0) != (Minute == 0)) ++Missed;  // a second earlier
    // The value alone means the same where it can (00:00 alone is no bound).
    if (Minute > 0 && !DateTimeInRange(FileTimeToLocalDateTime(Later), Bound, Bound)) ++Missed;
  }
  EXPECT_EQ(Missed, 0);
}

struct TKindCase {
  const char* What;
  TDateTime BeforeValue;
  TTimeBoundKind BeforeKind;
  TDateTime AfterValue;
  TTimeBoundKind AfterKind;
  TDateTime Modified;
  bool Expected;
};

void PrintTo(const TKindCase& C, std::ostream* Os) { *Os << C.What; }

class TimeKindTable : public testing::TestWithParam<TKindCase> {};

TEST_P(TimeKindTable, ExplicitKinds) {
  const TKindCase& C = GetParam();
  TDateTimeCriteria Criteria;
  Criteria.SetModifiedBefore(C.BeforeValue, C.BeforeKind);
  Criteria.SetModifiedAfter(C.AfterValue, C.AfterKind);
  EXPECT_TRUE(Criteria.IsActive());
  EXPECT_EQ(Criteria.Matches(0, LocalDateTimeToFileTime(C.Modified), 0), C.Expected) << C.What;
}

constexpr auto None = TTimeBoundKind::None;
constexpr auto Instant = TTimeBoundKind::Instant;
constexpr auto TimeOfDay = TTimeBoundKind::TimeOfDay;
constexpr auto WholeDay = TTimeBoundKind::WholeDay;
constexpr TDateTime Second = 1.0 / 86400;

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeKindTable,
    testing::Values(
        TKindCase{"instant D 00:00 as Before rejects D 00:00:01", D, Instant, 0, None, D + Second, false},
        TKindCase{"instant D 00:00 as Before admits D 00:00:00.9", D, Instant, 0, None, D + 0.9 * Second, true},
        TKindCase{"instant D 00:00 as Before admits the day before", D, Instant, 0, None, D - Second, true},
        TKindCase{"instant D 00:00 as After rejects the day before", 0, None, D, Instant, D - Second, false},
        TKindCase{"instant D 00:00 both ways admits that second", D, Instant, D, Instant, D, true},
        TKindCase{"midnight as Before admits 00:00:00", 0, TimeOfDay, 0, None, D + 3, true},
        TKindCase{"midnight as Before rejects 00:00:01", 0, TimeOfDay, 0, None, D + 3 + Second, false},
        TKindCase{"midnight as After admits 23:59:59", 0, None, 0, TimeOfDay, D + 1 - Second, true},
        TKindCase{"a day taken from a value with a time", D + 0.3, WholeDay, 0, None, D + 1 - Second / 1000, true},
        TKindCase{"a day ends at the next midnight", D + 0.3, WholeDay, 0, None, D + 1, false},
        TKindCase{"instant 06:30:00 admits 06:30:00.7", D + EncodeTime(6, 30, 0), Instant, 0, None,
                  D + EncodeTime(6, 30, 0, 700), true}));

TEST(TimeBounds, WholeDaysCoverBothEndDays) {
  const TDateTime HiddenTime = 0.87;  // what a date picker keeps besides its date
  TDateTimeCriteria Days;
  Days.SetModifiedDays(D + HiddenTime, D + 2 + HiddenTime);
  const auto Admits = [&Days](TDateTime Local) { return Days.Matches(0, LocalDateTimeToFileTime(Local), 0); };
  EXPECT_TRUE(Admits(D));
  EXPECT_TRUE(Admits(D + 0.5));
  EXPECT_TRUE(Admits(D + 3 - Second / 1000));  // the last day to 23:59:59.999
  EXPECT_FALSE(Admits(D - Second / 1000));
  EXPECT_FALSE(Admits(D + 3));
  EXPECT_EQ(Days.ModifiedAfterKind(), WholeDay);
  EXPECT_EQ(Days.ModifiedAfter(), D);
  EXPECT_EQ(Days.ModifiedBefore(), D + 2);

  TDateTimeCriteria SameDay;  // the pickers' first state: today to today
  SameDay.SetCreatedDays(D + 0.2, D + 0.1);
  EXPECT_TRUE(SameDay.Matches(LocalDateTimeToFileTime(D + 0.5), 0, 0));
  EXPECT_EQ(SameDay.RangeError(), "");
  SameDay.SetAccessedDays(D + 1, D);
  EXPECT_EQ(SameDay.RangeError(), "时间范围无效: 文件最后访问时间的起始时间晚于结束时间.");

  TDateTimeCriteria Copy;
  Copy.Assign(&Days);
  EXPECT_EQ(Copy.ModifiedBeforeKind(), WholeDay);
  Copy.SetCreatedBefore(0, TimeOfDay);  // midnight: a bound although its value is 0
  TDateTimeCriteria Again;
  Again.Assign(&Copy);
  EXPECT_EQ(Again.CreatedBeforeKind(), TimeOfDay);
  Again.Clear();
  EXPECT_FALSE(Again.IsActive());
}

struct TRangeCase {
  const char* What;
  TDateTime BeforeValue;
  TTimeBoundKind BeforeKind;
  TDateTime AfterValue;
  TTimeBoundKind AfterKind;
  bool Reversed;
};

void PrintTo(const TRangeCase& C, std::ostream* Os) { *Os << C.What; }

class RangeErrorTable : public testing::TestWithParam<TRangeCase> {};

TEST_P(RangeErrorTable, ReversedRangesAreRefused) {
  const TRangeCase& C = GetParam();
  TDateTimeCriteria Criteria;
  Criteria.SetModifiedBefore(C.BeforeValue, C.BeforeKind);
  Criteria.SetModifiedAfter(C.AfterValue, C.AfterKind);
  EXPECT_EQ(Criteria.RangeError().empty(), !C.Reversed) << C.What << ": " << Criteria.RangeError();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RangeErrorTable,
    testing::Values(TRangeCase{"days in order", D + 1, WholeDay, D, WholeDay, false},
                    TRangeCase{"one day", D, WholeDay, D, WholeDay, false},
                    TRangeCase{"days reversed", D, WholeDay, D + 1, WholeDay, true},
                    TRangeCase{"instants a second apart, reversed", D + 0.5, Instant, D + 0.5 + Second, Instant, true},
                    TRangeCase{"an instant within the last day", D, WholeDay, D + 0.5, Instant, false},
                    TRangeCase{"an instant after the last day", D, WholeDay, D + 1, Instant, true},
                    TRangeCase{"times of day reversed", EncodeTime(6, 0, 0), TimeOfDay, EncodeTime(22, 0, 0), TimeOfDay,
                               true},
                    TRangeCase{"a time of day against a day", EncodeTime(6, 0, 0), TimeOfDay, D, WholeDay, false},
                    TRangeCase{"one bound", 0, None, D, WholeDay, false}));

TEST(DateTimeInRange, BothBoundsInclusive) {
  EXPECT_TRUE(DateTimeInRange(D + 0.25, D + 0.25, D + 0.25));
  EXPECT_FALSE(DateTimeInRange(D + 0.25, D + 0.2, 0));
  EXPECT_TRUE(DateTimeInRange(D + 0.75, 0.8, 0.7));  // time-of-day window
  EXPECT_FALSE(DateTimeInRange(D + 0.75, 0.8, 0.76));
}

TEST(SearchCriteria, EachPartCanReject) {
  TFindData Data;
  Data.cFileName = "report.txt";
  Data.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
  Data.SetSize(5000);
  Data.ftLastWriteTime = LocalDateTimeToFileTime(D + 0.5);
  const auto Accepts = [&Data](auto Setup) {
    TSearchCriteria Criteria;
    Criteria.Clear();
    Setup(Criteria);
    TDirEntry Entry = TDirEntry::FromFindData(Data);
    return Criteria.Matches("/nowhere/", Entry);
  };
  EXPECT_TRUE(Accepts([](TSearchCriteria&) {}));
  EXPECT_FALSE(Accepts([](TSearchCriteria& C) { C.Attributes().SetReadonly(fsSet); }));
  EXPECT_FALSE(Accepts([](TSearchCriteria& C) { C.Size().SetMax(4999); }));
  EXPECT_TRUE(Accepts([](TSearchCriteria& C) { C.Size().SetMin(5000); }));
  EXPECT_FALSE(Accepts([](TSearchCriteria& C) { C.TimeStamp().SetModifiedBefore(D - 1); }));
  EXPECT_FALSE(Accepts([](TSearchCriteria& C) { C.Files().Filters().Add("*.txt"); }));
  // The content test comes last; a file that does not exist does not match.
  EXPECT_FALSE(Accepts([](TSearchCriteria& C) { C.Content().SetPhrase("x"); }));
}

// The free tests never call statx; the others do, once.
TEST(SearchCriteria, StatxOnlyWhenATestNeedsIt) {
  TTempFolder Folder;
  Folder.Write("plain.txt", "hello world");
  Folder.Write(".hidden", "x");
  std::filesystem::create_directory(Folder.Path() + "sub");
  std::filesystem::create_symlink("plain.txt", Folder.Path() + "link");

  const auto StatRan = [&Folder](const std::string& Name, auto Setup, bool ExpectedMatch) {
    TSearchCriteria Criteria;
    Setup(Criteria);
    TDirListing Listing = TDirListing::Open(Folder.Path());
    for (TDirEntry& Entry : Listing.Entries()) {
      if (Entry.Name() != Name) continue;
      EXPECT_EQ(Criteria.Matches(Folder.Path(), Entry), ExpectedMatch) << Name;
      return Entry.StatDone();
    }
    ADD_FAILURE() << Name << " not listed";
    return false;
  };
  const auto Defaults = [](TSearchCriteria&) {};
  EXPECT_FALSE(StatRan("plain.txt", Defaults, true));
  EXPECT_FALSE(StatRan(".hidden", Defaults, false));
  EXPECT_FALSE(StatRan("sub", Defaults, false));
  EXPECT_FALSE(StatRan(
      "link", [](TSearchCriteria& C) { C.Attributes().SetReparsePoint(fsSet); }, true));
  EXPECT_FALSE(StatRan(
      "sub", [](TSearchCriteria& C) { C.Attributes().SetNormal(fsSet); }, false));
  EXPECT_FALSE(StatRan(
      "plain.txt", [](TSearchCriteria& C) { C.Content().SetPhrase("WORLD"); }, true));
  EXPECT_FALSE(StatRan(
      "link",
      [](TSearchCriteria& C) {
        C.Attributes().Clear();
        C.Content().SetPhrase("hello");  // a link is never opened for content
      },
      false));
  EXPECT_TRUE(StatRan(
      "plain.txt", [](TSearchCriteria& C) { C.Attributes().SetReadonly(fsUnset); }, true));
  EXPECT_TRUE(StatRan(
      "plain.txt", [](TSearchCriteria& C) { C.Size().SetMin(11); }, true));
  EXPECT_TRUE(StatRan(
      "plain.txt", [](TSearchCriteria& C) { C.TimeStamp().SetModifiedAfter(1); }, true));
}

TEST(SearchCriteria, ReadonlyComesFromTheOwnerWriteBit) {
  TTempFolder Folder;
  const std::string File = Folder.Write("ro.txt", "x");
  chmod(File.c_str(), 0444);
  TSearchCriteria Criteria;
  Criteria.Attributes().SetReadonly(fsSet);
  TDirListing Listing = TDirListing::Open(Folder.Path());
  ASSERT_EQ(Listing.Entries().size(), 1u);
  EXPECT_TRUE(Criteria.Matches(Folder.Path(), Listing.Entries()[0]));
  EXPECT_EQ(Listing.Entries()[0].FindData().dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE),
            FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
}

TEST(FileDetails, AnEntryThatCannotBeExaminedSaysSo) {
  TTempFolder Folder;
  Folder.Write("kept.txt", "x");
  const std::string Gone = Folder.Write("gone.txt", "x");
  std::filesystem::remove(Gone);
  for (const char* Name : {"kept.txt", "gone.txt"}) {
    TFileDetails Details;
    Details.Location = Folder.Path();
    Details.Name = Name;
    Details.HasDetails = false;
    const bool Kept = std::string(Name) == "kept.txt";
    EXPECT_EQ(Details.Fetch(), Kept) << Name;
    EXPECT_EQ(Details.HasDetails, Kept) << Name;
    EXPECT_EQ(Details.Location + Details.Name, Folder.Path() + Name);
  }
}

TEST(SearchCriteria, VanishedEntryFailsTestsThatNeedItsMetadata) {
  TTempFolder Folder;
  const std::string File = Folder.Write("gone.txt", "x");
  TDirListing Listing = TDirListing::Open(Folder.Path());
  std::filesystem::remove(File);
  TSearchCriteria Criteria;
  Criteria.Size().SetMax(10);
  ASSERT_EQ(Listing.Entries().size(), 1u);
  EXPECT_FALSE(Criteria.Matches(Folder.Path(), Listing.Entries()[0]));
  EXPECT_TRUE(Listing.Entries()[0].StatFailed());
}

}  // namespace
