#include <gtest/gtest.h>

#include <sys/stat.h>


#include "SearchCriteria.h"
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
  EXPECT_FALSE(StatRan("link", [](TSearchCriteria& C) { C.Attributes().SetReparsePoint(fsSet); }, true));
  EXPECT_FALSE(StatRan("sub", [](TSearchCriteria& C) { C.Attributes().SetNormal(fsSet); }, false));
  EXPECT_FALSE(StatRan("plain.txt", [](TSearchCriteria& C) { C.Content().SetPhrase("WORLD"); }, true));
  EXPECT_FALSE(StatRan("link", [](TSearchCriteria& C) {
    C.Attributes().Clear();
    C.Content().SetPhrase("hello");  // a link is never opened for content
  }, false));
  EXPECT_TRUE(StatRan("plain.txt", [](TSearchCriteria& C) { C.Attributes().SetReadonly(fsUnset); }, true));
  EXPECT_TRUE(StatRan("plain.txt", [](TSearchCriteria& C) { C.Size().SetMin(11); }, true));
  EXPECT_TRUE(StatRan("plain.txt", [](TSearchCriteria& C) { C.TimeStamp().SetModifiedAfter(1); }, true));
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
