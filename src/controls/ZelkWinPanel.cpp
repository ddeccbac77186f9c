#include "controls/ZelkWinPanel.h"

#include <algorithm>

#include <QChildEvent>
#include <QFocusEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QTimer>

#include "controls/ZelkBitmaps.h"

namespace {

// One display frame: the least time a step of the animation stays on screen.
constexpr int kFrameMs = 16;

// A chevron button picture of the program's resources, transparent where it
// is magenta; a null pixmap when the resource is missing.
QPixmap ChevronIcon(const char* Name) {
  const QString Path = QStringLiteral(":/res/BITMAP/") + QLatin1String(Name);
  QPixmap Icon;
  if (!QPixmapCache::find(Path, &Icon)) {
    Icon = WithTransparentBottomLeft(QPixmap(Path));
    QPixmapCache::insert(Path, Icon);
  }
  return Icon;
}

QColor Inverted(const QColor& Colour) { return QColor(255 - Colour.red(), 255 - Colour.green(), 255 - Colour.blue()); }

// A frame of every other pixel around Frame, in Colour.
void DrawDottedFrame(QPainter& Painter, const QRect& Frame, const QColor& Colour) {
  const QBrush Dots(Colour, Qt::Dense4Pattern);
  Painter.fillRect(QRect(Frame.left(), Frame.top(), Frame.width(), 1), Dots);
  Painter.fillRect(QRect(Frame.left(), Frame.bottom(), Frame.width(), 1), Dots);
  Painter.fillRect(QRect(Frame.left(), Frame.top(), 1, Frame.height()), Dots);
  Painter.fillRect(QRect(Frame.right(), Frame.top(), 1, Frame.height()), Dots);
}

}  // namespace

TZelkWinPanel::TZelkWinPanel(QWidget* Parent)
    : QWidget(Parent), FTitleColor(clHotLight()), FAnimationTimer(new QTimer(this)) {
  FContentFont = font();
  FTitleFont = font();
  FTitleFont.setBold(true);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAutoFillBackground(false);  // the parent shows through the title picture's corners
  connect(FAnimationTimer, &QTimer::timeout, this, &TZelkWinPanel::AnimationStep);
  SetPanelHeight(FTitleHeight + FContentHeight);
}

TZelkWinPanel::~TZelkWinPanel() = default;

QColor TZelkWinPanel::clHotLight() { return QColor(0, 102, 204); }

// --- properties -------------------------------------------------------------

void TZelkWinPanel::SetAroundBorderColor(const QColor& Value) {
  if (Value == FAroundBorderColor) return;
  FAroundBorderColor = Value;
  update();
}

void TZelkWinPanel::SetCaption(const QString& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  update();
}

void TZelkWinPanel::SetScrollDelay(int Value) { FScrollDelay = Value; }

void TZelkWinPanel::SetTitleHeight(int Value) {
  Value = std::max(0, Value);
  if (Value == FTitleHeight) return;
  FTitleHeight = Value;
  update();
}

void TZelkWinPanel::SetContentHeight(int Value) {
  Value = std::max(0, Value);
  if (Value == FContentHeight) return;
  FContentHeight = Value;
  SetPanelHeight(FContentHeight + FTitleHeight);
  // The panel now shows its open height whatever its state, so it shows its
  // children too; the next toggle closes it (the geometry rule).
  if (!FAnimating) RestoreChildren();
  update();
}

void TZelkWinPanel::SetAroundBorder(int Value) {
  Value = std::max(0, Value);
  if (Value == FAroundBorder) return;
  FAroundBorder = Value;
  update();
}

void TZelkWinPanel::SetTitleColor(const QColor& Value) {
  if (Value == FTitleColor) return;
  FTitleColor = Value;
  update();
}

void TZelkWinPanel::SetContentColor(const QColor& Value) {
  if (Value == FContentColor) return;
  FContentColor = Value;
  QPalette Palette = palette();
  Palette.setColor(QPalette::Window, Value);
  setPalette(Palette);
  update();
}

