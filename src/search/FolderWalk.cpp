// The folder walk: every target, depth first.
//
// Each folder is read once. Its names are tested against the target's masks
// in memory, in listing order, and an entry that several masks select is
// reported once. The subfolders to descend into are collected from the same
// listing. Targets that overlap walk a folder once (WalkCoverage.h).
//
// The walk keeps its own stack instead of recursing, and opens every folder
// relative to its parent's open descriptor, so neither the depth of a tree
// nor the length of its paths limits it. At most MaxHeldFolders folders of
// the stack are held open; the shallowest ones are closed beyond that (after
// noting their identity) and opened again through ".." on the way back up,
// checked against that identity; should it differ (the tree was moved
// meanwhile), the folder is opened again name by name from the target.

#include <cerrno>
#include <cstdint>
#include <deque>
#include <limits>
#include <string_view>
#include <vector>

#include "FolderWalk.h"

#include "WalkCoverage.h"
#include "Wildcard.h"
#include "platform/PathNames.h"

namespace zelk {
namespace {

// Open folders per walk: enough for the depth of ordinary trees, far below
// the process's descriptor limit.
constexpr std::size_t MaxHeldFolders = 64;

}  // namespace

bool PassesFolderFilters(const TStringList& Filters, const std::string& Folder) {
  for (const std::string& Pattern : Filters) {
    if (Pattern.empty()) continue;
    const std::string_view Rest = std::string_view(Pattern).substr(1);
    if (Pattern[0] == '>' && !WildcardMatch(Folder, Rest)) return false;
    if (Pattern[0] == '<' && WildcardMatch(Folder, Rest)) return false;
  }
  return true;
}

bool FolderIsGone(int Error) { return Error == ENOENT || Error == ENOTDIR || Error == ELOOP; }

// A folder on the walk's current path whose subfolders are still to be walked.
struct TFolderWalk::TOpenFolder {
  std::string Path;                     // ends in PathDelimiter
  std::string Name;                     // in its parent; empty for the target
  TFolderHandle Folder;                 // closed when the budget of open folders requires
  uint64_t Device = 0, Inode = 0;       // noted when Folder is closed
  std::vector<std::string> Subfolders;  // names, in listing order
  std::size_t Next = 0;
};

TFolderWalk::TFolderWalk(TSearchCriteria& Criteria, uint32_t FolderSkipMask,
                         const std::atomic<uint16_t>& ProgressLevel)
    : FCriteria(Criteria), FFolderSkipMask(FolderSkipMask), FProgressLevel(ProgressLevel) {}

void TFolderWalk::Run(TWalkSink& Sink) {
  const TTargetPaths& Targets = FCriteria.Files().GetTargetPaths();
  TWalkCoverage Coverage(Targets);
  FSink = &Sink;
  FCoverage = &Coverage;
  // Every way out, an exception included, leaves the walk as it was before.
  struct TRunState {
    TFolderWalk& Walk;
    ~TRunState() {
      Walk.FSink = nullptr;
      Walk.FCoverage = nullptr;
      Walk.FTarget = nullptr;
      Walk.FMasks.clear();
      Walk.FLevel = 0;
    }
  } State{*this};
  for (int Index = 0; Index < Targets.Count() && !Stopped(); ++Index) {
    FLevel = 0;
    FTarget = &Targets[Index];
    FMasks = PrepareMasks(FTarget->Masks);
    WalkTarget();
  }
}

void TFolderWalk::WalkTarget() {
  std::deque<TOpenFolder> Path;
  std::size_t FirstHeld = 1;  // Path[0] and Path[FirstHeld...] are open
  if (!EnterFolder(FTarget->Path, nullptr, {}, Path)) return;
  while (!Path.empty() && !Stopped()) {
    TOpenFolder& Top = Path.back();
    if (Top.Next == Top.Subfolders.size()) {
      if (Path.size() >= 2 && !Path[Path.size() - 2].Folder.IsOpen()) {
        ReopenFolder(Path, Path.size() - 2);
        FirstHeld = Path.size() - 2;
      }
      Path.pop_back();
      --FLevel;
      continue;
    }
    const std::string Name = Top.Subfolders[Top.Next++];
    const std::size_t Depth = Path.size();
    EnterFolder(Top.Path + Name + PathDelimiter, &Top.Folder, Name, Path);
    // When a folder was pushed, keep the open ones within the budget.
    if (Path.size() > Depth && Path.size() - FirstHeld + 1 > MaxHeldFolders) {
      TOpenFolder& Shallowest = Path[FirstHeld++];
      Shallowest.Folder.Identify(Shallowest.Device, Shallowest.Inode);
      Shallowest.Folder.Close();
    }
  }
}

// Opens Path[Index] again (its child Path[Index + 1] is open): through ".."
// when that is still the same folder, else name by name from the target.
// A folder that cannot be opened again is reported and its remaining
// subfolders are left out.
void TFolderWalk::ReopenFolder(std::deque<TOpenFolder>& Path, std::size_t Index) {
  TOpenFolder& Folder = Path[Index];
  TFolderHandle Parent = TFolderHandle::OpenParent(Path[Index + 1].Folder);
  uint64_t Device = 0, Inode = 0;
  if (Parent.Identify(Device, Inode) && Device == Folder.Device && Inode == Folder.Inode) {
    Folder.Folder = std::move(Parent);
    return;
  }
  TFolderHandle Walk = TFolderHandle::Open(Path[0].Path);
  for (std::size_t Step = 1; Step <= Index && Walk.IsOpen(); ++Step)
    Walk = TFolderHandle::OpenAt(Walk, Path[Step].Name);
  if (Walk.IsOpen()) {
    Folder.Folder = std::move(Walk);
    return;
  }
  if (Folder.Next < Folder.Subfolders.size() && !FolderIsGone(Walk.Error()))
    FSink->FolderError(Folder.Path, static_cast<uint16_t>(Index + 1), Walk.Error());
  Folder.Next = Folder.Subfolders.size();
}

// One folder: progress, folder filters, the folder event, its entries, and the
// subfolders to walk next (pushed onto Path). False when the folder was not
// entered, or was left because of an abort.
bool TFolderWalk::EnterFolder(std::string Folder, const TFolderHandle* Parent, const std::string& Name,
                              std::deque<TOpenFolder>& Path) {
  if (Stopped()) return false;
  uint16_t& Level = FLevel;
  if (Level <= FProgressLevel.load(std::memory_order_relaxed)) FSink->Progress(static_cast<uint16_t>(Level + 1));
  // A folder that an earlier target walked as deep as this one would is left
  // out (overlapping targets).
  const TWalkCoverage::TReach Reach = TWalkCoverage::ReachOf(*FTarget, static_cast<uint16_t>(Level + 1));
  if (FCoverage->Covered(Folder, Reach)) return false;
  if (!PassesFolderFilters(FCriteria.Files().Paths(), Folder)) return false;

  ++Level;
  // Leaves the level again unless the folder stays on the path.
  struct TLevelGuard {
    uint16_t& Level;
    bool Keep = false;
    ~TLevelGuard() {
      if (!Keep) --Level;
    }
  } LevelGuard{Level};

  const TFolderIgnore Answer = FSink->FolderEntered(Folder, Level);
  const TTargetPath& Target = *FTarget;
  const bool EntriesNew = FCoverage->Visit(Folder, Reach);
  const bool WantEntries = (Answer == fiNone || Answer == fiJustSubfolders) && Level >= Target.MinLevel && EntriesNew;
  const bool WantSubfolders = Target.Subfolders && (Answer == fiNone || Answer == fiJustThis) &&
                              (Target.MaxLevel == 0 || Target.MaxLevel > Level) &&
                              Level < std::numeric_limits<uint16_t>::max();
  if (!WantEntries && !WantSubfolders) return true;

  // A folder that is gone contributes nothing; one that is there but cannot
  // be read is reported.
  TDirListing Listing = Parent != nullptr ? TDirListing::OpenAt(*Parent, Name) : TDirListing::Open(Folder);
  if (Listing.Error() != 0 && !(!Listing.IsOpen() && FolderIsGone(Listing.Error())))
    FSink->FolderError(Folder, Level, Listing.Error());
  if (!Listing.IsOpen()) return true;

  if (WantEntries) FSink->Entries({Folder, Level, Listing, FMasks});
  if (!WantSubfolders) return true;

  TOpenFolder Open;
  for (TDirEntry& Entry : Listing.Entries()) {
    if (Stopped()) return false;
    // IsDirectory is false for a symbolic link, so links are never followed.
    if (Entry.IsDirectory() && (FFolderSkipMask == 0 || (Entry.Attributes(FFolderSkipMask) & FFolderSkipMask) == 0))
      Open.Subfolders.push_back(Entry.Name());
  }
  if (Open.Subfolders.empty()) return true;
  Open.Path = std::move(Folder);
  Open.Name = Name;
  Open.Folder = std::move(Listing).TakeFolder();
  Path.push_back(std::move(Open));
  LevelGuard.Keep = true;
  return true;
}

}  // namespace zelk
