// The collapsible title panel: heights of the animation, toggling, events,
// children, painting of the title bar.

#include <QtTest>

#include <QCheckBox>
#include <QPainter>
#include <QLineEdit>
#include <QVBoxLayout>

#include "controls/ZelkWinPanel.h"

namespace {

// Records what a panel reports through its two callbacks: status events in order, and every height
// a resize passes through.
struct TEventLog {
  QList<TPanelStatus> Events;
  QList<int> Heights;  // every height the panel passed through

  void Attach(TZelkWinPanel& Panel) {
    // Both callbacks capture the log by pointer, so the log has to outlive any callback the panel
    // makes.
    Panel.OnPanelOpenedClosed = [this](TZelkWinPanel*, TPanelStatus Status) { Events << Status; };
    // The height is read when the callback runs, which records every intermediate step of an
    // animation.
    Panel.OnResize = [this](QWidget* Sender) { Heights << Sender->height(); };
  }
};

// A shown window holding one panel, the way the main window's column does.
struct TPanelWindow {
  QWidget Window;
  // Owned by Window through its parent, so it is deleted together with the window.
  TZelkWinPanel* Panel;

  // The stretch below the panel keeps the column from stretching it, so the panel keeps the height
  // it sets itself.
  explicit TPanelWindow(int ContentHeight) {
    auto* Column = new QVBoxLayout(&Window);
    Column->setContentsMargins(0, 0, 0, 0);
    Panel = new TZelkWinPanel(&Window);
    Panel->SetCaption(QStringLiteral("搜索选项"));
    Panel->SetContentColor(QColor(236, 233, 216));
    Panel->SetContentHeight(ContentHeight);
    Column->addWidget(Panel);
    Column->addStretch();
    // 400 pixels leaves room for the 245-pixel open height of the 225 case.
    Window.resize(240, 400);
  }

  bool Show() {
    Window.show();
    return QTest::qWaitForWindowExposed(&Window);
  }
};

// Column 30 at half the title height lands on the title bar, well left of the chevron near the
// right edge.
QPoint OnTitle(const TZelkWinPanel& Panel) { return QPoint(30, Panel.TitleHeight() / 2); }

}  // namespace

class TestWinPanel : public QObject {
  Q_OBJECT

private slots:
  void animationHeights_data() {
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("heights");
    // Title 20 plus content 225 opens to 245. Closing steps down by 44, 39, 34, 29 and 24, then by
    // 22, a tenth of 225; the list leaves out both the start and the final 21.
    QTest::newRow("close 225") << 225 << 245 << int(dtClosed) << QList<int>{201, 162, 128, 99, 75, 53, 31};
    QTest::newRow("open 225") << 225 << 21 << int(dtOpened) << QList<int>{65, 104, 138, 167, 191, 213};
    // For content 80 the steps are 16, 11 and then a steady 8, a tenth of 80.
    QTest::newRow("close 80") << 80 << 100 << int(dtClosed) << QList<int>{84, 73, 65, 57, 49, 41, 33, 25};
    // The open list stops at 80; the final open height of 100 is not part of it.
    QTest::newRow("open 80") << 80 << 21 << int(dtOpened) << QList<int>{37, 48, 56, 64, 72, 80};
  }

  void animationHeights() {
    QFETCH(int, content);
    QFETCH(int, start);
    QFETCH(int, target);
    QFETCH(QList<int>, heights);
    // AnimationHeights is static and takes the title height as an argument, so no widget is
    // needed.
    const std::vector<int> Got = TZelkWinPanel::AnimationHeights(20, content, start, TPanelStatus(target));
    QCOMPARE(QList<int>(Got.begin(), Got.end()), heights);
  }

  // Contents under ten pixels give a step of zero by the tenth rule; every
  // animation must still end, also from odd start heights.
  void everyAnimationEnds_data() {
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("start");
    QTest::newRow("content 0") << 20 << 0 << 20;
    QTest::newRow("content 5") << 20 << 5 << 25;
    QTest::newRow("content 9") << 20 << 9 << 21;
    QTest::newRow("huge") << 20 << 100000 << 100020;
    QTest::newRow("start below title") << 20 << 50 << 3;
    QTest::newRow("title 0") << 0 << 3 << 0;
  }

