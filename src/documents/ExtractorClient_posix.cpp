#include "ExtractorClient.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "extract/ExtractProtocol.h"

extern char** environ;  // NOLINT: the process's environment, handed to the child

namespace zelk {
namespace {

using TClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// An owned descriptor.
class TUniqueFd {
public:
  TUniqueFd() = default;
  explicit TUniqueFd(int Fd) : FFd(Fd) {}
  TUniqueFd(TUniqueFd&& Other) noexcept : FFd(std::exchange(Other.FFd, -1)) {}
  TUniqueFd& operator=(TUniqueFd&& Other) noexcept {
    if (this != &Other) Reset(std::exchange(Other.FFd, -1));
    return *this;
  }
  TUniqueFd(const TUniqueFd&) = delete;
  TUniqueFd& operator=(const TUniqueFd&) = delete;
  ~TUniqueFd() { Reset(); }

  int Get() const { return FFd; }
  explicit operator bool() const { return FFd >= 0; }
  void Reset(int Fd = -1) {
    if (FFd >= 0) ::close(FFd);
    FFd = Fd;
  }

private:
  int FFd = -1;
};

std::string ErrnoText(int Error) { return std::strerror(Error); }

std::string Seconds(milliseconds Time) {
  const auto Count = Time.count();
  if (Count % 1000 == 0) return std::to_string(Count / 1000) + " s";
  return std::to_string(Count / 1000) + "." + std::to_string(Count % 1000 / 100) + " s";
}

// A pipe whose two ends are close-on-exec and above the standard descriptors
// (so that placing one end on 0 or 1 in the child never meets itself).
bool MakePipe(TUniqueFd& ReadEnd, TUniqueFd& WriteEnd) {
  int Ends[2];
  if (::pipe2(Ends, O_CLOEXEC) != 0) return false;
  ReadEnd.Reset(Ends[0]);
  WriteEnd.Reset(Ends[1]);
  for (TUniqueFd* End : {&ReadEnd, &WriteEnd}) {
    if (End->Get() > STDERR_FILENO) continue;
    const int Moved = ::fcntl(End->Get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (Moved < 0) return false;
    End->Reset(Moved);
  }
  return true;
}

bool SetNonBlocking(int Fd) {
  const int Flags = ::fcntl(Fd, F_GETFL);
  return Flags >= 0 && ::fcntl(Fd, F_SETFL, Flags | O_NONBLOCK) == 0;
}

// Blocks SIGPIPE on the calling thread while it lives, so that a write to a
// child that died fails with EPIPE instead of ending the process; a SIGPIPE
// raised meanwhile is taken off again.
class TSigpipeBlock {
public:
  TSigpipeBlock() {
    sigemptyset(&FPipe);
    sigaddset(&FPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &FPipe, &FOld);
    sigset_t Pending;
    sigpending(&Pending);
    FWasPending = sigismember(&Pending, SIGPIPE) == 1;
  }
  ~TSigpipeBlock() {
    if (!FWasPending) {
      const timespec Now{0, 0};
      while (sigtimedwait(&FPipe, nullptr, &Now) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
  }
  TSigpipeBlock(const TSigpipeBlock&) = delete;
  TSigpipeBlock& operator=(const TSigpipeBlock&) = delete;

private:
  sigset_t FPipe;
  sigset_t FOld;
  bool FWasPending = false;
};

// Why waiting for the child was given up.
enum class TStop { None, Aborted, CpuTime, WallTime, Closed, Failed };

// The running extractor: its process and our ends of its two pipes.
class TChild {
public:
  TChild(pid_t Pid, TUniqueFd Input, TUniqueFd Output)
      : FPid(Pid), FInput(std::move(Input)), FOutput(std::move(Output)) {
    FHasCpuClock = clock_getcpuclockid(FPid, &FCpuClock) == 0;
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;
  ~TChild() { Kill(); }

  int Input() const { return FInput.Get(); }
  int Output() const { return FOutput.Get(); }

  // The processor time the child has used, when it can be read.
  std::optional<milliseconds> CpuTime() const {
    timespec Time{};
    if (!FHasCpuClock || clock_gettime(FCpuClock, &Time) != 0) return std::nullopt;
    return milliseconds(Time.tv_sec * 1000 + Time.tv_nsec / 1000000);
  }

  // Ends the child at once and reaps it.
  void Kill() {
    if (FPid <= 0) return;
    FInput.Reset();
    ::kill(FPid, SIGKILL);
    Reap();
  }

  // How a child that closed its output ended: its wait status once it has
  // exited (waiting up to Grace for that), or nothing when it still ran and
  // was killed.
  std::optional<int> Finish(milliseconds Grace) {
    FInput.Reset();
    if (WaitForExit(Grace)) return Reap();
    Kill();
    return std::nullopt;
  }

private:
  // Waits until the child has exited, through a process descriptor where the
  // kernel has them; false when it still runs.
  bool WaitForExit(milliseconds Grace) const {
    TUniqueFd Process(static_cast<int>(::syscall(SYS_pidfd_open, FPid, 0)));
    if (!Process) return false;
    pollfd Poll{Process.Get(), POLLIN, 0};
    int Ready;
    do Ready = ::poll(&Poll, 1, static_cast<int>(Grace.count()));
    while (Ready < 0 && errno == EINTR);
    return Ready > 0;
  }

  int Reap() {
    int Status = 0;
    while (::waitpid(FPid, &Status, 0) < 0 && errno == EINTR) {
    }
    FPid = -1;
    FOutput.Reset();
    return Status;
  }

  pid_t FPid;
  TUniqueFd FInput;   // the child's standard input
  TUniqueFd FOutput;  // the child's standard output
  clockid_t FCpuClock{};
  bool FHasCpuClock = false;
};

// The limits of one wait for the child, and the first reason it was given up.
class TGuard {
public:
  TGuard(const TChild& Child, const TExtractorOptions& Options, milliseconds WallLimit, const TAbortTest& Abort)
      : FChild(Child),
        FOptions(Options),
        FAbort(Abort),
        FDeadline(TClock::now() + WallLimit),
        FCpuStart(Child.CpuTime()) {}

  TStop Stop() const { return FStop; }
  int Error() const { return FError; }  // the errno of TStop::Failed
  void SetStop(TStop Stop) {
    if (FStop != TStop::None) return;
    FStop = Stop;
    if (Stop == TStop::Failed) FError = errno;
  }

  // Checks the limits; false once one is reached.
  bool Check() {
    if (FStop != TStop::None) return false;
    if (FAbort())
      SetStop(TStop::Aborted);
    else if (TClock::now() >= FDeadline)
      SetStop(TStop::WallTime);
    else if (const auto Cpu = FChild.CpuTime(); Cpu && FCpuStart && *Cpu - *FCpuStart > FOptions.CpuLimit)
      SetStop(TStop::CpuTime);
    return FStop == TStop::None;
  }

  // Waits until Fd is ready for Events, checking the limits at least every
  // PollInterval; false when one is reached or the wait failed.
  bool WaitFor(int Fd, short Events) {
    while (Check()) {
      const auto Left = std::chrono::duration_cast<milliseconds>(FDeadline - TClock::now());
      const auto Timeout = std::clamp(Left, milliseconds(1), FOptions.PollInterval);
      pollfd Poll{Fd, Events, 0};
      const int Ready = ::poll(&Poll, 1, static_cast<int>(Timeout.count()));
      if (Ready > 0) return true;
      if (Ready < 0 && errno != EINTR) {
        SetStop(TStop::Failed);
        return false;
      }
    }
    return false;
  }

private:
  const TChild& FChild;
  const TExtractorOptions& FOptions;
  const TAbortTest& FAbort;
  TClock::time_point FDeadline;
  std::optional<milliseconds> FCpuStart;
  TStop FStop = TStop::None;
  int FError = 0;
};

// The child's output, read without blocking under a guard.
class TGuardedSource final : public TByteSource {
public:
  TGuardedSource(int Fd, TGuard& Guard) : FFd(Fd), FGuard(Guard), FBuffer(64 << 10) {}

  // Whether bytes were read beyond what the reader took: the child wrote
  // more than one answer.
  bool HasLeftover() const { return FBegin < FEnd; }

  size_t Read(char* Data, size_t Size) override {
    size_t Done = 0;
    while (Done < Size) {
      if (FBegin < FEnd) {
        const size_t Count = std::min(Size - Done, FEnd - FBegin);
        std::memcpy(Data + Done, FBuffer.data() + FBegin, Count);
        FBegin += Count;
        Done += Count;
      } else if (Size - Done >= FBuffer.size()) {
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

private:
  size_t ReadSome(char* Data, size_t Size) {
    while (FGuard.Check()) {
      const ssize_t Got = ::read(FFd, Data, Size);
      if (Got > 0) return static_cast<size_t>(Got);
      if (Got == 0) {
        FGuard.SetStop(TStop::Closed);
      } else if (errno == EAGAIN) {
        FGuard.WaitFor(FFd, POLLIN);
      } else if (errno != EINTR) {
        FGuard.SetStop(TStop::Failed);
      }
    }
    return 0;
  }

  int FFd;
  TGuard& FGuard;
  std::vector<char> FBuffer;
  size_t FBegin = 0;
  size_t FEnd = 0;
};

// The child's input, written without blocking under a guard.
class TGuardedSink final : public TByteSink {
public:
  TGuardedSink(int Fd, TGuard& Guard) : FFd(Fd), FGuard(Guard) {}

  bool Write(const char* Data, size_t Size) override {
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
    return Size == 0;
  }

private:
  int FFd;
  TGuard& FGuard;
};

TExtractResult Unreadable(std::string Why) { return {TExtractStatus::Unreadable, std::move(Why), {}}; }

// How a child that ended on its own ended, in words.
std::string DescribeEnd(std::optional<int> Status) {
  if (!Status) return "the extractor closed its output without an answer";
  if (WIFEXITED(*Status)) {
    switch (WEXITSTATUS(*Status)) {
      case 0: return "the extractor quit without an answer";
      case ExtractExitOutOfMemory: return "memory limit exceeded";
      case ExtractExitBadStream: return "the extractor did not understand the request";
      default: return "crashed (exit status " + std::to_string(WEXITSTATUS(*Status)) + ")";
    }
  }
  if (WIFSIGNALED(*Status)) {
    const int Signal = WTERMSIG(*Status);
    if (Signal == SIGSYS) return "stopped by the sandbox (a forbidden system call)";
    if (Signal == SIGXCPU) return "CPU time limit exceeded";
    const char* Name = sigdescr_np(Signal);
    return std::string("crashed (") + (Name != nullptr ? Name : "signal " + std::to_string(Signal)) + ")";
  }
  return "crashed";
}

}  // namespace

class TExtractorClient::TImpl {
public:
  explicit TImpl(TExtractorOptions Options) : FOptions(std::move(Options)) {
    if (FOptions.Program.empty()) FOptions.Program = ExtractorProgramPath();
    if (FOptions.WallLimit.count() <= 0) FOptions.WallLimit = std::max(milliseconds(10000), 3 * FOptions.CpuLimit);
    if (FOptions.PollInterval.count() <= 0) FOptions.PollInterval = milliseconds(50);
  }

  TExtractResult Extract(const std::string& Path, const TAbortTest& Abort) {
    if (!FBroken.empty()) return Unreadable(FBroken);
    if (Abort()) return Unreadable({});
    if (Path.size() > TProtocolCaps{}.MaxPath || Path.find('\0') != std::string::npos)
      return Unreadable("a path the document extractor does not take");
    const TSigpipeBlock NoSigpipe;
    if (!FChild && !Start(Abort)) return Unreadable(FBroken);
    if (!FChild) return Unreadable(FLastStop);

    TGuard Guard(*FChild, FOptions, FOptions.WallLimit, Abort);
    TGuardedSink Sink(FChild->Input(), Guard);
    TGuardedSource Source(FChild->Output(), Guard);
    TExtractResult Result;
    std::string Error;
    const bool Answered = WriteRequest(Sink, Path) && ReadResponse(Source, FOptions.Limits, Result, Error);
    if (Answered && !Source.HasLeftover()) return Result;
    if (Answered) Error = "more than one answer";
    return Unreadable(EndChild(Guard, Error));
  }

private:
  // Starts the child and greets it. False when the program cannot serve at
  // all (FBroken says why); true with no child when the greeting failed for
  // this document only (FLastStop says why).
  bool Start(const TAbortTest& Abort) {
    if (FOptions.Program.empty()) {
      FBroken = "the document extractor zelkextract was not found (the program's folder is unknown)";
      return false;
    }
    if (::access(FOptions.Program.c_str(), X_OK) != 0) {
      FBroken = "the document extractor was not found: " + FOptions.Program;
      return false;
    }
    TUniqueFd ChildInput, Input, Output, ChildOutput;
    if (!MakePipe(ChildInput, Input) || !MakePipe(Output, ChildOutput)) {
      FLastStop = "cannot start the document extractor: " + ErrnoText(errno);
      return true;
    }
    const int SpawnError = Spawn(ChildInput.Get(), ChildOutput.Get());
    if (SpawnError != 0) {
      const std::string Why = "cannot start the document extractor " + FOptions.Program + ": " + ErrnoText(SpawnError);
      // A program that cannot be run stays so; a lack of processes or memory may pass.
      const bool Lasting = SpawnError == ENOENT || SpawnError == EACCES || SpawnError == ENOEXEC ||
                           SpawnError == ENOTDIR || SpawnError == ELOOP;
      (Lasting ? FBroken : FLastStop) = Why;
      return !Lasting;
    }
    ChildInput.Reset();
    ChildOutput.Reset();
    if (!SetNonBlocking(Input.Get()) || !SetNonBlocking(Output.Get())) {
      FLastStop = "cannot start the document extractor: " + ErrnoText(errno);
      const TChild Doomed(FSpawned, std::move(Input), std::move(Output));  // killed and reaped at once
      return true;
    }
    FChild.emplace(FSpawned, std::move(Input), std::move(Output));

    TGuard Guard(*FChild, FOptions, FOptions.WallLimit, Abort);
    TGuardedSink Sink(FChild->Input(), Guard);
    TGuardedSource Source(FChild->Output(), Guard);
    std::string Refusal, Error;
    const bool Greeted = WriteHello(Sink, FOptions.Limits) && ReadReady(Source, Refusal, Error);
    if (!Greeted || Source.HasLeftover()) {
      if (Greeted) Error = "more than one answer";
      FLastStop = EndChild(Guard, Error);
      if (!FLastStop.empty()) FLastStop = "the document extractor did not start: " + FLastStop;
      return true;
    }
    if (!Refusal.empty()) {
      FBroken = "the document extractor cannot run: " + Refusal;
      FChild.reset();
      return false;
    }
    return true;
  }

  // posix_spawn of the program on the two child ends; answers 0 or an errno.
  int Spawn(int ChildInput, int ChildOutput) {
    posix_spawn_file_actions_t Actions;
    posix_spawnattr_t Attributes;
    posix_spawn_file_actions_init(&Actions);
    posix_spawnattr_init(&Attributes);
    posix_spawn_file_actions_adddup2(&Actions, ChildInput, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&Actions, ChildOutput, STDOUT_FILENO);
    if (!FOptions.ShowExtractorErrors)
      posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&Actions, STDERR_FILENO + 1);
    sigset_t NoSignals, AllSignals;
    sigemptyset(&NoSignals);
    sigfillset(&AllSignals);
    posix_spawnattr_setsigmask(&Attributes, &NoSignals);
    posix_spawnattr_setsigdefault(&Attributes, &AllSignals);
    posix_spawnattr_setpgroup(&Attributes, 0);
    posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> Argv;
    Argv.push_back(FOptions.Program.data());
    for (std::string& Argument : FOptions.Arguments) Argv.push_back(Argument.data());
    Argv.push_back(nullptr);
    const int Error = posix_spawn(&FSpawned, FOptions.Program.c_str(), &Actions, &Attributes, Argv.data(), environ);
    posix_spawnattr_destroy(&Attributes);
    posix_spawn_file_actions_destroy(&Actions);
    return Error;
  }

  // Ends the child after a failed exchange and answers why it failed.
  std::string EndChild(const TGuard& Guard, const std::string& ProtocolError) {
    std::string Why;
    switch (Guard.Stop()) {
      case TStop::Aborted: break;  // not reported
      case TStop::CpuTime: Why = "timed out after " + Seconds(FOptions.CpuLimit) + " of CPU time"; break;
      case TStop::WallTime: Why = "timed out: no answer in " + Seconds(FOptions.WallLimit); break;
      case TStop::Closed: Why = DescribeEnd(FChild->Finish(milliseconds(1000))); break;
      case TStop::Failed: Why = "lost the document extractor: " + ErrnoText(Guard.Error()); break;
      case TStop::None: Why = "garbled answer from the extractor: " + ProtocolError; break;
    }
    FChild.reset();
    return Why;
  }

  TExtractorOptions FOptions;
  std::optional<TChild> FChild;
  pid_t FSpawned = -1;
  std::string FBroken;    // why no document can be read
  std::string FLastStop;  // why the last start failed
};

TExtractorClient::TExtractorClient(TExtractorOptions Options) : FImpl(std::make_unique<TImpl>(std::move(Options))) {}
TExtractorClient::~TExtractorClient() = default;

TExtractResult TExtractorClient::Extract(const std::string& Path, const TAbortTest& Abort) {
  return FImpl->Extract(Path, Abort);
}

TDocumentSourceFactory ExtractorSourceFactory(TExtractorOptions Options) {
  return [Options = std::move(Options)]() -> std::unique_ptr<TDocumentSource> {
    return std::make_unique<TExtractorClient>(Options);
  };
}

std::string ExtractorProgramPath() {
  std::string Self(4096, '\0');
  const ssize_t Length = ::readlink("/proc/self/exe", Self.data(), Self.size());
  if (Length <= 0 || static_cast<size_t>(Length) >= Self.size()) return {};
  Self.resize(static_cast<size_t>(Length));
  const std::string Folder = Self.substr(0, Self.rfind('/') + 1);
  const std::string Beside = Folder + "zelkextract";
  const std::string InBuildTree = Folder + "../extract/zelkextract";
  if (::access(Beside.c_str(), X_OK) != 0 && ::access(InBuildTree.c_str(), X_OK) == 0) return InBuildTree;
  return Beside;
}

}  // namespace zelk
