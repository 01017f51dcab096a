// A small HTTP server on 127.0.0.1 for the tests of the HTTP clients, plain or over TLS with a
// certificate of its own for 127.0.0.1. Every connection is served on a thread of its own and
// kept open between requests; every request is recorded and answered by the test's handler.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TLoopbackHttpServer {
public:
  struct TRequest {
    // The request line and the header lines, up to the blank line.
    std::string Head;
    std::string Body;
    // The first line, "GET /path HTTP/1.1".
    std::string Line() const;
    // The value of the first header of that name (case-insensitive), empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
  };
  // The bytes to send back; the connection then waits for the next request.
  using THandler = std::function<std::string(const TRequest& request)>;

  explicit TLoopbackHttpServer(THandler handler, bool tls = false);
  ~TLoopbackHttpServer();
  TLoopbackHttpServer(const TLoopbackHttpServer&) = delete;
  TLoopbackHttpServer& operator=(const TLoopbackHttpServer&) = delete;

  uint16_t Port() const { return FPort; }
  // "http://127.0.0.1:<port><path>" (https with TLS).
  QByteArray Url(const std::string& path) const;
  std::vector<TRequest> Requests() const;

  // The server's certificate in PEM form, to trust it as a CA bundle.
  static QByteArray CertificatePem();
  // A complete response with a Content-Length.
  static std::string Response(int status, const std::string& body, const std::string& extraHeaders = {});

private:
  void AcceptLoop();
  void Serve(int socket);

  THandler FHandler;
  bool FTls;
  int FListener = -1;
  uint16_t FPort = 0;
  mutable std::mutex FLock;
  bool FStopping = false;
  std::vector<int> FConnections;
  std::vector<std::thread> FServers;
  std::vector<TRequest> FRequests;
  std::thread FAcceptor;
};
