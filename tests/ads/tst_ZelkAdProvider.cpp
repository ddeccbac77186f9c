#include "ads/ZelkAdProvider.h"
#include "ads/ZelkAdResponse.h"
#include "ZelkTestHttpServer.h"

#include <QNetworkAccessManager>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include <optional>

namespace {

const QByteArray kAdPath = "/ads/rscad_full.asp";
const QByteArray kAdDocument =
    R"(<?xml version="1.0" encoding="UTF-8"?><adinfo interval="3000"><ad title="搜索" link="http://127.0.0.1/a"/></adinfo>)";

// Records what the provider hands to its content callback.
struct TAnswer {
  int Calls = 0;
  QString Content;
  bool HadDocument = false;
  QString RootName;  // name of the document element, empty when none

  void Attach(TZelkAdProvider& Provider) {
    Provider.OnContent = [this](QObject*, const QString& Text, const TZelkAdDocument* Doc) {
      ++Calls;
      Content = Text;
      HadDocument = Doc != nullptr;
      RootName = Doc && Doc->Root() ? Doc->Root()->Name : QString();
    };
  }
};

}  // namespace

class TestZelkAdProvider : public QObject {
  Q_OBJECT

private slots:
  void parsesBodyWhateverTheContentType_data();
  void parsesBodyWhateverTheContentType();
  void passesBadBodiesOnAsTextWithEmptyDocument_data();
  void passesBadBodiesOnAsTextWithEmptyDocument();
  void capsTheBody_data();
  void capsTheBody();
  void sendsAPlainGetWithoutCredentialsOrCookies();
  void usesDefaultsForEmptyUrlAndMethod();
  void refusesWhatIsNotAWebRequest_data();
  void refusesWhatIsNotAWebRequest();
  void refusesRedirectOutsideTheWeb_data();
  void refusesRedirectOutsideTheWeb();
  void reportsNoDocumentWhenNobodyAnswers();
  void destroyingAbortsAHangingRequest();
  void readsALegacyChineseEncoding();
};

void TestZelkAdProvider::parsesBodyWhateverTheContentType_data() {
  QTest::addColumn<QByteArray>("contentType");
  QTest::newRow("text/xml") << QByteArray("text/xml");
  QTest::newRow("text/plain") << QByteArray("text/plain");
  QTest::newRow("text/html") << QByteArray("text/html; charset=utf-8");
  QTest::newRow("none") << QByteArray();
}

void TestZelkAdProvider::parsesBodyWhateverTheContentType() {
  QFETCH(QByteArray, contentType);
  TTestHttpServer Server;
  Server.Serve(kAdPath, {200, contentType, kAdDocument});
  TZelkAdProvider Provider({}, {});
  TAnswer Answer;
  Answer.Attach(Provider);

  QVERIFY(Provider.Request(Server.Url(kAdPath), "get"));
  QCOMPARE(Answer.Calls, 0);  // never inside Request
  QTRY_COMPARE(Answer.Calls, 1);
  QVERIFY(Answer.HadDocument);
  QCOMPARE(Answer.RootName, "adinfo");
  QCOMPARE(Answer.Content, QString::fromUtf8(kAdDocument));
  QVERIFY(!Provider.IsRequesting());
  QVERIFY(Provider.Document());
}

void TestZelkAdProvider::passesBadBodiesOnAsTextWithEmptyDocument_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");
  QTest::newRow("html error page") << 500 << QByteArray("<html><body><p>Server Error<br></body></html>");
  QTest::newRow("not found page") << 404 << QByteArray("<h1>Not Found</h1><hr>");
  QTest::newRow("not xml") << 200 << QByteArray("interval=1000; title=nothing");
  QTest::newRow("truncated xml") << 200 << QByteArray("<adinfo interval=\"1000\"><ad title=\"x\"/>");
  QTest::newRow("empty") << 200 << QByteArray();
}

void TestZelkAdProvider::passesBadBodiesOnAsTextWithEmptyDocument() {
  QFETCH(int, status);
  QFETCH(QByteArray, body);
  TTestHttpServer Server;
  Server.Serve(kAdPath, {status, "text/html", body});
  TZelkAdProvider Provider({}, {});
  TAnswer Answer;
  Answer.Attach(Provider);

  QVERIFY(Provider.Request(Server.Url(kAdPath), "get"));
  QTRY_COMPARE(Answer.Calls, 1);
  QCOMPARE(Answer.Content, QString::fromUtf8(body));  // the status is not examined
  QVERIFY(Answer.HadDocument);
  QVERIFY(Answer.RootName.isEmpty());  // no partial tree
  QVERIFY(Provider.Document()->IsEmpty());
}

