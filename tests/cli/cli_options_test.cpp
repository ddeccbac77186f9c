// zelkfind's command line: values, errors, and criteria built from options.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/CliOptions.h"
#include "cli/CriteriaBuilder.h"
#include "cli/MatchPrinter.h"
#include "platform/FileTime.h"

namespace zelk::cli {
namespace {

TParseResult Parse(std::vector<std::string> Args) { return ParseCommandLine(Args); }

TEST(CliOptions, Sizes) {
  const std::pair<const char*, std::optional<int64_t>> Cases[] = {{"0", 0},
                                                                  {"1500", 1500},
                                                                  {"4K", 4096},
                                                                  {"4kb", 4096},
                                                                  {"2M", 2 << 20},
                                                                  {"3G", 3LL << 30},
                                                                  {"1 KiB", 1024},
                                                                  {"1T", 1LL << 40},
                                                                  {"", std::nullopt},
                                                                  {"-1", std::nullopt},
                                                                  {"12Q", std::nullopt},
                                                                  {"K", std::nullopt},
                                                                  {"99999999999999999999", std::nullopt},
                                                                  {"9000000T", std::nullopt}};
  for (const auto& [Text, Expected] : Cases) EXPECT_EQ(ParseSize(Text), Expected) << Text;
}

TEST(CliOptions, DatesAndRanges) {
  using namespace std::chrono;
  const TLocalTime Day = local_days{2024y / 3 / 5};
  using K = TTimeBoundKind;
  EXPECT_EQ(ParseDateTime("2024-03-05"), (TTimeBound{Day, K::WholeDay}));
  EXPECT_EQ(ParseDateTime("2024-03-05 12:30")->Value, Day + 12h + 30min);
  EXPECT_EQ(ParseDateTime("2024-03-05T06:00:30")->Value, Day + 6h + 30s);
  EXPECT_EQ(ParseDateTime("2024-03-05 12:30")->Kind, K::Instant);
  EXPECT_EQ(ParseDateTime("18:00")->Value, LocalTimeZero + 18h);
  EXPECT_EQ(ParseDateTime("18:00")->Kind, K::TimeOfDay);
  // Midnight keeps its meaning: an instant with a date, a time of day without.
  EXPECT_EQ(ParseDateTime("2024-03-05 00:00"), (TTimeBound{Day, K::Instant}));
  EXPECT_EQ(ParseDateTime("00:00"), (TTimeBound{LocalTimeZero, K::TimeOfDay}));
  for (const char* Bad : {"2024-02-30", "2023-13-01", "24-03-05", "2024-03-05 25:00", "noon", "12", "1899-12-30"})
    EXPECT_EQ(ParseDateTime(Bad), std::nullopt) << Bad;
  EXPECT_EQ(ParseDateTime("2024-02-29").has_value(), true);

  const auto Whole = ParseDateRange("2024-03-05");
  ASSERT_TRUE(Whole);
  EXPECT_EQ(Whole->After, (TTimeBound{Day, K::WholeDay}));
  EXPECT_EQ(Whole->Before, (TTimeBound{Day, K::WholeDay}));
  const auto Open = ParseDateRange("2024-03-05..");
  ASSERT_TRUE(Open);
  EXPECT_EQ(Open->After, (TTimeBound{Day, K::WholeDay}));
  EXPECT_EQ(Open->Before, TTimeBound{});
  const auto Upto = ParseDateRange("..2024-03-05");
  ASSERT_TRUE(Upto);
  EXPECT_EQ(Upto->After, TTimeBound{});
  EXPECT_EQ(Upto->Before, (TTimeBound{Day, K::WholeDay}));
  const auto UptoMidnight = ParseDateRange("..00:00");
  ASSERT_TRUE(UptoMidnight);
  EXPECT_EQ(UptoMidnight->Before, (TTimeBound{LocalTimeZero, K::TimeOfDay}));
  EXPECT_FALSE(ParseDateRange(".."));
  EXPECT_FALSE(ParseDateRange("2024-03-05..x"));
}

TEST(CliOptions, FormsOfOptions) {
  const auto R = Parse({"-p",
                        "/a",
                        "--paths=/b",
                        "-p/c",
                        "-0l",
                        "-c",
                        "needle",
                        "--case",
                        "-w",
                        "--exact",
                        "--no-subfolders",
                        "--min-size",
                        "1K",
                        "--max-size=2K",
                        "--hidden",
                        "no",
                        "--archive=yes",
                        "--filter",
                        "<*.o",
                        "--path-filter",
                        ">*/src/*",
                        "--max-level",
                        "3",
                        "--",
                        "-pattern"});
  ASSERT_EQ(R.Error, "");
  const TCliOptions& O = R.Options;
  EXPECT_EQ(O.Location, "/a;/b;/c");
  EXPECT_TRUE(O.NulSeparated);
  EXPECT_TRUE(O.Details);
  EXPECT_EQ(O.Phrase, "needle");
  EXPECT_TRUE(O.CaseSensitive && O.WholeWord && O.Exact);
  EXPECT_FALSE(O.Subfolders);
  EXPECT_EQ(O.MinSize, 1024);
  EXPECT_EQ(O.MaxSize, 2048);
  EXPECT_EQ(O.Hidden, TAttributeChoice::Unset);
  EXPECT_EQ(O.Archive, TAttributeChoice::Set);
  EXPECT_THAT(O.NameFilters, ::testing::ElementsAre("<*.o"));
  EXPECT_THAT(O.PathFilters, ::testing::ElementsAre(">*/src/*"));
  EXPECT_EQ(O.MaxLevel, 3u);
  EXPECT_EQ(O.Pattern, "-pattern");
}

TEST(CliOptions, AnswersFromTheIndex) {
  const auto R = Parse({"--from-index", "--index", "/x/names.zelkidx", "-p", "/a"});
  ASSERT_EQ(R.Error, "");
  EXPECT_TRUE(R.Options.FromIndex);
  EXPECT_EQ(R.Options.IndexFile, "/x/names.zelkidx");
  EXPECT_FALSE(Parse({"-p", "/a"}).Options.FromIndex);
  EXPECT_EQ(Parse({"-p", "/a"}).Options.IndexFile, "");
  EXPECT_EQ(Parse({"--index"}).Error, "--index needs a value");
  EXPECT_EQ(Parse({"--index="}).Error, "invalid index file for --index: ''");
  EXPECT_EQ(Parse({"--from-index=yes"}).Error, "--from-index takes no value");
  EXPECT_EQ(Parse({"--from"}).Error, "unknown option --from");
}

TEST(CliOptions, ErrorsNameTheProblem) {
  const std::pair<std::vector<std::string>, const char*> Cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"-x"}, "unknown option -x"},
      {{"-p"}, "-p needs a value"},
      {{"--min-size", "lots"}, "invalid size for --min-size: 'lots'"},
      {{"--modified", "yesterday"}, "invalid date range for --modified: 'yesterday'"},
      {{"--hidden", "maybe"}, "invalid choice (yes, no or any) for --hidden: 'maybe'"},
      {{"--path-filter", "*/src/*"}, "invalid folder filter (it begins with '>' or '<') for --path-filter: '*/src/*'"},
      {{"--max-level", "70000"}, "invalid level (0 to 65535) for --max-level: '70000'"},
      {{"--case=yes"}, "--case takes no value"},
      {{"one", "two"}, "more than one pattern given: 'one' and 'two' (use -p to name folders)"},
      {{"--min-size", "2K", "--max-size", "1K"}, "--min-size is larger than --max-size"},
      {{"--modified", "2024-03-06..2024-03-05"}, "--modified range ends before it begins: '2024-03-06..2024-03-05'"},
      {{"--created", "2024-03-05 10:00..2024-03-05 09:59:59"},
       "--created range ends before it begins: '2024-03-05 10:00..2024-03-05 09:59:59'"},
      {{"--accessed=22:00..06:00"}, "--accessed range ends before it begins: '22:00..06:00'"},
  };
  for (const auto& [Args, Message] : Cases) EXPECT_EQ(Parse(Args).Error, Message);
}