  void everyAnimationEnds() {
    QFETCH(int, title);
    QFETCH(int, content);
    QFETCH(int, start);
    for (const TPanelStatus Target : {dtOpened, dtClosed}) {
      const std::vector<int> Heights = TZelkWinPanel::AnimationHeights(title, content, start, Target);
      QVERIFY(!Heights.empty());
      // Capping the length at max(content, start) + 2 fails any run whose zero step would never
      // end.
      QVERIFY(Heights.size() <= std::size_t(std::max(content, start) + 2));
      // No step may go below zero, even for a title of 0 or a start below the title.
      for (const int Height : Heights) QVERIFY(Height >= 0);
    }
  }

  void negativeContentHeightCountsAsZero() {
    TZelkWinPanel Panel;
    Panel.SetContentHeight(-50);
    QCOMPARE(Panel.ContentHeight(), 0);
    // With zero content the open panel is just the title bar.
    QCOMPARE(Panel.height(), Panel.TitleHeight());
  }

  void animatedToggleShowsTheWorkedHeightsAndOneEvent() {
    TPanelWindow Host(225);
    QVERIFY(Host.Show());
    TZelkWinPanel& Panel = *Host.Panel;
    Panel.SetAnimateEffect(true);
    TEventLog Log;
    Log.Attach(Panel);

    QTest::mouseClick(&Panel, Qt::LeftButton, {}, OnTitle(Panel));
    // The animation is still running right after the click, and the retrying check waits for it to
    // finish.
    QVERIFY(Panel.Animating());
    QTRY_VERIFY(!Panel.Animating());
    // The worked close heights are followed by the final 21, with exactly one event at the end.
    QCOMPARE(Log.Heights, (QList<int>{201, 162, 128, 99, 75, 53, 31, 21}));
    QCOMPARE(Log.Events, QList<TPanelStatus>{dtClosed});
    QCOMPARE(Panel.PanelStatus(), dtClosed);

    Log.Heights.clear();
    // The 1000 ms delay keeps this click from counting as a double click with the previous one.
    QTest::mouseClick(&Panel, Qt::LeftButton, {}, OnTitle(Panel), 1000);
    QTRY_VERIFY(!Panel.Animating());
    // The open heights end at 245, title 20 plus content 225.
    QCOMPARE(Log.Heights, (QList<int>{65, 104, 138, 167, 191, 213, 245}));
    QCOMPARE(Log.Events, (QList<TPanelStatus>{dtClosed, dtOpened}));
    QCOMPARE(Panel.height(), 245);
  }

  void clicksDuringAnAnimationAreSwallowed() {
    TPanelWindow Host(80);
    QVERIFY(Host.Show());
    TZelkWinPanel& Panel = *Host.Panel;
    Panel.SetAnimateEffect(true);
    // A 40 ms step delay stretches the animation so the following click and Space arrive while it
    // is running.
    Panel.SetScrollDelay(40);
    TEventLog Log;
    Log.Attach(Panel);

    QTest::mouseClick(&Panel, Qt::LeftButton, {}, OnTitle(Panel));
    QVERIFY(Panel.Animating());
    QTest::mouseClick(&Panel, Qt::LeftButton, {}, OnTitle(Panel), 1000);
    QTest::keyClick(&Panel, Qt::Key_Space);
    QTRY_VERIFY(!Panel.Animating());
    // Only the first toggle produces an event; the panel finishes closed at 21.
    QCOMPARE(Log.Events, QList<TPanelStatus>{dtClosed});
    QCOMPARE(Panel.height(), 21);
  }

  void togglesWithoutAnimationInOneStep_data() {
    QTest::addColumn<int>("key");  // 0: a click on the title
    QTest::newRow("click") << 0;
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("enter") << int(Qt::Key_Enter);
  }

