#pragma once
// Type descriptions and icons of the results list, looked up once per type
// (file-name extension, or folder) and cached. UI thread only.

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

struct TZelkFileType {
    QString Description;  // "文件夹", the MIME comment, or "TXT 文件"
    QIcon Icon;
    bool IsImage = false; // a picture Qt can read (gets a thumbnail)
};

class TZelkTypeCache {
public:
    TZelkTypeCache();

    // Index of the type of an entry; folders share one type. samplePath is
    // asked for (once per type) to let the icon provider pick the icon.
    int TypeOf(QStringView name, bool isFolder, const std::function<QString()>& samplePath = {});
    const TZelkFileType& Type(int index) const { return FTypes[size_t(index)]; }
    int TypeCount() const { return int(FTypes.size()); }

    // The extension of a name as the list shows it: the text after the last
    // dot, not counting a leading dot; empty when there is none.
    static QStringView ExtensionOf(QStringView name);
    // The type column's text for an entry, as TypeOf describes it. Needs no
    // cache, so other threads may call it (each with a database of its own).
    static QString Describe(QStringView name, bool isFolder, const QMimeDatabase& mimeDb);

private:
    int AddType(const QString& key, bool isFolder, QStringView extension, const QString& samplePath);

    QMimeDatabase FMimeDb;
    QFileIconProvider FIconProvider;
    QHash<QString, int> FIndexByKey;   // lower-case extension, or "/" for folders
    std::vector<TZelkFileType> FTypes;
};
