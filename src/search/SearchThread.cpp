#include "SearchThread.h"

#include "platform/ThreadPriority.h"

namespace zelk {

void ApplyThreadPriority(TThreadPriority Priority) {
  const TThreadPriority Known = Priority <= tpTimeCritical ? Priority : tpNormal;
  SetCurrentThreadPriorityStep(static_cast<int>(Known) - static_cast<int>(tpNormal));
}

TSearchThread::TSearchThread(TZelkFindFile& FindFile, std::function<void(std::exception_ptr)> OnDone)
    : FFindFile(FindFile),
      FPriority(FindFile.ThreadPriority()),
      FOnDone(std::move(OnDone)),
      FThread([this] { Execute(); }) {}

TSearchThread::~TSearchThread() {
  if (FThread.joinable()) FThread.join();
}

void TSearchThread::Execute() {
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

bool TSearchThread::Finished() const {
  std::lock_guard Guard(FMutex);
  return FFinished;
}

bool TSearchThread::WaitFinishedFor(std::chrono::milliseconds Timeout) const {
  std::unique_lock Guard(FMutex);
  return FFinishedChanged.wait_for(Guard, Timeout, [this] { return FFinished; });
}

}  // namespace zelk
