#include "Sandbox.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "SanitizerBuild.h"

namespace zelk {
namespace {

std::string Describe(const char* What, int Error) { return std::string(What) + ": " + std::strerror(Error); }

bool SetLimit(int Resource, rlim_t Value) {
  const rlimit Limit{Value, Value};
  return ::setrlimit(Resource, &Limit) == 0;
}

// Calls that no document reader needs and that would let a subverted reader
// reach beyond its pipes: the network, other programs and processes, the
// kernel's configuration, and every change to the file system.
constexpr const char* DeniedCalls[] = {
    // networking
    "socket", "socketpair", "connect", "bind", "listen", "accept", "accept4", "sendto", "sendmsg", "sendmmsg",
    // starting programs and processes (clone is filtered by its flags below)
    "execve", "execveat", "fork", "vfork",
    // other processes
    "ptrace", "process_vm_readv", "process_vm_writev", "tkill", "pidfd_open", "pidfd_getfd", "pidfd_send_signal",
    "kcmp", "migrate_pages", "move_pages",
    // mounts, namespaces and the kernel
    "mount", "umount2", "pivot_root", "chroot", "unshare", "setns", "move_mount", "open_tree", "fsopen", "fsmount",
    "fspick", "mount_setattr", "kexec_load", "kexec_file_load", "init_module", "finit_module", "delete_module",
    "reboot", "swapon", "swapoff", "acct", "bpf", "perf_event_open", "userfaultfd", "keyctl", "add_key", "request_key",
    "syslog", "quotactl", "sethostname", "setdomainname", "settimeofday", "clock_settime", "clock_adjtime", "adjtimex",
    "iopl", "ioperm", "open_by_handle_at", "name_to_handle_at", "fanotify_init", "io_uring_setup", "io_uring_enter",
    "io_uring_register",
    // changes to the file system
    "creat", "unlink", "unlinkat", "rename", "renameat", "renameat2", "mkdir", "mkdirat", "rmdir", "link", "linkat",
    "symlink", "symlinkat", "chmod", "fchmod", "fchmodat", "fchmodat2", "chown", "fchown", "lchown", "fchownat",
    "truncate", "mknod", "mknodat", "utime", "utimes", "utimensat", "futimesat", "setxattr", "lsetxattr", "fsetxattr",
    "removexattr", "lremovexattr", "fremovexattr"};

// Calls whose arguments cannot be inspected (they point to structures): they
// answer "not implemented", and the C library falls back to the plain call
// that the filter does inspect (clone3 to clone, openat2 is never needed).
constexpr const char* UnimplementedCalls[] = {"clone3", "openat2"};

// Above every call number the kernel has today.
constexpr int MaxCallNumber = 1024;

struct TFreeDeleter {
  void operator()(char* Text) const { std::free(Text); }
};

struct TFilterDeleter {
  void operator()(void* Filter) const { seccomp_release(Filter); }
};

// A comparison of argument Arg of a call, as SCMP_A0 to SCMP_A5 make one
// (whose compound literals are not C++).
scmp_arg_cmp Compare(unsigned Arg, scmp_compare Op, scmp_datum_t A, scmp_datum_t B = 0) {
  return scmp_arg_cmp{Arg, Op, A, B};
}

std::string ApplySeccomp() {
  std::unique_ptr<void, TFilterDeleter> Filter(seccomp_init(SCMP_ACT_ALLOW));
  if (!Filter) return "seccomp: cannot create a filter";
  void* const F = Filter.get();
  const uint32_t Deny = SCMP_ACT_ERRNO(EPERM);
  if (int Error = seccomp_attr_set(F, SCMP_FLTATR_CTL_TSYNC, 1); Error != 0) return Describe("seccomp tsync", -Error);

  const auto Add = [&](const char* Name, uint32_t Action, std::initializer_list<scmp_arg_cmp> Args) -> std::string {
    const int Call = seccomp_syscall_resolve_name(Name);
    if (Call == __NR_SCMP_ERROR) return {};  // not a call of this architecture
    const int Error = seccomp_rule_add_array(F, Action, Call, static_cast<unsigned>(Args.size()), Args.begin());
    return Error == 0 ? std::string() : Describe((std::string("seccomp rule for ") + Name).c_str(), -Error);
  };

  std::string Failure;
  for (const char* Name : DeniedCalls)
    if (Failure.empty()) Failure = Add(Name, Deny, {});
  for (const char* Name : UnimplementedCalls)
    if (Failure.empty()) Failure = Add(Name, SCMP_ACT_ERRNO(ENOSYS), {});
  // Threads are clones with CLONE_THREAD; any other clone is a new process.
  if (Failure.empty()) Failure = Add("clone", Deny, {Compare(0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)});
  // Opening for writing, creating or truncating, each flag its own rule (the
  // comparisons of one rule must all hold).
  for (const int Flag : {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC}) {
    const auto Mask = static_cast<scmp_datum_t>(Flag);
    if (Failure.empty()) Failure = Add("open", Deny, {Compare(1, SCMP_CMP_MASKED_EQ, Mask, Mask)});
    if (Failure.empty()) Failure = Add("openat", Deny, {Compare(2, SCMP_CMP_MASKED_EQ, Mask, Mask)});
  }
  // Signals only to this process (abort() signals itself).
  const auto Self = static_cast<scmp_datum_t>(::getpid());
  for (const char* Name : {"kill", "tgkill", "rt_sigqueueinfo", "rt_tgsigqueueinfo"})
    if (Failure.empty()) Failure = Add(Name, Deny, {Compare(0, SCMP_CMP_NE, Self)});
  // Limits, scheduling and priorities only of this process (0: the caller),
  // so that the search's own cannot be lowered.
  for (const char* Name : {"prlimit64", "sched_setaffinity", "sched_setscheduler", "sched_setparam", "sched_setattr"})
    if (Failure.empty()) Failure = Add(Name, Deny, {Compare(0, SCMP_CMP_NE, 0)});
  for (const char* Name : {"setpriority", "ioprio_set"})
    if (Failure.empty()) Failure = Add(Name, Deny, {Compare(1, SCMP_CMP_NE, 0)});
  // Calls newer than this libseccomp (setxattrat, for one) are "not
  // implemented": the filter cannot tell what they would do.
  for (int Call = 0; Call < MaxCallNumber && Failure.empty(); ++Call) {
    std::unique_ptr<char, TFreeDeleter> Name(seccomp_syscall_resolve_num_arch(SCMP_ARCH_NATIVE, Call));
    if (Name) continue;
    if (const int Error = seccomp_rule_add(F, SCMP_ACT_ERRNO(ENOSYS), Call, 0); Error != 0)
      Failure = Describe(("seccomp rule for call " + std::to_string(Call)).c_str(), -Error);
  }
  if (!Failure.empty()) return Failure;
  if (int Error = seccomp_load(F); Error != 0) return Describe("seccomp", -Error);
  return {};
}

// Landlock's rights over the file system that change it or run programs; a
// ruleset that handles them and grants them nowhere makes everything
// read-only. Newer rights are added as the kernel's version has them.
constexpr uint64_t LandlockTruncate = 1ULL << 14;      // version 3
constexpr uint64_t LandlockNetBindTcp = 1ULL << 0;     // version 4
constexpr uint64_t LandlockNetConnectTcp = 1ULL << 1;  // version 4

struct TLandlockRuleset {  // struct landlock_ruleset_attr up to version 4
  uint64_t HandledAccessFs = 0;
  uint64_t HandledAccessNet = 0;
};

// Answers true when applied, false when the kernel has no Landlock; a
// failure after that is in Failure.
bool ApplyLandlock(std::string& Failure) {
  const long Version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  if (Version < 1) return false;  // not built in, or turned off
  TLandlockRuleset Ruleset;
  Ruleset.HandledAccessFs = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                            LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                            LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK |
                            LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
  if (Version >= 2) Ruleset.HandledAccessFs |= LANDLOCK_ACCESS_FS_REFER;
  if (Version >= 3) Ruleset.HandledAccessFs |= LandlockTruncate;
  size_t Size = sizeof(Ruleset.HandledAccessFs);
  if (Version >= 4) {
    Ruleset.HandledAccessNet = LandlockNetBindTcp | LandlockNetConnectTcp;
    Size = sizeof(Ruleset);
  }
  const long Fd = ::syscall(SYS_landlock_create_ruleset, &Ruleset, Size, 0);
  if (Fd < 0) {
    Failure = Describe("landlock ruleset", errno);
    return false;
  }
  const bool Applied = ::syscall(SYS_landlock_restrict_self, static_cast<int>(Fd), 0) == 0;
  if (!Applied) Failure = Describe("landlock", errno);
  ::close(static_cast<int>(Fd));
  return Applied;
}

}  // namespace

TSandboxResult EnterSandbox(const TSandboxOptions& Options) {
  TSandboxResult Result;
  const auto Fail = [&](std::string Why) {
    if (Result.Failure.empty()) Result.Failure = std::move(Why);
  };
  if (!SetLimit(RLIMIT_CORE, 0)) Fail(Describe("core file limit", errno));
  if (!UnderSanitizer && Options.AddressSpace != 0) {
    Result.AddressSpaceLimited = SetLimit(RLIMIT_AS, Options.AddressSpace);
    if (!Result.AddressSpaceLimited) Fail(Describe("address-space limit", errno));
  }
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    Fail(Describe("no new privileges", errno));
    return Result;  // neither filter can be entered without it
  }
  if (Options.Landlock) {
    std::string Failure;
    Result.LandlockApplied = ApplyLandlock(Failure);
    if (!Failure.empty()) Fail(Failure);
  }
  if (Options.Seccomp) {
    std::string Failure = ApplySeccomp();
    Result.SeccompApplied = Failure.empty();
    if (!Failure.empty()) Fail(Failure);
  }
  return Result;
}

}  // namespace zelk
