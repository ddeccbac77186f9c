// A stand-in for zelkextract in the client's tests: the same sandbox and
// request loop (extract/ExtractServer.h), with a handler that takes the
// requested "path" as a command:
//
//   echo:TEXT     answers TEXT as the document's text, and one archive member
//   big:N         answers N bytes
//   notdoc        answers NotADocument
//   hang          sleeps for ever          burn     spins for ever
//   alloc         allocates and fills 2 GiB
//   crash         raises SIGSEGV           exit     quits without an answer
//   garbage       writes an answer with an impossible length, then sleeps
//   probe:FOLDER  tries what the sandbox forbids and answers what happened,
//                 one "name=outcome" line each (FOLDER: where to try to write)
//   pid           answers its process id
//   grow:N        keeps N MiB more, filled, for ever (a leak), and answers its process id
//   tell-and-hang writes its process id and a line break to standard error, then sleeps for ever
//
// Arguments: --landlock-only (no seccomp filter), --refuse (sends a refusal
// in the ready, as a program whose sandbox failed does).

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "extract/ExtractServer.h"

namespace {

using zelk::TExtractResult;
using zelk::TExtractStatus;

// "EPERM", "EACCES", ... for a failed call, "allowed" for one that worked.
std::string Outcome(bool Worked) {
  if (Worked) return "allowed";
  const char* Name = strerrorname_np(errno);
  return Name != nullptr ? Name : std::to_string(errno);
}

std::string ProcStatusField(const std::string& Field) {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind(Field + ":", 0) == 0) return Line.substr(Line.find_first_not_of(" \t", Field.size() + 1));
  return "?";
}

std::string OpenDescriptors() {
  std::string List;
  DIR* Folder = ::opendir("/proc/self/fd");
  if (Folder == nullptr) return "?";
  const int Own = ::dirfd(Folder);
  std::vector<int> Fds;
  while (const dirent* Entry = ::readdir(Folder))
    if (Entry->d_name[0] != '.' && std::atoi(Entry->d_name) != Own) Fds.push_back(std::atoi(Entry->d_name));
  ::closedir(Folder);
  std::sort(Fds.begin(), Fds.end());
  for (const int Fd : Fds) List += (List.empty() ? "" : ",") + std::to_string(Fd);
  return List;
}

std::string Probe(const std::string& Folder) {
  std::string Report;
  const auto Line = [&](const char* Name, const std::string& Value) {
    Report += std::string(Name) + "=" + Value + "\n";
  };

  const int Socket = ::socket(AF_INET, SOCK_STREAM, 0);
  Line("socket", Outcome(Socket >= 0));
  if (Socket >= 0) ::close(Socket);

  char* const Argv[] = {const_cast<char*>("/bin/true"), nullptr};
  ::execve("/bin/true", Argv, environ);  // returns only when refused
  Line("exec", Outcome(false));

  const pid_t Child = ::fork();
  if (Child == 0) std::_Exit(0);
  if (Child > 0) ::waitpid(Child, nullptr, 0);
  Line("fork", Outcome(Child > 0));

  bool ThreadRan = false;
  try {
    std::thread([&] { ThreadRan = true; }).join();
  } catch (const std::system_error&) {
  }
  Line("thread", ThreadRan ? "allowed" : "refused");

  const std::string File = Folder + "/written-by-extractor";
  const int Written = ::open(File.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  Line("write", Outcome(Written >= 0));
  if (Written >= 0) ::close(Written);
  Line("mkdir", Outcome(::mkdir((Folder + "/made-by-extractor").c_str(), 0700) == 0));

  const int Read = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  Line("read", Outcome(Read >= 0));
  if (Read >= 0) ::close(Read);

  Line("kill", Outcome(::kill(::getppid(), 0) == 0));
  rlimit ParentFiles{};
  Line("prlimit_parent", Outcome(::prlimit(::getppid(), RLIMIT_NOFILE, nullptr, &ParentFiles) == 0));

#if defined(__x86_64__)
  // setxattrat (463), newer than the libseccomp the filter is built with.
  Line("newer_call", Outcome(::syscall(463, AT_FDCWD, Folder.c_str(), 0, nullptr, nullptr, 0) == 0));
#endif

  rlimit Limit{};
  ::getrlimit(RLIMIT_AS, &Limit);
  Line("address_space", Limit.rlim_cur == RLIM_INFINITY ? "unlimited" : std::to_string(Limit.rlim_cur));
  ::getrlimit(RLIMIT_CORE, &Limit);
  Line("core", std::to_string(Limit.rlim_cur));
  Line("no_new_privs", std::to_string(::prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0)));
  Line("seccomp", ProcStatusField("Seccomp"));
  Line("fds", OpenDescriptors());
  char Errors[256] = {};
  Line("stderr", ::readlink("/proc/self/fd/2", Errors, sizeof Errors - 1) > 0 ? Errors : "?");
  return Report;
}

