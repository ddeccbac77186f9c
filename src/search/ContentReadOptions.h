#pragma once
// How file content is read for a search: sizes that change speed and memory,
// never an answer. The criteria carry one (TContentCriteria::ReadOptions) and
// hand it to the matchers with each search, so a test or a benchmark sets it
// on its own criteria and no search sees another's.

#include <cstddef>

namespace zelk {

inline constexpr size_t DefaultContentBlockSize = 0xF000;
inline constexpr size_t DefaultContentReadWindow = size_t{1} << 20;

struct TContentReadOptions {
  // Bytes the matchers take at a time (at least one; a stream is read in
  // blocks of this size). The abort test is asked between blocks.
  size_t BlockSize = DefaultContentBlockSize;
  // A file is read window by window (at least 4 bytes, rounded up to whole
  // UTF-16 units) into a buffer each thread keeps, which holds a window and
  // the bytes an occurrence may straddle.
  size_t ReadWindow = DefaultContentReadWindow;

  bool operator==(const TContentReadOptions&) const = default;
};

}  // namespace zelk
