// TZelkFindFile: life cycle of a search and the abort handshake. The events
// are fired in FindFileEvents.cpp, the walk is in FolderWalk.cpp, the worker
// in SearchThread.cpp.

#include "ZelkFindFile.h"

#include <cstdio>
#include <utility>

#include "FindFileReport.h"
#include "FolderWalk.h"
#include "OrderedParallelSink.h"
#include "SearchThread.h"
#include "SequentialSink.h"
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
      FWorker = std::make_unique<TSearchThread>(
          FDispatcher, FThreadPriority, [this] { RunSearch(); },
          [Alive](std::exception_ptr Error) {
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
  const bool FromIndex = FIndex && FIndex->Covers(FActiveCriteria->Files().GetTargetPaths());
  FActiveIndex = FromIndex ? FIndex : nullptr;
  FSource = FromIndex ? TSearchSource::Index : TSearchSource::Disk;
  FireSimple(OnSearchBegin);
}

void TZelkFindFile::EndSearch() {
  FActiveCriteria.reset();
  FActiveIndex.reset();
  FSearching = false;
  FireSimple(OnSearchFinish);
}

void TZelkFindFile::RunSearch() {
  TReport Report(*this);
  // The index, when it answers, outlives the walk that reads it.
  const std::shared_ptr<const TIndexedSearch> Index = FActiveIndex;
  std::unique_ptr<TWalkSource> Source;
  if (Index)
    Source = Index->MakeWalk(*FActiveCriteria, FFolderSkipMask, FProgressLevel);
  else
    Source = std::make_unique<TFolderWalk>(*FActiveCriteria, FFolderSkipMask, FProgressLevel);
  TWalkSource& Walk = *Source;
  const std::unique_ptr<TEntryCheck> Wrapped = CheckWrapper ? CheckWrapper(Report, *FActiveCriteria) : nullptr;
  TEntryCheck& Check = Wrapped ? *Wrapped : Report;
  const unsigned Threads = EffectiveThreads();
  std::unique_ptr<TWalkSink> Sink;
  if (Threads > 1)
    Sink = std::make_unique<TOrderedParallelSink>(Report, Check, FWantDetails, Threads);
  else
    Sink = std::make_unique<TSequentialSink>(Report, Check, FWantDetails);
  // Abort reaches the sink, and CurrentTarget the walk, while they run; every
  // way out, an exception included, leaves the component as it was.
  struct TRegistration {
    TZelkFindFile& Owner;
    TRegistration(TZelkFindFile& Self, const TWalkSource& Walk, TWalkSink& Sink) : Owner(Self) {
      Owner.FWalk = &Walk;
      const std::lock_guard Guard(Owner.FSinkMutex);
      Owner.FSink = &Sink;
    }
    ~TRegistration() {
      {
        const std::lock_guard Guard(Owner.FSinkMutex);
        Owner.FSink = nullptr;
      }
      Owner.FWalk = nullptr;
      Owner.FLevel = 0;
    }
  } Registration(*this, Walk, *Sink);
  Sink->Run([&Walk, &Sink] { Walk.Run(*Sink); });
}

bool TZelkFindFile::IndexCovers() {
  if (!FIndex) return false;
  TSearchCriteria Copy;
  Copy.Assign(FCriteria.get());
  return FIndex->Covers(Copy.Files().GetTargetPaths());
}

const TTargetPath* TZelkFindFile::CurrentTarget() const { return FWalk != nullptr ? FWalk->CurrentTarget() : nullptr; }

void TZelkFindFile::HandleSearchDone(std::exception_ptr Error) {
  FWorker.reset();  // the worker has posted this as its last act: joining is quick
  if (Error && EventsAllowed()) {
    try {
      ShowException(Error);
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
    if (FLock.try_lock()) break;
    if (OnOwningThread()) FDispatcher->ProcessPending();
    // A deadline of the system clock: the steady clock's timed lock
    // (pthread_mutex_clocklock) is not seen by ThreadSanitizer.
    if (FLock.try_lock_until(std::chrono::system_clock::now() + AbortWaitSlice)) break;
  }
  const std::unique_lock Held(FLock, std::adopt_lock);
  {
    // The sink's threads may be waiting for each other: wake them.
    const std::lock_guard Guard(FSinkMutex);
    if (FSink != nullptr) FSink->Wake();
  }
  FireSimple(OnSearchAbort);
}

unsigned TZelkFindFile::EffectiveThreads() const {
  if (FThreads != 0) return FThreads;
  return OnlineProcessorCount();
}

void TZelkFindFile::FireSimple(const TNotifyEvent& Event) {
  if (Event && EventsAllowed()) Event(this);
}

void TZelkFindFile::ShowException(std::exception_ptr Error) {
  if (OnShowException) {
    OnShowException(this, Error);
    return;
  }
  std::fprintf(stderr, "search failed: %s\n", ExceptionMessage(Error).c_str());
}

}  // namespace zelk
