// The find-file component in the caller's thread: events and their order,
// levels, folder answers, folder filters, masks, hidden folders, abort.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "FindFileTestSupport.h"

namespace zelk::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class FindFileTest : public ::testing::Test {
protected:
  FindFileTest() {
    Log.Attach(FindFile, Tree.Root());
    FindFile.Criteria().Clear();
    FindFile.Criteria().Files().SetLocation(Tree.Root());
  }

  std::vector<std::string> Run() {
    Log.Clear();
    FindFile.Execute();
    return Log.Lines();
  }

  TTempTree Tree;
  TZelkFindFile FindFile;
  TEventLog Log;
};

TEST_F(FindFileTest, EventsComeInWalkOrder) {
  Tree.File("a.txt");
  Tree.File("sub/b.txt");
  Tree.File("sub/deeper/c.txt");
  Tree.File("sub/deeper/skip.dat");
  FindFile.Criteria().Files().SetFileName("*.txt");

  EXPECT_THAT(Run(), ElementsAre("begin", "folder  1", "match a.txt", "folder sub/ 2", "match sub/b.txt",
                                 "folder sub/deeper/ 3", "match sub/deeper/c.txt", "finish"));
  EXPECT_FALSE(FindFile.Searching());
  EXPECT_EQ(FindFile.ActiveCriteria(), nullptr);
  EXPECT_EQ(FindFile.Level(), 0);
}

TEST_F(FindFileTest, EntriesOfAFolderComeBeforeItsSubfolders) {
  for (const char* Name : {"one", "two", "three"}) {
    Tree.File(std::string(Name) + ".txt");
    Tree.File(std::string(Name) + "/inner.txt");
  }
  const auto Lines = Run();
  const auto FirstSubfolder = std::find_if(
      Lines.begin(), Lines.end(), [](const std::string& L) { return L.find("folder ") == 0 && L != "folder  1"; });
  const auto LastRootMatch = std::find_if(Lines.rbegin(), Lines.rend(), [](const std::string& L) {
    return L.find("match ") == 0 && std::count(L.begin(), L.end(), '/') == 0;
  });
  ASSERT_NE(FirstSubfolder, Lines.end());
  EXPECT_LT(std::distance(Lines.begin(), LastRootMatch.base()) - 1, std::distance(Lines.begin(), FirstSubfolder));
  // After Clear directories are entries like files, so they match too.
  EXPECT_THAT(Log.Only("match "), UnorderedElementsAre("one", "two", "three", "one.txt", "two.txt", "three.txt",
                                                       "one/inner.txt", "two/inner.txt", "three/inner.txt"));
}

TEST_F(FindFileTest, EmptyLocationBeginsAndFinishesOnly) {
  Tree.File("a.txt");
  FindFile.Criteria().Files().SetLocation("");
  EXPECT_THAT(Run(), ElementsAre("begin", "finish"));
}

TEST_F(FindFileTest, MissingTargetStillHasItsFolderEvent) {
  FindFile.Criteria().Files().SetLocation(Tree.Path("missing"));
  EXPECT_THAT(Run(), ElementsAre("begin", "folder missing/ 1", "finish"));
}

struct TLevelCase {
  const char* Location;  // relative to the tree, marks included
  uint16_t MinLevel, MaxLevel;
  std::vector<std::string> Folders;
  std::vector<std::string> Matches;
};

class FindFileLevelTest : public FindFileTest, public ::testing::WithParamInterface<TLevelCase> {};

TEST_P(FindFileLevelTest, LevelsLimitTheWalk) {
  const TLevelCase& C = GetParam();
  Tree.File("f1");
  Tree.File("a/f2");
  Tree.File("a/b/f3");
  Tree.File("a/b/c/f4");
  TFileCriteria& Files = FindFile.Criteria().Files();
  Files.SetFileName("f*");
  Files.SetMinLevel(C.MinLevel);
  Files.SetMaxLevel(C.MaxLevel);
  std::string Location = C.Location;
  Location.replace(Location.find('@'), 1, Tree.Root());
  Files.SetLocation(Location);
  Run();
  EXPECT_EQ(Log.Only("folder "), C.Folders);
  EXPECT_EQ(Log.Only("match "), C.Matches);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, FindFileLevelTest,
    ::testing::Values(TLevelCase{"@", 0, 0, {" 1", "a/ 2", "a/b/ 3", "a/b/c/ 4"}, {"f1", "a/f2", "a/b/f3", "a/b/c/f4"}},
                      TLevelCase{"@", 0, 1, {" 1"}, {"f1"}},
                      TLevelCase{"@", 3, 0, {" 1", "a/ 2", "a/b/ 3", "a/b/c/ 4"}, {"a/b/f3", "a/b/c/f4"}},
                      TLevelCase{"2-3>@", 0, 0, {" 1", "a/ 2", "a/b/ 3"}, {"a/f2", "a/b/f3"}},
                      TLevelCase{"2>@", 0, 0, {" 1", "a/ 2"}, {"f1", "a/f2"}}, TLevelCase{"<@", 0, 0, {" 1"}, {"f1"}}));

