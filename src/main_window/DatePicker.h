#pragma once
// TDatePicker: the date fields of the 时间 group. A QDateEdit showing
// "yyyy-MM-dd" with a calendar, that takes a date typed the way it reads,
// wherever the click put the cursor: "2023-12-31", "2023/12/31" and
// "20231231" all give 2023-12-31.
//
// A plain QDateEdit inserts a digit at the cursor, so typing into a part that
// is already full (the year after a click into it) is refused; and once a part
// is full it moves on by itself, after which a typed "-" moves on once more, so
// the month's digits land in the day. Here the first digit typed into a part
// replaces the whole part, the following ones extend it, and a separator typed
// right after a part was completed by its digits is taken as already done.
// "-", "/" and "." all count as separators. The picker keeps no time of day.

#include <QDateEdit>

class TDatePicker final : public QDateEdit {
  Q_OBJECT
public:
  explicit TDatePicker(QWidget* Parent = nullptr);

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  // A click into the text (the line edit's, not the picker's) starts afresh.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void StartAfresh();

  // Digits typed into the current part so far extend it.
  bool FTypingInPart = false;
  // The last key was a digit that completed a part and moved to the next.
  bool FMovedOnByDigit = false;
};
