/*
 * Connects the index to its file. SaveIndex encodes the index and writes it in one piece,
 * LoadIndex decodes a mapped file into a TNameIndex, and OpenIndex keeps the mapping with a
 * TIndexView over it.
 */
#include "IndexFile.h"

#include <new>

#include "platform/PathNames.h"
#include "platform/WholeFile.h"

namespace zelk {

std::string DefaultIndexPath() { return UserCacheFolder() + PathDelimiter + "zelk" + PathDelimiter + "names.zelkidx"; }

TIndexStatus SaveIndex(const TNameIndex& Index, const std::string& Path) {
  const TWholeFileStatus Written = WriteWholeFileReplacing(Path, EncodeIndex(Index));
  if (Written.Ok()) return {};
  return {TIndexError::WriteFailed, "could not write the index " + Path + " (" + Written.Detail + ")"};
}

TIndexStatus LoadIndex(const std::string& Path, TNameIndex& Out) {
  // Emptied first, so every early return leaves Out empty.
  Out = TNameIndex();
  try {
    // Decoded straight from a mapping: no copy of the file in memory.
    TMappedFile File;
    const TWholeFileStatus Mapped = File.Open(Path);
    if (Mapped.Error == TWholeFileError::NotFound) return {TIndexError::NotFound, "no index at " + Path};
    if (!Mapped.Ok()) return {TIndexError::Unreadable, "could not read the index " + Path + " (" + Mapped.Detail + ")"};
    // The mapping closes when File leaves the try block, after DecodeIndex has built Out from it.
    TIndexStatus Status = DecodeIndex(File.Bytes(), Out);
    if (!Status.Ok()) Status.Message = Path + ": " + Status.Message;
    return Status;
  } catch (const std::bad_alloc&) {
    Out = TNameIndex();
    return {TIndexError::Unreadable,
            "could not read the index " + Path + " (too large for the memory of this process)"};
  }
}

TIndexStatus OpenIndex(const std::string& Path, TMappedIndex& Out) {
  // The view is emptied before the file is closed, because the view reads the mapped bytes.
  Out.FView = TIndexView();
  Out.FFile.Close();
  const TWholeFileStatus Mapped = Out.FFile.Open(Path);
  if (Mapped.Error == TWholeFileError::NotFound) return {TIndexError::NotFound, "no index at " + Path};
  if (!Mapped.Ok()) return {TIndexError::Unreadable, "could not read the index " + Path + " (" + Mapped.Detail + ")"};
  TIndexStatus Status = Out.FView.Open(Out.FFile.Bytes());
  if (!Status.Ok()) {
    Status.Message = Path + ": " + Status.Message;
    // When the view fails, the mapping is let go as well.
    Out.FFile.Close();
  }
  return Status;
}

}  // namespace zelk
