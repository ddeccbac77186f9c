#pragma once
// What building or refreshing a name index takes (the roots, the threads) and
// what it tells while it runs (TIndexProgress).

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zelk {

struct TIndexBuildOptions {
  // The folders to index, each an indexed root: made absolute and normalised
  // (AbsoluteFolderPath), repeats dropped. A refresh with no roots refreshes
  // every root of the old index.
  std::vector<std::string> Roots;
  // Threads that read the entries' details beside the walking thread; 0: one
  // per processor; 1: everything on the calling thread.
  unsigned Threads = 0;
};

// Counters of a running build or refresh, and the way to stop it. The build
// updates the counters on its threads; any thread may read them and set
// StopRequested. OnProgress, when set, is called on the building thread
// every ProgressInterval folders and once at the end.
struct TIndexProgress {
  std::atomic<uint64_t> Listings{0};           // folders whose listing was read
  std::atomic<uint64_t> KeptFolders{0};        // unchanged folders whose entries were kept without a listing
  std::atomic<uint64_t> Entries{0};            // entries put into the new index
  std::atomic<uint64_t> UnreadableFolders{0};  // folders that could not be read (wholly or in part)
  // Set from any thread: the build ends soon. Roots it did not finish keep no
  // LastComplete (FirstFileTime) and lack entries; the caller should keep its
  // old index instead.
  std::atomic<bool> StopRequested{false};

  std::function<void(const TIndexProgress&)> OnProgress;
  uint64_t ProgressInterval = 1000;
};

}  // namespace zelk
