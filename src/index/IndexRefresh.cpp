// Refreshing an index: a walk of the old index's folders and of the disk side
// by side. The walk keeps its own stack and opens each folder relative to its
// parent's descriptor, lazily: a folder whose entries are kept and that has
// nothing to examine is never opened. At most MaxHeldFolders descriptors of
// the stack stay open; a closed folder is opened again, name by name from the
// nearest open one, when one of its subfolders needs it.

#include "IndexRefresh.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "IndexAssembler.h"
#include "IndexBuilder.h"
#include "SubfolderFacts.h"
#include "platform/EntryFacts.h"
#include "platform/FileAttributes.h"
#include "platform/PathNames.h"

namespace zelk {
namespace {

constexpr size_t MaxHeldFolders = 64;

bool FolderIsGone(int Error) { return Error == ENOENT || Error == ENOTDIR || Error == ELOOP; }

// The subfolder Name of Folder as its listing would give it, not yet examined.
TDirEntry ListedFolder(std::string Name, const TFolderHandle& Folder) {
  TFindData Data;
  Data.Name = std::move(Name);
  Data.Attributes = FILE_ATTRIBUTE_DIRECTORY;
  return TDirEntry::FromFindData(Data).WithFolderFd(Folder.Fd());
}

// Old's folders by parent and name, each folder's subfolders and entries.
class TOldLayout {
public:
  explicit TOldLayout(const TNameIndex& Old) : FOld(Old) {
    const auto FolderOfEntry = [&](uint32_t Entry) { return Old.EntryFolder(Entry); };
    const auto ParentOfFolder = [&](uint32_t Folder) { return Old.FolderParent(Folder); };
    GroupBy(Old.EntryCount(), FolderOfEntry, FEntryStarts, FEntries);
    GroupBy(Old.FolderCount(), ParentOfFolder, FChildStarts, FChildren);
    FByName.reserve(Old.FolderCount());
    for (uint32_t F = 0; F < Old.FolderCount(); ++F)
      if (Old.FolderParent(F) != NoFolder) FByName.emplace(TKey{Old.FolderParent(F), Old.FolderName(F)}, F);
  }

  // The entries of Folder, ascending.
  std::vector<uint32_t> EntriesOf(uint32_t Folder) const { return Slice(FEntryStarts, FEntries, Folder); }
  // The subfolders of Folder, ascending.
  std::vector<uint32_t> ChildrenOf(uint32_t Folder) const { return Slice(FChildStarts, FChildren, Folder); }
  // The subfolder Name of Parent; NoFolder when Old has none.
  uint32_t Child(uint32_t Parent, std::string_view Name) const {
    const auto Found = FByName.find(TKey{Parent, Name});
    return Found == FByName.end() ? NoFolder : Found->second;
  }

private:
  struct TKey {
    uint32_t Parent;
    std::string_view Name;
    bool operator==(const TKey&) const = default;
  };
  struct THash {
    size_t operator()(const TKey& Key) const {
      return std::hash<std::string_view>()(Key.Name) ^ (size_t{Key.Parent} * 0x9E3779B97F4A7C15ull);
    }
  };

  // Ids 0..Count-1 grouped by the folder GroupOf gives (NoFolder: none),
  // ascending within each group.
  template <typename TGroupOf>
  void GroupBy(size_t Count, TGroupOf GroupOf, std::vector<uint32_t>& Starts, std::vector<uint32_t>& Ids) {
    Starts.assign(FOld.FolderCount() + 1, 0);
    for (uint32_t I = 0; I < Count; ++I)
      if (const uint32_t G = GroupOf(I); G != NoFolder) ++Starts[G + 1];
    for (size_t G = 1; G < Starts.size(); ++G) Starts[G] += Starts[G - 1];
    Ids.resize(Starts.back());
    std::vector<uint32_t> Fill(Starts.begin(), Starts.end() - 1);
    for (uint32_t I = 0; I < Count; ++I)
      if (const uint32_t G = GroupOf(I); G != NoFolder) Ids[Fill[G]++] = I;
  }
  static std::vector<uint32_t> Slice(const std::vector<uint32_t>& Starts, const std::vector<uint32_t>& Ids,
                                     uint32_t Group) {
    return std::vector<uint32_t>(Ids.begin() + Starts[Group], Ids.begin() + Starts[Group + 1]);
  }

