/*
 * Formats the status bar's result strings with QString::arg. UnreadableNote keeps only the
 * positive counts and joins them in Chinese list style.
 */
#include "StatusTexts.h"

#include <QStringList>

QString FoundInSecondsText(qsizetype Objects, std::uint32_t Seconds) {
  return QStringLiteral("找到 %1 个对象，用时 %2 秒").arg(Objects).arg(Seconds);
}

QString FoundSavedText(qsizetype Objects, const QString& When) {
  return QStringLiteral("找到 %1 个对象，保存于 %2").arg(Objects).arg(When);
}

QString UnreadableNote(std::int64_t Folders, std::int64_t Files, std::int64_t Documents) {
  QStringList Parts;
  if (Folders > 0) Parts.append(QStringLiteral("%1 个文件夹").arg(Folders));
  if (Files > 0) Parts.append(QStringLiteral("%1 个文件").arg(Files));
  if (Documents > 0) Parts.append(QStringLiteral("%1 个文档").arg(Documents));
  if (Parts.isEmpty()) return QString();
  // "A和 B", "A、B和 C".
  const QString Last = Parts.takeLast();
  // Example: 2 folders, 0 files and 5 documents give two parts. takeLast removes the documents
  // part, leaving one before it, so the text reads "2 个文件夹和 5 个文档".
  const QString Listed = Parts.isEmpty() ? Last : Parts.join(QStringLiteral("、")) + QStringLiteral("和 ") + Last;
  return QStringLiteral(" %1无法读取.").arg(Listed);
}
