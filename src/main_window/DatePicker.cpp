/*
 * Changes how typed keys edit a QDateEdit. Two flags track whether digits are extending a part or
 * have just completed one; StartAfresh clears them on focus, on a click into the text and on any
 * key that is not a digit.
 */
#include "DatePicker.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

bool IsSeparatorKey(const QString& Text) {
  return Text.size() == 1 && (Text[0] == u'-' || Text[0] == u'/' || Text[0] == u'.');
}

bool IsDigitKey(const QString& Text) { return Text.size() == 1 && Text[0] >= u'0' && Text[0] <= u'9'; }

}  // namespace

TDatePicker::TDatePicker(QWidget* Parent) : QDateEdit(Parent) {
  setCalendarPopup(true);
  setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  lineEdit()->installEventFilter(this);
}

void TDatePicker::StartAfresh() {
  FTypingInPart = false;
  FMovedOnByDigit = false;
}

void TDatePicker::keyPressEvent(QKeyEvent* Event) {
  const QString Text = Event->text();
  if (IsDigitKey(Text)) {
    const Section Before = currentSection();
    // Selecting the part makes the first digit replace it. This is skipped while digits are
    // extending the part, or when the user has already selected text.
    if (!FTypingInPart && !lineEdit()->hasSelectedText()) setSelectedSection(Before);
    QDateEdit::keyPressEvent(Event);
    // A change of section shows that this digit filled the part and the edit moved on.
    const bool MovedOn = currentSection() != Before;
    FTypingInPart = !MovedOn;
    FMovedOnByDigit = MovedOn;
    return;
  }
  const bool AlreadyMoved = FMovedOnByDigit;
  StartAfresh();
  if (!IsSeparatorKey(Text)) {
    QDateEdit::keyPressEvent(Event);
    return;
  }
  // The edit has already moved on, so the separator is swallowed rather than moving a second part.
  if (AlreadyMoved) {
    Event->accept();
    return;
  }
  // "/" and "." move on as the format's own "-" does.
  QKeyEvent Dash(Event->type(), Qt::Key_Minus, Event->modifiers(), QStringLiteral("-"));
  QDateEdit::keyPressEvent(&Dash);
  Event->setAccepted(Dash.isAccepted());
}

void TDatePicker::focusInEvent(QFocusEvent* Event) {
  StartAfresh();
  QDateEdit::focusInEvent(Event);
}

bool TDatePicker::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == lineEdit() && Event->type() == QEvent::MouseButtonPress) StartAfresh();
  return QDateEdit::eventFilter(Watched, Event);
}

#include "moc_DatePicker.cpp"
