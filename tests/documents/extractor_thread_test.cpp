// Extractors of several searching threads at once, one source per thread
// from the factory, as a search makes them: each thread's documents are
// served by its own child, a child started on one thread inherits nothing of
// another's pipes, and nothing is left behind when the sources end.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ExtractorTestSupport.h"
#include "documents/ExtractorClient.h"

namespace zelk {
namespace {

using namespace zelk::test;

TEST(ExtractorThreads, EachThreadIsServedByItsOwnChild) {
  const int FdsBefore = OpenDescriptorCount();
  const TDocumentSourceFactory Factory = ExtractorSourceFactory(FakeOptions());
  constexpr int Threads = 4;
  constexpr int Documents = 25;
  std::vector<std::string> Failures(Threads);
  {
    std::vector<std::jthread> Workers;
    for (int T = 0; T < Threads; ++T) {
      Workers.emplace_back([&, T] {
        const std::unique_ptr<TDocumentSource> Source = Factory();
        for (int D = 0; D < Documents; ++D) {
          const std::string Text = "thread " + std::to_string(T) + " document " + std::to_string(D);
          const TExtractResult Result = Source->Extract("echo:" + Text, {});
          if (Result.Status != TExtractStatus::Ok || Result.Parts.empty() || Result.Parts[0].Bytes != Text)
            Failures[T] += "wrong answer to " + Text + ": " + Result.Why + "\n";
          // Every few documents one that crashes, so that children start while others run.
          if (D % 8 == 4 && Source->Extract("crash", {}).Status != TExtractStatus::Unreadable)
            Failures[T] += "a crash was not unreadable\n";
        }
        const TExtractResult Probe = Source->Extract("probe:/nonexistent", {});
        const auto Values = ParseProbe(Probe.Parts.empty() ? "" : Probe.Parts[0].Bytes);
        if (!Values.contains("fds") || Values.at("fds") != "0,1,2")
          Failures[T] +=
              "the child holds more than its pipes: " + Probe.Why + (Probe.Parts.empty() ? "" : Probe.Parts[0].Bytes);
      });
    }
  }
  for (int T = 0; T < Threads; ++T) EXPECT_EQ(Failures[T], "") << "thread " << T;
  EXPECT_TRUE(NoChildLeft());
  EXPECT_EQ(OpenDescriptorCount(), FdsBefore);
}

// A child dies with the thread that started it; a source used on another
// thread afterwards starts a child of its own instead of losing a document
// to the dead one.
TEST(ExtractorThreads, ASourceOutlivingItsThreadStartsANewChild) {
  TExtractorClient Client(FakeOptions());
  std::string FirstChild;
  std::jthread([&] {
    const TExtractResult Result = Client.Extract("pid", {});
    if (!Result.Parts.empty()) FirstChild = Result.Parts[0].Bytes;
  }).join();
  ASSERT_FALSE(FirstChild.empty());
  for (int Document = 0; Document < 2; ++Document) {
    const TExtractResult Result = Client.Extract("pid", {});
    ASSERT_EQ(Result.Status, TExtractStatus::Ok) << Result.Why;
    EXPECT_NE(Result.Parts.at(0).Bytes, FirstChild);
  }
  ExpectEcho(Client, "on the new thread");
}

}  // namespace
}  // namespace zelk
