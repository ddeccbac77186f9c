#include "ZelkResultsModel.h"

#include "ZelkNativePath.h"
#include "ZelkThumbnailCache.h"

#include <QBrush>
#include <QDateTime>
#include <QLocale>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

// Gaps between removed rows up to which each gap is removed on its own;
// beyond, the model is reset in one go.
constexpr size_t MaxRemovalRanges = 64;

QString SizeText(int64_t bytes)
{
    // As details views of desktop file managers show it: whole kilobytes,
    // rounded up, with group separators.
    const int64_t kib = (bytes + 1023) / 1024;
    return QLocale().toString(qlonglong(kib)) + QStringLiteral(" KB");
}

QString TimeText(int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}


} // namespace

TZelkResultsModel::TZelkResultsModel(QObject* parent)
    : QAbstractTableModel(parent)
    , FThumbnails(std::make_unique<TZelkThumbnailCache>())
{
    FDetailsPool.setMaxThreadCount(1);  // batches of details arrive in order
    connect(FThumbnails.get(), &TZelkThumbnailCache::ThumbnailReady, this,
            &TZelkResultsModel::OnThumbnailReady);
}

TZelkResultsModel::~TZelkResultsModel()
{
    ++FGeneration;
    FDetailsPool.waitForDone();
}

// --- Content -----------------------------------------------------------------

void TZelkResultsModel::Clear()
{
    ++FGeneration;  // running details jobs stop and their results are dropped
    beginResetModel();
    FOrder.clear();
    FOrder.shrink_to_fit();
    FItems.clear();
    FNames.clear();
    FFolders.clear();
    FFolderIds.clear();
    FLastFolder.clear();
    FLastFolderId = 0;
    FDetailsKnownUpTo = 0;
    FHasVanished = false;
    FThumbnails->Clear();
    FThumbnailRows.clear();
    endResetModel();
}

uint32_t TZelkResultsModel::InternFolder(const QString& folder)
{
    // Matches of one folder arrive together, usually sharing one string.
    if (!FFolders.isEmpty() && (folder.isSharedWith(FLastFolder) || folder == FLastFolder))
        return FLastFolderId;
    QString key = folder.endsWith(u'/') ? folder : folder + u'/';
    auto found = FFolderIds.constFind(key);
    uint32_t id;
    if (found != FFolderIds.cend()) {
        id = *found;
    } else {
        id = uint32_t(FFolders.size());
        FFolders.append(key);
        FFolderIds.insert(key, id);
    }
    FLastFolder = folder;
    FLastFolderId = id;
    return id;
}

void TZelkResultsModel::AppendBatch(const TZelkResultBatch& batch)
{
    if (batch.isEmpty())
        return;
    constexpr size_t MaxNameChars = std::numeric_limits<uint32_t>::max() - FNames.ChunkSize;
    const uint32_t firstItem = uint32_t(FItems.size());
    TZelkResultBatch accepted;  // only built when some entry is refused
    bool allAccepted = true;
    std::vector<uint32_t> newItems;
    newItems.reserve(size_t(batch.size()));
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const TZelkResultPath& path = batch[i];
        const bool valid = !path.Name.isEmpty() && path.Name.size() <= 0xFFFF &&
                           FNames.size() < MaxNameChars && !path.Folder.isEmpty() &&
                           FItems.size() < std::numeric_limits<uint32_t>::max();
        if (!valid) {
            if (allAccepted)
                accepted = batch.mid(0, i);
            allAccepted = false;
            continue;
        }
        if (!allAccepted)
            accepted.append(path);
        TItem item;
        item.Folder = InternFolder(path.Folder);
        item.NameLength = uint16_t(path.Name.size());
        item.NameOffset = uint32_t(FNames.AppendContiguous(
            reinterpret_cast<const char16_t*>(path.Name.utf16()), size_t(path.Name.size())));
        newItems.push_back(uint32_t(FItems.size()));
        FItems.push_back(item);
    }
    if (newItems.empty())
        return;
    const int firstRow = int(FOrder.size());
    beginInsertRows({}, firstRow, firstRow + int(newItems.size()) - 1);
    FOrder.insert(FOrder.end(), newItems.begin(), newItems.end());
    endInsertRows();
    StartDetailsJob(firstItem, allAccepted ? batch : accepted);
}

QStringView TZelkResultsModel::NameOf(const TItem& item) const
{
    return QStringView(FNames.Data(item.NameOffset), qsizetype(item.NameLength));
}

QString TZelkResultsModel::PathOf(const TItem& item) const
{
    const QString& folder = FFolders[item.Folder];
    const QStringView name = NameOf(item);
    QString path;
    path.reserve(folder.size() + name.size());
    path.append(folder);
    path.append(name);
    return path;
}

QString TZelkResultsModel::PathAt(int row) const
{
    return PathOf(ItemAt(row));
}

QString TZelkResultsModel::FolderAt(int row) const
{
    return FFolders[ItemAt(row).Folder];
}

QString TZelkResultsModel::NameAt(int row) const
{
    return NameOf(ItemAt(row)).toString();
}

