// How long an extractor lives, against the stand-in program
// (fake_extractor.cpp): it dies with the search that started it, even when
// the search is killed and cannot clean up, and it is replaced after a number
// of documents or once it keeps too much memory, with the same answers.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ExtractorTestSupport.h"
#include "documents/ExtractorClient.h"
#include "documents/ExtractorProcess_posix.h"

namespace zelk {
namespace {

using namespace std::chrono_literals;
using namespace zelk::test;
using extractor::TUniqueFd;

// The process id the stand-in answers to "pid" (or "grow:N").
std::string ChildPid(TExtractorClient& Client, const std::string& Command = "pid") {
  const TExtractResult Result = Client.Extract(Command, {});
  EXPECT_EQ(Result.Status, TExtractStatus::Ok) << Result.Why;
  return Result.Parts.empty() ? std::string() : Result.Parts[0].Bytes;
}

// Waits up to Limit for a line on Fd (the line without its end; empty when none came).
std::string ReadLine(int Fd, std::chrono::milliseconds Limit) {
  std::string Line;
  const auto Deadline = std::chrono::steady_clock::now() + Limit;
  for (;;) {
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
    pollfd Poll{Fd, POLLIN, 0};
    if (Left.count() <= 0 || ::poll(&Poll, 1, static_cast<int>(Left.count())) <= 0) return {};
    char C;
    if (::read(Fd, &C, 1) != 1) return {};
    if (C == '\n') return Line;
    Line += C;
  }
}

// Waits up to Limit for the child Pid to end; its wait status, or nothing
// when it still runs.
std::optional<int> WaitForChild(pid_t Pid, std::chrono::milliseconds Limit) {
  const TUniqueFd Process(static_cast<int>(::syscall(SYS_pidfd_open, Pid, 0)));
  if (!Process) return std::nullopt;
  pollfd Poll{Process.Get(), POLLIN, 0};
  if (::poll(&Poll, 1, static_cast<int>(Limit.count())) <= 0) return std::nullopt;
  int Status = 0;
  if (::waitpid(Pid, &Status, 0) != Pid) return std::nullopt;
  return Status;
}

TEST(ExtractorLifetime, AKilledSearchTakesItsExtractorDown) {
  // This process adopts the extractor once its search is gone, so it can see how it ended.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0), 0);
  int Ends[2];
  ASSERT_EQ(::pipe2(Ends, O_CLOEXEC), 0);
  TUniqueFd Told(Ends[0]), Tell(Ends[1]);

  const pid_t Search = ::fork();
  ASSERT_GE(Search, 0);
  if (Search == 0) {
    // The search: its extractor tells its process id on standard error, then
    // hangs inside a document; the search waits for the answer until killed.
    if (::dup2(Tell.Get(), STDERR_FILENO) < 0) ::_exit(3);
    TExtractorOptions Options = FakeOptions();
    Options.ShowExtractorErrors = true;
    Options.CpuLimit = 600s;
    Options.WallLimit = 600s;
    TExtractorClient Client(Options);
    Client.Extract("tell-and-hang", {});
    ::_exit(4);
  }
  Tell.Reset();
  const std::string Told1 = ReadLine(Told.Get(), 30s);
  ::kill(Search, SIGKILL);
  int SearchStatus = 0;
  ::waitpid(Search, &SearchStatus, 0);
  ASSERT_FALSE(Told1.empty()) << "the extractor never started";
  const pid_t Extractor = static_cast<pid_t>(std::stol(Told1));

  const std::optional<int> Status = WaitForChild(Extractor, 10s);
  if (!Status) {  // still running: clean up, then fail
    ::kill(Extractor, SIGKILL);
    ::waitpid(Extractor, nullptr, 0);
  }
  ::prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0);
  ASSERT_TRUE(Status) << "the extractor outlived its search";
  EXPECT_TRUE(WIFSIGNALED(*Status) && WTERMSIG(*Status) == SIGKILL) << "wait status " << *Status;
  EXPECT_TRUE(NoChildLeft());
}

// A search started with its standard descriptors closed: the child still
// gets its pipes as input and output and /dev/null as standard error.
TEST(ExtractorLifetime, ASearchWithoutStandardDescriptorsStartsItsChildRight) {
  const pid_t Search = ::fork();
  ASSERT_GE(Search, 0);
  if (Search == 0) {
    ::close(STDIN_FILENO);
    ::close(STDOUT_FILENO);
    ::close(STDERR_FILENO);
    TExtractorClient Client(FakeOptions());
    const TExtractResult Result = Client.Extract("probe:/nonexistent", {});
    if (Result.Status != TExtractStatus::Ok || Result.Parts.empty()) ::_exit(3);
    const auto Probe = ParseProbe(Result.Parts[0].Bytes);
    ::_exit(Probe.at("fds") == "0,1,2" && Probe.at("stderr") == "/dev/null" ? 0 : 4);
  }
  int Status = 0;
  ASSERT_EQ(::waitpid(Search, &Status, 0), Search);
  EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "wait status " << Status;
}

TEST(ExtractorLifetime, AChildIsReplacedAfterItsNumberOfDocumentsWithTheSameAnswers) {
  // Nine documents; the third, sixth and ninth ask for the serving child's id.
  struct TCase {
    unsigned DocumentsPerChild;
    size_t ChildrenAsked;  // distinct ids among the three answers
  };
  for (const TCase Case : {TCase{0, 1}, TCase{1, 3}, TCase{3, 3}, TCase{5, 2}}) {
    SCOPED_TRACE(Case.DocumentsPerChild);
    TExtractorOptions Options = FakeOptions();
    Options.DocumentsPerChild = Case.DocumentsPerChild;
    {
      TExtractorClient Client(Options);
      std::set<std::string> Children;
      for (int Document = 0; Document < 9; ++Document) {
        if (Document % 3 == 2)
          Children.insert(ChildPid(Client));
        else
          ExpectEcho(Client, "文档 " + std::to_string(Document));
      }
      EXPECT_EQ(Children.size(), Case.ChildrenAsked);
    }
    EXPECT_TRUE(NoChildLeft());
  }
}

TEST(ExtractorLifetime, AChildThatKeepsTooMuchMemoryIsReplaced) {
  TExtractorOptions Options = FakeOptions();
  Options.MaxChildMemory = uint64_t{96} << 20;
  TExtractorClient Client(Options);
  const std::string First = ChildPid(Client, "grow:4");
  EXPECT_EQ(ChildPid(Client), First);              // below the limit: kept
  EXPECT_EQ(ChildPid(Client, "grow:120"), First);  // answers, then goes
  const std::string Second = ChildPid(Client);
  EXPECT_NE(Second, First);
  ExpectEcho(Client, "after the replacement");
  EXPECT_EQ(ChildPid(Client), Second);

  Options.MaxChildMemory = 0;  // no limit
  TExtractorClient Unlimited(Options);
  const std::string Kept = ChildPid(Unlimited, "grow:120");
  EXPECT_EQ(ChildPid(Unlimited), Kept);
}

}  // namespace
}  // namespace zelk
