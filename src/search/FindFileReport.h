#pragma once
// The find-file component's side of a search (internal to the component):
// the report its walk sink delivers to, which fires the component's events
// under its lock, and the check the sink runs, which is IsAcceptedFile.
//
// Every walk event is fired the same way: nothing without a handler; else the
// lock is taken and the event fires unless the search was aborted meanwhile.
// There is no abort test before the lock: an abort that took the lock while
// the event waited for it has delivered OnSearchAbort already, and the test
// under the lock keeps every event of the walk out after it.

#include <mutex>

#include "EntryCheck.h"
#include "SearchReport.h"
#include "ZelkFindFile.h"

namespace zelk {

class TZelkFindFile::TReport final : public TSearchReport, public TEntryCheck {
public:
  explicit TReport(TZelkFindFile& Owner) : FOwner(Owner) {}

  bool Aborted() const override { return FOwner.Aborted(); }
  void Progress(uint16_t Level) override;
  TFolderIgnore FolderEntered(const std::string& Folder, uint16_t Level) override;
  void FolderError(const std::string& Folder, uint16_t Level, int Error) override;
  void FileMatched(const TFileDetails& Details, uint16_t Level) override;
  void FileUnreadable(const std::string& Folder, const std::string& Name, const std::string& Why,
                      uint16_t Level) override;

  bool Accepts(const std::string& Folder, TDirEntry& Entry, std::string& Why) override;

private:
  template <class TEvent, class... TArgs>
  void Fire(const TEvent& Event, TArgs&&... Args) {
    if (!Event) return;
    const std::lock_guard Held(FOwner.FLock);
    if (!FOwner.Aborted()) Event(&FOwner, std::forward<TArgs>(Args)...);
  }

  TZelkFindFile& FOwner;
};

}  // namespace zelk
