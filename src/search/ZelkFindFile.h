#pragma once
// The search engine's public header: the criteria (SearchCriteria.h and its
// parts), the matchers, and TZelkFindFile, the component that runs one search
// at a time and reports it through events.
//
// A search walks every target folder of Criteria().Files() depth first: for
// each folder the folder filters (Paths) are applied, OnFolderChange fires
// (its handler may leave out the folder's entries, its subfolders or both),
// the folder is read once and its names are tested in listing order against
// the masks, each accepted entry fires OnFileMatch, and then every subfolder is walked in the order the folder
// listed it. Symbolic links are never followed below a target folder.
// Every folder is opened relative to its parent's open descriptor, so entries
// are found at any depth and whatever the length of their paths. A folder that
// is there but cannot be read fires OnFolderError and is counted
// (UnreadableFolders); an entry whose content (or metadata a test needs)
// cannot be read fires OnFileError and is counted (UnreadableFiles); the walk
// goes on. Each entry is reported once: an entry that several masks select,
// and a folder that several targets reach ("d;d/sub"), are walked and
// reported once, in the order of the walk (WalkCoverage.h).
//
// Structure. The component is a front over three parts: a walk source
// (WalkSource.h: the TFolderWalk of FolderWalk.h, or a walk from a name index
// when one is set and covers every target) produces the walk's records and hands them to one walk sink
// (WalkSink.h): a TSequentialSink for one thread, a TOrderedParallelSink for
// more. The sink checks the selected entries through IsAcceptedFile and
// delivers the checked records to the component (a TSearchReport,
// SearchReport.h), which fires the events below.
//
// Threads. With Threaded() false, Execute runs the whole search in the
// calling thread. With Threaded() true, Execute fires OnSearchBegin and
// returns; a TSearchThread runs the search, and OnFolderChange, OnFileMatch,
// OnFolderError, OnFileError and OnSearchProgress fire on it. Either way, with Threads()
// above 1 a pool walks and tests ahead (OrderedParallelSink.h) while the events
// fire in that one thread, in the order of the single walk. OnSearchFinish always fires on the thread that
// created the component (the owning thread), through the dispatcher, once the
// worker has ended; that thread must therefore keep running its dispatcher's
// work (a Qt event loop, or TQueueDispatcher::WaitAndProcess). OnSearchAbort
// fires in the thread that calls Abort.
//
// Lock() is held around every OnFolderChange, OnFileMatch, OnFolderError,
// OnFileError and OnSearchProgress call and around OnSearchAbort, so handler calls never
// overlap. Abort waits for a running handler to return, running the owning
// thread's pending dispatcher work meanwhile; it does not wait for the worker.
// No folder, match or progress event follows OnSearchAbort.
//
// Handlers and settings (Threaded, ThreadPriority, event members) are set
// while no search runs. Criteria() may be changed during a search: the search
// works on its own copy (ActiveCriteria).
//
// Destroying the component aborts a running search and waits for its worker
// (running pending dispatcher work meanwhile) before anything is freed; no
// event fires during destruction. Do not destroy it from inside one of its
// own handlers on the worker.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/DirectoryReader.h"
#include "Dispatcher.h"
#include "SearchCriteria.h"
#include "WalkSink.h"
#include "WalkSource.h"
#include "Wildcard.h"

