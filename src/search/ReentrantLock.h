#pragma once
// A lock that the thread holding it may take again (the component's Lock).
//
// Every Enter/TryEnter that succeeds must be matched by one Leave in the same
// thread; the lock is free again when the outermost Leave runs. TryEnterFor
// waits at most the given time, which lets a caller wait for the lock and
// still do other work (Abort runs the owning thread's pending work between
// tries). Use TReentrantLockGuard for scoped holding.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zelk {

class TReentrantLock {
public:
  TReentrantLock() = default;
  TReentrantLock(const TReentrantLock&) = delete;
  TReentrantLock& operator=(const TReentrantLock&) = delete;

  void Enter();
  // Takes the lock when it is free or held by this thread; never blocks.
  bool TryEnter();
  // Like TryEnter, but waits up to Timeout for the lock to become free.
  bool TryEnterFor(std::chrono::microseconds Timeout);
  void Leave();

  // Whether the calling thread holds the lock (for assertions and tests).
  bool HeldByCurrentThread() const;

private:
  bool TakeIfAvailable(std::thread::id Me);  // FMutex held

  mutable std::mutex FMutex;
  std::condition_variable FReleased;
  std::thread::id FOwner;
  unsigned FDepth = 0;
};

class TReentrantLockGuard {
public:
  explicit TReentrantLockGuard(TReentrantLock& Lock) : FLock(Lock) { FLock.Enter(); }
  ~TReentrantLockGuard() { FLock.Leave(); }
  TReentrantLockGuard(const TReentrantLockGuard&) = delete;
  TReentrantLockGuard& operator=(const TReentrantLockGuard&) = delete;

private:
  TReentrantLock& FLock;
};

// Adopts a lock that the caller already holds and leaves it on scope exit.
class TReentrantLockAdopt {
public:
  explicit TReentrantLockAdopt(TReentrantLock& Lock) : FLock(Lock) {}
  ~TReentrantLockAdopt() { FLock.Leave(); }
  TReentrantLockAdopt(const TReentrantLockAdopt&) = delete;
  TReentrantLockAdopt& operator=(const TReentrantLockAdopt&) = delete;

private:
  TReentrantLock& FLock;
};

}  // namespace zelk
