/*
 * Copies zelkfind's parsed options onto the engine's search criteria in one pass. FillCriteria
 * clears the criteria, then sets the size bounds, the attribute conditions, the time ranges, the
 * content options, the file and folder part and, last, the phrase. A small helper turns each
 * tri-state option into the engine's attribute status.
 */
#include "CriteriaBuilder.h"

namespace zelk::cli {
namespace {

// Ignore ends at fsIgnore, and so does any value outside the three.
TFileAttributeStatus StatusOf(TAttributeChoice Choice) {
  switch (Choice) {
    case TAttributeChoice::Set: return fsSet;
    case TAttributeChoice::Unset: return fsUnset;
    case TAttributeChoice::Ignore: break;
  }
  return fsIgnore;
}

}  // namespace

void FillCriteria(const TCliOptions& O, TSearchCriteria& Criteria) {
  // Clearing first means a criteria object reused between calls keeps nothing of an earlier fill.
  Criteria.Clear();

  Criteria.Size().SetMin(O.MinSize);
  Criteria.Size().SetMax(O.MaxSize);

  TAttributesCriteria& A = Criteria.Attributes();
  A.SetArchive(StatusOf(O.Archive));
  A.SetHidden(StatusOf(O.Hidden));
  A.SetSystem(StatusOf(O.System));
  A.SetTemporary(StatusOf(O.Temporary));

  TDateTimeCriteria& T = Criteria.TimeStamp();
  if (O.Modified) {
    T.SetModifiedAfter(O.Modified->After.Value, O.Modified->After.Kind);
    T.SetModifiedBefore(O.Modified->Before.Value, O.Modified->Before.Kind);
  }
  if (O.Created) {
    T.SetCreatedAfter(O.Created->After.Value, O.Created->After.Kind);
    T.SetCreatedBefore(O.Created->Before.Value, O.Created->Before.Kind);
  }
  if (O.Accessed) {
    T.SetAccessedAfter(O.Accessed->After.Value, O.Accessed->After.Kind);
    T.SetAccessedBefore(O.Accessed->Before.Value, O.Accessed->Before.Kind);
  }

  TContentSearchOptions ContentOptions = 0;
  if (O.CaseSensitive) ContentOptions |= csoCaseSensitive;
  if (O.WholeWord) ContentOptions |= csoWholeWord;
  Criteria.Content().SetOptions(ContentOptions);

  TFileCriteria& F = Criteria.Files();
  F.SetFileName(NameMasksOfText(O.Pattern, O.Exact));
  // Without -p the search runs in the current folder, given as ".".
  F.SetLocation(O.Location.empty() ? std::string(".") : O.Location);
  F.SetSubfolders(O.Subfolders);
  // Levels reach the engine as 16-bit values, and the help text gives 0 to 65535 as their range.
  if (O.MinLevel) F.SetMinLevel(static_cast<uint16_t>(*O.MinLevel));
  if (O.MaxLevel) F.SetMaxLevel(static_cast<uint16_t>(*O.MaxLevel));
  for (const std::string& Pattern : O.PathFilters) F.Paths().Add(Pattern);
  for (const std::string& Pattern : O.NameFilters) F.Filters().Add(Pattern);
  Criteria.Content().SetPhrase(O.Phrase);
}

}  // namespace zelk::cli
