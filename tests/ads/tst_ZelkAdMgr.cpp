/*
 * Tests TZelkAdMgr against the local HTTP server and a view that records what it is shown: the
 * interval range, reading ad elements, rotation through one or more slots, random mode, enabling,
 * bad documents, the OnGetContent hook, the label's lifetime and destruction while a request is
 * open. The fixture wraps the provider's content handler so that tests can wait until the manager
 * has processed an answer.
 */
#include "ads/ZelkAdMgr.h"
#include "ZelkStandInView.h"
#include "ZelkTestHttpServer.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QByteArray kAdPath = "/ads/rscad_full.asp";
const QString kWelcome = QStringLiteral("欢迎访问Zelk工作室");

// Three ad elements around a note; the third has no attributes, and the first carries an extra
// attribute.
QByteArray ThreeAds(const QByteArray& IntervalAttribute = R"(interval="1000")") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<adinfo " + IntervalAttribute +
         ">"
         R"(<ad title="Ad 0" link="http://127.0.0.1/0" hint="first#13line" icon="i0.png" extra="x"/>)"
         R"(<note title="not an ad"/>)"
         R"(<ad title="Ad 1" link="https://127.0.0.1/1"/>)"
         R"(<ad/>)"
         "</adinfo>";
}

QByteArray AdsNamed(int Count) {
  QByteArray Doc = "<adinfo interval=\"2000\">";
  for (int I = 0; I < Count; ++I) Doc += "<ad title=\"Ad " + QByteArray::number(I) + "\"/>";
  return Doc + "</adinfo>";
}

// A manager that reads its document from the test server, with counters of
// its error event and of the answers it has been handed.
struct TFixture {
  TTestHttpServer Server;
  // Held by pointer so that tests can destroy the manager mid-test with reset.
  std::unique_ptr<TZelkAdMgr> Manager = std::make_unique<TZelkAdMgr>();
  TStandInView View;
  int Errors = 0;
  int Answers = 0;

  explicit TFixture(int Slots = 1) : View(Slots) {
    Manager->OnError = [this](QObject* Sender) {
      QCOMPARE(Sender, Manager.get());
      ++Errors;
    };
    // Count the answers on their way into the manager.
    TZelkAdContentEvent ToManager = Manager->Provider()->OnContent;
    Manager->Provider()->OnContent = [this, ToManager](QObject* Sender, const QString& Content,
                                                       const TZelkAdDocument* Doc) {
      ToManager(Sender, Content, Doc);
      ++Answers;
    };
    Manager->SetAdLabel(&View);
    Manager->SetXmlPath("adinfo");
    Manager->SetEnabled(true);
  }

  // Serves Response, requests it and waits until the manager has read it.
  bool Load(const TTestResponse& Response) {
    Server.Serve(kAdPath, Response);
    const int Before = Answers;
    // Answers false when the request is not started or no answer arrives within qWaitFor's default
    // timeout.
    return Manager->Request(Server.Url(kAdPath), "get") && QTest::qWaitFor([&] { return Answers > Before; });
  }
  bool Load(const QByteArray& Body) { return Load(TTestResponse{200, "text/xml", Body}); }
};

}  // namespace

class TestZelkAdMgr : public QObject {
  Q_OBJECT

private slots:
  void readsIntervalWithinItsRange_data();
  void readsIntervalWithinItsRange();
  void readsAdsAndShowsTheFirstAtOnce();
  void rotatesInOrderThroughOneSlot();
  void fillsThreeSlotsFromFiveAds();
  void randomModeWithOneAdAlwaysShowsIt();
  void randomModeStaysInRange();
  void theTimerDrivesTheRotation();
  void disabledShowsTheFirstAdOnly();
  void badDocumentsShowNothing_data();
  void badDocumentsShowNothing();
  void onGetContentTakesOver();
  void onGetContentMayLeaveItAlone();
  void labelWithoutAdViewShowsNothing();
  void destroyedLabelIsNoticed();
  void hangingServerLeavesTheLabelAlone();
  void answerAfterDestructionNeverArrives();
  void createAdManagerWithoutUrlMakesNoRequest();
  void createAdManagerRotatesInTheLabel();
};

