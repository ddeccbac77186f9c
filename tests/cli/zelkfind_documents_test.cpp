// zelkfind --documents end to end, with a double of the extractor
// (tests/documents/DoubleDocumentSource.h): which files match, the lines of
// documents and of archive members with their member names, unreadable
// documents on stderr, and plain-file behaviour without the option.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

struct TRun {
  int Status = -1;
  std::string Out, Err;
};

class ZelkfindDocumentsTest : public testing::Test {
protected:
  void SetUp() override {
    std::string Template = (fs::temp_directory_path() / "zelk-docs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(Template.data()), nullptr);
    Root = Template + "/";
    fs::create_directories(Root + "tree");
  }
  void TearDown() override { fs::remove_all(Root); }

  void Write(const std::string& Name, const std::string& Bytes) const {
    std::ofstream(Root + "tree/" + Name, std::ios::binary) << Bytes;
  }

  // zelkfind (with the double) on the tree, its text cache under Root.
  TRun Run(std::vector<std::string> Args) const {
    // Standard output and error go to files, not pipes, so the child can never block on a full
    // pipe while the test sits in waitpid. O_TRUNC empties both files on each call, so a second
    // Run reads only its own output.
    const std::string OutFile = Root + "out", ErrFile = Root + "err";
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 1, OutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&Actions, 2, ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Every run searches Root/tree. The binary path, -p and the tree come before the caller's
    // arguments, and Argv[0] is the binary path itself.
    Args.insert(Args.begin(), {ZELKFIND_DOCUMENTS_PATH, "-p", Root + "tree"});
    // LC_ALL=C.UTF-8 makes the child print UTF-8 whatever the test's own locale is. XDG_CACHE_HOME
    // under Root keeps the text cache inside the test folder, where the checks on Root + "cache"
    // look for it. Inherited copies of these two variables are skipped below, so each appears only
    // once.
    std::vector<std::string> Environment = {"LC_ALL=C.UTF-8", "XDG_CACHE_HOME=" + Root + "cache"};
    for (char** Variable = environ; *Variable != nullptr; ++Variable) {
      const std::string_view Text = *Variable;
      if (!Text.starts_with("LC_ALL=") && !Text.starts_with("XDG_CACHE_HOME=")) Environment.emplace_back(Text);
    }
    // The pointers point into the strings of Args and Environment, which stay alive until
    // posix_spawn has returned.
    std::vector<char*> Argv, Envp;
    for (std::string& A : Args) Argv.push_back(A.data());
    Argv.push_back(nullptr);
    for (std::string& E : Environment) Envp.push_back(E.data());
    Envp.push_back(nullptr);
    TRun Result;
    pid_t Pid = 0;
    if (posix_spawn(&Pid, ZELKFIND_DOCUMENTS_PATH, &Actions, nullptr, Argv.data(), Envp.data()) == 0) {
      int Status = 0;
      ::waitpid(Pid, &Status, 0);
      // A child that exits gives its exit code, and one killed by a signal gives 128 plus the
      // signal number. For example, SIGTERM (15) gives 143. If posix_spawn fails, Status stays -1.
      Result.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
    }
    posix_spawn_file_actions_destroy(&Actions);
    const auto Slurp = [](const std::string& Path) {
      std::ostringstream Text;
      Text << std::ifstream(Path, std::ios::binary).rdbuf();
      return Text.str();
    };
    Result.Out = Slurp(OutFile);
    Result.Err = Slurp(ErrFile);
    return Result;
  }

  // Splits the output at newlines and strips the leading Root, so "<Root>tree/a.pdf:1:x" becomes
  // "tree/a.pdf:1:x". Lines that do not start with Root are kept as they are.
  std::vector<std::string> Lines(const std::string& Text) const {
    std::vector<std::string> Found;
    std::istringstream In(Text);
    for (std::string Line; std::getline(In, Line);) {
      if (Line.starts_with(Root)) Line.erase(0, Root.size());
      Found.push_back(Line);
    }
    return Found;
  }

  std::string Root;
};

TEST_F(ZelkfindDocumentsTest, LinesOfDocumentsAndOfMembersByName) {
  Write("report.pdf", "title\nthe 搜索 needle\n");
  // A GB18030 member ("搜索 needle"), and a document inside an archive.
  Write("bundle.zip", "@@ notes/gb.txt\nfirst\n\xCB\xD1\xCB\xF7 needle\n@@ inner.zip|deep.docx\nneedle deep\n");
  Write("plain.txt", "a needle\n");
  Write("nothing.docx", "no match\n");
  const TRun Result = Run({"-c", "needle", "--documents", "--lines", "-j", "2"});
  EXPECT_EQ(Result.Status, 0) << Result.Err;
  EXPECT_EQ(Result.Err, "");
  EXPECT_THAT(Lines(Result.Out),
              UnorderedElementsAre("tree/report.pdf:2:the 搜索 needle", "tree/bundle.zip{notes/gb.txt}:2:搜索 needle",
                                   "tree/bundle.zip{inner.zip}{deep.docx}:1:needle deep", "tree/plain.txt:1:a needle"));

  // The paths alone, and the same again from the cache.
  for (int Pass = 0; Pass < 2; ++Pass) {
    // The first pass fills the cache, and the second must give the same two paths from it.
    // plain.txt is left out because it lacks 搜索.
    const TRun Paths = Run({"-c", "搜索", "--documents"});
    EXPECT_EQ(Paths.Status, 0) << Paths.Err;
    EXPECT_THAT(Lines(Paths.Out), UnorderedElementsAre("tree/report.pdf", "tree/bundle.zip"));
  }
  EXPECT_FALSE(fs::is_empty(Root + "cache/zelk/text"));
}

TEST_F(ZelkfindDocumentsTest, AnUnreadableDocumentIsNamedAndTheSearchGoesOn) {
  // With this input the double reports the document as unreadable, and the rest of the line after
  // "FAIL" becomes the message on stderr.
  Write("broken.pdf", "FAIL damaged cross-reference table\n");
  Write("good.pdf", "needle\n");
  const TRun Result = Run({"-c", "needle", "--documents"});
  // The exit status is 2 even though good.pdf matched, and the search still lists good.pdf after
  // the failure.
  EXPECT_EQ(Result.Status, 2);
  EXPECT_THAT(Lines(Result.Out), ElementsAre("tree/good.pdf"));
  EXPECT_THAT(Result.Err,
              HasSubstr("zelkfind: cannot read " + Root + "tree/broken.pdf: damaged cross-reference table\n"));
}

TEST_F(ZelkfindDocumentsTest, WithoutTheOptionDocumentsAreSearchedAsTheyAre) {
  Write("raw.pdf", "FAIL but the bytes hold a needle\n");
  Write("text.docx", "@@ member.txt\nneedle\n");
  const TRun Result = Run({"-c", "needle", "--lines"});
  EXPECT_EQ(Result.Status, 0) << Result.Err;
  EXPECT_THAT(Lines(Result.Out),
              UnorderedElementsAre("tree/raw.pdf:1:FAIL but the bytes hold a needle", "tree/text.docx:2:needle"));
  // Without --documents no text cache folder is created at all.
  EXPECT_FALSE(fs::exists(Root + "cache"));
}

}  // namespace
