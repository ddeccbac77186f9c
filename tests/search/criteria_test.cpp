/*
 * Tests the search criteria in isolation from any walk: splitting of ";" lists, parsing of
 * location specs with their level and subfolder marks, the targets TFileCriteria builds and caches
 * from its settings, attribute status bitmasks, size bounds, content phrase encodings, name
 * filters and name masks. Several tests are table-driven through TestWithParam, with one PrintTo
 * per case struct so a failing row is named by its input. The TargetPaths tests call setters after
 * SetLocation and then GetTargetPaths, so targets reflect every setting made before they are read,
 * and the cache test checks which later changes drop them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "search/SearchCriteria.h"

using namespace zelk;

namespace {

// Flattens a target list to its folder strings so a whole list can be checked with one EXPECT_EQ.
std::vector<std::string> PathsOf(const TTargetPaths& Targets) {
  std::vector<std::string> Out;
  for (int I = 0; I < Targets.Count(); ++I) Out.push_back(Targets[I].Path);
  return Out;
}

TEST(SplitUnique, TrimsDropsEmptyAndCaseInsensitiveDuplicates) {
  // Pieces are trimmed and empty ones dropped: "*.txt; *.doc;;" gives two masks, not four.
  EXPECT_EQ(SplitUnique("*.txt; *.doc;;", ';'), (std::vector<std::string>{"*.txt", "*.doc"}));
  // " /A/ " trims to "/A/", which equals "/a/" without regard to case, so only the first spelling
  // survives.
  EXPECT_EQ(SplitUnique("/a/; /A/ ;/a/", ';'), (std::vector<std::string>{"/a/"}));
  EXPECT_EQ(SplitUnique(" \t;;  ", ';'), std::vector<std::string>{});
  // A later duplicate is dropped but the order of first appearances is kept: "b" stays ahead of
  // "a".
  EXPECT_EQ(SplitUnique("b;a;B", ';'), (std::vector<std::string>{"b", "a"}));
  // The third argument makes the comparison case-sensitive, so "B" is kept as a third piece.
  EXPECT_EQ(SplitUnique("b;a;B", ';', true), (std::vector<std::string>{"b", "a", "B"}));
}

// Expected result of one spec; the three fields after Path are the in/out values after the call.
struct TSpecCase {
  const char* Spec;
  const char* Path;
  bool Subfolders;
  uint16_t MinLevel;
  uint16_t MaxLevel;
};

// Gtest names each row by its spec in failure output.
void PrintTo(const TSpecCase& C, std::ostream* Os) { *Os << C.Spec; }

class ParsePathSpecTable : public testing::TestWithParam<TSpecCase> {};

// Starting values: Subfolders false, MinLevel 7, MaxLevel 9.
TEST_P(ParsePathSpecTable, Parses) {
  // Starting at 7 and 9 lets a row that expects 7 or 9 prove ParsePathSpec left that level
  // untouched.
  const TSpecCase& C = GetParam();
  bool Subfolders = false;
  uint16_t MinLevel = 7, MaxLevel = 9;
  EXPECT_EQ(ParsePathSpec(C.Spec, Subfolders, MinLevel, MaxLevel), C.Path);
  EXPECT_EQ(Subfolders, C.Subfolders);
  EXPECT_EQ(MinLevel, C.MinLevel);
  EXPECT_EQ(MaxLevel, C.MaxLevel);
}

// Traced rows: "3>/" sets the maximum to 3 and the minimum to 0; "x-5>" leaves the minimum at 7
// and sets the maximum to 5; "y>" sets the minimum to 0 and keeps 9; ">" alone only turns
// subfolders on; a number before "<" changes nothing; 70000 wraps in uint16_t to 4464; "." and
// ".." are resolved and doubled slashes removed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParsePathSpecTable,
    testing::Values(TSpecCase{"/data", "/data/", false, 7, 9}, TSpecCase{" /data/ ", "/data/", false, 7, 9},
                    TSpecCase{"2-4>/data", "/data/", true, 2, 4}, TSpecCase{"3>/", "/", true, 0, 3},
                    TSpecCase{"x-5>/d", "/d/", true, 7, 5}, TSpecCase{"y>/d", "/d/", true, 0, 9},
                    TSpecCase{">/d", "/d/", true, 7, 9}, TSpecCase{"<  /d", "/d/", false, 7, 9},
                    TSpecCase{"5<  /d", "/d/", false, 7, 9}, TSpecCase{"70000>/d", "/d/", true, 0, 70000 % 65536},
                    TSpecCase{"/a/./b/../c//", "/a/c/", false, 7, 9},
                    // Marks stand before the folder; later ones are part of its name.
                    TSpecCase{"/data/a>b", "/data/a>b/", false, 7, 9},
                    TSpecCase{"2>/data/x<y", "/data/x<y/", true, 0, 2},
                    TSpecCase{"</data/<in>", "/data/<in>/", false, 7, 9}));

// Relative specs are prefixed with the current directory, and "~/" with HOME; the HOME check runs
// only when HOME is an absolute path.
TEST(ParsePathSpec, RelativeAndHomePathsBecomeAbsolute) {
  bool Subfolders = true;
  uint16_t MinLevel = 0, MaxLevel = 0;
  const std::string Cwd = std::filesystem::current_path().string();
  // When the current directory is "/", the prefix is empty so the result is "/sub/" rather than
  // "//sub/".
  EXPECT_EQ(ParsePathSpec("sub", Subfolders, MinLevel, MaxLevel), (Cwd == "/" ? "" : Cwd) + "/sub/");
  const char* Home = std::getenv("HOME");
  if (Home != nullptr && Home[0] == '/') {
    const std::string Expected = std::filesystem::path(std::string(Home) + "/x").lexically_normal().string() + "/";
    EXPECT_EQ(ParsePathSpec("~/x", Subfolders, MinLevel, MaxLevel), Expected);
  }
}

TEST(TargetPaths, DuplicatesMergeAndLaterSpecOverrides) {
  TFileCriteria Files;
  // Three spellings of one folder, each trimmed and normalized, merge into a single target.
  Files.SetLocation("/c/; /c ;/c/./");
  EXPECT_EQ(PathsOf(Files.GetTargetPaths()), std::vector<std::string>{"/c/"});
  // POSIX paths differ by case: two folders, neither dropped.
  Files.SetLocation("/c/;/C/;/c/");
  EXPECT_EQ(PathsOf(Files.GetTargetPaths()), (std::vector<std::string>{"/c/", "/C/"}));

  Files.SetFileName("*.txt;a*");
  // Two specs for one folder: the marked one would set subfolders on, but the unmarked later one
  // takes the criteria's Subfolders and MaxLevel, set afterwards to false and 4.
  Files.SetLocation(">/c/;/c");
  Files.SetSubfolders(false);
  Files.SetMaxLevel(4);
  const TTargetPaths& Targets = Files.GetTargetPaths();
  ASSERT_EQ(Targets.Count(), 1);
  EXPECT_FALSE(Targets[0].Subfolders);  // the second spec uses the criteria's own values
  EXPECT_EQ(Targets[0].MaxLevel, 4);
  // Each of the two specs contributes the whole mask list, so the merged target holds both masks
  // twice.
  EXPECT_EQ(Targets[0].Masks, (std::vector<std::string>{"*.txt", "a*", "*.txt", "a*"}));
}

// With no location there is no target at all; with no file name the one target gets the mask
// "*.*".
TEST(TargetPaths, NoMaskMeansEverythingAndNoLocationNothing) {
  TFileCriteria Files;
  EXPECT_EQ(Files.GetTargetPaths().Count(), 0);
  Files.SetLocation("/tmp");
  ASSERT_EQ(Files.GetTargetPaths().Count(), 1);
  EXPECT_EQ(Files.GetTargetPaths()[0].Masks, std::vector<std::string>{"*.*"});
}

// HasTargetPaths reports whether targets built by GetTargetPaths are still held.
TEST(TargetPaths, CacheDroppedByEveryEffectiveChangeExceptFilters) {
  TFileCriteria Files;
  Files.SetLocation("/a");
  // Builds the targets, applies the change, and returns true when the change dropped them.
  const auto Rebuilt = [&Files](auto Change) {
    Files.GetTargetPaths();
    Change();
    return !Files.HasTargetPaths();
  };
  EXPECT_TRUE(Rebuilt([&] { Files.SetFileName("*.c"); }));
  EXPECT_TRUE(Rebuilt([&] { Files.SetLocation("/b"); }));
  EXPECT_TRUE(Rebuilt([&] { Files.SetSubfolders(false); }));
  EXPECT_TRUE(Rebuilt([&] { Files.SetMinLevel(2); }));
  EXPECT_TRUE(Rebuilt([&] { Files.SetMaxLevel(3); }));
  // Edits made through the Paths() list reference also drop the targets, as the setters do.
  EXPECT_TRUE(Rebuilt([&] { Files.Paths().Add(">*"); }));
  EXPECT_TRUE(Rebuilt([&] { Files.SetPaths(TStringList{"<x"}); }));
  // Setting a location equal to the current one keeps the targets.
  EXPECT_FALSE(Rebuilt([&] { Files.SetLocation("/b"); }));  // same value
  // Name filters do not feed target building, so editing them keeps the targets.
  EXPECT_FALSE(Rebuilt([&] { Files.Filters().Add("*.tmp"); }));
  EXPECT_TRUE(Rebuilt([&] { Files.Clear(); }));
}

// Status index N maps to bit 1 << (N - 1): index 2 is 0x2, index 6 (archive) 0x20, index 15
// (encrypted) 0x4000.
TEST(AttributesCriteria, DefaultsStatusAndClear) {
  TAttributesCriteria A;
  for (int Index = 1; Index <= 17; ++Index)
    EXPECT_EQ(A.GetStatus(Index), (Index == 2 || Index == 3 || Index == 5) ? fsUnset : fsIgnore) << Index;
  A.SetStatus(2, fsAnySet);
  EXPECT_EQ(A.AnySetBits(), 0x2u);
  // Moving index 2 to fsAnySet removes 0x2 from the unset mask, leaving 0x4 | 0x10 = 0x14.
  EXPECT_EQ(A.UnsetBits(), 0x14u);
  A.SetStatus(2, fsIgnore);
  // fsIgnore removes the bit from all four masks, not just the last one set.
  EXPECT_EQ((A.SetBits() | A.UnsetBits() | A.AnySetBits() | A.AnyUnsetBits()) & 0x2u, 0u);
  A.SetEncrypted(fsAnyUnset);
  EXPECT_EQ(A.AnyUnsetBits(), 0x4000u);
  EXPECT_EQ(A.Encrypted(), fsAnyUnset);
  A.Clear();
  for (int Index = 1; Index <= 17; ++Index) EXPECT_EQ(A.GetStatus(Index), fsIgnore) << Index;
}

// Statuses are (index, status) pairs applied in order after Clear.
struct TAttributeCase {
  const char* What;
  std::vector<std::pair<int, TFileAttributeStatus>> Statuses;
  uint32_t Attributes;
  bool Expected;
};

void PrintTo(const TAttributeCase& C, std::ostream* Os) { *Os << C.What; }

class AttributeTable : public testing::TestWithParam<TAttributeCase> {};

TEST_P(AttributeTable, Matches) {
  const TAttributeCase& C = GetParam();
  TAttributesCriteria A;
  // Clear first so the default unset statuses of indices 2, 3 and 5 do not decide any row.
  A.Clear();
  for (const auto& [Index, Status] : C.Statuses) A.SetStatus(Index, Status);
  EXPECT_EQ(A.Matches(C.Attributes), C.Expected) << C.What;
}

// fsSet needs the bit; fsUnset forbids it; fsAnySet needs at least one of its group; fsAnyUnset
// needs at least one of its group clear, so 0x3 fails while 0x1 passes. With every index ignored,
// any attribute value matches.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttributeTable,
    testing::Values(TAttributeCase{"archive required, missing", {{6, fsSet}}, 0x0, false},
                    TAttributeCase{"archive required, present", {{6, fsSet}}, 0x21, true},
                    TAttributeCase{"hidden or system, neither", {{2, fsAnySet}, {3, fsAnySet}}, 0x20, false},
                    TAttributeCase{"hidden or system, hidden", {{2, fsAnySet}, {3, fsAnySet}}, 0x2, true},
                    TAttributeCase{"not hidden, hidden", {{2, fsUnset}}, 0x22, false},
                    TAttributeCase{"not hidden, plain", {{2, fsUnset}}, 0x20, true},
                    TAttributeCase{"not both readonly and hidden", {{1, fsAnyUnset}, {2, fsAnyUnset}}, 0x3, false},
                    TAttributeCase{"not both readonly and hidden, one", {{1, fsAnyUnset}, {2, fsAnyUnset}}, 0x1, true},
                    TAttributeCase{"ignore all", {}, 0xFFFFFFFF, true},
                    TAttributeCase{"ignore all, nothing", {}, 0x0, true}));

// Both bounds are inclusive and zero means that bound is off, so a cleared minimum lets size 0
// pass again under a maximum of 2048.
TEST(SizeCriteria, InclusiveBoundsAndZeroMeansNone) {
  TSizeCriteria S;
  EXPECT_TRUE(S.Matches(0));
  EXPECT_TRUE(S.Matches(1LL << 40));
  S.SetMin(1024);
  EXPECT_FALSE(S.Matches(1023));
  EXPECT_TRUE(S.Matches(1024));
  S.SetMin(0);
  S.SetMax(2048);
  EXPECT_TRUE(S.Matches(2048));
  EXPECT_FALSE(S.Matches(2049));
  EXPECT_TRUE(S.Matches(0));
}

// Assign from another criteria class throws EConvertError naming both classes and leaves the
// target unchanged; a null source throws too.
TEST(Persistent, AssignFromAnotherClassRaisesAndCopiesNothing) {
  TFileCriteria Files;
  Files.SetFileName("*.txt");
  TSizeCriteria Size;
  Size.SetMin(5);
  try {
    Files.Assign(&Size);
    FAIL() << "no error";
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.what(), "Cannot assign a TSizeCriteria to a TFileCriteria");
  }
  EXPECT_EQ(Files.FileName(), "*.txt");
  EXPECT_THROW(Size.Assign(nullptr), EConvertError);
  EXPECT_EQ(Size.Min(), 5);
}

TEST(SearchCriteria, AssignCopiesEveryPartAndClearResetsThem) {
  TSearchCriteria Source;
  Source.Files().SetFileName("*.cpp");
  Source.Files().SetLocation("/src");
  Source.Files().Paths().Add("<*/build/");
  Source.Files().Filters().Add("*.o");
  Source.Files().SetSubfolders(false);
  Source.Files().SetMinLevel(2);
  Source.Files().SetMaxLevel(5);
  Source.Attributes().SetArchive(fsSet);
  Source.TimeStamp().SetModifiedAfter(std::chrono::local_days{std::chrono::year{2023} / 3 / 15} + std::chrono::hours{12});
  Source.Size().SetMax(100);
  Source.Content().SetPhrase("needle");
  Source.Content().SetOptions(csoWholeWord);

  TSearchCriteria Copy;
  Copy.Assign(&Source);
  EXPECT_EQ(Copy.Files().FileName(), "*.cpp");
  EXPECT_EQ(Copy.Files().Location(), "/src");
  EXPECT_EQ(Copy.Files().Paths(), (TStringList{"<*/build/"}));
  EXPECT_EQ(Copy.Files().Filters(), (TStringList{"*.o"}));
  EXPECT_FALSE(Copy.Files().Subfolders());
  EXPECT_EQ(Copy.Files().MinLevel(), 2);
  EXPECT_EQ(Copy.Files().MaxLevel(), 5);
  // 0x20 is the archive bit set by SetArchive.
  EXPECT_EQ(Copy.Attributes().SetBits(), 0x20u);
  // Source was never cleared, so its default unset indices 2, 3 and 5 (0x2 | 0x4 | 0x10 = 0x16)
  // are copied as well.
  EXPECT_EQ(Copy.Attributes().UnsetBits(), 0x16u);
  EXPECT_TRUE(Copy.TimeStamp().ModifiedAfter() ==
              std::chrono::local_days{std::chrono::year{2023} / 3 / 15} + std::chrono::hours{12});
  EXPECT_EQ(Copy.Size().Max(), 100);
  EXPECT_EQ(Copy.Content().Phrase(), "needle");
  // The encoded variants come with the phrase, not only the phrase text.
  EXPECT_EQ(Copy.Content().Variants().Wide, u"needle");
  EXPECT_EQ(Copy.Content().Options(), csoWholeWord);

  // The copy is independent of its source.
  Source.Files().Paths().Add(">x");
  // The copy still has one folder filter after the source gains a second, so the lists are not
  // shared.
  EXPECT_EQ(Copy.Files().Paths().Count(), 1);

  // Clear leaves subfolders on and every attribute ignored, unlike a fresh criteria, which has
  // three unset statuses.
  Copy.Clear();
  EXPECT_EQ(Copy.Files().FileName(), "");
  EXPECT_TRUE(Copy.Files().Paths().IsEmpty());
  EXPECT_TRUE(Copy.Files().Filters().IsEmpty());
  EXPECT_TRUE(Copy.Files().Subfolders());
  EXPECT_EQ(Copy.Attributes().RelevantBits(), 0u);
  EXPECT_FALSE(Copy.TimeStamp().IsActive());
  EXPECT_FALSE(Copy.Size().IsActive());
  EXPECT_EQ(Copy.Content().Phrase(), "");
  EXPECT_EQ(Copy.Content().Options(), 0);
  EXPECT_TRUE(Copy.Content().Variants().Utf8.empty());
}

