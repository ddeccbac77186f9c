/*
 * Turns a folder walk into index content. BuildIndex builds each normalised root in turn through
 * BuildRoot, which adds the root, walks it with a TIndexBuildSink and marks it complete unless a
 * stop was asked for. The sink keeps FPath, one TLevel per folder from the root down to the folder
 * being walked, so each folder it enters gets its parent's id and the device and write time found
 * in the parent's listing. Each listing's entries go to the shared TIndexAssembler, which appends
 * them in walk order.
 */
#include "IndexBuilder.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "platform/EntryFacts.h"
#include "platform/PathNames.h"
#include "search/FolderWalk.h"
#include "search/SearchCriteria.h"

namespace zelk {
namespace {

// The last name of a folder path that ends in the delimiter.
std::string LastName(const std::string& Folder) {
  // Folder ends in the delimiter, so End is that last delimiter and the search starts just before
  // it: "/a/bc/" gives End 5, Start 2 and the name "bc".
  const size_t End = Folder.size() - 1;
  const size_t Start = Folder.rfind(PathDelimiter, End - 1);
  return Folder.substr(Start == std::string::npos ? 0 : Start + 1, End - (Start == std::string::npos ? 0 : Start + 1));
}

}  // namespace

std::vector<std::string> NormalisedRoots(const std::vector<std::string>& Roots) {
  std::vector<std::string> Result;
  for (const std::string& Root : Roots) {
    std::string Path = AbsoluteFolderPath(Root);
    // Repeats are compared after AbsoluteFolderPath, so of two spellings it maps to one path only
    // the first stays, in the order given.
    if (std::find(Result.begin(), Result.end(), Path) == Result.end()) Result.push_back(std::move(Path));
  }
  return Result;
}

TIndexBuildSink::TIndexBuildSink(TNameIndex& Index, TIndexAssembler& Assembler, uint32_t Root, uint64_t RootDevice,
                                 bool LeaveOut)
    : FIndex(Index), FAssembler(Assembler), FRoot(Root), FRootDevice(RootDevice), FLeaveOut(LeaveOut) {}

TFolderIgnore TIndexBuildSink::FolderEntered(const std::string& Folder, uint16_t Level) {
  // Level 1 is the root: the path starts again with the root folder and device.
  if (Level <= 1) {
    FPath.assign(1, TLevel{FIndex.RootFolder(FRoot), FRootDevice, {}, 0});
    return fiNone;
  }
  // Drops the levels of folders walked before, such as siblings and their subfolders; a path still
  // shorter than Level - 1 means the parent was never recorded.
  FPath.resize(std::min<size_t>(FPath.size(), Level - 1u));
  if (FPath.size() != Level - 1u || FPath.back().Folder == NoFolder) return fiThisAndSubfolders;
  TLevel& Parent = FPath.back();
  const std::string Name = LastName(Folder);
  // The walk enters the subfolders in listing order: look from the last one on.
  TSubfolderFacts Facts;
  Facts.Name = Name;
  for (size_t I = Parent.Next; I < Parent.Subfolders.size(); ++I)
    if (Parent.Subfolders[I].Name == Name) {
      Facts = Parent.Subfolders[I];
      Parent.Next = I + 1;
      break;
    }
  // A left-out folder still takes a level, marked NoFolder, so its listing and its subfolders are
  // skipped.
  if (Facts.LeftOut) {
    FPath.push_back(TLevel{NoFolder, Facts.Device, {}, 0});
    return fiThisAndSubfolders;
  }
  const uint32_t Id = FIndex.AddFolder(Parent.Folder, Name, Facts.WriteTime);
  // Without examined facts the folder is given its parent's device.
  FPath.push_back(TLevel{Id, Facts.Examined ? Facts.Device : Parent.Device, {}, 0});
  return fiNone;
}

void TIndexBuildSink::FolderError(const std::string&, uint16_t Level, int) {
  if (TIndexProgress* Progress = FAssembler.Progress())
    Progress->UnreadableFolders.fetch_add(1, std::memory_order_relaxed);
  // Read again at every refresh, whatever its write time.
  if (Level >= 1 && Level <= FPath.size() && FPath[Level - 1u].Folder != NoFolder)
    FIndex.SetFolderWriteTime(FPath[Level - 1u].Folder, FirstFileTime);
}

void TIndexBuildSink::Entries(const TFolderEntries& Entries) {
  if (FPath.size() != Entries.Level || FPath.back().Folder == NoFolder) return;
  TLevel& Here = FPath.back();
  const TDirListing& Listing = Entries.Listing;
  // The entries are copied because the listing is const. ExamineSubfolders reads them before they
  // are moved on, and FolderEntered later looks up each subfolder in Here.Subfolders.
  std::vector<TDirEntry> Copies = Listing.Entries();
  Here.Subfolders = ExamineSubfolders(Listing.Folder(), Listing.FolderAttributes(), Here.Device, FLeaveOut, Copies);
  FAssembler.AddListed(Here.Folder, Listing.Folder(), Listing.FolderAttributes(), std::move(Copies));
}

void BuildRoot(TNameIndex& Index, TIndexAssembler& Assembler, const std::string& RootPath) {
  TSearchCriteria Criteria;
  Criteria.Files().SetFileName("*");
  Criteria.Files().SetLocation(RootPath);
  const TTargetPaths& Targets = Criteria.Files().GetTargetPaths();
  if (Targets.Count() != 1 || Targets[0].Path != RootPath)
    throw std::invalid_argument("cannot index the folder '" + RootPath + "' as one folder");

  // Taken before the root is examined and walked, so the LastComplete set from it is never later
  // than the walk's start.
  const TFileTime Began = FileTimeNow();
  TEntryFacts RootFacts;
  const bool Examined = ExamineFolder(RootPath, RootFacts) == 0;
  const uint32_t Root = Index.AddRoot(RootPath);
  Index.SetFolderWriteTime(Index.RootFolder(Root),
                           Examined ? TrustedWriteTime(RootFacts.Data.LastWriteTime, Began) : FirstFileTime);

  const std::atomic<uint16_t> ProgressLevel{0};
  TFolderWalk Walk(Criteria, 0, ProgressLevel);
  TIndexBuildSink Sink(Index, Assembler, Root, RootFacts.Device, !IsLeftOutFileSystem(RootPath));
  Sink.Run([&] { Walk.Run(Sink); });
  if (!Assembler.StopRequested()) Index.SetRootComplete(Root, Began);
}

TNameIndex BuildIndex(const TIndexBuildOptions& Options, TIndexProgress* Progress) {
  TNameIndex Index;
  {
    // Finish appends the last batches, and the block ends the assembler before Index is returned.
    TIndexAssembler Assembler(Index, Options.Threads, Progress);
    for (const std::string& Root : NormalisedRoots(Options.Roots)) {
      if (Assembler.StopRequested()) break;
      BuildRoot(Index, Assembler, Root);
    }
    Assembler.Finish();
  }
  if (Progress != nullptr && Progress->OnProgress) Progress->OnProgress(*Progress);
  return Index;
}

}  // namespace zelk
