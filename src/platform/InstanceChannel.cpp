#include "platform/InstanceChannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace {

constexpr int ConnectTimeoutMs = 2000;
// The running instance's handler only classifies the command and starts a worker.
constexpr int HandlerTimeoutMs = 30000;
// Far more than any command line; a larger count is not a hand-off.
constexpr quint32 MaxPayloadBytes = 1 << 20;
constexpr int FrameHeaderBytes = 4;
// A sender writes its frame at once: a connection that has not delivered a whole frame by then
// is dropped, and only a few are served at a time, so that idle or half-sent connections can
// neither use up the program's descriptors nor hold much memory.
constexpr int FrameTimeoutMs = 5000;
constexpr int MaxConnections = 8;
// How often a sender tries again when the instance closed its connection without an answer.
constexpr int HandOffAttempts = 3;
// How often the server checks that its socket file is still its own, and how long it waits
// before it accepts again after running out of descriptors.
constexpr int ListenCheckIntervalMs = 1000;

QString RuntimeFolder()
{
  QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return QDir(base).filePath(QStringLiteral("deverir-dravent"));
}

// The socket address of path; nothing when the path does not fit in one.
std::optional<sockaddr_un> ChannelAddress(const QString& path)
{
  const QByteArray encoded = QFile::encodeName(path);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (encoded.isEmpty() || encoded.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
    return std::nullopt;
  std::memcpy(address.sun_path, encoded.constData(), encoded.size());
  return address;
}

// A descriptor that closes itself.
class TChannelDescriptor {
public:
  explicit TChannelDescriptor(int fd) : FFd(fd) {}
  ~TChannelDescriptor()
  {
    if (FFd >= 0)
      ::close(FFd);
  }
  TChannelDescriptor(const TChannelDescriptor&) = delete;
  TChannelDescriptor& operator=(const TChannelDescriptor&) = delete;
  int Get() const { return FFd; }
  int Release() { return std::exchange(FFd, -1); }

private:
  int FFd;
};

// A connected socket to the instance listening at path, or -1. Sending and connecting give up
// after the connect timeout, so a server whose queue is full cannot hold the caller.
int ConnectToChannel(const QString& path)
{
  const std::optional<sockaddr_un> address = ChannelAddress(path);
  if (!address)
    return -1;
  TChannelDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.Get() < 0)
    return -1;
  const timeval timeout{ConnectTimeoutMs / 1000, (ConnectTimeoutMs % 1000) * 1000};
  ::setsockopt(socket.Get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
  int result;
  do
    result = ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address));
  while (result != 0 && errno == EINTR);
  return result == 0 ? socket.Release() : -1;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::send(fd, bytes.constData() + written, bytes.size() - written, MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return false;
    written += count;
  }
  return true;
}

// How a hand-off ended: the instance's handler returned, the instance closed the connection
// without taking the command line, or no answer came in time (whether it took it is unknown).
enum class THandOffAnswer { Taken, Closed, None };

// Waits until the peer answers or closes the connection, at most HandlerTimeoutMs.
THandOffAnswer AwaitAnswer(int fd)
{
  pollfd watched{fd, POLLIN, 0};
  int ready;
  do
    ready = ::poll(&watched, 1, HandlerTimeoutMs);
  while (ready < 0 && errno == EINTR);
  if (ready <= 0)
    return THandOffAnswer::None;
  char answer = 0;
  ssize_t count;
  do
    count = ::recv(fd, &answer, 1, 0);
  while (count < 0 && errno == EINTR);
  return count == 1 ? THandOffAnswer::Taken : THandOffAnswer::Closed;
}

// One connection, one frame and its answer.
THandOffAnswer HandOff(const QString& path, const QByteArray& frame, bool& found)
{
  TChannelDescriptor socket(ConnectToChannel(path));
  found = socket.Get() >= 0;
  if (!found || !WriteAll(socket.Get(), frame))
    return THandOffAnswer::Closed;
  return AwaitAnswer(socket.Get());
}

