/*
 * A loopback HTTP/1.1 server for the ad tests. Each connection's bytes collect in FPending until
 * the blank line after the head and the declared body have both arrived. The request is then
 * recorded in Requests and answered from the table that Serve fills, and the connection is closed.
 * FSockets holds guarded pointers, so OpenConnections can count sockets that are still connected
 * after deleteLater has freed the closed ones.
 */
#include "ZelkTestHttpServer.h"

#include <QTcpSocket>

// Matches "name:" at the start of a line, ignoring case; a header written with a blank before its
// colon is not found.
bool TRecordedRequest::HasHeader(const QByteArray& Name) const {
  for (const QByteArray& Line : Head.split('\n'))
    if (Line.toLower().startsWith(Name.toLower() + ':')) return true;
  return false;
}

TTestHttpServer::TTestHttpServer() {
  connect(&FServer, &QTcpServer::newConnection, this, &TTestHttpServer::OnNewConnection);
  // Port 0 lets the system choose; if listening fails, IsListening answers false.
  FServer.listen(QHostAddress::LocalHost, 0);
}

QString TTestHttpServer::Url(const QByteArray& Path) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(QString::fromLatin1(Path));
}

void TTestHttpServer::Serve(const QByteArray& Path, const TTestResponse& Response) {
  FResponses.insert(Path, Response);
}

int TTestHttpServer::OpenConnections() const {
  int Open = 0;
  for (const QPointer<QTcpSocket>& Socket : FSockets)
    if (Socket && Socket->state() == QAbstractSocket::ConnectedState) ++Open;
  return Open;
}

void TTestHttpServer::OnNewConnection() {
  // One newConnection signal can stand for several waiting connections, so all of them are taken.
  while (QTcpSocket* Socket = FServer.nextPendingConnection()) {
    ++Connections;
    Socket->setParent(this);
    FSockets.append(Socket);
    connect(Socket, &QTcpSocket::readyRead, this, [this, Socket] { OnReadyRead(Socket); });
    connect(Socket, &QTcpSocket::disconnected, Socket, &QObject::deleteLater);
  }
}

void TTestHttpServer::OnReadyRead(QTcpSocket* Socket) {
  // operator[] creates an empty buffer the first time a socket sends data.
  QByteArray& Buffer = FPending[Socket];
  Buffer += Socket->readAll();
  const qsizetype HeadEnd = Buffer.indexOf("\r\n\r\n");
  if (HeadEnd < 0) return;

  TRecordedRequest Request;
  Request.Head = Buffer.first(HeadEnd);
  // For example, "GET /ads/rscad_full.asp HTTP/1.1\r" is trimmed and split into method, path and
  // version; value() gives an empty array when a part is missing.
  const QList<QByteArray> RequestLine = Request.Head.split('\n').front().trimmed().split(' ');
  Request.Method = RequestLine.value(0);
  Request.Path = RequestLine.value(1);
  qsizetype Length = 0;
  for (const QByteArray& Line : Request.Head.split('\n'))
    if (Line.toLower().startsWith("content-length:")) Length = Line.mid(15).trimmed().toLongLong();
  // Waits for the whole body: with the head ending at 100 and a length of 20, 124 bytes are
  // needed.
  if (Buffer.size() < HeadEnd + 4 + Length) return;
  Request.Body = Buffer.mid(HeadEnd + 4, Length);
  FPending.remove(Socket);
  Requests.append(Request);

  const auto Found = FResponses.constFind(Request.Path);
  TTestResponse Response = Found != FResponses.cend() ? *Found : TTestResponse{404, "text/plain", "not found"};
  // The request stays recorded and the socket stays open with no answer.
  if (Response.Hang) return;

  QByteArray Answer = "HTTP/1.1 " + QByteArray::number(Response.Status) + " Test\r\n";
  if (!Response.ContentType.isEmpty()) Answer += "Content-Type: " + Response.ContentType + "\r\n";
  if (Response.SendLength) Answer += "Content-Length: " + QByteArray::number(Response.Body.size()) + "\r\n";
  for (const auto& [Name, Value] : Response.ExtraHeaders) Answer += Name + ": " + Value + "\r\n";
  Answer += "Connection: close\r\n\r\n";
  Socket->write(Answer + Response.Body);
  // disconnectFromHost closes only once the pending write has been sent.
  Socket->disconnectFromHost();  // after what is written has gone out
}

quint16 UnusedLocalPort() {
  QTcpServer Probe;
  Probe.listen(QHostAddress::LocalHost, 0);
  return Probe.serverPort();
}

#include "moc_ZelkTestHttpServer.cpp"
