// The hyperlink label: auto-size, clicks and keys, the ad view, transparency.

#include <QToolTip>
#include <QtTest>

#include "controls/ZelkBalloon.h"
#include "controls/ZelkHint.h"
#include "controls/ZelkLinkLabel.h"
#include "weblink/ZelkWebUtils.h"

namespace {

QSize TextExtent(const QFont& Font, const QString& Text) {
  // Qt::TextShowMnemonic measures the text the way an accelerator caption is drawn, and auto-size
  // is expected to equal this extent plus 4 by 2.
  return QFontMetrics(Font).size(Qt::TextShowMnemonic | Qt::TextExpandTabs, Text);
}

QPixmap SolidBitmap(int Width, int Height) {
  QPixmap Bitmap(Width, Height);
  // Only the bitmap's size matters to the tests; the fill colour just makes it a solid image.
  Bitmap.fill(Qt::darkGreen);
  return Bitmap;
}

}  // namespace

class TestLinkLabel : public QObject {
  Q_OBJECT

private slots:
  void init() {
    FOpened.clear();
    FWindow = std::make_unique<QWidget>();
    FWindow->resize(400, 100);
    FLabel = new TZelkLinkLabel(FWindow.get());
    // The recorder replaces the real opener and reports success, so no browser starts and every
    // URL the label tries to open can be checked.
    FLabel->SetUrlOpener([this](const QUrl& Url) {
      FOpened << Url;
      return true;
    });
    // The starting spot (100, 20) lets the auto-size tests check that the top-left corner does not
    // move.
    FLabel->setGeometry(100, 20, 50, 20);
    FLabel->SetCaption(QStringLiteral("欢迎访问Zelk工作室"));
    FLabel->SetLinkUrl(QStringLiteral("https://zelkstudio.example/"));
    FClicks = 0;
    // Clicks are counted apart from opened URLs because keys and rejected links fire OnClick
    // without opening anything.
    FLabel->OnClick = [this](QObject*) { ++FClicks; };
  }

  void cleanup() { FWindow.reset(); }