TEST_F(FindFileTest, NoSubfoldersSearchesTheTargetOnly) {
  Tree.File("f1");
  Tree.File("a/f2");
  FindFile.Criteria().Files().SetFileName("f*");
  FindFile.Criteria().Files().SetSubfolders(false);
  Run();
  EXPECT_THAT(Log.Only("folder "), ElementsAre(" 1"));
  EXPECT_THAT(Log.Only("match "), ElementsAre("f1"));
}

struct TIgnoreCase {
  TFolderIgnore Answer;
  std::vector<std::string> Folders;
  std::vector<std::string> Matches;
};

class FindFileIgnoreTest : public FindFileTest, public ::testing::WithParamInterface<TIgnoreCase> {};

TEST_P(FindFileIgnoreTest, FolderAnswerLeavesOutWhatItNames) {
  Tree.File("top.txt");
  Tree.File("a/mid.txt");
  Tree.File("a/b/low.txt");
  FindFile.Criteria().Files().SetFileName("*.txt");
  const TFolderIgnore Answer = GetParam().Answer;
  auto Logged = FindFile.OnFolderChange;
  FindFile.OnFolderChange = [&](TZelkFindFile* Sender, const std::string& Folder, int32_t Level,
                                TFolderIgnore& Ignore) {
    Logged(Sender, Folder, Level, Ignore);
    if (Folder == Tree.Path("a/")) Ignore = Answer;
  };
  Run();
  EXPECT_EQ(Log.Only("folder "), GetParam().Folders);
  EXPECT_EQ(Log.Only("match "), GetParam().Matches);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FindFileIgnoreTest,
    ::testing::Values(TIgnoreCase{fiNone, {" 1", "a/ 2", "a/b/ 3"}, {"top.txt", "a/mid.txt", "a/b/low.txt"}},
                      TIgnoreCase{fiJustThis, {" 1", "a/ 2", "a/b/ 3"}, {"top.txt", "a/b/low.txt"}},
                      TIgnoreCase{fiJustSubfolders, {" 1", "a/ 2"}, {"top.txt", "a/mid.txt"}},
                      TIgnoreCase{fiThisAndSubfolders, {" 1", "a/ 2"}, {"top.txt"}}));

TEST_F(FindFileTest, FolderFiltersDecideWhichFoldersAreEntered) {
  Tree.File("x.txt");
  Tree.File("temp/y.txt");
  Tree.File("temp/inner/z.txt");
  Tree.File("temp2/w.txt");
  TFileCriteria& Files = FindFile.Criteria().Files();
  Files.SetFileName("*.txt");

  Files.Paths().Add("<*/temp/");
  Run();
  EXPECT_THAT(Log.Only("match "), UnorderedElementsAre("x.txt", "temp2/w.txt"));
  EXPECT_THAT(Log.Only("folder "), UnorderedElementsAre(" 1", "temp2/ 2"));

  // A must-match filter that the target itself fails: nothing is entered.
  Files.Paths().Clear();
  Files.Paths().Add(">" + Tree.Path("temp/*"));
  EXPECT_THAT(Run(), ElementsAre("begin", "finish"));

  // One the target passes; patterns without a mark are ignored.
  Files.Paths().Clear();
  Files.Paths().Add(">" + Tree.Path("*"));
  Files.Paths().Add("unmarked");
  Run();
  EXPECT_EQ(Log.Only("match ").size(), 4u);
}

// A folder has no size of its own: "at least 1 KB" lists files only, however
// many bytes the folder's directory file occupies.
TEST_F(FindFileTest, FoldersHaveNoSizeForTheSizeTest) {
  Tree.File("big.bin", std::string(3000, 'b'));
  Tree.File("bigdir/small.txt", "s");
  FindFile.Criteria().Size().SetMin(1024);

  EXPECT_THAT(Run(), ElementsAre("begin", "folder  1", "match big.bin", "folder bigdir/ 2", "finish"));
}