  void togglesWithoutAnimationInOneStep() {
    QFETCH(int, key);
    TPanelWindow Host(80);
    QVERIFY(Host.Show());
    TZelkWinPanel& Panel = *Host.Panel;
    TEventLog Log;
    Log.Attach(Panel);
    const auto Toggle = [&] {
      if (key == 0)
        QTest::mouseClick(&Panel, Qt::LeftButton, {}, OnTitle(Panel), 1000);
      else
        QTest::keyClick(&Panel, Qt::Key(key));
    };

    Toggle();
    // Without animation a toggle goes straight to the end height: 21 closed, then 100, which is
    // title 20 plus content 80.
    QCOMPARE(Log.Heights, QList<int>{21});
    QCOMPARE(Log.Events, QList<TPanelStatus>{dtClosed});
    Toggle();
    QCOMPARE(Log.Heights, (QList<int>{21, 100}));
    QCOMPARE(Log.Events, (QList<TPanelStatus>{dtClosed, dtOpened}));
    QCOMPARE(Panel.PanelStatus(), dtOpened);
  }

  // Return in a field of the panel is the field's: a key that the field
  // passes on to its parent must not fold the panel.
  void keyPassedOnByChildDoesNotFold() {
    TPanelWindow Host(80);
    // Row 30 lies below the 20-pixel title, inside the panel's content.
    auto* Field = new QLineEdit(Host.Panel);
    Field->setGeometry(9, 30, 100, 24);
    QVERIFY(Host.Show());
    Host.Window.activateWindow();
    Field->setFocus();
    QTRY_VERIFY(Field->hasFocus());
    TEventLog Log;
    Log.Attach(*Host.Panel);
    // Each key is sent to the focused field; none of them may reach the panel's toggle.
    for (Qt::Key Key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) QTest::keyClick(Field, Key);
    QVERIFY(Log.Events.isEmpty());
    QCOMPARE(Host.Panel->PanelStatus(), dtOpened);
  }

  // A title click decides by the height the user sees, not by PanelStatus.
  void geometryRule_data() {
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("event");
    QTest::newRow("4 above the title opens") << 4 << int(dtOpened);
    QTest::newRow("5 above the title closes") << 5 << int(dtClosed);
  }

  void geometryRule() {
    QFETCH(int, content);
    QFETCH(int, event);
    TZelkWinPanel Panel;
    // A standalone panel is opened to title plus content, so the click sees a height 4 or 5 pixels
    // above the title.
    Panel.SetContentHeight(content);
    QCOMPARE(Panel.PanelStatus(), dtOpened);
    TEventLog Log;
    Log.Attach(Panel);
    QTest::mouseClick(&Panel, Qt::LeftButton, {}, OnTitle(Panel));
    // At 4 pixels above the title the click is taken as a click on a closed panel and opens it;
    // from 5 pixels the panel closes.
    QCOMPARE(Log.Events, QList<TPanelStatus>{TPanelStatus(event)});
  }

  void clickOnContentFocusesButNeverToggles() {
    TPanelWindow Host(80);
    QVERIFY(Host.Show());
    TZelkWinPanel& Panel = *Host.Panel;
    TEventLog Log;
    Log.Attach(Panel);
    // (30, 50) is in the content, and y = TitleHeight is the first row below the title, so neither
    // click is on the title bar.
    QTest::mouseClick(&Panel, Qt::LeftButton, {}, QPoint(30, 50));
    QTest::mouseClick(&Panel, Qt::LeftButton, {}, QPoint(30, Panel.TitleHeight()), 1000);
    QVERIFY(Log.Events.isEmpty());
    QCOMPARE(Panel.height(), 100);
    // A content click still gives the panel focus, which the frame check below relies on.
    QTRY_VERIFY(Panel.hasFocus());
    // The focus frame: every other pixel of the title's edge inverted.
    const QImage Shot = Panel.grab().toImage();
    const QRgb Frame = QColor(236, 233, 216).rgb();
    const QRgb Dots = QColor(255 - 236, 255 - 233, 255 - 216).rgb();
    // Neighbouring pixels alternate between the frame colour and its inverse; comparing sets
    // leaves open which of the two pixels carries the dot.
    QCOMPARE(QSet<QRgb>({Shot.pixel(40, 0), Shot.pixel(41, 0)}), QSet<QRgb>({Frame, Dots}));
    QCOMPARE(QSet<QRgb>({Shot.pixel(0, 10), Shot.pixel(0, 11)}), QSet<QRgb>({Frame, Dots}));
  }

