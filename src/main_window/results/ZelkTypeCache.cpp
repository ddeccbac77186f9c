/*
 * Maps each result entry to a shared type record. TypeOf builds a key from the lower-cased
 * extension, the folder marker or a link marker, and looks it up in FIndexByKey. On a miss,
 * AddType or AddLinkType fills a TZelkFileType, appends it to FTypes and stores its index under
 * the key. Types are only ever appended, so an index once handed out stays valid. A link type is
 * built from the plain type of its target, so the first link of a kind can add two entries.
 */
#include "ZelkTypeCache.h"

#include "ZelkLinkEmblem.h"

#include <QFileInfo>
#include <QImageReader>
#include <QSet>

namespace {

const QString FolderKey = QStringLiteral("/");
const QString LinkSuffix = QStringLiteral("/>");
const QString MissingLinkKey = QStringLiteral("/!");

// The set is built on the first call from the formats the image reader lists at that moment, and
// is reused after that.
bool IsReadableImageSuffix(const QString& LowerSuffix) {
  static const QSet<QString> Formats = [] {
    QSet<QString> Set;
    for (const QByteArray& Format : QImageReader::supportedImageFormats())
      Set.insert(QString::fromLatin1(Format).toLower());
    // Both spellings of JPEG count, whichever of them the reader lists.
    Set.insert(QStringLiteral("jpg"));
    Set.insert(QStringLiteral("jpeg"));
    Set.remove(QStringLiteral("svg"));  // vector pictures draw at any size already
    Set.remove(QStringLiteral("svgz"));
    Set.remove(QStringLiteral("pdf"));
    return Set;
  }();
  return Formats.contains(LowerSuffix);
}

}  // namespace

TZelkTypeCache::TZelkTypeCache() = default;

int TZelkTypeCache::TypeOf(QStringView Name, bool IsFolder, TZelkLinkTarget Link,
                           const std::function<QString()>& SamplePath) {
  // For example, "photo.PNG" linking to a file gets the key "png/>", which stays apart from the
  // plain "png". A folder link gets "//>". A dangling link gets "/!", whatever its name.
  if (Link != lkNone) {
    const QString Key = Link == lkMissing  ? MissingLinkKey
                        : Link == lkFolder ? FolderKey + LinkSuffix
                                           : ZelkExtensionOf(Name).toString().toLower() + LinkSuffix;
    const auto Found = FIndexByKey.constFind(Key);
    return Found != FIndexByKey.cend() ? *Found : AddLinkType(Key, Name, Link, SamplePath);
  }
  // Every folder maps to "/" with an empty extension. A file without an extension gets the empty
  // key, so all such files share one type.
  const QStringView Extension = IsFolder ? QStringView{} : ZelkExtensionOf(Name);
  const QString Key = IsFolder ? FolderKey : Extension.toString().toLower();
  const auto Found = FIndexByKey.constFind(Key);
  if (Found != FIndexByKey.cend()) return *Found;
  // SamplePath is only called here, on a miss, so its cost is paid once per new key. A null
  // function gives an empty sample.
  return AddType(Key, IsFolder, Extension, SamplePath ? SamplePath() : QString());
}

int TZelkTypeCache::AddLinkType(const QString& Key, QStringView Name, TZelkLinkTarget Link,
                                const std::function<QString()>& SamplePath) {
  TZelkFileType NewType;
  if (Link == lkMissing) {
    NewType.Description = ZelkDescribeFileType(Name, false, FMimeDb, Link);
    NewType.Icon = ZelkLinkedIcon(FIconProvider.icon(QAbstractFileIconProvider::File));
  } else {
    // The sample path is the link's; the icon provider follows it.
    const TZelkFileType& Target = Type(TypeOf(Name, Link == lkFolder, lkNone, SamplePath));
    NewType.Description = Link == lkFolder ? ZelkDescribeFileType(Name, false, FMimeDb, Link) : Target.Description;
    NewType.Icon = ZelkLinkedIcon(Target.Icon);
    NewType.IsImage = Target.IsImage;
  }
  // Target refers into FTypes, so it is read completely before the push_back below, which may
  // reallocate the vector.
  const int Index = int(FTypes.size());
  FTypes.push_back(std::move(NewType));
  FIndexByKey.insert(Key, Index);
  return Index;
}

int TZelkTypeCache::AddType(const QString& Key, bool IsFolder, QStringView Extension, const QString& SamplePath) {
  TZelkFileType NewType;
  if (IsFolder) {
    NewType.Description = QStringLiteral("文件夹");
    NewType.Icon = FIconProvider.icon(QAbstractFileIconProvider::Folder);
  } else {
    // The MIME type is found by extension alone, from a made-up name "x." plus the key, so no file
    // is read.
    const QMimeType Mime = FMimeDb.mimeTypeForFile(QLatin1String("x.") + Key, QMimeDatabase::MatchExtension);
    NewType.Description = ZelkDescribeFileType(QStringLiteral("x.") + Extension.toString(), false, FMimeDb);
    // The sample speaks for its extension only when it is a regular file:
    // the entry's kind may not be known yet (a folder named "src" asked
    // for before its details arrive), and an extensionless file's icon
    // comes from its content, which says nothing about other such files.
    if (!SamplePath.isEmpty() && !Extension.isEmpty()) {
      const QFileInfo Sample(SamplePath);
      if (Sample.isFile()) NewType.Icon = FIconProvider.icon(Sample);
    }
    // Icon fallback order: the sample's icon, then the theme icon named by the MIME type (or its
    // generic name), then the provider's plain file icon. An unknown extension gives the default
    // MIME type, which skips the theme step.
    if (NewType.Icon.isNull() && !Mime.isDefault())
      NewType.Icon = QIcon::fromTheme(Mime.iconName(), QIcon::fromTheme(Mime.genericIconName()));
    if (NewType.Icon.isNull()) NewType.Icon = FIconProvider.icon(QAbstractFileIconProvider::File);
    // Whether a type counts as an image depends on the extension only, never on the sample's
    // content.
    NewType.IsImage = IsReadableImageSuffix(Key);
  }
  const int Index = int(FTypes.size());
  FTypes.push_back(std::move(NewType));
  FIndexByKey.insert(Key, Index);
  return Index;
}