TEST_F(FindFileTest, AnEntryThatSeveralMasksSelectIsReportedOnce) {
  Tree.File("abc.txt");
  Tree.File("other.txt");
  TFileCriteria& Files = FindFile.Criteria().Files();
  Files.SetFileName("*.txt;a*");
  Run();
  EXPECT_THAT(Log.Only("match "), UnorderedElementsAre("abc.txt", "other.txt"));

  // The same folder named by two entries carries every mask twice.
  Files.SetLocation(">" + Tree.Root() + ";" + Tree.Root());
  Run();
  EXPECT_THAT(Log.Only("match "), UnorderedElementsAre("abc.txt", "other.txt"));
  EXPECT_THAT(Log.Only("folder "), ElementsAre(" 1"));
}

// Targets that overlap walk each folder once and report each entry once, in
// the order of the walk, whatever the number of threads.
TEST_F(FindFileTest, OverlappingTargetsReportEachEntryOnce) {
  Tree.File("d/top.txt");
  Tree.File("d/sub/mid.txt");
  Tree.File("d/sub/deep/low.txt");
  Tree.File("d/sub/deep/deeper/lowest.txt");
  Tree.File("e/other.txt");
  const std::string D = Tree.Path("d"), Sub = Tree.Path("d/sub");
  struct {
    std::string Location;
    std::vector<std::string> Matches;  // in walk order
    std::vector<std::string> Folders;
  } Cases[] = {
      {D + ";" + Sub,
       {"d/top.txt", "d/sub/mid.txt", "d/sub/deep/low.txt", "d/sub/deep/deeper/lowest.txt"},
       {"d/", "d/sub/", "d/sub/deep/", "d/sub/deep/deeper/"}},
      {Sub + ";" + D,
       {"d/sub/mid.txt", "d/sub/deep/low.txt", "d/sub/deep/deeper/lowest.txt", "d/top.txt"},
       {"d/sub/", "d/sub/deep/", "d/sub/deep/deeper/", "d/"}},
      {D + ";" + D + "/;" + D + "/../d",
       {"d/top.txt", "d/sub/mid.txt", "d/sub/deep/low.txt", "d/sub/deep/deeper/lowest.txt"},
       {"d/", "d/sub/", "d/sub/deep/", "d/sub/deep/deeper/"}},
      // The outer target stops above what the inner one reaches: only the
      // deeper part is walked again, and no entry comes twice.
      {"2>" + D + ";" + Sub,
       {"d/top.txt", "d/sub/mid.txt", "d/sub/deep/low.txt", "d/sub/deep/deeper/lowest.txt"},
       {"d/", "d/sub/", "d/sub/", "d/sub/deep/", "d/sub/deep/deeper/"}},
      // The inner target alone has no subfolders: the outer one covers it.
      {D + ";<" + Sub,
       {"d/top.txt", "d/sub/mid.txt", "d/sub/deep/low.txt", "d/sub/deep/deeper/lowest.txt"},
       {"d/", "d/sub/", "d/sub/deep/", "d/sub/deep/deeper/"}},
      // An outer target without subfolders does not reach the inner one.
      {"<" + D + ";" + Sub,
       {"d/top.txt", "d/sub/mid.txt", "d/sub/deep/low.txt", "d/sub/deep/deeper/lowest.txt"},
       {"d/", "d/sub/", "d/sub/deep/", "d/sub/deep/deeper/"}},
      // The outer target reports from level 3 to 4: the inner one still
      // reports what lies above and walks on below (the outer one stopped at
      // level 4), without reporting an entry twice.
      {"3-4>" + D + ";" + Sub,
       {"d/sub/deep/low.txt", "d/sub/deep/deeper/lowest.txt", "d/sub/mid.txt"},
       {"d/", "d/sub/", "d/sub/deep/", "d/sub/deep/deeper/", "d/sub/", "d/sub/deep/", "d/sub/deep/deeper/"}},
  };
  FindFile.Criteria().Files().SetFileName("*.txt;*t*");
  for (const auto& C : Cases) {
    for (unsigned Threads : {1u, 4u}) {
      SCOPED_TRACE(C.Location + ", threads " + std::to_string(Threads));
      FindFile.SetThreads(Threads);
      FindFile.Criteria().Files().SetLocation(C.Location);
      Run();
      EXPECT_EQ(Log.Only("match "), C.Matches);
      std::vector<std::string> Folders;
      for (const std::string& Folder : Log.Only("folder ")) Folders.push_back(Folder.substr(0, Folder.find(' ')));
      EXPECT_EQ(Folders, C.Folders);
    }
  }
}

