// The SSH module's tunnels over libssh (see SshTunnelModule.h and EngineSshTunnel.h).
#include "SshTunnelModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libssh/libssh.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

using namespace Qt::StringLiterals;

namespace Engine {

namespace {

// How long the SSH server may take to answer a step of connecting or logging in.
constexpr long SshTimeoutSeconds = 15;
// The longest the pump waits before it looks again at data libssh may hold in its buffers.
constexpr int PumpLookMs = 20;
constexpr size_t PumpBufferSize = 64 * 1024;

// A local connection and the SSH channel that carries it.
struct TForward {
  int Socket = -1;
  ssh_channel Channel = nullptr;
};

void CloseForward(TForward& forward)
{
  if (forward.Channel) {
    ssh_channel_close(forward.Channel);
    ssh_channel_free(forward.Channel);
    forward.Channel = nullptr;
  }
  if (forward.Socket >= 0) {
    ::close(forward.Socket);
    forward.Socket = -1;
  }
}

bool SendAll(int socket, const char* data, int size)
{
  while (size > 0) {
    const ssize_t sent = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
    if (sent <= 0)
      return false;
    data += sent;
    size -= int(sent);
  }
  return true;
}

// A listening socket on 127.0.0.1 at a port the system picks; -1 when none can be made.
int ListenOnLoopback(int& port)
{
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener < 0)
    return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener);
    return -1;
  }
  port = ntohs(address.sin_port);
  return listener;
}

// A TCP connection to the SSH server made here, so that a cancel can cut it at any moment (libssh
// owns it from then on and closes it); -1 and the reason when none was made. The wait for the
// server looks at the stop flag between short slices.
int ConnectSshSocket(const QString& host, unsigned int port, const std::atomic<bool>& stopping, QString& error)
{
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const QByteArray service = QByteArray::number(port);
  if (const int failed = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found); failed != 0) {
    error = u"Cannot find the SSH server %1: %2"_s.arg(host, QString::fromUtf8(gai_strerror(failed)));
    return -1;
  }
  int connected = -1;
  int cause = 0;
  for (addrinfo* at = found; at && connected < 0 && !stopping; at = at->ai_next) {
    const int socket = ::socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, at->ai_protocol);
    if (socket < 0)
      continue;
    int result = ::connect(socket, at->ai_addr, at->ai_addrlen);
    if (result != 0 && errno == EINPROGRESS) {
      pollfd wait{socket, POLLOUT, 0};
      for (int waited = 0; !stopping && waited < SshTimeoutSeconds * 1000; waited += 100)
        if (::poll(&wait, 1, 100) != 0)
          break;
      socklen_t length = sizeof cause;
      result =
        (wait.revents & POLLOUT) && ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &cause, &length) == 0 && cause == 0 ? 0
                                                                                                                   : -1;
      if (!(wait.revents & POLLOUT))
        cause = ETIMEDOUT;
    } else if (result != 0)
      cause = errno;
    if (result == 0 && ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) & ~O_NONBLOCK) == 0)
      connected = socket;
    else
      ::close(socket);
  }
  ::freeaddrinfo(found);
  if (connected < 0)
    error = stopping ? u"The connection was cancelled."_s
                     : u"Cannot connect to the SSH server %1:%2: %3"_s.arg(
                         host, QString::number(port), QString::fromLocal8Bit(strerror(cause)));
  return connected;
}

QString SshText(ssh_session session) { return QString::fromUtf8(ssh_get_error(session)).trimmed(); }

// "SHA256:…" of the server's host key; empty when it cannot be read.
QString HostKeyFingerprint(ssh_session session)
{
  ssh_key key = nullptr;
  if (ssh_get_server_publickey(session, &key) != SSH_OK)
    return {};
  unsigned char* hash = nullptr;
  size_t length = 0;
  QString text;
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == SSH_OK) {
    char* fingerprint = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    text = QString::fromUtf8(fingerprint);
    ssh_string_free_char(fingerprint);
    ssh_clean_pubkey_hash(&hash);
  }
  ssh_key_free(key);
  return text;
}

// Empty when the host key is the recorded one, or a new one the question accepted (then
// recorded); else why the connection is refused.
QString CheckHostKey(ssh_session session, const TSshTunnelSettings& settings, const TSshHostKeyQuestion& question)
{
  const QString fingerprint = HostKeyFingerprint(session);
  switch (ssh_session_is_known_server(session)) {
  case SSH_KNOWN_HOSTS_OK:
    return {};
  case SSH_KNOWN_HOSTS_CHANGED:
  case SSH_KNOWN_HOSTS_OTHER:
    return u"The host key of the SSH server %1:%2 has changed (now %3). It may be an attack: the connection "
           "is refused. Remove the old key from \"%4\" only if you know the server's key has changed."_s
             .arg(settings.Host)
             .arg(settings.Port)
             .arg(fingerprint, QDir::toNativeSeparators(settings.KnownHostsFile));
  case SSH_KNOWN_HOSTS_NOT_FOUND:
  case SSH_KNOWN_HOSTS_UNKNOWN:
    break;
  case SSH_KNOWN_HOSTS_ERROR:
  default:
    return u"The known SSH host keys cannot be read: %1"_s.arg(SshText(session));
  }
  if (!question || !question(settings.Host, settings.Port, fingerprint))
    return u"The host key of the SSH server %1:%2 (%3) is not known and was not accepted."_s.arg(settings.Host)
      .arg(settings.Port)
      .arg(fingerprint);
  QDir().mkpath(QFileInfo(settings.KnownHostsFile).absolutePath());
  if (ssh_session_update_known_hosts(session) != SSH_OK)
    return u"The host key cannot be recorded: %1"_s.arg(SshText(session));
  return {};
}