// Each variant holds the phrase in one encoding: narrow, UTF-16, UTF-8 and the legacy code page.
TEST(ContentCriteria, VariantsFollowThePhrase) {
  TContentCriteria C;
  C.SetPhrase("中文 Abc");
  EXPECT_EQ(C.Variants().Ansi, "中文 Abc");
  EXPECT_EQ(C.Variants().Wide, u"中文 Abc");
  EXPECT_EQ(C.Variants().Utf8, "中文 Abc");
  EXPECT_EQ(C.Variants().Legacy, "\xD6\xD0\xCE\xC4 Abc");  // GB18030
  C.SetPhrase("ascii");
  EXPECT_EQ(C.Variants().Legacy, "");  // the same bytes: searched once
  C.SetPhrase("");
  // An empty phrase empties every variant.
  EXPECT_TRUE(C.Variants().Ansi.empty() && C.Variants().Wide.empty() && C.Variants().Utf8.empty());
}

TEST(ContentCriteria, LegacyCodePageIsASetting) {
  // The remaining expectations rely on this default, so the test stops if it differs.
  ASSERT_EQ(DefaultLegacyCodePage(), "GB18030");
  EXPECT_EQ(PrepareVariants("中文").LegacyCodePage, "GB18030");
  // An empty code page name turns the legacy variant off.
  EXPECT_EQ(PrepareVariants("中文", "").Legacy, "");
  EXPECT_EQ(PrepareVariants("中文", "BIG5").Legacy, "\xA4\xA4\xA4\xE5");
  // An unknown code page gives an empty legacy variant rather than an error.
  EXPECT_EQ(PrepareVariants("中文", "NO-SUCH-CODE-PAGE").Legacy, "");
  // The criteria rebuild their variants when the code page changes, and
  // copies keep it (and the read options) with the phrase.
  TContentCriteria C;
  C.SetPhrase("中文");
  // Changing the code page after the phrase re-encodes the legacy variant at once.
  C.SetLegacyCodePage("BIG5");
  EXPECT_EQ(C.Variants().Legacy, "\xA4\xA4\xA4\xE5");
  C.SetReadOptions({.BlockSize = 7, .ReadWindow = 64});
  TContentCriteria Copy;
  Copy.Assign(&C);
  EXPECT_EQ(Copy.LegacyCodePage(), "BIG5");
  EXPECT_EQ(Copy.Variants().Legacy, "\xA4\xA4\xA4\xE5");
  EXPECT_EQ(Copy.ReadOptions(), (TContentReadOptions{.BlockSize = 7, .ReadWindow = 64}));
  Copy.Clear();
  EXPECT_EQ(Copy.LegacyCodePage(), "BIG5");  // a setting, not a criterion
  C.SetLegacyCodePage("");
  // Clearing the code page on the criteria also clears the legacy variant already built.
  EXPECT_EQ(C.Variants().Legacy, "");
}

