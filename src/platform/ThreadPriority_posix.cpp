#include "ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zelk {

void SetCurrentThreadPriorityStep(int Step) {
  // Linux keeps a nice value per thread; setpriority on the thread id sets it.
  static constexpr int NiceOffset[] = {19, 10, 5, 0, -5, -10, -20};
  const int Offset = NiceOffset[std::clamp(Step, -3, 3) + 3];
  if (Offset == 0) return;
  const auto Tid = static_cast<id_t>(::syscall(SYS_gettid));
  errno = 0;
  const int Current = ::getpriority(PRIO_PROCESS, Tid);
  if (errno != 0) return;
  (void)::setpriority(PRIO_PROCESS, Tid, std::clamp(Current + Offset, -20, 19));
}

unsigned OnlineProcessorCount() {
  const long Online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return Online > 0 ? static_cast<unsigned>(Online) : 1;
}

}  // namespace zelk
