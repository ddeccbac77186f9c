#pragma once
// Takes away, for the calling thread, capabilities that let root pass over a
// file's permission bits, and gives them back at the end of the scope. Threads
// started inside the scope inherit the reduced set. Linux only.
//
// Active() is false when the capabilities could not be changed; a test then
// cannot make a file unreadable for root and should skip.

#include <initializer_list>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class TWithoutCapabilities {
public:
  explicit TWithoutCapabilities(std::initializer_list<int> Capabilities) {
    if (::syscall(SYS_capget, &FHeader, FSaved) != 0) return;
    __user_cap_data_struct Reduced[2] = {FSaved[0], FSaved[1]};
    for (int Capability : Capabilities) Reduced[0].effective &= ~(1u << Capability);
    FActive = ::syscall(SYS_capset, &FHeader, Reduced) == 0;
  }
  ~TWithoutCapabilities() {
    if (FActive) ::syscall(SYS_capset, &FHeader, FSaved);
  }
  TWithoutCapabilities(const TWithoutCapabilities&) = delete;
  TWithoutCapabilities& operator=(const TWithoutCapabilities&) = delete;

  bool Active() const { return FActive; }

private:
  __user_cap_header_struct FHeader{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct FSaved[2]{};
  bool FActive = false;
};

// Root's reading of any file and folder.
class TWithoutReadOverride : public TWithoutCapabilities {
public:
  TWithoutReadOverride() : TWithoutCapabilities({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {}
};