void TestZelkAdProvider::capsTheBody_data() {
  QTest::addColumn<qint64>("size");
  QTest::addColumn<bool>("sendLength");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("exactly the cap") << TZelkAdProvider::MaxBodySize << true << true;
  QTest::newRow("one byte over, declared") << TZelkAdProvider::MaxBodySize + 1 << true << false;
  QTest::newRow("one byte over, undeclared") << TZelkAdProvider::MaxBodySize + 1 << false << false;
  QTest::newRow("8 MiB, undeclared") << qint64(8) * 1024 * 1024 << false << false;
}

void TestZelkAdProvider::capsTheBody() {
  QFETCH(qint64, size);
  QFETCH(bool, sendLength);
  QFETCH(bool, accepted);
  // A valid document padded with a comment to the wanted size.
  const QByteArray Head = kAdDocument + "<!--";
  const QByteArray Body = Head + QByteArray(size - Head.size() - 3, 'x') + "-->";
  QCOMPARE(Body.size(), size);
  TTestHttpServer Server;
  TTestResponse Response{200, "text/xml", Body};
  Response.SendLength = sendLength;
  Server.Serve(kAdPath, Response);
  TZelkAdProvider Provider({}, {});
  TAnswer Answer;
  Answer.Attach(Provider);

  QVERIFY(Provider.Request(Server.Url(kAdPath), "get"));
  QTRY_COMPARE(Answer.Calls, 1);
  if (accepted) {
    QCOMPARE(Answer.RootName, "adinfo");
    QCOMPARE(Answer.Content.size(), QString::fromUtf8(Body).size());
  } else {
    QVERIFY(!Answer.HadDocument);
    QVERIFY(Answer.Content.isEmpty());
  }
  QTest::qWait(50);
  QCOMPARE(Answer.Calls, 1);
}

void TestZelkAdProvider::sendsAPlainGetWithoutCredentialsOrCookies() {
  TTestHttpServer Server;
  // The first answer sets a cookie and redirects; the second request must not carry it.
  TTestResponse Redirect{302, "text/plain", "moved"};
  Redirect.ExtraHeaders = {{"Location", kAdPath}, {"Set-Cookie", "session=abc; Path=/"}};
  Server.Serve("/start", Redirect);
  Server.Serve(kAdPath, {200, "text/xml", kAdDocument});
  TZelkAdProvider Provider({}, {});
  TAnswer Answer;
  Answer.Attach(Provider);

  const QString Url = Server.Url("/start").replace("http://", "http://user:secret@");
  QVERIFY(Provider.Request(Url, "get"));
  QTRY_COMPARE(Answer.Calls, 1);
  QCOMPARE(Answer.RootName, "adinfo");
  QCOMPARE(Server.Requests.size(), 2);
  for (const TRecordedRequest& Request : Server.Requests) {
    QCOMPARE(Request.Method, "GET");
    QVERIFY(Request.Body.isEmpty());
    QVERIFY(!Request.HasHeader("Content-Length") || Request.HasHeader("Content-Length: 0"));
    QVERIFY2(!Request.HasHeader("Authorization"), Request.Head.constData());
    QVERIFY2(!Request.HasHeader("Cookie"), Request.Head.constData());
  }
  QCOMPARE(Server.Requests[1].Path, kAdPath);
}

void TestZelkAdProvider::usesDefaultsForEmptyUrlAndMethod() {
  TTestHttpServer Server;
  Server.Serve(kAdPath, {200, "text/xml", kAdDocument});
  TZelkAdProvider Provider(Server.Url(kAdPath), "head");
  TAnswer Answer;
  Answer.Attach(Provider);

  QVERIFY(Provider.Request({}, {}));
  QTRY_COMPARE(Answer.Calls, 1);
  QCOMPARE(Server.Requests.size(), 1);
  QCOMPARE(Server.Requests[0].Method, "HEAD");
  QCOMPARE(Server.Requests[0].Path, kAdPath);

  QVERIFY(Provider.Request({}, "get"));
  QTRY_COMPARE(Answer.Calls, 2);
  QCOMPARE(Server.Requests.size(), 2);
  QCOMPARE(Server.Requests[1].Method, "GET");
}

void TestZelkAdProvider::refusesWhatIsNotAWebRequest_data() {
  QTest::addColumn<QString>("url");
  QTest::addColumn<QString>("method");
  QTest::newRow("no url at all") << QString() << "get";
  QTest::newRow("blank url") << "   "
                             << "get";
  QTest::newRow("file") << "file:///etc/hostname"
                        << "get";
  QTest::newRow("ftp") << "ftp://127.0.0.1/ads"
                       << "get";
  QTest::newRow("relative") << "ads/rscad_full.asp"
                            << "get";
  QTest::newRow("no host") << "http:///ads/rscad_full.asp"
                           << "get";
  QTest::newRow("script") << "javascript:alert(1)"
                          << "get";
  QTest::newRow("method with blank") << "http://127.0.0.1:9/x"
                                     << "GE T";
  QTest::newRow("method with line break") << "http://127.0.0.1:9/x"
                                          << "GET\r\nX-Injected: 1";
}

