// TZelkResultsModel: the rows handed to a save or an export.

#include "ZelkResultsModel.h"

// Shares the model's chunks of records and names. A record below
// FDetailsKnownUpTo is never written again, so its details are read here on
// any thread; of a record above it only the folder and name are read (the
// UI thread may be storing its details meanwhile, in other members).
class TZelkModelRows final : public TZelkResultsSnapshot {
public:
    using TItem = TZelkResultsModel::TItem;

    TZelkSnapshotRow Row(size_t index) const override
    {
        const uint32_t itemIndex = FItemOfRow[index];
        const TItem& item = FItems[itemIndex];
        TZelkSnapshotRow row;
        row.Folder = item.Folder;
        row.NameOffset = item.NameOffset;
        row.NameLength = item.NameLength;
        row.Known = itemIndex < FDetailsKnownUpTo && item.State == TZelkResultsModel::isKnown;
        if (row.Known) {
            row.Attributes = item.Attributes;
            row.Size = item.Size;
            row.Modified = item.Modified;
            row.Created = item.Created;
            row.Accessed = item.Accessed;
        }
        return row;
    }
    size_t Count() const override { return FItemOfRow.size(); }
    QStringView Name(const TZelkSnapshotRow& row) const override
    {
        return QStringView(FNames.Data(row.NameOffset), qsizetype(row.NameLength));
    }
    const QStringList& Folders() const override { return FFolders; }

    TZelkChunkedView<TItem, 14> FItems;
    TZelkChunkedView<char16_t, 20> FNames;
    QStringList FFolders;  // shared strings: copying the list copies no text
    std::vector<uint32_t> FItemOfRow;
    size_t FDetailsKnownUpTo = 0;
};

std::shared_ptr<const TZelkResultsSnapshot> TZelkResultsModel::Snapshot(const std::vector<int>& rows) const
{
    auto snapshot = std::make_shared<TZelkModelRows>();
    snapshot->FItems = FItems.View();
    snapshot->FNames = FNames.View();
    snapshot->FFolders = FFolders;
    snapshot->FDetailsKnownUpTo = FDetailsKnownUpTo;
    if (rows.empty()) {
        snapshot->FItemOfRow = FOrder;
    } else {
        snapshot->FItemOfRow.reserve(rows.size());
        for (int row : rows)
            snapshot->FItemOfRow.push_back(FOrder[size_t(row)]);
    }
    return snapshot;
}