void TestZelkAdMgr::readsIntervalWithinItsRange_data() {
  QTest::addColumn<QByteArray>("attribute");
  QTest::addColumn<int>("interval");
  // The accepted range is 1000 to 60000 inclusive; anything else falls back to 5000.
  QTest::newRow("999") << QByteArray(R"(interval="999")") << 5000;
  QTest::newRow("1000") << QByteArray(R"(interval="1000")") << 1000;
  QTest::newRow("60000") << QByteArray(R"(interval="60000")") << 60000;
  QTest::newRow("60001") << QByteArray(R"(interval="60001")") << 5000;
  QTest::newRow("-1") << QByteArray(R"(interval="-1")") << 5000;
  QTest::newRow("missing") << QByteArray() << 5000;
  QTest::newRow("not a number") << QByteArray(R"(interval="fast")") << 5000;
  // 4294968296 is 4294967296 + 1000, so its low 32 bits give 1000.
  QTest::newRow("low 32 bits") << QByteArray(R"(interval="4294968296")") << 1000;
}

void TestZelkAdMgr::readsIntervalWithinItsRange() {
  QFETCH(QByteArray, attribute);
  QFETCH(int, interval);
  TFixture F;
  QVERIFY(F.Load(ThreeAds(attribute)));
  QCOMPARE(F.View.Shown.size(), 1);
  QCOMPARE(F.Manager->RotationTimer()->interval(), interval);
  QVERIFY(F.Manager->RotationTimer()->isActive());
  QCOMPARE(F.Errors, 0);
}

void TestZelkAdMgr::readsAdsAndShowsTheFirstAtOnce() {
  TFixture F;
  QVERIFY(F.Load(ThreeAds()));
  QCOMPARE(F.View.Shown.size(), 1);

  const std::vector<TZelkAdInfo>& Ads = F.Manager->Ads();
  QCOMPARE(Ads.size(), size_t(3));
  QCOMPARE(Ads[0].Title, "Ad 0");
  QCOMPARE(Ads[0].Link, "http://127.0.0.1/0");
  // "#13" in a hint becomes a CRLF.
  QCOMPARE(Ads[0].Hint, "first\r\nline");
  QCOMPARE(Ads[0].Icon, "i0.png");
  QCOMPARE(Ads[1].Hint, QString());
  // An ad element with no attributes still counts, with every field empty.
  QVERIFY(Ads[2].Title.isEmpty() && Ads[2].Link.isEmpty() && Ads[2].Hint.isEmpty() && Ads[2].Icon.isEmpty());

  const TStandInView::TShown& First = F.View.Shown[0];
  QCOMPARE(First.Slot, 0);
  QCOMPARE(First.Caption, "Ad 0");
  QCOMPARE(First.LinkUrl, "http://127.0.0.1/0");
  QCOMPARE(First.Hint, "first\r\nline");
  // The icon attribute is kept as text in the ad, but the view is given no icon object.
  QCOMPARE(First.Icon, nullptr);
  // CurrentIndex names the next ad to show: after Ad 0 it is 1.
  QCOMPARE(F.Manager->CurrentIndex(), 1);
}

void TestZelkAdMgr::rotatesInOrderThroughOneSlot() {
  TFixture F;
  QVERIFY(F.Load(AdsNamed(3)));
  QCOMPARE(F.View.Shown.size(), 1);
  for (int Step = 0; Step < 4; ++Step) F.Manager->DoTimer();
  // One slot: load shows Ad 0, then four steps show 1, 2, 0, 1, wrapping after the last ad, which
  // leaves the index at 2.
  QCOMPARE(F.View.Captions(), QStringList({"Ad 0", "Ad 1", "Ad 2", "Ad 0", "Ad 1"}));
  for (const TStandInView::TShown& Item : F.View.Shown) QCOMPARE(Item.Slot, 0);
  QCOMPARE(F.Manager->CurrentIndex(), 2);
}

// Each step fills all three slots from CurrentIndex and wraps: load shows 0, 1, 2 (index 3), then
// 3, 4, 0 (index 1), then 1, 2, 3 (index 4).
void TestZelkAdMgr::fillsThreeSlotsFromFiveAds() {
  TFixture F(3);
  QVERIFY(F.Load(AdsNamed(5)));
  QCOMPARE(F.View.Shown.size(), 3);
  QCOMPARE(F.Manager->CurrentIndex(), 3);
  F.Manager->DoTimer();
  QCOMPARE(F.Manager->CurrentIndex(), 1);
  F.Manager->DoTimer();
  QCOMPARE(F.Manager->CurrentIndex(), 4);

  QCOMPARE(F.View.Captions(), QStringList({"Ad 0", "Ad 1", "Ad 2",  //
                                           "Ad 3", "Ad 4", "Ad 0",  //
                                           "Ad 1", "Ad 2", "Ad 3"}));
  for (int I = 0; I < F.View.Shown.size(); ++I) QCOMPARE(F.View.Shown[I].Slot, I % 3);
}

