/*
 * Holds the results list as a table model: compact items whose names are packed in one buffer and
 * whose folders are interned, plus a row order that maps rows to item indices. AppendBatch adds
 * rows at once and queues a background job that reads file details for that batch; ApplyDetails
 * stores them on the UI thread and removes rows whose entries are gone. A generation counter,
 * bumped by Clear and the destructor, makes running jobs stop and their late results be ignored.
 * Decorations come from the file type or, for images, from a thumbnail cache whose readiness is
 * mapped back to rows.
 */
#include "ZelkResultsModel.h"

#include "resultdata/ZelkNativePath.h"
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

QString SizeText(int64_t Bytes) {
  // As details views of desktop file managers show it: whole kilobytes,
  // rounded up, with group separators.
  const int64_t Kib = (Bytes + 1023) / 1024;
  // Example: 0 bytes gives "0 KB", 1 byte "1 KB", 1025 bytes "2 KB".
  return QLocale().toString(qlonglong(Kib)) + QStringLiteral(" KB");
}

QString TimeText(int64_t Seconds) {
  // fromSecsSinceEpoch gives local time, so the text follows the machine's time zone.
  return QDateTime::fromSecsSinceEpoch(Seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

}  // namespace

TZelkResultsModel::TZelkResultsModel(QObject* Parent)
    : QAbstractTableModel(Parent), FThumbnails(std::make_unique<TZelkThumbnailCache>()) {
  // With one thread, jobs finish in the order AppendBatch queued them, which lets
  // FDetailsKnownUpTo advance over a contiguous prefix.
  FDetailsPool.setMaxThreadCount(1);  // batches of details arrive in order
  connect(FThumbnails.get(), &TZelkThumbnailCache::ThumbnailReady, this, &TZelkResultsModel::OnThumbnailReady);
}

TZelkResultsModel::~TZelkResultsModel() {
  // Jobs capture this: the bump makes them stop at their next entry, and waitForDone keeps the
  // model alive until they have.
  ++FGeneration;
  FDetailsPool.waitForDone();
}

// --- Content -----------------------------------------------------------------

void TZelkResultsModel::Clear() {
  ++FGeneration;  // running details jobs stop and their results are dropped
  beginResetModel();
  FOrder.clear();
  // shrink_to_fit gives back the row array's memory, which clear alone keeps.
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

uint32_t TZelkResultsModel::InternFolder(const QString& Folder) {
  // Matches of one folder arrive together, usually sharing one string.
  if (!FFolders.isEmpty() && (Folder.isSharedWith(FLastFolder) || Folder == FLastFolder)) return FLastFolderId;
  // Keys always end in '/', so PathOf joins folder and name directly, and "/a" and "/a/" share one
  // id.
  QString Key = Folder.endsWith(u'/') ? Folder : Folder + u'/';
  auto Found = FFolderIds.constFind(Key);
  uint32_t Id;
  if (Found != FFolderIds.cend()) {
    Id = *Found;
  } else {
    // Ids are indices into FFolders, which only grows until Clear.
    Id = uint32_t(FFolders.size());
    FFolders.append(Key);
    FFolderIds.insert(Key, Id);
  }
  FLastFolder = Folder;
  FLastFolderId = Id;
  return Id;
}

void TZelkResultsModel::AppendBatch(const TZelkResultBatch& Batch) {
  if (Batch.isEmpty()) return;
  // One chunk of headroom keeps the offset AppendContiguous returns within the uint32 NameOffset.
  constexpr size_t MaxNameChars = std::numeric_limits<uint32_t>::max() - decltype(FNames)::ChunkSize;
  // Accepted items are pushed consecutively from FirstItem, and the details job relies on its
  // entry i belonging to item FirstItem + i.
  const uint32_t FirstItem = uint32_t(FItems.size());
  TZelkResultBatch Accepted;  // only built when some entry is refused
  bool AllAccepted = true;
  std::vector<uint32_t> NewItems;
  NewItems.reserve(size_t(Batch.size()));
  for (qsizetype I = 0; I < Batch.size(); ++I) {
    const TZelkResultPath& Path = Batch[I];
    // Names over 0xFFFF characters would not fit the uint16 NameLength; a refused entry gets no
    // item and no row.
    const bool Valid = !Path.Name.isEmpty() && Path.Name.size() <= 0xFFFF && FNames.size() < MaxNameChars &&
                       !Path.Folder.isEmpty() && FItems.size() < std::numeric_limits<uint32_t>::max();
    if (!Valid) {
      // Accepted is built lazily: the first refusal copies the prefix before it, and later
      // accepted entries are appended, so the job's batch matches the new items one to one.
      if (AllAccepted) Accepted = Batch.mid(0, I);
      AllAccepted = false;
      continue;
    }
    if (!AllAccepted) Accepted.append(Path);
    TItem Item;
    Item.Folder = InternFolder(Path.Folder);
    Item.NameLength = uint16_t(Path.Name.size());
    Item.NameOffset = uint32_t(
        FNames.AppendContiguous(reinterpret_cast<const char16_t*>(Path.Name.utf16()), size_t(Path.Name.size())));
    NewItems.push_back(uint32_t(FItems.size()));
    FItems.push_back(Item);
  }
  if (NewItems.empty()) return;
  const int FirstRow = int(FOrder.size());
  // New rows go after the existing ones; each new FOrder entry is the index of its item.
  beginInsertRows({}, FirstRow, FirstRow + int(NewItems.size()) - 1);
  FOrder.insert(FOrder.end(), NewItems.begin(), NewItems.end());
  endInsertRows();
  StartDetailsJob(FirstItem, AllAccepted ? Batch : Accepted);
}

QStringView TZelkResultsModel::NameOf(const TItem& Item) const {
  return QStringView(FNames.Data(Item.NameOffset), qsizetype(Item.NameLength));
}

QString TZelkResultsModel::PathOf(const TItem& Item) const {
  const QString& Folder = FFolders[Item.Folder];
  const QStringView Name = NameOf(Item);
  QString Path;
  Path.reserve(Folder.size() + Name.size());
  Path.append(Folder);
  Path.append(Name);
  return Path;
}

QString TZelkResultsModel::PathAt(int Row) const { return PathOf(ItemAt(Row)); }

QString TZelkResultsModel::FolderAt(int Row) const { return FFolders[ItemAt(Row).Folder]; }

QString TZelkResultsModel::NameAt(int Row) const { return NameOf(ItemAt(Row)).toString(); }

size_t TZelkResultsModel::MemoryBytes() const {
  size_t Bytes = FItems.BytesReserved() + FNames.BytesReserved() + FOrder.capacity() * sizeof(uint32_t);
  // Each folder counts two bytes per UTF-16 unit of capacity plus a fixed 32 bytes.
  for (const QString& Folder : FFolders) Bytes += size_t(Folder.capacity()) * 2 + 32;
  return Bytes;
}

// --- Details -----------------------------------------------------------------

void TZelkResultsModel::StartDetailsJob(uint32_t FirstItem, const TZelkResultBatch& Batch) {
  const uint64_t Generation = FGeneration.load();
  // Batch is captured by value, so the job keeps its own list while the UI thread goes on
  // appending.
  FDetailsPool.start([this, Generation, FirstItem, Batch] {
    auto Details = std::make_shared<std::vector<TZelkFileDetails>>();
    Details->reserve(size_t(Batch.size()));
    QString Path;
    TZelkDetailsReader Reader;
    for (const TZelkResultPath& Entry : Batch) {
      // Checked per entry so that a Clear or the destructor stops a long batch early; ApplyDetails
      // checks the generation again before using anything.
      if (FGeneration.load(std::memory_order_relaxed) != Generation) return;
      Path = Entry.Folder;
      if (!Path.endsWith(u'/')) Path += u'/';
      Path += Entry.Name;
      // The path is joined as PathOf joins it, then encoded back to the original bytes.
      Details->push_back(Reader.Read(ZelkEncodePath(Path)));
    }
    // Results reach the model's thread as a queued call; the shared_ptr keeps the vector alive
    // inside the copyable lambda.
    QMetaObject::invokeMethod(
        this, [this, Generation, FirstItem, Details] { ApplyDetails(Generation, FirstItem, *Details); },
        Qt::QueuedConnection);
  });
}

void TZelkResultsModel::StoreDetails(TItem& Item, const TZelkFileDetails& Details) {
  if (!Details.Exists) {
    // A missing entry whose name or folder holds U+FFFD is kept and marked isUnverifiable instead
    // of being taken as gone.
    if (NameOf(Item).contains(QChar::ReplacementCharacter) ||
        FFolders[Item.Folder].contains(QChar::ReplacementCharacter)) {
      Item.State = isUnverifiable;
      return;
    }
    Item.State = isVanished;
    // FHasVanished lets RemoveVanishedRows skip its scan when nothing vanished.
    FHasVanished = true;
    return;
  }
  Item.State = isKnown;
  Item.Link = Details.Link;
  Item.Attributes = Details.Attributes;
  Item.Size = Details.Size;
  Item.Modified = Details.Modified;
  Item.Created = Details.Created;
  Item.Accessed = Details.Accessed;
}

void TZelkResultsModel::ApplyDetails(uint64_t Generation, uint32_t FirstItem,
                                     const std::vector<TZelkFileDetails>& Details) {
  // A result from before the last Clear belongs to other items and is dropped.
  if (Generation != FGeneration.load()) return;
  for (size_t I = 0; I < Details.size() && FirstItem + I < FItems.size(); ++I) {
    TItem& Item = FItems[FirstItem + I];
    // Only pending items are written, so details that EnsureDetails already read, or rows DropRows
    // marked vanished, are not overwritten.
    if (Item.State == isPending) StoreDetails(Item, Details[I]);
  }
  while (FDetailsKnownUpTo < FItems.size() && FItems[FDetailsKnownUpTo].State != isPending) ++FDetailsKnownUpTo;
  RemoveVanishedRows();
  emit DetailsArrived();
}

void TZelkResultsModel::EnsureDetails() {
  if (!DetailsPending()) return;
  for (size_t I = FDetailsKnownUpTo; I < FItems.size(); ++I) {
    TItem& Item = FItems[I];
    // This blocks: every still-pending item is read on the calling thread, and later background
    // results for them are ignored because they are no longer pending.
    if (Item.State == isPending) StoreDetails(Item, ReadZelkFileDetails(ZelkEncodePath(PathOf(Item))));
  }
  FDetailsKnownUpTo = FItems.size();
  RemoveVanishedRows();
  emit DetailsArrived();
}

void TZelkResultsModel::DropRows(const QList<int>& Rows) {
  for (int Row : Rows) {
    if (Row < 0 || Row >= Count()) continue;
    // The item stays in FItems, marked vanished, so indices held by running jobs and the thumbnail
    // cache keep their meaning.
    FItems[FOrder[size_t(Row)]].State = isVanished;
    FHasVanished = true;
  }
  RemoveVanishedRows();
}

void TZelkResultsModel::RemoveVanishedRows() {
  if (!FHasVanished) return;
  FHasVanished = false;
  // Row ranges [first, last] of vanished items, ascending.
  std::vector<std::pair<int, int>> Ranges;
  for (size_t Row = 0; Row < FOrder.size(); ++Row) {
    if (FItems[FOrder[Row]].State != isVanished) continue;
    // Example: vanished rows 2, 3, 4 and 7 give the ranges [2,4] and [7,7].
    if (!Ranges.empty() && Ranges.back().second == int(Row) - 1)
      Ranges.back().second = int(Row);
    else
      Ranges.emplace_back(int(Row), int(Row));
  }
  if (Ranges.empty()) return;
  // Past MaxRemovalRanges one reset replaces many removal signals; FThumbnailRows is cleared
  // because any row number may shift.
  if (Ranges.size() > MaxRemovalRanges) {
    beginResetModel();
    std::erase_if(FOrder, [this](uint32_t Item) { return FItems[Item].State == isVanished; });
    FThumbnailRows.clear();
    endResetModel();
    return;
  }
  // Removing from the last range backwards keeps the row numbers of the earlier ranges valid.
  for (auto Range = Ranges.rbegin(); Range != Ranges.rend(); ++Range) {
    beginRemoveRows({}, Range->first, Range->second);
    FOrder.erase(FOrder.begin() + Range->first, FOrder.begin() + Range->second + 1);
    endRemoveRows();
  }
}

int TZelkResultsModel::TypeIndexOf(const TItem& Item) const {
  // The path is passed as a callback, so it is only built when the type lookup needs it.
  return FTypes.TypeOf(NameOf(Item), Item.Attributes & faDirectory, TZelkLinkTarget(Item.Link),
                       [&] { return PathOf(Item); });
}

// --- Thumbnails --------------------------------------------------------------

void TZelkResultsModel::SetThumbnailsShown(bool Shown) {
  if (FThumbnailsShown == Shown) return;
  FThumbnailsShown = Shown;
  emit DetailsArrived();  // the decorations change; views repaint
}

void TZelkResultsModel::OnThumbnailReady(quint32 Key) {
  const auto Found = FThumbnailRows.constFind(Key);
  // A row is recorded only when its thumbnail was asked for and not yet ready.
  if (Found == FThumbnailRows.cend()) return;
  const int Row = *Found;
  FThumbnailRows.erase(Found);
  // Range removals do not update FThumbnailRows, so the recorded row is used only if it still
  // shows the same item.
  if (Row < Count() && FOrder[size_t(Row)] == Key) emit dataChanged(index(Row, 0), index(Row, 0), {Qt::DecorationRole});
}

QVariant TZelkResultsModel::Decoration(const TItem& Item, int Row) const {
  const TZelkFileType& Type = FTypes.Type(TypeIndexOf(Item));
  // Thumbnails are tried only for images whose details are known; the modification time goes to
  // the cache along with the path.
  if (FThumbnailsShown && Type.IsImage && Item.State == isKnown) {
    const quint32 Key = FOrder[size_t(Row)];
    const QPixmap Thumbnail = FThumbnails->Thumbnail(Key, PathOf(Item), Item.Modified);
    if (!Thumbnail.isNull()) return QIcon(Thumbnail);
    // A thumbnail that failed is not waited for, so the row keeps the type icon.
    if (!FThumbnails->Failed(Key)) FThumbnailRows.insert(Key, Row);
  }
  return Type.Icon;
}

// --- Roles -------------------------------------------------------------------

int TZelkResultsModel::rowCount(const QModelIndex& Parent) const { return Parent.isValid() ? 0 : Count(); }

int TZelkResultsModel::columnCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : ZelkResultColumnCount;
}

QVariant TZelkResultsModel::DisplayText(const TItem& Item, int Column) const {
  const bool Known = Item.State == isKnown;
  switch (Column) {
    case rcName: return ZelkVisibleText(NameOf(Item).toString());
    // Detail columns stay empty until the item's details are known; name, extension and location
    // are available at once.
    case rcSize: return Known && HasSize(Item) ? SizeText(Item.Size) : QString();
    case rcType: return Known ? FTypes.Type(TypeIndexOf(Item)).Description : QString();
    case rcModified: return Known ? TimeText(Item.Modified) : QString();
    case rcCreated: return Known ? TimeText(Item.Created) : QString();
    case rcAccessed: return Known ? TimeText(Item.Accessed) : QString();
    case rcAttributes: return Known ? ZelkAttributesText(Item.Attributes) : QString();
    // Folders show no extension.
    case rcExtension: return IsFolder(Item) ? QString() : ZelkExtensionOf(NameOf(Item)).toString();
    case rcLocation: return ZelkVisibleText(FFolders[Item.Folder]);
    default: return {};
  }
}

QVariant TZelkResultsModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || Index.row() >= Count() || Index.column() >= ZelkResultColumnCount) return {};
  const TItem& Item = ItemAt(Index.row());
  switch (Role) {
    case Qt::DisplayRole: return DisplayText(Item, Index.column());
    case Qt::DecorationRole: return Index.column() == rcName ? Decoration(Item, Index.row()) : QVariant();
    case Qt::TextAlignmentRole:
      return Index.column() == rcSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ForegroundRole:
      // An entry that is both compressed and encrypted is shown in blue.
      if (Item.Attributes & faCompressed) return QBrush(Qt::blue);
      if (Item.Attributes & faEncrypted) return QBrush(Qt::darkGreen);
      return {};
    case Qt::ToolTipRole: {
      QString Tip = PathOf(Item);
      if (Item.State == isKnown) {
        Tip += QStringLiteral("\n类型: ") + FTypes.Type(TypeIndexOf(Item)).Description;
        if (HasSize(Item)) Tip += QStringLiteral("\n大小: ") + SizeText(Item.Size);
        Tip += QStringLiteral("\n修改日期: ") + TimeText(Item.Modified);
        if (Item.Link != lkNone) {  // read when asked: one call, for the row under the mouse
          const QByteArray Target = ReadZelkLinkTarget(ZelkEncodePath(PathOf(Item)));
          // The target is decoded with ZelkDecodePath, so bytes that are not UTF-8 are kept as
          // escape units instead of being lost.
          Tip += QStringLiteral("\n目标: ") + ZelkDecodePath({Target.constData(), size_t(Target.size())});
        }
      }
      return Tip;
    }
    case PathRole: return PathOf(Item);
    case FolderRole: return FFolders[Item.Folder];
    case IsFolderRole: return IsFolder(Item);
    case TileTextRole: {
      QString Text = ZelkVisibleText(NameOf(Item).toString());
      if (Item.State == isKnown) {
        Text += u'\n' + FTypes.Type(TypeIndexOf(Item)).Description;
        if (HasSize(Item)) Text += u'\n' + SizeText(Item.Size);
      }
      return Text;
    }
    default: return {};
  }
}