QString LogIn(ssh_session session, const TSshTunnelSettings& settings)
{
  const QByteArray user = settings.User.toUtf8();
  // The server is asked which methods it offers first; some refuse a login that skips this.
  ssh_userauth_none(session, user.constData());
  if (settings.Method != TSshAuthMethod::Password) {
    ssh_key key = nullptr;
    const QByteArray passphrase = settings.Passphrase.toUtf8();
    if (ssh_pki_import_privkey_file(QFile::encodeName(settings.KeyFile).constData(),
                                    passphrase.isEmpty() ? nullptr : passphrase.constData(), nullptr, nullptr,
                                    &key) != SSH_OK)
      return u"The private key \"%1\" cannot be read (or the passphrase is wrong)."_s.arg(
        QDir::toNativeSeparators(settings.KeyFile));
    const int result = ssh_userauth_publickey(session, user.constData(), key);
    ssh_key_free(key);
    if (result == SSH_AUTH_SUCCESS)
      return {};
    if (settings.Method == TSshAuthMethod::PublicKey)
      return u"The SSH server refused the key of %1: %2"_s.arg(settings.User, SshText(session));
  }
  const QByteArray password = settings.Password.toUtf8();
  if (ssh_userauth_password(session, user.constData(), password.constData()) == SSH_AUTH_SUCCESS)
    return {};
  return u"The SSH server refused the password of %1: %2"_s.arg(settings.User, SshText(session));
}

// A tunnel of libssh: the session, the local listener and the thread that pumps the forwarded
// connections.
class TLibsshTunnel final : public TSshTunnelSession {
public:
  TLibsshTunnel() : FState(std::make_shared<TState>()) {}
  ~TLibsshTunnel() override { Close(); }

  QString Open(const TSshTunnelSettings& settings, const TSshHostKeyQuestion& question) override;
  int LocalPort() const override { return FLocalPort.load(); }
  void Cancel() override;
  void Close() override;

private:
  struct TState;
  void Pump();

  const std::shared_ptr<TState> FState;
  std::atomic<int> FLocalPort{0};
  std::thread FPump;
};

struct TLibsshTunnel::TState {
  std::mutex Lock;
  ssh_session Session = nullptr;
  // The session's socket, for a Close on another thread to cut a login that waits.
  std::atomic<int> SessionSocket{-1};
  std::atomic<bool> Stopping{false};
  int Listener = -1;
  // A pipe whose write end wakes the pump to stop.
  int Wake[2] = {-1, -1};
  QByteArray TargetHost;
  int TargetPort = 0;
  int LocalPort = 0;
};

QString TLibsshTunnel::Open(const TSshTunnelSettings& settings, const TSshHostKeyQuestion& question)
{
  ssh_session session = ssh_new();
  if (!session)
    return u"The SSH library cannot start a session."_s;
  const QByteArray host = settings.Host.toUtf8();
  const QByteArray user = settings.User.toUtf8();
  const QByteArray knownHosts = QFile::encodeName(settings.KnownHostsFile);
  const unsigned int port = unsigned(settings.Port > 0 ? settings.Port : 22);
  const long timeout = SshTimeoutSeconds;
  const int noConfig = 0;
  ssh_options_set(session, SSH_OPTIONS_HOST, host.constData());
  ssh_options_set(session, SSH_OPTIONS_PORT, &port);
  ssh_options_set(session, SSH_OPTIONS_USER, user.constData());
  ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &timeout);
  // Only the program's own file of host keys decides; the user's SSH configuration is not read.
  ssh_options_set(session, SSH_OPTIONS_PROCESS_CONFIG, &noConfig);
  ssh_options_set(session, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData());
  ssh_options_set(session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts.constData());
  {
    const std::lock_guard lock(FState->Lock);
    FState->Session = session;
  }
  QString error;
  const int socket = ConnectSshSocket(settings.Host, port, FState->Stopping, error);
  if (socket >= 0) {
    ssh_options_set(session, SSH_OPTIONS_FD, &socket);
    FState->SessionSocket = socket;
    // A cancel that came while the socket was being handed over still cuts it.
    if (FState->Stopping)
      ::shutdown(socket, SHUT_RDWR);
    if (ssh_connect(session) != SSH_OK)
      error = u"Cannot connect to the SSH server %1:%2: %3"_s.arg(settings.Host, QString::number(port), SshText(session));
  }
  if (error.isEmpty() && FState->Stopping)
    error = u"The connection was cancelled."_s;
  if (error.isEmpty())
    error = CheckHostKey(session, settings, question);
  if (error.isEmpty())
    error = LogIn(session, settings);
  if (error.isEmpty() && FState->Stopping)
    error = u"The connection was cancelled."_s;
  int localPort = 0;
  if (error.isEmpty()) {
    FState->Listener = ListenOnLoopback(localPort);
    if (FState->Listener < 0 || ::pipe2(FState->Wake, O_CLOEXEC | O_NONBLOCK) != 0)
      error = u"No local port can be opened for the SSH tunnel."_s;
  }
  if (!error.isEmpty()) {
    Close();
    return error;
  }
  FState->TargetHost = settings.TargetHost.toUtf8();
  FState->TargetPort = settings.TargetPort;
  FState->LocalPort = localPort;
  FLocalPort = localPort;
  FPump = std::thread([this] { Pump(); });
  return {};
}

