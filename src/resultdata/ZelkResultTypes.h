#pragma once
// Plain types shared by the results list, its model, the window that feeds it
// and the saved searches.

#include <QList>
#include <QString>

// One match handed to the results list: the folder (ending with "/") and the
// entry's name inside it. Consecutive matches of one folder should share the
// same QString so that the list interns the folder at no cost.
struct TZelkResultPath {
  QString Folder;
  QString Name;
};
using TZelkResultBatch = QList<TZelkResultPath>;

// View styles of the list. The values are those stored under "ListType" and
// the Tags of the view menu items.
enum TZelkListViewStyle : int {
  lvsLargeIcon = 0,
  lvsSmallIcon = 1,
  lvsList = 2,
  lvsReport = 3,
  lvsThumbnail = 4,
  lvsTile = 5,
};
inline constexpr int ZelkListViewStyleCount = 6;

// Columns of the details view, in header order.
enum TZelkResultColumn : int {
  rcName = 0,
  rcSize = 1,
  rcType = 2,
  rcModified = 3,
  rcCreated = 4,
  rcAccessed = 5,
  rcAttributes = 6,
  rcExtension = 7,
  rcLocation = 8,
};
inline constexpr int ZelkResultColumnCount = 9;

// Sort direction carried by each column.
enum TZelkSortDirection : int {
  sdNone = 0,
  sdAscending = 1,
  sdDescending = 2,
};
