#pragma once
// The walk sink of a search on several threads: the records of the single
// walk, delivered in the same order.
//
// Run starts a walker thread that runs the walk; the sink appends to an
// ordered queue every record the walk hands over: progress, a folder, an
// unreadable folder, and the selected entries, in chunks. The entries of a
// chunk are checked (TEntryCheck, then the match record) by the checking
// threads, on copies of the entries and with a duplicate of the folder's
// descriptor, so that neither depends on the walker. The thread that runs Run
// delivers the queue to the report in order: it delivers the folder, and
// leaves out the entries and the subfolders the report's answer excludes; it
// waits for a chunk that is not checked yet, and checks it itself when no
// checking thread has taken it. The queue holds at most a fixed number of
// entries per thread: the walker waits when it is full, so memory does not
// grow with the tree. The walk itself always walks as if the answer were
// fiNone (it cannot wait for the answer).
//
// Abort: every thread asks the report's Aborted between entries (the check
// itself between blocks of content); Wake ends the waits. Nothing is
// delivered once Aborted is set. An exception of the walk, of a check or of
// the report stops every thread and leaves Run.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EntryCheck.h"
#include "SearchReport.h"
#include "WalkSink.h"

namespace zelk {

class TOrderedParallelSink final : public TWalkSink {
public:
  // Report and Check must outlive the sink. Threads: the checking threads
  // and the walker together (at least 2). WantDetails: whether a match's
  // record carries its metadata (MatchDetails).
  TOrderedParallelSink(TSearchReport& Report, TEntryCheck& Check, bool WantDetails, unsigned Threads);
  ~TOrderedParallelSink() override;
  TOrderedParallelSink(const TOrderedParallelSink&) = delete;
  TOrderedParallelSink& operator=(const TOrderedParallelSink&) = delete;

  // Runs Walk on a walker thread and delivers in the calling thread.
  void Run(const std::function<void()>& Walk) override;
  bool Stopped() const override;
  void Wake() override;

  void Progress(uint16_t Level) override;
  TFolderIgnore FolderEntered(const std::string& Folder, uint16_t Level) override;
  void FolderError(const std::string& Folder, uint16_t Level, int Error) override;
  void Entries(const TFolderEntries& Entries) override;

private:
  struct TItem;
  using TItemPtr = std::shared_ptr<TItem>;

  void Push(TItemPtr Item, bool IsJob);
  void RunWalker(const std::function<void()>& Walk);
  void CheckLoop();
  void Check(TItem& Item);
  void StopAll();
  void Deliver(TItem& Item);
  void DeliverChecked(const TItem& Item);
  // A descriptor of its own on Folder for the checks of its chunks, once
  // fewer than the most allowed are held (waits for that); null when stopped.
  std::shared_ptr<TFolderHandle> HoldFolder(const TFolderHandle& Folder);

  TSearchReport& FReport;
  TEntryCheck& FCheck;
  const bool FWantDetails;
  const unsigned FThreads;
  const std::size_t FWindow;  // entries (and reports) waiting for delivery, at most

  // Descriptors held by waiting chunks (HoldFolder). Declared before the
  // queues, so that it outlives the chunks they still hold at destruction.
  std::mutex FHeldMutex;
  std::condition_variable FHeldChanged;
  std::size_t FHeldFolders = 0;  // guarded by FHeldMutex

  std::mutex FMutex;
  std::condition_variable FChanged;  // any change of the queues or the state
  std::deque<TItemPtr> FOrdered;     // delivery order
  std::deque<TItemPtr> FJobs;        // chunks not yet taken by a checker
  std::size_t FQueued = 0;           // weight of FOrdered
  bool FWalkDone = false;
  std::atomic<bool> FStop{false};  // also read by the walker without FMutex
  std::exception_ptr FWalkError;
  uint64_t FNextFolderId = 0;                  // walker only
  std::shared_ptr<const std::string> FFolder;  // walker only: the folder being reported
  uint64_t FFolderId = 0;                      // walker only

  // Delivery state (the thread of Run only).
  int32_t FSkipBelow = -1;        // leave out what lies deeper than this level
  uint64_t FSkipBelowFolder = 0;  // the folder at that level
  uint64_t FSkipEntriesOf = UINT64_MAX;

  std::vector<std::thread> FThreadsRunning;
};

}  // namespace zelk
