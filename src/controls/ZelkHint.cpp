#include "controls/ZelkHint.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QWidget>

#include "controls/ZelkBalloon.h"

namespace {

// The one balloon of the application.
QPointer<TZelkBalloon>& CurrentBalloon() {
  static QPointer<TZelkBalloon> Balloon;
  return Balloon;
}

// Turns the tool-tip requests of every widget into balloons. A widget without
// a tool tip lets the request go on to its parent, as Qt does.
class THintWin : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::ToolTip || !Watched->isWidgetType()) return false;
    auto* Widget = static_cast<QWidget*>(Watched);
    const QString Text = Widget->toolTip();
    if (Text.isEmpty()) return false;
    ShowBalloonHint(Widget, biInfo, QGuiApplication::applicationDisplayName(), Text);
    return true;
  }
};

}  // namespace

void InstallBalloonHints() {
  static QPointer<THintWin> Installed;
  if (Installed || !qApp) return;
  Installed = new THintWin(qApp);
  qApp->installEventFilter(Installed);
}

void ShowBalloonHint(QWidget* Target, TBalloonIcon Icon, const QString& Heading, const QString& Text) {
  HideBalloonHint();
  if (!Target || Text.isEmpty()) return;
  // At the pointer when it rests on the target, else under the target's
  // middle.
  const QPoint Pointer = QCursor::pos();
  const bool OnTarget = Target->rect().contains(Target->mapFromGlobal(Pointer));
  const QPoint Anchor = OnTarget ? Pointer : Target->mapToGlobal(QPoint(Target->width() / 2, Target->height()));
  auto* Balloon = new TZelkBalloon(Target, Icon, Heading, Text);
  CurrentBalloon() = Balloon;
  Balloon->ShowAt(Anchor, OnTarget);
}

void HideBalloonHint() {
  if (TZelkBalloon* Balloon = CurrentBalloon()) {
    CurrentBalloon() = nullptr;
    Balloon->Close();
  }
}

TZelkBalloon* BalloonWindow() {
  TZelkBalloon* Balloon = CurrentBalloon();
  return Balloon && Balloon->isVisible() ? Balloon : nullptr;
}
