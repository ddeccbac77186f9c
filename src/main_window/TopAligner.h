#pragma once
// Stacks chosen children of a widget from its top edge down, each as wide as
// the host's client area, in the order they were added: a column whose pieces
// keep their own heights. When a piece changes its height (a collapsible panel
// folding, an option group unfolding) the pieces below it move up or down at
// once. Optionally the host's own height follows the sum of the pieces.
//
// UI thread only. The aligner is a child QObject of its host.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class TTopAligner final : public QObject {
  Q_OBJECT
public:
  // Margin is the host's border width: the pieces are inset by it on the
  // left, top and right. With FitHostHeight the host is resized to the
  // bottom of the last piece (plus the margin).
  TTopAligner(QWidget* Host, int Margin, bool FitHostHeight);

  void Append(QWidget* Piece);
  // Puts Piece at Position (clamped), moving it if it is already stacked.
  void Insert(int Position, QWidget* Piece);
  const QList<QPointer<QWidget>>& Pieces() const { return FPieces; }

  // Places every piece again; called on every size change anyway.
  void Realign();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void PlacePieces();

  QWidget* FHost;
  int FMargin;
  bool FFitHostHeight;
  bool FAligning = false;
  bool FRealignAgain = false;
  QList<QPointer<QWidget>> FPieces;
};