// Only a peer of our own user may hand over a command line.
bool PeerIsOwnUser(int fd)
{
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == getuid();
}

// One accepted connection: collects a frame, hands its payload to the handler, answers one byte
// and ends. It ends as well on a bad or late frame and when the peer leaves.
class THandOffConnection : public QObject {
public:
  THandOffConnection(int fd, const TInstanceChannelServer::THandler& handler, QObject* parent)
      : QObject(parent), FFd(fd), FHandler(handler), FNotifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
  {
    connect(FNotifier, &QSocketNotifier::activated, this, &THandOffConnection::Read);
    QTimer::singleShot(FrameTimeoutMs, this, &THandOffConnection::End);
  }
  ~THandOffConnection() override
  {
    FNotifier->setEnabled(false);
    ::close(FFd);
  }

private:
  void End()
  {
    FNotifier->setEnabled(false);
    deleteLater();
  }

  // Takes what has arrived, never more than the frame the header announces.
  void Read()
  {
    const qsizetype wanted = FFrame.size() < FrameHeaderBytes ? FrameHeaderBytes : FrameHeaderBytes + FByteCount;
    const qsizetype had = FFrame.size();
    FFrame.resize(wanted);
    const ssize_t count = ::recv(FFd, FFrame.data() + had, wanted - had, MSG_DONTWAIT);
    const int error = errno;
    FFrame.resize(had + qMax<ssize_t>(count, 0));
    if (count < 0 && (error == EAGAIN || error == EINTR))
      return;
    if (count <= 0)
      return End();
    if (had < FrameHeaderBytes && FFrame.size() == FrameHeaderBytes) {
      FByteCount = qFromLittleEndian<quint32>(FFrame.constData());
      if (FByteCount > MaxPayloadBytes)
        return End();
    }
    if (FFrame.size() == FrameHeaderBytes + static_cast<qsizetype>(FByteCount))
      Deliver();
  }

  void Deliver()
  {
    // The handler may run events, and its window may end the server and this connection with
    // it: nothing of this connection runs meanwhile.
    FNotifier->setEnabled(false);
    const QPointer<THandOffConnection> alive(this);
    const TInstanceChannelServer::THandler handler = FHandler;
    handler(FFrame.mid(FrameHeaderBytes));
    if (!alive)
      return;
    ::send(FFd, "\x01", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    End();
  }

  int FFd;
  TInstanceChannelServer::THandler FHandler;
  QSocketNotifier* FNotifier;
  QByteArray FFrame;
  quint32 FByteCount = 0;
};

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

QString SessionChannelName(const QString& name)
{
  QCryptographicHash session(QCryptographicHash::Sha256);
  const QFileInfo settings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  // The same folder reached through a link is the same session; one not made yet has no links.
  const QString folder = settings.exists() ? settings.canonicalFilePath() : QDir::cleanPath(settings.absoluteFilePath());
  session.addData(QFile::encodeName(folder));
  for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    session.addData(QByteArrayView("\0", 1));
    session.addData(qgetenv(display));
  }
  // Sixteen hex digits keep the socket path well inside its limit.
  return name + u'-' + QString::fromLatin1(session.result().toHex().left(16));
}

bool SendToRunningInstance(const QString& name, const QByteArray& payload)
{
  QByteArray frame(FrameHeaderBytes, Qt::Uninitialized);
  qToLittleEndian(static_cast<quint32>(payload.size()), frame.data());
  frame += payload;
  // Only the answer tells that the instance took the command line. One it closed unread is sent
  // again; without any answer it may have been taken, and sending again could open it twice.
  for (int attempt = 0; attempt < HandOffAttempts; ++attempt) {
    bool found = false;
    const THandOffAnswer answer = HandOff(InstanceChannelPath(name), frame, found);
    if (!found || answer != THandOffAnswer::Closed)
      return answer == THandOffAnswer::Taken;
  }
  return false;
}