TEST_F(FindFileTest, HiddenFoldersAreLeftOutByNewCriteriaAndEnteredAfterClear) {
  Tree.File(".hid/inside.txt");
  Tree.File("seen.txt");
  TSearchCriteria Fresh;  // Hidden, System and Directory must be unset
  Fresh.Files().SetLocation(Tree.Root());
  FindFile.SetCriteria(Fresh);
  Run();
  EXPECT_THAT(Log.Only("folder "), ElementsAre(" 1"));
  EXPECT_THAT(Log.Only("match "), ElementsAre("seen.txt"));
  EXPECT_EQ(FindFile.FolderSkipMask(), 0x6u);

  FindFile.Criteria().Clear();
  FindFile.Criteria().Files().SetLocation(Tree.Root());
  Run();
  EXPECT_THAT(Log.Only("folder "), ElementsAre(" 1", ".hid/ 2"));
  EXPECT_THAT(Log.Only("match "), UnorderedElementsAre("seen.txt", ".hid", ".hid/inside.txt"));
  EXPECT_EQ(FindFile.FolderSkipMask(), 0u);
}

TEST_F(FindFileTest, AbortInsideAHandlerEndsTheSearchAtOnce) {
  Tree.File("a/1.txt");
  Tree.File("a/2.txt");
  Tree.File("b/3.txt");
  FindFile.Criteria().Files().SetFileName("*.txt");
  auto Logged = FindFile.OnFileMatch;
  int AbortEventsAtReturn = -1;
  FindFile.OnFileMatch = [&](TZelkFindFile* Sender, const TFileDetails& Info) {
    Logged(Sender, Info);
    Sender->Abort();
    AbortEventsAtReturn = static_cast<int>(Log.Only("abort").size());
    Sender->Abort();  // a second request changes nothing
    EXPECT_TRUE(Sender->Aborted());
    EXPECT_TRUE(Sender->Searching());
  };
  const auto Lines = Run();
  // begin, folder, folder, match, then the abort and the finish only.
  ASSERT_EQ(Lines.size(), 6u) << ::testing::PrintToString(Lines);
  EXPECT_EQ(Lines[3].substr(0, 6), "match ");
  EXPECT_EQ(Lines[4], "abort");
  EXPECT_EQ(Lines[5], "finish");
  EXPECT_EQ(AbortEventsAtReturn, 1);  // fired inside the handler's own Abort call

  // Abort with no search running does nothing; a new search runs normally.
  FindFile.Abort();
  FindFile.OnFileMatch = Logged;
  Run();
  EXPECT_EQ(Log.Only("match ").size(), 3u);
  EXPECT_THAT(Log.Only("abort"), IsEmpty());
}

TEST_F(FindFileTest, ExecuteWhileSearchingIsIgnored) {
  Tree.File("a.txt");
  auto Logged = FindFile.OnFolderChange;
  FindFile.OnFolderChange = [&](TZelkFindFile* Sender, const std::string& Folder, int32_t Level,
                                TFolderIgnore& Ignore) {
    Logged(Sender, Folder, Level, Ignore);
    Sender->Execute();
    // Changing the published criteria does not reach the running search.
    Sender->Criteria().Files().SetFileName("nothing-matches-this");
  };
  EXPECT_THAT(Run(), ElementsAre("begin", "folder  1", "match a.txt", "finish"));
}

TEST_F(FindFileTest, ProgressCountsFoldersUpToProgressLevel) {
  Tree.File("a/x/f");
  Tree.File("b/f");
  FindFile.Criteria().Files().SetFileName("none");
  Run();
  EXPECT_THAT(Log.Only("progress "), IsEmpty());  // Total 0: no progress events
  const int32_t DoneBefore = FindFile.Done();
  EXPECT_EQ(DoneBefore, 1);  // still counted

  FindFile.SetTotal(7);
  FindFile.SetProgressLevel(1);
  const auto Lines = Run();
  // The target (parent depth 0) and its two children (parent depth 1).
  EXPECT_THAT(Log.Only("progress "), ElementsAre("7 2", "7 3", "7 4"));
  EXPECT_EQ(Lines[1], "progress 7 2");
  EXPECT_EQ(Lines[2], "folder  1");
}