void TestZelkAdMgr::randomModeWithOneAdAlwaysShowsIt() {
  TFixture F;
  F.Manager->SetShowMode(asmRandom);
  QVERIFY(F.Load(AdsNamed(1)));
  QCOMPARE(F.View.Shown.size(), 1);
  for (int Step = 0; Step < 10; ++Step) F.Manager->DoTimer();
  QCOMPARE(F.View.Shown.size(), 11);
  for (const TStandInView::TShown& Item : F.View.Shown) {
    QCOMPARE(Item.Caption, "Ad 0");
    QCOMPARE(Item.Slot, 0);
  }
  // In random mode the index stays 0 here, whereas in sequence mode it would be 1.
  QCOMPARE(F.Manager->CurrentIndex(), 0);
}

void TestZelkAdMgr::randomModeStaysInRange() {
  TFixture F(3);  // random mode fills slot 0 only, whatever the view offers
  F.Manager->SetShowMode(asmRandom);
  QVERIFY(F.Load(AdsNamed(4)));
  QCOMPARE(F.View.Shown.size(), 1);
  for (int Step = 0; Step < 200; ++Step) F.Manager->DoTimer();
  QSet<QString> Seen;
  for (const TStandInView::TShown& Item : F.View.Shown) {
    QCOMPARE(Item.Slot, 0);
    Seen.insert(Item.Caption);
  }
  // 201 shows across four ads must include every ad at least once.
  QCOMPARE(Seen, QSet<QString>({"Ad 0", "Ad 1", "Ad 2", "Ad 3"}));
}

void TestZelkAdMgr::theTimerDrivesTheRotation() {
  TFixture F;
  QVERIFY(F.Load(AdsNamed(3)));
  QCOMPARE(F.View.Shown.size(), 1);
  QCOMPARE(F.Manager->RotationTimer()->interval(), 2000);
  // The manager's own timer must be what calls the rotation, so after load's Ad 0 the next shows
  // are Ad 1, Ad 2 and Ad 0.
  F.Manager->RotationTimer()->start(5);  // a short step instead of seconds
  QTRY_VERIFY(F.View.Shown.size() >= 4);
  QCOMPARE(F.View.Captions().mid(0, 4), QStringList({"Ad 0", "Ad 1", "Ad 2", "Ad 0"}));
}

void TestZelkAdMgr::disabledShowsTheFirstAdOnly() {
  TFixture F;
  // Disabled before loading: the first ad is shown, but the rotation timer is never started.
  F.Manager->SetEnabled(false);
  QVERIFY(F.Load(AdsNamed(3)));
  QCOMPARE(F.View.Shown.size(), 1);
  QVERIFY(!F.Manager->RotationTimer()->isActive());
  // Enabling afterwards does not start a rotation.
  F.Manager->SetEnabled(true);
  QVERIFY(!F.Manager->RotationTimer()->isActive());
  QCOMPARE(F.View.Captions(), QStringList({"Ad 0"}));
}

void TestZelkAdMgr::badDocumentsShowNothing_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<int>("errors");
  QTest::addColumn<bool>("timerOn");
  // A valid document with no ads is not an error, and the timer still starts.
  QTest::newRow("no ad elements") << 200 << QByteArray(R"(<adinfo interval="2000"><note/></adinfo>)") << 0 << true;
  QTest::newRow("html error page") << 500 << QByteArray("<html><body>Internal Server Error</body></html>") << 1
                                   << false;
  QTest::newRow("not xml") << 200 << QByteArray("ads: none today") << 1 << false;
  QTest::newRow("wrong root name") << 200 << QByteArray(R"(<adlist interval="2000"><ad title="x"/></adlist>)") << 1
                                   << false;
  QTest::newRow("empty body") << 200 << QByteArray() << 1 << false;
  // Too large: the provider gets no document at all, which is not an error.
  QTest::newRow("over the cap") << 200 << (AdsNamed(1) + QByteArray(TZelkAdProvider::MaxBodySize, ' ')) << 0 << false;
}

