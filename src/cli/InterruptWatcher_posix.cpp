/*
 * Waits for SIGINT and SIGTERM with sigwait on the watcher's own thread, after blocking both
 * signals so that no other thread takes them. The first signal is recorded and reported. A second
 * signal, or the grace period running out, ends the process.
 */
#include "InterruptWatcher.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <pthread.h>

namespace zelk::cli {
namespace {

sigset_t WatchedSignals() {
  sigset_t Set;
  sigemptyset(&Set);
  sigaddset(&Set, SIGINT);
  sigaddset(&Set, SIGTERM);
  return Set;
}

timespec AsTimespec(std::chrono::nanoseconds Span) {
  // A deadline already passed becomes a zero wait, so sigtimedwait only polls; a span of 1.5 s
  // gives {1, 500000000}.
  if (Span.count() < 0) Span = {};
  const auto Seconds = std::chrono::duration_cast<std::chrono::seconds>(Span);
  return {static_cast<time_t>(Seconds.count()), static_cast<long>((Span - Seconds).count())};
}

}  // namespace

void TInterruptWatcher::BlockSignals() {
  const sigset_t Set = WatchedSignals();
  pthread_sigmask(SIG_BLOCK, &Set, nullptr);
}

TInterruptWatcher::TInterruptWatcher(std::function<void()> OnInterrupt,
                                     std::function<void(TClock::time_point)> BeforeExit)
    : FOnInterrupt(std::move(OnInterrupt)), FBeforeExit(std::move(BeforeExit)) {
  BlockSignals();
  FThread = std::thread([this] { Run(); });
}

TInterruptWatcher::~TInterruptWatcher() {
  // This is set before the wake-up signal, so Run sees it and returns instead of treating that
  // SIGTERM as a request.
  FStopping = true;
  // Wake the waiting thread with a signal aimed at it alone.
  pthread_kill(FThread.native_handle(), SIGTERM);
  FThread.join();
}

void TInterruptWatcher::EndNow() {
  if (FBeforeExit) FBeforeExit(TClock::now() + LastWriteTime);
  // _Exit skips destructors and atexit handlers, so nothing still running can hold up the end.
  std::_Exit(128 + FSignal.load());
}

void TInterruptWatcher::Run() {
  const sigset_t Set = WatchedSignals();
  int First = 0;
  if (sigwait(&Set, &First) != 0 || FStopping) return;
  FSignal = First;
  FOnInterrupt();
  const auto GraceEnd = TClock::now() + GracePeriod;
  for (;;) {
    const timespec Left = AsTimespec(GraceEnd - TClock::now());
    const int Second = sigtimedwait(&Set, nullptr, &Left);
    if (FStopping) return;
    if (Second > 0 || errno == EAGAIN) EndNow();  // a second request, or the program did not end in time
  }
}

}  // namespace zelk::cli
