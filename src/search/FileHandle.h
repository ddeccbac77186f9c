#pragma once
// An open file descriptor, closed on every way out.

#include <unistd.h>

namespace zelk {

class TFileHandle {
public:
  explicit TFileHandle(int Fd) : FFd(Fd) {}
  ~TFileHandle() {
    if (FFd >= 0) close(FFd);
  }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  int Fd() const { return FFd; }

private:
  int FFd;
};

}  // namespace zelk
