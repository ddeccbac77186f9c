/*
 * Shows a balloon window for a target widget. The constructor sizes it through LayOut, which
 * measures the icon, heading and wrapped text into a box and adds room for the pointer. ShowAt
 * then chooses to place it above or below the anchor, keeps it on screen and sets the pointer's x.
 * It masks the window to the box-plus-pointer outline, shows the window and starts the auto-hide
 * timer. paintEvent draws the same outline using FTailOnTop and FTailX from ShowAt, with the
 * contents shifted down when the pointer is on top. An application-wide event filter and the timer
 * both end in Close, which detaches the balloon and deletes it later.
 */
#include "controls/ZelkBalloon.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

namespace {

constexpr int kMargin = 8;
constexpr int kIconSize = 16;
constexpr int kGap = 6;
constexpr int kTailHeight = 14;
constexpr int kTailWidth = 14;
constexpr int kRadius = 6;
constexpr int kMaxTextWidth = 320;
constexpr int kCursorHeight = 18;  // the balloon starts below the mouse pointer's picture
// Ten seconds before the balloon closes on its own.
constexpr int kShowMs = 10000;

QFont HeadingFont(const QFont& Base) {
  QFont Font = Base;
  Font.setBold(true);
  return Font;
}

// biNone falls through to the information icon, but paintEvent draws no icon for it.
QStyle::StandardPixmap StandardIcon(TBalloonIcon Icon) {
  switch (Icon) {
    case biWarning: return QStyle::SP_MessageBoxWarning;
    case biError: return QStyle::SP_MessageBoxCritical;
    default: return QStyle::SP_MessageBoxInformation;
  }
}

}  // namespace

// The target is the Qt parent, so the balloon is deleted along with it.
TZelkBalloon::TZelkBalloon(QWidget* Target, TBalloonIcon Icon, const QString& Heading, const QString& Text)
    : QWidget(Target, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput),
      FTarget(Target),
      FIcon(Icon),
      FHeading(Heading),
      FText(Text) {
  // Together with the flags above, the balloon never takes focus or mouse input away from the
  // window underneath.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setPalette(QToolTip::palette());
  setFont(QToolTip::font());
  FAutoHide.setSingleShot(true);
  connect(&FAutoHide, &QTimer::timeout, this, &TZelkBalloon::Close);
  // The filter watches every object of the application, so a click or key anywhere closes the
  // balloon.
  qApp->installEventFilter(this);
  // Laid out at once so that ShowAt already knows the window's size.
  LayOut();
}

TZelkBalloon::~TZelkBalloon() = default;

void TZelkBalloon::LayOut() {
  const QFontMetrics TextMetrics(font());
  const QFontMetrics HeadingMetrics(HeadingFont(font()));
  int Top = kMargin;
  int Width = 0;
  const bool HasIcon = FIcon != biNone;
  const bool HasHeading = !FHeading.isEmpty();
  if (HasIcon || HasHeading) {
    // The first line is as tall as the taller of the icon and the heading, and each is centred in
    // it. With a 15-pixel heading and the 16-pixel icon, LineHeight is 16 and the heading sits at
    // Top + 0.
    const int LineHeight = std::max(HasIcon ? kIconSize : 0, HasHeading ? HeadingMetrics.height() : 0);
    int Left = kMargin;
    if (HasIcon) {
      FIconRect = QRect(Left, Top + (LineHeight - kIconSize) / 2, kIconSize, kIconSize);
      Left += kIconSize + kGap;
    }
    if (HasHeading) {
      // A heading wider than kMaxTextWidth is cut to that width.
      const int HeadingWidth = std::min(HeadingMetrics.horizontalAdvance(FHeading), kMaxTextWidth);
      FHeadingRect =
          QRect(Left, Top + (LineHeight - HeadingMetrics.height()) / 2, HeadingWidth, HeadingMetrics.height());
      Left += HeadingWidth;
    }
    // Width is the content width without the left margin.
    Width = Left - kMargin;
    Top += LineHeight + kGap;
  }
  // The text wraps at 320 pixels; a height of 10000 leaves the height effectively unbounded.
  const QRect TextBounds =
      TextMetrics.boundingRect(QRect(0, 0, kMaxTextWidth, 10000), Qt::TextWordWrap | Qt::TextExpandTabs, FText);
  FTextRect = QRect(kMargin, Top, TextBounds.width(), TextBounds.height());
  Width = std::max(Width, TextBounds.width());
  // A content width of 200, Top of 8+16+6 = 30 and text 40 high give a 216x78 box and a 216x92
  // window.
  FBoxSize = QSize(Width + 2 * kMargin, Top + TextBounds.height() + kMargin);
  resize(FBoxSize.width(), FBoxSize.height() + kTailHeight);
}