void TLibsshTunnel::Cancel()
{
  TState& state = *FState;
  state.Stopping = true;
  // A login that still waits for the server, and every forwarded connection, end when the
  // session's socket is cut.
  if (const int socket = state.SessionSocket.load(); socket >= 0)
    ::shutdown(socket, SHUT_RDWR);
}

void TLibsshTunnel::Close()
{
  const std::shared_ptr<TState> state = FState;
  Cancel();
  if (state->Wake[1] >= 0) {
    const char stop = 's';
    [[maybe_unused]] const ssize_t written = ::write(state->Wake[1], &stop, 1);
  }
  if (FPump.joinable())
    FPump.join();
  FLocalPort = 0;
  const std::lock_guard lock(state->Lock);
  state->SessionSocket = -1;
  if (state->Session) {
    ssh_disconnect(state->Session);
    ssh_free(state->Session);
    state->Session = nullptr;
  }
  for (int* fd : {&state->Listener, &state->Wake[0], &state->Wake[1]})
    if (*fd >= 0) {
      ::close(*fd);
      *fd = -1;
    }
}

// Accepts local connections and carries their bytes both ways; runs until Close.
void TLibsshTunnel::Pump()
{
  const std::shared_ptr<TState> state = FState;
  ssh_session session = state->Session;
  std::vector<TForward> forwards;
  std::vector<char> buffer(PumpBufferSize);
  while (!state->Stopping) {
    std::vector<pollfd> waits{
      {state->Wake[0], POLLIN, 0}, {state->Listener, POLLIN, 0}, {ssh_get_fd(session), POLLIN, 0}};
    for (const TForward& forward : forwards)
      waits.push_back({forward.Socket, POLLIN, 0});
    if (::poll(waits.data(), waits.size(), PumpLookMs) < 0 && errno != EINTR)
      break;
    if (state->Stopping)
      break;
    // The forwards polled this time; one accepted below is read from the next time.
    const size_t polled = waits.size() - 3;
    if (waits[1].revents & POLLIN) {
      const int socket = ::accept4(state->Listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (socket >= 0) {
        ssh_channel channel = ssh_channel_new(session);
        if (channel && ssh_channel_open_forward(channel, state->TargetHost.constData(), state->TargetPort, "127.0.0.1",
                                                state->LocalPort) == SSH_OK)
          forwards.push_back({socket, channel});
        else {
          TForward failed{socket, channel};
          if (channel)
            ssh_channel_free(std::exchange(failed.Channel, nullptr));
          CloseForward(failed);
        }
      }
    }
    for (size_t i = 0; i < forwards.size(); ++i) {
      TForward& forward = forwards[i];
      bool open = true;
      // From the local client to the server.
      if (i < polled && (waits[3 + i].revents & (POLLIN | POLLHUP | POLLERR))) {
        const ssize_t got = ::recv(forward.Socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got > 0)
          open = ssh_channel_write(forward.Channel, buffer.data(), uint32_t(got)) == int(got);
        else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
          open = false;
      }
      // From the server to the local client, also what libssh read into its buffers already.
      while (open) {
        const int got = ssh_channel_read_nonblocking(forward.Channel, buffer.data(), uint32_t(buffer.size()), 0);
        if (got > 0)
          open = SendAll(forward.Socket, buffer.data(), got);
        else {
          open = got == 0 && !ssh_channel_is_eof(forward.Channel) && ssh_channel_is_open(forward.Channel);
          break;
        }
      }
      if (!open)
        CloseForward(forward);
    }
    std::erase_if(forwards, [](const TForward& forward) { return forward.Socket < 0; });
  }
  for (TForward& forward : forwards)
    CloseForward(forward);
}

} // namespace
} // namespace Engine

extern "C" Q_DECL_EXPORT Engine::TSshTunnelSession* deverir_ssh_new_tunnel() { return new Engine::TLibsshTunnel; }

// The engine calls it through this type.
static_assert(std::is_same_v<decltype(&deverir_ssh_new_tunnel), TSshModuleNewTunnel>);