namespace zelk {

// Priority of the worker. On Linux it becomes the worker's nice value
// (tpLower: +5 ... tpIdle: +19); priorities above tpNormal need the right to
// raise it and are otherwise left at the process's own.
enum TThreadPriority : uint8_t { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

class TZelkFindFile;
class TSearchThread;
class TEntryCheck;

using TNotifyEvent = std::function<void(TZelkFindFile* Sender)>;
using TSearchProgressEvent = std::function<void(TZelkFindFile* Sender, int32_t Total, int32_t Done)>;
// FileInfo lives only for the call: keep what is needed by copying it.
using TFileMatchEvent = std::function<void(TZelkFindFile* Sender, const TFileDetails& FileInfo)>;
// Folder ends in "/"; Level is 1 for a target folder. The answer
// (TFolderIgnore, WalkSink.h) says what the search leaves out of the folder.
using TFolderChangeEvent =
    std::function<void(TZelkFindFile* Sender, const std::string& Folder, int32_t Level, TFolderIgnore& IgnoreFolder)>;
// A folder that is there but could not be read (Error: the errno), wholly or
// in part; Folder ends in "/".
using TFolderErrorEvent = std::function<void(TZelkFindFile* Sender, const std::string& Folder, int Error)>;
// An entry Name of Folder (ending in "/") that is there but could not be
// examined or read; Why says why in words ("Permission denied").
using TFileErrorEvent = std::function<void(TZelkFindFile* Sender, const std::string& Folder, const std::string& Name,
                                           const std::string& Why)>;
// An exception that ended a threaded search, on the owning thread.
using TExceptionEvent = std::function<void(TZelkFindFile* Sender, std::exception_ptr Error)>;
// Makes the check a search runs in place of the criteria's own (EntryCheck.h):
// a further content check that wraps CriteriaCheck, such as the one that reads
// the text of documents. Called once per search, in the search's thread, with
// the search's criteria; null keeps CriteriaCheck. The check it answers lives
// until the search ends and may run on several threads at once.
using TEntryCheckWrapper =
    std::function<std::unique_ptr<TEntryCheck>(TEntryCheck& CriteriaCheck, const TSearchCriteria& Active)>;

// A readable text of any exception ("unknown error" when it has none).
std::string ExceptionMessage(std::exception_ptr Error);

class TZelkFindFile {
public:
  // Dispatcher: how the component reaches the thread that creates it (the
  // owning thread). Without one it makes a TQueueDispatcher of its own, which
  // the owner drains through Dispatcher().
  explicit TZelkFindFile(std::shared_ptr<TDispatcher> Dispatcher = nullptr);
  virtual ~TZelkFindFile();
  TZelkFindFile(const TZelkFindFile&) = delete;
  TZelkFindFile& operator=(const TZelkFindFile&) = delete;

  // Events.
  TSearchProgressEvent OnSearchProgress;
  TFileMatchEvent OnFileMatch;
  TFolderChangeEvent OnFolderChange;
  TNotifyEvent OnSearchBegin;
  TNotifyEvent OnSearchFinish;
  TNotifyEvent OnSearchAbort;
  // A folder of the walk that could not be read (no permission, an I/O error):
  // fires after that folder's OnFolderChange, on the walking thread, with
  // Lock() held, like OnFileMatch. A folder that vanished before it was read
  // is not reported. UnreadableFolders() counts these folders.
  TFolderErrorEvent OnFolderError;
  // An entry the criteria had to look into that could not be read (its
  // content could not be opened or read, or its metadata could not be
  // examined for a size, time or attribute test): fires where its match
  // would have, on the walking thread, with Lock() held, in walk order. The
  // entry does not match. An entry that vanished meanwhile is not reported.
  // UnreadableFiles() counts these entries.
  TFileErrorEvent OnFileError;
  // Shows an exception that escaped the worker, once, on the owning thread,
  // before OnSearchFinish. Unset: its message goes to stderr.
  TExceptionEvent OnShowException;
  // Wraps the check of each search (see TEntryCheckWrapper); unset: the
  // criteria's check alone. Set while no search runs.
  TEntryCheckWrapper CheckWrapper;

