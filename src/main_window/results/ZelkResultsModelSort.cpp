// Sorting of the results model: one contiguous entry per row with its key
// packed into an integer, collation keys for names, ranks for the columns
// with few distinct texts.

#include "ZelkResultsModel.h"

#include "ZelkCollationKeys.h"

#include <QCollator>

#include <algorithm>
#include <memory>

namespace {

// Ranks of the distinct texts under a collator: rank[i] orders texts[i].
std::vector<uint32_t> RankTexts(const QStringList& Texts, const QCollator& collator) {
  std::vector<uint32_t> ByRank(size_t(Texts.size()));
  for (size_t I = 0; I < ByRank.size(); ++I) ByRank[I] = uint32_t(I);
  std::stable_sort(ByRank.begin(), ByRank.end(),
                   [&](uint32_t A, uint32_t B) { return collator.compare(Texts[A], Texts[B]) < 0; });
  std::vector<uint32_t> Rank(ByRank.size());
  for (size_t R = 0; R < ByRank.size(); ++R) Rank[ByRank[R]] = uint32_t(R);
  return Rank;
}

}  // namespace

void TZelkResultsModel::SortBy(int Column, TZelkSortDirection Direction) {
  EnsureDetails();
  if (FOrder.size() < 2) return;
  const bool Descending = Direction == sdDescending;
  const int SortColumn = Direction != sdNone && Column >= 0 && Column < ZelkResultColumnCount ? Column : -1;

  // One contiguous entry per row with its key in one integer, so that a
  // million rows sort without chasing records: folders first, then the
  // column's whole 64-bit value in the direction asked for. Names and
  // extensions break the tie by their collation keys.
  struct TSortEntry {
    uint64_t Primary;
    uint32_t Item;
    uint32_t Key;
    bool IsFile;
  };
  auto Ordered = [Descending](uint64_t Value) { return Descending ? ~Value : Value; };
  // A signed value as an unsigned one of the same order: every bit kept.
  auto SignedValue = [](int64_t Value) { return uint64_t(Value) ^ (uint64_t{1} << 63); };

  std::vector<uint32_t> Rank;  // by item, for the columns ranked through distinct texts
  std::unique_ptr<TZelkCollationKeys> keys;
  if (SortColumn == rcName || SortColumn == rcExtension) {
    // Names as file managers order them: digits as numbers, case aside.
    keys = std::make_unique<TZelkCollationKeys>(QLocale(), true, false);
    keys->Reserve(FOrder.size());
  } else if (SortColumn == rcType) {
    QCollator TypeCollator{QLocale()};
    TypeCollator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> TypeOfItem(FItems.size());
    for (uint32_t Item : FOrder) TypeOfItem[Item] = TypeIndexOf(FItems[Item]);
    QStringList Descriptions;
    for (int T = 0; T < FTypes.TypeCount(); ++T) Descriptions.append(FTypes.Type(T).Description);
    const std::vector<uint32_t> TypeRank = RankTexts(Descriptions, TypeCollator);
    Rank.resize(FItems.size());
    for (uint32_t Item : FOrder) Rank[Item] = TypeRank[size_t(TypeOfItem[Item])];
  } else if (SortColumn == rcLocation) {
    // Locale-aware and case-sensitive, as the location column compares.
    const QCollator LocationCollator{QLocale()};
    const std::vector<uint32_t> FolderRank = RankTexts(FFolders, LocationCollator);
    Rank.resize(FItems.size());
    for (uint32_t Item : FOrder) Rank[Item] = FolderRank[FItems[Item].Folder];
  } else if (SortColumn == rcAttributes) {
    QStringList Texts;
    QHash<uint32_t, int> TextOf;
    for (uint32_t Item : FOrder) {
      const uint32_t Attributes = FItems[Item].Attributes;
      if (!TextOf.contains(Attributes)) {
        TextOf.insert(Attributes, int(Texts.size()));
        Texts.append(ZelkAttributesText(Attributes));
      }
    }
    const std::vector<uint32_t> TextRank = RankTexts(Texts, QCollator{QLocale()});
    Rank.resize(FItems.size());
    for (uint32_t Item : FOrder) Rank[Item] = TextRank[size_t(TextOf.value(FItems[Item].Attributes))];
  }

  std::vector<TSortEntry> Entries(FOrder.size());
  for (size_t Row = 0; Row < FOrder.size(); ++Row) {
    const uint32_t ItemIndex = FOrder[Row];
    const TItem& Item = FItems[ItemIndex];
    TSortEntry& Entry = Entries[Row];
    Entry.Item = ItemIndex;
    Entry.Key = 0;
    uint64_t Value = 0;
    switch (SortColumn) {
      case rcName: Entry.Key = keys->Add(NameOf(Item)); break;
      case rcExtension: Entry.Key = keys->Add(IsFolder(Item) ? QStringView() : ZelkExtensionOf(NameOf(Item))); break;
      case rcSize: Value = Ordered(SignedValue(Item.Size)); break;
      case rcModified: Value = Ordered(SignedValue(Item.Modified)); break;
      case rcCreated: Value = Ordered(SignedValue(Item.Created)); break;
      case rcAccessed: Value = Ordered(SignedValue(Item.Accessed)); break;
      case rcType:
      case rcLocation:
      case rcAttributes: Value = Ordered(Rank[ItemIndex]); break;
      default: break;
    }
    Entry.IsFile = !IsFolder(Item);
    Entry.Primary = Value;
  }
  Rank = {};
  auto Less = [&](const TSortEntry& A, const TSortEntry& B) {
    if (A.IsFile != B.IsFile) return B.IsFile;
    if (A.Primary != B.Primary) return A.Primary < B.Primary;
    if (!keys) return false;
    const int Order = keys->Compare(A.Key, B.Key);
    return Descending ? Order > 0 : Order < 0;
  };

  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList Before = persistentIndexList();
  std::vector<uint32_t> ItemsBefore;
  ItemsBefore.reserve(size_t(Before.size()));
  for (const QModelIndex& Index : Before) ItemsBefore.push_back(FOrder[size_t(Index.row())]);

  std::stable_sort(Entries.begin(), Entries.end(), Less);
  for (size_t Row = 0; Row < Entries.size(); ++Row) FOrder[Row] = Entries[Row].Item;
  Entries = {};

  if (!Before.isEmpty()) {
    std::vector<uint32_t> RowOfItem(FItems.size());
    for (size_t Row = 0; Row < FOrder.size(); ++Row) RowOfItem[FOrder[Row]] = uint32_t(Row);
    QModelIndexList After;
    After.reserve(Before.size());
    for (qsizetype I = 0; I < Before.size(); ++I)
      After.append(index(int(RowOfItem[ItemsBefore[size_t(I)]]), Before[I].column()));
    changePersistentIndexList(Before, After);
  }
  FThumbnailRows.clear();
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