bool IsInstanceListening(const QString& name)
{
  const TChannelDescriptor socket(ConnectToChannel(InstanceChannelPath(name)));
  return socket.Get() >= 0;
}

TInstanceChannelServer::TInstanceChannelServer(const QString& name, THandler handler, QObject* parent)
    : QObject(parent), FName(name), FHandler(std::move(handler)), FListenCheck(new QTimer(this))
{
  FListenCheck->setInterval(ListenCheckIntervalMs);
  connect(FListenCheck, &QTimer::timeout, this, &TInstanceChannelServer::KeepListening);
}

TInstanceChannelServer::~TInstanceChannelServer()
{
  if (OwnsSocketFile())
    ::unlink(QFile::encodeName(InstanceChannelPath(FName)).constData());
  Close();
}

bool TInstanceChannelServer::Listen()
{
  const QString folder = RuntimeFolder();
  if (!QDir().mkpath(folder) ||
      !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
    return false;
  // Binding replaces whatever lies at the path, so ask first whether an instance answers there;
  // what nobody answers on was left by an instance that died.
  if (IsInstanceListening(FName))
    return false;
  const QString path = InstanceChannelPath(FName);
  const std::optional<sockaddr_un> address = ChannelAddress(path);
  if (!address)
    return false;
  TChannelDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  const QByteArray encoded = QFile::encodeName(path);
  ::unlink(encoded.constData());
  struct stat info {};
  // The folder is the user's own; the socket is made so as well.
  if (listener.Get() < 0 ||
      ::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
      ::chmod(encoded.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(listener.Get(), SOMAXCONN) != 0 ||
      ::stat(encoded.constData(), &info) != 0)
    return false;
  Close();
  FListener = listener.Release();
  FSocketDevice = info.st_dev;
  FSocketInode = info.st_ino;
  FListenNotifier = new QSocketNotifier(FListener, QSocketNotifier::Read, this);
  connect(FListenNotifier, &QSocketNotifier::activated, this, &TInstanceChannelServer::Accept);
  FListenCheck->start();
  return true;
}

void TInstanceChannelServer::Close()
{
  delete FListenNotifier;
  FListenNotifier = nullptr;
  if (FListener >= 0)
    ::close(FListener);
  FListener = -1;
}

bool TInstanceChannelServer::OwnsSocketFile() const
{
  struct stat info {};
  return FListener >= 0 && ::stat(QFile::encodeName(InstanceChannelPath(FName)).constData(), &info) == 0 &&
         info.st_dev == FSocketDevice && info.st_ino == FSocketInode;
}

// Accepts again after a pause for descriptors, and listens anew when the socket file was
// removed or replaced, unless another instance has taken the place meanwhile.
void TInstanceChannelServer::KeepListening()
{
  if (OwnsSocketFile()) {
    FListenNotifier->setEnabled(true);
    return;
  }
  Close();
  if (!Listen() && IsInstanceListening(FName))
    FListenCheck->stop();
}

void TInstanceChannelServer::Accept()
{
  while (FListener >= 0) {
    // Beyond the connections served at once the others wait in the socket's queue, unread and
    // unanswered, until one of these ends.
    if (FConnections >= MaxConnections) {
      FListenNotifier->setEnabled(false);
      return;
    }
    const int fd = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED)
        continue;
      // Out of descriptors or memory: the waiting connections stay queued until the next check.
      if (errno != EAGAIN && errno != EWOULDBLOCK)
        FListenNotifier->setEnabled(false);
      return;
    }
    if (!PeerIsOwnUser(fd)) {
      ::close(fd);
      continue;
    }
    ++FConnections;
    auto* connection = new THandOffConnection(fd, FHandler, this);
    connect(connection, &QObject::destroyed, this, [this] {
      --FConnections;
      if (FListener >= 0)
        FListenNotifier->setEnabled(true);
    });
  }
}
