// TZelkResultsModel: the rows handed to a save or an export.

#include "ZelkResultsModel.h"

// Shares the model's chunks of records and names. A record below
// FDetailsKnownUpTo is never written again, so its details are read here on
// any thread; of a record above it only the folder and name are read (the
// UI thread may be storing its details meanwhile, in other members).
class TZelkModelRows final : public TZelkResultsSnapshot {
public:
  using TItem = TZelkResultsModel::TItem;

  TZelkSnapshotRow Row(size_t Index) const override {
    const uint32_t ItemIndex = FItemOfRow[Index];
    const TItem& Item = FItems[ItemIndex];
    TZelkSnapshotRow Row;
    Row.Folder = Item.Folder;
    Row.NameOffset = Item.NameOffset;
    Row.NameLength = Item.NameLength;
    Row.Known = ItemIndex < FDetailsKnownUpTo && Item.State == TZelkResultsModel::isKnown;
    if (Row.Known) {
      Row.Attributes = Item.Attributes;
      Row.Link = Item.Link;
      Row.Size = Item.Size;
      Row.Modified = Item.Modified;
      Row.Created = Item.Created;
      Row.Accessed = Item.Accessed;
    }
    return Row;
  }
  size_t Count() const override { return FItemOfRow.size(); }
  QStringView Name(const TZelkSnapshotRow& Row) const override {
    return QStringView(FNames.Data(Row.NameOffset), qsizetype(Row.NameLength));
  }
  const QStringList& Folders() const override { return FFolders; }

  TZelkChunkedView<TItem, 14> FItems;
  TZelkChunkedView<char16_t, 20> FNames;
  QStringList FFolders;  // shared strings: copying the list copies no text
  std::vector<uint32_t> FItemOfRow;
  size_t FDetailsKnownUpTo = 0;
};

std::shared_ptr<const TZelkResultsSnapshot> TZelkResultsModel::Snapshot(const std::vector<int>& Rows) const {
  auto Snapshot = std::make_shared<TZelkModelRows>();
  Snapshot->FItems = FItems.View();
  Snapshot->FNames = FNames.View();
  Snapshot->FFolders = FFolders;
  Snapshot->FDetailsKnownUpTo = FDetailsKnownUpTo;
  if (Rows.empty()) {
    Snapshot->FItemOfRow = FOrder;
  } else {
    Snapshot->FItemOfRow.reserve(Rows.size());
    for (int Row : Rows) Snapshot->FItemOfRow.push_back(FOrder[size_t(Row)]);
  }
  return Snapshot;
}
