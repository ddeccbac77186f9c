// zelkfind end to end: runs the program on a generated tree and compares its
// output with a listing the test makes on its own, for a table of criteria;
// then the exit statuses, the output forms and Ctrl-C.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cctype>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <spawn.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "index/IndexFile.h"
#include "index/ReferenceIndex.h"

// Declared here so each posix_spawn call hands the child the test process's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Status stays -1 when posix_spawn fails, so a program that never started can never pass as exit
// 0, 1 or 2.
struct TRunResult {
  int Status = -1;  // exit status, or 128 + signal
  std::string Out, Err;
};

// Runs zelkfind with Args in the folder Cwd; collects both output streams.
TRunResult RunZelkfind(const std::vector<std::string>& Args, const std::string& Cwd = "/") {
  // The name depends only on the process id, so two test processes do not clash. Within one
  // process each call waits for its child, then reads and deletes both files before returning, so
  // the next call can reuse the names.
  const std::string OutFile = fs::temp_directory_path() / ("zelkfind-out-" + std::to_string(::getpid()));
  const std::string ErrFile = OutFile + ".err";
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  // Standard output goes to a file rather than a pipe, so a child that writes a lot never blocks
  // on a reader. O_TRUNC clears anything left by an earlier run.
  posix_spawn_file_actions_addopen(&Actions, 1, OutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&Actions, 2, ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The child starts in Cwd, "/" by default. Criteria without -p therefore search that folder, as
  // CurrentFolderIsTheDefault relies on.
  posix_spawn_file_actions_addchdir_np(&Actions, Cwd.c_str());
  std::vector<std::string> Argv = {ZELKFIND_PATH};
  Argv.insert(Argv.end(), Args.begin(), Args.end());
  std::vector<char*> Pointers;
  // The pointers point into the strings of Argv, which stay alive until the function returns, past
  // the spawn.
  for (auto& A : Argv) Pointers.push_back(A.data());
  Pointers.push_back(nullptr);
  pid_t Pid = 0;
  TRunResult Result;
  // If the spawn fails, nothing is waited for, and the files may not exist. Slurp then reads an
  // empty stream, and fs::remove of a missing path just returns false.
  if (posix_spawn(&Pid, ZELKFIND_PATH, &Actions, nullptr, Pointers.data(), environ) == 0) {
    int Status = 0;
    ::waitpid(Pid, &Status, 0);
    // A normal exit gives its code; a death by signal gives 128 + the signal number. For example,
    // SIGTERM (15) gives 143, the status the interrupt tests expect when zelkfind exits on its
    // own.
    Result.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  }
  posix_spawn_file_actions_destroy(&Actions);
  // Reads a whole file as bytes, keeping NULs and line breaks, then removes it.
  const auto Slurp = [](const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    fs::remove(Path);
    return S.str();
  };
  Result.Out = Slurp(OutFile);
  Result.Err = Slurp(ErrFile);
  return Result;
}

// Only records that end with End are kept. Text after the last separator is dropped, and empty
// Text gives no records. For example, "a\0b\0" gives {"a", "b"} but "a\0b" gives {"a"}.
// DetailsLine depends on this when it splits a line by tabs.
std::vector<std::string> SplitRecords(const std::string& Text, char End) {
  std::vector<std::string> Records;
  std::size_t Start = 0;
  for (std::size_t Pos; (Pos = Text.find(End, Start)) != std::string::npos; Start = Pos + 1)
    Records.push_back(Text.substr(Start, Pos - Start));
  return Records;
}

// The cast to unsigned char keeps std::tolower defined for bytes above 127. Only ASCII letters
// change: "Report-final.TXT" becomes "report-final.txt".
std::string Lower(std::string S) {
  for (char& C : S) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return S;
}

// What the independent listing knows of one entry.
struct TEntry {
  std::string Relative;  // from the root, no trailing "/"
  std::string Name;
  int Depth = 0;  // 1 for entries of the root folder
  // Set when "/." occurs in the relative path, or when the first component starts with "." and the
  // entry lies below it. ".cache/report.log" and "docs/.hidden_report.txt" are both set, the
  // latter through its own name. ".cache" itself is not set.
  bool InHiddenFolder = false;
  bool IsDirectory = false, IsRegular = false;
  std::int64_t Size = 0;
  // Whole seconds of st_mtime; a fraction of a second is not kept.
  std::time_t Modified = 0;
  std::string Text;  // content of a regular file, UTF-16 turned into bytes
};

// Builds a local-time instant. tm_isdst = -1 lets mktime decide whether daylight saving applies,
// so the result is the wall-clock time asked for. For example, LocalTime(2020, 6, 15, 12) is local
// noon on 15 June 2020.
std::time_t LocalTime(int Year, int Month, int Day, int Hour = 0) {
  std::tm T{};
  T.tm_year = Year - 1900;
  T.tm_mon = Month - 1;
  T.tm_mday = Day;
  T.tm_hour = Hour;
  T.tm_isdst = -1;
  return std::mktime(&T);
}

class ZelkfindTest : public ::testing::Test {
protected:
  // Builds the tree once for every ZelkfindTest test and records its entries in the static Root
  // and Entries, which all the tests only read. Each file exists for a case below.
  static void SetUpTestSuite() {
    // mkdtemp replaces the XXXXXX in place, inside Template's own buffer.
    std::string Template = fs::temp_directory_path() / "zelkfind-tree-XXXXXX";
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    // Root ends with "/", so Root + a relative path needs no separator, and Found can strip
    // exactly Root.size() characters.
    Root = Template + "/";
    // Creates missing parent folders first, so a deep path such as "src/deep/er/most.txt" needs no
    // separate mkdir.
    const auto Put = [](const std::string& Relative, const std::string& Content) {
      fs::create_directories(fs::path(Root + Relative).parent_path());
      std::ofstream(Root + Relative, std::ios::binary) << Content;
    };
    Put("docs/report_2023.txt", "quarterly budget numbers\n");
    Put("docs/Report-final.TXT", "Budget, final\n");
    Put("docs/notes.md", "budgets are plural here\n");
    Put("docs/.hidden_report.txt", "budget\n");
    // 3007 bytes: above the 100-byte limit and below 4096. The phrase sits after 3000 other bytes.
    Put("src/main.c", std::string(3000, 'x') + " budget");
    // 5006 bytes, so the only file of at least 4K. The phrase follows 5000 NUL bytes.
    Put("src/big.bin", std::string(5000, '\0') + "budget");
    Put("src/deep/er/most.txt", "the budget, deep down");
    Put(".cache/report.log", "budget in a hidden folder");
    Put("skip/report.txt", "budget to be skipped");
    // A UTF-16LE byte order mark plus "budget", 14 bytes. The explicit length is needed because
    // the embedded NULs would end a plain C string.
    Put("utf16.txt", std::string("\xff\xfe"
                                 "b\0u\0d\0g\0e\0t\0",
                                 14));
    // A name that contains a newline, for the NUL-separated output test.
    Put("line\nbreak report.txt", "");
    Put("old.txt", "old budget");
    Put("empty.dat", "");
    // Sets old.txt to local noon on 2020-06-15 for the year, time-of-day and instant cases.
    // Times[0] is the access time and Times[1] the modification time.
    const std::time_t Old = LocalTime(2020, 6, 15, 12);
    const timespec Times[2] = {{Old, 0}, {Old, 0}};
    ::utimensat(AT_FDCWD, (Root + "old.txt").c_str(), Times, AT_SYMLINK_NOFOLLOW);
    // Sets empty.dat to exactly local midnight, for the "00:00" and "..2021-02-03 00:00" cases.
    const std::time_t Midnight = LocalTime(2021, 2, 3, 0);
    const timespec MidnightTimes[2] = {{Midnight, 0}, {Midnight, 0}};
    ::utimensat(AT_FDCWD, (Root + "empty.dat").c_str(), MidnightTimes, AT_SYMLINK_NOFOLLOW);

    // Runs after every file and time is set, so Entries records the final tree. The iterator lists
    // folders as well as files, hidden names included.
    for (auto It = fs::recursive_directory_iterator(Root); It != fs::recursive_directory_iterator(); ++It) {
      TEntry E;
      E.Relative = fs::relative(It->path(), Root).string();
      E.Name = It->path().filename().string();
      // It.depth() is 0 for the root folder's entries, so adding 1 makes "docs" depth 1 and
      // "src/deep/er/most.txt" depth 4.
      E.Depth = It.depth() + 1;
      E.InHiddenFolder = E.Relative.find("/.") != std::string::npos || (E.Relative[0] == '.' && E.Depth > 1);
      struct stat S {};
      ::lstat(It->path().c_str(), &S);
      E.IsDirectory = S_ISDIR(S.st_mode);
      E.IsRegular = S_ISREG(S.st_mode);
      E.Size = E.IsDirectory ? 0 : S.st_size;  // a folder has no size of its own for the size tests
      E.Modified = S.st_mtime;
      if (E.IsRegular) {
        std::ifstream In(It->path(), std::ios::binary);
        std::ostringstream Content;
        Content << In.rdbuf();
        E.Text = Content.str();
        // A file that starts with the byte order mark keeps only every second byte after the mark,
        // the low byte of each UTF-16LE unit. "b\0u\0d\0g\0e\0t\0" becomes "budget". Only ASCII
        // text survives this.
        if (E.Text.rfind("\xff\xfe", 0) == 0) {
          std::string Bytes;
          for (std::size_t I = 2; I + 1 < E.Text.size(); I += 2) Bytes += E.Text[I];
          E.Text = Bytes;
        }
      }
      Entries.push_back(E);
    }
  }

  // Removes the whole tree after the last test of the suite.
  static void TearDownTestSuite() { fs::remove_all(Root); }

  // The independent listing: the relative paths of the entries Accept takes, sorted so that they
  // compare with Found's sorted list regardless of walk order.
  static std::vector<std::string> Expected(const std::function<bool(const TEntry&)>& Accept) {
    std::vector<std::string> Result;
    for (const auto& E : Entries)
      if (Accept(E)) Result.push_back(E.Relative);
    std::sort(Result.begin(), Result.end());
    return Result;
  }

  // zelkfind's matches (with -0), relative to the root, sorted.
  static std::vector<std::string> Found(std::vector<std::string> Args, int* Status = nullptr) {
    // "-0" makes each path one NUL-ended record, so the name with a newline stays whole. "-p Root"
    // comes first, so every case searches the tree.
    Args.insert(Args.begin(), {"-0", "-p", Root});
    const TRunResult R = RunZelkfind(Args);
    if (Status != nullptr) *Status = R.Status;
    std::vector<std::string> Result;
    for (std::string Path : SplitRecords(R.Out, '\0')) {
      // Every printed path must start with Root exactly, so that stripping Root.size() characters
      // leaves the relative path. A path written another way fails here.
      EXPECT_EQ(Path.rfind(Root, 0), 0u) << Path;
      Result.push_back(Path.substr(Root.size()));
    }
    std::sort(Result.begin(), Result.end());
    return Result;
  }

  static inline std::string Root;
  static inline std::vector<TEntry> Entries;
};

bool Contains(const std::string& Text, const std::string& Phrase) { return Text.find(Phrase) != std::string::npos; }

// Seconds since local midnight.
int SecondOfDay(std::time_t Time) {
  std::tm Local{};
  ::localtime_r(&Time, &Local);
  return (Local.tm_hour * 60 + Local.tm_min) * 60 + Local.tm_sec;
}
// Tries every occurrence, starting one character after the last, and accepts the first one bounded
// by a non-alphanumeric byte or the text's end on both sides. "budgets are plural" fails because
// "s" follows; "budget, final" passes.
bool HasWord(const std::string& Text, const std::string& Word) {
  for (std::size_t Pos = Text.find(Word); Pos != std::string::npos; Pos = Text.find(Word, Pos + 1)) {
    const bool Before = Pos == 0 || !std::isalnum(static_cast<unsigned char>(Text[Pos - 1]));
    const std::size_t End = Pos + Word.size();
    const bool After = End == Text.size() || !std::isalnum(static_cast<unsigned char>(Text[End]));
    if (Before && After) return true;
  }
  return false;
}

// One criterion: zelkfind's arguments and the predicate that picks, from Entries, the paths it
// must print.
struct TCase {
  const char* Title;
  std::vector<std::string> Args;
  std::function<bool(const TEntry&)> Accept;
};

TEST_F(ZelkfindTest, MatchesAgreeWithAnIndependentListing) {
  // The year 2020 as a half-open interval: from its first local midnight up to, but not including,
  // that of 2021.
  const std::time_t Year2020 = LocalTime(2020, 1, 1), Year2021 = LocalTime(2021, 1, 1);
  const std::time_t OldNoon = LocalTime(2020, 6, 15, 12), Midnight = LocalTime(2021, 2, 3);
  // Name parts, masks and phrases are compared case-insensitively unless --case is given, hence
  // Lower. Phrase cases accept only regular files, and the level cases use Depth as TEntry counts
  // it.
  const TCase Cases[] = {
      {"everything", {}, [](const TEntry&) { return true; }},
      {"name part", {"report"}, [](const TEntry& E) { return Contains(Lower(E.Name), "report"); }},
      {"exact masks",
       {"--exact", "*.txt;*.md"},
       [](const TEntry& E) {
         // Case-insensitive, so "Report-final.TXT" and "line\nbreak report.txt" both match
         // "*.txt".
         const auto N = Lower(E.Name);
         return N.ends_with(".txt") || N.ends_with(".md");
       }},
      {"phrase", {"-c", "budget"}, [](const TEntry& E) { return E.IsRegular && Contains(Lower(E.Text), "budget"); }},
      {"phrase with case",
       {"-c", "Budget", "--case"},
       [](const TEntry& E) { return E.IsRegular && Contains(E.Text, "Budget"); }},
      {"phrase as a word",
       {"-c", "budget", "--word"},
       [](const TEntry& E) { return E.IsRegular && HasWord(Lower(E.Text), "budget"); }},
      {"name and phrase",
       {"report", "-c", "budget"},
       [](const TEntry& E) {
         // Both conditions on one entry: the name part alone does not let a folder or a file
         // without the phrase through.
         return E.IsRegular && Contains(Lower(E.Name), "report") && Contains(Lower(E.Text), "budget");
       }},
      {"no subfolders", {"--no-subfolders"}, [](const TEntry& E) { return E.Depth == 1; }},
      {"two levels", {"--max-level", "2"}, [](const TEntry& E) { return E.Depth <= 2; }},
      {"from level three", {"--min-level", "3"}, [](const TEntry& E) { return E.Depth >= 3; }},
      {"at least 4K", {"--min-size", "4K"}, [](const TEntry& E) { return E.Size >= 4096; }},
      {"at most 100 bytes", {"--max-size", "100"}, [](const TEntry& E) { return E.Size <= 100; }},
      {"modified in 2020",
       {"--modified", "2020-01-01..2020-12-31"},
       [=](const TEntry& E) { return E.Modified >= Year2020 && E.Modified < Year2021; }},
      {"not hidden", {"--hidden", "no"}, [](const TEntry& E) { return E.Name[0] != '.' && !E.InHiddenFolder; }},
      {"hidden only", {"--hidden", "yes"}, [](const TEntry& E) { return E.Name[0] == '.'; }},
      {"regular files", {"--archive", "yes"}, [](const TEntry& E) { return E.IsRegular; }},
      {"name filter",
       {"--filter", "<*.md", "--filter", "*.bin"},
       [](const TEntry& E) { return !E.Name.ends_with(".md") && !E.Name.ends_with(".bin"); }},
      {"folder filter",
       {"--path-filter", "<*/skip/"},
       [](const TEntry& E) { return !E.Relative.starts_with("skip/"); }},
      {"filter naming a name without extension",
       {"--filter", "docs"},
       [](const TEntry& E) { return E.Name != "docs"; }},
      {"several name parts",
       {"final;main.c"},
       [](const TEntry& E) { return Contains(Lower(E.Name), "final") || Contains(Lower(E.Name), "main.c"); }},
      {"a time of day", {"--modified", "12:00"}, [](const TEntry& E) { return SecondOfDay(E.Modified) == 43200; }},
      {"up to a time of day",
       {"--modified", "..12:00"},
       [](const TEntry& E) { return SecondOfDay(E.Modified) <= 43200; }},
      {"midnight as a time of day",
       {"--modified", "00:00"},
       [](const TEntry& E) { return SecondOfDay(E.Modified) == 0; }},
      {"up to midnight of a date",
       {"--modified", "..2021-02-03 00:00"},
       [=](const TEntry& E) { return E.Modified <= Midnight; }},
      {"an instant", {"--modified", "2020-06-15 12:00"}, [=](const TEntry& E) { return E.Modified == OldNoon; }},
      {"from a second after an instant",
       {"--modified", "2020-06-15 12:00:01.."},
       [=](const TEntry& E) { return E.Modified > OldNoon; }},
  };
  for (const TCase& C : Cases) {
    // Failures of each case are tagged with its title.
    SCOPED_TRACE(C.Title);
    int Status = -1;
    // Computed before the run, so an empty expectation also decides the expected status.
    const auto Want = Expected(C.Accept);
    EXPECT_EQ(Found(C.Args, &Status), Want);
    // 0 when at least one path is expected, 1 when none is.
    EXPECT_EQ(Status, Want.empty() ? 1 : 0);
  }
}

// A level mark "2-2>" in front of the folder limits that folder to entries of depth 2, such as
// "docs/notes.md", by the Depth count of TEntry.
TEST_F(ZelkfindTest, LevelMarksInThePaths) {
  const TRunResult R = RunZelkfind({"-0", "-p", "2-2>" + Root});
  std::vector<std::string> Found;
  for (const auto& Path : SplitRecords(R.Out, '\0')) Found.push_back(Path.substr(Root.size()));
  std::sort(Found.begin(), Found.end());
  EXPECT_EQ(Found, Expected([](const TEntry& E) { return E.Depth == 2; }));
}

// Found adds a fourth spelling, Root itself. Expected lists each entry once, so any entry printed
// twice makes the lists differ.
TEST_F(ZelkfindTest, AFolderWrittenSeveralWaysIsSearchedOnce) {
  int Status = -1;
  EXPECT_EQ(Found({"-p", Root + "/", "-p", Root + ".//", "-p", Root + "src/.."}, &Status),
            Expected([](const TEntry&) { return true; }));
  EXPECT_EQ(Status, 0);
}

// Without -p the search runs in the working folder, Root + "src". Without -0 each path ends with
// "\n" and is printed in full.
TEST_F(ZelkfindTest, CurrentFolderIsTheDefault) {
  const TRunResult R = RunZelkfind({"most"}, Root + "src");
  EXPECT_EQ(R.Out, Root + "src/deep/er/most.txt\n");
  EXPECT_EQ(R.Status, 0);
}

TEST_F(ZelkfindTest, DetailsLine) {
  const TRunResult R = RunZelkfind({"-l", "-p", Root, "--exact", "old.txt"});
  const auto Fields = SplitRecords(R.Out, '\t');
  // Three fields and not four: the path after the last tab ends in "\n" instead of a tab, so
  // SplitRecords drops it, and it is checked on its own below.
  ASSERT_EQ(Fields.size(), 3u) << R.Out;
  EXPECT_EQ(Fields[0], "10");
  EXPECT_EQ(Fields[1], "2020-06-15 12:00:00");
  // A regular file: Archive; Temporary too when the temporary folder is a tmpfs.
  EXPECT_THAT(Fields[2], ::testing::AnyOf("----A-------", "----A--T----"));
  EXPECT_EQ(R.Out.substr(R.Out.rfind('\t') + 1), Root + "old.txt\n");
}

TEST_F(ZelkfindTest, ExitStatusesAndMessages) {
  // No match gives status 1 and nothing on standard output.
  TRunResult R = RunZelkfind({"-p", Root, "no-such-name-anywhere"});
  EXPECT_EQ(R.Status, 1);
  EXPECT_EQ(R.Out, "");

  // No -p here, so the run happens in "/". The size error stops it before any search, and the
  // message points to --help.
  R = RunZelkfind({"--min-size", "big"});
  EXPECT_EQ(R.Status, 2);
  EXPECT_THAT(R.Err, ::testing::HasSubstr("invalid size for --min-size: 'big'"));
  EXPECT_THAT(R.Err, ::testing::HasSubstr("--help"));

  R = RunZelkfind({"-p", Root + "missing", "x"});
  EXPECT_EQ(R.Status, 2);
  // The missing folder is named with a trailing "/" added.
  EXPECT_THAT(R.Err, ::testing::HasSubstr("no such folder: " + Root + "missing/"));
  // -q empties the error stream but keeps status 2.
  R = RunZelkfind({"-q", "-p", Root + "missing", "x"});
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.Status, 2);

  R = RunZelkfind({"--help"});
  EXPECT_EQ(R.Status, 0);
  for (const char* Option : {"--paths",     "--contains",  "--case",     "--word",     "--exact",     "--no-subfolders",
                             "--min-level", "--max-level", "--min-size", "--max-size", "--modified",  "--created",
                             "--accessed",  "--archive",   "--hidden",   "--system",   "--temporary", "--path-filter",
                             "--filter",    "--null",      "--details",  "--quiet",    "--version"})
    EXPECT_THAT(R.Out, ::testing::HasSubstr(Option));
}

