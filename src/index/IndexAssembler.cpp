/*
 * Adds folder entries to a TNameIndex in the order the caller hands over folders, while the
 * examination of listed entries runs on a thread pool. Each listed folder is split into batches
 * that are queued both in FJobs, which workers take from, and in FWaiting, which keeps the
 * caller's order. AppendReady moves done batches from the front of FWaiting into the index on the
 * caller's thread. Kept folders copy entries from an older index and are done at once. A worker's
 * exception is stored and rethrown on the caller's next AppendReady or Finish, and Finish must be
 * called to drain the queue.
 */
#include "IndexAssembler.h"

#include <algorithm>
#include <utility>

#include "platform/EntryFacts.h"

namespace zelk {
namespace {

// A folder's entries are examined in batches of at most this many, so that a
// large folder spreads over the pool.
constexpr size_t BatchEntries = 256;
// A folder of at most this many entries is examined on the caller's thread
// while every thread of the pool has a batch waiting: handing it over (a
// duplicate of its descriptor, a wake-up) would cost about as much as its
// statx calls, and the pool gains nothing from more work.
constexpr size_t InlineEntries = 32;
// Bounds on what is queued but not yet appended: past either bound, the adding call waits on the
// front batch, so memory stays bounded when workers fall behind.
constexpr size_t MaxWaitingEntries = 64 * 1024;
constexpr size_t MaxWaitingBatches = 128;

}  // namespace

struct TIndexAssembler::TBatch {
  uint32_t Folder = NoFolder;
  // Listed entries.
  std::shared_ptr<const TFolderHandle> Source;
  uint32_t FolderBits = 0;
  std::vector<TDirEntry> Entries;
  std::vector<TEntryFacts> Facts;
  std::vector<bool> Gone;
  // Kept entries.
  const TNameIndex* Old = nullptr;
  std::vector<uint32_t> OldEntries;

