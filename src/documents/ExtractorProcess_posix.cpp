#include "ExtractorProcess_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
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

namespace {

// Writes errno to Report and ends the child.
[[noreturn]] void ReportAndQuit(int Report) {
  const int Error = errno;
  [[maybe_unused]] const ssize_t Ignored = ::write(Report, &Error, sizeof Error);
  ::_exit(127);
}

// The child's side of SpawnProcess, between fork and exec: only calls that are
// safe after a fork of a process with threads (no allocation, no locks).
// Tells the parent why it failed by writing errno to Report.
[[noreturn]] void BecomeProgram(const char* Program, char* const* Argv, pid_t Parent, int ChildInput, int ChildOutput,
                                int Errors, int Report) {
  const auto Fail = [Report] { ReportAndQuit(Report); };
  if (::setpgid(0, 0) != 0) Fail();
  // Dies with the thread that started it; when that already happened (the
  // parent changed), no one would ever stop it.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) Fail();
  if (::getppid() != Parent) ::_exit(127);
  if (::dup2(ChildInput, STDIN_FILENO) < 0 || ::dup2(ChildOutput, STDOUT_FILENO) < 0) Fail();
  if (Errors >= 0 && ::dup2(Errors, STDERR_FILENO) < 0) Fail();
  // Every other descriptor goes, but the report (closed by the exec).
  if (Report > STDERR_FILENO + 1) ::close_range(STDERR_FILENO + 1, static_cast<unsigned>(Report) - 1, 0);
  ::close_range(static_cast<unsigned>(Report) + 1, ~0U, 0);
  struct sigaction Default {};
  Default.sa_handler = SIG_DFL;
  for (int Signal = 1; Signal < NSIG; ++Signal) ::sigaction(Signal, &Default, nullptr);  // some refuse: no matter
  sigset_t NoSignals;
  sigemptyset(&NoSignals);
  ::sigprocmask(SIG_SETMASK, &NoSignals, nullptr);
  ::execve(Program, Argv, environ);
  ReportAndQuit(Report);
}

}  // namespace

int SpawnProcess(const std::string& Program, const std::vector<std::string>& Arguments, int ChildInput, int ChildOutput,
                 bool ShowErrors, pid_t& Pid) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> Words{Program};
  Words.insert(Words.end(), Arguments.begin(), Arguments.end());
  std::vector<char*> Argv;
  for (std::string& Word : Words) Argv.push_back(Word.data());
  Argv.push_back(nullptr);
  TUniqueFd DevNull;  // above the standard descriptors, which the child's dup2 calls overwrite
  if (!ShowErrors) {
    DevNull.Reset(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (DevNull && DevNull.Get() <= STDERR_FILENO)
      DevNull.Reset(::fcntl(DevNull.Get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    if (!DevNull) return errno;
  }
  TUniqueFd ReportRead, ReportWrite;  // the child's errno when it could not become Program
  if (!MakePipe(ReportRead, ReportWrite)) return errno;

  // No handler of ours may run in the child before the exec.
  sigset_t AllSignals, Old;
  sigfillset(&AllSignals);
  pthread_sigmask(SIG_SETMASK, &AllSignals, &Old);
  const pid_t Parent = ::getpid();
  const pid_t Child = ::fork();
  if (Child == 0)
    BecomeProgram(Program.c_str(), Argv.data(), Parent, ChildInput, ChildOutput, ShowErrors ? -1 : DevNull.Get(),
                  ReportWrite.Get());
  const int ForkError = errno;
  pthread_sigmask(SIG_SETMASK, &Old, nullptr);
  if (Child < 0) return ForkError;

  ReportWrite.Reset();
  int Error = 0;
  ssize_t Got;
  do Got = ::read(ReportRead.Get(), &Error, sizeof Error);
  while (Got < 0 && errno == EINTR);
  if (Got <= 0) {  // closed by the exec
    Pid = Child;
    return 0;
  }
  while (::waitpid(Child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return Got == sizeof Error && Error != 0 ? Error : ECHILD;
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

std::optional<uint64_t> TChild::ResidentBytes() const {
  const std::string Path = "/proc/" + std::to_string(FPid) + "/statm";
  const TUniqueFd Statm(::open(Path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!Statm) return std::nullopt;
  char Text[128];
  const ssize_t Got = ::read(Statm.Get(), Text, sizeof Text - 1);
  if (Got <= 0) return std::nullopt;
  Text[Got] = '\0';
  unsigned long long Size = 0, Resident = 0;  // in pages
  if (std::sscanf(Text, "%llu %llu", &Size, &Resident) != 2) return std::nullopt;
  return Resident * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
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
