#include "DatePicker.h"

#include <QKeyEvent>

namespace {

bool IsSeparatorKey(const QString& Text) {
  return Text.size() == 1 && (Text[0] == u'-' || Text[0] == u'/' || Text[0] == u'.');
}

}  // namespace

TDatePicker::TDatePicker(QWidget* Parent) : QDateEdit(Parent) {
  setCalendarPopup(true);
  setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
}

void TDatePicker::keyPressEvent(QKeyEvent* Event) {
  const QString Text = Event->text();
  if (IsSeparatorKey(Text)) {
    const bool AlreadyMoved = FMovedOnByDigit;
    FMovedOnByDigit = false;
    if (AlreadyMoved) {
      Event->accept();
      return;
    }
    // "/" and "." move on as the format's own "-" does.
    if (Text[0] != u'-') {
      QKeyEvent Dash(Event->type(), Qt::Key_Minus, Event->modifiers(), QStringLiteral("-"));
      QDateEdit::keyPressEvent(&Dash);
      Event->setAccepted(Dash.isAccepted());
      return;
    }
    QDateEdit::keyPressEvent(Event);
    return;
  }
  const Section Before = currentSection();
  QDateEdit::keyPressEvent(Event);
  FMovedOnByDigit = Text.size() == 1 && Text[0].isDigit() && currentSection() != Before;
}

void TDatePicker::focusInEvent(QFocusEvent* Event) {
  FMovedOnByDigit = false;
  QDateEdit::focusInEvent(Event);
}