// How arguments are taken apart: what is an option, what a value, what the
// pattern, and which message the first fault gives.
TEST(CliOptions, ArgumentsAreTakenApartInOrder) {
  struct TCase {
    std::vector<std::string> Args;
    const char* Error;
    const char* Pattern = "";
    const char* Location = "";
    const char* Phrase = "";
  };
  const TCase Cases[] = {
      {{"--cont", "x"}, "unknown option --cont"},  // no abbreviations
      {{"--pat=/x"}, "unknown option --pat"},
      {{"---x"}, "unknown option ---x"},
      {{"--=x"}, "unknown option --"},
      {{"--frob=1"}, "unknown option --frob"},
      {{"--contains"}, "--contains needs a value"},
      {{"-j"}, "-j needs a value"},
      {{"-0p"}, "-p needs a value"},
      {{"--case="}, "--case takes no value"},
      {{"--help=no"}, "--help takes no value"},
      {{"-0z"}, "unknown option -z"},
      {{"-0-"}, "unknown option --"},
      {{"-:"}, "unknown option -:"},
      {{"-?"}, "unknown option -?"},
      {{"-W", "x"}, "unknown option -W"},
      {{"-\xC3\xA9"}, "unknown option -\xC3"},
      {{"-x", "--frob"}, "unknown option -x"},  // the first fault counts
      {{"a", "--frob", "b"}, "unknown option --frob"},
      {{"a", "--", "b"}, "more than one pattern given: 'a' and 'b' (use -p to name folders)"},
      {{"a", "-", "--frob"}, "more than one pattern given: 'a' and '-' (use -p to name folders)"},
      {{"--format", "xml"}, "invalid format (plain or csv) for --format: 'xml'"},
      {{"--format=CSV", "-0"}, "--format csv cannot be combined with -0 (CSV quotes names with line breaks)"},
      {{"-j", "2000"}, "invalid number of threads (0 for every processor, up to 1024) for -j: '2000'"},
      {{"--threads=x"}, "invalid number of threads (0 for every processor, up to 1024) for --threads: 'x'"},
      {{"--min-level", "3", "--max-level", "2"}, "--min-level is larger than --max-level"},
      {{"--filter="}, "invalid name filter for --filter: ''"},
      {{"--path-filter", ">"}, "invalid folder filter (it begins with '>' or '<') for --path-filter: '>'"},
      {{"--modified", "1800-01-01"}, "--modified: dates before 1899-12-31 are not supported: '1800-01-01'"},
      {{"--system", "perhaps"}, "invalid choice (yes, no or any) for --system: 'perhaps'"},
      {{"--temporary=set", "--archive", "ANY", "--hidden=n", "--system", "Y"}, ""},
      {{"-"}, "", "-"},
      {{""}, "", ""},
      {{"--", "--"}, "", "--"},
      {{"--", "-x"}, "", "-x"},
      {{"-c", "--case"}, "", "", "", "--case"},  // a value may begin with a dash
      {{"--contains", "-x", "p"}, "", "p", "", "-x"},
      {{"--contains="}, ""},
      {{"-cneedle", "-pq"}, "", "", "q", "needle"},
      {{"-j4", "-p/x", "*.c"}, "", "*.c", "/x"},
      {{"-lq0hen", "--word", "--null", "--details", "--quiet", "--lines", "--version"}, ""},
      {{"x", "--paths", "/a", "--paths=/b"}, "", "x", "/a;/b"},
  };
  for (const TCase& Case : Cases) {
    std::string Shown;
    for (const std::string& Arg : Case.Args) Shown += "[" + Arg + "] ";
    const TParseResult R = Parse(Case.Args);
    EXPECT_EQ(R.Error, Case.Error) << Shown;
    if (*Case.Error) continue;
    EXPECT_EQ(R.Options.Pattern, Case.Pattern) << Shown;
    EXPECT_EQ(R.Options.Location, Case.Location) << Shown;
    EXPECT_EQ(R.Options.Phrase, Case.Phrase) << Shown;
  }
  // The flags of the grouped case all took effect.
  const TCliOptions O = Parse({"-lq0hen", "-w", "--lines", "--version", "--case", "-j", "3"}).Options;
  EXPECT_TRUE(O.Details && O.Quiet && O.NulSeparated && O.ShowHelp && O.Exact && !O.Subfolders && O.WholeWord &&
              O.Lines && O.ShowVersion && O.CaseSensitive);
  EXPECT_EQ(O.Threads, 3u);
}

