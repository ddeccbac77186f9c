// TIndexService: the worker's jobs (open, update, watch), the keeper's
// refreshes and the published snapshot.

#include "IndexService.h"

#include "IndexTexts.h"

#include "index/IndexBuilder.h"
#include "index/IndexFile.h"
#include "index/IndexKeeper.h"
#include "index/IndexRefresh.h"
#include "index/LoadedIndex.h"
#include "index/NameIndex.h"
#include "platform/PathNames.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

// How long the worker waits for the watch at a time before it looks whether
// the window is closing.
constexpr std::chrono::milliseconds WatchWaitStep{200};

QDateTime DateTimeOf(zelk::TFileTime Time) {
  if (Time <= zelk::FirstFileTime) return {};
  using namespace std::chrono;
  return QDateTime::fromMSecsSinceEpoch(duration_cast<milliseconds>(Time.time_since_epoch()).count(), Qt::UTC);
}

QString PathText(const std::string& Path) { return QFile::decodeName(QByteArray::fromStdString(Path)); }

}  // namespace

TIndexService::TIndexService(QString Path, QObject* Parent)
    : QObject(Parent), FPath(std::move(Path)), FPathBytes(QFile::encodeName(FPath).toStdString()) {
  FWorker = std::thread([this] { RunWorker(); });
}

TIndexService::~TIndexService() {
  FStopping = true;
  {
    std::lock_guard Guard(FSnapshotMutex);
    if (FProgress) FProgress->StopRequested = true;
  }
  {
    std::lock_guard Guard(FQueueMutex);
    FJobs.clear();
  }
  FQueueChanged.notify_all();
  if (FWorker.joinable()) FWorker.join();
}

QString TIndexService::DefaultPath() { return PathText(zelk::DefaultIndexPath()); }

bool TIndexService::FileExists() const { return QFileInfo::exists(FPath); }

namespace {

std::vector<std::string> FolderBytes(const QStringList& Folders) {
  std::vector<std::string> Bytes;
  for (const QString& Folder : Folders)
    if (!Folder.trimmed().isEmpty()) Bytes.push_back(QFile::encodeName(Folder.trimmed()).toStdString());
  return Bytes;
}

}  // namespace

void TIndexService::Open(const QStringList& Folders) { Post({TJobKind::Open, FolderBytes(Folders)}); }

void TIndexService::Update(const QStringList& Folders) { Post({TJobKind::Update, FolderBytes(Folders)}); }

void TIndexService::Repair(const QStringList& Folders) {
  {
    std::lock_guard Guard(FSnapshotMutex);
    FSnapshot = {};
  }
  Update(Folders);
}

void TIndexService::SetKeepFresh(bool On) { Post({On ? TJobKind::KeepFresh : TJobKind::StopKeeping, {}}); }

TIndexSnapshot TIndexService::Snapshot() const {
  std::lock_guard Guard(FSnapshotMutex);
  return FSnapshot;
}

QString TIndexService::ProgressText() const {
  std::lock_guard Guard(FSnapshotMutex);
  if (!FProgress) return {};
  return IndexProgressText(FProgress->Listings + FProgress->KeptFolders, FProgress->Entries);
}

void TIndexService::Post(TJob Job) {
  {
    std::lock_guard Guard(FQueueMutex);
    FJobs.push_back(std::move(Job));
  }
  FQueueChanged.notify_one();
}

void TIndexService::RunWorker() {
  for (;;) {
    TJob Job;
    {
      std::unique_lock Lock(FQueueMutex);
      FQueueChanged.wait(Lock, [this] { return Stopping() || !FJobs.empty(); });
      if (Stopping()) break;
      Job = std::move(FJobs.front());
      FJobs.pop_front();
    }
    try {
      switch (Job.Kind) {
        case TJobKind::Open: RunOpen(Job.Folders); break;
        case TJobKind::Update: RunUpdate(Job.Folders); break;
        case TJobKind::KeepFresh:
          FKeepFresh = true;
          if (!FKeeper) StartKeeper();
          break;
        case TJobKind::StopKeeping:
          FKeepFresh = false;
          StopKeeper();
          break;
      }
    } catch (const std::exception& Error) {
      // No memory, or a watch that could not start: said, and the window goes on.
      PostStatus(IndexRefreshFailedText(QString::fromStdString(Error.what())));
    }
  }
  // The keeper's refresh sees Stopping() and returns; then the watch ends.
  StopKeeper();
}

