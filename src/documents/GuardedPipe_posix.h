#pragma once
// Talking to the extractor's child under limits (ExtractorClient_posix.cpp):
// its pipes are read and written without blocking, and every wait is a poll
// of at most PollInterval after which the guard asks Abort, the wall clock
// and the child's CPU clock. The first limit reached ends the exchange: the
// reader or writer then answers short, and the guard says why.
//
// Threads: one guard, source and sink per exchange, on one thread.

#include <chrono>
#include <optional>
#include <vector>

#include <signal.h>

#include "ExtractorProcess_posix.h"
#include "extract/ExtractProtocol.h"
#include "search/AbortTest.h"

namespace zelk::extractor {

// Blocks SIGPIPE on the calling thread while it lives, so that a write to a
// child that died fails with EPIPE instead of ending the process; a SIGPIPE
// raised meanwhile is taken off again.
class TSigpipeBlock {
public:
  TSigpipeBlock();
  ~TSigpipeBlock();
  TSigpipeBlock(const TSigpipeBlock&) = delete;
  TSigpipeBlock& operator=(const TSigpipeBlock&) = delete;

private:
  sigset_t FPipe;
  sigset_t FOld;
  bool FWasPending = false;
};

// Why an exchange with the child was given up.
enum class TStop { None, Aborted, CpuTime, WallTime, Closed, Failed };

struct TGuardLimits {
  std::chrono::milliseconds Cpu;   // the child's processor time from the guard's start
  std::chrono::milliseconds Wall;  // real time from the guard's start
  std::chrono::milliseconds PollInterval;
};

// The limits of one exchange, and the first reason it was given up.
class TGuard {
public:
  TGuard(const TChild& Child, const TGuardLimits& Limits, const TAbortTest& Abort);

  TStop Stop() const { return FStop; }
  int Error() const { return FError; }  // the errno of TStop::Failed
  void SetStop(TStop Stop);
  // Checks the limits; false once one is reached.
  bool Check();
  // Waits until Fd is ready for Events, checking the limits at least every
  // PollInterval; false when one is reached or the wait failed.
  bool WaitFor(int Fd, short Events);

private:
  const TChild& FChild;
  TGuardLimits FLimits;
  const TAbortTest& FAbort;
  std::chrono::steady_clock::time_point FDeadline;
  std::optional<std::chrono::milliseconds> FCpuStart;
  TStop FStop = TStop::None;
  int FError = 0;
};

// The child's output (non-blocking), read through a buffer under a guard.
class TGuardedSource final : public TByteSource {
public:
  TGuardedSource(int Fd, TGuard& Guard) : FFd(Fd), FGuard(Guard), FBuffer(64 << 10) {}

  size_t Read(char* Data, size_t Size) override;
  // Whether bytes were read beyond what the reader took: the child wrote
  // more than one answer.
  bool HasLeftover() const { return FBegin < FEnd; }

private:
  size_t ReadSome(char* Data, size_t Size);

  int FFd;
  TGuard& FGuard;
  std::vector<char> FBuffer;
  size_t FBegin = 0;
  size_t FEnd = 0;
};

// The child's input (non-blocking), written under a guard.
class TGuardedSink final : public TByteSink {
public:
  TGuardedSink(int Fd, TGuard& Guard) : FFd(Fd), FGuard(Guard) {}
  bool Write(const char* Data, size_t Size) override;

private:
  int FFd;
  TGuard& FGuard;
};

}  // namespace zelk::extractor
