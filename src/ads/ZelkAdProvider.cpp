#include "ZelkAdProvider.h"

#include "ZelkAdResponse.h"
#include "weblink/ZelkWebUrl.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {

// A cookie jar that neither keeps nor hands out cookies.
class TNoCookieJar final : public QNetworkCookieJar {
public:
  using QNetworkCookieJar::QNetworkCookieJar;
  QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
  bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// The method as it goes on the wire, or empty when it is not an HTTP token.
// The standard methods are upper-cased in any spelling, as browsers do with
// "get"; others are sent as given.
QByteArray WireMethod(const QString& Method) {
  static constexpr QByteArrayView TokenExtras = "!#$%&'*+-.^_`|~";
  if (Method.isEmpty()) return {};
  for (const QChar Ch : Method) {
    const char16_t C = Ch.unicode();
    const bool Alnum = (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
    if (!Alnum && (C > 0x7F || !TokenExtras.contains(static_cast<char>(C)))) return {};
  }
  const QByteArray Verb = Method.toLatin1();
  const QByteArray Upper = Verb.toUpper();
  for (const char* Standard : {"DELETE", "GET", "HEAD", "OPTIONS", "POST", "PUT"})
    if (Upper == Standard) return Upper;
  return Verb;
}

}  // namespace

TZelkAdProvider::TZelkAdProvider(const QString& DefaultUrl, const QString& DefaultMethod, QObject* Parent)
    : QObject(Parent), FDefaultUrl(DefaultUrl), FDefaultMethod(DefaultMethod) {}

TZelkAdProvider::~TZelkAdProvider() {
  OnContent = nullptr;
  DropReply();
}

bool TZelkAdProvider::IsRequesting() const { return !FReply.isNull(); }

bool TZelkAdProvider::Request(const QString& Url, const QString& Method) {
  QUrl Target(Url.isEmpty() ? FDefaultUrl : Url, QUrl::StrictMode);
  const QByteArray Verb = WireMethod(Method.isEmpty() ? FDefaultMethod : Method);
  if (!IsWebUrl(Target) || Verb.isEmpty()) return false;
  Target.setUserInfo(QString());  // never send credentials

  DropReply();
  ++FGeneration;
  FBody.clear();
  FFailed = false;

  if (!FNetwork) {
    FNetwork = new QNetworkAccessManager(this);
    FNetwork->setCookieJar(new TNoCookieJar(FNetwork));
  }

  QNetworkRequest Req(Target);
  Req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  Req.setMaximumRedirectsAllowed(5);
  Req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  Req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  Req.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
  // Uncompressed only: the size cap then bounds what is held in memory.
  Req.setRawHeader("Accept-Encoding", "identity");

  QNetworkReply* Reply = Verb == "GET"    ? FNetwork->get(Req)
                         : Verb == "HEAD" ? FNetwork->head(Req)
                                          : FNetwork->sendCustomRequest(Req, Verb);
  Reply->setReadBufferSize(64 * 1024);
  FReply = Reply;
  connect(Reply, &QNetworkReply::metaDataChanged, this, &TZelkAdProvider::OnMetaDataChanged);
  connect(Reply, &QNetworkReply::readyRead, this, &TZelkAdProvider::OnReadyRead);
  connect(Reply, &QNetworkReply::redirected, this, &TZelkAdProvider::OnRedirected);
  connect(Reply, &QNetworkReply::finished, this, &TZelkAdProvider::OnFinished);
  return true;
}

void TZelkAdProvider::OnMetaDataChanged() {
  const QVariant Length = FReply ? FReply->header(QNetworkRequest::ContentLengthHeader) : QVariant();
  if (Length.isValid() && Length.toLongLong() > MaxBodySize) Fail();
}

void TZelkAdProvider::OnReadyRead() {
  if (!FReply || FFailed) return;
  FBody += FReply->read(MaxBodySize - FBody.size() + 1);
  if (FBody.size() > MaxBodySize) Fail();
}

void TZelkAdProvider::OnRedirected(const QUrl& Target) {
  if (!FReply) return;
  const bool Downgrade = FReply->url().scheme() == QLatin1String("https") && Target.scheme() != QLatin1String("https");
  if (IsWebUrl(Target) && Target.userInfo().isEmpty() && !Downgrade)
    emit FReply->redirectAllowed();
  else
    Fail();
}

void TZelkAdProvider::Fail() {
  FFailed = true;
  FBody = QByteArray();
  if (FReply && FReply->isRunning()) FReply->abort();  // emits finished at once
}

void TZelkAdProvider::OnFinished() {
  if (!FReply) return;
  OnReadyRead();  // what is left in the buffer
  // An HTTP status means the server answered; its value is not examined.
  const bool Answered = !FFailed && FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
  const QByteArray ContentType = FReply->rawHeader("Content-Type");
  DropReply();

  QString Text;
  if (!FFailed) Text = DecodeAdResponseText(FBody, ContentType);
  FDocument = Answered ? ParseAdDocument(FBody) : nullptr;
  FBody = QByteArray();

  // Delivered from the event loop, outside the reply's own signal, so that
  // the callback may freely destroy the provider or start a new request.
  const quint64 Generation = FGeneration;
  QMetaObject::invokeMethod(
      this,
      [this, Generation, Text] {
        if (Generation == FGeneration && OnContent) OnContent(this, Text, FDocument.get());
      },
      Qt::QueuedConnection);
}

void TZelkAdProvider::DropReply() {
  QNetworkReply* Reply = FReply;
  FReply = nullptr;
  if (!Reply) return;
  disconnect(Reply, nullptr, this, nullptr);
  if (Reply->isRunning()) Reply->abort();
  Reply->deleteLater();
}

#include "moc_ZelkAdProvider.cpp"