// Usage errors and folders that cannot be searched: a clear message, status 2.
TEST_F(ZelkfindTest, UsageErrorsAreNamedWithStatus2) {
  // An empty Message means standard error must be empty.
  const struct {
    std::vector<std::string> Args;
    std::string Message;  // on stderr; empty: nothing at all
  } Cases[] = {
      {{"-p", Root + "old.txt", "x"}, "zelkfind: not a folder: " + Root + "old.txt\n"},
      {{"-p", Root + "nowhere"}, "zelkfind: no such folder: " + Root + "nowhere/\n"},
      {{"-q", "-p", Root + "nowhere"}, ""},
      {{"-p", Root + "nowhere;" + Root, "old"}, "no such folder: " + Root + "nowhere/"},
      {{"-p", ""}, "no folder given to -p: ''"},
      {{"-p", " ;; "}, "no folder given to -p: ' ;; '"},
      {{"--paths=;"}, "no folder given to --paths: ';'"},
      {{"-p", "65537>" + Root}, "invalid level mark in -p '65537>" + Root + "'"},
      {{"-p", "x>" + Root}, "invalid level mark in -p 'x>" + Root + "'"},
      {{"-p", "2-x>" + Root}, "invalid level mark"},
      {{"-p", "-3>" + Root}, "invalid level mark"},
      {{"-p", "3-1>" + Root}, "level range ends before it begins in -p '3-1>" + Root + "'"},
      {{"-p", "x<" + Root}, "nothing may stand before '<'"},
      {{"--min-level", "3", "--max-level", "1"}, "--min-level is larger than --max-level"},
      {{"--min-size", "2K", "--max-size", "1K"}, "--min-size is larger than --max-size"},
      {{"--modified", "1800-01-01"}, "--modified: dates before 1899-12-31 are not supported: '1800-01-01'"},
      {{"--created", "..1899-12-30"}, "--created: dates before 1899-12-31 are not supported"},
      {{"--modified", "2020-13-01"}, "invalid date range for --modified: '2020-13-01'"},
  };
  // The trace title lists the arguments, each in brackets, to show which case failed. The passing
  // runs that follow use Root as the working folder, so the case with no -p searches the tree.
  // They show the bounds the errors imply: 65535, surrounded by spaces, is accepted where 65537 is
  // not. 1899-12-31 is accepted where 1899-12-30 is not. A maximum level of 0 differs from 1: 3
  // with 1 is an error, while 3 with 0 still finds most.txt at depth 4.
  for (const auto& C : Cases) {
    std::string Title;
    for (const auto& Arg : C.Args) Title += "[" + Arg + "] ";
    SCOPED_TRACE(Title);
    const TRunResult R = RunZelkfind(C.Args);
    EXPECT_EQ(R.Status, 2);
    if (C.Message.empty())
      EXPECT_EQ(R.Err, "");
    else
      EXPECT_THAT(R.Err, ::testing::HasSubstr(C.Message));
  }
  // Sound marks and ranges still pass.
  for (const std::vector<std::string>& Args : {std::vector<std::string>{"-p", "0-0>" + Root, "old.txt"},
                                               {"-p", "2-0>" + Root, "most"},
                                               {"-p", " 65535 >" + Root, "old.txt"},
                                               {"--min-level", "3", "--max-level", "0", "most"},
                                               {"--modified", "1899-12-31..", "-p", Root, "old.txt"}})
    EXPECT_EQ(RunZelkfind(Args, Root).Status, 0) << Args[1];
}

