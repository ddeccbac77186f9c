#include "controls/ZelkCustomCtrl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>

TZelkCustomCtrl::TZelkCustomCtrl(QWidget* Parent) : QWidget(Parent) {
  // No background of its own: the parent's surface shows wherever the
  // control does not draw.
  setAutoFillBackground(false);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

TZelkCustomCtrl::~TZelkCustomCtrl() = default;

void TZelkCustomCtrl::SetCaption(const QString& Value) {
  if (Value == FCaption) return;
  FCaption = Value;
  UpdateAccelerator();
  Invalidate();
  CaptionChanged();
}

void TZelkCustomCtrl::SetShowAccelChar(bool Value) {
  if (Value == FShowAccelChar) return;
  FShowAccelChar = Value;
  UpdateAccelerator();
  Invalidate();
  CaptionChanged();  // the drawn text, and so its extent, changes
}

void TZelkCustomCtrl::Invalidate() {
  QWidget* Parent = parentWidget();
  if (!Parent) return;
  // Repainting the parent's area under the control paints the parent's
  // surface first and then the control and its children over it.
  Parent->update(geometry());
  for (QObject* Child : children()) {
    if (auto* Ctrl = qobject_cast<TZelkCustomCtrl*>(Child)) Ctrl->Invalidate();
  }
}

void TZelkCustomCtrl::Click() { DoClick(); }

void TZelkCustomCtrl::DoClick() {
  if (OnClick) OnClick(this);
}

namespace {

int QtTextFlags(int Flags, bool ShowAccelChar) {
  int QtFlags = Qt::AlignLeft | (ShowAccelChar ? Qt::TextShowMnemonic : 0);
  QtFlags |= (Flags & TZelkCustomCtrl::tfSingleLine) ? Qt::TextSingleLine : 0;
  QtFlags |=
      (Flags & TZelkCustomCtrl::tfVCenter) && (Flags & TZelkCustomCtrl::tfSingleLine) ? Qt::AlignVCenter : Qt::AlignTop;
  QtFlags |= (Flags & TZelkCustomCtrl::tfExpandTabs) ? Qt::TextExpandTabs : 0;
  return QtFlags;
}

}  // namespace

QSize TZelkCustomCtrl::CaptionExtent(const QFont& Font, int Flags) const {
  QString Text = FCaption;
  // A lone "&" would measure as nothing at all; measured as "& " it gives
  // the extent of one (underlined) space, as the platform's own labels do.
  if ((Flags & tfCalcRect) && FShowAccelChar && Text == QLatin1String("&")) Text += QLatin1Char(' ');
  const int QtFlags = QtTextFlags(Flags, FShowAccelChar) & ~(Qt::AlignVCenter | Qt::AlignTop);
  return QFontMetrics(Font).size(QtFlags, Text);
}

void TZelkCustomCtrl::DrawCaptionText(QPainter* Painter, QRect& Rect, int Flags) {
  if (Flags & tfCalcRect) {
    Rect.setSize(CaptionExtent(Painter ? Painter->font() : font(), Flags));
    return;
  }
  if (!Painter) return;
  const int QtFlags = QtTextFlags(Flags, FShowAccelChar);
  if (isEnabled()) {
    Painter->drawText(Rect, QtFlags, FCaption);
    return;
  }
  // Embossed: a highlight copy one pixel right and down, the shadow on top.
  Painter->setPen(palette().color(QPalette::Light));
  Painter->drawText(Rect.translated(1, 1), QtFlags, FCaption);
  Painter->setPen(palette().color(QPalette::Dark));
  Painter->drawText(Rect, QtFlags, FCaption);
}

void TZelkCustomCtrl::DrawFocusFrame(QPainter& Painter) {
  const QRect Clip = Painter.hasClipping() ? Painter.clipBoundingRect().toAlignedRect() : rect();
  const QRect Frame = Clip.adjusted(2, 2, -2, -2);
  if (Frame.width() <= 0 || Frame.height() <= 0) return;
  // Every other pixel black, nothing else touched: the frame looks the same
  // over any background.
  const QBrush Dots(Qt::black, Qt::Dense4Pattern);
  Painter.save();
  Painter.setBrushOrigin(0, 0);
  Painter.fillRect(QRect(Frame.left(), Frame.top(), Frame.width(), 1), Dots);
  Painter.fillRect(QRect(Frame.left(), Frame.bottom(), Frame.width(), 1), Dots);
  Painter.fillRect(QRect(Frame.left(), Frame.top(), 1, Frame.height()), Dots);
  Painter.fillRect(QRect(Frame.right(), Frame.top(), 1, Frame.height()), Dots);
  Painter.restore();
}

bool TZelkCustomCtrl::event(QEvent* Event) {
  if (Event->type() == QEvent::Shortcut) {
    if (!isEnabled()) return false;
    // Another control of the window has the same accelerator: as Qt's
    // buttons do, take the focus only, so repeated presses cycle.
    if (static_cast<QShortcutEvent*>(Event)->isAmbiguous())
      setFocus(Qt::ShortcutFocusReason);
    else
      Click();
    return true;
  }
  return QWidget::event(Event);
}

void TZelkCustomCtrl::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  if (Event->type() == QEvent::EnabledChange || Event->type() == QEvent::FontChange) Invalidate();
}

void TZelkCustomCtrl::focusInEvent(QFocusEvent* Event) {
  QWidget::focusInEvent(Event);
  Invalidate();
}

void TZelkCustomCtrl::focusOutEvent(QFocusEvent* Event) {
  QWidget::focusOutEvent(Event);
  Invalidate();
}

void TZelkCustomCtrl::moveEvent(QMoveEvent* Event) {
  QWidget::moveEvent(Event);
  Invalidate();
}

void TZelkCustomCtrl::UpdateAccelerator() {
  if (FAcceleratorId != 0) {
    releaseShortcut(FAcceleratorId);
    FAcceleratorId = 0;
  }
  if (!FShowAccelChar) return;
  const QKeySequence Accelerator = QKeySequence::mnemonic(FCaption);
  if (!Accelerator.isEmpty()) FAcceleratorId = grabShortcut(Accelerator);
}

#include "moc_ZelkCustomCtrl.cpp"
