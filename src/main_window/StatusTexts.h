#pragma once
// The status bar's texts about a search's results, in one format: a count of
// the listed objects (files and folders alike) followed by the time the
// search took or when it was saved, with Chinese punctuation.

#include <QString>

#include <cstdint>

// "找到 N 个对象，用时 S 秒".
QString FoundInSecondsText(qsizetype Objects, std::uint32_t Seconds);
// "找到 N 个对象，保存于 WHEN".
QString FoundSavedText(qsizetype Objects, const QString& When);
// What a search could not read, to follow its final state: folders, other
// files and documents whose text could not be extracted, those above 0, as
// " N 个文件夹无法读取.", " N 个文件夹和 M 个文件无法读取." or
// " N 个文件夹、M 个文件和 K 个文档无法读取."; empty when it read everything.
QString UnreadableNote(std::int64_t Folders, std::int64_t Files, std::int64_t Documents = 0);
