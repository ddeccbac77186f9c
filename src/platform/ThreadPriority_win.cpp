/*
 * Sets the calling thread's Win32 priority from a step, and counts active processors across every
 * group, at least one.
 */
#include "ThreadPriority.h"

#include <windows.h>

#include <algorithm>

namespace zelk {

void SetCurrentThreadPriorityStep(int Step) {
  static constexpr int Priorities[] = {
      THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
      THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL};
  // Clamping and adding 3 gives the index: step 2 picks index 5, HIGHEST, and step 9 acts as step
  // 3.
  SetThreadPriority(GetCurrentThread(), Priorities[std::clamp(Step, -3, 3) + 3]);
}

unsigned OnlineProcessorCount() {
  const DWORD Online = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return Online > 0 ? static_cast<unsigned>(Online) : 1;
}

}  // namespace zelk
