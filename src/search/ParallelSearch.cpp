#include "ParallelSearch.h"

#include <algorithm>

namespace zelk {
namespace {

// Entries a chunk holds at most: enough to make a hand-over worth its cost,
// few enough to spread a folder over the threads.
constexpr std::size_t ChunkSize = 64;
// Entries and reports that may wait for delivery, per thread.
constexpr std::size_t WindowPerThread = 2048;

}  // namespace

struct TParallelSearch::TItem {
  enum class TKind : uint8_t { Progress, Folder, Error, Entries };
  TKind Kind = TKind::Progress;
  uint16_t Level = 0;
  uint64_t FolderId = 0;
  int Error = 0;
  std::shared_ptr<const std::string> Folder;
  std::size_t Weight = 1;
  // Entries: copies that use Handle, a descriptor of their own on the folder.
  std::shared_ptr<TFolderHandle> Handle;
  std::vector<TDirEntry> Candidates;
  std::vector<TFileDetails> Matches;  // the accepted ones, in order
  // Entries that could not be read, each delivered after the matches that
  // came before it (Before: their number).
  struct TFailure {
    std::size_t Before;
    std::string Name;
    std::string Why;
  };
  std::vector<TFailure> Failures;
  std::exception_ptr Failure;
  std::atomic<bool> Taken{false};
  bool Done = false;  // guarded by FMutex
};

TParallelSearch::TParallelSearch(TZelkFindFile& Owner, unsigned Threads)
    : FOwner(Owner), FThreads(std::max(Threads, 2u)), FWindow(WindowPerThread * FThreads) {}

TParallelSearch::~TParallelSearch() { StopAll(); }

bool TParallelSearch::Stopping() const { return FStop || FOwner.Aborted(); }

void TParallelSearch::Wake() {
  std::lock_guard Guard(FMutex);
  FChanged.notify_all();
}

void TParallelSearch::StopAll() {
  {
    std::lock_guard Guard(FMutex);
    FStop = true;
    FOwner.FStopWalk = true;
    FChanged.notify_all();
  }
  for (std::thread& Thread : FThreadsRunning)
    if (Thread.joinable()) Thread.join();
  FThreadsRunning.clear();
  FOwner.FStopWalk = false;
}

void TParallelSearch::Run() {
  // The component's walk reports here, and keeps its depth apart from the
  // Level the handlers see, while this object lives.
  struct TRegistration {
    TZelkFindFile& Owner;
    TRegistration(TZelkFindFile& O, TParallelSearch* Search) : Owner(O) {
      std::lock_guard Guard(Owner.FParallelMutex);
      Owner.FParallel = Search;
      Owner.FWalkLevel = &Owner.FParallelWalkLevel;
    }
    ~TRegistration() {
      std::lock_guard Guard(Owner.FParallelMutex);
      Owner.FParallel = nullptr;
      Owner.FWalkLevel = &Owner.FLevel;
      Owner.FLevel = 0;
    }
  } Registration(FOwner, this);

  try {
    FThreadsRunning.emplace_back([this] { Walk(); });
    for (unsigned I = 1; I < FThreads; ++I) FThreadsRunning.emplace_back([this] { CheckLoop(); });

    while (true) {
      TItemPtr Item;
      {
        std::unique_lock Guard(FMutex);
        FChanged.wait(Guard, [this] { return Stopping() || !FOrdered.empty() || FWalkDone; });
        if (Stopping() || FOrdered.empty()) break;
        Item = std::move(FOrdered.front());
        FOrdered.pop_front();
        FQueued -= Item->Weight;
        FChanged.notify_all();  // room for the walker
      }
      Deliver(*Item);
    }
  } catch (...) {
    StopAll();
    throw;
  }
  StopAll();
  if (FWalkError) std::rethrow_exception(FWalkError);
}

void TParallelSearch::Deliver(TItem& Item) {
  // A chunk left out is not worth testing any more.
  struct TLeaveOut {
    TItem& Item;
    bool Delivered = false;
    ~TLeaveOut() {
      if (!Delivered) Item.Taken = true;
    }
  } LeaveOut{Item};
  if (FOwner.Aborted()) return;
  // Below a folder whose subfolders are left out, everything deeper is left
  // out until the walk is back beside or above it; its own reports stay.
  if (FSkipBelow >= 0 && Item.FolderId != FSkipBelowFolder) {
    if (Item.Level > FSkipBelow) return;
    FSkipBelow = -1;
  }
  switch (Item.Kind) {
    case TItem::TKind::Progress:
      FOwner.FDone.fetch_add(1, std::memory_order_relaxed);
      FOwner.DoSearchProgress();
      return;
    case TItem::TKind::Folder: {
      FOwner.FLevel = Item.Level;
      const TFolderIgnore Answer = FOwner.DoFolderChange(*Item.Folder);
      if (Answer == fiJustThis || Answer == fiThisAndSubfolders) FSkipEntriesOf = Item.FolderId;
      if (Answer == fiJustSubfolders || Answer == fiThisAndSubfolders) {
        FSkipBelow = Item.Level;
        FSkipBelowFolder = Item.FolderId;
      }
      return;
    }
    case TItem::TKind::Error:
      FOwner.FLevel = Item.Level;
      FOwner.DoFolderError(*Item.Folder, Item.Error);
      return;
    case TItem::TKind::Entries: break;
  }
  if (Item.FolderId == FSkipEntriesOf) return;
  LeaveOut.Delivered = true;
  // Test the chunk here when no checker has taken it; else wait for it.
  if (!Item.Taken.exchange(true)) {
    Check(FOwner, Item);
    std::lock_guard Guard(FMutex);
    Item.Done = true;
  } else {
    std::unique_lock Guard(FMutex);
    FChanged.wait(Guard, [&] { return Item.Done || Stopping(); });
    if (!Item.Done) return;
  }
  if (Item.Failure) std::rethrow_exception(Item.Failure);
  FOwner.FLevel = Item.Level;
  auto Failure = Item.Failures.begin();
  for (std::size_t Index = 0; Index <= Item.Matches.size(); ++Index) {
    for (; Failure != Item.Failures.end() && Failure->Before == Index; ++Failure) {
      if (FOwner.Aborted()) return;
      FOwner.DoFileError(*Item.Folder, Failure->Name, Failure->Why);
    }
    if (Index == Item.Matches.size() || FOwner.Aborted()) return;
    FOwner.FireFileMatch(Item.Matches[Index]);
  }
}

void TParallelSearch::Walk() {
  try {
    FOwner.RunWalk();
  } catch (...) {
    std::lock_guard Guard(FMutex);
    FWalkError = std::current_exception();
    FStop = true;
  }
  std::lock_guard Guard(FMutex);
  FWalkDone = true;
  FChanged.notify_all();
}

void TParallelSearch::CheckLoop() {
  while (true) {
    TItemPtr Job;
    {
      std::unique_lock Guard(FMutex);
      FChanged.wait(Guard, [this] { return Stopping() || !FJobs.empty() || FWalkDone; });
      if (Stopping() || FJobs.empty()) return;
      Job = std::move(FJobs.front());
      FJobs.pop_front();
    }
    if (Job->Taken.exchange(true)) continue;  // the delivery got there first
    Check(FOwner, *Job);
    std::lock_guard Guard(FMutex);
    Job->Done = true;
    FChanged.notify_all();
  }
}

void TParallelSearch::Check(TZelkFindFile& Owner, TItem& Item) {
  try {
    for (TDirEntry& Entry : Item.Candidates) {
      if (Owner.Aborted()) return;
      TZelkFindFile::TakeEntryFailure();
      if (Owner.IsAcceptedFile(*Item.Folder, Entry))
        Item.Matches.push_back(Owner.MakeDetails(*Item.Folder, Entry));
      else if (std::string Why = TZelkFindFile::TakeEntryFailure(); !Why.empty())
        Item.Failures.push_back({Item.Matches.size(), Entry.Name(), std::move(Why)});
    }
  } catch (...) {
    Item.Failure = std::current_exception();
  }
  Item.Candidates = {};  // the copies and their descriptor are no longer needed
  Item.Handle.reset();
}

void TParallelSearch::Push(TItemPtr Item, bool IsJob) {
  std::unique_lock Guard(FMutex);
  // An item heavier than the whole window still passes once the queue is empty.
  FChanged.wait(Guard, [&] { return Stopping() || FQueued + Item->Weight <= FWindow || FOrdered.empty(); });
  if (Stopping()) return;
  FQueued += Item->Weight;
  if (IsJob) FJobs.push_back(Item);
  FOrdered.push_back(std::move(Item));
  FChanged.notify_all();
}

void TParallelSearch::Progress(uint16_t Level) {
  auto Item = std::make_shared<TItem>();
  Item->Kind = TItem::TKind::Progress;
  Item->Level = Level;
  Push(std::move(Item), false);
}

void TParallelSearch::FolderChange(const std::string& Folder, uint16_t Level) {
  FFolder = std::make_shared<const std::string>(Folder);
  FFolderId = ++FNextFolderId;
  auto Item = std::make_shared<TItem>();
  Item->Kind = TItem::TKind::Folder;
  Item->Level = Level;
  Item->FolderId = FFolderId;
  Item->Folder = FFolder;
  Push(std::move(Item), false);
}

void TParallelSearch::FolderError(const std::string& Folder, uint16_t Level, int Error) {
  auto Item = std::make_shared<TItem>();
  Item->Kind = TItem::TKind::Error;
  Item->Level = Level;
  Item->FolderId = FFolder && *FFolder == Folder ? FFolderId : 0;
  Item->Error = Error;
  Item->Folder = FFolder && *FFolder == Folder ? FFolder : std::make_shared<const std::string>(Folder);
  Push(std::move(Item), false);
}

void TParallelSearch::Entries(const std::string& Folder, uint16_t Level, TDirListing& Listing,
                              const std::vector<TNameMask>& Masks) {
  if (!FFolder || *FFolder != Folder) FFolder = std::make_shared<const std::string>(Folder);
  std::shared_ptr<TFolderHandle> Handle;
  TItemPtr Chunk;
  const auto Flush = [&] {
    if (Chunk) {
      Chunk->Weight = Chunk->Candidates.size();
      Push(std::move(Chunk), true);
    }
    Chunk.reset();
  };
  for (const TDirEntry& Entry : Listing.Entries()) {
    if (FOwner.WalkStopped()) return;
    if (!AnyMaskSelects(Masks, Entry.Name())) continue;
    if (!Handle) {
      // The checks may outlive the walker's hold on the folder.
      Handle = std::make_shared<TFolderHandle>(Listing.Folder().Duplicate());
    }
    if (!Chunk) {
      Chunk = std::make_shared<TItem>();
      Chunk->Kind = TItem::TKind::Entries;
      Chunk->Level = Level;
      Chunk->FolderId = FFolderId;
      Chunk->Folder = FFolder;
      Chunk->Handle = Handle;
      Chunk->Candidates.reserve(ChunkSize);
    }
    Chunk->Candidates.push_back(Entry.WithFolderFd(Handle->Fd()));
    if (Chunk->Candidates.size() == ChunkSize) Flush();
  }
  Flush();
}

}  // namespace zelk
