#pragma once
// The worker of a threaded search. It sets its priority, runs the search,
// catches whatever escapes it, and posts the end of the search (with that
// exception, if any) to the owning thread through the dispatcher. The
// component owns it; destroying it waits until the thread has ended.

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "ZelkFindFile.h"

namespace zelk {

class TSearchThread {
public:
  // Starts the thread at once, at Priority, to run Search; a failure to start
  // throws std::system_error. OnDone runs on the owning thread (posted
  // through Dispatcher) with the exception that ended Search, or null.
  TSearchThread(std::shared_ptr<TDispatcher> Dispatcher, TThreadPriority Priority, std::function<void()> Search,
                std::function<void(std::exception_ptr)> OnDone);
  ~TSearchThread();  // waits for the thread
  TSearchThread(const TSearchThread&) = delete;
  TSearchThread& operator=(const TSearchThread&) = delete;

  // True once the thread has posted its end and has nothing left to do.
  bool Finished() const;
  // Waits up to Timeout for Finished.
  bool WaitFinishedFor(std::chrono::milliseconds Timeout) const;

private:
  void Execute();

  const std::shared_ptr<TDispatcher> FDispatcher;
  const TThreadPriority FPriority;
  std::function<void()> FSearch;
  std::function<void(std::exception_ptr)> FOnDone;
  mutable std::mutex FMutex;
  mutable std::condition_variable FFinishedChanged;
  bool FFinished = false;
  std::thread FThread;  // last: starts after every other member exists
};

// Applies Priority to the calling thread (best effort).
void ApplyThreadPriority(TThreadPriority Priority);

}  // namespace zelk
