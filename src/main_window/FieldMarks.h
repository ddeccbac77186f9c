#pragma once
// The mark of a field whose text cannot be used: a red frame and, as its
// tooltip, the reason. Fields are marked as soon as their text goes wrong and
// again when a search is refused because of them; the mark goes with the
// correction.

#include <QString>

class QWidget;

// Why the size field refuses its text.
inline const QString SizeFieldReason = QStringLiteral("文件大小无效: 请输入 0 到 2147483647 之间的整数 (KB).");

// Marks Field with Reason as its tooltip; the tooltip it had comes back with
// ClearFieldMark, which leaves a field that is not marked as it is.
void MarkInvalidField(QWidget* Field, const QString& Reason);
void ClearFieldMark(QWidget* Field);
