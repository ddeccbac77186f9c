#pragma once
// The enumeration record of one directory entry: attribute bits, the three
// time stamps, the size in two 32-bit halves and the name, as Windows'
// WIN32_FIND_DATAA carries them.

#include <cstdint>
#include <string>

#include "FileTime.h"

namespace zelk {

struct TFindData {
  uint32_t dwFileAttributes = 0;
  FILETIME ftCreationTime = 0;  // birth time where known, else last write time
  FILETIME ftLastAccessTime = 0;
  FILETIME ftLastWriteTime = 0;
  uint32_t nFileSizeHigh = 0;
  uint32_t nFileSizeLow = 0;
  std::string cFileName;  // bytes as the file system holds them: maybe not valid text

  int64_t Size() const { return static_cast<int64_t>((uint64_t{nFileSizeHigh} << 32) | nFileSizeLow); }
  void SetSize(int64_t Value) {
    nFileSizeHigh = static_cast<uint32_t>(static_cast<uint64_t>(Value) >> 32);
    nFileSizeLow = static_cast<uint32_t>(static_cast<uint64_t>(Value));
  }
};

}  // namespace zelk