  void autoSizeWithoutBitmap_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("measured");  // what the platform measures
    QTest::newRow("Chinese") << QStringLiteral("欢迎访问Zelk工作室") << QStringLiteral("欢迎访问Zelk工作室");
    QTest::newRow("accelerator") << QStringLiteral("软件主页(&M)") << QStringLiteral("软件主页(&M)");
    // A lone "&" is expected to take the width the platform gives "& ".
    QTest::newRow("lone ampersand") << QStringLiteral("&") << QStringLiteral("& ");
    QTest::newRow("two lines") << QStringLiteral("one\ntwo lines") << QStringLiteral("one\ntwo lines");
  }

  void autoSizeWithoutBitmap() {
    QFETCH(QString, caption);
    QFETCH(QString, measured);
    FLabel->SetCaption(caption);
    FLabel->SetAutoSize(true);
    // Auto-size adds 4 pixels of width and 2 of height to the text extent; a 120 by 17 extent
    // gives a 124 by 19 label.
    QCOMPARE(FLabel->size(), TextExtent(FLabel->font(), measured) + QSize(4, 2));
    // With the default alignment, resizing keeps the top-left corner in place.
    QCOMPARE(FLabel->pos(), QPoint(100, 20));
  }

  // With a centred bitmap the width settles at text + bitmap + 11 when it
  // grows into place and + 12 when it shrinks into place; placed at BmpLeft
  // it is text + bitmap + 8 + BmpLeft. A tall bitmap sets the height.
  void autoSizeWithBitmap_data() {
    QTest::addColumn<bool>("autoBmpPos");
    QTest::addColumn<int>("startWidth");
    QTest::addColumn<int>("extraWidth");
    QTest::newRow("centred, growing") << true << 10 << 11;
    QTest::newRow("centred, shrinking") << true << 400 << 12;
    QTest::newRow("at BmpLeft 5") << false << 10 << 8 + 5;
  }

  void autoSizeWithBitmap() {
    QFETCH(bool, autoBmpPos);
    QFETCH(int, startWidth);
    QFETCH(int, extraWidth);
    // A start width of 10 makes the label grow into its final size and 400 makes it shrink, which
    // the data rows expect to settle one pixel apart.
    FLabel->resize(startWidth, 20);
    FLabel->SetAutoBmpPos(autoBmpPos);
    // The bitmap is 30 pixels tall, more than a line of text, so it decides the height.
    FLabel->SetBitmap(SolidBitmap(16, 30));
    FLabel->SetAutoSize(true);
    const QSize Text = TextExtent(FLabel->font(), FLabel->Caption());
    QCOMPARE(FLabel->width(), Text.width() + 16 + extraWidth);
    // The height is the taller of text plus 2 and bitmap plus 2; with this bitmap that is 32.
    QCOMPARE(FLabel->height(), std::max(Text.height() + 2, 30 + 2));
  }

  void rightAlignedLabelGrowsToTheLeft() {
    FLabel->SetAlignment(Qt::AlignRight);
    // Right alignment anchors the right edge, so the label widens to the left when the caption
    // gets longer.
    FLabel->SetAutoSize(true);
    const int Right = FLabel->geometry().right();
    const int Left = FLabel->x();
    FLabel->SetCaption(FLabel->Caption() + QStringLiteral(" — 新版本发布"));
    QCOMPARE(FLabel->geometry().right(), Right);
    QVERIFY(FLabel->x() < Left);

    // With a bitmap too the right edge stays where it is.
    FLabel->SetBitmap(SolidBitmap(16, 16));
    QCOMPARE(FLabel->geometry().right(), Right);
    // A shorter caption shrinks the label from the left, and the right edge still stays put.
    FLabel->SetCaption(QStringLiteral("短"));
    QCOMPARE(FLabel->geometry().right(), Right);
  }

  void maximumWidthLimitsAutoSize() {
    // The maximum width caps auto-size at 40 even though the caption needs more.
    FLabel->setMaximumWidth(40);
    FLabel->SetAutoSize(true);
    QCOMPARE(FLabel->width(), 40);
  }

  void leftClickInsideOpensTheLink() {
    // (5, 5) lies inside the 50 by 20 label, and after the release the pressed state is cleared
    // again.
    QTest::mouseClick(FLabel, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(FOpened, QList<QUrl>{QUrl(QStringLiteral("https://zelkstudio.example/"))});
    QCOMPARE(FClicks, 1);
    QVERIFY(!FLabel->Pressed());
  }

  void pressInsideReleaseOutsideOpensNothing() {
    QTest::mousePress(FLabel, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(FLabel->Pressed());
    // The pointer leaves the label before release, which cancels both the click and the open.
    QTest::mouseMove(FLabel, QPoint(-20, 5));
    QTest::mouseRelease(FLabel, Qt::LeftButton, {}, QPoint(-20, 5));
    QVERIFY(FOpened.isEmpty());
    QCOMPARE(FClicks, 0);
    QVERIFY(!FLabel->Pressed());
  }

  void emptyOrUnsafeLinkOpensNothing() {
    // An empty link and a file URL are both expected to fire OnClick while never reaching the
    // opener, so two clicks are counted and no URL is recorded.
    FLabel->SetLinkUrl(QString());
    QTest::mouseClick(FLabel, Qt::LeftButton, {}, QPoint(5, 5));
    FLabel->SetLinkUrl(QStringLiteral("file:///etc/passwd"));
    // The 1000 ms delay keeps this click from pairing with the first one as a double click.
    QTest::mouseClick(FLabel, Qt::LeftButton, {}, QPoint(5, 5), 1000);
    QVERIFY(FOpened.isEmpty());
    QCOMPARE(FClicks, 2);
  }

  void rightButtonFocusesButDoesNotPress() {
    // Focus only goes to widgets in an active window, so the window is shown and activated first.
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    FWindow->activateWindow();
    QTest::mousePress(FLabel, Qt::RightButton, {}, QPoint(5, 5));
    QVERIFY(!FLabel->Pressed());
    // The focus change can arrive through the event loop, hence the retrying check.
    QTRY_VERIFY(FLabel->hasFocus());
    QTest::mouseRelease(FLabel, Qt::RightButton, {}, QPoint(5, 5));
    QVERIFY(FOpened.isEmpty());
    QCOMPARE(FClicks, 0);
  }

  void enterClicksButOpensNothing() {
    // Return sets the pressed state and fires OnClick on the press itself, before any release.
    QTest::keyPress(FLabel, Qt::Key_Return);
    QVERIFY(FLabel->Pressed());
    QCOMPARE(FClicks, 1);
    QTest::keyRelease(FLabel, Qt::Key_Return);
    QVERIFY(!FLabel->Pressed());
    // Enter behaves like Return, and neither key opens the link.
    QTest::keyClick(FLabel, Qt::Key_Enter);
    QCOMPARE(FClicks, 2);
    QVERIFY(FOpened.isEmpty());
  }

  void pressedColourWinsOverHover() {
    FLabel->SetFontColor(Qt::blue);
    FLabel->SetOverColor(Qt::black);
    FLabel->SetDownColor(Qt::red);
    // The solid glyphs give enough ink for the text colour to appear among the pixels.
    FLabel->SetCaption(QStringLiteral("██████"));
    FLabel->SetAutoSize(true);
    // Collects every distinct colour in a fresh shot, so each state can be checked by membership.
    const auto Colours = [this] {
      const QImage Shot = FLabel->grab().toImage();
      QSet<QRgb> Found;
      for (int Y = 0; Y < Shot.height(); ++Y)
        for (int X = 0; X < Shot.width(); ++X) Found << Shot.pixel(X, Y);
      return Found;
    };
    QVERIFY(Colours().contains(QColor(Qt::blue).rgb()));
    // Sending a QEnterEvent directly sets the hover state without moving the real pointer.
    QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), QPointF(105, 25));
    QApplication::sendEvent(FLabel, &Enter);
    QVERIFY(FLabel->MouseOver());
    QVERIFY(Colours().contains(QColor(Qt::black).rgb()));
    QTest::mousePress(FLabel, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(Colours().contains(QColor(Qt::red).rgb()));
    // While pressed, the down colour replaces the hover colour completely instead of mixing with
    // it.
    QVERIFY(!Colours().contains(QColor(Qt::black).rgb()));
    QTest::mouseRelease(FLabel, Qt::LeftButton, {}, QPoint(5, 5));
  }

  // No background of its own: away from its text the parent shows.
  void parentShowsThrough() {
    FWindow->setAutoFillBackground(true);
    QPalette Palette = FWindow->palette();
    Palette.setColor(QPalette::Window, Qt::yellow);
    FWindow->setPalette(Palette);
    FLabel->SetCaption(QStringLiteral("x"));
    // A one-letter caption in a 200 by 40 label leaves its middle, (150, 20) inside the label,
    // free of text.
    FLabel->setGeometry(100, 20, 200, 40);
    const QImage Shot = FWindow->grab().toImage();
    QCOMPARE(Shot.pixelColor(100 + 150, 20 + 20), QColor(Qt::yellow));
  }

  // Disabled: a highlight copy one pixel right and down under a shadow copy,
  // instead of the state colours.
  void disabledCaptionIsEmbossed() {
    QPalette Palette = FLabel->palette();
    // Light and Dark get distinct pure colours so the two emboss copies can be picked out in the
    // shot.
    Palette.setColor(QPalette::Light, QColor(250, 0, 0));
    Palette.setColor(QPalette::Dark, QColor(0, 0, 250));
    FLabel->setPalette(Palette);
    FLabel->SetFontColor(Qt::green);
    FLabel->SetCaption(QStringLiteral("██"));
    FLabel->SetAutoSize(true);
    FLabel->setEnabled(false);
    const QImage Shot = FLabel->grab().toImage();
    QSet<QRgb> Found;
    for (int Y = 0; Y < Shot.height(); ++Y)
      for (int X = 0; X < Shot.width(); ++X) Found << Shot.pixel(X, Y);
    QVERIFY(Found.contains(qRgb(250, 0, 0)));
    QVERIFY(Found.contains(qRgb(0, 0, 250)));
    // When disabled the font colour is not used at all.
    QVERIFY(!Found.contains(QColor(Qt::green).rgb()));
  }

  void setAdItemShowsOneAd() {
    // The label serves as an ad view with a single item.
    IZelkAdView& View = *FLabel;
    QCOMPARE(View.GetAdItemCount(), 1);
    FLabel->SetAutoSize(true);
    // Both index 3 and index 0 set the one item: caption, link and hint are all replaced.
    View.SetAdItem(3, QStringLiteral("新品推荐"), QStringLiteral("https://zelkstudio.example/ad?id=7"),
                   QStringLiteral("点击查看"), nullptr);
    QCOMPARE(FLabel->Caption(), QStringLiteral("新品推荐"));
    QCOMPARE(FLabel->LinkUrl(), QStringLiteral("https://zelkstudio.example/ad?id=7"));
    QCOMPARE(FLabel->Hint(), QStringLiteral("点击查看"));
    // The hint also becomes the widget's tooltip.
    QCOMPARE(FLabel->toolTip(), QStringLiteral("点击查看"));
    // With auto-size on, the label refits to the ad's caption.
    QCOMPARE(FLabel->size(), TextExtent(FLabel->font(), QStringLiteral("新品推荐")) + QSize(4, 2));
    View.SetAdItem(0, QStringLiteral("第二条"), QString(), QString(), nullptr);
    QCOMPARE(FLabel->Caption(), QStringLiteral("第二条"));
    // An empty URL clears the link as well.
    QCOMPARE(FLabel->LinkUrl(), QString());
  }

  // An ad's hint comes from the network: it is shown as the plain text it
  // is, whether or not balloon hints are installed, and a balloon with an
  // old hint goes away when the next ad arrives.
  void hintIsPlainTextAndNeverStale() {
    // The markup has to come back character for character as the balloon text.
    const QString Markup = QStringLiteral("<img src=\"file:///etc/passwd\"><b>bold</b>");
    FLabel->SetHint(Markup);
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    const QPoint Local(5, 5);
    QHelpEvent Help(QEvent::ToolTip, Local, FLabel->mapToGlobal(Local));
    // A true result shows the label handled the tooltip request itself.
    QVERIFY(QCoreApplication::sendEvent(FLabel, &Help));
    TZelkBalloon* Balloon = BalloonWindow();
    QVERIFY(Balloon);
    QCOMPARE(Balloon->Target(), FLabel);
    QCOMPARE(Balloon->Text(), Markup);
    // The hint appears only as a balloon and never as a standard Qt tooltip.
    QVERIFY(!QToolTip::isVisible());

    FLabel->SetAdItem(0, QStringLiteral("下一条"), QString(), QStringLiteral("新的提示"), nullptr);
    // A new ad removes the balloon that still shows the previous hint.
    QVERIFY(!BalloonWindow());
  }

  void acceleratorClicksOnlyWhenEnabled() {
    // "(&H)" makes Alt+H the label's accelerator.
    FLabel->SetCaption(QStringLiteral("主页(&H)"));
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    FWindow->activateWindow();
    // Shortcuts are only dispatched to the active window, so the test waits for activation.
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    QTest::keyClick(FWindow.get(), Qt::Key_H, Qt::AltModifier);
    // The accelerator fires OnClick but does not open the link.
    QCOMPARE(FClicks, 1);
    // A disabled label ignores its accelerator.
    FLabel->setEnabled(false);
    QTest::keyClick(FWindow.get(), Qt::Key_H, Qt::AltModifier);
    QCOMPARE(FClicks, 1);
    QVERIFY(FOpened.isEmpty());
  }

  void adCaptionBindsNoKey() {
    FLabel->SetAutoSize(true);
    FWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
    FWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FWindow.get()));
    // An ad caption is kept verbatim, ampersands included.
    FLabel->SetAdItem(0, QStringLiteral("A&B 特价(&Q)"), QStringLiteral("https://127.0.0.1/ad"), QString(), nullptr);
    QCOMPARE(FLabel->Caption(), QStringLiteral("A&B 特价(&Q)"));
    QTest::keyClick(FWindow.get(), Qt::Key_Q, Qt::AltModifier);
    // Neither letter after an "&" is bound, so both Alt keys do nothing.
    QTest::keyClick(FWindow.get(), Qt::Key_B, Qt::AltModifier);
    QCOMPARE(FClicks, 0);
    QVERIFY(FOpened.isEmpty());
    // Every "&" is drawn, so it is measured too.
    QCOMPARE(FLabel->size(),
             QFontMetrics(FLabel->font()).size(Qt::TextExpandTabs, QStringLiteral("A&B 特价(&Q)")) + QSize(4, 2));
  }

private:
  std::unique_ptr<QWidget> FWindow;
  TZelkLinkLabel* FLabel = nullptr;
  QList<QUrl> FOpened;
  int FClicks = 0;
};

QTEST_MAIN(TestLinkLabel)
#include "tst_ZelkLinkLabel.moc"
