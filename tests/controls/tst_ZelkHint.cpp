// Balloon hints: one balloon at a time, its heading and icon, which widget it
// belongs to, when it goes away.

#include <QtTest>

#include <QLabel>
#include <QLineEdit>

#include "controls/ZelkBalloon.h"
#include "controls/ZelkHint.h"

namespace {

// Asks Widget for its hint the way Qt does when the pointer rests on it.
void RequestHint(QWidget* Widget) {
  // The centre of the widget guarantees the point lies inside it.
  const QPoint Local(Widget->width() / 2, Widget->height() / 2);
  QHelpEvent Event(QEvent::ToolTip, Local, Widget->mapToGlobal(Local));
  // sendEvent delivers the request synchronously, so any balloon already exists when RequestHint
  // returns.
  QApplication::sendEvent(Widget, &Event);
}

// Balloons are top-level windows, so they are found among the application's top-level widgets
// rather than the test window's children.
int VisibleBalloons() {
  int Count = 0;
  for (QWidget* Widget : QApplication::topLevelWidgets())
    Count += qobject_cast<TZelkBalloon*>(Widget) && Widget->isVisible() ? 1 : 0;
  return Count;
}

}  // namespace

class TestHint : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    // The balloon heading is expected to match this display name.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("ZelkZarvo文件搜索 V2.32"));
    InstallBalloonHints();
    InstallBalloonHints();  // a second call adds nothing
  }

  void init() {
    // Each test gets a fresh window, so no balloon can still point at a widget from an earlier
    // test.
    FWindow = std::make_unique<QWidget>();
    FWindow->resize(300, 200);
    FMask = new QLineEdit(FWindow.get());
    FMask->setGeometry(10, 10, 200, 25);
    FMask->setToolTip(QStringLiteral("在此输入要搜索的文件或文件夹名,可以包括*和?"));
    FPaths = new QLineEdit(FWindow.get());
    FPaths->setGeometry(10, 50, 200, 25);
    FPaths->setToolTip(QStringLiteral("搜索范围 & 路径"));
    FWindow->show();
    // Hints are requested only once the fields are on screen, so mapToGlobal gives real screen
    // positions.
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
  }

  void cleanup() {
    // The balloon is hidden before its target widgets are destroyed, and the comparison retries
    // because removal can take a pass of the event loop.
    HideBalloonHint();
    FWindow.reset();
    QTRY_COMPARE(VisibleBalloons(), 0);
  }

  void balloonHasTitleHeadingInfoIconAndPlainText() {
    RequestHint(FPaths);
    TZelkBalloon* Balloon = BalloonWindow();
    QVERIFY(Balloon);
    // The target is the widget whose tooltip was read, here the second field.
    QCOMPARE(Balloon->Target(), FPaths);
    QCOMPARE(Balloon->Heading(), QStringLiteral("ZelkZarvo文件搜索 V2.32"));
    QCOMPARE(Balloon->Icon(), biInfo);
    // The "&" comes through unchanged, so the hint text is used as given.
    QCOMPARE(Balloon->Text(), QStringLiteral("搜索范围 & 路径"));
    QVERIFY(Balloon->isVisible());
    QVERIFY(Balloon->width() > 0 && Balloon->height() > 0);
  }

  void oneBalloonAtATime() {
    RequestHint(FMask);
    // QPointer turns null once the balloon object is destroyed, which lets the check below tell
    // deletion apart from hiding.
    QPointer<TZelkBalloon> First = BalloonWindow();
    QVERIFY(First);
    RequestHint(FPaths);
    QVERIFY(BalloonWindow());
    QCOMPARE(BalloonWindow()->Target(), FPaths);
    QCOMPARE(VisibleBalloons(), 1);
    QTRY_VERIFY(!First);  // the replaced balloon is gone, not only hidden
    RequestHint(FMask);
    // Asking twice for the same widget still leaves exactly one balloon.
    RequestHint(FMask);
    QCOMPARE(VisibleBalloons(), 1);
  }

  // A widget without a hint of its own passes the request to its parent.
  void hintOfAChildWithoutOneIsItsParents() {
    auto* Group = new QWidget(FWindow.get());
    Group->setGeometry(10, 100, 200, 60);
    Group->setToolTip(QStringLiteral("选项"));
    // The label has no tooltip, so its request has to be answered by the group that contains it.
    auto* Caption = new QLabel(QStringLiteral("大小"), Group);
    Caption->show();
    Group->show();
    RequestHint(Caption);
    QVERIFY(BalloonWindow());
    QCOMPARE(BalloonWindow()->Target(), Group);
    QCOMPARE(BalloonWindow()->Text(), QStringLiteral("选项"));
  }

  void noBalloonWithoutAHint() {
    // With an empty tooltip the field has no hint, and the test expects no balloon at all.
    FMask->setToolTip(QString());
    RequestHint(FMask);
    QVERIFY(!BalloonWindow());
  }

  void balloonGoesWhenThePointerLeavesOrAKeyIsPressed() {
    RequestHint(FMask);
    QVERIFY(BalloonWindow());
    QEvent Leave(QEvent::Leave);
    // A Leave event alone, sent straight to the field, removes the balloon with no waiting.
    QApplication::sendEvent(FMask, &Leave);
    QVERIFY(!BalloonWindow());

    RequestHint(FMask);
    QVERIFY(BalloonWindow());
    // A key press on a different widget also removes the balloon.
    QTest::keyClick(FPaths, Qt::Key_A);
    QVERIFY(!BalloonWindow());
  }

  void balloonGoesWithItsWidget() {
    RequestHint(FPaths);
    QPointer<TZelkBalloon> Balloon = BalloonWindow();
    QVERIFY(Balloon);
    // Deleting the target destroys its balloon at once, so both checks pass without waiting.
    delete FPaths;
    QVERIFY(!Balloon);
    QVERIFY(!BalloonWindow());
  }

private:
  // Owning the window through unique_ptr lets cleanup delete it and, with it, both fields, which
  // are held here only as raw pointers.
  std::unique_ptr<QWidget> FWindow;
  QLineEdit* FMask = nullptr;
  QLineEdit* FPaths = nullptr;
};

QTEST_MAIN(TestHint)
#include "tst_ZelkHint.moc"
