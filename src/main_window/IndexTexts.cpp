/*
 * Builds the status bar's texts about the name index from counts, folder lists and reason strings.
 * The search note relies on IndexAgeMinutes, which rounds the age down to whole minutes and turns
 * a future time into zero.
 */
#include "IndexTexts.h"

QString IndexProgressText(std::uint64_t Folders, std::uint64_t Entries) {
  return QStringLiteral("正在建立索引: %1 个文件夹, %2 个项目...").arg(Folders).arg(Entries);
}

QString IndexUpdatedText(std::uint64_t Entries, std::uint64_t UnreadableFolders, const QStringList& Missing) {
  QString Text = QStringLiteral("索引已更新: %1 个项目.").arg(Entries);
  if (UnreadableFolders > 0) Text += QStringLiteral(" %1 个文件夹无法读取.").arg(UnreadableFolders);
  if (!Missing.isEmpty()) Text += QStringLiteral(" 找不到文件夹: %1").arg(Missing.join(QStringLiteral("; ")));
  return Text;
}

QString IndexNoFolderText(const QStringList& Missing) {
  if (Missing.isEmpty()) return QStringLiteral("没有要建立索引的文件夹: 请在\"索引\"中输入文件夹.");
  return QStringLiteral("无法建立索引, 找不到文件夹: %1").arg(Missing.join(QStringLiteral("; ")));
}

QString IndexUnusableText(const QString& Reason) {
  return QStringLiteral("索引文件无法使用 (%1), 正在重新建立索引.").arg(Reason);
}

QString IndexUnwritableText(const QString& Reason) {
  return QStringLiteral("索引文件无法写入 (%1), 索引只保留在内存中.").arg(Reason);
}

QString IndexDamagedText(const QString& Reason) {
  return QStringLiteral("索引文件已损坏 (%1), 正在重新建立索引; 请在更新后重新搜索.").arg(Reason);
}

QString IndexRefreshFailedText(const QString& Reason) {
  return QStringLiteral("更新索引失败 (%1), 索引保持原样.").arg(Reason);
}

qint64 IndexAgeMinutes(const QDateTime& UpdatedAt, const QDateTime& Now) {
  // Integer division truncates toward zero: 150 seconds gives 2, and a time 90 seconds ahead gives
  // -90 / 60 = -1, which qMax raises to 0.
  return qMax<qint64>(0, UpdatedAt.secsTo(Now) / 60);
}

QString FromIndexNote(const QDateTime& UpdatedAt, const QDateTime& Now) {
  // An invalid time drops the age instead of showing whatever minute count secsTo would give for
  // it.
  if (!UpdatedAt.isValid()) return QStringLiteral(" 结果来自索引.");
  return QStringLiteral(" 结果来自索引, 索引于 %1 分钟前更新.").arg(IndexAgeMinutes(UpdatedAt, Now));
}
