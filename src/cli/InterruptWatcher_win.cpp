#include "InterruptWatcher.h"

#include <windows.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>

namespace zelk::cli {
namespace {

// The state the console's threads share with the one watcher.
std::mutex GMutex;
std::condition_variable GWake;
TInterruptWatcher* GWatcher = nullptr;
int GActiveRequests = 0;  // handler calls still inside the watcher
bool GSecondRequest = false;

BOOL WINAPI OnConsoleControl(DWORD Event) {
  TInterruptWatcher* Watcher = nullptr;
  {
    const std::lock_guard Lock(GMutex);
    Watcher = GWatcher;
    if (Watcher == nullptr) return FALSE;
    ++GActiveRequests;
  }
  Watcher->Request(Event == CTRL_C_EVENT || Event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM);
  {
    const std::lock_guard Lock(GMutex);
    --GActiveRequests;
  }
  GWake.notify_all();
  return TRUE;
}

}  // namespace

void TInterruptWatcher::BlockSignals() {}

TInterruptWatcher::TInterruptWatcher(std::function<void()> OnInterrupt,
                                     std::function<void(TClock::time_point)> BeforeExit)
    : FOnInterrupt(std::move(OnInterrupt)), FBeforeExit(std::move(BeforeExit)) {
  {
    const std::lock_guard Lock(GMutex);
    GWatcher = this;
    GSecondRequest = false;
  }
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

TInterruptWatcher::~TInterruptWatcher() {
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  std::unique_lock Lock(GMutex);
  FStopping = true;
  GWatcher = nullptr;
  GWake.notify_all();
  // A request may still be waiting out its grace period on the console's thread.
  GWake.wait(Lock, [] { return GActiveRequests == 0; });
}

void TInterruptWatcher::EndNow() {
  if (FBeforeExit) FBeforeExit(TClock::now() + LastWriteTime);
  std::_Exit(128 + FSignal.load());
}

void TInterruptWatcher::Request(int Signal) {
  int First = 0;
  if (!FSignal.compare_exchange_strong(First, Signal)) {
    {
      const std::lock_guard Lock(GMutex);
      GSecondRequest = true;
    }
    GWake.notify_all();
    return;
  }
  FOnInterrupt();
  std::unique_lock Lock(GMutex);
  GWake.wait_for(Lock, GracePeriod, [this] { return FStopping.load() || GSecondRequest; });
  if (FStopping) return;
  Lock.unlock();
  EndNow();  // a second request, or the program did not end in time
}

}  // namespace zelk::cli
