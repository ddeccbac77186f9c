/*
 * Turns clicks on two auto-repeating arrow buttons, or the Up and Down keys in the associated
 * edit, into Step calls. Step rewrites the edit's text as a number clamped to the range.
 * resizeEvent splits the control's height between the two buttons.
 */
#include "UpDownControl.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

TUpDownControl::TUpDownControl(QLineEdit* Associate, int Min, int Max, QWidget* Parent)
    : QWidget(Parent),
      FAssociate(Associate),
      FMin(Min),
      FMax(Max),
      FUp(new QToolButton(this)),
      FDown(new QToolButton(this)) {
  for (QToolButton* Button : {FUp, FDown}) {
    Button->setAutoRepeat(true);
    // Clicking a button leaves keyboard focus in the edit.
    Button->setFocusPolicy(Qt::NoFocus);
    Button->setIconSize(QSize(7, 7));
  }
  FUp->setArrowType(Qt::UpArrow);
  FDown->setArrowType(Qt::DownArrow);
  connect(FUp, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(FDown, &QToolButton::clicked, this, [this] { Step(-1); });
  FAssociate->installEventFilter(this);
}

void TUpDownControl::Step(int Delta) {
  bool Ok = false;
  const qlonglong Current = FAssociate->text().trimmed().toLongLong(&Ok);
  // Text that does not parse restarts from FMin. For example, with a range of 1 to 5, "abc" gives
  // 1, and "7" stepped by +1 gives 8, clamped to 5.
  const qlonglong Next = Ok ? Current + Delta : FMin;
  FAssociate->setText(QString::number(qBound(qlonglong(FMin), Next, qlonglong(FMax))));
}

bool TUpDownControl::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FAssociate && Event->type() == QEvent::KeyPress && isEnabled()) {
    const int Key = static_cast<QKeyEvent*>(Event)->key();
    if (Key == Qt::Key_Up || Key == Qt::Key_Down) {
      Step(Key == Qt::Key_Up ? +1 : -1);
      // The key is consumed, so the edit never handles it itself.
      return true;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void TUpDownControl::resizeEvent(QResizeEvent*) {
  const int Half = height() / 2;
  FUp->setGeometry(0, 0, width(), Half);
  // The lower button takes the odd pixel: a height of 15 gives 7 and 8.
  FDown->setGeometry(0, Half, width(), height() - Half);
}

#include "moc_UpDownControl.cpp"
