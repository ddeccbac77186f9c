/*
 * Checks how search criteria accept or reject directory entries, chiefly through date-time bounds.
 * Entries come either from a filled TFindData turned into a TDirEntry, or from a real listing of a
 * temporary folder, whose metadata is fetched with stat only when a test needs it. The time tests
 * set bounds with or without an explicit kind (Instant, TimeOfDay, WholeDay). They check which
 * local times each bound admits, where days end, what Assign and Clear keep, and when RangeError
 * reports a reversed range. The last tests check that each criterion can reject on its own, which
 * criteria trigger a stat, and how vanished files are handled.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "search/SearchCriteria.h"
#include "TempFolder.h"
#include "platform/FileAttributes.h"

using namespace zelk;

namespace {

using namespace std::chrono;

// A fixed day at local midnight; every time below is an offset from it.
constexpr TLocalTime D = local_days{2023y / 3 / 15};
// A bound that is not set.
constexpr TLocalTime Zero = LocalTimeZero;
// A time-of-day bound: the time on the stored form's day zero.
constexpr TLocalTime TimeOfDayAt(milliseconds Time) { return LocalTimeZero + Time; }
// The file time of a pair that has no bounds.
constexpr TFileTime AnyTime = FirstFileTime;

// All three stamps get the same value, so every time bound sees the same moment whichever stamp it
// reads.
TDirEntry EntryModifiedAt(TLocalTime Local) {
  TFindData Data;
  Data.Name = "f.txt";
  Data.Attributes = FILE_ATTRIBUTE_ARCHIVE;
  Data.CreationTime = Data.LastAccessTime = Data.LastWriteTime = FileTimeOfLocal(Local);
  return TDirEntry::FromFindData(Data);
}

// One row: the Before and After values passed without a kind, the local modification time, and
// whether the entry must match.
struct TTimeCase {
  const char* What;
  TLocalTime Before;
  TLocalTime After;
  TLocalTime Modified;
  bool Expected;
};

void PrintTo(const TTimeCase& C, std::ostream* Os) { *Os << C.What; }

class TimeTable : public testing::TestWithParam<TTimeCase> {};

// Attributes are cleared so that only the time bounds are under test.
TEST_P(TimeTable, ModifiedBounds) {
  const TTimeCase& C = GetParam();
  TSearchCriteria Criteria;
  Criteria.Attributes().Clear();
  Criteria.TimeStamp().SetModifiedBefore(C.Before);
  Criteria.TimeStamp().SetModifiedAfter(C.After);
  TDirEntry Entry = EntryModifiedAt(C.Modified);
  EXPECT_EQ(Criteria.Matches("/", Entry), C.Expected) << C.What;
}

// Without a kind, the rows expect D at midnight to act as a whole day, a value on day zero as a
// time of day on any date, and D + 12h as an instant; the row 300 days earlier shows that a time
// of day ignores the date.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeTable,
    testing::Values(TTimeCase{"whole day D includes 23:59", D, Zero, D + 23h + 59min, true},
                    TTimeCase{"whole day D excludes the next midnight", D, Zero, D + days{1}, false},
                    TTimeCase{"after 12:00 rejects 11:59", Zero, TimeOfDayAt(12h), D + 11h + 59min, false},
                    TTimeCase{"after 12:00 admits 12:00", Zero, TimeOfDayAt(12h), D - days{300} + 12h, true},
                    TTimeCase{"after D 12:00 rejects 11:59 on D", Zero, D + 12h, D + 11h + 59min, false},
                    TTimeCase{"after D 12:00 admits D 12:00:01", Zero, D + 12h, D + 12h + 1s, true},
                    TTimeCase{"before 08:00 any day", TimeOfDayAt(8h), Zero, D + days{3} + 7h, true},
                    TTimeCase{"no bounds", Zero, Zero, Zero + days{1} + 12h, true}));

// Entries at every minute of a day, and 0.7 s past it (the time a listing
// shows is the same), meet the time of day of that minute as either bound,
// midnight included; the second before it does not meet it as After.
TEST(TimeBounds, EveryMinuteOfTheDayHoldsAsItsOwnBound) {
  // Failures are counted rather than asserted, so one EXPECT covers all 1440 minutes.
  int Missed = 0;
  for (int Minute = 0; Minute < 24 * 60; ++Minute) {
    const TLocalTime Bound = TimeOfDayAt(minutes{Minute});
    TDateTimeCriteria Exact, Upto, From;
    Exact.SetModifiedAfter(Bound, TTimeBoundKind::TimeOfDay);
    Exact.SetModifiedBefore(Bound, TTimeBoundKind::TimeOfDay);
    Upto.SetModifiedBefore(Bound, TTimeBoundKind::TimeOfDay);
    From.SetModifiedAfter(Bound, TTimeBoundKind::TimeOfDay);
    const TFileTime OnTheMinute = FileTimeOfLocal(D + minutes{Minute});
    const TFileTime Later = OnTheMinute + 700ms;
    for (const TFileTime Time : {OnTheMinute, Later})
      for (const TDateTimeCriteria* C : {&Exact, &Upto, &From})
        if (!C->Matches(AnyTime, Time, AnyTime)) ++Missed;
    // From is a lower bound, so a second earlier must fail it; at minute 0 that second is 23:59:59
    // of the day before, which a midnight After admits.
    if (From.Matches(AnyTime, OnTheMinute - 1s, AnyTime) != (Minute == 0)) ++Missed;  // a second earlier
    // The value alone means the same where it can (00:00 alone is no bound).
    if (Minute > 0 && !DateTimeInRange(LocalTimeOf(Later), Bound, Bound)) ++Missed;
  }
  EXPECT_EQ(Missed, 0);
}

// Like TTimeCase, but each bound has an explicit kind; None leaves that bound unset.
struct TKindCase {
  const char* What;
  TLocalTime BeforeValue;
  TTimeBoundKind BeforeKind;
  TLocalTime AfterValue;
  TTimeBoundKind AfterKind;
  TLocalTime Modified;
  bool Expected;
};

void PrintTo(const TKindCase& C, std::ostream* Os) { *Os << C.What; }

class TimeKindTable : public testing::TestWithParam<TKindCase> {};

TEST_P(TimeKindTable, ExplicitKinds) {
  const TKindCase& C = GetParam();
  TDateTimeCriteria Criteria;
  Criteria.SetModifiedBefore(C.BeforeValue, C.BeforeKind);
  Criteria.SetModifiedAfter(C.AfterValue, C.AfterKind);
  // Every row gives at least one bound a kind other than None, so the criteria are active.
  EXPECT_TRUE(Criteria.IsActive());
  EXPECT_EQ(Criteria.Matches(AnyTime, FileTimeOfLocal(C.Modified), AnyTime), C.Expected) << C.What;
}

constexpr auto None = TTimeBoundKind::None;
constexpr auto Instant = TTimeBoundKind::Instant;
constexpr auto TimeOfDay = TTimeBoundKind::TimeOfDay;
constexpr auto WholeDay = TTimeBoundKind::WholeDay;

// An instant holds to whole seconds: D 00:00 as Before admits 00:00:00.9 but not 00:00:01.
// Midnight as a time of day admits only 00:00:00 as Before, yet 23:59:59 as After. A WholeDay
// bound drops the time of its value and runs to the next midnight.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeKindTable,
    testing::Values(
        TKindCase{"instant D 00:00 as Before rejects D 00:00:01", D, Instant, Zero, None, D + 1s, false},
        TKindCase{"instant D 00:00 as Before admits D 00:00:00.9", D, Instant, Zero, None, D + 900ms, true},
        TKindCase{"instant D 00:00 as Before admits the day before", D, Instant, Zero, None, D - 1s, true},
        TKindCase{"instant D 00:00 as After rejects the day before", Zero, None, D, Instant, D - 1s, false},
        TKindCase{"instant D 00:00 both ways admits that second", D, Instant, D, Instant, D, true},
        TKindCase{"midnight as Before admits 00:00:00", Zero, TimeOfDay, Zero, None, D + days{3}, true},
        TKindCase{"midnight as Before rejects 00:00:01", Zero, TimeOfDay, Zero, None, D + days{3} + 1s, false},
        TKindCase{"midnight as After admits 23:59:59", Zero, None, Zero, TimeOfDay, D + days{1} - 1s, true},
        TKindCase{"a day taken from a value with a time", D + 7h, WholeDay, Zero, None, D + days{1} - 1ms, true},
        TKindCase{"a day ends at the next midnight", D + 7h, WholeDay, Zero, None, D + days{1}, false},
        TKindCase{"instant 06:30:00 admits 06:30:00.7", D + 6h + 30min, Instant, Zero, None, D + 6h + 30min + 700ms,
                  true}));

TEST(TimeBounds, WholeDaysCoverBothEndDays) {
  const milliseconds HiddenTime = 20h + 52min;  // what a date picker keeps besides its date
  TDateTimeCriteria Days;
  // The first argument is the start day and the second the end day; both keep only their date, so
  // the range runs from D to the midnight after D + 2 days.
  Days.SetModifiedDays(D + HiddenTime, D + days{2} + HiddenTime);
  const auto Admits = [&Days](TLocalTime Local) { return Days.Matches(AnyTime, FileTimeOfLocal(Local), AnyTime); };
  EXPECT_TRUE(Admits(D));
  EXPECT_TRUE(Admits(D + 12h));
  EXPECT_TRUE(Admits(D + days{3} - 1ms));  // the last day to 23:59:59.999
  EXPECT_FALSE(Admits(D - 1ms));
  EXPECT_FALSE(Admits(D + days{3}));
  // The stored bounds are whole days at midnight, with the picker's time gone.
  EXPECT_EQ(Days.ModifiedAfterKind(), WholeDay);
  EXPECT_EQ(Days.ModifiedAfter(), D);
  EXPECT_EQ(Days.ModifiedBefore(), D + days{2});

  TDateTimeCriteria SameDay;  // the pickers' first state: today to today
  // Same day with the start time later than the end time: compared by day, the range is not
  // reversed.
  SameDay.SetCreatedDays(D + 4h + 48min, D + 2h + 24min);
  // Matches takes the creation time first; the modification time is its second argument.
  EXPECT_TRUE(SameDay.Matches(FileTimeOfLocal(D + 12h), AnyTime, AnyTime));
  EXPECT_EQ(SameDay.RangeError(), "");
  // Accessed days from D + 1 to D are reversed, so RangeError returns a message.
  SameDay.SetAccessedDays(D + days{1}, D);
  EXPECT_EQ(SameDay.RangeError(), "时间范围无效: 文件最后访问时间的起始时间晚于结束时间.");

  TDateTimeCriteria Copy;
  Copy.Assign(&Days);
  EXPECT_EQ(Copy.ModifiedBeforeKind(), WholeDay);
  Copy.SetCreatedBefore(Zero, TimeOfDay);  // midnight: a bound although its value is the unset one
  TDateTimeCriteria Again;
  Again.Assign(&Copy);
  EXPECT_EQ(Again.CreatedBeforeKind(), TimeOfDay);
  Again.Clear();
  EXPECT_FALSE(Again.IsActive());
}

// One row of the range check: both bounds with their kinds and whether the pair counts as
// reversed.
struct TRangeCase {
  const char* What;
  TLocalTime BeforeValue;
  TTimeBoundKind BeforeKind;
  TLocalTime AfterValue;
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
  // RangeError is empty exactly when the row is not reversed; the message is printed on failure.
  EXPECT_EQ(Criteria.RangeError().empty(), !C.Reversed) << C.What << ": " << Criteria.RangeError();
}

// A WholeDay Before runs to the next midnight, so an instant After at D + 12h lies inside it and
// one at D + 1 day lies beyond. A time of day is not compared with a day, and a single bound is
// never reversed.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeErrorTable,
    testing::Values(TRangeCase{"days in order", D + days{1}, WholeDay, D, WholeDay, false},
                    TRangeCase{"one day", D, WholeDay, D, WholeDay, false},
                    TRangeCase{"days reversed", D, WholeDay, D + days{1}, WholeDay, true},
                    TRangeCase{"instants a second apart, reversed", D + 12h, Instant, D + 12h + 1s, Instant, true},
                    TRangeCase{"an instant within the last day", D, WholeDay, D + 12h, Instant, false},
                    TRangeCase{"an instant after the last day", D, WholeDay, D + days{1}, Instant, true},
                    TRangeCase{"times of day reversed", TimeOfDayAt(6h), TimeOfDay, TimeOfDayAt(22h), TimeOfDay, true},
                    TRangeCase{"a time of day against a day", TimeOfDayAt(6h), TimeOfDay, D, WholeDay, false},
                    TRangeCase{"one bound", Zero, None, D, WholeDay, false}));

// The argument order is value, Before, After, both inclusive: 18:00 lies between an After of 16:48
// and a Before of 19:12, but not after 18:14:24. Zero leaves After unset, so D + 6h fails only the
// 04:48 Before.
TEST(DateTimeInRange, BothBoundsInclusive) {
  EXPECT_TRUE(DateTimeInRange(D + 6h, D + 6h, D + 6h));
  EXPECT_FALSE(DateTimeInRange(D + 6h, D + 4h + 48min, Zero));
  EXPECT_TRUE(DateTimeInRange(D + 18h, TimeOfDayAt(19h + 12min), TimeOfDayAt(16h + 48min)));  // time-of-day window
  EXPECT_FALSE(DateTimeInRange(D + 18h, TimeOfDayAt(19h + 12min), TimeOfDayAt(18h + 14min + 24s)));
}

// Each setup changes one criterion of the cleared criteria, so the same entry, a 5000-byte
// report.txt modified at D + 12h, is judged by that criterion alone.
TEST(SearchCriteria, EachPartCanReject) {
  TFindData Data;
  Data.Name = "report.txt";
  Data.Attributes = FILE_ATTRIBUTE_ARCHIVE;
  Data.Size = 5000;
  Data.LastWriteTime = FileTimeOfLocal(D + 12h);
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
  // A minimum equal to the size is accepted while a maximum one below rejects: size bounds are
  // inclusive.
  EXPECT_TRUE(Accepts([](TSearchCriteria& C) { C.Size().SetMin(5000); }));
  EXPECT_FALSE(Accepts([](TSearchCriteria& C) { C.TimeStamp().SetModifiedBefore(D - days{1}); }));
  // Adding *.txt to the filters rejects report.txt, so a name matching a filter is turned away.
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

  // Lists the folder, tests only the named entry and returns whether its stat ran; a name not in
  // the listing fails the test.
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
  // Default criteria accept the plain file and turn away the hidden file and the folder from the
  // listing alone.
  EXPECT_FALSE(StatRan("plain.txt", Defaults, true));
  EXPECT_FALSE(StatRan(".hidden", Defaults, false));
  EXPECT_FALSE(StatRan("sub", Defaults, false));
  EXPECT_FALSE(StatRan(
      "link", [](TSearchCriteria& C) { C.Attributes().SetReparsePoint(fsSet); }, true));
  EXPECT_FALSE(StatRan(
      "sub", [](TSearchCriteria& C) { C.Attributes().SetNormal(fsSet); }, false));
  // Reading content for a phrase needs no stat; WORLD finds world because the phrase ignores case
  // by default.
  EXPECT_FALSE(StatRan(
      "plain.txt", [](TSearchCriteria& C) { C.Content().SetPhrase("WORLD"); }, true));
  EXPECT_FALSE(StatRan(
      "link",
      [](TSearchCriteria& C) {
        C.Attributes().Clear();
        C.Content().SetPhrase("hello");  // a link is never opened for content
      },
      false));
  // The read-only flag, the size and the times need the stat.
  EXPECT_TRUE(StatRan(
      "plain.txt", [](TSearchCriteria& C) { C.Attributes().SetReadonly(fsUnset); }, true));
  EXPECT_TRUE(StatRan(
      "plain.txt", [](TSearchCriteria& C) { C.Size().SetMin(11); }, true));
  EXPECT_TRUE(StatRan(
      "plain.txt", [](TSearchCriteria& C) { C.TimeStamp().SetModifiedAfter(Zero + days{1}); }, true));
}

TEST(SearchCriteria, ReadonlyComesFromTheOwnerWriteBit) {
  TTempFolder Folder;
  const std::string File = Folder.Write("ro.txt", "x");
  // 0444 leaves no write bit, and the listing must then report read-only while keeping the archive
  // attribute.
  chmod(File.c_str(), 0444);
  TSearchCriteria Criteria;
  Criteria.Attributes().SetReadonly(fsSet);
  TDirListing Listing = TDirListing::Open(Folder.Path());
  ASSERT_EQ(Listing.Entries().size(), 1u);
  EXPECT_TRUE(Criteria.Matches(Folder.Path(), Listing.Entries()[0]));
  EXPECT_EQ(Listing.Entries()[0].FindData().Attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE),
            FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
}

// Fetch on a removed file returns false and leaves HasDetails false, while Location and Name stay
// as set.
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
  // The file is removed after the listing, so the entry exists but its stat, needed by the size
  // bound, fails.
  std::filesystem::remove(File);
  TSearchCriteria Criteria;
  Criteria.Size().SetMax(10);
  ASSERT_EQ(Listing.Entries().size(), 1u);
  EXPECT_FALSE(Criteria.Matches(Folder.Path(), Listing.Entries()[0]));
  EXPECT_TRUE(Listing.Entries()[0].StatFailed());
}

}  // namespace
