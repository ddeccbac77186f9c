#include "SequentialSink.h"

namespace zelk {

void TSequentialSink::Entries(const TFolderEntries& Entries) {
  for (TDirEntry& Entry : Entries.Listing.Entries()) {
    if (FReport.Aborted()) return;
    if (!Entries.Selects(Entry)) continue;
    // Nothing between the check and the report asks for an abort: the report
    // decides under its lock whether the match still counts.
    TEntryVerdict Verdict = CheckEntry(FCheck, Entries.Folder, Entry, FWantDetails);
    if (Verdict.Kind == TEntryVerdict::TKind::Matched)
      FReport.FileMatched(Verdict.Details, Entries.Level);
    else if (Verdict.Kind == TEntryVerdict::TKind::Unreadable)
      FReport.FileUnreadable(Entries.Folder, Entry.Name(), Verdict.Why, Entries.Level);
  }
}

}  // namespace zelk
