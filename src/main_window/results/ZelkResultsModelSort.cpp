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
std::vector<uint32_t> RankTexts(const QStringList& texts, const QCollator& collator)
{
    std::vector<uint32_t> byRank(size_t(texts.size()));
    for (size_t i = 0; i < byRank.size(); ++i)
        byRank[i] = uint32_t(i);
    std::stable_sort(byRank.begin(), byRank.end(), [&](uint32_t a, uint32_t b) {
        return collator.compare(texts[a], texts[b]) < 0;
    });
    std::vector<uint32_t> rank(byRank.size());
    for (size_t r = 0; r < byRank.size(); ++r)
        rank[byRank[r]] = uint32_t(r);
    return rank;
}

} // namespace

void TZelkResultsModel::SortBy(int column, TZelkSortDirection direction)
{
    EnsureDetails();
    if (FOrder.size() < 2)
        return;
    const bool descending = direction == sdDescending;
    const int sortColumn = direction != sdNone && column >= 0 && column < ZelkResultColumnCount ? column : -1;

    // One contiguous entry per row with its key folded into one integer, so
    // that a million rows sort without chasing records: the top bit puts
    // folders first, the other 63 carry the column's value in the direction
    // asked for. Names and extensions break the integer's tie by their
    // collation keys.
    struct TSortEntry {
        uint64_t Primary;
        uint32_t Item;
        uint32_t Key;
    };
    constexpr uint64_t FileBit = uint64_t{1} << 63;
    auto ordered = [descending](uint64_t value) {  // value in 63 bits, direction applied
        value &= FileBit - 1;
        return descending ? (FileBit - 1) - value : value;
    };
    auto signedValue = [](int64_t value) { return (uint64_t(value) ^ FileBit) >> 1; };

    std::vector<uint32_t> rank;  // by item, for the columns ranked through distinct texts
    std::unique_ptr<TZelkCollationKeys> keys;
    if (sortColumn == rcName || sortColumn == rcExtension) {
        // Names as file managers order them: digits as numbers, case aside.
        keys = std::make_unique<TZelkCollationKeys>(QLocale(), true, false);
        keys->Reserve(FOrder.size());
    } else if (sortColumn == rcType) {
        QCollator typeCollator{QLocale()};
        typeCollator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<int> typeOfItem(FItems.size());
        for (uint32_t item : FOrder)
            typeOfItem[item] = TypeIndexOf(FItems[item]);
        QStringList descriptions;
        for (int t = 0; t < FTypes.TypeCount(); ++t)
            descriptions.append(FTypes.Type(t).Description);
        const std::vector<uint32_t> typeRank = RankTexts(descriptions, typeCollator);
        rank.resize(FItems.size());
        for (uint32_t item : FOrder)
            rank[item] = typeRank[size_t(typeOfItem[item])];
    } else if (sortColumn == rcLocation) {
        // Locale-aware and case-sensitive, as the location column compares.
        const QCollator locationCollator{QLocale()};
        const std::vector<uint32_t> folderRank = RankTexts(FFolders, locationCollator);
        rank.resize(FItems.size());
        for (uint32_t item : FOrder)
            rank[item] = folderRank[FItems[item].Folder];
    } else if (sortColumn == rcAttributes) {
        QStringList texts;
        QHash<uint32_t, int> textOf;
        for (uint32_t item : FOrder) {
            const uint32_t attributes = FItems[item].Attributes;
            if (!textOf.contains(attributes)) {
                textOf.insert(attributes, int(texts.size()));
                texts.append(AttributesText(attributes));
            }
        }
        const std::vector<uint32_t> textRank = RankTexts(texts, QCollator{QLocale()});
        rank.resize(FItems.size());
        for (uint32_t item : FOrder)
            rank[item] = textRank[size_t(textOf.value(FItems[item].Attributes))];
    }

    std::vector<TSortEntry> entries(FOrder.size());
    for (size_t row = 0; row < FOrder.size(); ++row) {
        const uint32_t itemIndex = FOrder[row];
        const TItem& item = FItems[itemIndex];
        TSortEntry& entry = entries[row];
        entry.Item = itemIndex;
        entry.Key = 0;
        uint64_t value = 0;
        switch (sortColumn) {
        case rcName:
            entry.Key = keys->Add(NameOf(item));
            break;
        case rcExtension:
            entry.Key = keys->Add(IsFolder(item) ? QStringView() : TZelkTypeCache::ExtensionOf(NameOf(item)));
            break;
        case rcSize: value = ordered(signedValue(item.Size)); break;
        case rcModified: value = ordered(signedValue(item.Modified)); break;
        case rcCreated: value = ordered(signedValue(item.Created)); break;
        case rcAccessed: value = ordered(signedValue(item.Accessed)); break;
        case rcType:
        case rcLocation:
        case rcAttributes: value = ordered(rank[itemIndex]); break;
        default: break;
        }
        entry.Primary = (IsFolder(item) ? 0 : FileBit) | value;
    }
    rank = {};
    auto less = [&](const TSortEntry& a, const TSortEntry& b) {
        if (a.Primary != b.Primary)
            return a.Primary < b.Primary;
        if (!keys)
            return false;
        const int order = keys->Compare(a.Key, b.Key);
        return descending ? order > 0 : order < 0;
    };

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<uint32_t> itemsBefore;
    itemsBefore.reserve(size_t(before.size()));
    for (const QModelIndex& index : before)
        itemsBefore.push_back(FOrder[size_t(index.row())]);

    std::stable_sort(entries.begin(), entries.end(), less);
    for (size_t row = 0; row < entries.size(); ++row)
        FOrder[row] = entries[row].Item;
    entries = {};

    if (!before.isEmpty()) {
        std::vector<uint32_t> rowOfItem(FItems.size());
        for (size_t row = 0; row < FOrder.size(); ++row)
            rowOfItem[FOrder[row]] = uint32_t(row);
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(index(int(rowOfItem[itemsBefore[size_t(i)]]), before[i].column()));
        changePersistentIndexList(before, after);
    }
    FThumbnailRows.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
