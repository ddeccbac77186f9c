/*
 * Implements the reentrant lock as an owner thread id and a depth, both guarded by FMutex. Every
 * way of entering goes through TakeIfAvailable, which takes a free lock or deepens one already
 * held by the caller. Leave wakes one waiter only when the depth returns to zero.
 */
#include "ReentrantLock.h"

#include <cassert>

namespace zelk {

bool TReentrantLock::TakeIfAvailable(std::thread::id Me) {
  if (FDepth == 0) {
    FOwner = Me;
    FDepth = 1;
    return true;
  }
  if (FOwner == Me) {
    ++FDepth;
    return true;
  }
  return false;
}

void TReentrantLock::Enter() {
  const auto Me = std::this_thread::get_id();
  std::unique_lock Guard(FMutex);
  // The predicate runs again on each wake-up, so a spurious wake or a lost race just waits again.
  FReleased.wait(Guard, [&] { return TakeIfAvailable(Me); });
}

bool TReentrantLock::TryEnter() {
  std::lock_guard Guard(FMutex);
  return TakeIfAvailable(std::this_thread::get_id());
}

bool TReentrantLock::TryEnterFor(std::chrono::microseconds Timeout) {
  const auto Me = std::this_thread::get_id();
  std::unique_lock Guard(FMutex);
  return FReleased.wait_for(Guard, Timeout, [&] { return TakeIfAvailable(Me); });
}

void TReentrantLock::Leave() {
  bool Freed = false;
  {
    std::lock_guard Guard(FMutex);
    assert(FDepth > 0 && FOwner == std::this_thread::get_id());
    Freed = --FDepth == 0;
    if (Freed) FOwner = {};
  }
  // Notifying after the mutex is released lets the woken waiter take it without blocking.
  if (Freed) FReleased.notify_one();
}

bool TReentrantLock::HeldByCurrentThread() const {
  std::lock_guard Guard(FMutex);
  return FDepth > 0 && FOwner == std::this_thread::get_id();
}

}  // namespace zelk
