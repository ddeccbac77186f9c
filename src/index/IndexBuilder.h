#pragma once
// Building a name index by walking its roots.
//
// BuildIndex walks each root of Options (made absolute, repeats dropped) with
// the search's folder walk (TFolderWalk, mask "*": every entry) into a new
// index, one root after the other, each root complete on its own. What goes
// in:
//   - every folder the walk enters, with the write time it had before it was
//     listed (unknown when it lay within RacyWriteMargin of that moment, see
//     SubfolderFacts.h, so the next refresh reads it again); folder ids in the
//     walk's order (depth first, preorder), each root's folders after the
//     root folder;
//   - every entry, with type, size, the three times and the attribute bits
//     (read by one statx each, on a pool of threads beside the walk), entry
//     ids in the walk's order: a folder's entries in listing order, folders
//     in preorder. So ascending entry ids are the order in which a
//     one-thread walk reports the entries;
//   - symbolic links as links (never followed), FIFOs, devices and sockets
//     as "other".
// Left out: what lies under a mount point of a kernel pseudo, automount or
// network file system (EntryFacts.h: decided when a subfolder's device differs
// from its parent's), unless the root itself lies on one; the mount point
// itself stays an entry of its parent, without a folder of its own.
// A folder that cannot be read (wholly or in part) is kept without (all) its
// entries and with an unknown write time, so every refresh reads it again;
// it is counted in TIndexProgress::UnreadableFolders, not a failure of the
// build. Entries that vanish while the build runs are left out.
// A root's LastComplete is the time its walk began, set when that walk ended
// without being stopped: every change before it is in the index.
//
// Cost: one listing per folder, one statx per entry (two for a folder).
// Threads: BuildIndex runs on the calling thread plus the pool of
// Options.Threads; Progress may be read and stopped from any thread.
//
// TIndexBuildSink is the walk sink that does it for one root; BuildRoot runs
// one root's walk into an index being assembled (for a refresh that meets a
// new root).

#include <string>
#include <vector>

#include "IndexAssembler.h"
#include "IndexBuildOptions.h"
#include "NameIndex.h"
#include "SubfolderFacts.h"
#include "search/WalkSink.h"

namespace zelk {

TNameIndex BuildIndex(const TIndexBuildOptions& Options, TIndexProgress* Progress = nullptr);

// Adds the root RootPath (absolute, ending in the delimiter, without ";")
// to the index of Assembler and walks it; throws std::invalid_argument for a
// path the walk cannot take as one folder.
void BuildRoot(TNameIndex& Index, TIndexAssembler& Assembler, const std::string& RootPath);

// The roots of Options as the index keeps them: absolute, normalised, ending
// in the delimiter, repeats dropped.
std::vector<std::string> NormalisedRoots(const std::vector<std::string>& Roots);

class TIndexBuildSink final : public TWalkSink {
public:
  // The walk of the root Root of Index, whose root folder has the device
  // RootDevice; LeaveOut: whether pseudo and network file systems below it
  // are left out.
  TIndexBuildSink(TNameIndex& Index, TIndexAssembler& Assembler, uint32_t Root, uint64_t RootDevice, bool LeaveOut);

  void Run(const std::function<void()>& Walk) override { Walk(); }
  bool Stopped() const override { return FAssembler.StopRequested(); }
  void Wake() override {}
  void Progress(uint16_t) override {}
  TFolderIgnore FolderEntered(const std::string& Folder, uint16_t Level) override;
  void FolderError(const std::string& Folder, uint16_t Level, int Error) override;
  void Entries(const TFolderEntries& Entries) override;

private:
  // A folder on the walk's current path.
  struct TLevel {
    uint32_t Folder = NoFolder;  // NoFolder: left out
    uint64_t Device = 0;
    std::vector<TSubfolderFacts> Subfolders;  // from its listing
    size_t Next = 0;                          // where to look for the next one entered
  };

  TNameIndex& FIndex;
  TIndexAssembler& FAssembler;
  const uint32_t FRoot;
  const uint64_t FRootDevice;
  const bool FLeaveOut;
  std::vector<TLevel> FPath;
};

}  // namespace zelk
