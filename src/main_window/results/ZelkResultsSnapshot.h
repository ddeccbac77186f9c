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
    int64_t Size = 0;
    int64_t Modified = 0;     // seconds since 1970-01-01 UTC
    int64_t Created = 0;
    int64_t Accessed = 0;
};

class TZelkResultsSnapshot {
public:
    virtual ~TZelkResultsSnapshot() = default;

    virtual size_t Count() const = 0;
    virtual TZelkSnapshotRow Row(size_t index) const = 0;
    virtual QStringView Name(const TZelkSnapshotRow& row) const = 0;
    // Each ends with "/".
    virtual const QStringList& Folders() const = 0;

    QStringView Folder(const TZelkSnapshotRow& row) const { return Folders()[row.Folder]; }
    QString Path(const TZelkSnapshotRow& row) const
    {
        QString path;
        path.reserve(Folder(row).size() + row.NameLength);
        path.append(Folder(row));
        path.append(Name(row));
        return path;
    }
};

// Rows held in plain vectors (tests, benchmarks).
class TZelkPlainRows final : public TZelkResultsSnapshot {
public:
    QStringList FolderList;
    std::vector<char16_t> Names;  // the names one after another
    std::vector<TZelkSnapshotRow> Rows;

    // Appends a row for the folder (ending with "/") and name.
    TZelkSnapshotRow& Append(const QString& folder, QStringView name)
    {
        if (FolderList.isEmpty() || FolderList.last() != folder)
            FolderList.append(folder);
        TZelkSnapshotRow row;
        row.Folder = uint32_t(FolderList.size() - 1);
        row.NameOffset = uint32_t(Names.size());
        row.NameLength = uint16_t(name.size());
        Names.insert(Names.end(), name.utf16(), name.utf16() + name.size());
        Rows.push_back(row);
        return Rows.back();
    }

    size_t Count() const override { return Rows.size(); }
    TZelkSnapshotRow Row(size_t index) const override { return Rows[index]; }
    QStringView Name(const TZelkSnapshotRow& row) const override
    {
        return QStringView(Names.data() + row.NameOffset, qsizetype(row.NameLength));
    }
    const QStringList& Folders() const override { return FolderList; }
};