// Filters are added in order to one criteria; Expected is whether Name passes them.
struct TFilterCase {
  std::vector<std::string> Filters;
  const char* Name;
  bool Expected;
};

void PrintTo(const TFilterCase& C, std::ostream* Os) {
  for (const std::string& F : C.Filters) *Os << F << ' ';
  *Os << "on " << C.Name;
}

class FilterTable : public testing::TestWithParam<TFilterCase> {};

TEST_P(FilterTable, Passes) {
  const TFilterCase& C = GetParam();
  TFileCriteria Files;
  for (const std::string& F : C.Filters) Files.Filters().Add(F);
  // The folder argument is the same for every row, so only the name decides.
  EXPECT_EQ(Files.PassesFilters("/any/", C.Name), C.Expected) << C.Name;
}

// In these rows a matching unmarked or "<" pattern rejects the name, while a matching ">" pattern
// placed first keeps it despite a later "*"; matching ignores case, and "*." matches only names
// without a dot.
INSTANTIATE_TEST_SUITE_P(Cases, FilterTable,
                         testing::Values(TFilterCase{{"*.tmp"}, "a.tmp", false}, TFilterCase{{"*.tmp"}, "a.txt", true},
                                         TFilterCase{{">keep.tmp", "*.tmp"}, "keep.tmp", true},
                                         TFilterCase{{">keep.tmp", "*.tmp"}, "x.tmp", false},
                                         TFilterCase{{"*."}, "README", false}, TFilterCase{{"*."}, "README.txt", true},
                                         TFilterCase{{">*.txt"}, "a.doc", true}, TFilterCase{{"<*.*"}, "README", false},
                                         TFilterCase{{"<*.*"}, "a.b", false}, TFilterCase{{}, "anything", true},
                                         // A name without "." is also tried as it is.
                                         TFilterCase{{"Makefile"}, "Makefile", false},
                                         TFilterCase{{"makefile"}, "Makefile", false},
                                         TFilterCase{{">Makefile", "*"}, "Makefile", true},
                                         TFilterCase{{">Makefile", "*"}, "Makefile.am", false},
                                         TFilterCase{{"Make*e"}, "Makefile", false},
                                         TFilterCase{{"Makefile"}, "Makefile.in", true}));

