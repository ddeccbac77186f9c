#pragma once
// Writing a whole buffer to a POSIX descriptor.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace zelk {

// Writes all of Bytes to Fd, again after a signal or a partial write; false
// when a write fails or writes nothing (a full disk, a closed pipe).
inline bool WriteAll(int Fd, std::string_view Bytes) {
  while (!Bytes.empty()) {
    const ssize_t Written = ::write(Fd, Bytes.data(), Bytes.size());
    if (Written < 0 && errno == EINTR) continue;
    if (Written <= 0) return false;
    Bytes.remove_prefix(static_cast<std::size_t>(Written));
  }
  return true;
}

}  // namespace zelk
