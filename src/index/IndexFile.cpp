#include "IndexFile.h"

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
  std::string Bytes;
  TIndexStatus Status = index_file::ReadWhole(Path, Bytes);
  if (Status.Ok()) Status = DecodeIndex(Bytes, Out);
  if (!Status.Ok() && Status.Error != TIndexError::NotFound && Status.Error != TIndexError::Unreadable)
    Status.Message = Path + ": " + Status.Message;
  return Status;
}

}  // namespace zelk