size_t TZelkResultsModel::MemoryBytes() const
{
    size_t bytes = FItems.BytesReserved() + FNames.BytesReserved() + FOrder.capacity() * sizeof(uint32_t);
    for (const QString& folder : FFolders)
        bytes += size_t(folder.capacity()) * 2 + 32;
    return bytes;
}

// --- Details -----------------------------------------------------------------

void TZelkResultsModel::StartDetailsJob(uint32_t firstItem, const TZelkResultBatch& batch)
{
    const uint64_t generation = FGeneration.load();
    FDetailsPool.start([this, generation, firstItem, batch] {
        auto details = std::make_shared<std::vector<TZelkFileDetails>>();
        details->reserve(size_t(batch.size()));
        QString path;
        for (const TZelkResultPath& entry : batch) {
            if (FGeneration.load(std::memory_order_relaxed) != generation)
                return;
            path = entry.Folder;
            if (!path.endsWith(u'/'))
                path += u'/';
            path += entry.Name;
            details->push_back(ReadZelkFileDetails(ZelkEncodePath(path)));
        }
        QMetaObject::invokeMethod(
            this, [this, generation, firstItem, details] { ApplyDetails(generation, firstItem, *details); },
            Qt::QueuedConnection);
    });
}

void TZelkResultsModel::StoreDetails(TItem& item, const TZelkFileDetails& details)
{
    if (!details.Exists) {
        if (NameOf(item).contains(QChar::ReplacementCharacter) ||
            FFolders[item.Folder].contains(QChar::ReplacementCharacter)) {
            item.State = isUnverifiable;
            return;
        }
        item.State = isVanished;
        FHasVanished = true;
        return;
    }
    item.State = isKnown;
    item.Link = details.Link;
    item.Attributes = details.Attributes;
    item.Size = details.Size;
    item.Modified = details.Modified;
    item.Created = details.Created;
    item.Accessed = details.Accessed;
}

void TZelkResultsModel::ApplyDetails(uint64_t generation, uint32_t firstItem,
                                     const std::vector<TZelkFileDetails>& details)
{
    if (generation != FGeneration.load())
        return;
    for (size_t i = 0; i < details.size() && firstItem + i < FItems.size(); ++i) {
        TItem& item = FItems[firstItem + i];
        if (item.State == isPending)
            StoreDetails(item, details[i]);
    }
    while (FDetailsKnownUpTo < FItems.size() && FItems[FDetailsKnownUpTo].State != isPending)
        ++FDetailsKnownUpTo;
    RemoveVanishedRows();
    emit DetailsArrived();
}

void TZelkResultsModel::EnsureDetails()
{
    if (!DetailsPending())
        return;
    for (size_t i = FDetailsKnownUpTo; i < FItems.size(); ++i) {
        TItem& item = FItems[i];
        if (item.State == isPending)
            StoreDetails(item, ReadZelkFileDetails(ZelkEncodePath(PathOf(item))));
    }
    FDetailsKnownUpTo = FItems.size();
    RemoveVanishedRows();
    emit DetailsArrived();
}

void TZelkResultsModel::RemoveVanishedRows()
{
    if (!FHasVanished)
        return;
    FHasVanished = false;
    // Row ranges [first, last] of vanished items, ascending.
    std::vector<std::pair<int, int>> ranges;
    for (size_t row = 0; row < FOrder.size(); ++row) {
        if (FItems[FOrder[row]].State != isVanished)
            continue;
        if (!ranges.empty() && ranges.back().second == int(row) - 1)
            ranges.back().second = int(row);
        else
            ranges.emplace_back(int(row), int(row));
    }
    if (ranges.empty())
        return;
    if (ranges.size() > MaxRemovalRanges) {
        beginResetModel();
        std::erase_if(FOrder, [this](uint32_t item) { return FItems[item].State == isVanished; });
        FThumbnailRows.clear();
        endResetModel();
        return;
    }
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        beginRemoveRows({}, range->first, range->second);
        FOrder.erase(FOrder.begin() + range->first, FOrder.begin() + range->second + 1);
        endRemoveRows();
    }
}

int TZelkResultsModel::TypeIndexOf(const TItem& item) const
{
    return FTypes.TypeOf(NameOf(item), item.Attributes & faDirectory, TZelkLinkTarget(item.Link),
                         [&] { return PathOf(item); });
}

// --- Thumbnails --------------------------------------------------------------

void TZelkResultsModel::SetThumbnailsShown(bool shown)
{
    if (FThumbnailsShown == shown)
        return;
    FThumbnailsShown = shown;
    emit DetailsArrived();  // the decorations change; views repaint
}

void TZelkResultsModel::OnThumbnailReady(quint32 key)
{
    const auto found = FThumbnailRows.constFind(key);
    if (found == FThumbnailRows.cend())
        return;
    const int row = *found;
    FThumbnailRows.erase(found);
    if (row < Count() && FOrder[size_t(row)] == key)
        emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole});
}

