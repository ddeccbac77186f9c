/*
 * CheckEntry asks a TEntryCheck about one entry and turns the answer into a verdict. For an
 * accepted entry, MatchDetails builds the record to report, running statx first when details are
 * wanted.
 */
#include "EntryCheck.h"

namespace zelk {

TFileDetails MatchDetails(const std::string& Folder, TDirEntry& Entry, bool WantDetails) {
  if (WantDetails) Entry.EnsureStat();
  // An entry that could not be examined (it vanished) has no details either.
  return Entry.StatDone() && !Entry.StatFailed() ? TFileDetails::FromFindData(Folder, Entry.FindData())
                                                 : TFileDetails::WithoutDetails(Folder, Entry);
}

TEntryVerdict CheckEntry(TEntryCheck& Check, const std::string& Folder, TDirEntry& Entry, bool WantDetails) {
  TEntryVerdict Verdict;
  if (Check.Accepts(Folder, Entry, Verdict.Why)) {
    Verdict.Kind = TEntryVerdict::TKind::Matched;
    Verdict.Details = MatchDetails(Folder, Entry, WantDetails);
  } else if (!Verdict.Why.empty()) {
    // A rejection that gave a reason is an unreadable entry; a rejection with Why left empty stays
    // Rejected and is not reported.
    Verdict.Kind = TEntryVerdict::TKind::Unreadable;
  }
  return Verdict;
}

}  // namespace zelk
