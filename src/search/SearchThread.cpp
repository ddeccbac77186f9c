#include "SearchThread.h"

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelk {

void ApplyThreadPriority(TThreadPriority Priority)
{
  // Linux keeps a nice value per thread; setpriority on the thread id sets it.
  static constexpr int NiceOffset[] = {19, 10, 5, 0, -5, -10, -20};
  const int Offset = NiceOffset[Priority <= tpTimeCritical ? Priority : tpNormal];
  if (Offset == 0)
    return;
  const auto Tid = static_cast<id_t>(::syscall(SYS_gettid));
  errno = 0;
  const int Current = ::getpriority(PRIO_PROCESS, Tid);
  if (errno != 0)
    return;
  // Raising needs CAP_SYS_NICE; without it the thread keeps its priority.
  (void)::setpriority(PRIO_PROCESS, Tid, std::clamp(Current + Offset, -20, 19));
}

TSearchThread::TSearchThread(TZelkFindFile& FindFile, std::function<void(std::exception_ptr)> OnDone)
  : FFindFile(FindFile), FPriority(FindFile.ThreadPriority()), FOnDone(std::move(OnDone)),
    FThread([this] { Execute(); })
{
}

TSearchThread::~TSearchThread()
{
  if (FThread.joinable())
    FThread.join();
}

void TSearchThread::Execute()
{
  ApplyThreadPriority(FPriority);
  std::exception_ptr Error;
  try {
    FFindFile.RunSearch();
  } catch (...) {
    Error = std::current_exception();
  }
  FFindFile.FDispatcher->Post([Done = FOnDone, Error] { Done(Error); });
  {
    std::lock_guard Guard(FMutex);
    FFinished = true;
  }
  FFinishedChanged.notify_all();
}

bool TSearchThread::Finished() const
{
  std::lock_guard Guard(FMutex);
  return FFinished;
}

bool TSearchThread::WaitFinishedFor(std::chrono::milliseconds Timeout) const
{
  std::unique_lock Guard(FMutex);
  return FFinishedChanged.wait_for(Guard, Timeout, [this] { return FFinished; });
}

} // namespace zelk
