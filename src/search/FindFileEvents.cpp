// TZelkFindFile's events during a search (FindFileReport.h) and the check of
// its entries.

#include <string>
#include <utility>

#include "AbortTest.h"
#include "FindFileReport.h"

namespace zelk {
namespace {

// Why the last entry checked on this thread could not be read.
thread_local std::string GEntryFailure;

}  // namespace

// Runs the active criteria on one entry with an abort test bound to FAborted; a failure text is
// parked in the thread-local GEntryFailure, where Accepts on the same thread picks it up.
bool TZelkFindFile::IsAcceptedFile(const std::string& Folder, TDirEntry& FindData) {
  // After an abort, no entry is accepted and no failure is recorded, so the entry is neither
  // reported nor counted as unreadable.
  if (Aborted()) return false;
  std::string Failure;
  const bool Accepted = FActiveCriteria->Matches(Folder, FindData, TAbortTest(&FAborted), &Failure);
  if (!Failure.empty()) GEntryFailure = std::move(Failure);
  return Accepted;
}

bool TZelkFindFile::TReport::Accepts(const std::string& Folder, TDirEntry& Entry, std::string& Why) {
  // Clearing first keeps a failure left by an earlier entry on this thread from being given to
  // this one; the exchange empties it again afterwards.
  GEntryFailure.clear();
  const bool Accepted = FOwner.IsAcceptedFile(Folder, Entry);
  Why = std::exchange(GEntryFailure, {});
  return Accepted;
}

void TZelkFindFile::TReport::Progress(uint16_t Level) {
  FOwner.FDone.fetch_add(1, std::memory_order_relaxed);
  // Progress comes for a finished subfolder, so Level - 1 is the level of its parent.
  FOwner.FLevel = static_cast<uint16_t>(Level - 1);  // the walk is still in the parent
  if (FOwner.Total() > 0) Fire(FOwner.OnSearchProgress, FOwner.Total(), FOwner.Done());
}

TFolderIgnore TZelkFindFile::TReport::FolderEntered(const std::string& Folder, uint16_t Level) {
  TFolderIgnore Answer = fiNone;
  // Answer stays fiNone when there is no handler or the search was aborted before the event could
  // fire.
  FOwner.FLevel = Level;
  Fire(FOwner.OnFolderChange, Folder, static_cast<int32_t>(Level), Answer);
  return Answer;
}

void TZelkFindFile::TReport::FolderError(const std::string& Folder, uint16_t Level, int Error) {
  // The counter rises before Fire, so it also counts errors that no handler sees because none is
  // set or the search was aborted.
  FOwner.FUnreadableFolders.fetch_add(1, std::memory_order_relaxed);
  FOwner.FLevel = Level;
  Fire(FOwner.OnFolderError, Folder, Error);
}

void TZelkFindFile::TReport::FileMatched(const TFileDetails& Details, uint16_t Level) {
  FOwner.FLevel = Level;
  Fire(FOwner.OnFileMatch, Details);
}

void TZelkFindFile::TReport::FileUnreadable(const std::string& Folder, const std::string& Name,
                                            const std::string& Why, uint16_t Level) {
  FOwner.FUnreadableFiles.fetch_add(1, std::memory_order_relaxed);
  FOwner.FLevel = Level;
  Fire(FOwner.OnFileError, Folder, Name, Why);
}

}  // namespace zelk
