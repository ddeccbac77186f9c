#include "IndexUpdate.h"

#include <string>
#include <vector>

#include "CriteriaBuilder.h"
#include "InterruptWatcher.h"
#include "index/IndexFile.h"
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

}  // namespace

int UpdateIndex(const TCliOptions& Options) {
  TIndexProgress Progress;
  TInterruptWatcher Interrupts([&] { Progress.StopRequested = true; }, [](TInterruptWatcher::TClock::time_point) {});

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
  return Missing > 0 ? ExitError : ExitDone;
}

}  // namespace zelk::cli
