/*
 * Implements the list operations, each calling OnChange after it alters the items, and SameText,
 * which compares byte by byte through AnsiFoldMap.
 */
#include "StringList.h"

#include "CharTables.h"

namespace zelk {

bool SameText(std::string_view A, std::string_view B) {
  // Folding maps one byte to one byte, so strings of different length can never be equal.
  if (A.size() != B.size()) return false;
  const uint8_t* Fold = CharTables().AnsiFoldMap;
  for (size_t I = 0; I < A.size(); ++I)
    if (Fold[static_cast<uint8_t>(A[I])] != Fold[static_cast<uint8_t>(B[I])]) return false;
  return true;
}

void TStringList::Changed() {
  if (OnChange) OnChange();
}

void TStringList::Add(std::string Item) {
  FItems.push_back(std::move(Item));
  Changed();
}

void TStringList::Delete(int Index) {
  // Index is not checked here; it must lie between 0 and Count minus 1.
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(Index));
  Changed();
}

void TStringList::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  Changed();
}

void TStringList::Assign(const TStringList& Source) {
  // Assigning a list to itself returns without notifying.
  if (&Source == this) return;
  FItems = Source.FItems;
  Changed();
}

void TStringList::SetItems(std::vector<std::string> Items) {
  FItems = std::move(Items);
  Changed();
}

int TStringList::IndexOf(std::string_view Item) const {
  for (size_t I = 0; I < FItems.size(); ++I)
    if (SameText(FItems[I], Item)) return static_cast<int>(I);
  return -1;
}

}  // namespace zelk
