// The folder walk of TZelkFindFile: every target, depth first.
//
// Each folder is read once. Its names are tested against the target's masks
// in memory, one pass per mask, so the events come in the order a walk that
// enumerates each mask separately would give. The subfolders to descend into
// are collected from the same listing.
//
// The walk keeps its own stack instead of recursing, so a tree thousands of
// folders deep neither exhausts the thread's stack nor, beyond
// MaxHeldFolders levels, the process's file descriptors.

#include <cstdint>
#include <deque>
#include <limits>
#include <string_view>
#include <vector>

#include "NameMask.h"
#include "ZelkFindFile.h"
#include "platform/PathNames.h"

namespace zelk {
namespace {

// Folders whose listing (and descriptor) stays open while their subfolders
// are walked, so that those are opened relative to it without following a
// symbolic link. Deeper folders are opened by path, which would follow a link
// only if one replaced the folder between its listing and its opening.
constexpr std::size_t MaxHeldFolders = 256;

// Folder filters: ">pattern" must match the folder, "<pattern" must not.
bool PassesFolderFilters(const TStringList& Filters, const std::string& Folder)
{
  for (const std::string& Pattern : Filters) {
    if (Pattern.empty())
      continue;
    const std::string_view Rest = std::string_view(Pattern).substr(1);
    if (Pattern[0] == '>' && !WildcardMatch(Folder, Rest))
      return false;
    if (Pattern[0] == '<' && WildcardMatch(Folder, Rest))
      return false;
  }
  return true;
}

} // namespace

// A folder on the walk's current path whose subfolders are still to be walked.
struct TZelkFindFile::TOpenFolder {
  std::string Path;                     // ends in PathDelimiter
  TDirListing Listing;                  // open while children open relative to it
  std::vector<std::string> Subfolders;  // names, in listing order
  std::size_t Next = 0;
};

void TZelkFindFile::RunSearch()
{
  const TTargetPaths& Targets = FActiveCriteria->Files().GetTargetPaths();
  for (int Index = 0; Index < Targets.Count() && !Aborted(); ++Index) {
    FLevel = 0;
    FCurrentTarget = &Targets[Index];
    FTargetMasks.clear();
    for (const std::string& Mask : FCurrentTarget->Masks)
      FTargetMasks.emplace_back(Mask);
    SearchTarget();
  }
}

void TZelkFindFile::SearchTarget()
{
  // Every way out, an exception included, leaves Level as it was.
  struct TLevelRestore {
    uint16_t& Level;
    uint16_t Saved;
    ~TLevelRestore() { Level = Saved; }
  } Restore{FLevel, FLevel};

  std::deque<TOpenFolder> Path;
  if (!EnterFolder(FCurrentTarget->Path, nullptr, {}, Path))
    return;
  while (!Path.empty() && !Aborted()) {
    TOpenFolder& Top = Path.back();
    if (Top.Next == Top.Subfolders.size()) {
      Path.pop_back();
      --FLevel;
      continue;
    }
    const std::string Name = Top.Subfolders[Top.Next++];
    EnterFolder(Top.Path + Name + PathDelimiter, Top.Listing.IsOpen() ? &Top.Listing : nullptr, Name, Path);
  }
}

// One folder: progress, folder filters, the folder event, its entries, and the
// subfolders to walk next (pushed onto Path). False when the folder was not
// entered, or was left because of an abort.
bool TZelkFindFile::EnterFolder(std::string Folder, const TDirListing* Parent, const std::string& Name,
                                std::deque<TOpenFolder>& Path)
{
  if (Aborted())
    return false;
  if (FLevel <= ProgressLevel()) {
    FDone.fetch_add(1, std::memory_order_relaxed);
    DoSearchProgress();
  }
  if (!PassesFolderFilters(FActiveCriteria->Files().Paths(), Folder))
    return false;

  ++FLevel;
  // Leaves the level again unless the folder stays on the path.
  struct TLevelGuard {
    uint16_t& Level;
    bool Keep = false;
    ~TLevelGuard() {
      if (!Keep)
        --Level;
    }
  } LevelGuard{FLevel};

  const TFolderIgnore Answer = DoFolderChange(Folder);
  const TTargetPath& Target = *FCurrentTarget;
  const bool WantEntries =
      (Answer == fiNone || Answer == fiJustSubfolders) && FLevel >= Target.MinLevel;
  const bool WantSubfolders = Target.Subfolders && (Answer == fiNone || Answer == fiJustThis) &&
                              (Target.MaxLevel == 0 || Target.MaxLevel > FLevel) &&
                              FLevel < std::numeric_limits<uint16_t>::max();
  if (!WantEntries && !WantSubfolders)
    return true;

  // A folder that cannot be read (gone, no access) contributes nothing.
  TDirListing Listing = Parent != nullptr ? TDirListing::OpenAt(*Parent, Name) : TDirListing::Open(Folder);
  if (!Listing.IsOpen())
    return true;

  if (WantEntries) {
    for (const TNameMask& Mask : FTargetMasks) {
      for (TDirEntry& Entry : Listing.Entries()) {
        if (Aborted())
          return false;
        if (Mask.Selects(Entry.Name()) && IsAcceptedFile(Folder, Entry))
          DoFileMatch(Folder, Entry);
      }
    }
  }
  if (!WantSubfolders)
    return true;

  TOpenFolder Open;
  for (TDirEntry& Entry : Listing.Entries()) {
    if (Aborted())
      return false;
    // IsDirectory is false for a symbolic link, so links are never followed.
    if (Entry.IsDirectory() &&
        (FFolderSkipMask == 0 || (Entry.Attributes(FFolderSkipMask) & FFolderSkipMask) == 0))
      Open.Subfolders.push_back(Entry.Name());
  }
  if (Open.Subfolders.empty())
    return true;
  Open.Path = std::move(Folder);
  if (Path.size() < MaxHeldFolders)
    Open.Listing = std::move(Listing);
  Path.push_back(std::move(Open));
  LevelGuard.Keep = true;
  return true;
}

} // namespace zelk
