#pragma once
// The priority of the calling thread, in the seven steps of the class
// library's thread priorities: -3 idle, -2 lowest, -1 lower, 0 normal,
// +1 higher, +2 highest, +3 time critical.
//
// POSIX (Linux): a nice value per thread, relative to the current one
// (+19, +10, +5, 0, -5, -10, -20); raising needs CAP_SYS_NICE, and without it
// the thread keeps its priority. Windows: SetThreadPriority with the matching
// THREAD_PRIORITY_* value. Failures are silent.

namespace zelk {

void SetCurrentThreadPriorityStep(int Step);

// The processors online, at least 1 (POSIX: sysconf; Windows:
// GetActiveProcessorCount over all processor groups).
unsigned OnlineProcessorCount();

}  // namespace zelk
