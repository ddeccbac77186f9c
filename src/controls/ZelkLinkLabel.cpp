/*
 * Shows a clickable label: an optional bitmap, then a single-line caption whose colour follows the
 * pressed, hovered or normal state. A left click opens LinkUrl and then fires Click; Enter only
 * fires Click. Changes that affect the size go through UpdateAutoSize, which, with AutoSize on,
 * repeats the size computation until the geometry settles and keeps the right edge for
 * right-aligned labels. sizeHint runs the same repeated computation without moving the widget. The
 * mouse and key handlers set FPressed and FMouseOver, and paintEvent reads them.
 */
#include "controls/ZelkLinkLabel.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "controls/ZelkBalloon.h"
#include "controls/ZelkBitmaps.h"
#include "controls/ZelkHint.h"
#include "weblink/ZelkWebUtils.h"

namespace {

// Accepts both the main Return key and the keypad Enter key.
bool IsEnterKey(int Key) { return Key == Qt::Key_Return || Key == Qt::Key_Enter; }

// Rounds of auto-sizing before giving up; the width settles in a few.
constexpr int kMaxAutoSizeRounds = 16;

}  // namespace

// StrongFocus gives focus by both Tab and click, which Enter and the focus frame depend on.
TZelkLinkLabel::TZelkLinkLabel(QWidget* Parent) : TZelkCustomCtrl(Parent) { setFocusPolicy(Qt::StrongFocus); }

TZelkLinkLabel::~TZelkLinkLabel() = default;

// --- properties -------------------------------------------------------------

void TZelkLinkLabel::SetHint(const QString& Value) {
  if (Value == toolTip()) return;
  // A balloon this label is showing with its old text is removed; balloons belonging to other
  // widgets stay.
  if (TZelkBalloon* Balloon = BalloonWindow(); Balloon && Balloon->Target() == this) HideBalloonHint();
  setToolTip(Value);
}

bool TZelkLinkLabel::event(QEvent* Event) {
  // The hint never reaches Qt's own tool tip, which would take text that
  // looks like markup as rich text.
  if (Event->type() == QEvent::ToolTip) {
    // The heading is the application's display name and the text is Hint(), shown as plain text.
    ShowBalloonHint(this, biInfo, QGuiApplication::applicationDisplayName(), Hint());
    return true;
  }
  return TZelkCustomCtrl::event(Event);
}

void TZelkLinkLabel::SetAlignment(Qt::Alignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  // Painting does not read FAlignment; GrowsToTheLeft uses it on later auto-size passes.
  update();
}

// The font colour lives in the palette's WindowText role.
QColor TZelkLinkLabel::FontColor() const { return palette().color(QPalette::WindowText); }

void TZelkLinkLabel::SetFontColor(const QColor& Value) {
  if (Value == FontColor()) return;
  QPalette Palette = palette();
  Palette.setColor(QPalette::WindowText, Value);
  setPalette(Palette);
  update();
}

void TZelkLinkLabel::SetOverColor(const QColor& Value) {
  if (Value == FOverColor) return;
  FOverColor = Value;
  update();
}

void TZelkLinkLabel::SetDownColor(const QColor& Value) {
  if (Value == FDownColor) return;
  FDownColor = Value;
  update();
}

void TZelkLinkLabel::SetBitmap(const QPixmap& Value) {
  // The transparency mask is applied once, when the bitmap is set, and every call resizes the
  // label.
  FBitmap = WithTransparentBottomLeft(Value);
  UpdateAutoSize();
}

void TZelkLinkLabel::SetBmpLeft(int Value) {
  if (Value == FBmpLeft) return;
  FBmpLeft = Value;
  UpdateAutoSize();
}

void TZelkLinkLabel::SetAutoBmpPos(bool Value) {
  if (Value == FAutoBmpPos) return;
  FAutoBmpPos = Value;
  UpdateAutoSize();
}

void TZelkLinkLabel::SetUnderLineType(TZelkUnderLineType Value) {
  if (Value == FUnderLineType) return;
  FUnderLineType = Value;
  update();
}

