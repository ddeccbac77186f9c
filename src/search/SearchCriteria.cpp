#include "SearchCriteria.h"

namespace zelk {

TFileDetails TFileDetails::FromFindData(const std::string& Folder, const TFindData& Data) {
  TFileDetails D;
  D.Location = Folder;
  D.Name = Data.cFileName;
  D.Attributes = Data.dwFileAttributes;
  D.Size = Data.Size();
  D.CreatedTime = FileTimeToLocalDateTime(Data.ftCreationTime);
  D.ModifiedTime = FileTimeToLocalDateTime(Data.ftLastWriteTime);
  D.AccessedTime = FileTimeToLocalDateTime(Data.ftLastAccessTime);
  return D;
}

TFileDetails TFileDetails::WithoutDetails(const std::string& Folder, TDirEntry& Entry) {
  TFileDetails D;
  D.Location = Folder;
  D.Name = Entry.Name();
  D.Attributes = Entry.Attributes(Entry.KnownAttributes());
  D.HasDetails = false;
  return D;
}

bool TFileDetails::Fetch() {
  TFindData Data;
  if (!ExamineEntry(Location, Name, Data)) return false;
  *this = FromFindData(Location, Data);
  return true;
}

TSearchCriteria::TSearchCriteria()
    : FFiles(std::make_unique<TFileCriteria>()),
      FAttributes(std::make_unique<TAttributesCriteria>()),
      FTimeStamp(std::make_unique<TDateTimeCriteria>()),
      FSize(std::make_unique<TSizeCriteria>()),
      FContent(std::make_unique<TContentCriteria>()) {}

TSearchCriteria::~TSearchCriteria() = default;

bool TSearchCriteria::Matches(const std::string& Folder, TDirEntry& Entry, const TAbortTest& Abort) const {
  const uint32_t Relevant = FAttributes->RelevantBits();
  if (Relevant != 0) {
    if (Entry.NeedsStat(Relevant) && !Entry.EnsureStat()) return false;
    if (!FAttributes->Matches(Entry.Attributes(Relevant))) return false;
  }
  if (FSize->IsActive()) {
    // A folder has no size of its own (the list shows it blank), whatever
    // the bytes its directory file occupies.
    if (!Entry.EnsureStat() || !FSize->Matches(Entry.IsDirectory() ? 0 : Entry.Size())) return false;
  }
  if (FTimeStamp->IsActive()) {
    if (!Entry.EnsureStat() ||
        !FTimeStamp->Matches(Entry.CreationTime(), Entry.LastWriteTime(), Entry.LastAccessTime()))
      return false;
  }
  if (!FFiles->PassesFilters(Folder, Entry.Name())) return false;
  if (FContent->Phrase().empty()) return true;
  // Only regular files are read. The type is free unless readdir withheld it;
  // an entry of unknown type is left to the check after opening.
  if (Entry.TypeKnown() && !Entry.IsRegularFile()) return false;
  if (Entry.FolderFd() >= 0) return FContent->MatchesAt(Entry.FolderFd(), Entry.Name(), Abort, Entry.TypeKnown());
  return FContent->Matches(Folder + Entry.Name(), Abort);
}

void TSearchCriteria::Assign(const TPersistent* Source) {
  const auto* Other = dynamic_cast<const TSearchCriteria*>(Source);
  if (Other == nullptr) AssignError(Source);
  if (Other == this) return;
  FFiles->Assign(Other->FFiles.get());
  FAttributes->Assign(Other->FAttributes.get());
  FTimeStamp->Assign(Other->FTimeStamp.get());
  FSize->Assign(Other->FSize.get());
  FContent->Assign(Other->FContent.get());
}

void TSearchCriteria::Clear() {
  FFiles->Clear();
  FAttributes->Clear();
  FTimeStamp->Clear();
  FSize->Clear();
  FContent->Clear();
}

}  // namespace zelk
