#pragma once
// TSaveSearchCommands: the window's 保存搜索 and 打开搜索 commands.
//
//  - "保存搜索(&S)..." (Ctrl+S) and the popup's "保存搜索(&A)" ask for a file
//    (搜索文件 *.zelksearch, CSV *.csv, 文本 *.txt; the last folder used is kept
//    in the settings, "SaveSearch"/"LastFolder") and, with more than one row
//    selected, whether to save only the selection ("只保存选定的项目"). The
//    rows are copied at once (tens of milliseconds for a million) and written
//    on a worker thread; panel 0 of the status bar shows the progress and a
//    取消 button beside it cancels. Writing is atomic: a failure or a cancel
//    leaves no file behind, and a failure says why in a message box.
//  - "打开搜索(&O)..." (Ctrl+O), and OpenFile() for a file given on the
//    command line, read the file on a worker thread, then fill every field and
//    option of the window and show the saved results; their details are read
//    again and vanished files drop out, as after a search. A running search
//    is stopped first. A file that is not ours, newer or corrupt changes
//    nothing and says why.
//
// The commands know the window only through TSaveSearchWindow: the parts it
// hands over and the one step that shows an opened search. A search that is
// still running when a file has been read is stopped, and the file is shown
// once the controller reports the search's end.
//
// The dialogs are replaceable so that tests can drive the commands offscreen.

#include "savedsearch/ZelkSearchFile.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QPushButton;
class QWidget;
class TSearchController;
class TStatusProgress;
class TZelkAppModule;
class TZelkExplorerListView;
struct TSearchFields;

// What the commands work with. Every pointer is set and outlives the commands.
struct TSaveSearchWindow {
  QWidget* Window = nullptr;          // the dialogs' parent
  QMenu* FileMenu = nullptr;          // gets "打开搜索(&O)..." before SaveItem
  QAction* SaveItem = nullptr;        // "保存搜索(&S)..."
  QAction* PopupSaveItem = nullptr;   // the list popup's "保存搜索(&A)"
  TStatusProgress* Status = nullptr;  // panel 0 tells the progress
  TZelkExplorerListView* List = nullptr;
  TSearchController* Controller = nullptr;
  // Keeps the last folder used ("SaveSearch"/"LastFolder"); may be null.
  TZelkAppModule* Settings = nullptr;
  // The search the fields describe now, saved with the results.
  std::function<TSearchFields()> ReadFields;
  // Shows an opened search: its fields, its results and its summary. Called
  // only while no search runs.
  std::function<void(const zelk::saved::TSavedSearch& Search)> ShowSearch;
};

struct TSaveSearchDialogs {
  // A file to save to, or empty; SelectedFilter is in and out.
  std::function<QString(QWidget* Parent, const QString& Caption, const QString& Folder, const QString& Filters,
                        QString* SelectedFilter)>
      SaveFileName;
  std::function<QString(QWidget* Parent, const QString& Caption, const QString& Folder, const QString& Filters)>
      OpenFileName;
  // With several rows selected: 1 the selection only, 0 every row, -1 cancel.
  std::function<int(QWidget* Parent, int SelectedCount)> SelectionChoice;
  std::function<void(QWidget* Parent, const QString& Text)> ShowError;

  // The platform's file dialogs and message boxes.
  static TSaveSearchDialogs Platform();
};

class TSaveSearchCommands final : public QObject {
  Q_OBJECT
public:
  static inline const QString SaveFilters = QStringLiteral("搜索文件 (*.zelksearch);;CSV (*.csv);;文本 (*.txt)");

  // Wires the window's save items and adds "打开搜索(&O)..." to its file menu.
  TSaveSearchCommands(TSaveSearchWindow Window, QObject* Parent);
  // Cancels a save still running and waits for it.
  ~TSaveSearchCommands() override;

  QAction* MenuItem_OpenSearch = nullptr;

  void SetDialogs(TSaveSearchDialogs Dialogs) { FDialogs = std::move(Dialogs); }

  // The commands of the menu items.
  void SaveSearch();
  void OpenSearch();
  // Saves to FileName in the format its suffix names; false when a save is
  // already running.
  bool SaveTo(const QString& FileName, bool SelectionOnly);
  void CancelSave();
  bool Saving() const;
  // Reads FileName and shows the search in the window.
  void OpenFile(const QString& FileName);

signals:
  // Error is empty on success.
  void SaveFinished(const QString& Error);
  void OpenFinished(const QString& Error);

private:
  void OnSaveProgress(int RowsDone);
  void OnSaveFinished();
  void OnOpenFinished();
  void ShowWhenIdle(std::shared_ptr<const zelk::saved::TSavedSearch> Search);
  void ShowPendingSearch();
  QString LastFolder() const;
  void RememberFolder(const QString& FileName);

  TSaveSearchWindow FWindow;
  TSaveSearchDialogs FDialogs;
  QPushButton* FCancelButton = nullptr;
  QFutureWatcher<QString> FSaveWatcher;
  QString FSaveFileName;
  int FSaveRowCount = 0;
  QFutureWatcher<zelk::saved::TSearchFileReadResult> FOpenWatcher;
  QString FOpenFileName;
  // A search read while the window was still searching: shown once the
  // window has handled that search's end.
  std::shared_ptr<const zelk::saved::TSavedSearch> FPendingSearch;
};
