#include "support/LoopbackHttpServer.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A self-signed certificate for the IP address 127.0.0.1, valid 2000 to 2100, and its key: made
// for these tests only, trusted by nothing else.
constexpr char CertificateText[] = R"(-----BEGIN CERTIFICATE-----
MIIBXDCCAQKgAwIBAgIBATAKBggqhkjOPQQDAjAUMRIwEAYDVQQDDAkxMjcuMC4w
LjEwIBcNMDAwMTAxMDAwMDAwWhgPMjEwMDAxMDEwMDAwMDBaMBQxEjAQBgNVBAMM
CTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABD1baN5znT7iKTzM
SKgEDZhzXC+LjUtkQouKvKO3UmAswZBy2OzI8CGGYjTOJ8IRBnCamy90trj2ESUc
4ad1rPajQzBBMA8GA1UdEwEB/wQFMAMBAf8wDwYDVR0RBAgwBocEfwAAATAdBgNV
HQ4EFgQU1qJiU2jXc6hqsL2yXFZgdiEXqywwCgYIKoZIzj0EAwIDSAAwRQIgYO1y
fXkh54jZ6bYBRszv4mgOK/YXM6Jj3/SM40+p8B0CIQDWEW69bgtga5kmFjr03ebz
mcB55cfjCpbZRjeCgcwqaw==
-----END CERTIFICATE-----
)";
constexpr char KeyText[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgOC+6BHud8SdC0w+S
0IRgswIT7k0q93erllea8vHQPjqhRANCAAQ9W2jec50+4ik8zEioBA2Yc1wvi41L
ZEKLiryjt1JgLMGQctjsyPAhhmI0zifCEQZwmpsvdLa49hElHOGndaz2
-----END PRIVATE KEY-----
)";

// One served connection: bytes in, bytes out; false once the peer or the server has gone.
class TChannel {
public:
  virtual ~TChannel() = default;
  virtual bool Receive(std::string& into) = 0;
  virtual bool Send(const std::string& bytes) = 0;
};

class TPlainChannel : public TChannel {
public:
  explicit TPlainChannel(int socket) : FSocket(socket) {}
  bool Receive(std::string& into) override
  {
    char buffer[4096];
    const ssize_t received = recv(FSocket, buffer, sizeof buffer, 0);
    if (received <= 0)
      return false;
    into.append(buffer, static_cast<size_t>(received));
    return true;
  }
  bool Send(const std::string& bytes) override
  {
    for (size_t sent = 0; sent < bytes.size();) {
      const ssize_t now = send(FSocket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (now <= 0)
        return false;
      sent += static_cast<size_t>(now);
    }
    return true;
  }

private:
  int FSocket;
};

// Works on a duplicate of the socket, so that the server's shut-down of the original ends it.
class TTlsChannel : public TChannel {
public:
  explicit TTlsChannel(int socket)
  {
    FSocket.setSocketDescriptor(dup(socket));
    FSocket.setLocalCertificate(QSslCertificate(QByteArray(CertificateText)));
    FSocket.setPrivateKey(QSslKey(QByteArray(KeyText), QSsl::Ec));
    FSocket.startServerEncryption();
    FOpen = FSocket.waitForEncrypted(-1);
  }
  bool Receive(std::string& into) override
  {
    if (!FOpen || (FSocket.bytesAvailable() == 0 && !FSocket.waitForReadyRead(-1)))
      return false;
    into += FSocket.readAll().toStdString();
    return true;
  }
  bool Send(const std::string& bytes) override
  {
    FSocket.write(bytes.data(), static_cast<qint64>(bytes.size()));
    while (FSocket.bytesToWrite() > 0)
      if (!FSocket.waitForBytesWritten(-1))
        return false;
    return true;
  }

private:
  QSslSocket FSocket;
  bool FOpen = false;
};

std::string Lower(std::string text)
{
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Reads one request (head, then a body of Content-Length bytes) from the front of buffer.
bool ReadRequest(TChannel& channel, std::string& buffer, TLoopbackHttpServer::TRequest& request)
{
  size_t end;
  while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
    if (!channel.Receive(buffer))
      return false;
  request.Head = buffer.substr(0, end + 2);
  buffer.erase(0, end + 4);
  const std::string length = request.Header("Content-Length");
  const size_t bodyLength = length.empty() ? 0 : std::stoul(length);
  while (buffer.size() < bodyLength)
    if (!channel.Receive(buffer))
      return false;
  request.Body = buffer.substr(0, bodyLength);
  buffer.erase(0, bodyLength);
  return true;
}

} // namespace

std::string TLoopbackHttpServer::TRequest::Line() const { return Head.substr(0, Head.find("\r\n")); }

std::string TLoopbackHttpServer::TRequest::Header(const std::string& name) const
{
  const std::string head = Lower(Head);
  const size_t at = head.find("\r\n" + Lower(name) + ":");
  if (at == std::string::npos)
    return {};
  size_t start = at + name.size() + 3;
  while (start < Head.size() && Head[start] == ' ')
    ++start;
  return Head.substr(start, Head.find("\r\n", start) - start);
}

bool TLoopbackHttpServer::TRequest::HasHeader(const std::string& name) const
{
  return Lower(Head).find("\r\n" + Lower(name) + ":") != std::string::npos;
}

TLoopbackHttpServer::TLoopbackHttpServer(THandler handler, bool tls) : FHandler(std::move(handler)), FTls(tls)
{
  FListener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(FListener, reinterpret_cast<sockaddr*>(&address), size);
  listen(FListener, 16);
  getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &size);
  FPort = ntohs(address.sin_port);
  FAcceptor = std::thread(&TLoopbackHttpServer::AcceptLoop, this);
}