  const TNameIndex& FOld;
  std::vector<uint32_t> FEntryStarts, FEntries, FChildStarts, FChildren;
  std::unordered_map<TKey, uint32_t, THash> FByName;
};

// Full: a folder is kept when its write time is the recorded one. Named: a
// folder is kept unless it is marked, without looking at the disk.
enum class TMode { Full, Named };

class TRefresher {
public:
  TRefresher(const TNameIndex& Old, const TOldLayout& Layout, TNameIndex& New, TIndexAssembler& Assembler, TMode Mode,
             const std::vector<bool>& Marked)
      : FOld(Old), FLayout(Layout), FNew(New), FAssembler(Assembler), FMode(Mode), FMarked(Marked) {}

  // Adds Old's root OldRoot to the new index, refreshed.
  void RefreshRoot(uint32_t OldRoot);

private:
  struct TChild {
    TSubfolderFacts Facts;
    bool Fresh = false;  // Facts were read now (else recorded)
    uint32_t OldFolder = NoFolder;
  };
  struct TFrame {
    std::string Name;  // in its parent; the root's path for the root
    uint32_t Folder = NoFolder;
    uint32_t OldFolder = NoFolder;
    TSubfolderFacts Facts;
    bool Fresh = false;
    TFolderHandle Handle;
    std::vector<TChild> Children;
    size_t Next = 0;
  };

  void Visit(size_t Index);
  bool KeepChecked(size_t Index);
  void KeepRecorded(TFrame& Frame);
  void List(size_t Index);
  bool EnsureOpen(size_t Index);
  void TrimHandles();
  bool LeaveOut();

