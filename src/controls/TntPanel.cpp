/*
 * Paints a panel from the outside in: an outer bevel, a border filled in the panel's colour, an
 * inner bevel, then the interior and an optional one-line caption. Each setter stores its value
 * only when it changes and then asks for a repaint. The setters that change the frame's thickness
 * first recompute the contents margins, so child widgets and layouts stay inside the frame. The
 * margin UpdateMargins sets equals the amount paintEvent shrinks a large enough rectangle by.
 */
#include "controls/TntPanel.h"

#include <algorithm>

#include <QPainter>
#include <QStyle>

namespace {

// A three-dimensional frame Width pixels wide on Rect; Rect shrinks by it.
void DrawBevel(QPainter& Painter, QRect& Rect, TPanelBevel Bevel, int Width, const QPalette& Palette) {
  // With no bevel or a width of zero or less, nothing is drawn and Rect stays as it was, matching
  // the zero BevelSize gives.
  if (Bevel == bvNone || Width <= 0) return;
  const QColor Light = Palette.color(QPalette::Light);
  const QColor Dark = Palette.color(QPalette::Dark);
  const QColor TopLeft = Bevel == bvRaised ? Light : Dark;
  const QColor BottomRight = Bevel == bvRaised ? Dark : Light;
  // Each round draws a one-pixel ring and shrinks Rect by one on every side, stopping early once
  // Rect is empty. Width 2 on a 10x10 rectangle draws rings at 10x10 and 8x8 and leaves 6x6.
  for (int I = 0; I < Width && Rect.width() > 0 && Rect.height() > 0; ++I) {
    Painter.fillRect(QRect(Rect.left(), Rect.top(), Rect.width(), 1), TopLeft);
    Painter.fillRect(QRect(Rect.left(), Rect.top(), 1, Rect.height()), TopLeft);
    // The bottom and right lines are drawn last, so the top-right and bottom-left corner pixels
    // take the BottomRight colour.
    Painter.fillRect(QRect(Rect.left(), Rect.bottom(), Rect.width(), 1), BottomRight);
    Painter.fillRect(QRect(Rect.right(), Rect.top(), 1, Rect.height()), BottomRight);
    Rect.adjust(1, 1, -1, -1);
  }
}

// A negative width counts as zero, as the border clamp in paintEvent does.
int BevelSize(TPanelBevel Bevel, int Width) { return Bevel == bvNone ? 0 : std::max(0, Width); }

}  // namespace

// The colour is taken from the palette once; later palette changes do not alter it. UpdateMargins
// reserves the default raised 1-pixel bevel.
TTntPanel::TTntPanel(QWidget* Parent) : QWidget(Parent), FColor(palette().color(QPalette::Window)) { UpdateMargins(); }

void TTntPanel::SetColor(const QColor& Value) {
  if (Value == FColor) return;
  FColor = Value;
  update();
}

void TTntPanel::SetCaption(const QString& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  update();
}

void TTntPanel::SetAlignment(Qt::Alignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  update();
}

void TTntPanel::SetBevelOuter(TPanelBevel Value) {
  if (Value == FBevelOuter) return;
  FBevelOuter = Value;
  UpdateMargins();
  update();
}

void TTntPanel::SetBevelInner(TPanelBevel Value) {
  if (Value == FBevelInner) return;
  FBevelInner = Value;
  UpdateMargins();
  update();
}

void TTntPanel::SetBevelWidth(int Value) {
  if (Value == FBevelWidth) return;
  FBevelWidth = Value;
  UpdateMargins();
  update();
}

void TTntPanel::SetBorderWidth(int Value) {
  if (Value == FBorderWidth) return;
  FBorderWidth = Value;
  UpdateMargins();
  update();
}

void TTntPanel::UpdateMargins() {
  // Raised outer width 2, border 3 and lowered inner give 2+3+2 = 7 on every side.
  const int Margin =
      BevelSize(FBevelOuter, FBevelWidth) + std::max(0, FBorderWidth) + BevelSize(FBevelInner, FBevelWidth);
  setContentsMargins(Margin, Margin, Margin, Margin);
}

void TTntPanel::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  QRect Rect = rect();
  DrawBevel(Painter, Rect, FBevelOuter, FBevelWidth, palette());
  // The border and the interior always in the panel's own colour.
  Painter.fillRect(Rect, FColor);
  const int Border = std::max(0, FBorderWidth);
  Rect.adjust(Border, Border, -Border, -Border);
  DrawBevel(Painter, Rect, FBevelInner, FBevelWidth, palette());
  // Stops when there is no caption or nothing of the interior is left.
  if (FCaption.isEmpty() || !Rect.isValid()) return;

  // One line centred vertically on the height of "W", on the panel's colour.
  Painter.setFont(font());
  // The height of "W", not the font's line height, sets the band the caption is centred in.
  const int TextHeight = QFontMetrics(font()).boundingRect(QStringLiteral("W")).height();
  // Interior top 5 and bottom 24 with TextHeight 12 give y = (5+24+1-12)/2 = 9, so the band covers
  // rows 9 to 20.
  const QRect TextRect(Rect.left(), (Rect.top() + Rect.bottom() + 1 - TextHeight) / 2, Rect.width(), TextHeight);
  Painter.setPen(palette().color(QPalette::WindowText));
  // visualAlignment swaps left and right in right-to-left layouts; only the horizontal bits are
  // kept because the vertical alignment is fixed.
  const Qt::Alignment Horizontal = QStyle::visualAlignment(layoutDirection(), FAlignment) & Qt::AlignHorizontal_Mask;
  // TextDontClip lets a caption wider than the interior spill over the bevels.
  Painter.drawText(TextRect, Horizontal | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextDontClip,
                   FCaption);
}

#include "moc_TntPanel.cpp"
