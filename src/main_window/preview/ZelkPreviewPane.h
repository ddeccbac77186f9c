#pragma once
// TZelkPreviewPane: the preview under the results list. For the current item
// it shows, after a phrase search, each line of the file that holds the
// phrase, with its number and the phrase highlighted wherever the search
// would find it; otherwise (no phrase, a folder, a file that is no text) the
// item's details and, for a picture, the picture.
//
// Files are read by a TZelkPreviewReader on a background thread; ShowFile()
// returns at once and cancels the read of the item before; while the current
// item moves quickly (a held arrow key) only the item it stays on is read. A
// double click on a matching line asks for the file to be opened at that line
// (LineActivated); on any other text, or on a line of a document's extracted
// text, for the file itself (line 0). A document's lines are shown under the
// name of the archive member they lie in.
//
// Object name "Preview_Pane"; PlainText() is what it shows, for tests and the
// acceptance runs' probe.

#include "ZelkPreviewContent.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QTimer;
class TZelkPreviewReader;

class TZelkPreviewPane : public QWidget {
  Q_OBJECT
public:
  explicit TZelkPreviewPane(QWidget* Parent = nullptr);
  ~TZelkPreviewPane() override;

  // Shows the file at Path for the search Query (read in the background).
  void ShowFile(const QString& Path, const TZelkPreviewQuery& Query);
  // Shows nothing and cancels a read.
  void Clear();
  // Where the text of documents comes from (ZelkPreviewReader.h).
  void SetDocumentSources(zelk::TDocumentSourceFactory Sources);

  QString Path() const { return FPath; }
  // True while the current item is being read.
  bool Reading() const;
  QString PlainText() const;
  // The file line shown in the text block Block, 0 when it shows none.
  quint64 LineOfBlock(int Block) const;

signals:
  // A double click: open Path at Line (0: just the file).
  void LineActivated(const QString& Path, quint64 Line);
  // The content of the current item is on screen.
  void ContentShown();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void ShowContent(const TZelkPreviewContent& Content);
  void ShowMessage(const QString& Text);
  void StartRead();

  TZelkPreviewReader* FReader = nullptr;
  QPlainTextEdit* FText = nullptr;
  QLabel* FPicture = nullptr;
  QTimer* FSettle = nullptr;  // a hurried request waits for it
  QElapsedTimer FSinceRequest;
  QString FPath;
  TZelkPreviewQuery FQuery;
  QList<quint64> FBlockLines;  // the file line of each text block, 0 for none
};