struct TNameTextCase {
  const char* Text;
  bool Exact;
  const char* FileName;
};

void PrintTo(const TNameTextCase& C, std::ostream* Os) { *Os << '"' << C.Text << '"' << (C.Exact ? " exact" : ""); }

class NameTextTable : public testing::TestWithParam<TNameTextCase> {};

// Without Exact each trimmed piece is wrapped in "*" as it stands, so "*.txt" becomes "**.txt*";
// pieces repeated without regard to case are dropped, and empty or blank text yields "**". With
// Exact the text is returned unchanged.
TEST_P(NameTextTable, EachPatternIsWrapped) {
  const TNameTextCase& C = GetParam();
  EXPECT_EQ(NameMasksOfText(C.Text, C.Exact), C.FileName);
}

INSTANTIATE_TEST_SUITE_P(Cases, NameTextTable,
                         testing::Values(TNameTextCase{"hidden;c.t", false, "*hidden*;*c.t*"},
                                         TNameTextCase{" a ; ;b;A", false, "*a*;*b*"},
                                         TNameTextCase{"*.txt", false, "**.txt*"},
                                         TNameTextCase{"报告;表", false, "*报告*;*表*"}, TNameTextCase{"", false, "**"},
                                         TNameTextCase{" ; ", false, "**"},
                                         TNameTextCase{"hidden;c.t", true, "hidden;c.t"}));