void TestZelkAdProvider::refusesWhatIsNotAWebRequest() {
  QFETCH(QString, url);
  QFETCH(QString, method);
  TZelkAdProvider Provider({}, {});
  TAnswer Answer;
  Answer.Attach(Provider);

  QVERIFY(!Provider.Request(url, method));
  QVERIFY(!Provider.IsRequesting());
  // Not even the network stack was set up.
  QVERIFY(!Provider.findChild<QNetworkAccessManager*>());
  QTest::qWait(20);
  QCOMPARE(Answer.Calls, 0);
}

void TestZelkAdProvider::refusesRedirectOutsideTheWeb_data() {
  QTest::addColumn<QByteArray>("location");
  QTest::newRow("to a file") << QByteArray("file:///etc/hostname");
  QTest::newRow("to a web address with credentials") << QByteArray("http://user:secret@127.0.0.1:PORT/final");
}

void TestZelkAdProvider::refusesRedirectOutsideTheWeb() {
  QFETCH(QByteArray, location);
  TTestHttpServer Server;
  location.replace("PORT", Server.Url("").section(':', -1).toLatin1());
  TTestResponse Redirect{302, "text/plain", "moved"};
  Redirect.ExtraHeaders = {{"Location", location}};
  Server.Serve(kAdPath, Redirect);
  Server.Serve("/final", {200, "text/xml", kAdDocument});
  TZelkAdProvider Provider({}, {});
  TAnswer Answer;
  Answer.Attach(Provider);

  QVERIFY(Provider.Request(Server.Url(kAdPath), "get"));
  QTRY_COMPARE(Answer.Calls, 1);
  QCOMPARE(Server.Requests.size(), 1);
  QVERIFY(Answer.RootName.isEmpty());
  QVERIFY(Answer.Content.isEmpty());
}

void TestZelkAdProvider::reportsNoDocumentWhenNobodyAnswers() {
  TZelkAdProvider Provider({}, {});
  TAnswer Answer;
  Answer.Attach(Provider);

  QVERIFY(Provider.Request(QStringLiteral("http://127.0.0.1:%1%2").arg(UnusedLocalPort()).arg(kAdPath), "get"));
  QTRY_COMPARE(Answer.Calls, 1);
  QVERIFY(!Answer.HadDocument);
  QVERIFY(Answer.Content.isEmpty());
  QVERIFY(!Provider.Document());
}

void TestZelkAdProvider::destroyingAbortsAHangingRequest() {
  TTestHttpServer Server;
  TTestResponse Silent;
  Silent.Hang = true;
  Server.Serve(kAdPath, Silent);
  int Calls = 0;
  {
    TZelkAdProvider Provider({}, {});
    Provider.OnContent = [&Calls](QObject*, const QString&, const TZelkAdDocument*) { ++Calls; };
    QVERIFY(Provider.Request(Server.Url(kAdPath), "get"));
    QTRY_COMPARE(Server.Requests.size(), 1);
    QTest::qWait(100);
    QVERIFY(Provider.IsRequesting());  // no time limit: still waiting
    QCOMPARE(Calls, 0);
  }
  QTRY_COMPARE(Server.OpenConnections(), 0);  // the connection was dropped
  QTest::qWait(20);
  QCOMPARE(Calls, 0);
}

void TestZelkAdProvider::readsALegacyChineseEncoding() {
  QStringEncoder Encoder("GB18030");
  if (!Encoder.isValid() || !QStringDecoder("GB18030").isValid()) QSKIP("this Qt has no GB18030 codec");
  const QString Xml = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"GB18030\"?><adinfo><ad title=\"文件搜索\" hint=\"快\"/></adinfo>");
  const QByteArray Body = Encoder.encode(Xml);
  QVERIFY(Body != Xml.toUtf8());

  TTestHttpServer Server;
  Server.Serve(kAdPath, {200, "text/xml; charset=GB18030", Body});
  TZelkAdProvider Provider({}, {});
  std::optional<QString> Title;
  Provider.OnContent = [&Title](QObject*, const QString&, const TZelkAdDocument* Doc) {
    const TZelkXmlElement* Ad = Doc && Doc->Root() ? Doc->Root()->Child(u"ad") : nullptr;
    Title = Ad ? Ad->Attribute(u"title") : QString();
  };
  QVERIFY(Provider.Request(Server.Url(kAdPath), "get"));
  QTRY_VERIFY(Title.has_value());
  QCOMPARE(*Title, QStringLiteral("文件搜索"));
  QCOMPARE(DecodeAdResponseText(Body, "text/xml; charset=GB18030"), Xml);
}

QTEST_GUILESS_MAIN(TestZelkAdProvider)
#include "tst_ZelkAdProvider.moc"
