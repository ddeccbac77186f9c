#pragma once
// Puts the preview pane under the results list and keeps it on the list's
// current item: a vertical splitter takes the list's place in its layout and
// holds the list and the pane; the checkable "预览窗格(&P)" item (F3) of the
// given view menu shows and hides the pane; the state and the pane's height
// are kept in the settings (section "Preview", keys "Visible" and "Splitter").
//
// A hidden pane reads nothing. The search the matches came from is asked
// from CurrentQuery each time the current item changes.

#include "ZelkPreviewContent.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QSplitter;
class TZelkAppModule;
class TZelkExplorerListView;
class TZelkPreviewPane;

class TZelkPreviewController : public QObject {
  Q_OBJECT
public:
  using TQuerySource = std::function<TZelkPreviewQuery()>;
  using TLineOpener = std::function<void(const QString& Path, quint64 Line)>;

  TZelkPreviewController(TZelkExplorerListView* List, QMenu* ViewMenu, TQuerySource CurrentQuery, QObject* Parent);

  TZelkPreviewPane* Pane() const { return FPane; }
  QAction* ToggleAction() const { return FToggle; }
  QSplitter* Splitter() const { return FSplitter; }
  // Where the pane gets the text of documents (ZelkPreviewReader.h).
  void SetDocumentSources(zelk::TDocumentSourceFactory Sources);
  // Replaces how a double-clicked line is opened (tests).
  void SetLineOpener(TLineOpener Opener) { FOpenLine = std::move(Opener); }

  void LoadSettings(const TZelkAppModule& Module);
  void SaveSettings(TZelkAppModule& Module) const;

private:
  void SetPaneVisible(bool Visible);
  // Shows the current item; Force reads it again when it is the one shown.
  void FollowCurrentItem(bool Force);

  QPointer<TZelkExplorerListView> FList;
  QSplitter* FSplitter = nullptr;
  TZelkPreviewPane* FPane = nullptr;
  QAction* FToggle = nullptr;
  TQuerySource FCurrentQuery;
  TLineOpener FOpenLine;
  int FPaneHeight = 200;
};
