#include "MappedFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace zelk {
namespace {

// Read by the signal handler of the faulting thread itself (SIGBUS from a
// fault is delivered to the thread that touched the page).
thread_local sigjmp_buf* GGuardJump = nullptr;
struct sigaction GPreviousBusAction {};
std::once_flag GInstallOnce;

void OnBusError(int Signal, siginfo_t* Info, void* Context) {
  if (sigjmp_buf* Jump = GGuardJump) siglongjmp(*Jump, 1);
  // Not raised inside a guarded run: behave as if we were not here.
  if (GPreviousBusAction.sa_flags & SA_SIGINFO) {
    if (GPreviousBusAction.sa_sigaction != nullptr) GPreviousBusAction.sa_sigaction(Signal, Info, Context);
    return;
  }
  if (GPreviousBusAction.sa_handler != SIG_DFL && GPreviousBusAction.sa_handler != SIG_IGN) {
    GPreviousBusAction.sa_handler(Signal);
    return;
  }
  std::signal(SIGBUS, SIG_DFL);
  std::raise(SIGBUS);
}

void InstallHandler() {
  struct sigaction Action {};
  Action.sa_sigaction = OnBusError;
  Action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&Action.sa_mask);
  sigaction(SIGBUS, &Action, &GPreviousBusAction);
}

}  // namespace

size_t TMappedFile::PageSize() {
  static const size_t Size = [] {
    const long Page = sysconf(_SC_PAGESIZE);
    return Page > 0 ? static_cast<size_t>(Page) : size_t{4096};
  }();
  return Size;
}

TMappedFile::TMappedFile(int Fd, uint64_t Offset, size_t Size) {
  if (Size == 0) return;
  void* Address = mmap(nullptr, Size, PROT_READ, MAP_PRIVATE, Fd, static_cast<off_t>(Offset));
  if (Address == MAP_FAILED) return;
  madvise(Address, Size, MADV_SEQUENTIAL);
  FData = static_cast<const uint8_t*>(Address);
  FSize = Size;
}

TMappedFile::~TMappedFile() {
  if (FData != nullptr) munmap(const_cast<uint8_t*>(FData), FSize);
}

TGuardedResult RunGuarded(bool (*Body)(void*), void* Context) {
  std::call_once(GInstallOnce, InstallHandler);
  sigjmp_buf Jump;
  sigjmp_buf* const Outer = GGuardJump;
  if (sigsetjmp(Jump, 1) != 0) {
    GGuardJump = Outer;
    return TGuardedResult::BusError;
  }
  GGuardJump = &Jump;
  bool Result = false;
  try {
    Result = Body(Context);
  } catch (...) {
    // Never leave a jump into a frame that is gone.
    GGuardJump = Outer;
    throw;
  }
  GGuardJump = Outer;
  return Result ? TGuardedResult::True : TGuardedResult::False;
}

}  // namespace zelk