void TZelkWinPanel::SetTitleFont(const QFont& Value) {
  if (Value == FTitleFont) return;
  FTitleFont = Value;
  update();
}

void TZelkWinPanel::SetTitleFontColor(const QColor& Value) {
  if (Value == FTitleFontColor) return;
  FTitleFontColor = Value;
  update();
}

void TZelkWinPanel::SetContentFont(const QFont& Value) {
  if (Value == FContentFont) return;
  FContentFont = Value;
  setFont(Value);
  update();
}

void TZelkWinPanel::SetAnimateEffect(bool Value) { FAnimateEffect = Value; }

void TZelkWinPanel::SetTitleImageOpened(const QPixmap& Value) {
  FTitleImageOpened = WithTransparentBottomLeft(Value);
  update();
}

void TZelkWinPanel::SetTitleImageClosed(const QPixmap& Value) {
  FTitleImageClosed = WithTransparentBottomLeft(Value);
  update();
}

void TZelkWinPanel::SetContentImage(const QPixmap& Value) {
  FContentImage = Value;
  update();
}

void TZelkWinPanel::SetPanelStatus(TPanelStatus Value) {
  if (FAnimating) FinishAnimation();  // settle first, so the comparison sees the real state
  if (Value != FPanelStatus) ChangePanelStatus(Value);
}

// --- geometry ---------------------------------------------------------------

QRect TZelkWinPanel::TitleRect() const { return QRect(0, 0, width(), FTitleHeight); }

QRect TZelkWinPanel::ContentRect() const {
  return QRect(QPoint(FAroundBorder, FTitleHeight + FAroundBorder),
               QPoint(width() - FAroundBorder - 1, height() - FAroundBorder - 1));
}

QMargins TZelkWinPanel::ContentMargins() const {
  return QMargins(FAroundBorder, FTitleHeight + FAroundBorder, FAroundBorder, FAroundBorder);
}

QSize TZelkWinPanel::sizeHint() const { return QSize(200, height()); }

void TZelkWinPanel::SetPanelHeight(int Value) { setFixedHeight(std::max(0, Value)); }

// --- opening and closing ----------------------------------------------------

std::vector<int> TZelkWinPanel::AnimationHeights(int TitleHeight, int ContentHeight, int StartHeight,
                                                 TPanelStatus Target) {
  // The smallest step is a tenth of the content, but at least one pixel, so
  // that every animation ends.
  const int ScrollStep = std::max(1, ContentHeight / 10);
  std::vector<int> Heights;
  int Height = StartHeight;
  int Step = 2 * ScrollStep;
  if (Target == dtClosed) {
    do {
      Height -= Step;
      Heights.push_back(std::max(0, Height));
      if (Height - Step < TitleHeight + 1) break;
      Step = std::max(Step - 5, ScrollStep);
    } while (TitleHeight < Height);
  } else {
    do {
      Height += Step;
      Heights.push_back(Height);
      if (ContentHeight < Height + Step) break;
      Step = std::max(Step - 5, ScrollStep);
    } while (Height < ContentHeight);
  }
  return Heights;
}

void TZelkWinPanel::ToggleByGeometry() {
  const bool LooksOpen = std::abs(height() - FTitleHeight) >= 5;
  ChangePanelStatus(LooksOpen ? dtClosed : dtOpened);
}

void TZelkWinPanel::HideChildren() {
  for (QObject* Object : children()) {
    auto* Child = qobject_cast<QWidget*>(Object);
    if (!Child || Child->isWindow() || Child->isHidden()) continue;
    Child->hide();
    FChildrenToRestore.emplace_back(Child);
  }
}

void TZelkWinPanel::RestoreChildren() {
  for (const QPointer<QWidget>& Child : FChildrenToRestore) {
    if (Child && Child->parentWidget() == this) Child->show();
  }
  FChildrenToRestore.clear();
}

