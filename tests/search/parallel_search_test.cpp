// The search on several threads: the same events in the same order as the
// single walk, for a table of criteria over a tree of mixed encodings;
// aborts at random moments; folders that vanish while their entries are
// being tested.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "FindFileTestSupport.h"

namespace zelk::test {
namespace {

using ::testing::IsEmpty;

// Writes the byte-order mark, then each UTF-16 unit as two bytes, low byte first for
// little-endian.
std::string Utf16(const std::u16string& Text, bool BigEndian) {
  std::string Bytes = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t C : Text) {
    const char Low = static_cast<char>(C & 0xFF), High = static_cast<char>(C >> 8);
    Bytes += BigEndian ? High : Low;
    Bytes += BigEndian ? Low : High;
  }
  return Bytes;
}

// Folders three deep, files in every encoding the content search knows, some
// hidden, some empty, some that hold the phrases.
void MakeMixedTree(const TTempTree& Tree) {
  // A fixed seed picks the same text for each file on every run, so all runs within a test see one
  // tree. The loops make 60 folders of 9 files each: a?/b?/, a?/b?/c1/ and a?/b?/.hidden2/.
  std::mt19937 Rng(2024);
  const std::vector<std::string> Texts = {"plain words and a Budget line\n",
                                          "\xEF\xBB\xBF"
                                          "UTF-8 with a mark: 中文内容 budget\n",
                                          Utf16(u"wide text with BUDGET inside", false),
                                          Utf16(u"big-endian 中文 text", true),
                                          "\xD6\xD0\xCE\xC4 legacy text\n",  // GB18030
                                          std::string("binary\0budget\0", 14),
                                          "",
                                          "nothing to see here\n"};
  for (int A = 0; A < 5; ++A)
    for (int B = 0; B < 4; ++B)
      for (int C = 0; C < 3; ++C) {
        std::string Folder = "a" + std::to_string(A) + "/b" + std::to_string(B) + "/";
        if (C > 0) Folder += (C == 2 ? ".hidden" : "c") + std::to_string(C) + "/";
        // Files with F divisible by 4 are named note and the rest file; those with F divisible by
        // 3 end in .txt and the rest in .dat.
        for (int F = 0; F < 9; ++F)
          Tree.File(Folder + (F % 4 == 0 ? "note" : "file") + std::to_string(F) + (F % 3 == 0 ? ".txt" : ".dat"),
                    Texts[Rng() % Texts.size()]);
      }
}

// One criteria row: its test name, the setup applied to cleared criteria, and the answer the
// folder handler gives for folders ending in b1/.
struct TCriteriaCase {
  const char* Name;
  std::function<void(TSearchCriteria&)> Set;
  TFolderIgnore AnswerForB1 = fiNone;  // what the folder handler answers for every "b1/"
};

void PrintTo(const TCriteriaCase& Case, std::ostream* Os) { *Os << Case.Name; }

class ParallelDifferential : public ::testing::TestWithParam<TCriteriaCase> {};

// Runs one search with the given thread settings and returns its event log; the folder handler
// also logs each folder relative to the root with both the level passed in and the searcher's
// current level.
std::vector<std::string> RunWith(const TTempTree& Tree, const TCriteriaCase& Case, unsigned Threads, bool Threaded) {
  auto Dispatcher = std::make_shared<TQueueDispatcher>();
  TZelkFindFile FindFile(Dispatcher);
  TEventLog Log;
  Log.Attach(FindFile, Tree.Root());
  FindFile.OnFolderChange = [&Log, Root = Tree.Root(), Case](TZelkFindFile* Sender, const std::string& Folder,
                                                             int32_t Level, TFolderIgnore& Answer) {
    Log.Add("folder " + Folder.substr(Root.size()) + " " + std::to_string(Level) + " " +
            std::to_string(Sender->Level()));
    // Only folders ending in /b1/ get the row's answer; all others keep what the searcher passed
    // in.
    if (Folder.ends_with("/b1/")) Answer = Case.AnswerForB1;
  };
  FindFile.Criteria().Clear();
  FindFile.Criteria().Files().SetLocation(Tree.Root());
  Case.Set(FindFile.Criteria());
  FindFile.SetThreads(Threads);
  FindFile.SetThreaded(Threaded);
  FindFile.SetTotal(100);
  FindFile.SetProgressLevel(1);
  FindFile.Execute();
  while (FindFile.Searching()) Dispatcher->WaitAndProcess();
  return Log.Lines();
}

TEST_P(ParallelDifferential, SameEventsInTheSameOrderForAnyNumberOfThreads) {
  const TTempTree Tree;
  MakeMixedTree(Tree);
  // The single-threaded, non-threaded run is the reference; requiring more than three events keeps
  // an empty or trivial log from passing.
  const std::vector<std::string> One = RunWith(Tree, GetParam(), 1, false);
  ASSERT_GT(One.size(), 3u);
  for (unsigned Threads : {2u, 3u, 8u}) {
    EXPECT_EQ(RunWith(Tree, GetParam(), Threads, false), One) << Threads << " threads";
    EXPECT_EQ(RunWith(Tree, GetParam(), Threads, true), One) << Threads << " threads, threaded";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Criteria, ParallelDifferential,
    ::testing::Values(TCriteriaCase{"every entry", [](TSearchCriteria&) {}},
                      TCriteriaCase{"two masks", [](TSearchCriteria& C) { C.Files().SetFileName("*.txt;note*"); }},
                      TCriteriaCase{"phrase", [](TSearchCriteria& C) { C.Content().SetPhrase("budget"); }},
                      TCriteriaCase{"Chinese phrase, whole word",
                                    [](TSearchCriteria& C) {
                                      C.Content().SetPhrase("中文");
                                      C.Content().SetOptions(csoWholeWord);
                                    }},
                      TCriteriaCase{"case-sensitive phrase",
                                    [](TSearchCriteria& C) {
                                      C.Content().SetPhrase("Budget");
                                      C.Content().SetOptions(csoCaseSensitive);
                                    }},
                      TCriteriaCase{"size and levels",
                                    [](TSearchCriteria& C) {
                                      C.Size().SetMin(1);
                                      C.Files().SetMinLevel(2);
                                      C.Files().SetMaxLevel(3);
                                    }},
                      TCriteriaCase{"hidden folders left out",
                                    [](TSearchCriteria& C) { C.Attributes().SetHidden(fsUnset); }},
                      TCriteriaCase{"folder filter", [](TSearchCriteria& C) { C.Files().Paths().Add("<*/b2/*"); }},
                      TCriteriaCase{"answer: just this", [](TSearchCriteria&) {}, fiJustThis},
                      TCriteriaCase{"answer: just subfolders",
                                    [](TSearchCriteria& C) { C.Content().SetPhrase("budget"); }, fiJustSubfolders},
                      TCriteriaCase{"answer: this and subfolders", [](TSearchCriteria&) {}, fiThisAndSubfolders}),
    [](const auto& Info) {
      // Test names may hold only letters, digits and underscores, so every other character of the
      // row name becomes an underscore.
      std::string Name;
      for (const char C : std::string(Info.param.Name)) Name += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
      return Name;
    });

// Runs a phrase search with the event log attached; aborts it after Delay
// when one is given.
std::vector<std::string> RunPhraseSearch(const TTempTree& Tree, unsigned Threads,
                                         std::optional<std::chrono::microseconds> Delay) {
  auto Dispatcher = std::make_shared<TQueueDispatcher>();
  TZelkFindFile FindFile(Dispatcher);
  TEventLog Log;
  Log.Attach(FindFile, Tree.Root());
  FindFile.Criteria().Clear();
  FindFile.Criteria().Files().SetLocation(Tree.Root());
  FindFile.Criteria().Content().SetPhrase("budget");
  FindFile.SetThreads(Threads);
  FindFile.SetThreaded(true);
  FindFile.Execute();
  // With a delay the search is aborted after it, possibly after it has already finished; without
  // one it runs to its end.
  if (Delay) {
    std::this_thread::sleep_for(*Delay);
    FindFile.Abort();
  }
  while (FindFile.Searching()) Dispatcher->WaitAndProcess();
  return Log.Lines();
}

TEST(ParallelAbort, AtRandomMomentsNothingFollowsTheAbortAndTheSearchEnds) {
  const TTempTree Tree;
  MakeMixedTree(Tree);
  const std::vector<std::string> One = RunPhraseSearch(Tree, 1, std::nullopt);
  std::mt19937 Rng(99);
  // Twelve rounds with 1 to 4 threads and an abort 0 to 2999 µs after the start; the fixed seed
  // repeats the same rounds.
  for (int Round = 0; Round < 12; ++Round) {
    const std::vector<std::string> Lines =
        RunPhraseSearch(Tree, 1 + Rng() % 4, std::chrono::microseconds(Rng() % 3000));
    ASSERT_GE(Lines.size(), 2u);
    EXPECT_EQ(Lines.back(), "finish");
    const auto Abort = std::find(Lines.begin(), Lines.end(), "abort");
    if (Abort != Lines.end()) {  // the search may have ended before the abort
      // After an abort exactly one event may follow: the finish.
      EXPECT_EQ(Abort + 2, Lines.end()) << "events after the abort, round " << Round;
    }
    // What came before is the start of the single walk's events.
    const std::vector<std::string> Before(Lines.begin(), Abort != Lines.end() ? Abort : Lines.end() - 1);
    ASSERT_LE(Before.size(), One.size() - 1);
    EXPECT_TRUE(std::equal(Before.begin(), Before.end(), One.begin())) << "round " << Round;
  }
}

// Removes a folder the first time one of its entries is tested.
class TVanishingFindFile : public TZelkFindFile {
public:
  using TZelkFindFile::TZelkFindFile;
  std::string Victim;
  std::atomic<bool> Removed{false};

protected:
  bool IsAcceptedFile(const std::string& Folder, TDirEntry& Entry) override {
    // exchange lets only the first call, on whichever thread, remove the folder; later calls test
    // entries that may no longer exist. Errors from the removal are ignored.
    if (Folder == Victim && !Removed.exchange(true)) {
      std::error_code Ignored;
      std::filesystem::remove_all(Victim, Ignored);
    }
    return TZelkFindFile::IsAcceptedFile(Folder, Entry);
  }
};

TEST(ParallelVanishing, AFolderRemovedWhileItsFilesAreTestedContributesWhatWasLeft) {
  const TTempTree Tree;
  // 300 files make it likely that tests of the folder's entries are still pending when it is
  // removed.
  for (int I = 0; I < 300; ++I) Tree.File("going/f" + std::to_string(I) + ".txt", "budget");
  Tree.File("going/inner/deep.txt", "budget");
  Tree.File("staying/kept.txt", "budget");
  auto Dispatcher = std::make_shared<TQueueDispatcher>();
  TVanishingFindFile FindFile(Dispatcher);
  TEventLog Log;
  Log.Attach(FindFile, Tree.Root());
  FindFile.Criteria().Clear();
  FindFile.Criteria().Files().SetLocation(Tree.Root());
  FindFile.Criteria().Content().SetPhrase("budget");
  FindFile.Victim = Tree.Path("going/");
  FindFile.SetThreads(4);
  FindFile.SetThreaded(true);
  FindFile.Execute();
  while (FindFile.Searching()) Dispatcher->WaitAndProcess();

  EXPECT_TRUE(FindFile.Removed);
  const std::vector<std::string> Matches = Log.Only("match ");
  // A folder outside the removed one still contributes its match.
  EXPECT_THAT(Matches, ::testing::Contains("staying/kept.txt"));
  // The files tested after the removal are gone: far fewer than all match.
  EXPECT_LT(Matches.size(), 300u);
  EXPECT_EQ(Log.Lines().back(), "finish");
  // Files that vanished are not reported as unreadable.
  EXPECT_THAT(Log.Only("unreadable "), IsEmpty());
}

}  // namespace
}  // namespace zelk::test
