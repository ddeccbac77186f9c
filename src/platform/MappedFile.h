#pragma once
// Read-only memory mapping of a part of a regular file, and a guard for
// reading it: when the file shrinks while it is mapped, touching the lost
// pages raises SIGBUS; inside RunGuarded that ends the run instead of the
// process. POSIX only: on Windows nothing is ever mapped (IsMapped() is
// false), so callers read the file instead.

#include <cstddef>
#include <cstdint>

namespace zelk {

class TMappedFile {
public:
  // Maps Size bytes from Offset (a multiple of PageSize()) of the open file
  // Fd (not owned; may be closed afterwards). IsMapped() is false when the
  // mapping failed or Size is 0.
  TMappedFile(int Fd, uint64_t Offset, size_t Size);
  ~TMappedFile();
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  bool IsMapped() const { return FData != nullptr; }
  const uint8_t* Data() const { return FData; }
  size_t Size() const { return FSize; }

  static size_t PageSize();

private:
  const uint8_t* FData = nullptr;
  size_t FSize = 0;
};

enum class TGuardedResult { False, True, BusError };

// Runs Body(Context) so that a SIGBUS raised in this thread while it runs
// ends it with BusError. Body and whatever it calls while touching mapped
// memory must hold no objects with destructors: the run is left with
// siglongjmp. An exception thrown by Body passes through. Other SIGBUS
// signals go to the handler that was there before.
TGuardedResult RunGuarded(bool (*Body)(void*), void* Context);

}  // namespace zelk
