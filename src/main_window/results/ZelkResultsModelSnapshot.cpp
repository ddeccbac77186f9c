// TZelkResultsModel: copying rows out for a save or an export.

#include "ZelkResultsModel.h"

#include <algorithm>

std::shared_ptr<const TZelkResultsSnapshot> TZelkResultsModel::Snapshot(const std::vector<int>& rows) const
{
    auto snapshot = std::make_shared<TZelkResultsSnapshot>();
    // Folders are shared strings: copying the list copies no text.
    snapshot->Folders = FFolders;
    const size_t count = rows.empty() ? FOrder.size() : rows.size();
    snapshot->Rows.reserve(count);
    size_t nameChars = 0;
    const auto itemOfRow = [&](size_t i) -> const TItem& {
        return FItems[FOrder[rows.empty() ? i : size_t(rows[i])]];
    };
    for (size_t i = 0; i < count; ++i)
        nameChars += itemOfRow(i).NameLength;
    snapshot->Names.reserve(nameChars);
    for (size_t i = 0; i < count; ++i) {
        const TItem& item = itemOfRow(i);
        TZelkSnapshotRow row;
        row.Folder = item.Folder;
        row.NameOffset = uint32_t(snapshot->Names.size());
        row.NameLength = item.NameLength;
        const char16_t* name = FNames.Data(item.NameOffset);
        snapshot->Names.insert(snapshot->Names.end(), name, name + item.NameLength);
        row.Known = item.State == isKnown;
        if (row.Known) {
            row.Attributes = item.Attributes;
            row.Size = item.Size;
            row.Modified = item.Modified;
            row.Created = item.Created;
            row.Accessed = item.Accessed;
        }
        snapshot->Rows.push_back(row);
    }
    return snapshot;
}
