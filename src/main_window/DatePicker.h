#pragma once
// TDatePicker: the date fields of the 时间 group. A QDateEdit showing
// "yyyy-MM-dd" with a calendar, that takes an ISO date typed the way it reads:
// "2023-12-31" gives 2023-12-31. (A plain QDateEdit moves on to the next part
// by itself once a part is full, and then the typed "-" moves on once more,
// so the month's digits land in the day.) A separator typed right after a
// part was completed by its digits is therefore taken as already done;
// "-", "/" and "." all count as separators. The picker keeps no time of day.

#include <QDateEdit>

class TDatePicker final : public QDateEdit {
  Q_OBJECT
public:
  explicit TDatePicker(QWidget* Parent = nullptr);

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;

private:
  // The last key was a digit that completed a part and moved to the next.
  bool FMovedOnByDigit = false;
};
