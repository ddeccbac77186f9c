#include "HistoryLists.h"

QString HistoryKey(const QString& Section, int Number) { return Section + QString::number(Number); }

bool ContainsIgnoringCase(const QStringList& Items, const QString& Text) {
  return Items.contains(Text, Qt::CaseInsensitive);
}

QStringList MergeHistory(const QStringList& StoredValues, const QString& Text, bool* Inserted) {
  QStringList History;
  for (const QString& Value : StoredValues)
    if (!Value.isEmpty() && !ContainsIgnoringCase(History, Value)) History.append(Value);
  const bool IsNew = !ContainsIgnoringCase(History, Text);
  if (IsNew) History.prepend(Text);
  if (History.size() > MaxHistoryEntries) History.erase(History.begin() + MaxHistoryEntries, History.end());
  if (Inserted) *Inserted = IsNew;
  return History;
}
