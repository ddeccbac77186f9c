#pragma once
// Bytes in memory behind the calls the content readers make on an open file
// (platform/ContentFile.h: Read, ReadAt, Seek, Size, Error), so that a buffer
// is searched exactly as a regular file holding those bytes would be: the
// text of a document, or a member of an archive, taken out by an extractor.
//
// Threads: one object per reader. Does not own the bytes, which must outlive it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zelk {

class TMemoryContent {
public:
  explicit TMemoryContent(std::string_view Bytes) : FBytes(Bytes) {}

  uint64_t Size() const { return FBytes.size(); }
  // Never fails: there is nothing to say.
  const std::string& Error() const { return FError; }
  int64_t Read(void* Buffer, size_t Count) {
    const int64_t Got = ReadAt(Buffer, Count, FPos);
    FPos += static_cast<size_t>(Got);
    return Got;
  }
  int64_t ReadAt(void* Buffer, size_t Count, uint64_t Offset) const {
    if (Offset >= FBytes.size()) return 0;
    const size_t N = std::min<uint64_t>(Count, FBytes.size() - Offset);
    std::memcpy(Buffer, FBytes.data() + Offset, N);
    return static_cast<int64_t>(N);
  }
  bool Seek(uint64_t Offset) {
    FPos = static_cast<size_t>(std::min<uint64_t>(Offset, FBytes.size()));
    return true;
  }

private:
  std::string_view FBytes;
  size_t FPos = 0;
  std::string FError;
};

}  // namespace zelk
