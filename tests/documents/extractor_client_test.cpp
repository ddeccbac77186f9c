// The client of the extractor program, against a stand-in program
// (fake_extractor.cpp) that runs under the real sandbox: documents served in
// turn; a child that hangs, spins, runs out of memory, crashes, quits or
// garbles its answer is killed and reaped, the document is Unreadable with a
// reason, and the next document is served by a new child; no zombie and no
// descriptor is left behind; the sandbox refuses networking, program starts
// and writes.

#include <gtest/gtest.h>

#include <linux/landlock.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "ExtractorTestSupport.h"
#include "documents/ExtractorClient.h"

namespace zelk {
namespace {

using namespace std::chrono_literals;
using namespace zelk::test;

TEST(ExtractorClient, ServesDocumentsInTurnFromOneChild) {
  const int FdsBefore = OpenDescriptorCount();
  {
    TExtractorClient Client(FakeOptions());
    ExpectEcho(Client, "第一个");
    ExpectEcho(Client, "second");
    EXPECT_EQ(Client.Extract("notdoc", {}).Status, TExtractStatus::NotADocument);
    // A path the program would not take is refused before it reaches the child.
    for (const std::string& Path : {std::string("a\0b", 3), std::string(100000, 'p')}) {
      const TExtractResult Refused = Client.Extract(Path, {});
      EXPECT_EQ(Refused.Status, TExtractStatus::Unreadable);
      EXPECT_EQ(Refused.Why, "a path the document extractor does not take");
    }
    // An answer far larger than a pipe's buffer arrives whole.
    const TExtractResult Big = Client.Extract("big:5000000", {});
    ASSERT_EQ(Big.Status, TExtractStatus::Ok) << Big.Why;
    ASSERT_EQ(Big.Parts.size(), 1u);
    EXPECT_EQ(Big.Parts[0].Bytes, std::string(5000000, 'x'));
    EXPECT_FALSE(NoChildLeft());  // the child is kept for the next document
  }
  EXPECT_TRUE(NoChildLeft());
  EXPECT_EQ(OpenDescriptorCount(), FdsBefore);
}

TEST(ExtractorClient, TextOverTheLimitIsCutInTheExtractor) {
  TExtractorOptions Options = FakeOptions();
  Options.Limits.MaxText = 1 << 20;
  TExtractorClient Client(Options);
  const TExtractResult Result = Client.Extract("big:3000000", {});
  EXPECT_EQ(Result.Status, TExtractStatus::TooLarge);
  ASSERT_EQ(Result.Parts.size(), 1u);
  EXPECT_EQ(Result.Parts[0].Bytes.size(), size_t{1} << 20);
}

struct TFailure {
  const char* Command;
  std::chrono::milliseconds CpuLimit;
  std::chrono::milliseconds WallLimit;  // generous where it is not the limit tested: the machine may be busy
  const char* Reason;                   // the beginning of Why
};

TEST(ExtractorClient, AFailingDocumentKillsTheChildAndTheNextIsServed) {
  const std::vector<TFailure> Cases = {
      {"hang", 20000ms, 3000ms, "timed out: no answer in 3 s"},
      {"burn", 300ms, 60000ms, "timed out after 0.3 s of CPU time"},
      {"alloc", 20000ms, 60000ms, "memory limit exceeded"},
      {"crash", 20000ms, 60000ms, "crashed ("},
      {"exit", 20000ms, 60000ms, "the extractor quit without an answer"},
      {"garbage", 20000ms, 60000ms, "garbled answer from the extractor: reason of 2147483647 bytes"},
  };
  const int FdsBefore = OpenDescriptorCount();
  for (const TFailure& Case : Cases) {
    SCOPED_TRACE(Case.Command);
    if (UnderSanitizer && std::string(Case.Command) == "alloc") continue;  // no address-space limit there
    TExtractorOptions Options = FakeOptions();
    Options.CpuLimit = Case.CpuLimit;
    Options.WallLimit = Case.WallLimit;
    TExtractorClient Client(Options);
    ExpectEcho(Client, "before");
    const TExtractResult Result = Client.Extract(Case.Command, {});
    EXPECT_EQ(Result.Status, TExtractStatus::Unreadable);
    EXPECT_EQ(Result.Why.rfind(Case.Reason, 0), 0u) << Result.Why;
    EXPECT_TRUE(Result.Parts.empty());
    EXPECT_TRUE(NoChildLeft());  // killed and reaped, no new one yet
    EXPECT_EQ(OpenDescriptorCount(), FdsBefore);
    ExpectEcho(Client, "after");
  }
  EXPECT_TRUE(NoChildLeft());
  EXPECT_EQ(OpenDescriptorCount(), FdsBefore);
}

TEST(ExtractorClient, AbortStopsAHangingDocumentPromptly) {
  TExtractorOptions Options = FakeOptions();
  Options.CpuLimit = 20000ms;
  Options.WallLimit = 60000ms;
  TExtractorClient Client(Options);
  ExpectEcho(Client, "warm");
  const auto Start = std::chrono::steady_clock::now();
  const TAbortTest AbortSoon([Start] { return std::chrono::steady_clock::now() - Start > 200ms; });
  const TExtractResult Result = Client.Extract("hang", AbortSoon);
  EXPECT_EQ(Result.Status, TExtractStatus::Unreadable);
  EXPECT_EQ(Result.Why, "");                                 // not to be reported
  EXPECT_LT(std::chrono::steady_clock::now() - Start, 20s);  // long before the wall-clock guard
  EXPECT_TRUE(NoChildLeft());
  ExpectEcho(Client, "after abort");
}

TEST(ExtractorClient, AMissingRefusingOrStrangeProgramIsAClearReason) {
  TExtractorOptions Missing = FakeOptions();
  Missing.Program = "/nonexistent/zelkextract";
  TExtractorClient NotThere(Missing);
  for (int I = 0; I < 2; ++I) {
    const TExtractResult Result = NotThere.Extract("echo:x", {});
    EXPECT_EQ(Result.Status, TExtractStatus::Unreadable);
    EXPECT_EQ(Result.Why, "the document extractor was not found: /nonexistent/zelkextract");
  }

  // Programs that are no extractor: one echoes the greeting, one quits.
  const std::vector<std::pair<std::string, std::string>> Strangers = {
      {"/bin/cat", "the document extractor did not start: garbled answer from the extractor: not a ready"},
      {"/bin/true", "the document extractor did not start: the extractor quit without an answer"},
  };
  for (const auto& [Program, Why] : Strangers) {
    TExtractorOptions Options = FakeOptions();
    Options.Program = Program;
    TExtractorClient Stranger(Options);
    const TExtractResult Result = Stranger.Extract("echo:x", {});
    EXPECT_EQ(Result.Status, TExtractStatus::Unreadable);
    EXPECT_EQ(Result.Why, Why);
    EXPECT_TRUE(NoChildLeft());
  }

  TExtractorOptions Refusing = FakeOptions();
  Refusing.Arguments = {"--refuse"};
  TExtractorClient Refused(Refusing);
  for (int I = 0; I < 2; ++I) {
    const TExtractResult Result = Refused.Extract("echo:x", {});
    EXPECT_EQ(Result.Status, TExtractStatus::Unreadable);
    EXPECT_EQ(Result.Why, "the document extractor cannot run: sandbox: refused for the test");
    EXPECT_TRUE(NoChildLeft());
  }
}

TEST(ExtractorClient, TheSandboxRefusesNetworkProgramsAndWrites) {
  TExtractorFolder Folder;
  TExtractorClient Client(FakeOptions());
  const TExtractResult Result = Client.Extract("probe:" + Folder.Path(), {});
  ASSERT_EQ(Result.Status, TExtractStatus::Ok) << Result.Why;
  ASSERT_EQ(Result.Parts.size(), 1u);
  const auto Probe = ParseProbe(Result.Parts[0].Bytes);
  SCOPED_TRACE(Result.Parts[0].Bytes);
  EXPECT_EQ(Probe.at("socket"), "EPERM");
  EXPECT_EQ(Probe.at("exec"), "EPERM");
  EXPECT_EQ(Probe.at("fork"), "EPERM");
  EXPECT_EQ(Probe.at("thread"), "allowed");
  EXPECT_EQ(Probe.at("write"), "EPERM");
  EXPECT_EQ(Probe.at("mkdir"), "EPERM");
  EXPECT_EQ(Probe.at("read"), "allowed");
  EXPECT_EQ(Probe.at("kill"), "EPERM");
  EXPECT_EQ(Probe.at("prlimit_parent"), "EPERM");
  if (Probe.contains("newer_call")) {
    EXPECT_EQ(Probe.at("newer_call"), "ENOSYS");
  }
  EXPECT_EQ(Probe.at("core"), "0");
  if (!UnderSanitizer) {
    EXPECT_EQ(Probe.at("address_space"), std::to_string(512 << 20));
  }
  EXPECT_EQ(Probe.at("no_new_privs"), "1");
  EXPECT_EQ(Probe.at("seccomp"), "2");
  EXPECT_EQ(Probe.at("fds"), "0,1,2");  // nothing of the search leaks into the child
  EXPECT_EQ(Probe.at("stderr"), "/dev/null");
  EXPECT_TRUE(std::filesystem::is_empty(Folder.Path()));
}

TEST(ExtractorClient, LandlockAloneMakesTheFileSystemReadOnly) {
  if (::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) < 1)
    GTEST_SKIP() << "the kernel has no Landlock";
  TExtractorFolder Folder;
  TExtractorOptions Options = FakeOptions();
  Options.Arguments = {"--landlock-only"};
  TExtractorClient Client(Options);
  const TExtractResult Result = Client.Extract("probe:" + Folder.Path(), {});
  ASSERT_EQ(Result.Status, TExtractStatus::Ok) << Result.Why;
  const auto Probe = ParseProbe(Result.Parts.at(0).Bytes);
  SCOPED_TRACE(Result.Parts[0].Bytes);
  EXPECT_EQ(Probe.at("seccomp"), "0");
  EXPECT_EQ(Probe.at("write"), "EACCES");
  EXPECT_EQ(Probe.at("mkdir"), "EACCES");
  EXPECT_EQ(Probe.at("exec"), "EACCES");
  EXPECT_EQ(Probe.at("read"), "allowed");
  EXPECT_TRUE(std::filesystem::is_empty(Folder.Path()));
}

}  // namespace
}  // namespace zelk
