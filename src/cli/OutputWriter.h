#pragma once
// Writes zelkfind's output to a descriptor from a thread of its own, so that
// no other thread ever blocks on a slow or stalled reader (a pager left open,
// a pipe nobody reads), and the program can always end when it is told to.
//
// Write queues text and returns at once; only when MaxQueued bytes already
// wait (besides a batch of up to as many being written) does it wait for room, so that a stalled reader holds the
// search back instead of memory growing, until Hurry is called. Queued text goes out at once to a terminal; to a pipe
// or a file it is gathered for at most BatchDelay or until BatchSize bytes wait, so `zelkfind ... | head -1` sees the
// first match soon while a long listing still goes out in large writes.
//
// The writing thread waits in poll on the descriptor and on a wake-up pipe,
// and writes to a pipe, socket or terminal at most PIPE_BUF bytes at a time,
// once poll says the descriptor takes them; so it does not stay in write()
// for a stalled reader and can always be stopped. The descriptor is left in
// blocking mode (its mode is shared with other processes).
//
// Threads: Write, Hurry, Drain and Failed may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace zelk::cli {

class TOutputWriter {
public:
  using TClock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds BatchDelay{50};
  static constexpr std::size_t BatchSize = 64 * 1024;
  static constexpr std::size_t MaxQueued = 4 * 1024 * 1024;

  // Fd stays owned by the caller and must stay open while the writer lives.
  explicit TOutputWriter(int Fd);
  // Stops the writing thread; text still queued is dropped (Drain first).
  ~TOutputWriter();
  TOutputWriter(const TOutputWriter&) = delete;
  TOutputWriter& operator=(const TOutputWriter&) = delete;

  // Queues Text. False once writing failed (the reader went away).
  bool Write(std::string_view Text);
  // Writes what is queued without waiting for a batch to fill, and never
  // again lets Write wait for room: for a program about to end.
  void Hurry();
  // Writes everything queued and waits until it is written, writing failed
  // or Deadline passed. True when everything was written.
  bool Drain(TClock::time_point Deadline);
  bool Failed() const;

private:
  enum class TWait { None, ForText, ForBatch };

  void Run();
  void Wake();
  // Waits in poll for the wake-up pipe (and, with WantFd, the output) at most
  // Timeout (negative: no limit); answers whether the output is writable.
  bool PollFor(bool WantFd, int TimeoutMs);

  const int FFd;
  bool FImmediate = false;      // a terminal: no batching
  std::size_t FChunkLimit = 0;  // largest single write()
  int FWakeRead = -1, FWakeWrite = -1;

  mutable std::mutex FMutex;
  std::condition_variable FChanged;  // room in the queue, or all written
  std::string FQueue;
  TClock::time_point FQueuedSince;
  TWait FWaiting = TWait::None;  // what the writing thread sleeps for
  bool FBusy = false;            // a batch is being written
  bool FHurry = false;
  bool FFailed = false;
  bool FStop = false;
  std::thread FThread;
};

}  // namespace zelk::cli
