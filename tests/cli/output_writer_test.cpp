// zelkfind's output thread: batches go out without an end of the search,
// and a reader that takes nothing never holds up the writer's owner.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "cli/OutputWriter.h"

namespace zelk::cli {
namespace {

using namespace std::chrono_literals;

struct TPipe {
  int Read = -1, Write = -1;
  explicit TPipe(int Capacity = 0) {
    int Fds[2];
    if (::pipe2(Fds, O_CLOEXEC) == 0) {
      Read = Fds[0];
      Write = Fds[1];
    }
    if (Capacity > 0) ::fcntl(Write, F_SETPIPE_SZ, Capacity);
  }
  ~TPipe() {
    CloseRead();
    if (Write >= 0) ::close(Write);
  }
  void CloseRead() {
    if (Read >= 0) ::close(Read);
    Read = -1;
  }
  // What arrives within Timeout (up to Limit bytes).
  std::string ReadFor(std::chrono::milliseconds Timeout, std::size_t Limit) const {
    std::string Text;
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    while (Text.size() < Limit) {
      const auto Left =
          std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
      pollfd Fd{Read, POLLIN, 0};
      if (Left.count() <= 0 || ::poll(&Fd, 1, static_cast<int>(Left.count())) <= 0) break;
      char Buffer[65536];
      const ssize_t Got = ::read(Read, Buffer, sizeof Buffer);
      if (Got <= 0) break;
      Text.append(Buffer, static_cast<std::size_t>(Got));
    }
    return Text;
  }
};

std::string Lines(int Count) {
  std::string Text;
  for (int I = 0; I < Count; ++I) Text += "/some/folder/file number " + std::to_string(I) + "\n";
  return Text;
}

TEST(OutputWriter, AMatchReachesAPipeWhileTheSearchGoesOn) {
  TPipe Pipe;
  TOutputWriter Out(Pipe.Write);
  ASSERT_TRUE(Out.Write("/first/match\n"));
  // No Drain: the batch goes out on its own, well before this generous limit.
  EXPECT_EQ(Pipe.ReadFor(10s, 13), "/first/match\n");
  ASSERT_TRUE(Out.Write("/second\n"));
  EXPECT_EQ(Pipe.ReadFor(10s, 8), "/second\n");
}

TEST(OutputWriter, EverythingArrivesInOrder) {
  TPipe Pipe;
  const std::string Text = Lines(40000);
  std::string Received;
  std::thread Reader([&] { Received = Pipe.ReadFor(60s, Text.size()); });
  {
    TOutputWriter Out(Pipe.Write);
    for (std::size_t Pos = 0; Pos < Text.size(); Pos += 1000)
      ASSERT_TRUE(Out.Write(std::string_view(Text).substr(Pos, 1000)));
    EXPECT_TRUE(Out.Drain(TOutputWriter::TClock::time_point::max()));
    EXPECT_FALSE(Out.Failed());
  }
  Reader.join();
  EXPECT_EQ(Received, Text);
}

TEST(OutputWriter, AStalledReaderHoldsUpNeitherDrainNorTheEnd) {
  TPipe Pipe(4096);
  const std::string Text = Lines(4000);
  {
    TOutputWriter Out(Pipe.Write);
    ASSERT_TRUE(Out.Write(Text));  // far below the limit: queued at once
    EXPECT_FALSE(Out.Drain(TOutputWriter::TClock::now() + 50ms));
    EXPECT_FALSE(Out.Failed());
  }  // the destructor returns although the pipe stays full
  const std::string Arrived = Pipe.ReadFor(300ms, Text.size());
  EXPECT_FALSE(Arrived.empty());
  EXPECT_LT(Arrived.size(), Text.size());
  EXPECT_EQ(Text.substr(0, Arrived.size()), Arrived);
}

TEST(OutputWriter, WriteWaitsForRoomUntilHurried) {
  TPipe Pipe(4096);
  TOutputWriter Out(Pipe.Write);
  std::atomic<bool> Done{false};
  std::thread Producer([&] {
    const std::string Block(64 * 1024, 'x');
    // The queue and the batch being written each hold up to MaxQueued.
    for (std::size_t Sent = 0; Sent <= 2 * TOutputWriter::MaxQueued + Block.size(); Sent += Block.size())
      Out.Write(Block);
    Done = true;
  });
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(Done);  // the reader takes nothing: the producer waits for room
  Out.Hurry();
  Producer.join();
  EXPECT_TRUE(Done);
}

TEST(OutputWriter, AReaderThatWentAwayIsAFailure) {
  std::signal(SIGPIPE, SIG_IGN);
  TPipe Pipe;
  Pipe.CloseRead();
  TOutputWriter Out(Pipe.Write);
  Out.Write("lost\n");
  EXPECT_FALSE(Out.Drain(TOutputWriter::TClock::time_point::max()));
  EXPECT_TRUE(Out.Failed());
  EXPECT_FALSE(Out.Write("more\n"));
}

}  // namespace
}  // namespace zelk::cli