  const TNameIndex& FOld;
  const TOldLayout& FLayout;
  TNameIndex& FNew;
  TIndexAssembler& FAssembler;
  const TMode FMode;
  const std::vector<bool>& FMarked;
  std::deque<TFrame> FPath;
  std::optional<bool> FLeaveOut;  // the root's answer, asked once
};

void TRefresher::RefreshRoot(uint32_t OldRoot) {
  const TIndexRoot& Root = FOld.Root(OldRoot);
  const TFileTime Began = FileTimeNow();
  const uint32_t NewRoot = FNew.AddRoot(Root.Path, FMode == TMode::Full ? FirstFileTime : Root.LastComplete);
  TFrame Top;
  Top.Name = Root.Path;
  Top.Folder = FNew.RootFolder(NewRoot);
  Top.OldFolder = Root.Folder;
  Top.Facts.Name = Root.Path;
  if (FMode == TMode::Full) {
    TEntryFacts Facts;
    Top.Facts.Examined = ExamineFolder(Root.Path, Facts) == 0;
    Top.Facts.WriteTime = Top.Facts.Examined ? TrustedWriteTime(Facts.Data.LastWriteTime, Began) : FirstFileTime;
    Top.Facts.Device = Facts.Device;
    Top.Fresh = true;
  } else {
    Top.Facts.Examined = true;
    Top.Facts.WriteTime = FOld.FolderWriteTime(Root.Folder);
  }
  FNew.SetFolderWriteTime(Top.Folder, Top.Facts.WriteTime);
  FPath.push_back(std::move(Top));
  Visit(0);
  while (!FPath.empty() && !FAssembler.StopRequested()) {
    TFrame& Parent = FPath.back();
    if (Parent.Next == Parent.Children.size()) {
      FPath.pop_back();
      continue;
    }
    TChild& Child = Parent.Children[Parent.Next++];
    TFrame Frame;
    Frame.Name = Child.Facts.Name;
    Frame.Folder =
        FNew.AddFolder(Parent.Folder, Child.Facts.Name, Child.Facts.Examined ? Child.Facts.WriteTime : FirstFileTime);
    Frame.OldFolder = Child.OldFolder;
    Frame.Facts = std::move(Child.Facts);
    Frame.Fresh = Child.Fresh;
    FPath.push_back(std::move(Frame));
    Visit(FPath.size() - 1);
    TrimHandles();
  }
  if (FAssembler.StopRequested())
    FNew.SetRootComplete(NewRoot, FirstFileTime);
  else if (FMode == TMode::Full)
    FNew.SetRootComplete(NewRoot, Began);
  FPath.clear();
}

// Hands over the entries of the folder FPath[Index] (kept or listed) and
// finds its subfolders.
void TRefresher::Visit(size_t Index) {
  TFrame& Frame = FPath[Index];
  if (Frame.OldFolder != NoFolder) {
    const TFileTime Recorded = FOld.FolderWriteTime(Frame.OldFolder);
    if (FMode == TMode::Named && !FMarked[Frame.OldFolder]) {
      FNew.SetFolderWriteTime(Frame.Folder, Recorded);
      KeepRecorded(Frame);
      return;
    }
    if (FMode == TMode::Full && Frame.Fresh && Frame.Facts.Examined && Recorded != FirstFileTime &&
        Frame.Facts.WriteTime == Recorded && KeepChecked(Index))
      return;
  }
  List(Index);
}

// Named mode: the recorded entries and subfolders, without a system call.
void TRefresher::KeepRecorded(TFrame& Frame) {
  for (const uint32_t Child : FLayout.ChildrenOf(Frame.OldFolder)) {
    TChild& Added = Frame.Children.emplace_back();
    Added.Facts.Name = FOld.FolderName(Child);
    Added.Facts.Examined = true;
    Added.Facts.WriteTime = FOld.FolderWriteTime(Child);
    Added.OldFolder = Child;
  }
  FAssembler.AddKept(Frame.Folder, FOld, FLayout.EntriesOf(Frame.OldFolder));
}

// Full mode, an unchanged folder: opens it (it may have become unreadable)
// and examines each recorded subfolder. False, with nothing handed over, when
// that finds a change after all (then the folder is listed).
bool TRefresher::KeepChecked(size_t Index) {
  if (!EnsureOpen(Index)) return false;
  TFrame& Frame = FPath[Index];
  std::vector<uint32_t> Entries = FLayout.EntriesOf(Frame.OldFolder);
  std::vector<TChild> Children;
  for (const uint32_t Entry : Entries) {
    if (FOld.Entry(Entry).Type != TEntryType::Folder) continue;
    const TDirEntry Listed = ListedFolder(std::string(FOld.EntryName(Entry)), Frame.Handle);
    TSubfolderFacts Facts = ExamineSubfolder(Frame.Handle, 0, Frame.Facts.Device, LeaveOut(), Listed);
    if (!Facts.Examined) return false;  // gone or replaced: the folder changed after all
    if (Facts.LeftOut) continue;
    const uint32_t Old = FLayout.Child(Frame.OldFolder, Facts.Name);
    Children.push_back(TChild{std::move(Facts), true, Old});
  }
  Frame.Children = std::move(Children);
  FAssembler.AddKept(Frame.Folder, FOld, std::move(Entries));
  return true;
}

// Reads the folder FPath[Index] afresh, as a build would.
void TRefresher::List(size_t Index) {
  TFrame& Frame = FPath[Index];
  if (!Frame.Fresh) {
    // Its write time, read before its listing.
    TEntryFacts Facts;
    if (Index == 0) {
      Frame.Facts.Examined = ExamineFolder(Frame.Name, Facts) == 0;
      Frame.Facts.WriteTime = TrustedWriteTime(Facts.Data.LastWriteTime, FileTimeNow());
      Frame.Facts.Device = Facts.Device;
    } else if (EnsureOpen(Index - 1)) {
      const TFolderHandle& Parent = FPath[Index - 1].Handle;
      const TDirEntry Listed = ListedFolder(Frame.Name, Parent);
      Frame.Facts = ExamineSubfolder(Parent, 0, 0, false, Listed);
    } else {
      Frame.Facts.Examined = false;
    }
    Frame.Fresh = true;
    FNew.SetFolderWriteTime(Frame.Folder, Frame.Facts.Examined ? Frame.Facts.WriteTime : FirstFileTime);
  }
  if (!Frame.Handle.IsOpen()) EnsureOpen(Index);
  TFrame& Here = FPath[Index];
  TDirListing Listing = TDirListing::Read(std::move(Here.Handle));
  if (Listing.Error() != 0 && !(!Listing.IsOpen() && FolderIsGone(Listing.Error()))) {
    if (TIndexProgress* Progress = FAssembler.Progress())
      Progress->UnreadableFolders.fetch_add(1, std::memory_order_relaxed);
    FNew.SetFolderWriteTime(Here.Folder, FirstFileTime);  // read again at every refresh
  }
  Here.Children.clear();
  if (!Listing.IsOpen()) return;
  uint64_t Device = Here.Facts.Device, Inode = 0;
  if (!Here.Facts.Examined) Listing.Folder().Identify(Device, Inode);
  std::vector<TDirEntry> Entries = std::move(Listing.Entries());
  std::vector<TSubfolderFacts> Subfolders =
      ExamineSubfolders(Listing.Folder(), Listing.FolderAttributes(), Device, LeaveOut(), Entries);
  FAssembler.AddListed(Here.Folder, Listing.Folder(), Listing.FolderAttributes(), std::move(Entries));
  Here.Handle = std::move(Listing).TakeFolder();
  for (TSubfolderFacts& Facts : Subfolders) {
    if (Facts.LeftOut) continue;
    const uint32_t Old = Here.OldFolder == NoFolder ? NoFolder : FLayout.Child(Here.OldFolder, Facts.Name);
    Here.Children.push_back(TChild{std::move(Facts), true, Old});
  }
}

// Opens FPath[Index] unless it is open: from its nearest open ancestor (or
// the root's path) name by name. False when it cannot be opened.
bool TRefresher::EnsureOpen(size_t Index) {
  if (FPath[Index].Handle.IsOpen()) return true;
  size_t First = Index;
  while (First > 0 && !FPath[First - 1].Handle.IsOpen()) --First;
  TFolderHandle Handle = First == 0 ? TFolderHandle::Open(FPath[0].Name)
                                    : TFolderHandle::OpenAt(FPath[First - 1].Handle, FPath[First].Name);
  for (size_t Step = First + 1; Step <= Index && Handle.IsOpen(); ++Step)
    Handle = TFolderHandle::OpenAt(Handle, FPath[Step].Name);
  FPath[Index].Handle = std::move(Handle);
  return FPath[Index].Handle.IsOpen();
}

// Keeps at most MaxHeldFolders folders of the stack open, closing the
// shallowest ones.
void TRefresher::TrimHandles() {
  if (FPath.size() <= MaxHeldFolders) return;
  size_t Open = 0;
  for (const TFrame& Frame : FPath) Open += Frame.Handle.IsOpen() ? 1 : 0;
  for (size_t I = 0; I + 1 < FPath.size() && Open > MaxHeldFolders; ++I)
    if (FPath[I].Handle.IsOpen()) {
      FPath[I].Handle.Close();
      --Open;
    }
}

bool TRefresher::LeaveOut() {
  if (!FLeaveOut) FLeaveOut = !IsLeftOutFileSystem(FPath[0].Name);
  return *FLeaveOut;
}

// The folders of Old that ChangedFolders names, as marks by folder id: see
// RefreshFolders.
std::vector<bool> MarkChanged(const TNameIndex& Old, const TOldLayout& Layout,
                              const std::vector<std::string>& ChangedFolders) {
  std::vector<bool> Marked(Old.FolderCount(), false);
  std::vector<uint32_t> Named;
  for (const std::string& Changed : ChangedFolders) {
    if (Changed.empty()) continue;
    const std::string Path = AbsoluteFolderPath(Changed);
    for (uint32_t Root = 0; Root < Old.RootCount(); ++Root) {
      const std::string& RootPath = Old.Root(Root).Path;
      if (!Path.starts_with(RootPath)) continue;
      uint32_t Folder = Old.RootFolder(Root);
      // Down the names after the root's path, to the deepest one Old holds.
      for (size_t Start = RootPath.size(); Start < Path.size();) {
        const size_t End = Path.find(PathDelimiter, Start);
        const uint32_t Child = Layout.Child(Folder, std::string_view(Path).substr(Start, End - Start));
        if (Child == NoFolder) break;
        Folder = Child;
        Start = End + 1;
      }
      Named.push_back(Folder);
    }
  }
  // A folder that is gone is no longer in its parent's listing.
  for (size_t I = 0; I < Named.size(); ++I) {
    const uint32_t Folder = Named[I];
    if (Marked[Folder]) continue;
    Marked[Folder] = true;
    const uint32_t Parent = Old.FolderParent(Folder);
    if (Parent == NoFolder) continue;
    TEntryFacts Facts;
    const int Error = ExamineFolder(Old.FolderPath(Folder, PathDelimiter), Facts);
    if (Error != 0 && FolderIsGone(Error)) Named.push_back(Parent);
  }
  return Marked;
}

unsigned ThreadsOf(const TIndexBuildOptions& Options) { return Options.Threads; }

void ReportEnd(TIndexProgress* Progress) {
  if (Progress != nullptr && Progress->OnProgress) Progress->OnProgress(*Progress);
}

}  // namespace

TNameIndex RefreshIndex(const TNameIndex& Old, const TIndexBuildOptions& Options, TIndexProgress* Progress) {
  const std::vector<std::string> Roots = NormalisedRoots(Options.Roots);
  const TOldLayout Layout(Old);
  const std::vector<bool> NoneMarked(Old.FolderCount(), false);
  TNameIndex New;
  // Mostly the old entries again: room for them at once rather than by doubling.
  New.Reserve(Old.EntryCount(), Old.EntryNameBlob().size());
  {
    TIndexAssembler Assembler(New, ThreadsOf(Options), Progress);
    for (uint32_t Root = 0; Root < Old.RootCount() && !Assembler.StopRequested(); ++Root) {
      const bool Refresh = Roots.empty() || std::find(Roots.begin(), Roots.end(), Old.Root(Root).Path) != Roots.end();
      TRefresher(Old, Layout, New, Assembler, Refresh ? TMode::Full : TMode::Named, NoneMarked).RefreshRoot(Root);
    }
    for (const std::string& Root : Roots) {
      if (Assembler.StopRequested()) break;
      bool Known = false;
      for (uint32_t R = 0; R < Old.RootCount() && !Known; ++R) Known = Old.Root(R).Path == Root;
      if (!Known) BuildRoot(New, Assembler, Root);
    }
    Assembler.Finish();
  }
  ReportEnd(Progress);
  return New;
}

TNameIndex RefreshFolders(const TNameIndex& Old, const std::vector<std::string>& ChangedFolders,
                          const TIndexBuildOptions& Options, TIndexProgress* Progress) {
  const TOldLayout Layout(Old);
  const std::vector<bool> Marked = MarkChanged(Old, Layout, ChangedFolders);
  TNameIndex New;
  New.Reserve(Old.EntryCount(), Old.EntryNameBlob().size());
  {
    TIndexAssembler Assembler(New, ThreadsOf(Options), Progress);
    for (uint32_t Root = 0; Root < Old.RootCount() && !Assembler.StopRequested(); ++Root)
      TRefresher(Old, Layout, New, Assembler, TMode::Named, Marked).RefreshRoot(Root);
    Assembler.Finish();
  }
  ReportEnd(Progress);
  return New;
}

}  // namespace zelk