void TIndexService::RunOpen(const std::vector<std::string>& Folders) {
  {
    std::lock_guard Work(FWorkMutex);
    if (FCurrent) return;  // already open
  }
  FState = TIndexState::Loading;
  auto Loaded = std::make_unique<zelk::TNameIndex>();
  zelk::TIndexStatus Status = zelk::LoadIndex(FPathBytes, *Loaded);
  std::shared_ptr<const zelk::TLoadedIndex> Mapped;
  if (Status.Ok()) Mapped = zelk::TLoadedIndex::Load(FPathBytes, Status);
  if (Stopping()) return;
  if (Status.Error == zelk::TIndexError::NotFound) {
    FState = TIndexState::Idle;
    return;  // no index yet: the window offers to build one
  }
  if (!Mapped) {
    PostStatus(IndexUnusableText(QString::fromStdString(Status.Message)));
    RunUpdate(Folders);
    return;
  }
  {
    std::lock_guard Work(FWorkMutex);
    FCurrent = std::move(Loaded);
    std::lock_guard Guard(FSnapshotMutex);
    FSnapshot = {Mapped, DateTimeOf(Mapped->OldestComplete())};
  }
  FState = TIndexState::Ready;
  PostToUi([this] { emit SnapshotChanged(); });
  if (FKeepFresh) StartKeeper();
}

void TIndexService::RunUpdate(const std::vector<std::string>& Folders) {
  std::vector<std::string> Roots;
  QStringList Missing;
  for (const std::string& Folder : Folders) {
    if (zelk::IsExistingFolder(Folder))
      Roots.push_back(Folder);
    else
      Missing.append(PathText(Folder));
  }
  if (Roots.empty()) {
    PostStatus(IndexNoFolderText(Missing));
    PostBuildEnded(false);
    return;
  }

  auto Progress = std::make_shared<zelk::TIndexProgress>();
  Progress->ProgressInterval = 100;  // the status bar's count moves, and a close stops the build soon
  Progress->OnProgress = [this, Raw = Progress.get()](const zelk::TIndexProgress&) {
    if (Stopping()) Raw->StopRequested = true;
  };
  {
    std::lock_guard Guard(FSnapshotMutex);
    FProgress = Progress;
  }
  const TIndexState Before = FState.exchange(TIndexState::Building);
  PostToUi([this] { emit BuildStarted(); });

  const QDateTime Begin = QDateTime::currentDateTimeUtc();
  bool Done = false;
  try {
    std::lock_guard Work(FWorkMutex);
    zelk::TIndexBuildOptions Options;
    Options.Roots = Roots;
    // The current index's roots are refreshed; a root no longer among the
    // folders is dropped by building the whole index anew.
    const std::vector<std::string> Wanted = zelk::NormalisedRoots(Roots);
    const zelk::TNameIndex Empty;
    const zelk::TNameIndex* Old = FCurrent ? FCurrent.get() : &Empty;
    for (uint32_t R = 0; R < Old->RootCount(); ++R)
      if (std::find(Wanted.begin(), Wanted.end(), Old->Root(R).Path) == Wanted.end()) Old = &Empty;
    zelk::TNameIndex New = zelk::RefreshIndex(*Old, Options, Progress.get());
    if (!Progress->StopRequested && !Stopping()) {
      FCurrent = std::make_unique<zelk::TNameIndex>(std::move(New));
      Publish(Begin);
      Done = true;
    }
  } catch (const std::exception& Error) {
    // A root the walk cannot take, or no memory: the old index stays.
    PostStatus(IndexRefreshFailedText(QString::fromStdString(Error.what())));
  }
  {
    std::lock_guard Guard(FSnapshotMutex);
    FProgress.reset();
    FState = Done || Before == TIndexState::Ready ? TIndexState::Ready : TIndexState::Idle;
  }
  if (Stopping()) return;
  if (Done) PostStatus(IndexUpdatedText(Progress->Entries, Progress->UnreadableFolders, Missing));
  PostBuildEnded(Done);
  if (Done && FKeepFresh) StartKeeper();  // on the roots as they are now
}

