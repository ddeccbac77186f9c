#include "InterruptWatcher.h"

#include <windows.h>

#include <csignal>
#include <cstdlib>

namespace zelk::cli {
namespace {

// The one watcher; the console calls its handler on a thread of its own.
std::atomic<TInterruptWatcher*> GWatcher{nullptr};

BOOL WINAPI OnConsoleControl(DWORD Event)
{
  TInterruptWatcher* Watcher = GWatcher.load();
  if (Watcher == nullptr)
    return FALSE;
  // Ctrl+C and Ctrl+Break ask to stop; closing the console, logging off and
  // shutting down end the process after the handler anyway.
  const int Signal = Event == CTRL_C_EVENT || Event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
  Watcher->Notify(Signal);
  return TRUE;
}

} // namespace

TInterruptWatcher::TInterruptWatcher(std::function<void()> OnInterrupt)
  : FOnInterrupt(std::move(OnInterrupt))
{
  GWatcher = this;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

TInterruptWatcher::~TInterruptWatcher()
{
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  GWatcher = nullptr;
}

void TInterruptWatcher::Notify(int Signal)
{
  int First = 0;
  if (!FSignal.compare_exchange_strong(First, Signal))
    std::_Exit(128 + Signal);  // second request: do not wait any longer
  FOnInterrupt();
}

} // namespace zelk::cli
