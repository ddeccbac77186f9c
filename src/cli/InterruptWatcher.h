#pragma once
// Turns Ctrl-C (SIGINT) and SIGTERM into calls on an ordinary thread, and
// makes sure the process ends soon after the first one whatever it is doing.
//
// BlockSignals blocks both signals for the calling thread and every thread
// created after it; call it (or construct the watcher) before any other
// thread starts. A thread of its own waits for them: the first one calls
// OnInterrupt there (which may do anything an ordinary thread may do, such as
// posting work to a dispatcher); the program is then expected to wind up and
// end by itself. If it has not ended GracePeriod later (a reader that does
// not take the output, a search that does not stop), or when a second signal
// comes, the watcher calls BeforeExit with a short deadline (to write what
// can still be written) and ends the process with the status 128 + the
// number of the first signal.
//
// Windows: a console control handler (SetConsoleCtrlHandler) stands for the
// signals; the console calls it on a thread of its own, which then does what
// the waiting thread does on POSIX. Ctrl+C and Ctrl+Break count as SIGINT,
// closing the console as SIGTERM; BlockSignals does nothing. One watcher at a
// time.

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace zelk::cli {

class TInterruptWatcher {
public:
  using TClock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds GracePeriod{40};
  static constexpr std::chrono::milliseconds LastWriteTime{20};

  static void BlockSignals();

  TInterruptWatcher(std::function<void()> OnInterrupt, std::function<void(TClock::time_point Deadline)> BeforeExit);
  ~TInterruptWatcher();
  TInterruptWatcher(const TInterruptWatcher&) = delete;
  TInterruptWatcher& operator=(const TInterruptWatcher&) = delete;

  bool Interrupted() const { return FSignal.load() != 0; }
  // The first signal received (SIGINT or SIGTERM), or 0.
  int Signal() const { return FSignal.load(); }

  // Windows: a request to stop with Signal, from the console's thread.
  void Request(int Signal);

private:
  void Run();
  [[noreturn]] void EndNow();

  std::function<void()> FOnInterrupt;
  std::function<void(TClock::time_point)> FBeforeExit;
  std::atomic<int> FSignal{0};
  std::atomic<bool> FStopping{false};
  std::thread FThread;
};

}  // namespace zelk::cli
