#pragma once
// The engine's only way back to the thread that owns a component.
//
// TDispatcher stands for the owning thread's event queue. The find-file
// component posts its end-of-search work through it (so that OnSearchFinish
// fires on the owning thread), and Abort calls ProcessPending while it waits
// for a running handler, so that the owning thread stays responsive and a
// handler that waits for that thread cannot dead-lock the abort.
//
// Thread affinity:
//   Post            any thread, at any time while the dispatcher lives.
//   ProcessPending  the owning thread only.
// Lifetime: a dispatcher must outlive every component that uses it (components
// hold it by shared_ptr). Work still queued when a dispatcher is destroyed is
// dropped without being run.
//
// The Qt adapter posts with a queued invocation to a QObject of the UI thread;
// TQueueDispatcher below is a plain queue for tests and the command line.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace zelk {

class TDispatcher {
public:
  virtual ~TDispatcher() = default;

  // Queues Work to run later on the owning thread, in posting order. Never
  // runs Work inside the call.
  virtual void Post(std::function<void()> Work) = 0;

  // Runs the work posted so far (not work that this work posts in turn) and
  // returns. Owning thread only.
  virtual void ProcessPending() = 0;
};

// A mutex-guarded FIFO. The owning thread is whichever thread drains it.
class TQueueDispatcher final : public TDispatcher {
public:
  void Post(std::function<void()> Work) override;
  void ProcessPending() override;

  // Blocks until work is queued, then runs what is queued.
  void WaitAndProcess();
  // The same with a time limit; false when Timeout passed with nothing run.
  bool WaitAndProcessFor(std::chrono::milliseconds Timeout);

  // How many items wait to be run.
  std::size_t PendingCount() const;

private:
  mutable std::mutex FMutex;
  std::condition_variable FPosted;
  std::deque<std::function<void()>> FQueue;
};

}  // namespace zelk
