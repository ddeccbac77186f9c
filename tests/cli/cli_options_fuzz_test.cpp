// Generated command lines for zelkfind's option reader: thousands of
// deterministic mutations of real command lines. Every one is read or gives
// one of zelkfind's messages, and reading it again, after any other command
// line, gives the same result (the reader keeps no state between calls).

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "cli/CliOptions.h"
#include "support/FuzzMutations.h"

namespace zelk::cli {
namespace {

const std::vector<std::vector<std::string>> kSamples = {
    {"*.txt", "-p", "/tmp;/var>2", "-c", "needle", "--case", "-w"},
    {"-0l", "--exact", "a*.c", "--paths=/x", "--min-size", "1K", "--max-size=2M", "--hidden", "no"},
    {"--modified", "2024-03-05..2024-03-06 12:00", "--created=..00:00", "--accessed", "2024-01-01", "-j4", "x"},
    {"--format", "csv", "--filter", "<*.o", "--path-filter", ">*/src/*", "--min-level", "1", "--max-level=3"},
    {"-q", "-n", "--lines", "-cword", "--archive=any", "--system", "yes", "--temporary", "n", "--", "-pattern"},
};

const std::vector<std::string> kTokens = {
    "-",          "--",           "=",         "-p",        "-c",       "-j",          "-0",         "-l",
    "--paths",    "--contains=",  "--case",    "--word",    "--exact",  "--null",      "--details",  "--help",
    "--version",  "--threads",    "--format=", "--min-level", "--max-size", "--modified", "--archive", "--filter",
    "..",         ">",            "<",         "2024-02-29", "23:59:60", "1899-12-30", "65536",      "1024",
    "csv",        "plain",        "yes",       "\xE6\x96\x87", "\xFF",   ";",           ":",          "?"};

// The forms of zelkfind's messages: a beginning and an end around the option
// and the value it names.
const std::pair<std::string_view, std::string_view> kMessages[] = {
    {"unknown option -", ""},
    {"-", " needs a value"},
    {"--", " takes no value"},
    {"invalid ", "'"},
    {"more than one pattern given: '", "' (use -p to name folders)"},
    {"--min-size is larger than --max-size", ""},
    {"--min-level is larger than --max-level", ""},
    {"--format csv cannot be combined with -0 (CSV quotes names with line breaks)", ""},
    {"--modified range ends before it begins: '", "'"},
    {"--created range ends before it begins: '", "'"},
    {"--accessed range ends before it begins: '", "'"},
    {"--modified: dates before 1899-12-31 are not supported: '", "'"},
    {"--created: dates before 1899-12-31 are not supported: '", "'"},
    {"--accessed: dates before 1899-12-31 are not supported: '", "'"},
    {"invalid level mark in -", " (N> or MIN-MAX> with levels from 0 to 65535)"},
    {"invalid mark in -", ": nothing may stand before '<'"},
    {"level range ends before it begins in -", "'"},
    {"no folder given to -", "'"},
};

bool IsKnownMessage(std::string_view Error) {
  for (const auto& [Begin, End] : kMessages)
    if (Error.size() >= Begin.size() + End.size() && Error.starts_with(Begin) && Error.ends_with(End)) return true;
  return false;
}

std::vector<std::string> Mutated(zelk::fuzz::TMutator& Mutator, std::vector<std::string> Args) {
  const size_t Count = 1 + Mutator.Below(4);
  for (size_t I = 0; I < Count; ++I) {
    const size_t At = Mutator.Below(Args.size() + 1);
    switch (Mutator.Below(5)) {
      case 0:
        if (At < Args.size()) Args.erase(Args.begin() + static_cast<std::ptrdiff_t>(At));
        break;
      case 1: Args.insert(Args.begin() + static_cast<std::ptrdiff_t>(At), Mutator.AnyToken()); break;
      case 2:
        if (At < Args.size()) Args[At] = Mutator.Mutate(Args[At]);
        break;
      case 3:
        if (At < Args.size()) Args[At] += Mutator.AnyToken();
        break;
      case 4:
        if (At + 1 < Args.size()) std::swap(Args[At], Args[At + 1]);
        break;
    }
  }
  // A command line carries C strings: an argument ends at a NUL byte.
  for (std::string& Arg : Args) Arg.resize(std::min(Arg.size(), Arg.find('\0')));
  return Args;
}

// What a reading gave, in one comparable text.
std::string Summary(const TParseResult& R) {
  const TCliOptions& O = R.Options;
  std::string Text = R.Error + "|" + O.Pattern + "|" + O.Location + "|" + O.Phrase + "|";
  for (const bool Flag : {O.Exact, O.CaseSensitive, O.WholeWord, O.Subfolders, O.NulSeparated, O.Details, O.Lines,
                          O.Quiet, O.ShowHelp, O.ShowVersion})
    Text += Flag ? '1' : '0';
  Text += "|" + std::to_string(O.MinSize) + "|" + std::to_string(O.MaxSize) + "|" + std::to_string(O.Threads) + "|" +
          std::to_string(O.MinLevel.value_or(99999)) + "|" + std::to_string(O.MaxLevel.value_or(99999)) + "|" +
          std::to_string(O.NameFilters.size()) + std::to_string(O.PathFilters.size()) + "|" +
          std::to_string(static_cast<int>(O.Format)) + std::to_string(O.Modified.has_value());
  return Text;
}

TEST(CliOptionsFuzz, MutatedCommandLinesAreReadOrGiveAMessage) {
  for (const auto& Sample : kSamples) ASSERT_EQ(ParseCommandLine(Sample).Error, "");
  zelk::fuzz::TMutator Mutator(20240504, kTokens);
  std::vector<std::string> Previous = kSamples.front();
  int Read = 0, Refused = 0;
  for (int Input = 0; Input < 5000; ++Input) {
    const std::vector<std::string> Args = Mutated(Mutator, kSamples[Mutator.Below(kSamples.size())]);
    std::string Shown;
    for (const std::string& Arg : Args) Shown += "[" + Arg + "] ";
    SCOPED_TRACE("input " + std::to_string(Input) + ": " + Shown);

    const TParseResult First = ParseCommandLine(Args);
    if (First.Error.empty()) {
      ++Read;
    } else {
      ++Refused;
      EXPECT_TRUE(IsKnownMessage(First.Error)) << "unexpected message: " << First.Error;
    }
    (void)ParseCommandLine(Previous);
    EXPECT_EQ(Summary(ParseCommandLine(Args)), Summary(First));
    Previous = Args;
  }
  EXPECT_GT(Read, 500);
  EXPECT_GT(Refused, 1000);
}

}  // namespace
}  // namespace zelk::cli