void TZelkWinPanel::ChangePanelStatus(TPanelStatus Status) {
  if (FAnimating) FinishAnimation();
  if (Status == dtClosed) {
    // The content area as the user sees it now, children included; the
    // animations slide it.
    FContentSnapshot =
        height() > FTitleHeight ? grab(QRect(0, FTitleHeight, width(), height() - FTitleHeight)) : QPixmap();
  }
  HideChildren();
  FAnimationTarget = Status;
  if (FAnimateEffect) {
    FAnimationHeights = AnimationHeights(FTitleHeight, FContentHeight, height(), Status);
    FAnimationIndex = 0;
    FAnimating = true;
    AnimationStep();
    if (FAnimating) FAnimationTimer->start(StepInterval());
    return;
  }
  FinishAnimation();
}

int TZelkWinPanel::StepInterval() const { return kFrameMs + std::max(0, FScrollDelay); }

void TZelkWinPanel::AnimationStep() {
  if (FAnimationIndex >= FAnimationHeights.size()) {
    FinishAnimation();
    return;
  }
  SetPanelHeight(FAnimationHeights[FAnimationIndex++]);
  update();
}

void TZelkWinPanel::FinishAnimation() {
  FAnimationTimer->stop();
  FAnimating = false;
  FAnimationHeights.clear();
  FAnimationIndex = 0;
  const TPanelStatus Reached = FAnimationTarget;
  SetPanelHeight(Reached == dtClosed ? FTitleHeight + 1 : FContentHeight + FTitleHeight);
  FPanelStatus = Reached;
  update();
  DoPanelOpenedClosed(Reached);
  if (Reached == dtOpened) RestoreChildren();
}

void TZelkWinPanel::DoPanelOpenedClosed(TPanelStatus Status) {
  if (OnPanelOpenedClosed) OnPanelOpenedClosed(this, Status);
}

// --- painting ---------------------------------------------------------------

void TZelkWinPanel::paintEvent(QPaintEvent*) {
  QPainter Painter(this);
  const int W = width();
  const int H = height();
  const int T = FTitleHeight;
  const QRect Title = TitleRect();

  // Title bar: the picture of the state (transparent where its bottom-left
  // colour is, so the parent shows through), else the plain title colour.
  const QPixmap& Preferred = FPanelStatus == dtClosed ? FTitleImageClosed : FTitleImageOpened;
  const QPixmap& Other = FPanelStatus == dtClosed ? FTitleImageOpened : FTitleImageClosed;
  const QPixmap& Picture = Preferred.isNull() ? Other : Preferred;
  if (Picture.isNull())
    Painter.fillRect(Title, FTitleColor);
  else
    Painter.drawPixmap(Title, Picture);

  const QPixmap Icon = FPanelStatus == dtOpened ? ChevronIcon(FHover ? "ICONMOVEUP" : "ICONUP")
                                                : ChevronIcon(FHover ? "ICONMOVEDOWN" : "ICONDOWN");
  if (!Icon.isNull()) Painter.drawPixmap(W - Icon.width() * 4 / 3, (T - Icon.height()) / 2, Icon);

  // The caption after the chevron, literally (no accelerator), one line.
  Painter.setFont(FTitleFont);
  Painter.setPen(FTitleFontColor);
  const int TextHeight = QFontMetrics(FTitleFont).height();
  Painter.drawText(QRect(2, (T - TextHeight) / 2, std::max(0, W - 2), TextHeight),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FCaption);

  // Content area: the frame, the fill, then the sliding picture or the
  // content image.
  if (H > T) {
    const QRect Content(0, T, W, H - T);
    const QRect Inner = Content.adjusted(FAroundBorder, FAroundBorder, -FAroundBorder, -FAroundBorder);
    if (FAroundBorder > 0) Painter.fillRect(Content, FAroundBorderColor);
    if (FAroundBorder == 0 || Inner.isValid()) Painter.fillRect(FAroundBorder > 0 ? Inner : Content, FContentColor);
    if (Inner.isValid()) {
      if (FAnimating && !FContentSnapshot.isNull()) {
        // The snapshot's bottom stays at the panel's bottom edge: the
        // content slides up under the title or down out of it.
        const int SW = FContentSnapshot.width();
        const int SH = FContentSnapshot.height();
        const int Top = FContentHeight - H + FAroundBorder;
        const QRect Source(QPoint(FAroundBorder, Top), QPoint(SW - FAroundBorder - 1, SH - FAroundBorder - 1));
        if (Source.isValid()) Painter.drawPixmap(QRectF(Inner), FContentSnapshot, QRectF(Source));
      } else if (!FAnimating && !FContentImage.isNull()) {
        Painter.drawPixmap(Inner, FContentImage);
      }
    }
  }

  if (hasFocus() && !FAnimating) {
    Painter.setPen(FContentColor);
    Painter.drawRect(Title.adjusted(0, 0, -1, -1));
    DrawDottedFrame(Painter, Title, Inverted(FContentColor));
  }
}

