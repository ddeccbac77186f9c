#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// What the test server answers on one path.
struct TTestResponse {
  TTestResponse(int AStatus = 200, QByteArray AContentType = "text/xml", QByteArray ABody = {})
      : Status(AStatus), ContentType(std::move(AContentType)), Body(std::move(ABody)) {}

  int Status;
  QByteArray ContentType;
  QByteArray Body;
  QList<QPair<QByteArray, QByteArray>> ExtraHeaders;
  bool SendLength = true;  // false: the body ends when the connection closes
  bool Hang = false;       // read the request, never answer
};

// One request as the server received it.
struct TRecordedRequest {
  QByteArray Method;
  QByteArray Path;
  QByteArray Head;  // request line and header lines, as sent
  QByteArray Body;

  bool HasHeader(const QByteArray& Name) const;
};

// A minimal HTTP/1.1 server on 127.0.0.1 and a port the system picks. Answers
// each request from the table filled by Serve (404 for other paths), then
// closes the connection.
class TTestHttpServer : public QObject {
  Q_OBJECT

public:
  TTestHttpServer();

  bool IsListening() const { return FServer.isListening(); }
  QString Url(const QByteArray& Path) const;
  void Serve(const QByteArray& Path, const TTestResponse& Response);

  QList<TRecordedRequest> Requests;
  int Connections = 0;
  int OpenConnections() const;

private:
  void OnNewConnection();
  void OnReadyRead(QTcpSocket* Socket);

  QTcpServer FServer;
  QHash<QByteArray, TTestResponse> FResponses;
  QHash<QTcpSocket*, QByteArray> FPending;
  QList<QPointer<QTcpSocket>> FSockets;
};

// A port on 127.0.0.1 where nothing listens (taken, then released).
quint16 UnusedLocalPort();
