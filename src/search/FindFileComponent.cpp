// TZelkFindFile: life cycle of a search, the events and the abort handshake.
// The walk itself is in FolderWalk.cpp, the worker in SearchThread.cpp.

#include "ZelkFindFile.h"

#include <cstdio>
#include <utility>

#include "ParallelSearch.h"

#include "SearchThread.h"
#include "platform/FileAttributes.h"
#include "platform/ThreadPriority.h"

namespace zelk {
namespace {

// Attribute bits that, when the criteria require entries not to have them,
// also keep the walk out of folders that have them: Hidden, System, Device,
// Temporary, Offline, Encrypted, Virtual.
constexpr uint32_t FolderSkippableBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE |
                                         FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_ENCRYPTED |
                                         FILE_ATTRIBUTE_VIRTUAL;

// How long Abort blocks on the lock before it runs pending work again.
constexpr auto AbortWaitSlice = std::chrono::milliseconds(2);

// Why the last entry tested on this thread could not be read.
thread_local std::string GEntryFailure;

}  // namespace

std::string ExceptionMessage(std::exception_ptr Error) {
  if (!Error) return {};
  try {
    std::rethrow_exception(Error);
  } catch (const std::exception& E) {
    return E.what();
  } catch (...) {
    return "unknown error";
  }
}

TZelkFindFile::TZelkFindFile(std::shared_ptr<TDispatcher> Dispatcher)
    : FDispatcher(Dispatcher ? std::move(Dispatcher) : std::make_shared<TQueueDispatcher>()),
      FOwningThread(std::this_thread::get_id()),
      FAliveToken(std::make_shared<TZelkFindFile*>(this)),
      FCriteria(std::make_unique<TSearchCriteria>()) {}

TZelkFindFile::~TZelkFindFile() {
  FDestroying = true;
  if (Searching()) {
    Abort();
    WaitForWorker();
    // The end of the search may not have been handled yet: finish it here,
    // without events (they are suppressed while destroying).
    if (Searching()) EndSearch();
  }
  FAliveToken.reset();  // posted work that is still queued now does nothing
}

void TZelkFindFile::WaitForWorker() {
  // A handler on the worker may wait for work of the owning thread, so keep
  // running it while waiting. That work may also handle the end of the
  // search, which frees the worker.
  while (FWorker && !FWorker->Finished()) {
    if (OnOwningThread()) FDispatcher->ProcessPending();
    if (FWorker) FWorker->WaitFinishedFor(AbortWaitSlice);
  }
  FWorker.reset();  // joins
}

void TZelkFindFile::Execute() {
  if (Searching()) return;
  BeginSearch();
  if (Threaded()) {
    try {
      std::weak_ptr<TZelkFindFile*> Alive = FAliveToken;
      FWorker = std::make_unique<TSearchThread>(*this, [Alive](std::exception_ptr Error) {
        if (const auto Self = Alive.lock()) (*Self)->HandleSearchDone(Error);
      });
    } catch (...) {
      EndSearch();
      throw;
    }
    return;
  }
  try {
    RunSearch();
  } catch (...) {
    EndSearch();
    throw;
  }
  EndSearch();
}

void TZelkFindFile::BeginSearch() {
  FSearching = true;
  FAborted = false;
  FUnreadableFolders = 0;
  FUnreadableFiles = 0;
  FActiveCriteria = std::make_unique<TSearchCriteria>();
  FActiveCriteria->Assign(FCriteria.get());
  FFolderSkipMask = FActiveCriteria->Attributes().UnsetBits() & FolderSkippableBits;
  DoSearchBegin();
}

void TZelkFindFile::EndSearch() {
  FActiveCriteria.reset();
  FCurrentTarget = nullptr;
  FTargetMasks.clear();
  FSearching = false;
  DoSearchFinish();
}

void TZelkFindFile::HandleSearchDone(std::exception_ptr Error) {
  FWorker.reset();  // the worker has posted this as its last act: joining is quick
  if (Error && EventsAllowed()) {
    try {
      DoShowException(Error);
    } catch (...) {
      EndSearch();  // a failing display must not leave the search running
      throw;
    }
  }
  EndSearch();
}

void TZelkFindFile::Abort() {
  if (!Searching() || FAborted.exchange(true)) return;
  // Take the lock without blocking the owning thread's work: a handler that
  // holds it may be waiting for that work.
  for (;;) {
    if (FLock.TryEnter()) break;
    if (OnOwningThread()) FDispatcher->ProcessPending();
    if (FLock.TryEnterFor(AbortWaitSlice)) break;
  }
  TReentrantLockAdopt Held(FLock);
  {
    // A parallel search's threads may be waiting for each other: wake them.
    std::lock_guard Guard(FParallelMutex);
    if (FParallel != nullptr) FParallel->Wake();
  }
  DoSearchAbort();
}

void TZelkFindFile::DoSearchBegin() {
  if (OnSearchBegin && EventsAllowed()) OnSearchBegin(this);
}

void TZelkFindFile::DoSearchFinish() {
  if (OnSearchFinish && EventsAllowed()) OnSearchFinish(this);
}

void TZelkFindFile::DoSearchAbort() {
  if (OnSearchAbort && EventsAllowed()) OnSearchAbort(this);
}

// The walk's events test Aborted again once they hold the lock: an abort that
// took the lock while they waited for it has already delivered OnSearchAbort,
// and nothing of the walk may follow it.

void TZelkFindFile::DoSearchProgress() {
  if (Total() > 0 && !Aborted() && OnSearchProgress) {
    TReentrantLockGuard Held(FLock);
    if (!Aborted()) OnSearchProgress(this, Total(), Done());
  }
}

TFolderIgnore TZelkFindFile::DoFolderChange(const std::string& Folder) {
  TFolderIgnore Answer = fiNone;
  if (!Aborted() && OnFolderChange) {
    TReentrantLockGuard Held(FLock);
    if (!Aborted()) OnFolderChange(this, Folder, FLevel, Answer);
  }
  return Answer;
}

TFileDetails TZelkFindFile::MakeDetails(const std::string& Folder, TDirEntry& Entry) const {
  if (FWantDetails) Entry.EnsureStat();
  // An entry that could not be examined (it vanished) has no details either.
  return Entry.StatDone() && !Entry.StatFailed() ? TFileDetails::FromFindData(Folder, Entry.FindData())
                                                 : TFileDetails::WithoutDetails(Folder, Entry);
}

void TZelkFindFile::FireFileMatch(const TFileDetails& Details) {
  if (!Aborted() && OnFileMatch) {
    TReentrantLockGuard Held(FLock);
    if (!Aborted()) OnFileMatch(this, Details);
  }
}

void TZelkFindFile::DoFileMatch(const std::string& Folder, TDirEntry& FindData) {
  if (!Aborted() && OnFileMatch) FireFileMatch(MakeDetails(Folder, FindData));
}

unsigned TZelkFindFile::EffectiveThreads() const {
  if (FThreads != 0) return FThreads;
  return OnlineProcessorCount();
}

void TZelkFindFile::DoFolderError(const std::string& Folder, int Error) {
  FUnreadableFolders.fetch_add(1, std::memory_order_relaxed);
  if (!Aborted() && OnFolderError) {
    TReentrantLockGuard Held(FLock);
    if (!Aborted()) OnFolderError(this, Folder, Error);
  }
}

void TZelkFindFile::DoFileError(const std::string& Folder, const std::string& Name, const std::string& Why) {
  FUnreadableFiles.fetch_add(1, std::memory_order_relaxed);
  if (!Aborted() && OnFileError) {
    TReentrantLockGuard Held(FLock);
    if (!Aborted()) OnFileError(this, Folder, Name, Why);
  }
}

bool TZelkFindFile::IsAcceptedFile(const std::string& Folder, TDirEntry& FindData) {
  if (Aborted()) return false;
  std::string Failure;
  const bool Accepted = FActiveCriteria->Matches(Folder, FindData, TAbortTest(&FAborted), &Failure);
  if (!Failure.empty()) GEntryFailure = std::move(Failure);
  return Accepted;
}

std::string TZelkFindFile::TakeEntryFailure() { return std::exchange(GEntryFailure, {}); }

void TZelkFindFile::TestEntry(const std::string& Folder, TDirEntry& Entry) {
  GEntryFailure.clear();
  if (IsAcceptedFile(Folder, Entry))
    DoFileMatch(Folder, Entry);
  else if (const std::string Why = TakeEntryFailure(); !Why.empty())
    DoFileError(Folder, Entry.Name(), Why);
}

void TZelkFindFile::DoShowException(std::exception_ptr Error) {
  if (OnShowException) {
    OnShowException(this, Error);
    return;
  }
  std::fprintf(stderr, "search failed: %s\n", ExceptionMessage(Error).c_str());
}

}  // namespace zelk
