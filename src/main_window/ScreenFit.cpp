/*
 * Keeps window bounds whose top strip lies enough on one screen, else centres them on the first
 * screen, shrunk to its size; default bounds are Preferred centred in Available, shrunk to leave a
 * margin.
 */
#include "ScreenFit.h"

QRect FitOntoScreens(const QRect& Bounds, const QList<QRect>& Screens) {
  if (Screens.isEmpty() || Bounds.isEmpty()) return Bounds;
  const QRect TitleBand(Bounds.left(), Bounds.top(), Bounds.width(), MinVisibleHeight);
  for (const QRect& Screen : Screens) {
    const QRect Seen = Screen.intersected(TitleBand);
    // Because of qMin, a window narrower than 100 pixels passes when its whole width shows.
    if (Seen.width() >= qMin(MinVisibleWidth, Bounds.width()) && Seen.height() >= MinVisibleHeight) return Bounds;
  }
  const QRect& Target = Screens.first();
  QRect Fitted(QPoint(0, 0), Bounds.size().boundedTo(Target.size()));
  Fitted.moveCenter(Target.center());
  return Fitted;
}

QRect DefaultWindowBounds(const QSize& Preferred, const QRect& Available) {
  if (Available.isEmpty()) return QRect(QPoint(0, 0), Preferred);
  constexpr int Margin = 20;
  const QSize Room = Available.size() - QSize(2 * Margin, 2 * Margin);
  QRect Bounds(QPoint(0, 0), Preferred.boundedTo(Room.expandedTo(QSize(1, 1))));
  Bounds.moveCenter(Available.center());
  return Bounds;
}
