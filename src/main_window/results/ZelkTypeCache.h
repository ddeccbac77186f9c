#pragma once
// Type descriptions and icons of the results list, looked up once per type
// (file-name extension, or folder) and cached. UI thread only. The
// descriptions are those of ZelkDescribeFileType.

#include "resultdata/ZelkFileDetails.h"
#include "resultdata/ZelkResultTexts.h"

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

struct TZelkFileType {
  QString Description;  // "文件夹", "文件夹快捷方式", the MIME comment, or "TXT 文件"
  QIcon Icon;
  bool IsImage = false;  // a picture Qt can read (gets a thumbnail)
};

class TZelkTypeCache {
public:
  TZelkTypeCache();

  // Index of the type of an entry; folders share one type. SamplePath is
  // asked for (once per type) to let the icon provider pick the icon.
  // A symbolic link (Link != lkNone; IsFolder is then false) gets the type
  // of what it points to with the link emblem on its icon: links to folders
  // are "文件夹快捷方式", links to files keep their file's description, and
  // dangling links are "失效的快捷方式".
  int TypeOf(QStringView Name, bool IsFolder, TZelkLinkTarget Link = lkNone,
             const std::function<QString()>& SamplePath = {});
  const TZelkFileType& Type(int Index) const { return FTypes[size_t(Index)]; }
  int TypeCount() const { return int(FTypes.size()); }

private:
  int AddType(const QString& Key, bool IsFolder, QStringView Extension, const QString& SamplePath);
  int AddLinkType(const QString& Key, QStringView Name, TZelkLinkTarget Link,
                  const std::function<QString()>& SamplePath);

  QMimeDatabase FMimeDb;
  QFileIconProvider FIconProvider;
  // Lower-case extension, "/" for folders; links add "/>" to their
  // target's key, dangling links are "/!" (no extension holds a "/").
  QHash<QString, int> FIndexByKey;
  std::vector<TZelkFileType> FTypes;
};