QVariant TZelkResultsModel::Decoration(const TItem& item, int row) const
{
    const TZelkFileType& type = FTypes.Type(TypeIndexOf(item));
    if (FThumbnailsShown && type.IsImage && item.State == isKnown) {
        const quint32 key = FOrder[size_t(row)];
        const QPixmap thumbnail = FThumbnails->Thumbnail(key, PathOf(item), item.Modified);
        if (!thumbnail.isNull())
            return QIcon(thumbnail);
        if (!FThumbnails->Failed(key))
            FThumbnailRows.insert(key, row);
    }
    return type.Icon;
}

QString TZelkResultsModel::AttributesText(uint32_t attributes)
{
    QString text;
    if (attributes & faDirectory)
        text += u'D';
    if (attributes & faReparsePoint)
        text += u'L';
    if (attributes & faReadonly)
        text += u'R';
    if (attributes & faHidden)
        text += u'H';
    if (attributes & faArchive)
        text += u'A';
    if (attributes & faCompressed)
        text += u'C';
    if (attributes & faEncrypted)
        text += u'E';
    return text;
}

// --- Roles -------------------------------------------------------------------

QString TZelkResultsModel::ColumnCaption(int column)
{
    switch (column) {
    case rcName: return QStringLiteral("名称");
    case rcSize: return QStringLiteral("大小");
    case rcType: return QStringLiteral("类型");
    case rcModified: return QStringLiteral("修改日期");
    case rcCreated: return QStringLiteral("创建日期");
    case rcAccessed: return QStringLiteral("访问日期");
    case rcAttributes: return QStringLiteral("属性");
    case rcExtension: return QStringLiteral("扩展名");
    case rcLocation: return QStringLiteral("位置");
    default: return {};
    }
}

int TZelkResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

int TZelkResultsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ZelkResultColumnCount;
}

QVariant TZelkResultsModel::DisplayText(const TItem& item, int column) const
{
    const bool known = item.State == isKnown;
    switch (column) {
    case rcName:
        return NameOf(item).toString();
    case rcSize:
        return known && HasSize(item) ? SizeText(item.Size) : QString();
    case rcType:
        return known ? FTypes.Type(TypeIndexOf(item)).Description : QString();
    case rcModified:
        return known ? TimeText(item.Modified) : QString();
    case rcCreated:
        return known ? TimeText(item.Created) : QString();
    case rcAccessed:
        return known ? TimeText(item.Accessed) : QString();
    case rcAttributes:
        return known ? AttributesText(item.Attributes) : QString();
    case rcExtension:
        return IsFolder(item) ? QString() : TZelkTypeCache::ExtensionOf(NameOf(item)).toString();
    case rcLocation:
        return FFolders[item.Folder];
    default:
        return {};
    }
}

QVariant TZelkResultsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count() || index.column() >= ZelkResultColumnCount)
        return {};
    const TItem& item = ItemAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(item, index.column());
    case Qt::DecorationRole:
        return index.column() == rcName ? Decoration(item, index.row()) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == rcSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ForegroundRole:
        if (item.Attributes & faCompressed)
            return QBrush(Qt::blue);
        if (item.Attributes & faEncrypted)
            return QBrush(Qt::darkGreen);
        return {};
    case Qt::ToolTipRole: {
        QString tip = PathOf(item);
        if (item.State == isKnown) {
            tip += QStringLiteral("\n类型: ") + FTypes.Type(TypeIndexOf(item)).Description;
            if (HasSize(item))
                tip += QStringLiteral("\n大小: ") + SizeText(item.Size);
            tip += QStringLiteral("\n修改日期: ") + TimeText(item.Modified);
            if (item.Link != lkNone) {  // read when asked: one call, for the row under the mouse
                const QByteArray target = ReadZelkLinkTarget(ZelkEncodePath(PathOf(item)));
                tip += QStringLiteral("\n目标: ") + ZelkDecodePath({target.constData(), size_t(target.size())});
            }
        }
        return tip;
    }
    case PathRole:
        return PathOf(item);
    case FolderRole:
        return FFolders[item.Folder];
    case IsFolderRole:
        return IsFolder(item);
    case TileTextRole: {
        QString text = NameOf(item).toString();
        if (item.State == isKnown) {
            text += u'\n' + FTypes.Type(TypeIndexOf(item)).Description;
            if (HasSize(item))
                text += u'\n' + SizeText(item.Size);
        }
        return text;
    }
    default:
        return {};
    }
}

QVariant TZelkResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return ColumnCaption(section);
    if (role == Qt::TextAlignmentRole && section == rcSize)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags TZelkResultsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;  // in particular not ItemIsDropEnabled
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList TZelkResultsModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData* TZelkResultsModel::mimeData(const QModelIndexList& indexes) const
{
    std::vector<int> rows;
    rows.reserve(size_t(indexes.size()));
    for (const QModelIndex& index : indexes)
        if (index.isValid() && index.row() < Count())
            rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return nullptr;
    QList<QUrl> urls;
    urls.reserve(qsizetype(rows.size()));
    for (int row : rows)
        urls.append(ZelkFileUrl(PathAt(row)));
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

Qt::DropActions TZelkResultsModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

Qt::DropActions TZelkResultsModel::supportedDropActions() const
{
    return Qt::IgnoreAction;
}

bool TZelkResultsModel::canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const
{
    return false;
}
