// The document check in a real search, with a double of the extractor:
// documents matched by their text, members of archives in any encoding,
// unreadable documents counted and reported, the other criteria still
// applied, plain files as before; on one thread and on several.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <mutex>

#include "DoubleDocumentSource.h"
#include "documents/DocumentCheck.h"
#include "platform/CodePage.h"
#include "search/CharTables.h"
#include "../search/FindFileTestSupport.h"

namespace zelk::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// As the programs start: the locale from the environment (C.UTF-8 when it
// has none), then the character tables.
const bool LocaleReady = [] {
  std::setlocale(LC_ALL, "");
  if (!LocaleIsUtf8()) std::setlocale(LC_ALL, "C.UTF-8");
  InitCharTables();
  return true;
}();

class DocumentCheckTest : public testing::TestWithParam<unsigned> {
protected:
  DocumentCheckTest() {
    FindFile.Criteria().Files().SetLocation(Tree.Root());
    FindFile.SetThreads(GetParam());
    FindFile.OnFileMatch = [this](TZelkFindFile*, const TFileDetails& Match) { Matches.push_back(Match.Name); };
    FindFile.OnFileError = [this](TZelkFindFile*, const std::string&, const std::string& Name, const std::string& Why) {
      Errors.push_back(Name + ": " + Why);
    };
    FindFile.CheckWrapper = [this](TEntryCheck& Inner, const TSearchCriteria& Active) {
      auto Check = std::make_unique<TDocumentCheck>(Inner, Active, DoubleDocumentSources(Calls));
      Check->OnUnreadable = [this](const std::string& Path, const std::string& Why) {
        const std::lock_guard Held(Lock);
        Unreadable.push_back(Path.substr(Tree.Root().size()) + ": " + Why);
      };
      return Check;
    };
  }
  std::vector<std::string> Run(const std::string& Phrase, TContentSearchOptions Options = 0) {
    Matches.clear();
    Errors.clear();
    Unreadable.clear();
    FindFile.Criteria().Content().SetPhrase(Phrase);
    FindFile.Criteria().Content().SetOptions(Options);
    FindFile.Execute();
    return Matches;
  }

  TTempTree Tree;
  TZelkFindFile FindFile;
  std::shared_ptr<std::atomic<int>> Calls = std::make_shared<std::atomic<int>>(0);
  std::vector<std::string> Matches, Errors;
  std::mutex Lock;
  std::vector<std::string> Unreadable;
};

TEST_P(DocumentCheckTest, DocumentsMatchByTheirText) {
  Tree.File("a.pdf", "the needle is here\n");
  Tree.File("b.docx", "no such word\n");
  // Members in GB18030 ("搜索 needle") and UTF-16 with its mark: read as files.
  Tree.File("c.zip", "@@ gb.txt\n\xCB\xD1\xCB\xF7 needle\n");
  Tree.File("d.tar.gz", "@@ w.txt\n\xFF\xFE\x1C\x64\x22\x7D");
  Tree.File("e.txt", "a plain needle\n");
  Tree.File("f.txt", "plain, nothing\n");
  Tree.File("g.odt", "NOTDOC the bytes hold a needle\n");  // no document after all: searched as it is
  Tree.File("h.epub", "Needles?\n");
  EXPECT_THAT(Run("needle"), UnorderedElementsAre("a.pdf", "c.zip", "e.txt", "g.odt", "h.epub"));
  EXPECT_THAT(Run("搜索"), UnorderedElementsAre("c.zip", "d.tar.gz"));
  EXPECT_THAT(Run("needle", csoWholeWord), UnorderedElementsAre("a.pdf", "c.zip", "e.txt", "g.odt"));
  EXPECT_THAT(Run("Needle", csoCaseSensitive), ElementsAre("h.epub"));
  EXPECT_TRUE(Errors.empty());
  // A plain file never goes to the source; without a phrase no file does.
  const int Before = Calls->load();
  Run("");
  EXPECT_EQ(Matches.size(), 8u);
  EXPECT_EQ(Calls->load(), Before);
}

TEST_P(DocumentCheckTest, AnUnreadableDocumentIsCountedAndReportedAndTheSearchGoesOn) {
  Tree.File("a.pdf", "FAIL damaged cross-reference table\n");
  Tree.File("b.pdf", "needle\n");
  Tree.File("c.zip", "TOOLARGE member over the size limit\nno match in what was read\n");
  Tree.File("d.zip", "TOOLARGE member over the size limit\nneedle before the limit\n");
  EXPECT_THAT(Run("needle"), UnorderedElementsAre("b.pdf", "d.zip"));
  EXPECT_THAT(Errors,
              UnorderedElementsAre("a.pdf: damaged cross-reference table", "c.zip: member over the size limit"));
  EXPECT_THAT(Unreadable,
              UnorderedElementsAre("a.pdf: damaged cross-reference table", "c.zip: member over the size limit"));
  EXPECT_EQ(FindFile.UnreadableFiles(), 2);
}

TEST_P(DocumentCheckTest, TheOtherCriteriaStillApplyBeforeTheTextIsRead) {
  Tree.File("small.pdf", "needle\n");
  Tree.File("large.pdf", "needle\n" + std::string(5000, '.') + "\n");
  Tree.File("large.txt", "needle\n" + std::string(5000, '.') + "\n");
  FindFile.Criteria().Size().SetMax(1000);
  EXPECT_THAT(Run("needle"), ElementsAre("small.pdf"));
  EXPECT_EQ(Calls->load(), 1);  // the large document was never read
  FindFile.Criteria().Size().SetMax(0);
  FindFile.Criteria().Files().SetFileName("large*");
  EXPECT_THAT(Run("needle"), UnorderedElementsAre("large.pdf", "large.txt"));
}

TEST_P(DocumentCheckTest, AFolderOrAFifoNamedLikeADocumentIsNeverExtracted) {
  Tree.Dir("folder.zip");
  ASSERT_EQ(::mkfifo(Tree.Path("pipe.pdf").c_str(), 0600), 0);
  EXPECT_THAT(Run("needle"), ElementsAre());
  EXPECT_EQ(Calls->load(), 0);
  EXPECT_TRUE(Errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Threads, DocumentCheckTest, testing::Values(1u, 4u));

}  // namespace
}  // namespace zelk::test
