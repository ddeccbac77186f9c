// OpenURL: which addresses reach the browser, and as what text.

#include <QtTest>

#include "weblink/ZelkWebUtils.h"

// Tests OpenURL and WebUrlToOpen with a recording opener instead of a browser. Each test passes
// Recorder() as the opener, and the addresses it captures in FOpened are compared with the
// expected text. The data-driven test lists accepted web addresses with their normalised form and
// rejected ones with an empty expectation, and checks that WebUrlToOpen agrees with what OpenURL
// actually opened. Other tests check that Chinese paths and host names survive encoding, and that
// an empty opener opens nothing.
class TestWebUtils : public QObject {
  Q_OBJECT

private slots:
  // QtTest calls this before every test function and every data row, so FOpened holds only what
  // the current case opened.
  void init() { FOpened.clear(); }

  void opensOnlyWebAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened");  // empty: nothing is opened

    const QString Base = QStringLiteral("https://zelkstudio.example/");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blanks") << QStringLiteral("   ") << QString();
    QTest::newRow("http") << QStringLiteral("http://zelkstudio.example/")
                          << QStringLiteral("http://zelkstudio.example/");
    QTest::newRow("https with query and fragment") << QStringLiteral("https://zelkstudio.example/a?b=c&d=e#f")
                                                   << QStringLiteral("https://zelkstudio.example/a?b=c&d=e#f");
    QTest::newRow("surrounding blanks") << QStringLiteral("  http://zelkstudio.example/x \n")
                                        << QStringLiteral("http://zelkstudio.example/x");
    QTest::newRow("upper-case scheme") << QStringLiteral("HTTP://zelkstudio.example/")
                                       << QStringLiteral("http://zelkstudio.example/");
    QTest::newRow("with port") << QStringLiteral("http://127.0.0.1:8080/ads")
                               << QStringLiteral("http://127.0.0.1:8080/ads");
    // Base has 27 characters, so Long127 adds 100 'a's to reach 127. Long128 is one longer and
    // Long2000 has 2027, checking that none of these lengths is cut or refused.
    const QString Long127 = Base + QString(127 - Base.size(), QLatin1Char('a'));
    const QString Long128 = Long127 + QLatin1Char('b');
    const QString Long2000 = Base + QString(2000, QLatin1Char('c'));
    QTest::newRow("127 characters") << Long127 << Long127;
    QTest::newRow("128 characters") << Long128 << Long128;
    QTest::newRow("2000 characters") << Long2000 << Long2000;
    QTest::newRow("Chinese path and query") << QStringLiteral("https://zelkstudio.example/下载/文件搜索?词=中文")
                                            << QStringLiteral("https://zelkstudio.example/下载/文件搜索?词=中文");
    // From here on, every row expects nothing to be opened: other schemes, paths without a scheme,
    // and http addresses with a missing host, blanks, a line break, an out-of-range port or a
    // broken IPv6 host.
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QString();
    QTest::newRow("file without slashes") << QStringLiteral("file:etc/passwd") << QString();
    QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << QString();
    QTest::newRow("data") << QStringLiteral("data:text/html,<b>x</b>") << QString();
    QTest::newRow("mailto") << QStringLiteral("mailto:someone@zelkstudio.example") << QString();
    QTest::newRow("ftp") << QStringLiteral("ftp://zelkstudio.example/") << QString();
    QTest::newRow("program path") << QStringLiteral("/usr/bin/xterm") << QString();
    QTest::newRow("relative") << QStringLiteral("download/index.html") << QString();
    QTest::newRow("scheme-relative") << QStringLiteral("//zelkstudio.example/") << QString();
    QTest::newRow("no host") << QStringLiteral("http://") << QString();
    QTest::newRow("empty host") << QStringLiteral("http:///etc/passwd") << QString();
    QTest::newRow("scheme only") << QStringLiteral("https:") << QString();
    QTest::newRow("blank in host") << QStringLiteral("http://zelk studio.example/") << QString();
    QTest::newRow("blank in path") << QStringLiteral("http://zelkstudio.example/a b") << QString();
    QTest::newRow("line break inside") << QStringLiteral("http://zelkstudio.example/\nfile:///etc/passwd") << QString();
    QTest::newRow("bad port") << QStringLiteral("http://zelkstudio.example:99999/") << QString();
    QTest::newRow("unclosed IPv6") << QStringLiteral("http://[::1/") << QString();
  }

  void opensOnlyWebAddresses() {
    QFETCH(QString, address);
    QFETCH(QString, opened);
    OpenURL(address, Recorder());
    if (opened.isEmpty()) {
      // value(0) yields an empty QUrl when the list is empty, so the failure message names the
      // address that was wrongly opened.
      QVERIFY2(FOpened.isEmpty(), qPrintable(FOpened.value(0).toString()));
      QVERIFY(WebUrlToOpen(address).isEmpty());
      return;
    }
    QCOMPARE(FOpened.size(), 1);
    QCOMPARE(FOpened.first().toString(), opened);
    // WebUrlToOpen must return exactly the QUrl that OpenURL handed to the opener, so both apply
    // the same check and normalisation.
    QCOMPARE(WebUrlToOpen(address), FOpened.first());
  }

  // The browser gets the address encoded as the web wants it; decoded, it is
  // the same Chinese text.
  void chineseReachesTheBrowserAsTheSameText() {
    const QString Address = QStringLiteral("https://zelkstudio.example/搜索?q=文件");
    OpenURL(Address, Recorder());
    QCOMPARE(FOpened.size(), 1);
    // toEncoded gives the percent-encoded bytes, and both decodings below must restore the
    // original Chinese address.
    const QByteArray Encoded = FOpened.first().toEncoded();
    QVERIFY(!Encoded.contains(' '));
    QCOMPARE(QUrl::fromEncoded(Encoded).toString(), Address);
    QCOMPARE(QUrl::fromPercentEncoding(Encoded), Address);
  }

  // A Chinese host name goes out in its ASCII-compatible form, which names
  // the same host.
  void chineseHostNameIsTheSameHost() {
    OpenURL(QStringLiteral("http://泽尔克.example/页面"), Recorder());
    QCOMPARE(FOpened.size(), 1);
    const QUrl Url = FOpened.first();
    // host(FullyEncoded) returns the ASCII-compatible form, and fromAce with IgnoreIDNWhitelist
    // turns it back into Unicode whatever the top-level domain.
    QCOMPARE(QUrl::fromAce(Url.host(QUrl::FullyEncoded).toLatin1(), QUrl::IgnoreIDNWhitelist),
             QStringLiteral("泽尔克.example"));
    QCOMPARE(Url.path(), QStringLiteral("/页面"));
  }

  void withoutAnOpenerNothingOpens() {
    // A default-constructed opener is empty, so this call must do nothing. The next call, with the
    // recorder, then shows that exactly one address was captured.
    OpenURL(QStringLiteral("http://127.0.0.1/"), TUrlOpener());
    OpenURL(QStringLiteral("http://127.0.0.1/"), Recorder());
    QCOMPARE(FOpened, QList<QUrl>({QUrl(QStringLiteral("http://127.0.0.1/"))}));
  }

private:
  // An opener that records instead of starting a browser.
  TUrlOpener Recorder() {
    // The lambda captures this, so it may only be used while the test object exists. Returning
    // true reports the open as successful.
    return [this](const QUrl& Url) {
      FOpened << Url;
      return true;
    };
  }

  QList<QUrl> FOpened;
};

QTEST_GUILESS_MAIN(TestWebUtils)
#include "tst_ZelkWebUtils.moc"
