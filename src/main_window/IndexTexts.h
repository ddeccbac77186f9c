#pragma once
// The status bar's texts about the name index: a build's progress and end,
// its faults, and the note that a search answered from the index and how old
// the index was.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

// "正在建立索引: F 个文件夹, E 个项目..."
QString IndexProgressText(std::uint64_t Folders, std::uint64_t Entries);
// "索引已更新: E 个项目.", with the folders that could not be read and those
// that do not exist.
QString IndexUpdatedText(std::uint64_t Entries, std::uint64_t UnreadableFolders, const QStringList& Missing);
// No folder of the index's list exists (Missing: those named).
QString IndexNoFolderText(const QStringList& Missing);
// The index file cannot be used (Reason names the file and the fault); it is rebuilt.
QString IndexUnusableText(const QString& Reason);
// The index file could not be written; searches use the index in memory.
QString IndexUnwritableText(const QString& Reason);
// A search found the index file damaged (Reason); it is rebuilt.
QString IndexDamagedText(const QString& Reason);
// A build or refresh failed; the index stays as it was.
QString IndexRefreshFailedText(const QString& Reason);
// Whole minutes from UpdatedAt to Now (0 for a time in the future).
qint64 IndexAgeMinutes(const QDateTime& UpdatedAt, const QDateTime& Now);
// What follows a search's final state when the index answered it:
// " 结果来自索引, 索引于 N 分钟前更新." (the time unknown: no age).
QString FromIndexNote(const QDateTime& UpdatedAt, const QDateTime& Now);
