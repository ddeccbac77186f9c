#pragma once
// Turns Ctrl-C (SIGINT) and SIGTERM into a call on an ordinary thread.
//
// POSIX: the constructor blocks both signals for the calling thread and every
// thread created after it, so construct the watcher before any other thread
// starts. A thread of its own waits for them with sigwait.
// Windows: a console control handler (SetConsoleCtrlHandler), which the
// console calls on a thread of its own; Ctrl+C and Ctrl+Break count as SIGINT,
// closing the console as SIGTERM. One watcher at a time.
//
// The first request calls OnInterrupt on that thread (which may do anything an
// ordinary thread may do, such as posting work to a dispatcher); a second one
// ends the process at once with the status 128 + its number, for a search
// that does not stop quickly enough.

#include <atomic>
#include <functional>
#include <thread>

namespace zelk::cli {

class TInterruptWatcher {
public:
  explicit TInterruptWatcher(std::function<void()> OnInterrupt);
  ~TInterruptWatcher();
  TInterruptWatcher(const TInterruptWatcher&) = delete;
  TInterruptWatcher& operator=(const TInterruptWatcher&) = delete;

  bool Interrupted() const { return FSignal.load() != 0; }
  // The first signal received (SIGINT or SIGTERM), or 0.
  int Signal() const { return FSignal.load(); }

  // A request to stop with Signal, from the thread that watches for them.
  void Notify(int Signal);

private:
  void Run();

  std::function<void()> FOnInterrupt;
  std::atomic<int> FSignal{0};
  std::atomic<bool> FStopping{false};
  std::thread FThread;
};

} // namespace zelk::cli