void TIndexService::Publish(const QDateTime& UpdatedAt) {
  const zelk::TIndexStatus Saved = zelk::SaveIndex(*FCurrent, FPathBytes);
  std::shared_ptr<const zelk::TLoadedIndex> Loaded;
  if (Saved.Ok()) {
    zelk::TIndexStatus Status;
    Loaded = zelk::TLoadedIndex::Load(FPathBytes, Status);
  } else {
    PostStatus(IndexUnwritableText(QString::fromStdString(Saved.Message)));
  }
  // Searches answer from the file's mapping; when it cannot be had, from a
  // copy in memory.
  if (!Loaded) Loaded = std::make_shared<const zelk::TLoadedIndex>(*FCurrent);
  {
    std::lock_guard Guard(FSnapshotMutex);
    FSnapshot = {std::move(Loaded), UpdatedAt};
  }
  PostToUi([this] { emit SnapshotChanged(); });
}

void TIndexService::StartKeeper() {
  StopKeeper();  // one watch at a time, on the index's present roots
  std::vector<std::string> Roots;
  {
    std::lock_guard Work(FWorkMutex);
    if (!FCurrent) return;
    for (uint32_t R = 0; R < FCurrent->RootCount(); ++R) Roots.push_back(FCurrent->Root(R).Path);
  }
  if (Roots.empty() || Stopping()) return;
  zelk::TIndexKeeperOptions Options;
  // The index file's own writes must not start the next refresh.
  Options.Watch.IgnoredFolders.push_back(std::filesystem::path(FPathBytes).parent_path().string());
  FKeeper = std::make_unique<zelk::TIndexKeeper>(
      std::move(Roots),
      [this](const zelk::TRefreshRequest& Request, const zelk::TAbortTest& KeeperStopping) {
        KeeperRefresh(Request, KeeperStopping);
      },
      std::move(Options));
  // What changed before the watch was in place (while the window was
  // closed, or while the index was built) is found by one refresh of every
  // root once it is.
  while (!Stopping() && !FKeeper->Watch().WaitUntilWatching(WatchWaitStep)) {
  }
  if (!Stopping()) FKeeper->RefreshEverything();
}

void TIndexService::StopKeeper() { FKeeper.reset(); }

void TIndexService::KeeperRefresh(const zelk::TRefreshRequest& Request, const zelk::TAbortTest& KeeperStopping) {
  const auto Stop = [this, &KeeperStopping] { return Stopping() || KeeperStopping(); };
  std::lock_guard Work(FWorkMutex);
  if (!FCurrent || Stop()) return;
  const QDateTime Begin = QDateTime::currentDateTimeUtc();
  zelk::TIndexProgress Progress;
  Progress.ProgressInterval = 100;  // a close stops it soon
  Progress.OnProgress = [&Progress, &Stop](const zelk::TIndexProgress&) {
    if (Stop()) Progress.StopRequested = true;
  };
  const zelk::TIndexBuildOptions Options;  // no roots: every root of the index
  try {
    std::optional<zelk::TNameIndex> Next;
    if (!Request.Subtrees.empty()) Next = zelk::RefreshIndex(*FCurrent, Options, &Progress);
    if (!Request.Folders.empty() && !Progress.StopRequested)
      Next = zelk::RefreshFolders(Next ? *Next : *FCurrent, Request.Folders, Options, &Progress);
    if (!Next || Progress.StopRequested) return;  // stopped: the index stays as it was
    *FCurrent = std::move(*Next);
    Publish(Begin);
  } catch (const std::exception& Error) {
    // The keeper's thread must not throw; the next change or the periodic
    // refresh tries again.
    PostStatus(IndexRefreshFailedText(QString::fromStdString(Error.what())));
  }
}

void TIndexService::PostToUi(std::function<void()> Call) {
  QMetaObject::invokeMethod(this, std::move(Call), Qt::QueuedConnection);
}

void TIndexService::PostStatus(const QString& Text) {
  if (Stopping()) return;
  PostToUi([this, Text] { emit StatusText(Text); });
}

void TIndexService::PostBuildEnded(bool Ok) {
  if (Stopping()) return;
  PostToUi([this, Ok] { emit BuildEnded(Ok); });
}

#include "moc_IndexService.cpp"