  // The amount FWaitingEntries was raised by, so that it is lowered by the same amount when the
  // batch is appended.
  size_t Count = 0;  // entries handed over
  // Set under FLock by a worker, or before queueing when the batch was examined on the caller's
  // thread.
  bool Done = false;
};

TIndexAssembler::TIndexAssembler(TNameIndex& Index, unsigned Threads, TIndexProgress* Progress)
    : FIndex(Index), FProgress(Progress) {
  // 0 means one thread per hardware thread; with a single thread, no pool starts and AddListed
  // examines everything on the caller's thread.
  if (Threads == 0) Threads = std::max(1u, std::thread::hardware_concurrency());
  if (Threads <= 1) return;
  FPool.reserve(Threads);
  for (unsigned I = 0; I < Threads; ++I) FPool.emplace_back([this] { Work(); });
}

TIndexAssembler::~TIndexAssembler() {
  {
    std::lock_guard Guard(FLock);
    // A worker returns only once FJobs is empty, so jobs still queued are examined before the
    // join.
    FEnding = true;
  }
  FWorkReady.notify_all();
  for (std::thread& Thread : FPool) Thread.join();
}

void TIndexAssembler::AddListed(uint32_t Folder, const TFolderHandle& Source, uint32_t FolderBits,
                                std::vector<TDirEntry> Entries) {
  CountFolder(true);
  // Without a pool, the folder is examined and appended at once.
  if (FPool.empty()) {
    TBatch Batch;
    Batch.Folder = Folder;
    Batch.FolderBits = FolderBits;
    Batch.Entries = std::move(Entries);
    Examine(Batch, Source);
    Append(Batch);
    return;
  }
  // An empty listing is counted but queues no batch.
  if (Entries.empty()) return;
  if (Entries.size() <= InlineEntries && PoolBusy()) {
    auto Batch = std::make_unique<TBatch>();
    Batch->Folder = Folder;
    Batch->FolderBits = FolderBits;
    Batch->Entries = std::move(Entries);
    Batch->Count = Batch->Entries.size();
    // Examined here, yet still queued behind earlier batches, so its entries are not appended
    // ahead of theirs.
    Examine(*Batch, Source);
    Batch->Done = true;
    FWaitingEntries += Batch->Count;
    FWaiting.push_back(std::move(Batch));
    AppendReady(false);
    while (FWaitingEntries > MaxWaitingEntries || FWaiting.size() > MaxWaitingBatches) AppendReady(true);
    return;
  }
  // The caller may close Source at once: the batches hold a duplicate.
  auto Shared = std::make_shared<const TFolderHandle>(Source.Duplicate());
  for (size_t Start = 0; Start < Entries.size(); Start += BatchEntries) {
    auto Batch = std::make_unique<TBatch>();
    Batch->Folder = Folder;
    Batch->Source = Shared;
    Batch->FolderBits = FolderBits;
    // For example, 600 entries make batches of 256, 256 and 88.
    const size_t End = std::min(Entries.size(), Start + BatchEntries);
    Batch->Entries.assign(std::make_move_iterator(Entries.begin() + static_cast<std::ptrdiff_t>(Start)),
                          std::make_move_iterator(Entries.begin() + static_cast<std::ptrdiff_t>(End)));
    Batch->Count = Batch->Entries.size();
    Enqueue(std::move(Batch));
  }
}

void TIndexAssembler::AddKept(uint32_t Folder, const TNameIndex& Old, std::vector<uint32_t> OldEntries) {
  CountFolder(false);
  auto Batch = std::make_unique<TBatch>();
  Batch->Folder = Folder;
  Batch->Old = &Old;
  Batch->OldEntries = std::move(OldEntries);
  Batch->Count = Batch->OldEntries.size();
  Batch->Done = true;
  // With nothing waiting, appending at once keeps the order; otherwise the batch goes behind the
  // waiting ones.
  if (FWaiting.empty()) {
    Append(*Batch);
    return;
  }
  FWaitingEntries += Batch->Count;
  FWaiting.push_back(std::move(Batch));
  AppendReady(false);
}

void TIndexAssembler::Enqueue(std::unique_ptr<TBatch> Batch) {
  FWaitingEntries += Batch->Count;
  {
    std::lock_guard Guard(FLock);
    // FWaiting owns the batch; FJobs holds only a raw pointer that a worker takes.
    FJobs.push_back(Batch.get());
    FWaiting.push_back(std::move(Batch));
  }
  FWorkReady.notify_one();
  AppendReady(false);
  while (FWaitingEntries > MaxWaitingEntries || FWaiting.size() > MaxWaitingBatches) AppendReady(true);
}

bool TIndexAssembler::PoolBusy() {
  std::lock_guard Guard(FLock);
  // Counts only batches not yet taken: true when as many of them wait as there are workers.
  return FJobs.size() >= FPool.size();
}

void TIndexAssembler::Finish() {
  while (!FWaiting.empty()) AppendReady(true);
  std::lock_guard Guard(FLock);
  if (FFailure) std::rethrow_exception(std::exchange(FFailure, nullptr));
}

// Appends the batches at the front that are done; with WaitForFront, waits
// until the first one is.
void TIndexAssembler::AppendReady(bool WaitForFront) {
  std::vector<std::unique_ptr<TBatch>> Ready;
  {
    std::unique_lock Guard(FLock);
    // A failure ends the wait even when the front is not done; exchanging clears FFailure, so each
    // failure is thrown once.
    if (WaitForFront && !FWaiting.empty()) FBatchDone.wait(Guard, [&] { return FWaiting.front()->Done || FFailure; });
    if (FFailure) std::rethrow_exception(std::exchange(FFailure, nullptr));
    while (!FWaiting.empty() && FWaiting.front()->Done) {
      Ready.push_back(std::move(FWaiting.front()));
      FWaiting.pop_front();
    }
  }
  // Appending happens outside the lock, so workers can keep finishing batches meanwhile.
  for (auto& Batch : Ready) {
    FWaitingEntries -= Batch->Count;
    Append(*Batch);
  }
}

void TIndexAssembler::Append(TBatch& Batch) {
  size_t Added = 0;
  // A kept batch copies each old entry and moves it under the new folder number.
  if (Batch.Old != nullptr) {
    for (const uint32_t Id : Batch.OldEntries) {
      TIndexEntry Entry = Batch.Old->Entry(Id);
      Entry.Folder = Batch.Folder;
      FIndex.AddEntry(Entry);
    }
    Added = Batch.OldEntries.size();
  } else {
    for (size_t I = 0; I < Batch.Facts.size(); ++I) {
      // Entries that vanished between listing and examination are left out; other examination
      // errors still add the entry.
      if (Batch.Gone[I]) continue;
      FIndex.AddEntry(IndexEntryOf(Batch.Folder, Batch.Facts[I].Data));
      ++Added;
    }
  }
  if (FProgress != nullptr) FProgress->Entries.fetch_add(Added, std::memory_order_relaxed);
}

void TIndexAssembler::Examine(TBatch& Batch, const TFolderHandle& Source) {
  Batch.Facts.resize(Batch.Entries.size());
  Batch.Gone.assign(Batch.Entries.size(), false);
  for (size_t I = 0; I < Batch.Entries.size(); ++I) {
    TDirEntry& Entry = Batch.Entries[I];
    // Entries whose stat already succeeded during listing reuse its data without another call.
    if (Entry.StatDone() && !Entry.StatFailed()) {
      Batch.Facts[I].Data = Entry.FindData();
      continue;
    }
    const int Error = ExamineEntryAt(Source, Batch.FolderBits, Entry, Batch.Facts[I]);
    Batch.Gone[I] = Error != 0 && EntryIsGone(Error);
  }
  // Frees the listing; from here on, Append reads only Facts and Gone.
  Batch.Entries = {};
}

void TIndexAssembler::Work() {
  while (true) {
    TBatch* Batch = nullptr;
    {
      std::unique_lock Guard(FLock);
      FWorkReady.wait(Guard, [&] { return FEnding || !FJobs.empty(); });
      // Reached only with FEnding set, since the wait otherwise returns only with a job.
      if (FJobs.empty()) return;  // ending
      Batch = FJobs.front();
      FJobs.pop_front();
    }
    std::exception_ptr Failure;
    // The exception is caught so the worker goes on; the batch is still marked done so the
    // caller's wait ends, and only the first failure is kept.
    try {
      Examine(*Batch, *Batch->Source);
    } catch (...) {
      Failure = std::current_exception();
    }
    {
      std::lock_guard Guard(FLock);
      Batch->Done = true;
      if (Failure && !FFailure) FFailure = Failure;
    }
    // Only the adding calls, on the caller's thread, wait on FBatchDone, so one wake-up is enough.
    FBatchDone.notify_one();
  }
}

void TIndexAssembler::CountFolder(bool Listed) {
  if (FProgress == nullptr) return;
  (Listed ? FProgress->Listings : FProgress->KeptFolders).fetch_add(1, std::memory_order_relaxed);
  // A ProgressInterval of 0 counts as 1; with 100, OnProgress runs at the 100th, 200th and every
  // later hundredth folder, listed and kept alike.
  if (FProgress->OnProgress && ++FFolders % std::max<uint64_t>(1, FProgress->ProgressInterval) == 0)
    FProgress->OnProgress(*FProgress);
}

}  // namespace zelk
