/*
 * Reads one record for each folder in a listing and turns it into TSubfolderFacts.
 * ExamineSubfolders runs ExamineSubfolder over each folder entry and puts the complete record in
 * place of each one it examined. Write times pass through TrustedWriteTime, so a time read too
 * close to now counts as unknown.
 */
#include "SubfolderFacts.h"

#include <chrono>

#include "platform/EntryFacts.h"
#include "platform/FileAttributes.h"

namespace zelk {

TSubfolderFacts ExamineSubfolder(const TFolderHandle& Source, uint32_t FolderBits, uint64_t Device, bool LeaveOut,
                                 const TDirEntry& Entry, TDirEntry* Complete) {
  TSubfolderFacts Facts;
  Facts.Name = Entry.Name();
  TEntryFacts Record;
  // A failed read returns Facts with only Name set and Examined false.
  if (ExamineEntryAt(Source, FolderBits, Entry, Record) != 0) return Facts;
  // Replaced by something else since it was listed: judged by what is there now.
  if ((Record.Data.Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != FILE_ATTRIBUTE_DIRECTORY)
    return Facts;
  Facts.Examined = true;
  Facts.WriteTime = TrustedWriteTime(Record.Data.LastWriteTime, FileTimeNow());
  Facts.Device = Record.Device;
  // The file system is asked only when LeaveOut holds and the folder's device differs from its
  // parent's.
  Facts.LeftOut = LeaveOut && Record.Device != Device && IsLeftOutFileSystemAt(Source, Entry.Name());
  if (Complete != nullptr) *Complete = TDirEntry::FromFindData(Record.Data);
  return Facts;
}

std::vector<TSubfolderFacts> ExamineSubfolders(const TFolderHandle& Source, uint32_t FolderBits, uint64_t Device,
                                               bool LeaveOut, std::vector<TDirEntry>& Entries) {
  std::vector<TSubfolderFacts> Subfolders;
  for (TDirEntry& Entry : Entries) {
    if (!Entry.IsDirectory()) continue;
    TDirEntry Complete;
    Subfolders.push_back(ExamineSubfolder(Source, FolderBits, Device, LeaveOut, Entry, &Complete));
    // An entry that was not examined stays as it was listed.
    if (Subfolders.back().Examined) Entry = std::move(Complete);
  }
  return Subfolders;
}

TFileTime FileTimeNow() { return std::chrono::time_point_cast<TFileTicks>(std::chrono::system_clock::now()); }

TFileTime TrustedWriteTime(TFileTime WriteTime, TFileTime Now) {
  // With Now at 10:00:00, a write at 9:59:59 gives FirstFileTime. A write at exactly 9:59:58 is
  // kept, since the comparison is strict.
  return WriteTime > Now - RacyWriteMargin ? FirstFileTime : WriteTime;
}

}  // namespace zelk