TExtractResult Handle(const std::string& Command, const zelk::TExtractLimits&) {
  const auto Argument = [&](std::string_view Prefix) -> std::optional<std::string> {
    if (Command.rfind(Prefix, 0) != 0) return std::nullopt;
    return Command.substr(Prefix.size());
  };
  if (auto Text = Argument("echo:"))
    return {TExtractStatus::Ok, {}, {{{}, *Text}, {{"inner.zip", "文档.txt"}, "member of " + *Text}}};
  if (auto Size = Argument("big:")) return {TExtractStatus::Ok, {}, {{{}, std::string(std::stoull(*Size), 'x')}}};
  if (Command == "notdoc") return {TExtractStatus::NotADocument, {}, {}};
  if (auto Folder = Argument("probe:")) return {TExtractStatus::Ok, {}, {{{}, Probe(*Folder)}}};
  if (Command == "pid") return {TExtractStatus::Ok, {}, {{{}, std::to_string(::getpid())}}};
  if (auto Size = Argument("grow:")) {
    static std::vector<std::vector<char>> Leaked;
    Leaked.emplace_back(std::stoull(*Size) << 20, '\1');
    return {TExtractStatus::Ok, {}, {{{}, std::to_string(::getpid())}}};
  }
  if (Command == "tell-and-hang") {
    const std::string Line = std::to_string(::getpid()) + "\n";
    if (::write(STDERR_FILENO, Line.data(), Line.size()) < 0) std::_Exit(1);
    for (;;) ::pause();
  }
  if (Command == "hang")
    for (;;) ::pause();
  if (Command == "burn") {
    volatile uint64_t Spin = 0;
    for (;;) Spin = Spin + 1;
  }
  if (Command == "alloc") {
    std::vector<char> Huge(size_t{2} << 30);
    std::memset(Huge.data(), 1, Huge.size());
    return {TExtractStatus::Ok, {}, {{{}, std::string(1, Huge[Huge.size() / 2])}}};
  }
  if (Command == "crash") std::raise(SIGSEGV);
  if (Command == "exit") std::_Exit(0);
  if (Command == "garbage") {
    const char Answer[] = {'A', 0, '\xff', '\xff', '\xff', '\x7f'};
    if (::write(STDOUT_FILENO, Answer, sizeof(Answer)) < 0) std::_Exit(1);
    for (;;) ::pause();
  }
  return {TExtractStatus::Unreadable, "unknown command " + Command, {}};
}

}  // namespace

int main(int Argc, char** Argv) {
  zelk::TSandboxOptions Sandbox;
  for (int I = 1; I < Argc; ++I) {
    const std::string Argument = Argv[I];
    if (Argument == "--landlock-only") Sandbox.Seccomp = false;
    if (Argument == "--refuse")
      return zelk::ServeExtractRequests(STDIN_FILENO, STDOUT_FILENO, "sandbox: refused for the test", Handle);
  }
  return zelk::RunExtractorProgram(Handle, Sandbox);
}
