/*
 * Builds the settings keys of the input fields' history lists and the new list after a text is
 * used, dropping empty and repeated entries.
 */
#include "HistoryLists.h"

QString HistoryKey(const QString& Section, int Number) { return Section + QString::number(Number); }

QStringList MergeHistory(const QStringList& StoredValues, const QString& Text) {
  // Text goes first, so contains() skips its stored copy: stored {"a","b"} with Text "b" gives
  // {"b","a"}.
  QStringList History{Text};
  for (const QString& Value : StoredValues)
    if (!Value.isEmpty() && !History.contains(Value)) History.append(Value);
  if (History.size() > MaxHistoryEntries) History.erase(History.begin() + MaxHistoryEntries, History.end());
  return History;
}
