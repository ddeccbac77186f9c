#pragma once
// The extractor's child process and its pipes (ExtractorClient_posix.cpp):
// owned descriptors, the start of the program, the child's end in words.
//
// Threads: one object per thread; the functions may be called from any.

#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelk::extractor {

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

// A pipe whose two ends are close-on-exec and above the standard descriptors
// (so that placing one end on 0 or 1 in the child never meets itself).
bool MakePipe(TUniqueFd& ReadEnd, TUniqueFd& WriteEnd);

bool SetNonBlocking(int Fd);

// Starts Program with Arguments, ChildInput and ChildOutput as its standard
// input and output, /dev/null (or, with ShowErrors, the caller's) as its
// standard error, no other descriptor, the default signal dispositions, an
// empty signal mask and a process group of its own. The child is killed
// (SIGKILL) when the calling thread ends, the process's end included, so an
// extractor never outlives the search that started it, however that ends;
// a child whose parent is already gone when it would start quits at once.
// Answers 0 with the child in Pid, or an errno (also when Program cannot be
// run: ENOENT, EACCES, ENOEXEC, ...). Cost: a fork of the calling process
// and an exec.
int SpawnProcess(const std::string& Program, const std::vector<std::string>& Arguments, int ChildInput, int ChildOutput,
                 bool ShowErrors, pid_t& Pid);

// The running extractor: its process and our ends of its two pipes. The
// destructor closes the child's input, kills it and reaps it.
class TChild {
public:
  TChild(pid_t Pid, TUniqueFd Input, TUniqueFd Output);
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;
  ~TChild() { Kill(); }

  int Input() const { return FInput.Get(); }
  int Output() const { return FOutput.Get(); }

  pid_t Pid() const { return FPid; }
  // The processor time the child has used, when it can be read.
  std::optional<std::chrono::milliseconds> CpuTime() const;
  // The child's resident memory in bytes, when it can be read (/proc).
  std::optional<uint64_t> ResidentBytes() const;
  // Ends the child at once and reaps it.
  void Kill();
  // How a child that closed its output ended: its wait status once it has
  // exited (waiting up to Grace for that), or nothing when it still ran and
  // was killed.
  std::optional<int> Finish(std::chrono::milliseconds Grace);

private:
  bool WaitForExit(std::chrono::milliseconds Grace) const;
  int Reap();

  pid_t FPid;
  TUniqueFd FInput;   // the child's standard input
  TUniqueFd FOutput;  // the child's standard output
  clockid_t FCpuClock{};
  bool FHasCpuClock = false;
};

// How a child that ended on its own ended (Finish's answer), in words.
std::string DescribeEnd(std::optional<int> Status);

}  // namespace zelk::extractor
