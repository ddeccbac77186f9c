#pragma once
// A whole file mapped read-only into memory: its bytes are read from the page
// cache only where they are touched, so a large file costs memory only for
// the pages a reader looks at.
//
// Open maps the regular file at Path (an empty file maps to no bytes). The
// mapping is private and read-only; the bytes stay valid until the object is
// closed, moved from or destroyed. A file that another process truncates
// while it is mapped would make touching its lost pages fault: map only files
// that are replaced by renaming, never rewritten in place (WholeFile.h).
// On Windows the file is opened with FILE_SHARE_READ | FILE_SHARE_DELETE;
// while it is mapped, replacing it by rename may fail there.
//
// Threads: Bytes() may be read from any number of threads at once; opening
// and closing need exclusive access.

#include <cstddef>
#include <string>
#include <string_view>

#include "WholeFile.h"

namespace zelk {

class TMappedFile {
public:
  TMappedFile() = default;
  TMappedFile(TMappedFile&& Other) noexcept;
  TMappedFile& operator=(TMappedFile&& Other) noexcept;
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;
  ~TMappedFile() { Close(); }

  // NotFound when nothing is at Path; Failed (with the step and the system's
  // words) when it is no regular file or cannot be opened or mapped.
  TWholeFileStatus Open(const std::string& Path);
  void Close();

  std::string_view Bytes() const { return {static_cast<const char*>(FData), FSize}; }

private:
  const void* FData = nullptr;
  size_t FSize = 0;
};

}  // namespace zelk
