/*
 * Keeps chosen child widgets stacked downward from the host's top margin, each as wide as the host
 * minus both margins. Insert and the event filter on the host and on each piece call Realign.
 * Realign ignores nested calls and repeats the placement for up to four rounds while placing
 * pieces sets off further resizes.
 */
#include "TopAligner.h"

#include <QEvent>

TTopAligner::TTopAligner(QWidget* Host, int Margin, bool FitHostHeight)
    : QObject(Host), FHost(Host), FMargin(Margin), FFitHostHeight(FitHostHeight) {
  FHost->installEventFilter(this);
}

void TTopAligner::Append(QWidget* Piece) { Insert(int(FPieces.size()), Piece); }

void TTopAligner::Insert(int Position, QWidget* Piece) {
  // Removing first turns a repeated Insert into a move, not a duplicate. The position is then
  // clamped against the shortened list.
  FPieces.removeAll(Piece);
  FPieces.insert(qBound(0, Position, int(FPieces.size())), Piece);
  Piece->installEventFilter(this);
  Realign();
}

void TTopAligner::Realign() {
  if (FAligning) {
    FRealignAgain = true;  // a piece changed while being placed: run once more
    return;
  }
  FAligning = true;
  // A piece whose height follows its width resizes during round one; the next round places the
  // pieces below under its new height.
  for (int Round = 0; Round < 4; ++Round) {
    FRealignAgain = false;
    PlacePieces();
    if (!FRealignAgain) break;
  }
  FAligning = false;
}

void TTopAligner::PlacePieces() {
  const int Width = qMax(0, FHost->width() - 2 * FMargin);
  int Top = FMargin;
  for (const QPointer<QWidget>& Piece : FPieces) {
    // Destroyed, reparented or hidden pieces take no room.
    if (!Piece || Piece->parentWidget() != FHost || Piece->isHidden()) continue;
    // Width first: a width change may make the piece recompute its height.
    if (Piece->width() != Width) Piece->resize(Width, Piece->height());
    if (Piece->pos() != QPoint(FMargin, Top)) Piece->move(FMargin, Top);
    Top += Piece->height();
  }
  if (FFitHostHeight && FHost->height() != Top + FMargin) FHost->resize(FHost->width(), Top + FMargin);
}

bool TTopAligner::eventFilter(QObject* Watched, QEvent* Event) {
  switch (Event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      if (Watched == FHost || FPieces.contains(qobject_cast<QWidget*>(Watched))) Realign();
      break;
    default: break;
  }
  return QObject::eventFilter(Watched, Event);
}
