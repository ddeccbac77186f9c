#pragma once
// Rows of the results list as they were at one moment, in the list's order,
// for writing them out on another thread while the list goes on changing.
// Read-only once made; every method may be called from any one thread.
//
// TZelkResultsModel::Snapshot() makes one that shares the model's storage
// (four bytes a row are copied); TZelkPlainRows holds rows of its own.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

struct TZelkSnapshotRow {
  uint32_t Folder = 0;      // index into Folders()
  uint32_t NameOffset = 0;  // where Name() finds the name
  uint16_t NameLength = 0;
  bool Known = false;       // the details were known; else they are zero
  uint32_t Attributes = 0;  // TZelkFileAttribute bits
  uint8_t Link = 0;         // TZelkLinkTarget: what a symbolic link points to
  int64_t Size = 0;
  int64_t Modified = 0;  // seconds since 1970-01-01 UTC
  int64_t Created = 0;
  int64_t Accessed = 0;
};

class TZelkResultsSnapshot {
public:
  virtual ~TZelkResultsSnapshot() = default;

  virtual size_t Count() const = 0;
  virtual TZelkSnapshotRow Row(size_t Index) const = 0;
  virtual QStringView Name(const TZelkSnapshotRow& Row) const = 0;
  // Each ends with "/".
  virtual const QStringList& Folders() const = 0;

  QStringView Folder(const TZelkSnapshotRow& Row) const { return Folders()[Row.Folder]; }
  QString Path(const TZelkSnapshotRow& Row) const {
    QString Path;
    Path.reserve(Folder(Row).size() + Row.NameLength);
    Path.append(Folder(Row));
    Path.append(Name(Row));
    return Path;
  }
};

// Rows held in plain vectors (tests, benchmarks).
class TZelkPlainRows final : public TZelkResultsSnapshot {
public:
  QStringList FolderList;
  std::vector<char16_t> Names;  // the names one after another
  std::vector<TZelkSnapshotRow> Rows;

  // Appends a row for the folder (ending with "/") and name.
  TZelkSnapshotRow& Append(const QString& Folder, QStringView Name) {
    if (FolderList.isEmpty() || FolderList.last() != Folder) FolderList.append(Folder);
    TZelkSnapshotRow Row;
    Row.Folder = uint32_t(FolderList.size() - 1);
    Row.NameOffset = uint32_t(Names.size());
    Row.NameLength = uint16_t(Name.size());
    Names.insert(Names.end(), Name.utf16(), Name.utf16() + Name.size());
    Rows.push_back(Row);
    return Rows.back();
  }

  size_t Count() const override { return Rows.size(); }
  TZelkSnapshotRow Row(size_t Index) const override { return Rows[Index]; }
  QStringView Name(const TZelkSnapshotRow& Row) const override {
    return QStringView(Names.data() + Row.NameOffset, qsizetype(Row.NameLength));
  }
  const QStringList& Folders() const override { return FolderList; }
};