QVariant TZelkResultsModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal) return {};
  if (Role == Qt::DisplayRole) return ZelkColumnCaption(Section);
  if (Role == Qt::TextAlignmentRole && Section == rcSize) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags TZelkResultsModel::flags(const QModelIndex& Index) const {
  if (!Index.isValid()) return Qt::NoItemFlags;  // in particular not ItemIsDropEnabled
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList TZelkResultsModel::mimeTypes() const { return {QStringLiteral("text/uri-list")}; }

QMimeData* TZelkResultsModel::mimeData(const QModelIndexList& Indexes) const {
  std::vector<int> Rows;
  Rows.reserve(size_t(Indexes.size()));
  // A selection gives one index per column, so rows are sorted and deduplicated before one URL is
  // built per row.
  for (const QModelIndex& Index : Indexes)
    if (Index.isValid() && Index.row() < Count()) Rows.push_back(Index.row());
  std::sort(Rows.begin(), Rows.end());
  Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
  // With no valid row there is no drag data.
  if (Rows.empty()) return nullptr;
  QList<QUrl> Urls;
  Urls.reserve(qsizetype(Rows.size()));
  for (int Row : Rows) Urls.append(ZelkFileUrl(PathAt(Row)));
  auto* Mime = new QMimeData;
  Mime->setUrls(Urls);
  return Mime;
}

Qt::DropActions TZelkResultsModel::supportedDragActions() const {
  return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

// With IgnoreAction here and canDropMimeData returning false, the list is only ever a drag source.
Qt::DropActions TZelkResultsModel::supportedDropActions() const { return Qt::IgnoreAction; }

bool TZelkResultsModel::canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const {
  return false;
}

#include "moc_ZelkResultsModel.cpp"