// The child writes standard output to /dev/full, where each write fails for lack of space, and
// sends its errors to /dev/null. zelkfind must then end with status 2 and not 0.
TEST(ZelkfindOutput, HelpAndVersionThatCannotBeWrittenAreAnError) {
  for (const char* Option : {"--help", "--version"}) {
    const pid_t Pid = ::fork();
    if (Pid == 0) {
      const int Full = ::open("/dev/full", O_WRONLY);
      const int Null = ::open("/dev/null", O_WRONLY);
      // 127 marks a child that could not set up or start the program. The parent turns that into a
      // skip, which also ends the loop.
      if (Full < 0 || Null < 0 || ::dup2(Full, 1) < 0 || ::dup2(Null, 2) < 0) ::_exit(127);
      ::execl(ZELKFIND_PATH, ZELKFIND_PATH, Option, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int Status = 0;
    ::waitpid(Pid, &Status, 0);
    if (WIFEXITED(Status) && WEXITSTATUS(Status) == 127) GTEST_SKIP() << "no /dev/full here";
    // Both --help and --version are checked, each in its own child.
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 2) << Option;
  }
}

// Each entry is printed once, whatever reaches it twice: two patterns, a
// folder written twice, a folder inside another; in walk order, the same for
// any number of threads.
TEST_F(ZelkfindTest, EachEntryIsPrintedOnce) {
  // Each Accept lists every entry once; the paths overlap on purpose so that an entry can be
  // reached twice.
  const struct {
    std::vector<std::string> Args;
    std::function<bool(const TEntry&)> Accept;
  } Cases[] = {
      {{"-p", Root, "report;txt"},
       [](const TEntry& E) { return Contains(Lower(E.Name), "report") || Contains(Lower(E.Name), "txt"); }},
      {{"-p", Root + ";" + Root + "docs"}, [](const TEntry&) { return true; }},
      {{"-p", Root + "docs;" + Root}, [](const TEntry&) { return true; }},
      {{"-p", Root + "docs", "-p", Root + "docs/"}, [](const TEntry& E) { return E.Relative.starts_with("docs/"); }},
      {{"-p", Root + "src/../docs;" + Root + "docs"}, [](const TEntry& E) { return E.Relative.starts_with("docs/"); }},
      {{"-p", Root + ";" + Root + "src/deep", "--exact", "*.txt;most*"},
       [](const TEntry& E) { return Lower(E.Name).ends_with(".txt") || E.Name.starts_with("most"); }},
  };
  for (const auto& C : Cases) {
    std::vector<std::string> Args = C.Args;
    // NUL-separated output on one thread. "-j" and its count are the last two arguments, so
    // Args.back() is the count.
    Args.insert(Args.end(), {"-0", "-j", "1"});
    // Args[1] is the -p value, which tells the cases apart.
    SCOPED_TRACE(Args[1]);
    const TRunResult One = RunZelkfind(Args);
    EXPECT_EQ(One.Status, 0);
    std::vector<std::string> Paths;
    for (const std::string& Path : SplitRecords(One.Out, '\0')) Paths.push_back(Path.substr(Root.size()));
    std::sort(Paths.begin(), Paths.end());
    EXPECT_EQ(Paths, Expected(C.Accept));  // every entry, none twice
    // With four threads the output must match byte for byte, so order counts here and not only the
    // set of paths.
    Args.back() = "4";
    EXPECT_EQ(RunZelkfind(Args).Out, One.Out);
  }
}

TEST_F(ZelkfindTest, AFolderHasOneSizeEverywhere) {
  // -l and CSV show no size for a folder; the size filter takes it as 0.
  TRunResult R = RunZelkfind({"-l", "-p", "<" + Root, "--exact", "docs"});
  // The size field of a folder is "-", the first field of the details line.
  EXPECT_THAT(R.Out, ::testing::StartsWith("-\t")) << R.Out;
  R = RunZelkfind({"--format", "csv", "-p", "<" + Root, "--exact", "docs"});
  // CSV lines end in "\r\n" after a header line. The folder's row has an empty size field right
  // after its path.
  EXPECT_THAT(R.Out, ::testing::HasSubstr("\r\n" + Root + "docs,,")) << R.Out;
  // --max-size 1 still prints docs, because its size counts as 0.
  EXPECT_EQ(RunZelkfind({"-p", "<" + Root, "--exact", "docs", "--max-size", "1"}).Out, Root + "docs\n");
}

// -l and CSV show the same second of a time that has a fraction: its own.
TEST(ZelkfindOutput, DetailsAndCsvShowTheSameSecond) {
  // Its own folder, apart from the shared tree, so that this file's time affects no other test.
  std::string Template = fs::temp_directory_path() / "zelkfind-second-XXXXXX";
  ASSERT_NE(::mkdtemp(Template.data()), nullptr);
  const std::string File = Template + "/late.txt";
  std::ofstream(File) << "x";
  const std::time_t Noon = LocalTime(2020, 6, 15, 12);
  // 12:00:00.7: both forms must print second 00 of the time, so neither rounds up to 12:00:01.
  const timespec Times[2] = {{Noon, 700'000'000}, {Noon, 700'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, File.c_str(), Times, 0), 0);
  const TRunResult Details = RunZelkfind({"-l", "-p", Template, "late"});
  const TRunResult Csv = RunZelkfind({"--format", "csv", "-p", Template, "late"});
  // The folder is removed before the checks, so a failed expectation still leaves nothing behind.
  fs::remove_all(Template);
  EXPECT_THAT(Details.Out, ::testing::HasSubstr("\t2020-06-15 12:00:00\t"));
  EXPECT_THAT(Csv.Out, ::testing::HasSubstr(",2020-06-15T12:00:00,"));
}

TEST_F(ZelkfindTest, LineBreaksInNamesSurviveNulSeparatedOutput) {
  const TRunResult R = RunZelkfind({"-0", "-p", Root, "break"});
  // Exactly one record, with the newline kept inside it and one NUL at its end. No other name
  // contains "break".
  EXPECT_EQ(R.Out, Root + "line\nbreak report.txt" + std::string(1, '\0'));
}

// Whether the process has File open or mapped.
bool HasOpen(pid_t Pid, const std::string& File) {
  // Looks through the process's /proc entries, its open descriptors and then its mappings. The
  // error_code overloads keep a process that has already ended from throwing; it simply reports
  // false.
  const std::string Proc = "/proc/" + std::to_string(Pid);
  std::error_code Error;
  for (const auto& Fd : fs::directory_iterator(Proc + "/fd", Error))
    if (fs::read_symlink(Fd.path(), Error) == File) return true;
  std::ifstream Maps(Proc + "/maps");
  for (std::string Line; std::getline(Maps, Line);)
    if (Line.ends_with(" " + File)) return true;
  return false;
}

// Starts a phrase search in a huge sparse file, sends Signal once the file is
// being read, and checks that zelkfind stops soon with Status.
void StopsAPhraseSearchInAHugeFile(int Signal, int Status) {
  std::string Template = fs::temp_directory_path() / "zelkfind-huge-XXXXXX";
  ASSERT_NE(::mkdtemp(Template.data()), nullptr);
  const std::string Huge = Template + "/huge.bin";
  {
    // The file has no content to write: ftruncate makes it 256 << 30 = 274877906944 bytes, all
    // holes. A file system that refuses this leads to a skip.
    const int Fd = ::open(Huge.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(Fd, 0);
    const bool Sparse = ::ftruncate(Fd, off_t{256} << 30) == 0;  // 256 GiB of holes
    ::close(Fd);
    if (!Sparse) {
      // The folder is removed before skipping. GTEST_SKIP here returns from this helper only, and
      // the calling test is marked skipped.
      fs::remove_all(Template);
      GTEST_SKIP() << "no sparse files here";
    }
  }
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  // Output is thrown away; standard error stays the test's own.
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  std::string Program = ZELKFIND_PATH, PathOption = "-p", Phrase = "-c", Needle = "needle";
  // posix_spawn wants non-const char pointers, so the arguments are kept in local strings that
  // outlive the spawn.
  char* Argv[] = {Program.data(), PathOption.data(), Template.data(), Phrase.data(), Needle.data(), nullptr};
  pid_t Pid = 0;
  // On failure the ASSERT returns from this helper, and the calling test fails.
  ASSERT_EQ(posix_spawn(&Pid, ZELKFIND_PATH, &Actions, nullptr, Argv, environ), 0);
  posix_spawn_file_actions_destroy(&Actions);

  // Wait until the file's content is being read, then interrupt.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!HasOpen(Pid, Huge) && std::chrono::steady_clock::now() < Deadline) ::usleep(2000);
  // Polling every 2 ms, for at most 60 s, until zelkfind has the file open or mapped. Only then is
  // the signal known to arrive during the read.
  ASSERT_TRUE(HasOpen(Pid, Huge)) << "zelkfind did not open the file";
  // Time is measured from just before the signal, so it covers only the stop and not the start.
  const auto Interrupted = std::chrono::steady_clock::now();
  ::kill(Pid, Signal);
  int WaitStatus = 0;
  ::waitpid(Pid, &WaitStatus, 0);
  const auto Stopped = std::chrono::steady_clock::now();
  fs::remove_all(Template);
  // Reading 256 GiB would take minutes; a stop that works takes a block.
  EXPECT_LT(Stopped - Interrupted, std::chrono::seconds(20));
  // zelkfind must catch the signal and exit on its own; death by the signal itself fails here.
  ASSERT_TRUE(WIFEXITED(WaitStatus)) << "ended by signal " << WTERMSIG(WaitStatus);
  // 130 is 128 + SIGINT (2); 143 is 128 + SIGTERM (15).
  EXPECT_EQ(WEXITSTATUS(WaitStatus), Status);
}

TEST(ZelkfindInterrupt, CtrlCStopsAPhraseSearchInAHugeFile) { StopsAPhraseSearchInAHugeFile(SIGINT, 130); }

TEST(ZelkfindInterrupt, SigtermStopsItWithItsOwnStatus) { StopsAPhraseSearchInAHugeFile(SIGTERM, 143); }

// Starts zelkfind with Args, its standard output on OutFd.
pid_t SpawnZelkfind(std::vector<std::string> Args, int OutFd) {
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  // dup2 clears close-on-exec on descriptor 1, so the child keeps this end of the pipe while the
  // O_CLOEXEC originals close at exec.
  posix_spawn_file_actions_adddup2(&Actions, OutFd, 1);
  Args.insert(Args.begin(), ZELKFIND_PATH);
  std::vector<char*> Argv;
  for (auto& A : Args) Argv.push_back(A.data());
  Argv.push_back(nullptr);
  pid_t Pid = -1;
  if (posix_spawn(&Pid, ZELKFIND_PATH, &Actions, nullptr, Argv.data(), environ) != 0) Pid = -1;
  posix_spawn_file_actions_destroy(&Actions);
  return Pid;
}

struct TPipe {
  int Read = -1, Write = -1;
  TPipe() {
    int Fds[2];
    // O_CLOEXEC keeps a spawned child from holding extra copies of both ends. Otherwise the reader
    // might never see the end of input.
    if (::pipe2(Fds, O_CLOEXEC) == 0) {
      Read = Fds[0];
      Write = Fds[1];
    }
  }
  // Closes whatever ends are still open; a failed pipe2 left both at -1, and nothing is closed.
  ~TPipe() {
    CloseWrite();
    if (Read >= 0) ::close(Read);
  }
  // Safe to call twice: the second call finds -1 and does nothing.
  void CloseWrite() {
    if (Write >= 0) ::close(Write);
    Write = -1;
  }
  // Reads until a line is complete, the writer ends, or Timeout passes.
  std::string ReadLine(std::chrono::seconds Timeout) const {
    std::string Text;
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    while (Text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < Deadline) {
      pollfd Fd{Read, POLLIN, 0};
      if (::poll(&Fd, 1, 100) <= 0) continue;
      char Buffer[4096];
      const ssize_t Got = ::read(Read, Buffer, sizeof Buffer);
      // 0 means every writer has closed its end; a negative result is a read error. Both end the
      // wait.
      if (Got <= 0) break;
      Text.append(Buffer, static_cast<std::size_t>(Got));
    }
    return Text;
  }
  // Blocks until every writer has closed, so it is called only after the child has ended and the
  // parent has closed its own write end.
  std::string ReadAll() const {
    std::string Text;
    char Buffer[4096];
    for (ssize_t Got; (Got = ::read(Read, Buffer, sizeof Buffer)) > 0;)
      Text.append(Buffer, static_cast<std::size_t>(Got));
    return Text;
  }
};

// Waits for Pid at most Limit; its exit status (128 + signal when killed),
// or -1 when it is still running (it is then killed).
int WaitAtMost(pid_t Pid, std::chrono::seconds Limit) {
  const auto Deadline = std::chrono::steady_clock::now() + Limit;
  int Status = 0;
  while (::waitpid(Pid, &Status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > Deadline) {
      ::kill(Pid, SIGKILL);
      ::waitpid(Pid, &Status, 0);
      return -1;
    }
    ::usleep(1000);
  }
  // Uses the same 128 + signal rule as RunZelkfind.
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

// A folder with one file that holds "needle" and, in a subfolder walked
// after it, a huge sparse file that keeps a phrase search busy for minutes.
class ZelkfindBusySearch : public ::testing::Test {
protected:
  // Folder ends with "/". match.txt lies at the top and huge.bin in "sub", so the file with the
  // phrase is searched first.
  void SetUp() override {
    std::string Template = fs::temp_directory_path() / "zelkfind-busy-XXXXXX";
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    Folder = Template + "/";
    std::ofstream(Folder + "match.txt") << "a needle here\n";
    fs::create_directory(Folder + "sub");
    Huge = Folder + "sub/huge.bin";
    const int Fd = ::open(Huge.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(Fd, 0);
    const bool Sparse = ::ftruncate(Fd, off_t{256} << 30) == 0;
    ::close(Fd);
    // A skip in SetUp skips the test body; TearDown still removes the folder.
    if (!Sparse) GTEST_SKIP() << "no sparse files here";
  }
  void TearDown() override { fs::remove_all(Folder); }

  std::string Folder, Huge;
};

// With a pipe the first match goes out while the search goes on
// (`zelkfind ... | head -1` does not wait for the end).
TEST_F(ZelkfindBusySearch, TheFirstMatchReachesAPipeBeforeTheSearchEnds) {
  TPipe Out;
  const pid_t Pid = SpawnZelkfind({"-p", Folder, "-c", "needle"}, Out.Write);
  ASSERT_GT(Pid, 0);
  // The parent drops its copy of the write end so that only zelkfind holds it; otherwise a read
  // would never see the end of output.
  Out.CloseWrite();
  // Up to 60 s for the first line; it must arrive while huge.bin is still being searched.
  EXPECT_EQ(Out.ReadLine(std::chrono::seconds(60)), Folder + "match.txt\n");
  // waitpid with WNOHANG returns 0 while the child is still running, which shows the line came
  // before the end.
  EXPECT_EQ(::waitpid(Pid, nullptr, WNOHANG), 0) << "the search ended first";
  ::kill(Pid, SIGTERM);
  // After SIGTERM zelkfind must end within 20 s with 143.
  EXPECT_EQ(WaitAtMost(Pid, std::chrono::seconds(20)), 143);
}

// A second stop request at once: what was found before is printed all the
// same, and the status names the first request. (Two SIGINTs sent at once
// may merge into one pending signal; SIGINT and SIGTERM stay two.)
TEST_F(ZelkfindBusySearch, TwoQuickInterruptsKeepWhatWasFound) {
  TPipe Out;
  const pid_t Pid = SpawnZelkfind({"-p", Folder, "-c", "needle", "-j", "1"},
                                  Out.Write);  // one thread: match.txt is out before huge.bin opens
  ASSERT_GT(Pid, 0);
  Out.CloseWrite();
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!HasOpen(Pid, Huge) && std::chrono::steady_clock::now() < Deadline) ::usleep(2000);
  ASSERT_TRUE(HasOpen(Pid, Huge)) << "zelkfind did not reach the huge file";
  ::kill(Pid, SIGINT);
  ::kill(Pid, SIGTERM);
  // 130 names SIGINT, the first request, and not the SIGTERM that follows.
  EXPECT_EQ(WaitAtMost(Pid, std::chrono::seconds(20)), 130);
  // Read only after the exit, when the match has to be in the pipe.
  EXPECT_EQ(Out.ReadAll(), Folder + "match.txt\n");
}

// Signals while the output is stalled: a pipe of one page that nobody reads.
// The search is over and only output waits; each stop must still end the
// program soon, with its status. (The time is printed: the program's own
// limit is well under a second; the test allows seconds for a busy machine.)
TEST(ZelkfindInterrupt, SignalsEndTheProgramWhileTheOutputIsStalled) {
  // 300 empty files, each with a name of more than 51 characters, give more than 15300 bytes of
  // paths, several times the 4096-byte pipe set below.
  std::string Template = fs::temp_directory_path() / "zelkfind-stall-XXXXXX";
  ASSERT_NE(::mkdtemp(Template.data()), nullptr);
  for (int I = 0; I < 300; ++I)
    std::ofstream(Template + "/a_file_with_a_name_long_enough_to_fill_a_pipe_soon_" + std::to_string(I) + ".txt");

  const struct {
    const char* What;
    std::vector<int> Signals;
    int Status;
  } Cases[] = {{"SIGINT", {SIGINT}, 130}, {"SIGTERM", {SIGTERM}, 143}, {"SIGINT, SIGTERM", {SIGINT, SIGTERM}, 130}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    TPipe Out;
    // Shrinks the pipe to 4096 bytes, so zelkfind blocks on output soon.
    ASSERT_GE(::fcntl(Out.Write, F_SETPIPE_SZ, 4096), 0);
    const pid_t Pid = SpawnZelkfind({"-p", Template}, Out.Write);
    ASSERT_GT(Pid, 0);
    Out.CloseWrite();
    // Full pipe, and the rest of the output waiting behind it.
    int Queued = 0;
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Queued < 4096 && std::chrono::steady_clock::now() < Deadline) {
      ::usleep(5000);
      ::ioctl(Out.Read, FIONREAD, &Queued);
    }
    ASSERT_GE(Queued, 4096);
    ::usleep(200000);
    EXPECT_EQ(::waitpid(Pid, nullptr, WNOHANG), 0) << "ended although its output was not read";
    const auto Sent = std::chrono::steady_clock::now();
    // All the signals of a case are sent at once. For "SIGINT, SIGTERM" the status must still be
    // 130.
    for (const int Signal : C.Signals) ::kill(Pid, Signal);
    // At most 5 s. The measured time is printed, not checked against any limit.
    EXPECT_EQ(WaitAtMost(Pid, std::chrono::seconds(5)), C.Status);
    const auto Took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Sent);
    std::printf("[ stalled  ] %s ended zelkfind in %lld ms\n", C.What, static_cast<long long>(Took.count()));
  }
  // Reached only if every ASSERT passed.
  fs::remove_all(Template);
}

// The -j 1 run is the reference; 2, 3, 8 and 0 threads must give the same status and
// byte-identical output.
TEST_F(ZelkfindTest, AnyNumberOfThreadsPrintsTheSameLinesInTheSameOrder) {
  for (const std::vector<std::string>& Criteria :
       {std::vector<std::string>{"-p", Root, "-q"}, std::vector<std::string>{"-p", Root, "-c", "budget"},
        std::vector<std::string>{"-p", Root, "-l", "--hidden", "any", "report"}}) {
    std::vector<std::string> Args = Criteria;
    Args.insert(Args.end(), {"-j", "1"});
    const TRunResult One = RunZelkfind(Args);
    ASSERT_EQ(One.Status, 0);
    for (const char* Threads : {"2", "3", "8", "0"}) {
      // Args.back() is the thread count, placed last by the insert above.
      Args.back() = Threads;
      const TRunResult Many = RunZelkfind(Args);
      EXPECT_EQ(Many.Status, 0) << Threads;
      EXPECT_EQ(Many.Out, One.Out) << Threads << " threads";
    }
  }
  // A count that is not a number is a usage error, status 2.
  EXPECT_EQ(RunZelkfind({"--threads", "lots"}).Status, 2);
}

// An index file of the tree, beside it, removed at the end.
struct TTreeIndexFile {
  std::string Path;
  // The file sits beside the tree, not inside it: Root without its trailing "/" plus ".zelkidx".
  // An index file inside the tree would show up in the walks it is compared with.
  explicit TTreeIndexFile(const std::string& Root) : Path(Root.substr(0, Root.size() - 1) + ".zelkidx") {
    // Builds the index of the tree with the reference helper and saves it. A failure is recorded
    // but does not stop the test.
    EXPECT_TRUE(zelk::SaveIndex(zelk::test::ReferenceIndexOf({Root}), Path).Ok());
  }
  ~TTreeIndexFile() { fs::remove(Path); }
  // Not copyable, so only one destructor removes the file.
  TTreeIndexFile(const TTreeIndexFile&) = delete;
  TTreeIndexFile& operator=(const TTreeIndexFile&) = delete;
};

TEST_F(ZelkfindTest, FromTheIndexTheOutputIsTheWalks) {
  const TTreeIndexFile Index(Root);
  for (const std::vector<std::string>& Criteria :
       {std::vector<std::string>{"-p", Root, "report"}, std::vector<std::string>{"-p", Root, "-l", "--hidden", "any"},
        std::vector<std::string>{"-p", "2>" + Root, "-0", "-e", "*.*"},
        std::vector<std::string>{"-p", Root, "--format", "csv", "-c", "budget"},
        std::vector<std::string>{"-p", Root, "--lines", "-c", "budget", "--path-filter", "<*skip*"},
        std::vector<std::string>{"-p", Root + "docs", "--min-size", "20"}}) {
    std::vector<std::string> Args = Criteria;
    Args.insert(Args.end(), {"-j", "1"});
    const TRunResult Walk = RunZelkfind(Args);
    // Walk output that is not empty keeps the comparison from passing on two empty outputs.
    ASSERT_FALSE(Walk.Out.empty()) << Args[1];
    Args.insert(Args.end(), {"--from-index", "--index", Index.Path});
    for (const char* Threads : {"1", "3"}) {
      // The thread count after "-j" sits at Criteria.size() + 1, since the index options were
      // appended after it. With three criteria arguments, "-j" is at 3 and the count at 4.
      Args[Criteria.size() + 1] = Threads;
      const TRunResult FromIndex = RunZelkfind(Args);
      // The error stream is shown when the statuses differ.
      EXPECT_EQ(FromIndex.Status, Walk.Status) << Args[1] << " " << FromIndex.Err;
      EXPECT_EQ(FromIndex.Out, Walk.Out) << Args[1] << " on " << Threads << " threads";
    }
  }
}

TEST_F(ZelkfindTest, FromTheIndexAFolderOutsideItOrNoIndexIsAnError) {
  const TTreeIndexFile Index(Root);
  // Two parent_path steps: the first strips the empty name after Root's trailing "/", the second
  // reaches the folder that holds the tree. A tree at /tmp/zelkfind-tree-XXXXXX/ gives "/tmp/".
  const std::string Outside = fs::path(Root).parent_path().parent_path().string() + "/";
  TRunResult R = RunZelkfind({"--from-index", "--index", Index.Path, "-p", Root + "docs;" + Outside, "report"});
  EXPECT_EQ(R.Status, 2);
  EXPECT_EQ(R.Out, "");
  EXPECT_THAT(R.Err, ::testing::HasSubstr("not inside an indexed folder: " + Outside + "\n"));
  // Only the folder outside the index is named; Root + "docs", which the index covers, is not.
  EXPECT_THAT(R.Err, ::testing::Not(::testing::HasSubstr("indexed folder: " + Root + "docs")));

  // Made after the index was saved, so the index cannot know it. It is removed right after the
  // run.
  fs::create_directory(Root + "made-since");
  R = RunZelkfind({"--from-index", "--index", Index.Path, "-p", Root + "made-since", "report"});
  fs::remove(Root + "made-since");
  EXPECT_EQ(R.Status, 2);
  EXPECT_THAT(R.Err, ::testing::HasSubstr("the index does not know the folder " + Root + "made-since/"));

  // With an index file that does not exist, nothing is printed, and the status is 2.
  R = RunZelkfind({"--from-index", "--index", Root + "no-such.zelkidx", "-p", Root, "report"});
  EXPECT_EQ(R.Status, 2);
  EXPECT_EQ(R.Out, "");
  EXPECT_THAT(R.Err, ::testing::HasSubstr("no usable index"));

  const std::string Broken = Index.Path + ".broken";
  // A file whose content is not a valid index. The message must name it.
  std::ofstream(Broken, std::ios::binary) << "ZELKNIDX but not an index";
  R = RunZelkfind({"--from-index", "--index", Broken, "-p", Root, "report"});
  fs::remove(Broken);
  EXPECT_EQ(R.Status, 2);
  EXPECT_THAT(R.Err, ::testing::HasSubstr(Broken));
}

// Runs zelkfind as RunZelkfind does, but in a child that has given up the
// capabilities that let root read any folder (for this process and what it
// runs), so that a folder without permissions is unreadable even to root.
TRunResult RunZelkfindWithoutReadOverride(const std::vector<std::string>& Args) {
  // Uses the same file names as RunZelkfind; the two are never called at once.
  const std::string OutFile = fs::temp_directory_path() / ("zelkfind-out-" + std::to_string(::getpid()));
  const std::string ErrFile = OutFile + ".err";
  // The argument vector is built before fork, so the child only opens, duplicates and executes.
  std::vector<std::string> Argv = {ZELKFIND_PATH};
  Argv.insert(Argv.end(), Args.begin(), Args.end());
  std::vector<char*> Pointers;
  for (auto& A : Argv) Pointers.push_back(A.data());
  Pointers.push_back(nullptr);
  TRunResult Result;
  const pid_t Pid = ::fork();
  // Dropping the two capabilities from the bounding set keeps the executed program from getting
  // them, even as root. The results are not checked: if the drop fails, the test sees the hidden
  // file in the output and skips.
  if (Pid == 0) {
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    const int Out = ::open(OutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int Err = ::open(ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // 127 marks a child that could not prepare its output files.
    if (Out < 0 || Err < 0 || ::dup2(Out, 1) < 0 || ::dup2(Err, 2) < 0) ::_exit(127);
    ::execv(ZELKFIND_PATH, Pointers.data());
    ::_exit(127);
  }
  int Status = 0;
  ::waitpid(Pid, &Status, 0);
  Result.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
  // Reads both files into their fields of Result through pointer pairs, then removes each file.
  for (auto [Path, Text] : {std::pair{&OutFile, &Result.Out}, std::pair{&ErrFile, &Result.Err}}) {
    std::ifstream In(*Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    *Text = S.str();
    fs::remove(*Path);
  }
  return Result;
}

// A folder with no permissions and one open folder; each holds a file that matches ".txt".
TEST(ZelkfindUnreadable, AFolderThatCannotBeReadIsNamedAndTheStatusIs2) {
  std::string Template = fs::temp_directory_path() / "zelkfind-locked-XXXXXX";
  ASSERT_NE(::mkdtemp(Template.data()), nullptr);
  const std::string Root = Template + "/";
  fs::create_directories(Root + "locked");
  fs::create_directories(Root + "open");
  std::ofstream(Root + "locked/secret.txt") << "x";
  std::ofstream(Root + "open/visible.txt") << "x";
  fs::permissions(Root + "locked", fs::perms::none);
  const TRunResult R = RunZelkfindWithoutReadOverride({"-p", Root, ".txt"});
  // Permissions are restored before removal, so remove_all can enter the folder.
  fs::permissions(Root + "locked", fs::perms::owner_all);
  fs::remove_all(Root);
  // If the hidden file was printed, the child could read the folder anyway, and the test skips.
  if (R.Out.find("secret.txt") != std::string::npos)
    GTEST_SKIP() << "this process cannot make a folder unreadable to its child";
  // Only the open folder's file is printed; the locked folder is named on the error stream, and
  // the status is 2.
  EXPECT_EQ(R.Out, Root + "open/visible.txt\n");
  EXPECT_THAT(R.Err, ::testing::HasSubstr("cannot read folder " + Root + "locked/"));
  EXPECT_EQ(R.Status, 2);
}

// Files whose content cannot be read, also those of a folder that can be
// listed but not entered, are named like grep names them, and the status is 2;
// the details of an entry that cannot be examined are unknown, not made up.
TEST(ZelkfindUnreadable, FilesThatCannotBeReadAreNamedAndTheStatusIs2) {
  std::string Template = fs::temp_directory_path() / "zelkfind-locked-XXXXXX";
  ASSERT_NE(::mkdtemp(Template.data()), nullptr);
  const std::string Root = Template + "/";
  fs::create_directories(Root + "listed");
  std::ofstream(Root + "locked.txt") << "budget";
  std::ofstream(Root + "open.txt") << "budget";
  std::ofstream(Root + "listed/inner.txt") << "budget";
  fs::permissions(Root + "locked.txt", fs::perms::none);
  // Read permission only: the names in "listed" can be listed, but without search permission its
  // files can be neither opened nor examined.
  fs::permissions(Root + "listed", fs::perms::owner_read);
  std::vector<TRunResult> Runs;
  // The same phrase search runs on one and on four threads, so that both the messages and their
  // order can be compared.
  for (const char* Threads : {"1", "4"})
    Runs.push_back(RunZelkfindWithoutReadOverride({"-j", Threads, "-p", Root, "-c", "budget"}));
  // Listing without a phrase, once with details and once as CSV, so that nothing has to be read.
  const TRunResult Details = RunZelkfindWithoutReadOverride({"-l", "-p", Root + "listed"});
  const TRunResult Csv = RunZelkfindWithoutReadOverride({"--format", "csv", "-p", Root + "listed"});
  fs::permissions(Root + "listed", fs::perms::owner_all);
  fs::remove_all(Root);
  // The skip is decided only after the permissions are restored and the folder is removed.
  if (Runs[0].Out.find("locked.txt") != std::string::npos)
    GTEST_SKIP() << "this process cannot make a file unreadable to its child";
  for (const TRunResult& R : Runs) {
    EXPECT_EQ(R.Out, Root + "open.txt\n");
    EXPECT_THAT(R.Err, ::testing::HasSubstr("zelkfind: cannot read " + Root + "locked.txt: Permission denied\n"));
    EXPECT_THAT(R.Err, ::testing::HasSubstr("zelkfind: cannot read " + Root + "listed/inner.txt: Permission denied\n"));
    EXPECT_EQ(R.Status, 2);
  }
  // Messages must be identical, order included, for one and for four threads.
  EXPECT_EQ(Runs[1].Err, Runs[0].Err);
  // The size, time and attributes of an entry that cannot be examined are shown as "?", and the
  // path is still printed.
  EXPECT_EQ(Details.Out, "?\t?\t?\t" + Root + "listed/inner.txt\n");
  // Only names are listed here, so the run ends with status 0.
  EXPECT_EQ(Details.Status, 0);
  // In CSV the unknown details become empty fields after the header line.
  EXPECT_EQ(Csv.Out, "path,size,modified,attributes\r\n" + Root + "listed/inner.txt,,,\r\n");
}

}  // namespace