  TSearchCriteria& Criteria() { return *FCriteria; }
  const TSearchCriteria& Criteria() const { return *FCriteria; }
  void SetCriteria(const TSearchCriteria& Value) { FCriteria->Assign(&Value); }
  // Threads that search: 0 (the default) means one per online processor;
  // 1 searches exactly as a single walk does. With more, the folders are
  // read by one thread while the entries are tested (attributes, size, times,
  // content) on the others, ahead of the events; the events keep their
  // contract and come in the order of the single walk (a bounded number of
  // results wait to be delivered). Differences from one thread: a handler's
  // change to the tree may come too late for entries already tested;
  // IsAcceptedFile runs on several threads at once; CurrentTarget() is the
  // walking thread's, not the handlers'. Set while no search runs.
  unsigned Threads() const { return FThreads; }
  void SetThreads(unsigned Value) { FThreads = Value; }
  // Threads() with 0 resolved to the number of online processors.
  unsigned EffectiveThreads() const;
  bool Threaded() const { return FThreaded; }
  void SetThreaded(bool Value) { FThreaded = Value; }
  TThreadPriority ThreadPriority() const { return FThreadPriority; }
  void SetThreadPriority(TThreadPriority Value) { FThreadPriority = Value; }
  // A name index to answer from (null: none, the default). When it covers
  // every target folder of the search (TIndexedSearch::Covers), the records
  // come from the index, each candidate checked live, instead of from the
  // disk walk; the events, their order and the criteria are the same. The
  // search holds its own reference until it ends. Set while no search runs.
  const std::shared_ptr<const TIndexedSearch>& Index() const { return FIndex; }
  void SetIndex(std::shared_ptr<const TIndexedSearch> Value) { FIndex = std::move(Value); }
  // Which source answers the running search, or answered the last one
  // (TSearchSource::None before the first). Decided when the search begins
  // (before OnSearchBegin fires); readable from any thread.
  TSearchSource Source() const { return FSource.load(std::memory_order_relaxed); }
  // Whether the current Index() would answer a search with Criteria() now.
  bool IndexCovers();
  // Whether OnFileMatch gets each match's metadata (attributes, size, times;
  // one statx per match unless a test has already fetched it). True by
  // default. A consumer that shows only paths, or fetches the details later
  // for what it shows (TFileDetails::Fetch), sets it false: a record then
  // has HasDetails false unless a test of the criteria needed the metadata.
  bool WantDetails() const { return FWantDetails; }
  void SetWantDetails(bool Value) { FWantDetails = Value; }
  // The deepest parent depth at which entering a folder counts as progress.
  uint16_t ProgressLevel() const { return FProgressLevel.load(std::memory_order_relaxed); }
  void SetProgressLevel(uint16_t Value) { FProgressLevel.store(Value, std::memory_order_relaxed); }
  // Progress events fire only while Total is greater than 0.
  int32_t Total() const { return FTotal.load(std::memory_order_relaxed); }
  void SetTotal(int32_t Value) { FTotal.store(Value, std::memory_order_relaxed); }

  // Starts a search; does nothing while Searching. Not threaded, it returns
  // when the search has ended and passes on an exception of the walk or of a
  // handler (OnSearchFinish has fired by then).
  void Execute();
  // Asks the running search to end and fires OnSearchAbort; nothing when no
  // search runs or an abort was already asked for. While a handler runs on
  // the worker, Abort waits for it and, on the owning thread, runs the
  // dispatcher's pending work meanwhile (which may even deliver
  // OnSearchFinish first); that work must not destroy the component.
  void Abort();