// Unlike the marked and unmarked pair of specs in DuplicatesMergeAndLaterSpecOverrides, specs that
// differ only in spelling keep each mask once.
TEST(TargetPaths, TheSameFolderWrittenAnotherWayIsOneTargetWithItsMasksOnce) {
  TFileCriteria Files;
  Files.SetFileName("*.c;*.h");
  const std::vector<std::string> Masks{"*.c", "*.h"};
  for (const char* Location :
       {"/d/g1;/d/g1/", "/d/g1;/d/./g1", "/d/g1;/d//g1//", "/d/g1/;/d/g1/x/..", "<//d/g1;</d/g1"}) {
    Files.SetLocation(Location);
    const TTargetPaths& Targets = Files.GetTargetPaths();
    ASSERT_EQ(Targets.Count(), 1) << Location;
    EXPECT_EQ(Targets[0].Path, "/d/g1/") << Location;
    EXPECT_EQ(Targets[0].Masks, Masks) << Location;
  }
  const std::string Cwd = std::filesystem::current_path().string();
  // The absolute current directory, "." and "./" all resolve to one folder, giving one target.
  Files.SetLocation(Cwd + ";.;./;" + Cwd + "/");
  ASSERT_EQ(Files.GetTargetPaths().Count(), 1);
  EXPECT_EQ(Files.GetTargetPaths()[0].Masks, Masks);
}

}  // namespace
