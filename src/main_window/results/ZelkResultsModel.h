#pragma once
// TZelkResultsModel: the lean model behind the results list.
//
// Memory: one 48-byte record per item, the names in one flat UTF-16 store and
// every folder once (interned), so a million paths cost about the paths' own
// size. Rows are a permutation of the records; sorting permutes only that.
// Roles are computed when a view asks, for the rows it shows.
//
// Adding: AppendBatch() inserts the whole batch with one beginInsertRows /
// endInsertRows and no file-system call. A background thread then reads the
// entries' details (size, times, attributes) batch by batch; when a batch of
// details arrives the detail columns change and rows whose entry has vanished
// are removed. Sorting first reads, on the calling thread, the details that
// have not arrived yet.

#include "ZelkChunkedArray.h"
#include "resultdata/ZelkFileDetails.h"
#include "resultdata/ZelkResultTypes.h"
#include "resultdata/ZelkResultsSnapshot.h"
#include "ZelkTypeCache.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class TZelkThumbnailCache;

class TZelkResultsModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum Roles {
    PathRole = Qt::UserRole + 1,  // QString full path
    FolderRole,                   // QString folder, ending with "/"
    IsFolderRole,                 // bool, once the details are known; true for a link to a folder
    TileTextRole,                 // name, type and size on three lines
  };

  explicit TZelkResultsModel(QObject* Parent = nullptr);
  ~TZelkResultsModel() override;

  // --- Content -------------------------------------------------------------
  void Clear();
  void AppendBatch(const TZelkResultBatch& Batch);
  int Count() const { return int(FOrder.size()); }
  QString PathAt(int Row) const;
  QString FolderAt(int Row) const;
  QString NameAt(int Row) const;
  uint32_t FolderIdAt(int Row) const { return FItems[FOrder[size_t(Row)]].Folder; }
  int FolderCount() const { return int(FFolders.size()); }
  const QString& Folder(uint32_t FolderId) const { return FFolders[FolderId]; }
  // True while details of some items are still being read.
  bool DetailsPending() const { return FDetailsKnownUpTo < FItems.size(); }
  // Reads the missing details now, on this thread, and drops vanished rows.
  void EnsureDetails();
  // Drops the given rows (entries moved away by the user, e.g. to the trash).
  void DropRows(const QList<int>& Rows);
  // The given rows (all rows when empty) as they are now, in that order,
  // for reading on another thread: shares the records and names, copies
  // four bytes a row. Rows whose details are still being read come without
  // them.
  std::shared_ptr<const TZelkResultsSnapshot> Snapshot(const std::vector<int>& Rows = {}) const;

  // --- Sorting -------------------------------------------------------------
  // Stable sort by the column; folders always first. sdNone or a column out
  // of range keeps the present order but still puts folders first.
  void SortBy(int Column, TZelkSortDirection Direction);

  // --- Thumbnails ----------------------------------------------------------
  // When on, pictures show their thumbnail as decoration of the name column.
  void SetThumbnailsShown(bool Shown);
  bool ThumbnailsShown() const { return FThumbnailsShown; }
  TZelkThumbnailCache* Thumbnails() const { return FThumbnails.get(); }

  // Approximate bytes held by the records, names, order and folders.
  size_t MemoryBytes() const;

  // --- QAbstractItemModel --------------------------------------------------
  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& Indexes) const override;
  Qt::DropActions supportedDragActions() const override;
  Qt::DropActions supportedDropActions() const override;
  bool canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const override;

signals:
  // Details (or thumbnails shown) changed for many rows at once. Instead of a
  // dataChanged() over a million rows, which views walk row by row, this
  // asks the views to repaint what they show; sizes of rows never change.
  void DetailsArrived();

private:
  friend class TZelkModelRows;
  // isUnverifiable: the entry could not be found, but its path holds text
  // that was not valid in the file system's encoding, so this path cannot
  // tell whether the entry still exists; such rows are kept.
  enum TItemState : uint8_t { isPending = 0, isKnown = 1, isVanished = 2, isUnverifiable = 3 };
  struct TItem {
    uint32_t Folder = 0;
    uint32_t NameOffset = 0;  // first char16_t in FNames
    uint16_t NameLength = 0;
    uint8_t State = isPending;
    uint8_t Link = lkNone;  // TZelkLinkTarget, in the padding before Attributes
    uint32_t Attributes = 0;
    int64_t Size = 0;
    int64_t Modified = 0;
    int64_t Created = 0;
    int64_t Accessed = 0;
  };
  static_assert(sizeof(TItem) == 48, "a million rows cost about 48 MB of records");
  struct TDetailsJob;

  const TItem& ItemAt(int Row) const { return FItems[FOrder[size_t(Row)]]; }
  QStringView NameOf(const TItem& Item) const;
  QString PathOf(const TItem& Item) const;
  // A link to a folder counts as a folder: no size, sorted with the folders.
  bool IsFolder(const TItem& Item) const { return (Item.Attributes & faDirectory) || Item.Link == lkFolder; }
  // Folders and dangling links show no size.
  bool HasSize(const TItem& Item) const { return !IsFolder(Item) && Item.Link != lkMissing; }
  uint32_t InternFolder(const QString& Folder);
  void StartDetailsJob(uint32_t FirstItem, const TZelkResultBatch& Batch);
  void ApplyDetails(uint64_t Generation, uint32_t FirstItem, const std::vector<TZelkFileDetails>& Details);
  void StoreDetails(TItem& Item, const TZelkFileDetails& Details);
  void RemoveVanishedRows();
  int TypeIndexOf(const TItem& Item) const;
  QVariant DisplayText(const TItem& Item, int Column) const;
  QVariant Decoration(const TItem& Item, int Row) const;
  void OnThumbnailReady(quint32 Key);

  TZelkChunkedArray<TItem, 14> FItems;
  TZelkChunkedArray<char16_t, 20> FNames;
  std::vector<uint32_t> FOrder;  // row -> item index
  QStringList FFolders;
  QHash<QString, uint32_t> FFolderIds;
  QString FLastFolder;
  uint32_t FLastFolderId = 0;

  // Details: read in the background, applied in item order.
  QThreadPool FDetailsPool;
  std::atomic<uint64_t> FGeneration{0};
  size_t FDetailsKnownUpTo = 0;  // every item below has State != isPending
  bool FHasVanished = false;

  mutable TZelkTypeCache FTypes;
  std::unique_ptr<TZelkThumbnailCache> FThumbnails;
  bool FThumbnailsShown = false;
  mutable QHash<quint32, int> FThumbnailRows;  // item -> row when requested
};
