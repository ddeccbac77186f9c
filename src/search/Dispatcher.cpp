#include "Dispatcher.h"

#include <utility>

namespace zelk {

void TQueueDispatcher::Post(std::function<void()> Work) {
  {
    std::lock_guard Guard(FMutex);
    FQueue.push_back(std::move(Work));
  }
  FPosted.notify_all();
}

void TQueueDispatcher::ProcessPending() {
  std::deque<std::function<void()>> Batch;
  {
    std::lock_guard Guard(FMutex);
    Batch.swap(FQueue);
  }
  // Run outside the mutex: work may post again or call ProcessPending itself.
  while (!Batch.empty()) {
    auto Work = std::move(Batch.front());
    Batch.pop_front();
    try {
      Work();
    } catch (...) {
      // Put back what this batch has not run yet, ahead of newer work, so an
      // exception loses nothing that was queued.
      std::lock_guard Guard(FMutex);
      for (auto It = Batch.rbegin(); It != Batch.rend(); ++It) FQueue.push_front(std::move(*It));
      throw;
    }
  }
}

void TQueueDispatcher::WaitAndProcess() {
  {
    std::unique_lock Guard(FMutex);
    FPosted.wait(Guard, [this] { return !FQueue.empty(); });
  }
  ProcessPending();
}

bool TQueueDispatcher::WaitAndProcessFor(std::chrono::milliseconds Timeout) {
  {
    std::unique_lock Guard(FMutex);
    if (!FPosted.wait_for(Guard, Timeout, [this] { return !FQueue.empty(); })) return false;
  }
  ProcessPending();
  return true;
}

std::size_t TQueueDispatcher::PendingCount() const {
  std::lock_guard Guard(FMutex);
  return FQueue.size();
}

}  // namespace zelk