void TZelkBalloon::ShowAt(const QPoint& Anchor, bool AtMousePointer) {
  const QPoint Below = Anchor + QPoint(0, AtMousePointer ? kCursorHeight : 0);
  QScreen* Screen = QGuiApplication::screenAt(Anchor);
  // Falls back to the target's screen, then to the primary screen.
  if (!Screen) Screen = FTarget ? FTarget->screen() : QGuiApplication::primaryScreen();
  // With no screen at all, a 4000-pixel square around the anchor stands in as the usable area.
  const QRect Available = Screen ? Screen->availableGeometry() : QRect(Anchor - QPoint(2000, 2000), QSize(4000, 4000));

  // Below the anchor when it fits, else above it.
  FTailOnTop = Below.y() + height() <= Available.bottom() + 1;
  // When placed above, a 2-pixel gap is left between the anchor and the balloon.
  const int Y = FTailOnTop ? Below.y() : Anchor.y() - 2 - height();
  // The tip sits a quarter into the box, moved as needed to stay on screen.
  int X = Anchor.x() - std::min(FBoxSize.width() / 4, 40);
  // The upper bound is never below the lower one, which std::clamp requires, even on a screen
  // narrower than the balloon.
  X = std::clamp(X, Available.left(), std::max(Available.left(), Available.right() + 1 - width()));
  // The pointer keeps clear of the rounded corners. With width 216 and the anchor 10 pixels from
  // X, FTailX becomes kRadius + 1 = 7.
  FTailX = std::clamp(Anchor.x() - X, kRadius + 1, std::max(kRadius + 1, width() - kRadius - kTailWidth - 1));
  // The top is clamped to the usable area, which only affects the above-the-anchor case.
  move(X, std::max(Available.top(), Y));

  // The window takes the balloon's shape, so no compositor is needed.
  const QRect Box(0, FTailOnTop ? kTailHeight : 0, FBoxSize.width(), FBoxSize.height());
  QPainterPath Shape;
  Shape.addRoundedRect(QRectF(Box), kRadius, kRadius);
  QPolygonF Tail;
  if (FTailOnTop)
    Tail << QPointF(FTailX, 0) << QPointF(FTailX, Box.top() + 1) << QPointF(FTailX + kTailWidth, Box.top() + 1);
  else
    Tail << QPointF(FTailX, height()) << QPointF(FTailX, Box.bottom()) << QPointF(FTailX + kTailWidth, Box.bottom());
  QPainterPath TailPath;
  TailPath.addPolygon(Tail);
  TailPath.closeSubpath();
  // The union is simplified to one outline before it becomes the window mask.
  Shape = Shape.united(TailPath).simplified();
  setMask(QRegion(Shape.toFillPolygon().toPolygon()));
  update();
  show();
  raise();
  // Each ShowAt restarts the full ten seconds.
  FAutoHide.start(kShowMs);
}

void TZelkBalloon::Close() {
  // Stopping the timer and removing the filter first keeps further events from reaching this
  // balloon. deleteLater defers deletion because Close often runs from this object's own filter or
  // timer slot.
  FAutoHide.stop();
  qApp->removeEventFilter(this);
  hide();
  deleteLater();
}

void TZelkBalloon::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  Painter.setRenderHint(QPainter::Antialiasing);
  const int BoxTop = FTailOnTop ? kTailHeight : 0;
  // Half-pixel edges put the 1-pixel pen on pixel centres inside the mask.
  const QRectF Box(0.5, BoxTop + 0.5, FBoxSize.width() - 1.0, FBoxSize.height() - 1.0);
  QPainterPath Outline;
  Outline.addRoundedRect(Box, kRadius, kRadius);
  QPolygonF Tail;
  // The pointer's base reaches one pixel into the box so that the union leaves no seam.
  if (FTailOnTop)
    Tail << QPointF(FTailX + 0.5, 0.5) << QPointF(FTailX + 0.5, Box.top() + 1)
         << QPointF(FTailX + kTailWidth, Box.top() + 1);
  else
    Tail << QPointF(FTailX + 0.5, height() - 0.5) << QPointF(FTailX + 0.5, Box.bottom() - 1)
         << QPointF(FTailX + kTailWidth, Box.bottom() - 1);
  QPainterPath TailPath;
  TailPath.addPolygon(Tail);
  TailPath.closeSubpath();
  Outline = Outline.united(TailPath).simplified();

  Painter.setPen(QPen(palette().color(QPalette::ToolTipText), 1));
  Painter.setBrush(palette().color(QPalette::ToolTipBase));
  Painter.drawPath(Outline);
  // The icon and text are drawn without antialiasing.
  Painter.setRenderHint(QPainter::Antialiasing, false);

  // LayOut's rectangles are relative to the box; they move down by the pointer height when the
  // pointer is on top.
  const QPoint Offset(0, BoxTop);
  if (FIcon != biNone) style()->standardIcon(StandardIcon(FIcon)).paint(&Painter, FIconRect.translated(Offset));
  Painter.setPen(palette().color(QPalette::ToolTipText));
  if (!FHeading.isEmpty()) {
    Painter.setFont(HeadingFont(font()));
    Painter.drawText(FHeadingRect.translated(Offset), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FHeading);
  }
  Painter.setFont(font());
  // Plain text: ampersands are shown as they are.
  Painter.drawText(FTextRect.translated(Offset), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs,
                   FText);
}

bool TZelkBalloon::eventFilter(QObject* Watched, QEvent* Event) {
  // These events close the balloon whichever object receives them; Leave and Hide close it only
  // when they come from the target.
  switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::WindowDeactivate: Close(); break;
    case QEvent::Leave:
    case QEvent::Hide:
      if (Watched == FTarget) Close();
      break;
    default: break;
  }
  // Returns false, so every event still reaches its receiver.
  return false;
}

#include "moc_ZelkBalloon.cpp"