TEST(CliOptions, CriteriaAreClearedThenFilledLikeTheWindowDoes) {
  using namespace std::chrono;
  TSearchCriteria Criteria;  // a new object leaves out hidden entries and directories
  auto R = Parse({"report", "-p", "/tmp", "--modified", "2024-03-05..", "--system", "no"});
  ASSERT_EQ(R.Error, "");
  FillCriteria(R.Options, Criteria);
  EXPECT_EQ(Criteria.Files().FileName(), "*report*");
  EXPECT_EQ(Criteria.Files().Location(), "/tmp");
  EXPECT_EQ(Criteria.Attributes().Hidden(), fsIgnore);
  EXPECT_EQ(Criteria.Attributes().Directory(), fsIgnore);
  EXPECT_EQ(Criteria.Attributes().System(), fsUnset);
  EXPECT_EQ(Criteria.TimeStamp().ModifiedAfter(), TLocalTime{local_days{2024y / 3 / 5}});
  EXPECT_EQ(Criteria.TimeStamp().ModifiedBefore(), LocalTimeZero);

  R = Parse({"hidden;c.t", "--modified", "2024-03-05 00:00..", "--accessed", "..00:00"});
  FillCriteria(R.Options, Criteria);
  EXPECT_EQ(Criteria.Files().FileName(), "*hidden*;*c.t*");
  EXPECT_EQ(Criteria.TimeStamp().ModifiedAfter(), TLocalTime{local_days{2024y / 3 / 5}});
  EXPECT_EQ(Criteria.TimeStamp().ModifiedAfterKind(), TTimeBoundKind::Instant);
  EXPECT_EQ(Criteria.TimeStamp().AccessedBeforeKind(), TTimeBoundKind::TimeOfDay);
  EXPECT_EQ(Criteria.TimeStamp().AccessedAfterKind(), TTimeBoundKind::None);

  R = Parse({"--exact", "*.c;*.h", "-c", "x", "-w"});
  FillCriteria(R.Options, Criteria);
  EXPECT_EQ(Criteria.Files().FileName(), "*.c;*.h");
  EXPECT_EQ(Criteria.Files().Location(), ".");
  EXPECT_EQ(Criteria.Content().Options(), csoWholeWord);
  EXPECT_EQ(Criteria.TimeStamp().ModifiedAfter(), LocalTimeZero);  // cleared again
}