void TZelkLinkLabel::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  // Turning AutoSize off keeps the present size.
  if (FAutoSize) UpdateAutoSize();
}

void TZelkLinkLabel::SetAdItem(int /*Slot*/, const QString& Caption, const QString& LinkUrl, const QString& Hint,
                               QObject* /*Icon*/) {
  FLinkUrl = LinkUrl;
  SetHint(Hint);
  UpdateAutoSize();
  // An ad's caption comes from the network: its "&" is a plain character
  // and never binds a key of the window to the ad.
  SetShowAccelChar(false);
  // SetCaption reaches CaptionChanged, which sizes the label for the new text.
  SetCaption(Caption);
}

// --- size -------------------------------------------------------------------

QPoint TZelkLinkLabel::BitmapPosFor(const QSize& Size) const {
  // Measured on one line, as the caption is painted.
  const int TextWidth = CaptionExtent(font(), tfSingleLine | tfVCenter | tfExpandTabs).width();
  // Width 100, bitmap 16 and text 60 centre the bitmap, gap and text at X = (100-80)/2 = 10. The
  // bitmap is always centred vertically.
  const int X = FAutoBmpPos ? (Size.width() - (FBitmap.width() + 4 + TextWidth)) / 2 : FBmpLeft;
  return QPoint(X, (Size.height() - FBitmap.height()) / 2);
}

QPoint TZelkLinkLabel::GetBitmapPos() const { return BitmapPosFor(size()); }

QSize TZelkLinkLabel::AutoSizeFor(const QSize& Present) const {
  const QSize Text = CaptionExtent(font(), tfCalcRect | tfExpandTabs);
  // Adds 4 pixels of width and 2 of height to the text's extent.
  int Width = Text.width() + 4;
  int Height = Text.height() + 2;
  if (!FBitmap.isNull()) {
    // The bitmap's x, which depends on the present width when AutoBmpPos is on, is part of the
    // width. Text 60 (64 after padding), bitmap 16 and x 10 give 16+64+4+10 = 94.
    Width = FBitmap.width() + Width + 4 + BitmapPosFor(Present).x();
    if (FBitmap.height() > Height) Height = FBitmap.height() + 2;
  }
  return QSize(Width, Height);
}

bool TZelkLinkLabel::GrowsToTheLeft() const {
  const bool Right = FAlignment & Qt::AlignRight;
  const bool Left = !(FAlignment & (Qt::AlignRight | Qt::AlignHCenter));
  // In a right-to-left layout, a label with neither AlignRight nor AlignHCenter keeps its right
  // edge.
  return layoutDirection() == Qt::RightToLeft ? Left : Right;
}

void TZelkLinkLabel::UpdateAutoSize() {
  // setGeometry leads back here through resizeEvent; FInAutoSize stops that nested call from
  // resizing again.
  if (FAutoSize && !FInAutoSize) {
    FInAutoSize = true;
    // With a centred bitmap the size depends on the present width; it
    // settles after a few rounds. A right-aligned label keeps its right edge.
    for (int Round = 0; Round < kMaxAutoSizeRounds; ++Round) {
      const QRect Before = geometry();
      // The wanted size is kept within the minimum and maximum sizes.
      const QSize Wanted = AutoSizeFor(Before.size()).boundedTo(maximumSize()).expandedTo(minimumSize());
      const int Left = GrowsToTheLeft() ? Before.right() + 1 - Wanted.width() : Before.left();
      const QRect After(QPoint(Left, Before.top()), Wanted);
      if (After == Before) break;
      setGeometry(After);
      // When the geometry stays as it was after setGeometry, further rounds would only repeat the
      // same request.
      if (geometry() == Before) break;
    }
    FInAutoSize = false;
    // Tells any layout that sizeHint may have changed.
    updateGeometry();
  }
  // The repaint requests run even with AutoSize off.
  Invalidate();
  update();
}

QSize TZelkLinkLabel::sizeHint() const {
  // Starts from the present size and stops at the first size that reproduces itself, or after 16
  // rounds.
  QSize Size = size();
  for (int Round = 0; Round < kMaxAutoSizeRounds; ++Round) {
    const QSize Next = AutoSizeFor(Size);
    if (Next == Size) break;
    Size = Next;
  }
  return Size;
}

