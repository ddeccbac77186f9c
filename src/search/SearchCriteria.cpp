#include "SearchCriteria.h"

#include <cstring>

#include "ContentSearch.h"

namespace zelk {

TFileDetails TFileDetails::FromFindData(const std::string& Folder, const TFindData& Data) {
  TFileDetails D;
  D.Location = Folder;
  D.Name = Data.Name;
  D.Attributes = Data.Attributes;
  D.Size = Data.Size;
  D.CreatedTime = LocalTimeOf(Data.CreationTime);
  D.ModifiedTime = LocalTimeOf(Data.LastWriteTime);
  D.AccessedTime = LocalTimeOf(Data.LastAccessTime);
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

namespace {

// Why Entry could not be examined, unless it is gone: Reason when it is
// there (its own failure said why), the errno of a fresh look otherwise.
void NoteFailure(std::string* Failure, const std::string& Folder, TDirEntry& Entry, const std::string& Reason) {
  if (Failure == nullptr) return;
  const int Error = EntryExamineError(Entry.FolderFd(), Folder, Entry.Name());
  if (EntryIsGone(Error)) return;
  *Failure = Error == 0 ? Reason : std::string(std::strerror(Error));
}

// The reason in an open failure's message ("Cannot open file "x": Permission
// denied"): what follows the name.
std::string OpenFailureReason(const std::string& Message) {
  const size_t After = Message.rfind("\": ");
  return After == std::string::npos ? Message : Message.substr(After + 3);
}

}  // namespace

bool TSearchCriteria::Matches(const std::string& Folder, TDirEntry& Entry, const TAbortTest& Abort,
                              std::string* Failure) const {
  const auto CannotExamine = [&] {
    NoteFailure(Failure, Folder, Entry, "cannot be examined");
    return false;
  };
  const uint32_t Relevant = FAttributes->RelevantBits();
  if (Relevant != 0) {
    if (Entry.NeedsStat(Relevant) && !Entry.EnsureStat()) return CannotExamine();
    if (!FAttributes->Matches(Entry.Attributes(Relevant))) return false;
  }
  if (FSize->IsActive()) {
    // A folder has no size of its own (the list shows it blank), whatever
    // the bytes its directory file occupies.
    if (!Entry.EnsureStat()) return CannotExamine();
    if (!FSize->Matches(Entry.IsDirectory() ? 0 : Entry.Size())) return false;
  }
  if (FTimeStamp->IsActive()) {
    if (!Entry.EnsureStat()) return CannotExamine();
    if (!FTimeStamp->Matches(Entry.CreationTime(), Entry.LastWriteTime(), Entry.LastAccessTime())) return false;
  }
  if (!FFiles->PassesFilters(Folder, Entry.Name())) return false;
  if (FContent->Phrase().empty()) return true;
  // Only regular files are read. The type is free unless readdir withheld it;
  // an entry of unknown type is left to the check after opening.
  if (Entry.TypeKnown() && !Entry.IsRegularFile()) return false;
  try {
    if (Entry.FolderFd() >= 0)
      return FileContainsPhraseAt(Entry.FolderFd(), Entry.Name(), FContent->Variants(), FContent->Options(), Abort,
                                  Entry.TypeKnown(), FContent->ReadOptions());
    return FileContainsPhrase(Folder + Entry.Name(), FContent->Variants(), FContent->Options(), Abort,
                              FContent->ReadOptions());
  } catch (const EFOpenError& Error) {
    NoteFailure(Failure, Folder, Entry, OpenFailureReason(Error.what()));
  } catch (const std::exception& Error) {
    // The file was open: a failure to read it is reported whatever happens
    // to its name meanwhile.
    if (Failure != nullptr) *Failure = Error.what();
  }
  return false;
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
