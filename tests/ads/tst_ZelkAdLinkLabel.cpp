// The ad manager together with the program's hyperlink label: what a hostile
// ad document can and cannot do once its ads are on screen.
#include "ads/ZelkAdMgr.h"
#include "controls/ZelkLinkLabel.h"
#include "weblink/ZelkWebUtils.h"
#include "ZelkTestHttpServer.h"

#include <QTest>

namespace {

// The same path in both ad test programs; the server answers every other path with 404.
const QByteArray kAdPath = "/ads/rscad_full.asp";

}  // namespace

class TestZelkAdLinkLabel : public QObject {
  Q_OBJECT

private slots:
  void adsReachTheLabelAsTheyAre();
};

// The first ad carries escaped markup in its title, a javascript: link and a "#13" in its hint;
// the second ad is an ordinary https ad.
void TestZelkAdLinkLabel::adsReachTheLabelAsTheyAre() {
  TTestHttpServer Server;
  Server.Serve(kAdPath,
               {200, "text/xml",
                R"(<adinfo interval="1000">)"
                R"x(<ad title="&lt;b&gt;Zelk&lt;/b&gt; &amp; co" link="javascript:alert(1)" hint="one#13two"/>)x"
                R"(<ad title="Ad 1" link="https://127.0.0.1/1" hint="&lt;img src=x&gt;"/>)"
                "</adinfo>"});
  QList<QUrl> Opened;
  QWidget Window;
  auto* Label = new TZelkLinkLabel(&Window);
  // Records each address instead of launching a browser.
  Label->SetUrlOpener([&Opened](const QUrl& Url) {
    Opened.append(Url);
    return true;
  });
  Label->SetCaption(QStringLiteral("欢迎访问Zelk工作室"));
  Label->setGeometry(0, 0, 200, 20);
  Window.show();
  TZelkAdMgr* Manager = CreateAdManager(&Window, Server.Url(kAdPath), Label);

  // Waits for the asynchronous answer; the entities are decoded once, and the markup reaches the
  // caption as plain text.
  QTRY_COMPARE(Label->Caption(), "<b>Zelk</b> & co");
  QCOMPARE(Label->LinkUrl(), "javascript:alert(1)");
  QCOMPARE(Label->Hint(), "one\r\ntwo");
  QTest::mouseClick(Label, Qt::LeftButton, {}, QPoint(5, 5));
  QVERIFY(Opened.isEmpty());  // not a web address: nothing opens

  // Steps to the second ad at once instead of waiting for the 1000 ms interval.
  Manager->DoTimer();
  QCOMPARE(Label->Caption(), "Ad 1");
  QCOMPARE(Label->Hint(), "<img src=x>");
  QTest::mouseClick(Label, Qt::LeftButton, {}, QPoint(5, 5));
  QCOMPARE(Opened, QList<QUrl>({QUrl("https://127.0.0.1/1")}));
}

QTEST_MAIN(TestZelkAdLinkLabel)
#include "tst_ZelkAdLinkLabel.moc"
