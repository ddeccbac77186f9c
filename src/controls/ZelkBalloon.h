#pragma once

// TZelkBalloon: the balloon window of the application's hints (ZelkHint.h says
// how it is used). A frameless tool-tip window shaped as a rounded box with a
// pointer towards its anchor; it draws its icon, heading and text itself and
// never takes input. It belongs to its target widget (it is deleted with it)
// and closes itself when the pointer leaves the target, on any click, key or
// wheel, when the target hides, and after a while.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "controls/ZelkHint.h"

class TZelkBalloon : public QWidget {
  Q_OBJECT

public:
  TZelkBalloon(QWidget* Target, TBalloonIcon Icon, const QString& Heading, const QString& Text);
  ~TZelkBalloon() override;

  QWidget* Target() const { return FTarget; }
  TBalloonIcon Icon() const { return FIcon; }
  QString Heading() const { return FHeading; }
  QString Text() const { return FText; }

  // Places the balloon so that its pointer touches Anchor (global
  // coordinates; below the mouse pointer when AtMousePointer), inside the
  // screen, and shows it.
  void ShowAt(const QPoint& Anchor, bool AtMousePointer);
  // Hides the balloon and deletes it later.
  void Close();

protected:
  void paintEvent(QPaintEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void LayOut();

  QPointer<QWidget> FTarget;
  TBalloonIcon FIcon;
  QString FHeading;
  QString FText;
  QTimer FAutoHide;
  bool FTailOnTop = true;  // the pointer on the top edge: the balloon lies below its anchor
  int FTailX = 0;          // x of the pointer's tip, in balloon coordinates
  QSize FBoxSize;          // the rounded box without the pointer
  QRect FIconRect, FHeadingRect, FTextRect;
};
