#include "OrderedParallelSink.h"

#include <algorithm>

namespace zelk {
namespace {

// Entries a chunk holds at most: enough to make a hand-over worth its cost,
// few enough to spread a folder over the threads.
constexpr std::size_t ChunkSize = 64;
// Entries and reports that may wait for delivery, per thread.
constexpr std::size_t WindowPerThread = 2048;
// Folders whose waiting chunks hold a descriptor of their own, at most: a
// tree of many small folders would otherwise keep one open per folder in the
// window, thousands, past the process's limit.
constexpr std::size_t MaxChunkFolders = 32;

}  // namespace

struct TOrderedParallelSink::TItem {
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

TOrderedParallelSink::TOrderedParallelSink(TSearchReport& Report, TEntryCheck& Check, bool WantDetails,
                                           unsigned Threads)
    : FReport(Report),
      FCheck(Check),
      FWantDetails(WantDetails),
      FThreads(std::max(Threads, 2u)),
      FWindow(WindowPerThread * FThreads) {}

TOrderedParallelSink::~TOrderedParallelSink() { StopAll(); }

bool TOrderedParallelSink::Stopped() const { return FStop || FReport.Aborted(); }

void TOrderedParallelSink::Wake() {
  {
    std::lock_guard Guard(FMutex);
    FChanged.notify_all();
  }
  std::lock_guard Guard(FHeldMutex);
  FHeldChanged.notify_all();
}

void TOrderedParallelSink::StopAll() {
  {
    std::lock_guard Guard(FMutex);
    FStop = true;
    FChanged.notify_all();
  }
  {
    std::lock_guard Guard(FHeldMutex);
    FHeldChanged.notify_all();
  }
  for (std::thread& Thread : FThreadsRunning)
    if (Thread.joinable()) Thread.join();
  FThreadsRunning.clear();
}

void TOrderedParallelSink::Run(const std::function<void()>& Walk) {
  try {
    FThreadsRunning.emplace_back([this, &Walk] { RunWalker(Walk); });
    for (unsigned I = 1; I < FThreads; ++I) FThreadsRunning.emplace_back([this] { CheckLoop(); });

    while (true) {
      TItemPtr Item;
      {
        std::unique_lock Guard(FMutex);
        FChanged.wait(Guard, [this] { return Stopped() || !FOrdered.empty() || FWalkDone; });
        if (Stopped() || FOrdered.empty()) break;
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

void TOrderedParallelSink::Deliver(TItem& Item) {
  // A chunk left out is not worth testing any more.
  struct TLeaveOut {
    TItem& Item;
    bool Delivered = false;
    ~TLeaveOut() {
      if (!Delivered) Item.Taken = true;
    }
  } LeaveOut{Item};
  if (FReport.Aborted()) return;
  // Below a folder whose subfolders are left out, everything deeper is left
  // out until the walk is back beside or above it; its own reports stay.
  if (FSkipBelow >= 0 && Item.FolderId != FSkipBelowFolder) {
    if (Item.Level > FSkipBelow) return;
    FSkipBelow = -1;
  }
  switch (Item.Kind) {
    case TItem::TKind::Progress:
      FReport.Progress(Item.Level);
      return;
    case TItem::TKind::Folder: {
      const TFolderIgnore Answer = FReport.FolderEntered(*Item.Folder, Item.Level);
      if (Answer == fiJustThis || Answer == fiThisAndSubfolders) FSkipEntriesOf = Item.FolderId;
      if (Answer == fiJustSubfolders || Answer == fiThisAndSubfolders) {
        FSkipBelow = Item.Level;
        FSkipBelowFolder = Item.FolderId;
      }
      return;
    }
    case TItem::TKind::Error:
      FReport.FolderError(*Item.Folder, Item.Level, Item.Error);
      return;
    case TItem::TKind::Entries: break;
  }
  if (Item.FolderId == FSkipEntriesOf) return;
  LeaveOut.Delivered = true;
  // Test the chunk here when no checker has taken it; else wait for it.
  if (!Item.Taken.exchange(true)) {
    Check(Item);
    std::lock_guard Guard(FMutex);
    Item.Done = true;
  } else {
    std::unique_lock Guard(FMutex);
    FChanged.wait(Guard, [&] { return Item.Done || Stopped(); });
    if (!Item.Done) return;
  }
  if (Item.Failure) std::rethrow_exception(Item.Failure);
  DeliverChecked(Item);
}

// The matches and the unreadable entries of a checked chunk, in walk order.
void TOrderedParallelSink::DeliverChecked(const TItem& Item) {
  auto Failure = Item.Failures.begin();
  for (std::size_t Index = 0; Index <= Item.Matches.size(); ++Index) {
    for (; Failure != Item.Failures.end() && Failure->Before == Index; ++Failure) {
      if (FReport.Aborted()) return;
      FReport.FileUnreadable(*Item.Folder, Failure->Name, Failure->Why, Item.Level);
    }
    if (Index == Item.Matches.size() || FReport.Aborted()) return;
    FReport.FileMatched(Item.Matches[Index], Item.Level);
  }
}

void TOrderedParallelSink::RunWalker(const std::function<void()>& Walk) {
  try {
    Walk();
  } catch (...) {
    std::lock_guard Guard(FMutex);
    FWalkError = std::current_exception();
    FStop = true;
  }
  std::lock_guard Guard(FMutex);
  FWalkDone = true;
  FChanged.notify_all();
}

void TOrderedParallelSink::CheckLoop() {
  while (true) {
    TItemPtr Job;
    {
      std::unique_lock Guard(FMutex);
      FChanged.wait(Guard, [this] { return Stopped() || !FJobs.empty() || FWalkDone; });
      if (Stopped() || FJobs.empty()) return;
      Job = std::move(FJobs.front());
      FJobs.pop_front();
    }
    if (Job->Taken.exchange(true)) continue;  // the delivery got there first
    Check(*Job);
    std::lock_guard Guard(FMutex);
    Job->Done = true;
    FChanged.notify_all();
  }
}

void TOrderedParallelSink::Check(TItem& Item) {
  try {
    for (TDirEntry& Entry : Item.Candidates) {
      if (FReport.Aborted()) return;
      TEntryVerdict Verdict = CheckEntry(FCheck, *Item.Folder, Entry, FWantDetails);
      if (Verdict.Kind == TEntryVerdict::TKind::Matched)
        Item.Matches.push_back(std::move(Verdict.Details));
      else if (Verdict.Kind == TEntryVerdict::TKind::Unreadable)
        Item.Failures.push_back({Item.Matches.size(), Entry.Name(), std::move(Verdict.Why)});
    }
  } catch (...) {
    Item.Failure = std::current_exception();
  }
  Item.Candidates = {};  // the copies and their descriptor are no longer needed
  Item.Handle.reset();
}

void TOrderedParallelSink::Push(TItemPtr Item, bool IsJob) {
  std::unique_lock Guard(FMutex);
  // An item heavier than the whole window still passes once the queue is empty.
  FChanged.wait(Guard, [&] { return Stopped() || FQueued + Item->Weight <= FWindow || FOrdered.empty(); });
  if (Stopped()) return;
  FQueued += Item->Weight;
  if (IsJob) FJobs.push_back(Item);
  FOrdered.push_back(std::move(Item));
  FChanged.notify_all();
}

void TOrderedParallelSink::Progress(uint16_t Level) {
  auto Item = std::make_shared<TItem>();
  Item->Kind = TItem::TKind::Progress;
  Item->Level = Level;
  Push(std::move(Item), false);
}

TFolderIgnore TOrderedParallelSink::FolderEntered(const std::string& Folder, uint16_t Level) {
  FFolder = std::make_shared<const std::string>(Folder);
  FFolderId = ++FNextFolderId;
  auto Item = std::make_shared<TItem>();
  Item->Kind = TItem::TKind::Folder;
  Item->Level = Level;
  Item->FolderId = FFolderId;
  Item->Folder = FFolder;
  Push(std::move(Item), false);
  return fiNone;  // the delivery leaves out what the answer excludes
}

void TOrderedParallelSink::FolderError(const std::string& Folder, uint16_t Level, int Error) {
  auto Item = std::make_shared<TItem>();
  Item->Kind = TItem::TKind::Error;
  Item->Level = Level;
  Item->FolderId = FFolder && *FFolder == Folder ? FFolderId : 0;
  Item->Error = Error;
  Item->Folder = FFolder && *FFolder == Folder ? FFolder : std::make_shared<const std::string>(Folder);
  Push(std::move(Item), false);
}

std::shared_ptr<TFolderHandle> TOrderedParallelSink::HoldFolder(const TFolderHandle& Folder) {
  {
    std::unique_lock Guard(FHeldMutex);
    FHeldChanged.wait(Guard, [this] { return Stopped() || FHeldFolders < MaxChunkFolders; });
    if (Stopped()) return nullptr;
    ++FHeldFolders;
  }
  // The copy's last owner, a checker or the delivery, gives the place back.
  return std::shared_ptr<TFolderHandle>(new TFolderHandle(Folder.Duplicate()), [this](TFolderHandle* Held) {
    delete Held;
    std::lock_guard Guard(FHeldMutex);
    --FHeldFolders;
    FHeldChanged.notify_all();
  });
}

void TOrderedParallelSink::Entries(const TFolderEntries& Entries) {
  const std::string& Folder = Entries.Folder;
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
  for (const TDirEntry& Entry : Entries.Listing.Entries()) {
    if (Stopped()) return;
    if (!Entries.Selects(Entry)) continue;
    if (!Handle) {
      // The checks may outlive the walker's hold on the folder.
      Handle = HoldFolder(Entries.Listing.Folder());
      if (!Handle) return;  // stopped while waiting
    }
    if (!Chunk) {
      Chunk = std::make_shared<TItem>();
      Chunk->Kind = TItem::TKind::Entries;
      Chunk->Level = Entries.Level;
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
