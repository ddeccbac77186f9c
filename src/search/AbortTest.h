#pragma once
// A cheap, non-owning "has the search been stopped?" question that long
// operations ask between blocks of work.

#include <atomic>
#include <functional>

namespace zelk {

class TAbortTest {
public:
  TAbortTest() = default;                                             // never aborts
  TAbortTest(const std::atomic<bool>* Flag) : FFlag(Flag) {}          // NOLINT: implicit on purpose
  TAbortTest(std::function<bool()> Test) : FTest(std::move(Test)) {}  // NOLINT

  bool operator()() const {
    if (FFlag != nullptr) return FFlag->load(std::memory_order_relaxed);
    return FTest ? FTest() : false;
  }

private:
  const std::atomic<bool>* FFlag = nullptr;
  std::function<bool()> FTest;
};

}  // namespace zelk
