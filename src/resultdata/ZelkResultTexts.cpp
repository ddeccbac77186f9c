/*
 * Builds the texts shown for a row. It maps column numbers to captions, writes attribute bits as
 * letters in a fixed order and takes the extension after the last dot. The type description checks
 * the link state and folder flag first, then the MIME database by extension, and falls back to the
 * upper-cased extension.
 */
#include "ZelkResultTexts.h"

#include "ZelkResultTypes.h"

QString ZelkColumnCaption(int Column) {
  switch (Column) {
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

QString ZelkAttributesText(uint32_t Attributes) {
  QString Text;
  // The letters follow this order whatever the bits are, so a hidden read-only folder gives "DRH".
  if (Attributes & faDirectory) Text += u'D';
  if (Attributes & faReparsePoint) Text += u'L';
  if (Attributes & faReadonly) Text += u'R';
  if (Attributes & faHidden) Text += u'H';
  if (Attributes & faArchive) Text += u'A';
  if (Attributes & faCompressed) Text += u'C';
  if (Attributes & faEncrypted) Text += u'E';
  return Text;
}

QStringView ZelkExtensionOf(QStringView Name) {
  const qsizetype Dot = Name.lastIndexOf(u'.');
  // A dot at 0 (".bashrc") or a trailing dot ("a.") gives no extension. "a.tar.gz" gives "gz".
  if (Dot <= 0 || Dot + 1 >= Name.size()) return {};
  return Name.mid(Dot + 1);
}

QString ZelkDescribeFileType(QStringView Name, bool IsFolder, const QMimeDatabase& MimeDb, TZelkLinkTarget Link) {
  if (Link == lkMissing) return QStringLiteral("失效的快捷方式");
  if (Link == lkFolder) return QStringLiteral("文件夹快捷方式");
  if (IsFolder) return QStringLiteral("文件夹");
  const QStringView Extension = ZelkExtensionOf(Name);
  const QMimeType Mime =
      MimeDb.mimeTypeForFile(QLatin1String("x.") + Extension.toString().toLower(), QMimeDatabase::MatchExtension);
  // No match (the default type) or an empty comment falls through to the generic texts.
  if (!Mime.isDefault() && !Mime.comment().isEmpty()) return Mime.comment();
  if (!Extension.isEmpty()) return Extension.toString().toUpper() + QStringLiteral(" 文件");
  return QStringLiteral("文件");
}
