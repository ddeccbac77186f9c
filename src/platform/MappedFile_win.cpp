#include "MappedFile.h"

// Windows reads every file through its stream: a mapped file that shrinks
// raises an exception that only structured exception handling could catch,
// which this compiler lacks. TMappedFile therefore never maps here.

namespace zelk {

size_t TMappedFile::PageSize() { return 4096; }

TMappedFile::TMappedFile(int /*Fd*/, uint64_t /*Offset*/, size_t /*Size*/) {}

TMappedFile::~TMappedFile() = default;

TGuardedResult RunGuarded(bool (*Body)(void*), void* Context) {
  return Body(Context) ? TGuardedResult::True : TGuardedResult::False;
}

}  // namespace zelk