  // From Execute until OnSearchFinish (inclusive of an aborted search's wait).
  bool Searching() const { return FSearching.load(); }
  bool Aborted() const { return FAborted.load(std::memory_order_relaxed); }
  // Folders of the current (or last) search that could not be read: the
  // number of OnFolderError reports. Reset when a search begins; readable
  // from any thread, final once OnSearchFinish fires.
  int32_t UnreadableFolders() const { return FUnreadableFolders.load(std::memory_order_relaxed); }
  // Entries of the current (or last) search that could not be read: the
  // number of OnFileError reports; reset, readable and final like
  // UnreadableFolders.
  int32_t UnreadableFiles() const { return FUnreadableFiles.load(std::memory_order_relaxed); }
  // Folders counted as progress since the component was created.
  int32_t Done() const { return FDone.load(std::memory_order_relaxed); }
  // Depth of the walk as the events see it: the level of the folder a folder,
  // match or error event is about (1 for a target), the parent's level during
  // a progress event; 0 when no search runs. Thread of the events only.
  uint16_t Level() const { return FLevel; }
  // The search's own copy of Criteria; null while not Searching.
  TSearchCriteria* ActiveCriteria() const { return FActiveCriteria.get(); }
  // The target being walked (an entry of ActiveCriteria's targets). Walking thread only.
  const TTargetPath* CurrentTarget() const;
  // Attribute bits that keep the walk out of a folder.
  uint32_t FolderSkipMask() const { return FFolderSkipMask; }

  // Held around the walk's events and OnSearchAbort (see above). Recursive: a
  // handler may take it again, and Abort from inside a handler takes it at once.
  std::recursive_timed_mutex& Lock() { return FLock; }
  const std::shared_ptr<TDispatcher>& Dispatcher() const { return FDispatcher; }

protected:
  // The check every entry that the masks select passes before it is
  // reported: the search's criteria (ActiveCriteria). A subclass may wrap it.
  // May run on several threads at once (Threads() above 1). An entry that
  // could not be read is not accepted and its reason is noted for the thread
  // that checked it, which reports it through OnFileError.
  virtual bool IsAcceptedFile(const std::string& Folder, TDirEntry& FindData);

private:
  class TReport;  // the events as the sinks' report and check (FindFileEvents.cpp)

  void BeginSearch();
  void EndSearch();
  // The search over every target, in the thread of the search: the caller of
  // Execute, or the worker; with Threads() above 1 it delivers the events
  // there while the pool walks and tests.
  void RunSearch();
  void HandleSearchDone(std::exception_ptr Error);
  void WaitForWorker();
  void ShowException(std::exception_ptr Error);
  void FireSimple(const TNotifyEvent& Event);
  bool OnOwningThread() const { return std::this_thread::get_id() == FOwningThread; }
  bool EventsAllowed() const { return !FDestroying; }

  const std::shared_ptr<TDispatcher> FDispatcher;
  const std::thread::id FOwningThread;
  // Work posted to the dispatcher holds this weakly and does nothing once the
  // component is gone.
  std::shared_ptr<TZelkFindFile*> FAliveToken;
  std::recursive_timed_mutex FLock;

  std::unique_ptr<TSearchCriteria> FCriteria;
  bool FThreaded = false;
  unsigned FThreads = 0;
  bool FWantDetails = true;
  TThreadPriority FThreadPriority = tpNormal;
  std::atomic<uint16_t> FProgressLevel{0};
  std::atomic<int32_t> FTotal{0};

  std::atomic<bool> FSearching{false};
  std::atomic<bool> FAborted{false};
  std::atomic<bool> FDestroying{false};  // read by Abort in whichever thread calls it
  std::atomic<int32_t> FDone{0};
  std::atomic<int32_t> FUnreadableFolders{0};
  std::atomic<int32_t> FUnreadableFiles{0};
  uint16_t FLevel = 0;  // the level of the folder of the event being fired
  std::unique_ptr<TSearchCriteria> FActiveCriteria;
  std::shared_ptr<const TIndexedSearch> FIndex;
  std::shared_ptr<const TIndexedSearch> FActiveIndex;  // while a search runs, when the index answers it
  std::atomic<TSearchSource> FSource{TSearchSource::None};
  const TWalkSource* FWalk = nullptr;  // while a search runs (thread of the search)
  std::mutex FSinkMutex;               // guards FSink for Abort
  TWalkSink* FSink = nullptr;          // while a search runs
  uint32_t FFolderSkipMask = 0;
  std::unique_ptr<TSearchThread> FWorker;
};

}  // namespace zelk
