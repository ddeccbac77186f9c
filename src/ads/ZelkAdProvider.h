#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "ads/ZelkAdResponse.h"

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

// One ad as read from the ad document.
struct TZelkAdInfo {
  QString Title;  // the text the display shows
  QString Link;   // the URL opened when the display is clicked
  QString Hint;   // the tooltip; may hold line breaks ("\r\n")
  QString Icon;   // the icon attribute as read; kept, not shown
};

// The content callback: Sender is the provider, Content the response text,
// Doc the document parsed from the raw body, or null when no body could be
// taken (no answer at all, or a body over MaxBodySize). Doc is valid only
// during the call.
using TZelkAdContentEvent = std::function<void(QObject* Sender, const QString& Content, const TZelkAdDocument* Doc)>;

// Fetches the ad document over HTTP without blocking the user interface.
//
// Request starts one asynchronous request and returns at once; when the answer
// is complete, OnContent runs once on the thread that owns the provider (the
// UI thread), from the event loop, never inside Request. The response text and
// the document are handed over whatever the HTTP status and content type: an
// error page is passed on like any other body. There is no retry and no time
// limit; a request that never completes never calls back.
//
// Safety: only absolute http and https URLs with a host are requested, with no
// body, no credentials (user info in the URL is dropped, no authentication is
// answered), no cookies sent or stored, redirects followed only to http(s) and
// never from https to http. The body is read up to MaxBodySize; a longer one
// aborts the transfer and is reported with no text and no document.
//
// Destroying the provider aborts a running request; its answer, even one
// already waiting in the event queue, is then never delivered. So is the
// answer of a request replaced by a newer Request. The network stack is created only by the first real request, so
// a provider that is never asked (no ad URL configured) touches no network at
// all, not even a name lookup.
class TZelkAdProvider : public QObject {
  Q_OBJECT

public:
  static constexpr qint64 MaxBodySize = 1024 * 1024;

  TZelkAdProvider(const QString& DefaultUrl, const QString& DefaultMethod, QObject* Parent = nullptr);
  ~TZelkAdProvider() override;

  // Starts one request: Url (or the default URL when empty) with Method (or
  // the default method when empty). "get" and the other standard methods are
  // sent upper-cased, as a browser does; no body is sent. A request still
  // running is aborted first, its answer dropped. Returns false, and makes
  // no request, for an empty or non-http(s) URL or a method that is not an
  // HTTP token.
  bool Request(const QString& Url, const QString& Method);

  // True while the reply is on its way; false once it has ended, though its
  // answer may still wait in the event queue for delivery.
  bool IsRequesting() const;

  // The document of the last completed answer; null before the first answer
  // and when no body could be taken.
  const TZelkAdDocument* Document() const { return FDocument.get(); }

  TZelkAdContentEvent OnContent;

private:
  void OnReadyRead();
  void OnMetaDataChanged();
  void OnRedirected(const QUrl& Target);
  void OnFinished();
  void Fail();
  void DropReply();

  QString FDefaultUrl;
  QString FDefaultMethod;
  QNetworkAccessManager* FNetwork = nullptr;  // child; created by the first request
  QPointer<QNetworkReply> FReply;
  QByteArray FBody;
  bool FFailed = false;     // body over the cap or redirect refused
  quint64 FGeneration = 0;  // tells a stale queued answer from the current one
  std::unique_ptr<TZelkAdDocument> FDocument;
};
