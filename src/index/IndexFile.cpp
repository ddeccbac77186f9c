#include "IndexFile.h"

#include <new>

#include "platform/PathNames.h"

namespace zelk {

std::string DefaultIndexPath() {
  return index_file::CacheFolder() + PathDelimiter + "zelk" + PathDelimiter + "names.zelkidx";
}

TIndexStatus SaveIndex(const TNameIndex& Index, const std::string& Path) {
  return index_file::WriteReplacing(Path, EncodeIndex(Index));
}

TIndexStatus LoadIndex(const std::string& Path, TNameIndex& Out) {
  Out = TNameIndex();
  TIndexStatus Status;
  try {
    std::string Bytes;
    Status = index_file::ReadWhole(Path, Bytes);
    if (Status.Ok()) Status = DecodeIndex(Bytes, Out);
  } catch (const std::bad_alloc&) {
    Out = TNameIndex();
    Status = {TIndexError::Unreadable,
              "could not read the index " + Path + ": too large for the memory of this process"};
  }
  if (!Status.Ok() && Status.Error != TIndexError::NotFound && Status.Error != TIndexError::Unreadable)
    Status.Message = Path + ": " + Status.Message;
  return Status;
}

}  // namespace zelk
