#pragma once
// The confinement of the extractor program, entered once at its start,
// before it reads a byte of any document, and kept for the rest of its life.
//
// Linux: no core files; an address-space limit (not in sanitizer builds,
// whose shadow memory already takes terabytes of address space); no new
// privileges; a seccomp filter (libseccomp) that answers EPERM to networking,
// program starts (execve, fork, vfork, clone of a process; threads stay
// allowed), signals, limits and priorities of other processes, ptrace, mounts
// and namespaces, kernel modules, io_uring, and every call that creates,
// changes or removes a file or opens one for writing, and ENOSYS to calls
// newer than libseccomp knows; and Landlock, where the kernel has it, making
// the whole file system read-only once more (and TCP refused, from its
// version 4). Descriptors already open (the pipes to the search) stay usable.
// Windows: not built (the extractor program is Linux only).
//
// Threads: call before any thread is started (the filter is synchronised to
// every thread, Landlock binds the caller and the threads it starts later).

#include <cstdint>
#include <string>

namespace zelk {

struct TSandboxOptions {
  uint64_t AddressSpace = uint64_t{512} << 20;  // bytes
  bool Seccomp = true;
  bool Landlock = true;
};

struct TSandboxResult {
  std::string Failure;  // empty when every rule asked for took effect
  bool AddressSpaceLimited = false;
  bool SeccompApplied = false;
  bool LandlockApplied = false;  // false also where the kernel has no Landlock
};

TSandboxResult EnterSandbox(const TSandboxOptions& Options = {});

}  // namespace zelk
