// Answers from the name index against the disk walk: for a table of criteria
// on a mixed tree, the index gives exactly the walk's matches, in the walk's
// order, on one thread and on several; after files are deleted and changed
// without bringing the index up to date, it never reports a vanished entry
// and judges a changed one by what it is now.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ReferenceIndex.h"
#include "index/IndexBuilder.h"
#include "index/IndexRefresh.h"
#include "cli/CliOptions.h"
#include "cli/CriteriaBuilder.h"
#include "index/IndexWalk.h"
#include "index/LoadedIndex.h"
#include "search/ZelkFindFile.h"

namespace zelk::test {
namespace {

namespace fs = std::filesystem;

class TMixedTree {
public:
  TMixedTree() {
    std::string Template = (fs::temp_directory_path() / "zelk-index-walk-XXXXXX").string();
    if (::mkdtemp(Template.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FRoot = Template + "/";
    File("readme.txt", "hello needle world");
    File("README.md", "no match here");
    File("Makefile", "all: needle");
    File("报告.txt", "中文 needle 内容");
    File("ΣΊΣΥΦΟΣ.txt", "greek");
    File("bad\xff" "name.txt", "needle");
    File("\u212A" "elvin.txt", "kelvin sign");
    File("kilo.txt", "k");
    File(".hidden.txt", "needle");
    File(".hiddendir/inner-report.txt", "needle");
    File("docs/report-2020.txt", "needle", 2020);
    File("docs/report-old.txt", "old", 2001);
    File("docs/big.bin", std::string(10000, 'b'));
    File("docs/empty.txt", "");
    File("中文文件夹/搜索结果.doc", "needles");
    File("中文文件夹/sub/报告.md", "needle");
    File("skip/report-skipped.txt", "needle");
    File("ro/readonly-report.txt", "needle");
    ::chmod((FRoot + "ro/readonly-report.txt").c_str(), 0444);
    fs::create_directories(FRoot + "links");
    fs::create_directory_symlink("../docs", FRoot + "links/to_docs");
    fs::create_symlink("../readme.txt", FRoot + "links/to_readme.txt");
    fs::create_symlink("nowhere", FRoot + "links/dangling-report.txt");
    // Deeper than the walks keep folders open at once.
    std::string Deep = "deep/";
    for (int Level = 1; Level <= 70; ++Level) {
      Deep += "l" + std::to_string(Level) + "/";
      if (Level % 10 == 0) File(Deep + "mid-report-" + std::to_string(Level) + ".txt", "needle");
    }
    File(Deep + "deep-report.txt", "needle");
    File("deep/side/side-report.txt", "needle");
  }
  ~TMixedTree() {
    std::error_code Ignored;
    ::chmod((FRoot + "ro/readonly-report.txt").c_str(), 0644);
    fs::remove_all(FRoot, Ignored);
  }
  TMixedTree(const TMixedTree&) = delete;
  TMixedTree& operator=(const TMixedTree&) = delete;

  const std::string& Root() const { return FRoot; }
  // Writes a file (its folders made as needed), with its modification time
  // set to the middle of Year when given.
  void File(const std::string& Relative, const std::string& Content, int Year = 0) const {
    const fs::path Full = FRoot + Relative;
    fs::create_directories(Full.parent_path());
    std::ofstream(Full, std::ios::binary) << Content;
    if (Year == 0) return;
    std::tm Time{};
    Time.tm_year = Year - 1900;
    Time.tm_mon = 5;
    Time.tm_mday = 15;
    Time.tm_hour = 12;
    const timespec Times[2] = {{std::mktime(&Time), 0}, {std::mktime(&Time), 0}};
    ::utimensat(AT_FDCWD, Full.c_str(), Times, 0);
  }

private:
  std::string FRoot;
};

struct TAnswer {
  TSearchSource Source = TSearchSource::None;
  std::vector<std::string> Lines;  // matches with their live details, and errors, in event order
};

std::string DescribeMatch(const TFileDetails& Match) {
  std::ostringstream Line;
  Line << Match.Location << Match.Name << " size=" << Match.Size
       << " modified=" << Match.ModifiedTime.time_since_epoch().count() << " attributes=" << Match.Attributes;
  return Line.str();
}

// Runs zelkfind's criteria for Args (its command line after the program's
// name) in this process, answered by Index when given and covering.
TAnswer Search(const std::vector<std::string>& Args, unsigned Threads,
               std::shared_ptr<const TIndexedSearch> Index = nullptr) {
  const cli::TParseResult Parsed = cli::ParseCommandLine(Args);
  EXPECT_EQ(Parsed.Error, "");
  TZelkFindFile FindFile;
  cli::FillCriteria(Parsed.Options, FindFile.Criteria());
  FindFile.SetIndex(std::move(Index));
  FindFile.SetThreads(Threads);
  TAnswer Answer;
  FindFile.OnFileMatch = [&](TZelkFindFile*, const TFileDetails& Match) { Answer.Lines.push_back(DescribeMatch(Match)); };
  FindFile.OnFolderError = [&](TZelkFindFile*, const std::string& Folder, int Error) {
    Answer.Lines.push_back("folder error " + Folder + " " + std::to_string(Error));
  };
  FindFile.OnFileError = [&](TZelkFindFile*, const std::string& Folder, const std::string& Name,
                             const std::string& Why) { Answer.Lines.push_back("file error " + Folder + Name + " " + Why); };
  FindFile.Execute();
  Answer.Source = FindFile.Source();
  return Answer;
}

std::shared_ptr<const TLoadedIndex> IndexOf(const std::vector<std::string>& Roots) {
  return std::make_shared<const TLoadedIndex>(ReferenceIndexOf(Roots));
}

// The criteria of the table, as zelkfind's arguments; "@" stands for the
// tree's root.
const std::vector<std::vector<std::string>> CriteriaTable = {
    {"-p", "@", "report"},
    {"-p", "@"},
    {"-p", "@", "-e", "*"},
    {"-p", "@", "-e", "*.*"},
    {"-p", "@", "-e", "?"},
    {"-p", "@", "-e", "*.TXT"},
    {"-p", "@", "REPORT"},
    {"-p", "@", "report;readme"},
    {"-p", "@", "-e", "Makefile."},
    {"-p", "@", "-e", "?eadme.*"},
    {"-p", "@", "-e", "*e?o*t*"},
    {"-p", "@", "报告"},
    {"-p", "@", "搜索"},
    {"-p", "@", "σίσυφος"},
    {"-p", "@", "\xff"},
    {"-p", "@", "k"},
    {"-p", "@", "hidden"},
    {"-p", "2>@", "report"},
    {"-p", "3-12>@", "report"},
    {"-p", "<@"},
    {"-p", "@", "-n", "e"},
    {"-p", "@", "--min-level", "3", "report"},
    {"-p", "@", "--max-level", "2"},
    {"-p", "@", "--path-filter", "<*skip*", "report"},
    {"-p", "@", "--path-filter", ">*docs*"},
    {"-p", "@", "--filter", "*.md"},
    {"-p", "@", "--filter", ">*.txt", "--filter", "*"},
    {"-p", "@", "--min-size", "1K"},
    {"-p", "@", "--max-size", "5", "e"},
    {"-p", "@", "--modified", "2020-01-01..2020-12-31"},
    {"-p", "@", "--modified", "..2005-01-01"},
    {"-p", "@", "--hidden", "yes"},
    {"-p", "@", "--hidden", "no", "report"},
    {"-p", "@", "--archive", "no"},
    {"-p", "@", "-c", "needle"},
    {"-p", "@", "-c", "needle", "-w", "report"},
    {"-p", "@;@docs", "report"},
    {"-p", "@deep;@", "report"},
    {"-p", "@links", "-e", "*"},
    {"-p", "@中文文件夹/sub", "报告"},
};

std::vector<std::string> WithRoot(std::vector<std::string> Args, const std::string& Root) {
  for (std::string& Arg : Args)
    if (const size_t At = Arg.find('@'); At != std::string::npos)
      for (size_t Pos; (Pos = Arg.find('@')) != std::string::npos;) Arg.replace(Pos, 1, Root);
  return Args;
}

std::string Shown(const std::vector<std::string>& Args) {
  std::string Text;
  for (const std::string& Arg : Args) Text += " " + Arg;
  return Text;
}

// Every case of the table answered from Index equals the walk's answer.
void ExpectWalkAnswers(const TMixedTree& Tree, const std::shared_ptr<const TLoadedIndex>& Index, const char* What) {
  for (const std::vector<std::string>& Case : CriteriaTable) {
    const std::vector<std::string> Args = WithRoot(Case, Tree.Root());
    const TAnswer Walk = Search(Args, 1);
    ASSERT_EQ(Walk.Source, TSearchSource::Disk);
    for (const unsigned Threads : {1u, 3u}) {
      const TAnswer FromIndex = Search(Args, Threads, Index);
      ASSERT_EQ(FromIndex.Source, TSearchSource::Index) << Shown(Args);
      EXPECT_EQ(FromIndex.Lines, Walk.Lines) << What << ":" << Shown(Args) << " on " << Threads << " threads";
    }
  }
}

TEST(IndexWalk, AnswersEveryCriterionExactlyAsTheWalk) {
  const TMixedTree Tree;
  ExpectWalkAnswers(Tree, IndexOf({Tree.Root()}), "reference index");
}

// The same with the index the builder makes, and again after entries were
// created, renamed and deleted and the index refreshed.
TEST(IndexWalk, TheBuiltAndTheRefreshedIndexAnswerAsTheWalk) {
  const TMixedTree Tree;
  TIndexBuildOptions Options;
  Options.Roots = {Tree.Root()};
  const TNameIndex Built = BuildIndex(Options);
  ExpectWalkAnswers(Tree, std::make_shared<const TLoadedIndex>(Built), "built index");

  Tree.File("docs/new-report.txt", "needle");
  Tree.File("新建/report-新.txt", "needle");
  fs::rename(Tree.Root() + "docs/report-old.txt", Tree.Root() + "docs/report-renamed.txt");
  fs::remove(Tree.Root() + "readme.txt");
  fs::remove_all(Tree.Root() + "skip");
  ExpectWalkAnswers(Tree, std::make_shared<const TLoadedIndex>(RefreshIndex(Built, Options)), "refreshed index");
}

// The table is only worth something if its cases find things: most find
// several entries, and some find none.
TEST(IndexWalk, TheTableFindsDifferentThings) {
  const TMixedTree Tree;
  size_t Empty = 0, Several = 0;
  for (const std::vector<std::string>& Case : CriteriaTable) {
    const size_t Found = Search(WithRoot(Case, Tree.Root()), 1).Lines.size();
    Empty += Found == 0;
    Several += Found >= 2;
  }
  EXPECT_GE(Several, CriteriaTable.size() * 2 / 3);
  EXPECT_LE(Empty, 3u);
}

TEST(IndexWalk, AnOutdatedIndexNeverReportsWhatIsGoneAndJudgesChangesLive) {
  const TMixedTree Tree;
  const auto Index = IndexOf({Tree.Root()});
  const std::string& Root = Tree.Root();
  fs::remove(Root + "docs/report-old.txt");
  fs::remove(Root + "links/dangling-report.txt");
  fs::remove_all(Root + "deep/l1/l2/l3/l4/l5");
  Tree.File("readme.txt", "changed, and far longer than it was, without the phrase");
  Tree.File("docs/report-2020.txt", "needle", 2001);
  // A folder replaced by a file of the same name, one by a link to another
  // folder, and a file by a folder.
  fs::remove_all(Root + "中文文件夹/sub");
  Tree.File("中文文件夹/sub", "now a file 报告");
  fs::remove_all(Root + "skip");
  fs::create_directory_symlink("docs", Root + "skip");
  fs::remove(Root + "kilo.txt");
  fs::create_directories(Root + "kilo.txt");
  // New since the index was made: only the walk knows it.
  Tree.File("docs/report-new.txt", "needle");
  const std::string New = Root + "docs/report-new.txt ";

  const std::vector<std::vector<std::string>> Cases = {
      {"-p", "@", "report"},
      {"-p", "@"},
      {"-p", "@", "-l", "--modified", "..2005-01-01"},
      {"-p", "@", "-c", "needle"},
      {"-p", "@", "--min-size", "30"},
      {"-p", "@", "--archive", "no"},
  };
  for (const std::vector<std::string>& Case : Cases) {
    const std::vector<std::string> Args = WithRoot(Case, Root);
    std::vector<std::string> Expected = Search(Args, 1).Lines;
    std::erase_if(Expected, [&](const std::string& Line) { return Line.starts_with(New); });
    for (const unsigned Threads : {1u, 3u})
      EXPECT_EQ(Search(Args, Threads, Index).Lines, Expected) << Shown(Args) << " on " << Threads << " threads";
  }
}

TEST(IndexWalk, TheDiskAnswersForATargetTheIndexDoesNotHold) {
  const TMixedTree Tree;
  const auto DocsIndex = IndexOf({Tree.Root() + "docs/"});
  const auto FullIndex = IndexOf({Tree.Root()});
  const std::vector<std::string> Outside = WithRoot({"-p", "@", "report"}, Tree.Root());
  const TAnswer Walk = Search(Outside, 1);
  const TAnswer Answer = Search(Outside, 1, DocsIndex);
  EXPECT_EQ(Answer.Source, TSearchSource::Disk);
  EXPECT_EQ(Answer.Lines, Walk.Lines);
  const std::vector<std::string> Inside = WithRoot({"-p", "@docs/", "report"}, Tree.Root());
  const TAnswer FromIndex = Search(Inside, 1, DocsIndex);
  EXPECT_EQ(FromIndex.Source, TSearchSource::Index);
  EXPECT_EQ(FromIndex.Lines, Search(Inside, 1).Lines);
  EXPECT_FALSE(FromIndex.Lines.empty());

  // Inside the root, but not known to the index: a folder reached through a
  // link, one made since; one that is not there at all the index may answer.
  Tree.File("docs/made-since/report-new.txt", "new");
  for (const char* Folder : {"@docs/made-since", "@links/to_docs", "@docs;@docs/made-since", "@docs/no-such"}) {
    const std::vector<std::string> Args = WithRoot({"-p", Folder, "report"}, Tree.Root());
    const TAnswer Unknown = Search(Args, 1, FullIndex);
    EXPECT_EQ(Unknown.Source, std::string(Folder).ends_with("no-such") ? TSearchSource::Index : TSearchSource::Disk)
        << Folder;
    EXPECT_EQ(Unknown.Lines, Search(Args, 1).Lines) << Folder;
  }
}

TEST(IndexWalk, FindsTheIndexFolderOfAPath) {
  const TMixedTree Tree;
  const TLoadedIndex Loaded(ReferenceIndexOf({Tree.Root(), Tree.Root() + "docs/"}));
  const TIndexView& Index = Loaded.View();
  const uint32_t Docs = IndexFolderOf(Index, Tree.Root() + "docs/");
  ASSERT_NE(Docs, NoFolder);
  // The root that holds the path most closely answers.
  EXPECT_EQ(Docs, Index.RootFolder(1));
  const uint32_t Sub = IndexFolderOf(Index, Tree.Root() + "中文文件夹/sub/");
  ASSERT_NE(Sub, NoFolder);
  EXPECT_EQ(Index.FolderPath(Sub, '/'), Tree.Root() + "中文文件夹/sub");
  EXPECT_EQ(IndexFolderOf(Index, Tree.Root() + "no-such/"), NoFolder);
  EXPECT_EQ(IndexFolderOf(Index, "/elsewhere/"), NoFolder);
  EXPECT_TRUE(IndexRootHolds(Index, Tree.Root() + "no-such/"));
  EXPECT_FALSE(IndexRootHolds(Index, "/elsewhere/"));
}

}  // namespace
}  // namespace zelk::test
