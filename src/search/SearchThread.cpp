/*
 * Runs a search on its own thread. The thread sets its priority, runs the search and catches
 * whatever it throws. It then posts the end, with that exception, to the dispatcher and marks
 * itself finished for waiters.
 */
#include "SearchThread.h"

#include "platform/ThreadPriority.h"

namespace zelk {

void ApplyThreadPriority(TThreadPriority Priority) {
  // Values past tpTimeCritical count as tpNormal. The step is the distance from tpNormal, so
  // tpNormal gives step 0.
  const TThreadPriority Known = Priority <= tpTimeCritical ? Priority : tpNormal;
  SetCurrentThreadPriorityStep(static_cast<int>(Known) - static_cast<int>(tpNormal));
}

TSearchThread::TSearchThread(std::shared_ptr<TDispatcher> Dispatcher, TThreadPriority Priority,
                             std::function<void()> Search, std::function<void(std::exception_ptr)> OnDone)
    : FDispatcher(std::move(Dispatcher)),
      FPriority(Priority),
      FSearch(std::move(Search)),
      FOnDone(std::move(OnDone)),
      FThread([this] { Execute(); }) {}

TSearchThread::~TSearchThread() {
  if (FThread.joinable()) FThread.join();
}

void TSearchThread::Execute() {
  ApplyThreadPriority(FPriority);
  std::exception_ptr Error;
  try {
    FSearch();
  } catch (...) {
    Error = std::current_exception();
  }
  // The init-capture copies the handler into the posted call. FFinished is set only after the
  // post, so Finished implies the end was posted.
  FDispatcher->Post([Done = FOnDone, Error] { Done(Error); });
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
  // The predicate covers a thread that finished before the wait began.
  return FFinishedChanged.wait_for(Guard, Timeout, [this] { return FFinished; });
}

}  // namespace zelk
