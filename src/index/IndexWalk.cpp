#include "IndexWalk.h"

#include <limits>
#include <optional>
#include <string_view>

#include "IndexCandidates.h"
#include "platform/PathNames.h"
#include "search/FolderWalk.h"
#include "search/StringList.h"
#include "search/WalkCoverage.h"

namespace zelk {
namespace {

// Open folders per walk, as for the disk walk: the deepest ones stay open,
// shallower ones are opened again by name when the walk comes back to them.
constexpr std::size_t MaxHeldFolders = 64;
// Without a folder skip mask a subfolder is not examined in its parent's
// walk but opened first when it is entered: opening it without following a
// link (POSIX: O_NOFOLLOW | O_DIRECTORY) fails, as gone, for one that became a
// link or a file, which is the examination's whole answer then.
#if defined(_WIN32)
constexpr bool OpenTellsFolders = false;
#else
constexpr bool OpenTellsFolders = true;
#endif
constexpr uint16_t MaxLevel = std::numeric_limits<uint16_t>::max();

bool SamePathPart(std::string_view A, std::string_view B) { return PathsCaseSensitive ? A == B : SameText(A, B); }

// Root paths are kept as they were given; compare them as folder paths.
std::string AsFolderPath(std::string Path) {
  if (Path.empty() || Path.back() != PathDelimiter) Path += PathDelimiter;
  return Path;
}

bool HoldsPath(const std::string& Root, const std::string& FolderPath) {
  return FolderPath.size() >= Root.size() && SamePathPart(std::string_view(FolderPath).substr(0, Root.size()), Root);
}

}  // namespace

uint32_t IndexFolderOf(const TIndexView& Index, const std::string& FolderPath) {
  std::optional<uint32_t> BestRoot;
  size_t BestLength = 0;
  for (uint32_t R = 0; R < Index.RootCount(); ++R) {
    const std::string Root = AsFolderPath(Index.Root(R).Path);
    if (HoldsPath(Root, FolderPath) && (!BestRoot || Root.size() > BestLength)) {
      BestRoot = R;
      BestLength = Root.size();
    }
  }
  if (!BestRoot) return NoFolder;
  uint32_t Folder = Index.RootFolder(*BestRoot);
  std::string_view Rest = std::string_view(FolderPath).substr(BestLength);
  while (!Rest.empty() && Folder != NoFolder) {
    const size_t End = Rest.find(PathDelimiter);
    const std::string_view Name = Rest.substr(0, End);
    Rest = End == std::string_view::npos ? std::string_view() : Rest.substr(End + 1);
    if (Name.empty()) continue;
    // A folder's subfolders have larger ids than it has.
    const uint32_t Parent = Folder;
    Folder = NoFolder;
    for (uint32_t F = Parent + 1; F < Index.FolderCount(); ++F) {
      if (Index.FolderParent(F) == Parent && SamePathPart(Index.FolderName(F), Name)) {
        Folder = F;
        break;
      }
    }
  }
  return Folder;
}

bool IndexRootHolds(const TIndexView& Index, const std::string& FolderPath) {
  for (uint32_t R = 0; R < Index.RootCount(); ++R)
    if (HoldsPath(AsFolderPath(Index.Root(R).Path), FolderPath)) return true;
  return false;
}

bool IndexAnswersFor(const TIndexView& Index, const std::string& FolderPath) {
  if (!IndexRootHolds(Index, FolderPath)) return false;
  return IndexFolderOf(Index, FolderPath) != NoFolder || !IsExistingFolder(FolderPath);
}

// What one target needs from the index: the levels of its folders, its
// candidates grouped by folder, and the folders on the way to them.
struct TIndexWalk::TPlan {
  uint32_t Target = NoFolder;
  std::vector<uint16_t> Levels;           // per index folder: 1 for the target, 0 outside its tree
  std::vector<uint32_t> CandidateStarts;  // per folder + 1: where its candidates begin in Candidates
  std::vector<uint32_t> Candidates;       // entry ids, ascending within a folder
  std::vector<uint32_t> ChildStarts;      // per folder + 1: where its subfolders to walk begin in Children
  std::vector<uint32_t> Children;         // folders that hold candidates or lie above one, ascending

