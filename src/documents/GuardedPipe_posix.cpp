/*
 * Runs one exchange with a child process over non-blocking pipes under limits. TGuard fixes a
 * wall-clock deadline and the child's starting CPU time when it is built, and each Check tests
 * Abort, then the deadline, then the CPU budget. SetStop keeps only the first reason.
 * TGuardedSource and TGuardedSink retry read and write, and on EAGAIN hand the wait to WaitFor,
 * which polls in short slices so the limits are checked again. Once a stop is recorded, every loop
 * ends and the caller gets a short answer. TSigpipeBlock is meant to be held around the writes.
 */
#include "GuardedPipe_posix.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zelk::extractor {

using TClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A SIGPIPE from a failed write goes to the writing thread, so blocking it here leaves it pending
// instead of fatal. A SIGPIPE that was already pending is recorded so the destructor leaves it
// alone.
TSigpipeBlock::TSigpipeBlock() {
  sigemptyset(&FPipe);
  sigaddset(&FPipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &FPipe, &FOld);
  sigset_t Pending;
  sigpending(&Pending);
  FWasPending = sigismember(&Pending, SIGPIPE) == 1;
}

TSigpipeBlock::~TSigpipeBlock() {
  if (!FWasPending) {
    const timespec Now{0, 0};
    // A zero timeout drains only the SIGPIPEs raised while blocked; the old mask is restored
    // afterwards.
    while (sigtimedwait(&FPipe, nullptr, &Now) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
}

TGuard::TGuard(const TChild& Child, const TGuardLimits& Limits, const TAbortTest& Abort)
    : FChild(Child),
      FLimits(Limits),
      FAbort(Abort),
      FDeadline(TClock::now() + Limits.Wall),
      FCpuStart(Child.CpuTime()) {}

void TGuard::SetStop(TStop Stop) {
  // First reason wins. errno is read here, so SetStop(Failed) must follow the failing call before
  // anything else can change errno.
  if (FStop != TStop::None) return;
  FStop = Stop;
  if (Stop == TStop::Failed) FError = errno;
}

bool TGuard::Check() {
  if (FStop != TStop::None) return false;
  if (FAbort())
    SetStop(TStop::Aborted);
  else if (TClock::now() >= FDeadline)
    SetStop(TStop::WallTime);
  else if (const auto Cpu = FChild.CpuTime(); Cpu && FCpuStart && *Cpu - *FCpuStart > FLimits.Cpu)
    SetStop(TStop::CpuTime);
  return FStop == TStop::None;
}

bool TGuard::WaitFor(int Fd, short Events) {
  while (Check()) {
    const auto Left = std::chrono::duration_cast<milliseconds>(FDeadline - TClock::now());
    // Example: 250 ms left with PollInterval 100 gives 100. An elapsed deadline gives 1 ms, and
    // the next Check then ends the loop. The max keeps the upper bound at least 1 ms when
    // PollInterval is 0.
    const auto Timeout = std::clamp(Left, milliseconds(1), std::max(milliseconds(1), FLimits.PollInterval));
    pollfd Poll{Fd, Events, 0};
    const int Ready = ::poll(&Poll, 1, static_cast<int>(Timeout.count()));
    // A timeout (0) or EINTR goes back to Check.
    if (Ready > 0) return true;
    if (Ready < 0 && errno != EINTR) {
      SetStop(TStop::Failed);
      return false;
    }
  }
  return false;
}

size_t TGuardedSource::Read(char* Data, size_t Size) {
  size_t Done = 0;
  while (Done < Size) {
    if (FBegin < FEnd) {
      const size_t Count = std::min(Size - Done, FEnd - FBegin);
      std::memcpy(Data + Done, FBuffer.data() + FBegin, Count);
      FBegin += Count;
      Done += Count;
    } else if (Size - Done >= FBuffer.size()) {  // large: straight into the caller's memory
      const size_t Got = ReadSome(Data + Done, Size - Done);
      if (Got == 0) break;
      Done += Got;
    } else {
      FBegin = 0;
      FEnd = ReadSome(FBuffer.data(), FBuffer.size());
      if (FEnd == 0) break;
    }
  }
  return Done;
}

size_t TGuardedSource::ReadSome(char* Data, size_t Size) {
  while (FGuard.Check()) {
    const ssize_t Got = ::read(FFd, Data, Size);
    if (Got > 0) return static_cast<size_t>(Got);
    // End of file sets Closed, so the next Check fails and 0 is returned.
    if (Got == 0) {
      FGuard.SetStop(TStop::Closed);
    } else if (errno == EAGAIN) {
      // WaitFor's answer is not needed; the loop's Check sees any stop.
      FGuard.WaitFor(FFd, POLLIN);
    } else if (errno != EINTR) {
      FGuard.SetStop(TStop::Failed);
    }
  }
  return 0;
}

bool TGuardedSink::Write(const char* Data, size_t Size) {
  while (Size > 0 && FGuard.Check()) {
    const ssize_t Put = ::write(FFd, Data, Size);
    if (Put > 0) {
      Data += Put;
      Size -= static_cast<size_t>(Put);
    } else if (Put < 0 && errno == EAGAIN) {
      FGuard.WaitFor(FFd, POLLOUT);
    } else if (Put < 0 && errno == EPIPE) {
      FGuard.SetStop(TStop::Closed);
    } else if (Put == 0 || errno != EINTR) {
      FGuard.SetStop(TStop::Failed);
    }
  }
  // True only when every byte was written.
  return Size == 0;
}

}  // namespace zelk::extractor
