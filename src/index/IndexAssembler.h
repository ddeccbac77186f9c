#pragma once
// TIndexAssembler: appends folders' entries to a TNameIndex in the order they
// are handed over, while their details are read on a small pool of threads.
//
// The caller adds the folders to the index itself (on its thread) and hands
// over each folder's entries once, in walk order:
//   AddListed  the entries of a fresh listing: each is examined afresh (one
//              statx, ExamineEntryAt) on the pool, unless its record is
//              already complete (TDirEntry::StatDone); one that vanished
//              meanwhile is left out, one that cannot be examined otherwise
//              keeps what the listing told (type, hidden) with zero details;
//   AddKept    entries copied from an old index with their recorded details.
// The index receives them strictly in that order, each folder's in listing
// order, so entry ids follow the walk whatever the number of threads. Batches
// done at the front are appended on the caller's thread as it hands over more;
// Finish waits for the rest. At most MaxWaitingEntries entries and
// MaxWaitingBatches batches (each holding a duplicate of its folder's
// descriptor) wait at once; the caller then waits for the front batch.
//
// A small folder is examined on the caller's thread instead while the pool
// has work waiting for every thread.
//
// Threads: AddListed, AddKept and Finish on one thread (the caller's); the
// pool's threads only examine the entries of the batches they take. An
// exception on the pool is passed on to the caller by the next call.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "IndexBuildOptions.h"
#include "NameIndex.h"
#include "platform/DirectoryReader.h"

namespace zelk {

class TIndexAssembler {
public:
  // Threads as in TIndexBuildOptions (0: one per processor; 1: no pool).
  // Progress may be null.
  TIndexAssembler(TNameIndex& Index, unsigned Threads, TIndexProgress* Progress);
  ~TIndexAssembler();
  TIndexAssembler(const TIndexAssembler&) = delete;
  TIndexAssembler& operator=(const TIndexAssembler&) = delete;

  // The entries of the existing folder Folder, listed from the open folder
  // Source whose FolderAttributes are FolderBits. Counts one listing.
  void AddListed(uint32_t Folder, const TFolderHandle& Source, uint32_t FolderBits, std::vector<TDirEntry> Entries);
  // The entries OldEntries of Old, now of the folder Folder. Old must outlive
  // Finish. Counts one kept folder.
  void AddKept(uint32_t Folder, const TNameIndex& Old, std::vector<uint32_t> OldEntries);
  // Waits for every batch and appends it.
  void Finish();

  TIndexProgress* Progress() const { return FProgress; }
  bool StopRequested() const {
    return FProgress != nullptr && FProgress->StopRequested.load(std::memory_order_relaxed);
  }

private:
  struct TBatch;

  void Enqueue(std::unique_ptr<TBatch> Batch);
  // Whether every thread of the pool has a batch waiting for it.
  bool PoolBusy();
  void AppendReady(bool WaitForFront);
  void Append(TBatch& Batch);
  void Work();
  static void Examine(TBatch& Batch, const TFolderHandle& Source);
  void CountFolder(bool Listed);

  TNameIndex& FIndex;
  TIndexProgress* FProgress;
  uint64_t FFolders = 0;  // handed over, for OnProgress

  std::mutex FLock;
  std::condition_variable FWorkReady;  // a batch to examine, or the end
  std::condition_variable FBatchDone;  // a batch was examined
  std::deque<TBatch*> FJobs;           // batches not yet taken by the pool
  bool FEnding = false;
  std::exception_ptr FFailure;
  // Caller's thread only; a batch's Done flag is guarded by FLock.
  std::deque<std::unique_ptr<TBatch>> FWaiting;
  size_t FWaitingEntries = 0;
  std::vector<std::thread> FPool;  // last: joined before the batches go
};

}  // namespace zelk