  // A closed panel shows one row of its frame under the title bar.
  void closedPanelShowsOneRowOfItsFrame() {
    TZelkWinPanel Panel;
    // Closing is expected to set the height to 21 regardless of the 10 set here.
    Panel.resize(120, 10);
    Panel.SetContentHeight(80);
    Panel.SetContentColor(Qt::white);
    Panel.SetAroundBorderColor(Qt::blue);
    Panel.SetPanelStatus(dtClosed);
    const QImage Shot = Panel.grab().toImage();
    QCOMPARE(Shot.height(), 21);
    // Row 20, the last row of the closed panel, carries the border colour at the left, middle and
    // right.
    for (const int X : {0, 60, 119}) QCOMPARE(Shot.pixel(X, 20), QColor(Qt::blue).rgb());
  }

  void writingTheSameStatusDoesNothing() {
    TZelkWinPanel Panel;
    Panel.SetContentHeight(80);
    TEventLog Log;
    Log.Attach(Panel);
    // Writing the status it already has fires no event and no resize.
    Panel.SetPanelStatus(dtOpened);
    QVERIFY(Log.Events.isEmpty());
    QVERIFY(Log.Heights.isEmpty());
    Panel.SetPanelStatus(dtClosed);
    // A second close is a no-op, so only one event is logged.
    Panel.SetPanelStatus(dtClosed);
    QCOMPARE(Log.Events, QList<TPanelStatus>{dtClosed});
    QCOMPARE(Panel.height(), 21);
  }

  // Writing PanelStatus during an animation first finishes it: each change
  // still ends in its own event.
  void writingStatusDuringAnAnimationFinishesIt() {
    TZelkWinPanel Panel;
    Panel.SetContentHeight(225);
    // The animation runs on the event loop even though the panel is never shown, and QTRY lets it
    // proceed.
    Panel.SetAnimateEffect(true);
    TEventLog Log;
    Log.Attach(Panel);
    Panel.SetPanelStatus(dtClosed);
    QVERIFY(Panel.Animating());
    // The close is finished first, so its event is logged before the open's.
    Panel.SetPanelStatus(dtOpened);
    QTRY_VERIFY(!Panel.Animating());
    QCOMPARE(Log.Events, (QList<TPanelStatus>{dtClosed, dtOpened}));
    QCOMPARE(Panel.height(), 245);
  }

  // Writing ContentHeight shows the open height in any state; the next
  // title click then closes the panel.
  void writingContentHeightKeepsTheState() {
    TZelkWinPanel Panel;
    auto* Child = new QCheckBox(&Panel);
    Panel.SetContentHeight(80);
    Panel.SetPanelStatus(dtClosed);
    QVERIFY(Child->isHidden());
    // Content 116 plus title 20 gives 136; the status stays closed while the child is shown again.
    Panel.SetContentHeight(116);
    QCOMPARE(Panel.height(), 136);
    QCOMPARE(Panel.PanelStatus(), dtClosed);
    QVERIFY(!Child->isHidden());
    TEventLog Log;
    Log.Attach(Panel);
    // The click goes by the visible open height and closes the panel, even though the status
    // already says closed.
    QTest::mouseClick(&Panel, Qt::LeftButton, {}, OnTitle(Panel));
    QCOMPARE(Log.Events, QList<TPanelStatus>{dtClosed});
    QCOMPARE(Panel.height(), 21);
  }