TEST(CliOutput, DetailsFields) {
  EXPECT_EQ(AttributeLetters(0x1 | 0x20), "R---A-------");
  EXPECT_EQ(AttributeLetters(0x2 | 0x10 | 0x400 | 0x4000), "-H-D-----L-E");
  using namespace std::chrono;
  EXPECT_EQ(FormatDateTime(local_days{2024y / 3 / 5} + 13h + 4min + 5s), "2024-03-05 13:04:05");
  // Cut to the second, as ls does: 23:59:59.7 stays on its day.
  EXPECT_EQ(FormatDateTime(local_days{2000y / 2 / 29} + days{1} - 9ms), "2000-02-29 23:59:59");
  EXPECT_EQ(FormatDateTime(local_days{2023y / 12 / 31} + 23h + 59min + 59s + 700ms), "2023-12-31 23:59:59");
  EXPECT_EQ(FormatDateTime(local_days{2024y / 3 / 5} + 6h + 30min), "2024-03-05 06:30:00");
}

TEST(CliOutput, AnEntryThatCouldNotBeExaminedHasQuestionMarks) {
  TFileDetails Match;
  Match.Location = "/d/";
  Match.Name = "gone";
  Match.Size = 12;
  Match.ModifiedTime = std::chrono::local_days{std::chrono::year{2024} / 3 / 5};
  Match.Attributes = 0x20;
  EXPECT_EQ(FormatMatch(Match, false, true), "12\t2024-03-05 00:00:00\t----A-------\t/d/gone\n");
  EXPECT_EQ(FormatMatch(Match, true, false), std::string("/d/gone") + '\0');
  Match.HasDetails = false;
  Match.Size = 0;
  Match.ModifiedTime = UnknownLocalTime;
  EXPECT_EQ(FormatMatch(Match, false, true), "?\t?\t?\t/d/gone\n");
}

}  // namespace
}  // namespace zelk::cli