// The minimum equals the preferred size, so a layout never squeezes the label.
QSize TZelkLinkLabel::minimumSizeHint() const { return sizeHint(); }

// --- painting ---------------------------------------------------------------

void TZelkLinkLabel::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  const QPoint BitmapPos = GetBitmapPos();
  if (!FBitmap.isNull()) Painter.drawPixmap(BitmapPos, FBitmap);

  Painter.setFont(font());
  QRect TextRect = rect();
  // The text starts 4 pixels right of the bitmap, or 2 pixels in when there is no bitmap.
  TextRect.setLeft(FBitmap.width() > 0 ? FBitmap.width() + BitmapPos.x() + 4 : 2);
  QColor Colour = FontColor();
  // Pressed wins over hovered.
  if (FPressed)
    Colour = FDownColor;
  else if (FMouseOver)
    Colour = FOverColor;
  Painter.setPen(Colour);
  // When the label is disabled, DrawCaptionText replaces this pen with the embossed colours.
  DrawCaptionText(&Painter, TextRect, tfVCenter | tfSingleLine | tfExpandTabs);

  // The focus frame is drawn last, over the bitmap and the text.
  if (hasFocus()) DrawFocusFrame(Painter);
}

// --- input ------------------------------------------------------------------

void TZelkLinkLabel::mousePressEvent(QMouseEvent* Event) {
  TZelkCustomCtrl::mousePressEvent(Event);
  if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
  // Only the left button arms a click.
  if (Event->button() == Qt::LeftButton) FPressed = true;
  update();
}

void TZelkLinkLabel::mouseReleaseEvent(QMouseEvent* Event) {
  TZelkCustomCtrl::mouseReleaseEvent(Event);
  // A click needs a left press and a left release inside the label; releasing outside cancels it.
  const bool Clicked = FPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
  FPressed = false;
  update();
  if (Clicked) {
    // The URL is opened before Click, so OnClick runs afterwards.
    if (!FLinkUrl.isEmpty()) OpenURL(FLinkUrl, FUrlOpener);
    Click();
  }
}

void TZelkLinkLabel::keyPressEvent(QKeyEvent* Event) {
  if (!IsEnterKey(Event->key())) {
    TZelkCustomCtrl::keyPressEvent(Event);
    return;
  }
  // Enter clicks (and repeats while held); it never opens LinkUrl.
  Event->accept();
  FPressed = true;
  // Each press clicks, auto-repeated presses included.
  KeyClick();
  update();
}

void TZelkLinkLabel::keyReleaseEvent(QKeyEvent* Event) {
  if (!IsEnterKey(Event->key())) {
    TZelkCustomCtrl::keyReleaseEvent(Event);
    return;
  }
  Event->accept();
  // Auto-repeat releases are ignored, so the label stays drawn as pressed while Enter is held.
  if (Event->isAutoRepeat()) return;
  FPressed = false;
  update();
}

void TZelkLinkLabel::KeyClick() { Click(); }

void TZelkLinkLabel::enterEvent(QEnterEvent*) {
  FMouseOver = true;
  update();
}

void TZelkLinkLabel::leaveEvent(QEvent*) {
  FMouseOver = false;
  update();
}

void TZelkLinkLabel::resizeEvent(QResizeEvent* Event) {
  TZelkCustomCtrl::resizeEvent(Event);
  // Reruns auto-sizing; FInAutoSize stops this from recursing while UpdateAutoSize is resizing.
  UpdateAutoSize();
}

void TZelkLinkLabel::changeEvent(QEvent* Event) {
  TZelkCustomCtrl::changeEvent(Event);
  // A new font changes the text's extent, and a new layout direction changes which edge stays
  // fixed.
  if (Event->type() == QEvent::FontChange || Event->type() == QEvent::LayoutDirectionChange) UpdateAutoSize();
}

// The base class calls this after every caption or ShowAccelChar change.
void TZelkLinkLabel::CaptionChanged() { UpdateAutoSize(); }

#include "moc_ZelkLinkLabel.cpp"
