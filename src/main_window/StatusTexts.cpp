#include "StatusTexts.h"

#include <QStringList>

QString FoundInSecondsText(qsizetype Objects, std::uint32_t Seconds) {
  return QStringLiteral("找到 %1 个对象，用时 %2 秒").arg(Objects).arg(Seconds);
}

QString FoundSavedText(qsizetype Objects, const QString& When) {
  return QStringLiteral("找到 %1 个对象，保存于 %2").arg(Objects).arg(When);
}

QString UnreadableNote(std::int64_t Folders, std::int64_t Files) {
  QStringList Parts;
  if (Folders > 0) Parts.append(QStringLiteral("%1 个文件夹").arg(Folders));
  if (Files > 0) Parts.append(QStringLiteral("%1 个文件").arg(Files));
  if (Parts.isEmpty()) return QString();
  return QStringLiteral(" %1无法读取.").arg(Parts.join(QStringLiteral("和 ")));
}