// --- input ------------------------------------------------------------------

void TZelkWinPanel::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton && TitleRect().contains(Event->position().toPoint())) {
    if (FAnimating) {
      Event->accept();  // swallowed, including the normal click processing
      return;
    }
    ToggleByGeometry();
  }
  QWidget::mousePressEvent(Event);
  if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
  update(TitleRect());
}

void TZelkWinPanel::mouseDoubleClickEvent(QMouseEvent* Event) {
  // The second press of a double click does not toggle again.
  Event->accept();
  if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
  update(TitleRect());
}

void TZelkWinPanel::mouseMoveEvent(QMouseEvent* Event) {
  UpdateHover(Event->position().toPoint());
  QWidget::mouseMoveEvent(Event);
}

void TZelkWinPanel::leaveEvent(QEvent* Event) {
  UpdateHover(QPoint(-1, -1));
  QWidget::leaveEvent(Event);
}

void TZelkWinPanel::UpdateHover(const QPoint& Pos) {
  const bool Hover = TitleRect().contains(Pos);
  if (Hover)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
  if (Hover != FHover) {
    FHover = Hover;
    update(TitleRect());
  }
}

bool TZelkWinPanel::event(QEvent* Event) {
  // Children inherit the panel's cursor; watch them so that the hand of the
  // title bar never sticks to a child the pointer jumped onto.
  if (Event->type() == QEvent::ChildAdded) {
    if (auto* Child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(Event)->child()))
      Child->installEventFilter(this);
  }
  return QWidget::event(Event);
}

bool TZelkWinPanel::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::Enter && Watched->parent() == this) UpdateHover(QPoint(-1, -1));
  return QWidget::eventFilter(Watched, Event);
}

void TZelkWinPanel::keyPressEvent(QKeyEvent* Event) {
  // Only a key meant for the panel itself folds it: a key that a child
  // (a field, a button) did not use and passed on is not the panel's.
  if (const QWidget* Focused = QApplication::focusWidget(); Focused && Focused != this && isAncestorOf(Focused)) {
    QWidget::keyPressEvent(Event);
    return;
  }
  switch (Event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!FAnimating) ToggleByGeometry();
      Event->accept();
      return;
    default: QWidget::keyPressEvent(Event);
  }
}

void TZelkWinPanel::focusInEvent(QFocusEvent* Event) {
  QWidget::focusInEvent(Event);
  update(TitleRect());
}

void TZelkWinPanel::focusOutEvent(QFocusEvent* Event) {
  QWidget::focusOutEvent(Event);
  update(TitleRect());
}

void TZelkWinPanel::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  if (OnResize) OnResize(this);
}

void TZelkWinPanel::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (!FShownOnce) {
    FShownOnce = true;
    // A content area under 20 pixels beyond the title is raised the first
    // time the panel shows; only the stored value changes.
    if (FContentHeight - FTitleHeight < 20) FContentHeight = FTitleHeight + 20;
  }
}

#include "moc_ZelkWinPanel.cpp"
