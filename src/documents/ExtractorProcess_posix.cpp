#include "ExtractorProcess_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "extract/ExtractProtocol.h"

extern char** environ;  // NOLINT: the process's environment, handed to the child

namespace zelk::extractor {

using std::chrono::milliseconds;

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

int SpawnProcess(const std::string& Program, const std::vector<std::string>& Arguments, int ChildInput, int ChildOutput,
                 bool ShowErrors, pid_t& Pid) {
  posix_spawn_file_actions_t Actions;
  posix_spawnattr_t Attributes;
  posix_spawn_file_actions_init(&Actions);
  posix_spawnattr_init(&Attributes);
  posix_spawn_file_actions_adddup2(&Actions, ChildInput, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&Actions, ChildOutput, STDOUT_FILENO);
  if (!ShowErrors) posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&Actions, STDERR_FILENO + 1);
  sigset_t NoSignals, AllSignals;
  sigemptyset(&NoSignals);
  sigfillset(&AllSignals);
  posix_spawnattr_setsigmask(&Attributes, &NoSignals);
  posix_spawnattr_setsigdefault(&Attributes, &AllSignals);
  posix_spawnattr_setpgroup(&Attributes, 0);
  posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<std::string> Words{Program};
  Words.insert(Words.end(), Arguments.begin(), Arguments.end());
  std::vector<char*> Argv;
  for (std::string& Word : Words) Argv.push_back(Word.data());
  Argv.push_back(nullptr);
  const int Error = posix_spawn(&Pid, Program.c_str(), &Actions, &Attributes, Argv.data(), environ);
  posix_spawnattr_destroy(&Attributes);
  posix_spawn_file_actions_destroy(&Actions);
  return Error;
}

TChild::TChild(pid_t Pid, TUniqueFd Input, TUniqueFd Output)
    : FPid(Pid), FInput(std::move(Input)), FOutput(std::move(Output)) {
  FHasCpuClock = clock_getcpuclockid(FPid, &FCpuClock) == 0;
}

std::optional<milliseconds> TChild::CpuTime() const {
  timespec Time{};
  if (!FHasCpuClock || clock_gettime(FCpuClock, &Time) != 0) return std::nullopt;
  return milliseconds(Time.tv_sec * 1000 + Time.tv_nsec / 1000000);
}

void TChild::Kill() {
  if (FPid <= 0) return;
  FInput.Reset();
  ::kill(FPid, SIGKILL);
  Reap();
}

std::optional<int> TChild::Finish(milliseconds Grace) {
  FInput.Reset();
  if (WaitForExit(Grace)) return Reap();
  Kill();
  return std::nullopt;
}

// Through a process descriptor where the kernel has them; false when the
// child still runs (or there are none).
bool TChild::WaitForExit(milliseconds Grace) const {
  TUniqueFd Process(static_cast<int>(::syscall(SYS_pidfd_open, FPid, 0)));
  if (!Process) return false;
  pollfd Poll{Process.Get(), POLLIN, 0};
  int Ready;
  do Ready = ::poll(&Poll, 1, static_cast<int>(Grace.count()));
  while (Ready < 0 && errno == EINTR);
  return Ready > 0;
}

int TChild::Reap() {
  int Status = 0;
  while (::waitpid(FPid, &Status, 0) < 0 && errno == EINTR) {
  }
  FPid = -1;
  FOutput.Reset();
  return Status;
}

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

}  // namespace zelk::extractor
