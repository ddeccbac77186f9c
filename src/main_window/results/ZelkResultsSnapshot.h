#pragma once
// A copy of rows of the results list, in the list's order, with the details
// known when it was taken: what a save or an export writes out on another
// thread while the list goes on changing. Plain data; read-only once made.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <vector>

struct TZelkSnapshotRow {
    uint32_t Folder = 0;      // index into Folders
    uint32_t NameOffset = 0;  // first char16_t of the name in Names
    uint16_t NameLength = 0;
    bool Known = false;       // details were read; else they are zero
    uint32_t Attributes = 0;  // TZelkFileAttribute bits
    int64_t Size = 0;
    int64_t Modified = 0;     // seconds since 1970-01-01 UTC
    int64_t Created = 0;
    int64_t Accessed = 0;
};

struct TZelkResultsSnapshot {
    QStringList Folders;          // each ends with "/"
    std::vector<char16_t> Names;  // the names, one after another
    std::vector<TZelkSnapshotRow> Rows;

    QStringView Folder(const TZelkSnapshotRow& row) const { return Folders[row.Folder]; }
    QStringView Name(const TZelkSnapshotRow& row) const
    {
        return QStringView(Names.data() + row.NameOffset, qsizetype(row.NameLength));
    }
    QString Path(const TZelkSnapshotRow& row) const
    {
        QString path;
        path.reserve(Folder(row).size() + row.NameLength);
        path.append(Folder(row));
        path.append(Name(row));
        return path;
    }
};
