#pragma once
// A pair of small arrow buttons tied to a number edit: each click (or the Up
// and Down keys in the edit) steps the edit's number by one within
// [Min, Max]. A text that is not a number steps from Min.

#include <QWidget>

class QLineEdit;
class QToolButton;

class TUpDownControl final : public QWidget {
  Q_OBJECT
public:
  TUpDownControl(QLineEdit* Associate, int Min, int Max, QWidget* Parent);

  int Min() const { return FMin; }
  int Max() const { return FMax; }
  // Steps the edit's number by Delta and clamps it.
  void Step(int Delta);

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  QLineEdit* FAssociate;
  int FMin;
  int FMax;
  QToolButton* FUp;
  QToolButton* FDown;
};
