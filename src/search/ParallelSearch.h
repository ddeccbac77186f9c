#pragma once
// A search of TZelkFindFile on several threads, with the events of the
// single walk in the same order.
//
// One thread walks the folders (the walk of FolderWalk.cpp) and, instead of
// firing events, appends to an ordered queue what the single walk would
// report: progress, a folder, an unreadable folder, and the entries its masks
// select, in chunks. The entries of a chunk are tested (IsAcceptedFile, then
// the match record) by the checking threads, on copies of the entries and
// with a duplicate of the folder's descriptor, so that neither depends on
// the walker. The thread that runs Run delivers the queue in order: it fires
// the folder event, and leaves out the entries and the subfolders the
// handler's answer excludes; it waits for a chunk that is not tested yet, and
// tests it itself when no checking thread has taken it. The queue holds at
// most a fixed number of entries per thread: the walker waits when it is
// full, so memory does not grow with the tree.
//
// Abort: every thread asks the component's Aborted between entries and the
// content search between blocks; Wake ends the waits. No event is delivered
// once Aborted is set. An exception of the walk, of a test or of a handler
// stops every thread and leaves Run.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NameMask.h"
#include "ZelkFindFile.h"

namespace zelk {

class TParallelSearch {
public:
  // Threads: the checking threads and the walker together (at least 2).
  TParallelSearch(TZelkFindFile& Owner, unsigned Threads);
  ~TParallelSearch();
  TParallelSearch(const TParallelSearch&) = delete;
  TParallelSearch& operator=(const TParallelSearch&) = delete;

  // Runs the whole search and delivers its events in the calling thread.
  void Run();
  // Ends every wait (the search was aborted). Any thread.
  void Wake();

  // The walker's reports, in walk order. Level: of the folder concerned.
  void Progress(uint16_t Level);
  void FolderChange(const std::string& Folder, uint16_t Level);
  void FolderError(const std::string& Folder, uint16_t Level, int Error);
  void Entries(const std::string& Folder, uint16_t Level, TDirListing& Listing, const std::vector<TNameMask>& Masks);

private:
  struct TItem;
  using TItemPtr = std::shared_ptr<TItem>;

  void Push(TItemPtr Item, bool IsJob);
  void Walk();
  void CheckLoop();
  static void Check(TZelkFindFile& Owner, TItem& Item);
  bool Stopping() const;
  void StopAll();
  void Deliver(TItem& Item);

  TZelkFindFile& FOwner;
  const unsigned FThreads;
  const std::size_t FWindow;  // entries (and reports) waiting for delivery, at most

  std::mutex FMutex;
  std::condition_variable FChanged;  // any change of the queues or the state
  std::deque<TItemPtr> FOrdered;     // delivery order
  std::deque<TItemPtr> FJobs;        // chunks not yet taken by a checker
  std::size_t FQueued = 0;           // weight of FOrdered
  bool FWalkDone = false;
  bool FStop = false;
  std::exception_ptr FWalkError;
  uint64_t FNextFolderId = 0;                  // walker only
  std::shared_ptr<const std::string> FFolder;  // walker only: the folder being reported
  uint64_t FFolderId = 0;                      // walker only

  // Delivery state (the thread of Run only).
  int32_t FSkipBelow = -1;        // leave out what lies deeper than this level
  uint64_t FSkipBelowFolder = 0;  // the folder at that level
  uint64_t FSkipEntriesOf = UINT64_MAX;
  uint64_t FCurrentFolder = UINT64_MAX;

  std::vector<std::thread> FThreadsRunning;
};

}  // namespace zelk
