#pragma once
// The record of one directory entry: attribute bits, the three time stamps,
// the size and the name.

#include <cstdint>
#include <string>

#include "FileTime.h"

namespace zelk {

struct TFindData {
  uint32_t Attributes = 0;     // FILE_ATTRIBUTE_* bits (FileAttributes.h)
  TFileTime CreationTime = FirstFileTime;  // birth time where known, else last write time
  TFileTime LastAccessTime = FirstFileTime;
  TFileTime LastWriteTime = FirstFileTime;
  int64_t Size = 0;  // bytes
  std::string Name;  // bytes as the file system holds them: maybe not valid text
};

}  // namespace zelk
