#include "platform/InstanceChannel.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int ConnectTimeoutMs = 2000;
// The running instance's handler only classifies the command and starts a worker.
constexpr int HandlerTimeoutMs = 30000;
// Far more than any command line; a larger count is not a hand-off.
constexpr quint32 MaxPayloadBytes = 1 << 20;
// A sender writes its frame at once: a connection that has not delivered a whole frame by then
// is dropped, and only a few are served at a time, so that idle or half-sent connections can
// neither use up the program's descriptors nor hold much memory.
constexpr int FrameTimeoutMs = 5000;
constexpr int MaxConnections = 8;
// How often the server checks that it still listens (a failed accept closes it).
constexpr int ListenCheckIntervalMs = 1000;

QString RuntimeFolder()
{
  QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return QDir(base).filePath(QStringLiteral("deverir-dravent"));
}

// Only a peer of our own user may hand over a command line.
bool PeerIsOwnUser(const QLocalSocket& socket)
{
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  const int fd = static_cast<int>(socket.socketDescriptor());
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == getuid();
}

} // namespace

QByteArray BuildCopyDataPayload(const QStringList& arguments)
{
  QByteArray payload;
  for (const QString& argument : arguments) {
    for (const QChar unit : argument) {
      payload.append(static_cast<char>(unit.unicode() & 0xFF));
      payload.append(static_cast<char>(unit.unicode() >> 8));
    }
    payload.append(2, '\0');
  }
  payload.append(2, '\0');
  if (arguments.isEmpty())
    payload.append(2, '\0');
  return payload;
}

QStringList ParseCopyDataPayload(const QByteArray& payload)
{
  const qsizetype units = payload.size() / 2;
  const auto unitAt = [&](qsizetype i) {
    return static_cast<char16_t>(static_cast<uint8_t>(payload[2 * i]) | static_cast<uint8_t>(payload[2 * i + 1]) << 8);
  };
  QStringList arguments;
  QString current;
  for (qsizetype i = 0; i < units; ++i) {
    if (unitAt(i) != 0) {
      current.append(QChar(unitAt(i)));
      continue;
    }
    const bool last = i + 1 >= units || unitAt(i + 1) == 0;
    if (!last || !current.isEmpty())
      arguments.append(current);
    current.clear();
    if (last)
      return arguments;
  }
  if (!current.isEmpty())
    arguments.append(current);
  return arguments;
}

QString InstanceChannelPath(const QString& name) { return QDir(RuntimeFolder()).filePath(name); }

bool SendToRunningInstance(const QString& name, const QByteArray& payload)
{
  QLocalSocket socket;
  socket.connectToServer(InstanceChannelPath(name));
  if (!socket.waitForConnected(ConnectTimeoutMs))
    return false;
  QByteArray frame(4, Qt::Uninitialized);
  qToLittleEndian(static_cast<quint32>(payload.size()), frame.data());
  socket.write(frame + payload);
  socket.flush();
  // The instance was found; the command line is handed over even if it never answers.
  while (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState)
    if (!socket.waitForReadyRead(HandlerTimeoutMs))
      break;
  return true;
}

bool IsInstanceListening(const QString& name)
{
  QLocalSocket socket;
  socket.connectToServer(InstanceChannelPath(name));
  return socket.waitForConnected(ConnectTimeoutMs);
}

TInstanceChannelServer::TInstanceChannelServer(const QString& name, THandler handler, QObject* parent)
    : QObject(parent), FName(name), FHandler(std::move(handler)), FServer(new QLocalServer(this)),
      FListenCheck(new QTimer(this))
{
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  connect(FServer, &QLocalServer::newConnection, this, &TInstanceChannelServer::Accept);
  FListenCheck->setInterval(ListenCheckIntervalMs);
  connect(FListenCheck, &QTimer::timeout, this, &TInstanceChannelServer::KeepListening);
}

bool TInstanceChannelServer::Listen()
{
  const QString folder = RuntimeFolder();
  if (!QDir().mkpath(folder) ||
      !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
    return false;
  // Listening with user-only access replaces whatever lies at the path, so ask first whether
  // an instance answers there; what nobody answers on was left by an instance that died.
  if (IsInstanceListening(FName))
    return false;
  const QString path = InstanceChannelPath(FName);
  QLocalServer::removeServer(path);
  if (!FServer->listen(path))
    return false;
  FListenCheck->start();
  return true;
}

// A failed accept (no descriptor left) closes the server and removes its socket: it listens
// again as soon as it can, unless another instance has taken the place meanwhile.
void TInstanceChannelServer::KeepListening()
{
  if (FServer->isListening())
    return;
  FListenCheck->stop();
  if (!Listen() && !IsInstanceListening(FName))
    FListenCheck->start();
}

void TInstanceChannelServer::Accept()
{
  while (QLocalSocket* socket = FServer->nextPendingConnection()) {
    if (FConnections >= MaxConnections || !PeerIsOwnUser(*socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    ++FConnections;
    connect(socket, &QObject::destroyed, this, [this] { --FConnections; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    socket->setReadBufferSize(4 + MaxPayloadBytes);
    QTimer::singleShot(FrameTimeoutMs, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
    Read(socket);
  }
}

void TInstanceChannelServer::Read(QLocalSocket* socket)
{
  if (socket->bytesAvailable() < 4)
    return;
  const quint32 byteCount = qFromLittleEndian<quint32>(socket->peek(4).constData());
  if (byteCount > MaxPayloadBytes) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  if (socket->bytesAvailable() < 4 + static_cast<qint64>(byteCount))
    return;
  socket->read(4);
  const QByteArray payload = socket->read(byteCount);
  FHandler(payload);
  socket->write("\x01", 1);
  socket->flush();
  socket->disconnectFromServer();
}