TEST_F(FindFileTest, HandlerExceptionEndsTheSearchAndReachesTheCaller) {
  Tree.File("a/b/c.txt");
  FindFile.OnFileMatch = [](TZelkFindFile*, const TFileDetails&) { throw std::runtime_error("handler failed"); };
  Log.Clear();
  EXPECT_THROW(FindFile.Execute(), std::runtime_error);
  EXPECT_EQ(Log.Lines().back(), "finish");
  EXPECT_FALSE(FindFile.Searching());
  EXPECT_EQ(FindFile.Level(), 0);
  EXPECT_TRUE(FindFile.Lock().try_lock());  // the lock was left again
  FindFile.Lock().unlock();
}

// Records which names reach IsAcceptedFile (on any thread of the search).
class TRecordingFindFile : public TZelkFindFile {
public:
  std::vector<std::string> Tested;

protected:
  bool IsAcceptedFile(const std::string& Folder, TDirEntry& Entry) override {
    {
      std::lock_guard Guard(FMutex);
      Tested.push_back(Entry.Name());
    }
    return TZelkFindFile::IsAcceptedFile(Folder, Entry);
  }

private:
  std::mutex FMutex;
};

TEST(FindFileEntries, DotEntriesNeverReachTheTest) {
  TTempTree Tree;
  Tree.File("sub/f");
  TRecordingFindFile FindFile;
  FindFile.Criteria().Files().SetLocation(Tree.Root());
  FindFile.Criteria().Files().SetFileName("*");
  FindFile.Execute();
  EXPECT_THAT(FindFile.Tested, UnorderedElementsAre("sub", "f"));
}

TEST(FindFileEntries, MatchDetailsComeFromTheEntry) {
  TTempTree Tree;
  Tree.File("data.bin", std::string(1234, 'z'));
  TZelkFindFile FindFile;
  FindFile.Criteria().Files().SetLocation(Tree.Root());
  std::vector<TFileDetails> Matches;
  FindFile.OnFileMatch = [&](TZelkFindFile*, const TFileDetails& Info) { Matches.push_back(Info); };
  FindFile.Execute();
  ASSERT_EQ(Matches.size(), 1u);
  EXPECT_EQ(Matches[0].Location, Tree.Root());
  EXPECT_EQ(Matches[0].Name, "data.bin");
  EXPECT_EQ(Matches[0].Size, 1234);
  EXPECT_NE(Matches[0].Attributes & FILE_ATTRIBUTE_ARCHIVE, 0u);
  EXPECT_GT(Matches[0].ModifiedTime, TLocalTime{std::chrono::local_days{std::chrono::year{2009} / 7 / 6}});
}

TEST_F(FindFileTest, MatchesComeWithoutMetadataWhenNobodyWantsIt) {
  Tree.File("file.txt", "12345");
  Tree.Dir("folder");
  std::vector<TFileDetails> Matches;
  FindFile.OnFileMatch = [&](TZelkFindFile*, const TFileDetails& Info) { Matches.push_back(Info); };
  FindFile.SetWantDetails(false);
  FindFile.Execute();
  ASSERT_EQ(Matches.size(), 2u);
  std::sort(Matches.begin(), Matches.end(), [](const auto& A, const auto& B) { return A.Name < B.Name; });
  TFileDetails& File = Matches[0];
  EXPECT_FALSE(File.HasDetails);
  EXPECT_EQ(File.Size, 0);
  EXPECT_EQ(File.ModifiedTime, UnknownLocalTime);
  // The type is known from the listing alone.
  EXPECT_EQ(File.Attributes & FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(Matches[1].Attributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  // Fetched later, the details are those a search that wanted them gives.
  ASSERT_TRUE(File.Fetch());
  EXPECT_TRUE(File.HasDetails);
  EXPECT_EQ(File.Size, 5);
  EXPECT_GT(File.ModifiedTime, UnknownLocalTime);

  // A test that needed the metadata has it: the match carries it anyway.
  Matches.clear();
  FindFile.Criteria().Files().SetFileName("*.txt");
  FindFile.Criteria().Size().SetMin(1);
  FindFile.Execute();
  ASSERT_EQ(Matches.size(), 1u);
  EXPECT_TRUE(Matches[0].HasDetails);
  EXPECT_EQ(Matches[0].Size, 5);

  // By default every match has its details.
  Matches.clear();
  FindFile.Criteria().Files().SetFileName("");
  FindFile.Criteria().Size().SetMin(0);
  FindFile.SetWantDetails(true);
  FindFile.Execute();
  ASSERT_EQ(Matches.size(), 2u);
  for (const auto& M : Matches) EXPECT_TRUE(M.HasDetails) << M.Name;

  TFileDetails Gone = File;
  Gone.Name = "no-such-file";
  EXPECT_FALSE(Gone.Fetch());
}

}  // namespace
}  // namespace zelk::test
