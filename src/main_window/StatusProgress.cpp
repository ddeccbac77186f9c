/*
 * Paints a fixed-height status bar as three sunken panels, drawing each panel's text itself
 * instead of using QStatusBar's child widgets. SetPanelText repaints only the rectangle of the
 * panel whose text changed. PanelRect derives every panel's bounds from the stored widths.
 * resizeEvent emits Resized so the window can re-place whatever it lays over a panel.
 */
#include "StatusProgress.h"

#include <QPainter>
#include <QStyleOption>

TStatusProgress::TStatusProgress(QWidget* Parent) : QStatusBar(Parent), FTexts(PanelCount) {
  setSizeGripEnabled(false);
  setFixedHeight(22);
}

// QList::value returns an empty string for an index outside 0..2.
QString TStatusProgress::PanelText(int Index) const { return FTexts.value(Index); }

void TStatusProgress::SetPanelText(int Index, const QString& Text) {
  // Out-of-range indices and unchanged text return early, so no repaint is scheduled.
  if (Index < 0 || Index >= PanelCount || FTexts[Index] == Text) return;
  FTexts[Index] = Text;
  update(PanelRect(Index));
}

int TStatusProgress::PanelWidth(int Index) const { return FWidths.value(Index); }

QRect TStatusProgress::PanelRect(int Index) const {
  if (Index < 0 || Index >= PanelCount) return {};
  int Left = 0;
  for (int I = 0; I < Index; ++I) Left += FWidths[I];
  // On an 800-pixel bar, panel 1 spans 400..599 and the last panel 600..799. If the bar is
  // narrower than Left, qMax gives a zero-width rectangle, which paintEvent skips.
  const int Right = Index == PanelCount - 1 ? width() : Left + FWidths[Index];
  return QRect(QPoint(Left, 0), QPoint(qMax(Left, Right) - 1, height() - 1));
}

void TStatusProgress::SetHint(const QString& Hint) {
  FHint = Hint;
  setToolTip(Hint);
}

void TStatusProgress::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Painter.fillRect(rect(), palette().window());
  for (int I = 0; I < PanelCount; ++I) {
    // The 2-pixel trim leaves a gap above and between panels. Mid on the top and left edges with
    // Light on the bottom and right edges draws a sunken bevel.
    const QRect Frame = PanelRect(I).adjusted(0, 2, -2, 0);
    if (Frame.width() <= 0) continue;
    Painter.setPen(palette().color(QPalette::Mid));
    Painter.drawLine(Frame.topLeft(), Frame.topRight());
    Painter.drawLine(Frame.topLeft(), Frame.bottomLeft());
    Painter.setPen(palette().color(QPalette::Light));
    Painter.drawLine(Frame.bottomLeft(), Frame.bottomRight());
    Painter.drawLine(Frame.topRight(), Frame.bottomRight());
    const QRect TextRect = Frame.adjusted(3, 1, -3, -1);
    Painter.setPen(palette().color(QPalette::WindowText));
    // Text too long for the panel is cut with an ellipsis instead of spilling into the next panel.
    Painter.drawText(TextRect, Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(FTexts[I], Qt::ElideRight, TextRect.width()));
  }
}

void TStatusProgress::resizeEvent(QResizeEvent* Event) {
  QStatusBar::resizeEvent(Event);
  // Resized is emitted after the base class has handled the new size, so PanelRect already
  // reflects it.
  emit Resized();
}

#include "moc_StatusProgress.cpp"