  void smallContentHeightIsRaisedWhenFirstShown() {
    QWidget Window;
    auto* Panel = new TZelkWinPanel(&Window);
    Panel->SetContentHeight(10);
    // The height is title 20 plus content 10.
    QCOMPARE(Panel->height(), 30);
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));
    // On first show the content height is raised to 40 while the widget's height stays at 30.
    QCOMPARE(Panel->ContentHeight(), 40);
    QCOMPARE(Panel->height(), 30);
    Panel->SetContentHeight(10);  // later writes are kept
    QCOMPARE(Panel->ContentHeight(), 10);
  }

  // Closed, the children are hidden so that Tab cannot reach them; opening
  // gives each the visibility it had.
  void childrenOfAClosedPanelAreHidden() {
    TPanelWindow Host(80);
    auto* Shown = new QCheckBox(QStringLiteral("shown"), Host.Panel);
    Shown->move(9, 30);
    auto* Hidden = new QCheckBox(QStringLiteral("hidden"), Host.Panel);
    Hidden->move(9, 50);
    Hidden->hide();
    QVERIFY(Host.Show());
    QList<bool> VisibleAtEvent;
    // Records whether the shown child is visible at the moment each event fires; assigned after
    // showing, so only the two status changes are logged.
    Host.Panel->OnPanelOpenedClosed = [&](TZelkWinPanel*, TPanelStatus) { VisibleAtEvent << Shown->isVisible(); };

    Host.Panel->SetPanelStatus(dtClosed);
    QVERIFY(Shown->isHidden());
    Host.Panel->SetPanelStatus(dtOpened);
    QVERIFY(Shown->isVisible());
    QVERIFY(Hidden->isHidden());
    // Both entries are false: on closing the children are already hidden, and on opening the event
    // fires before they are shown again.
    QCOMPARE(VisibleAtEvent, (QList<bool>{false, false}));
  }

  // The title picture's bottom-left colour is transparent: the parent shows
  // through its corners. The chevron sits at Width - 24.
  void titleBarPainting() {
    QWidget Window;
    Window.setAutoFillBackground(true);
    QPalette Palette = Window.palette();
    Palette.setColor(QPalette::Window, Qt::red);
    Window.setPalette(Palette);
    auto* Panel = new TZelkWinPanel(&Window);
    Panel->setGeometry(10, 10, 200, 100);
    Panel->SetContentHeight(80);
    Panel->SetTitleColor(Qt::green);
    QImage Picture(185, 26, QImage::Format_RGB32);
    Picture.fill(QColor(5, 76, 184));
    // Top-left and bottom-left share one colour; the bottom-left pixel decides the transparent
    // colour, so both corners let the parent through.
    Picture.setPixelColor(0, 0, QColor(255, 0, 255));
    Picture.setPixelColor(0, 25, QColor(255, 0, 255));
    Panel->SetTitleImageOpened(QPixmap::fromImage(Picture));
    Window.resize(220, 120);

    const QImage Shot = Window.grab().toImage();
    // The panel's top-left corner sits at (10, 10) in the window, where the red parent shows.
    QCOMPARE(Shot.pixelColor(10, 10), QColor(Qt::red));               // transparent corner
    QCOMPARE(Shot.pixelColor(10 + 100, 10 + 3), QColor(5, 76, 184));  // picture, not the title colour
    // The chevron button: its rim lies within the columns Width - 24 .. Width - 7.
    const QImage PanelShot = Panel->grab().toImage();
    // Column 176 (200 - 24) is the chevron's left column, and its corner shows the title picture
    // through.
    QCOMPARE(PanelShot.pixelColor(200 - 24, 1), QColor(5, 76, 184));      // magenta corner of the icon is transparent
    // Row 10 of the same column is the chevron's rim colour.
    QCOMPARE(PanelShot.pixelColor(200 - 24, 10), QColor(122, 146, 186));  // the rim
    QVERIFY(PanelShot.pixelColor(200 - 15, 10) != QColor(5, 76, 184));
    // Column 195 is right of the chevron, so the title picture shows there.
    QCOMPARE(PanelShot.pixelColor(200 - 5, 10), QColor(5, 76, 184));

    Panel->SetTitleImageOpened(QPixmap());
    // Without a picture the title bar is filled with the title colour.
    QCOMPARE(Panel->grab().toImage().pixelColor(100, 3), QColor(Qt::green));
  }
};

QTEST_MAIN(TestWinPanel)
#include "tst_ZelkWinPanel.moc"