TLoopbackHttpServer::~TLoopbackHttpServer()
{
  {
    std::lock_guard lock(FLock);
    FStopping = true;
    shutdown(FListener, SHUT_RDWR);
    for (int connection : FConnections)
      shutdown(connection, SHUT_RDWR);
  }
  FAcceptor.join();
  for (std::thread& server : FServers)
    server.join();
  for (int connection : FConnections)
    close(connection);
  close(FListener);
}

QByteArray TLoopbackHttpServer::Url(const std::string& path) const
{
  return QByteArray(FTls ? "https" : "http") + "://127.0.0.1:" + QByteArray::number(FPort) +
         QByteArray::fromStdString(path);
}

std::vector<TLoopbackHttpServer::TRequest> TLoopbackHttpServer::Requests() const
{
  std::lock_guard lock(FLock);
  return FRequests;
}

QByteArray TLoopbackHttpServer::CertificatePem() { return QByteArray(CertificateText); }

std::string TLoopbackHttpServer::Response(int status, const std::string& body, const std::string& extraHeaders)
{
  return "HTTP/1.1 " + std::to_string(status) + " Answer\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
         extraHeaders + "\r\n" + body;
}

void TLoopbackHttpServer::AcceptLoop()
{
  for (;;) {
    const int connection = accept(FListener, nullptr, nullptr);
    if (connection < 0 && errno == EINTR)
      continue;
    std::lock_guard lock(FLock);
    if (connection < 0 || FStopping) {
      if (connection >= 0)
        close(connection);
      return;
    }
    FConnections.push_back(connection);
    FServers.emplace_back(&TLoopbackHttpServer::Serve, this, connection);
  }
}

void TLoopbackHttpServer::Serve(int socket)
{
  const std::unique_ptr<TChannel> channel =
    FTls ? std::unique_ptr<TChannel>(new TTlsChannel(socket)) : std::make_unique<TPlainChannel>(socket);
  std::string buffer;
  TRequest request;
  while (ReadRequest(*channel, buffer, request)) {
    {
      std::lock_guard lock(FLock);
      FRequests.push_back(request);
    }
    if (!channel->Send(FHandler(request)))
      return;
  }
}