void TestZelkAdMgr::badDocumentsShowNothing() {
  QFETCH(int, status);
  QFETCH(QByteArray, body);
  QFETCH(int, errors);
  QFETCH(bool, timerOn);
  TFixture F;
  // Every row is served as text/html, so the outcome does not depend on the content type.
  QVERIFY(F.Load(TTestResponse{status, "text/html", body}));
  QCOMPARE(F.Errors, errors);
  QVERIFY(F.View.Shown.isEmpty());
  QVERIFY(F.Manager->Ads().empty());
  QCOMPARE(F.Manager->RotationTimer()->isActive(), timerOn);
}

void TestZelkAdMgr::onGetContentTakesOver() {
  TFixture F;
  QString Seen;
  // Handled starts false; setting it to true stops the manager from reading ads, showing them,
  // starting the timer and reporting an error.
  F.Manager->OnGetContent = [&](QObject* Sender, const QString& Content, bool& Handled) {
    QCOMPARE(Sender, F.Manager.get());
    QVERIFY(!Handled);
    Seen = Content;
    Handled = true;
  };
  QVERIFY(F.Load(AdsNamed(3)));
  QCOMPARE(Seen, QString::fromUtf8(AdsNamed(3)));
  QVERIFY(F.Manager->Ads().empty());
  QVERIFY(F.View.Shown.isEmpty());
  QVERIFY(!F.Manager->RotationTimer()->isActive());
  QCOMPARE(F.Errors, 0);
}

void TestZelkAdMgr::onGetContentMayLeaveItAlone() {
  TFixture F;
  int Calls = 0;
  // Leaving Handled false lets normal processing go on, and the hook is called once per answer.
  F.Manager->OnGetContent = [&Calls](QObject*, const QString&, bool&) { ++Calls; };
  QVERIFY(F.Load(AdsNamed(3)));
  QCOMPARE(F.View.Shown.size(), 1);
  QCOMPARE(Calls, 1);
  QCOMPARE(F.Manager->Ads().size(), size_t(3));
}

void TestZelkAdMgr::labelWithoutAdViewShowsNothing() {
  TFixture F;
  QWidget PlainLabel;
  // A widget that is not an IZelkAdView: ads are read and the timer runs, but nothing is shown.
  F.Manager->SetAdLabel(&PlainLabel);
  QVERIFY(F.Load(AdsNamed(3)));
  QCOMPARE(F.Manager->Ads().size(), size_t(3));
  F.Manager->DoTimer();
  QCOMPARE(F.Errors, 0);
  QVERIFY(F.Manager->RotationTimer()->isActive());
  QCOMPARE(F.Manager->CurrentIndex(), 0);  // nothing was shown, nothing advanced

  // The view is looked up anew at every step.
  F.Manager->SetAdLabel(&F.View);
  F.Manager->DoTimer();
  QCOMPARE(F.View.Captions(), QStringList({"Ad 0"}));
}

void TestZelkAdMgr::destroyedLabelIsNoticed() {
  TFixture F;
  auto* Doomed = new TStandInView;
  F.Manager->SetAdLabel(Doomed);
  QVERIFY(F.Load(AdsNamed(3)));
  QCOMPARE(Doomed->Shown.size(), 1);
  delete Doomed;
  // The manager notices the label's destruction and forgets it.
  QCOMPARE(F.Manager->AdLabel(), nullptr);
  F.Manager->DoTimer();  // must not touch the freed label
  // Still 1 after the step: with no label, nothing is shown and the index does not advance.
  QCOMPARE(F.Manager->CurrentIndex(), 1);
}

void TestZelkAdMgr::hangingServerLeavesTheLabelAlone() {
  TFixture F;
  TTestResponse Silent;
  Silent.Hang = true;
  F.Server.Serve(kAdPath, Silent);
  QVERIFY(F.Manager->Request(F.Server.Url(kAdPath), "get"));
  // The request has reached the server, but no answer will ever come.
  QTRY_COMPARE(F.Server.Requests.size(), 1);
  QTest::qWait(100);
  QVERIFY(F.Manager->Provider()->IsRequesting());
  QVERIFY(F.View.Shown.isEmpty());
  QVERIFY(!F.Manager->RotationTimer()->isActive());

  // Destroying the manager must close the open connection and must not report an error.
  F.Manager.reset();
  QTRY_COMPARE(F.Server.OpenConnections(), 0);
  QVERIFY(F.View.Shown.isEmpty());
  QCOMPARE(F.Errors, 0);
}