  TPlan(const TIndexView& Index, const TTargetPath& Path);

  bool HasCandidates(uint32_t Folder) const {
    return !Candidates.empty() && CandidateStarts[Folder + 1] > CandidateStarts[Folder];
  }
  bool HasChildren(uint32_t Folder) const { return !Children.empty() && ChildStarts[Folder + 1] > ChildStarts[Folder]; }
};

TIndexWalk::TPlan::TPlan(const TIndexView& Index, const TTargetPath& Path)
    : Target(IndexFolderOf(Index, Path.Path)) {
  if (Target == NoFolder) return;
  // No candidate at all: no folder to walk below the target, whose own
  // record the walk still reports.
  const std::optional<std::vector<uint32_t>> Found = CandidateEntries(Index, Path.Masks);
  if (Found && Found->empty()) return;
  const uint32_t Folders = static_cast<uint32_t>(Index.FolderCount());
  Levels.assign(Folders, 0);
  Levels[Target] = 1;
  for (uint32_t F = Target + 1; F < Folders; ++F) {
    const uint32_t Parent = Index.FolderParent(F);
    if (Parent != NoFolder && Levels[Parent] != 0 && Levels[Parent] < MaxLevel)
      Levels[F] = static_cast<uint16_t>(Levels[Parent] + 1);
  }
  // The levels whose entries the target reports (the disk walk's plan).
  const auto EntriesWanted = [&Path](uint16_t Level) {
    return Level != 0 && Level >= Path.MinLevel && (Path.MaxLevel == 0 || Level <= Path.MaxLevel) &&
           (Path.Subfolders || Level == 1);
  };

  // Each block's details are read once, not once per candidate.
  const std::vector<uint32_t> FolderOf = Index.EntryFolders(Found ? &*Found : nullptr);
  const auto ForEachCandidate = [&](auto&& Take) {
    for (size_t I = 0; I < FolderOf.size(); ++I)
      if (EntriesWanted(Levels[FolderOf[I]])) Take(Found ? (*Found)[I] : static_cast<uint32_t>(I), FolderOf[I]);
  };
  CandidateStarts.assign(size_t{Folders} + 1, 0);
  ForEachCandidate([&](uint32_t, uint32_t Folder) { ++CandidateStarts[Folder + 1]; });
  for (uint32_t F = 0; F < Folders; ++F) CandidateStarts[F + 1] += CandidateStarts[F];
  Candidates.resize(CandidateStarts[Folders]);
  {
    std::vector<uint32_t> Cursor(CandidateStarts.begin(), CandidateStarts.end() - 1);
    ForEachCandidate([&](uint32_t Entry, uint32_t Folder) { Candidates[Cursor[Folder]++] = Entry; });
  }

  // Children before parents: a folder is on the way when it holds candidates
  // or a subfolder of it is on the way.
  std::vector<uint8_t> OnTheWay(Folders, 0);
  for (uint32_t F = Folders; F-- > Target;) {
    if (Levels[F] == 0 || !(OnTheWay[F] || HasCandidates(F))) continue;
    OnTheWay[F] = 1;
    if (F != Target) OnTheWay[Index.FolderParent(F)] = 1;
  }
  ChildStarts.assign(size_t{Folders} + 1, 0);
  for (uint32_t F = Target + 1; F < Folders; ++F)
    if (OnTheWay[F]) ++ChildStarts[Index.FolderParent(F) + 1];
  for (uint32_t F = 0; F < Folders; ++F) ChildStarts[F + 1] += ChildStarts[F];
  Children.resize(ChildStarts[Folders]);
  std::vector<uint32_t> Cursor(ChildStarts.begin(), ChildStarts.end() - 1);
  for (uint32_t F = Target + 1; F < Folders; ++F)
    if (OnTheWay[F]) Children[Cursor[Index.FolderParent(F)]++] = F;
}

// A folder on the walk's current path whose subfolders are still to be walked.
struct TIndexWalk::TOpenFolder {
  std::string Path;  // ends in PathDelimiter
  std::string Name;  // in its parent; empty for the target
  uint16_t Level = 0;
  TFolderHandle Folder;  // closed when the budget of open folders requires
  std::vector<std::pair<uint32_t, std::string>> Subfolders;  // index folder and name, in walk order
  std::size_t Next = 0;
};

TIndexWalk::TIndexWalk(const TIndexView& Index, TSearchCriteria& Criteria,
                       uint32_t FolderSkipMask, const std::atomic<uint16_t>& ProgressLevel)
    : FIndex(Index), FCriteria(Criteria), FFolderSkipMask(FolderSkipMask),
      FProgressLevel(ProgressLevel) {}

TIndexWalk::~TIndexWalk() = default;

void TIndexWalk::Run(TWalkSink& Sink) {
  const TTargetPaths& Targets = FCriteria.Files().GetTargetPaths();
  TWalkCoverage Coverage(Targets);
  FSink = &Sink;
  FCoverage = &Coverage;
  // Every way out, an exception included, leaves the walk as it was before.
  struct TRunState {
    TIndexWalk& Walk;
    ~TRunState() {
      Walk.FSink = nullptr;
      Walk.FCoverage = nullptr;
      Walk.FTarget = nullptr;
      Walk.FMasks.clear();
      Walk.FPlan = nullptr;
    }
  } State{*this};
  for (int Index = 0; Index < Targets.Count() && !Stopped(); ++Index) {
    FTarget = &Targets[Index];
    FMasks = PrepareMasks(FTarget->Masks);
    TPlan Plan(FIndex, *FTarget);
    FPlan = &Plan;
    WalkTarget();
    FPlan = nullptr;
  }
}

void TIndexWalk::WalkTarget() {
  std::deque<TOpenFolder> Open;
  EnterFolder(FPlan->Target, FTarget->Path, nullptr, {}, 1, Open);
  while (!Open.empty() && !Stopped()) {
    TOpenFolder& Top = Open.back();
    if (Top.Next == Top.Subfolders.size()) {
      Open.pop_back();
      continue;
    }
    if (!Top.Folder.IsOpen()) {
      ReopenFolder(Open, Open.size() - 1);
      if (!Top.Folder.IsOpen()) continue;
    }
    const auto& [Folder, Name] = Top.Subfolders[Top.Next++];
    const std::size_t Depth = Open.size();
    EnterFolder(Folder, Top.Path + Name + PathDelimiter, &Top.Folder, Name, static_cast<uint16_t>(Top.Level + 1),
                Open);
    // When a folder was pushed, keep the open ones within the budget.
    if (Open.size() > Depth && Open.size() > MaxHeldFolders) Open[Open.size() - 1 - MaxHeldFolders].Folder.Close();
  }
}

bool TIndexWalk::OpensFirst() const { return OpenTellsFolders && FFolderSkipMask == 0; }

// Opens Open[Index] again, name by name from the nearest open folder above it
// (or the target). A folder that cannot be opened again is reported unless it
// is gone, and its remaining subfolders are left out.
void TIndexWalk::ReopenFolder(std::deque<TOpenFolder>& Open, std::size_t Index) {
  std::size_t From = Index;
  while (From > 0 && !Open[From].Folder.IsOpen()) --From;
  TFolderHandle Walk = Open[From].Folder.IsOpen() ? Open[From].Folder.Duplicate() : TFolderHandle::Open(Open[0].Path);
  for (std::size_t Step = From + 1; Step <= Index && Walk.IsOpen(); ++Step)
    Walk = TFolderHandle::OpenAt(Walk, Open[Step].Name);
  TOpenFolder& Folder = Open[Index];
  if (Walk.IsOpen()) {
    Folder.Folder = std::move(Walk);
    return;
  }
  if (!FolderIsGone(Walk.Error())) FSink->FolderError(Folder.Path, Folder.Level, Walk.Error());
  Folder.Next = Folder.Subfolders.size();
}

// One folder, as the disk walk treats it: progress, overlapping targets,
// folder filters, the folder record, then its candidates and the subfolders
// to walk next (pushed onto Open).
void TIndexWalk::EnterFolder(uint32_t Folder, std::string Path, const TFolderHandle* Parent, const std::string& Name,
                             uint16_t Level, std::deque<TOpenFolder>& Open) {
  if (Stopped()) return;
  const bool OpenedFirst = Parent != nullptr && OpensFirst();
  TFolderHandle Handle;
  if (OpenedFirst) {
    Handle = TFolderHandle::OpenAt(*Parent, Name);
    if (!Handle.IsOpen() && FolderIsGone(Handle.Error())) return;  // gone, or no folder any more
  }
  if (Level - 1 <= FProgressLevel.load(std::memory_order_relaxed)) FSink->Progress(Level);
  const TWalkCoverage::TReach Reach = TWalkCoverage::ReachOf(*FTarget, Level);
  if (FCoverage->Covered(Path, Reach)) return;
  if (!PassesFolderFilters(FCriteria.Files().Paths(), Path)) return;

  const TFolderIgnore Answer = FSink->FolderEntered(Path, Level);
  const TTargetPath& Target = *FTarget;
  const bool EntriesNew = FCoverage->Visit(Path, Reach);
  const bool Known = Folder != NoFolder;
  const bool WantEntries = (Answer == fiNone || Answer == fiJustSubfolders) && Level >= Target.MinLevel &&
                           EntriesNew && Known && FPlan->HasCandidates(Folder);
  const bool WantSubfolders = Target.Subfolders && (Answer == fiNone || Answer == fiJustThis) &&
                              (Target.MaxLevel == 0 || Target.MaxLevel > Level) && Level < MaxLevel && Known &&
                              FPlan->HasChildren(Folder);
  if (!WantEntries && !WantSubfolders) return;

  if (!OpenedFirst) Handle = Parent != nullptr ? TFolderHandle::OpenAt(*Parent, Name) : TFolderHandle::Open(Path);
  if (!Handle.IsOpen()) {
    if (!FolderIsGone(Handle.Error())) FSink->FolderError(Path, Level, Handle.Error());
    return;
  }

  if (WantEntries) {
    std::vector<std::string> Names;
    for (uint32_t I = FPlan->CandidateStarts[Folder]; I < FPlan->CandidateStarts[Folder + 1]; ++I)
      Names.emplace_back(FIndex.EntryName(FPlan->Candidates[I]));
    TDirListing Listing = TDirListing::Examine(std::move(Handle), Names);
    FSink->Entries({Path, Level, Listing, FMasks});
    Handle = std::move(Listing).TakeFolder();
  }
  if (!WantSubfolders) return;

  TOpenFolder Next;
  if (OpensFirst()) {
    for (uint32_t I = FPlan->ChildStarts[Folder]; I < FPlan->ChildStarts[Folder + 1]; ++I)
      Next.Subfolders.emplace_back(FPlan->Children[I], FIndex.FolderName(FPlan->Children[I]));
    Next.Path = std::move(Path);
    Next.Name = Name;
    Next.Level = Level;
    Next.Folder = std::move(Handle);
    Open.push_back(std::move(Next));
    return;
  }
  std::vector<std::string> Names;
  for (uint32_t I = FPlan->ChildStarts[Folder]; I < FPlan->ChildStarts[Folder + 1]; ++I)
    Names.emplace_back(FIndex.FolderName(FPlan->Children[I]));
  TDirListing Subfolders = TDirListing::Examine(std::move(Handle), Names);
  // Examine keeps the order of the names and leaves out those that are gone.
  uint32_t Child = FPlan->ChildStarts[Folder];
  const uint32_t ChildEnd = FPlan->ChildStarts[Folder + 1];
  for (TDirEntry& Entry : Subfolders.Entries()) {
    if (Stopped()) return;
    while (Child < ChildEnd && !SamePathPart(FIndex.FolderName(FPlan->Children[Child]), Entry.Name())) ++Child;
    if (Child == ChildEnd) break;
    // IsDirectory is false for a symbolic link, so links are never followed.
    if (Entry.IsDirectory() && (FFolderSkipMask == 0 || (Entry.Attributes(FFolderSkipMask) & FFolderSkipMask) == 0))
      Next.Subfolders.emplace_back(FPlan->Children[Child], Entry.Name());
    ++Child;
  }
  if (Next.Subfolders.empty()) return;
  Next.Path = std::move(Path);
  Next.Name = Name;
  Next.Level = Level;
  Next.Folder = std::move(Subfolders).TakeFolder();
  Open.push_back(std::move(Next));
}

}  // namespace zelk
