#include "InterruptWatcher.h"

#include <csignal>
#include <cstdlib>
#include <pthread.h>

namespace zelk::cli {
namespace {

sigset_t WatchedSignals()
{
  sigset_t Set;
  sigemptyset(&Set);
  sigaddset(&Set, SIGINT);
  sigaddset(&Set, SIGTERM);
  return Set;
}

} // namespace

TInterruptWatcher::TInterruptWatcher(std::function<void()> OnInterrupt)
  : FOnInterrupt(std::move(OnInterrupt))
{
  const sigset_t Set = WatchedSignals();
  pthread_sigmask(SIG_BLOCK, &Set, nullptr);
  FThread = std::thread([this] { Run(); });
}

TInterruptWatcher::~TInterruptWatcher()
{
  FStopping = true;
  // Wake the waiting thread with a signal aimed at it alone.
  pthread_kill(FThread.native_handle(), SIGTERM);
  FThread.join();
}

void TInterruptWatcher::Run()
{
  const sigset_t Set = WatchedSignals();
  for (;;) {
    int Signal = 0;
    if (sigwait(&Set, &Signal) != 0 || FStopping)
      return;
    Notify(Signal);
  }
}

void TInterruptWatcher::Notify(int Signal)
{
  int First = 0;
  if (!FSignal.compare_exchange_strong(First, Signal))
    std::_Exit(128 + Signal);  // second request: do not wait any longer
  FOnInterrupt();
}

} // namespace zelk::cli
