#include "IndexUpdate.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "CriteriaBuilder.h"
#include "InterruptWatcher.h"
#include "index/IndexFile.h"
#include "index/IndexKeeper.h"
#include "index/IndexRefresh.h"
#include "platform/ConsoleText.h"
#include "platform/PathNames.h"
#include "search/SearchCriteria.h"

namespace zelk::cli {
namespace {

constexpr int ExitDone = 0;
constexpr int ExitError = 2;
constexpr int ExitSignalBase = 128;

// The folders of -p (level marks play no part: a root is indexed whole);
// missing ones are named on stderr and counted in Missing.
std::vector<std::string> RootsOf(const TCliOptions& Options, int& Missing) {
  TSearchCriteria Criteria;
  FillCriteria(Options, Criteria);
  const TTargetPaths& Targets = Criteria.Files().GetTargetPaths();
  std::vector<std::string> Roots;
  for (int I = 0; I < Targets.Count(); ++I) {
    const std::string& Folder = Targets[I].Path;
    if (IsExistingFolder(Folder)) {
      Roots.push_back(Folder);
      continue;
    }
    ++Missing;
    WriteText(stderr, (PathExists(Folder) ? "zelkfind: not a folder: " + Folder.substr(0, Folder.size() - 1)
                                          : "zelkfind: no such folder: " + Folder) +
                          "\n");
  }
  return Roots;
}

// The first Ctrl-C or SIGTERM, for a thread that waits for it.
class TStopRequest {
public:
  void Request() {
    std::lock_guard Lock(FMutex);
    FRequested = true;
    FChanged.notify_all();
  }
  void Wait() {
    std::unique_lock Lock(FMutex);
    FChanged.wait(Lock, [this] { return FRequested; });
  }

private:
  std::mutex FMutex;
  std::condition_variable FChanged;
  bool FRequested = false;
};

// The index after a watch's request: subtrees take a refresh of every root
// (one statx per unchanged folder), folders are read again. An incomplete
// result (stopped) is not taken.
TNameIndex Refreshed(const TNameIndex& Current, const TRefreshRequest& Request, const TIndexBuildOptions& Base,
                     const TAbortTest& Stopping) {
  TIndexProgress Progress;
  Progress.OnProgress = [&Progress, &Stopping](const TIndexProgress&) {
    if (Stopping()) Progress.StopRequested = true;
  };
  TIndexBuildOptions Options = Base;
  Options.Roots.clear();  // every root of the index
  TNameIndex Next = Request.Subtrees.empty() ? TNameIndex(Current) : RefreshIndex(Current, Options, &Progress);
  if (!Request.Folders.empty() && !Progress.StopRequested)
    Next = RefreshFolders(Next, Request.Folders, Options, &Progress);
  return Progress.StopRequested ? TNameIndex(Current) : Next;
}

// Keeps the index at Path fresh until Stop is requested.
void KeepFresh(TNameIndex Current, const std::vector<std::string>& Roots, const TIndexBuildOptions& Base,
               const std::string& Path, TStopRequest& Stop) {
  TIndexKeeperOptions KeeperOptions;
  KeeperOptions.Watch.IgnoredFolders.push_back(std::filesystem::path(Path).parent_path().string());
  TIndexKeeper Keeper(
      Roots,
      [&Current, &Base, &Path](const TRefreshRequest& Request, const TAbortTest& Stopping) {
        TNameIndex Next = Refreshed(Current, Request, Base, Stopping);
        if (Stopping()) return;
        Current = std::move(Next);
        if (const TIndexStatus Saved = SaveIndex(Current, Path); !Saved.Ok())
          WriteText(stderr, "zelkfind: " + Saved.Message + "\n");
      },
      KeeperOptions);
  // What changed while the index was built, before the watch began, is found
  // by one refresh once the watch is in place (a statx per unchanged folder).
  // (A signal meanwhile ends the program without waiting for this.)
  Keeper.Watch().WaitUntilWatching(std::chrono::minutes(10));
  Keeper.RefreshEverything();
  Stop.Wait();
}

}  // namespace

int UpdateIndex(const TCliOptions& Options) {
  TIndexProgress Progress;
  TStopRequest Stop;
  TInterruptWatcher Interrupts(
      [&] {
        Progress.StopRequested = true;
        Stop.Request();
      },
      [](TInterruptWatcher::TClock::time_point) {});

  int Missing = 0;
  TIndexBuildOptions BuildOptions;
  BuildOptions.Roots = RootsOf(Options, Missing);
  BuildOptions.Threads = Options.Threads;
  if (BuildOptions.Roots.empty()) {
    WriteText(stderr, "zelkfind: no folder to index\n");
    return ExitError;
  }

  const std::string Path = Options.IndexFile.empty() ? DefaultIndexPath() : Options.IndexFile;
  TNameIndex Old;
  if (const TIndexStatus Loaded = LoadIndex(Path, Old); !Loaded.Ok() && Loaded.Error != TIndexError::NotFound)
    WriteText(stderr, "zelkfind: " + Loaded.Message + "; building a new index\n");

  const bool ShowProgress = IsInteractiveFd(2);
  if (ShowProgress)
    Progress.OnProgress = [](const TIndexProgress& P) {
      WriteText(stderr, "\rzelkfind: indexing: " + std::to_string(P.Listings + P.KeptFolders) + " folders, " +
                            std::to_string(P.Entries) + " entries");
    };
  const TNameIndex New = RefreshIndex(Old, BuildOptions, &Progress);
  if (ShowProgress) WriteText(stderr, "\n");

  if (Interrupts.Interrupted()) return ExitSignalBase + Interrupts.Signal();
  if (const TIndexStatus Saved = SaveIndex(New, Path); !Saved.Ok()) {
    WriteText(stderr, "zelkfind: " + Saved.Message + "\n");
    return ExitError;
  }
  if (const uint64_t Unreadable = Progress.UnreadableFolders; Unreadable > 0 && !Options.Quiet)
    WriteText(stderr, "zelkfind: " + std::to_string(Unreadable) +
                          " folders could not be read; they are indexed without their entries\n");
  if (Options.Watch) {
    KeepFresh(New, BuildOptions.Roots, BuildOptions, Path, Stop);
    return ExitSignalBase + Interrupts.Signal();
  }
  return Missing > 0 ? ExitError : ExitDone;
}

}  // namespace zelk::cli
