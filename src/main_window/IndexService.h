#pragma once
// TIndexService: the window's name index. It opens the index file, builds or
// refreshes it for the indexed folders, keeps it fresh with a change watch
// (TIndexKeeper) while the window runs, and hands each search a snapshot to
// answer from.
//
// Work: every build, refresh and load runs off the UI thread: on the
// service's worker thread (Open, Update, SetKeepFresh) or on the keeper's
// thread (the watch's refreshes). One of them changes the index at a time.
// After each change the index file is written (temporary file, then renamed)
// and a new snapshot is published; a search keeps the snapshot it began with,
// so no search ever waits for the index.
//
// Faults: an index file that cannot be used (unreadable, corrupt, truncated,
// foreign, newer) is named in a status text and rebuilt for the indexed
// folders; a file that cannot be written leaves the snapshot in memory and
// says so. Nothing throws out of the service.
//
// Stopping: the destructor asks a running build or refresh to stop, waits for
// it (the build looks at the request every few folders) and for the watch to
// end. A stopped build is dropped: the file keeps the last complete index.
//
// Threads: construct, call and destroy on the UI thread; Snapshot and the
// progress getters may be called from any thread. Signals are emitted on the
// UI thread.

#include "IndexSnapshot.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zelk {
class TAbortTest;
class TLoadedIndex;
class TIndexKeeper;
class TNameIndex;
struct TIndexProgress;
struct TRefreshRequest;
}  // namespace zelk

// The state of the service as the window shows it.
enum class TIndexState {
  Idle,      // nothing loaded yet, or no index file
  Loading,   // reading the index file
  Building,  // a build or refresh the user sees (Open's rebuild, Update)
  Ready,     // a snapshot is there
};

class TIndexService final : public QObject {
  Q_OBJECT
public:
  // The index file at Path (zelkfind's default: DefaultIndexPath()).
  explicit TIndexService(QString Path, QObject* Parent = nullptr);
  ~TIndexService() override;
  TIndexService(const TIndexService&) = delete;
  TIndexService& operator=(const TIndexService&) = delete;

  // zelkfind's default index file.
  static QString DefaultPath();
  const QString& Path() const { return FPath; }
  // Whether an index file lies at Path (usable or not).
  bool FileExists() const;

  // Reads the index file in the background and publishes it; a file that
  // cannot be used is rebuilt for Folders. Then, when KeepFresh is on,
  // watches its roots and refreshes it once (what changed while the window
  // was closed).
  void Open(const QStringList& Folders);
  // Builds the index of Folders (missing ones are left out and named in the
  // status text), refreshing what the current index already holds; an index
  // whose roots are not all among Folders is built anew. Then watches them
  // when KeepFresh is on.
  void Update(const QStringList& Folders);
  // The published index turned out damaged: searches walk from now on, and
  // the index is written anew (as Update does) and published again.
  void Repair(const QStringList& Folders);
  // Watches the index's roots and keeps it fresh (on), or ends the watch.
  void SetKeepFresh(bool On);

  // The index to answer the next search from.
  TIndexSnapshot Snapshot() const;
  TIndexState State() const { return FState.load(); }
  // "正在建立索引: N 个文件夹, M 个项目..." while a build the user sees runs;
  // empty otherwise.
  QString ProgressText() const;

signals:
  // A text for the status bar: a finished update, a fault, a rebuild.
  void StatusText(const QString& Text);
  // A build the user sees began or ended (Ok false when it failed or stopped).
  void BuildStarted();
  void BuildEnded(bool Ok);
  // A new snapshot is published.
  void SnapshotChanged();

private:
  enum class TJobKind { Open, Update, KeepFresh, StopKeeping };
  struct TJob {
    TJobKind Kind;
    std::vector<std::string> Folders;
  };

  void Post(TJob Job);
  void RunWorker();
  void RunOpen(const std::vector<std::string>& Folders);
  void RunUpdate(const std::vector<std::string>& Folders);
  void StartKeeper();
  void StopKeeper();
  void KeeperRefresh(const zelk::TRefreshRequest& Request, const zelk::TAbortTest& KeeperStopping);
  // Writes FCurrent to the file and publishes it as the snapshot. Under FWorkMutex.
  void Publish(const QDateTime& UpdatedAt);
  bool Stopping() const { return FStopping.load(); }
  // Runs Call on the UI thread (a queued call, dropped if the service is
  // destroyed first).
  void PostToUi(std::function<void()> Call);
  // Emit their signals on the UI thread, unless the service is being destroyed.
  void PostStatus(const QString& Text);
  void PostBuildEnded(bool Ok);

  const QString FPath;
  const std::string FPathBytes;

  // The worker's queue.
  std::mutex FQueueMutex;
  std::condition_variable FQueueChanged;
  std::deque<TJob> FJobs;
  std::atomic<bool> FStopping{false};

  // Held while the index is built, refreshed or replaced (worker or keeper).
  std::mutex FWorkMutex;
  std::unique_ptr<zelk::TNameIndex> FCurrent;  // under FWorkMutex
  bool FKeepFresh = false;                     // worker only

  mutable std::mutex FSnapshotMutex;
  TIndexSnapshot FSnapshot;                         // under FSnapshotMutex
  std::shared_ptr<zelk::TIndexProgress> FProgress;  // the build the user sees; under FSnapshotMutex

  std::atomic<TIndexState> FState{TIndexState::Idle};
  std::unique_ptr<zelk::TIndexKeeper> FKeeper;  // worker only
  std::thread FWorker;                          // last: started when the rest is ready
};