void TestZelkAdMgr::answerAfterDestructionNeverArrives() {
  TFixture F;
  F.Server.Serve(kAdPath, TTestResponse{200, "text/xml", AdsNamed(3)});
  int Contents = 0;
  F.Manager->OnGetContent = [&Contents](QObject*, const QString&, bool&) { ++Contents; };
  QVERIFY(F.Manager->Request(F.Server.Url(kAdPath), "get"));
  F.Manager.reset();
  // A second manager asks the same server afterwards: once its answer is in,
  // an answer to the first request would have been delivered as well.
  TZelkAdMgr Witness;
  int WitnessContents = 0;
  Witness.OnGetContent = [&WitnessContents](QObject*, const QString&, bool& Handled) {
    ++WitnessContents;
    Handled = true;
  };
  QVERIFY(Witness.Request(F.Server.Url(kAdPath), "get"));
  QTRY_COMPARE(WitnessContents, 1);
  QCOMPARE(Contents, 0);
  QVERIFY(F.View.Shown.isEmpty());

  // Destroyed after the reply has ended but before its answer is delivered:
  // the network manager announces the end just before the provider queues
  // the delivery, so a destruction queued then runs first.
  F.Manager = std::make_unique<TZelkAdMgr>();
  F.Manager->OnGetContent = [&Contents](QObject*, const QString&, bool&) { ++Contents; };
  QVERIFY(F.Manager->Request(F.Server.Url(kAdPath), "get"));
  auto* Network = F.Manager->findChild<QNetworkAccessManager*>();
  QVERIFY(Network);
  bool Ended = false;
  bool DeliveryNotYetQueued = false;
  connect(Network, &QNetworkAccessManager::finished, this, [&] {
    Ended = true;
    // Still requesting when finished fires shows that the delivery has not yet been queued.
    DeliveryNotYetQueued = F.Manager->Provider()->IsRequesting();
    // Queued, so the destruction runs after the current signal handlers have returned.
    QMetaObject::invokeMethod(
        this, [&F] { F.Manager.reset(); }, Qt::QueuedConnection);
  });
  QTRY_VERIFY(!F.Manager);
  QVERIFY(Ended);
  QVERIFY(DeliveryNotYetQueued);
  // Gives any wrongly queued delivery time to run before the check.
  QTest::qWait(20);
  QCOMPARE(Contents, 0);
}

void TestZelkAdMgr::createAdManagerWithoutUrlMakesNoRequest() {
  QWidget Window;
  auto* Label = new TStandInView(1);
  Label->setParent(&Window);
  // Seeds the label with a welcome caption, which must survive because no request is made.
  Label->SetAdItem(0, kWelcome, "https://zelkstudio.example/", {}, nullptr);
  QPointer<TZelkAdMgr> Manager = CreateAdManager(&Window, QString(), Label);

  QVERIFY(Manager);
  QCOMPARE(Manager->parent(), &Window);
  QCOMPARE(Manager->AdLabel(), Label);
  QCOMPARE(Manager->XmlPath(), "adinfo");
  QVERIFY(Manager->Enabled());
  QCOMPARE(Manager->ShowMode(), asmSequence);
  QVERIFY(!Manager->Provider()->IsRequesting());
  QVERIFY(!Manager->findChild<QNetworkAccessManager*>());  // no network stack, no name lookup
  QTest::qWait(50);
  QCOMPARE(Label->Captions(), QStringList({kWelcome}));
}

void TestZelkAdMgr::createAdManagerRotatesInTheLabel() {
  TTestHttpServer Server;
  Server.Serve(kAdPath, TTestResponse{200, "text/xml", AdsNamed(3)});
  auto Window = std::make_unique<QWidget>();
  auto* Label = new TStandInView(1);
  Label->setParent(Window.get());
  // The manager is created with the window as its parent and starts its request straight away.
  QPointer<TZelkAdMgr> Manager = CreateAdManager(Window.get(), Server.Url(kAdPath), Label);

  QTRY_COMPARE(Label->Captions(), QStringList({"Ad 0"}));
  QCOMPARE(Server.Requests.size(), 1);
  // The lower-case "get" passed to Request is sent as GET.
  QCOMPARE(Server.Requests[0].Method, "GET");
  QCOMPARE(Server.Requests[0].Path, kAdPath);
  QVERIFY(Manager->RotationTimer()->isActive());

  // QPointer turns null once the window has freed the manager.
  Window.reset();  // frees the manager with its owner
  QVERIFY(Manager.isNull());
}

QTEST_MAIN(TestZelkAdMgr)
#include "tst_ZelkAdMgr.moc"
