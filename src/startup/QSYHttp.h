// The program's own small HTTP client over libcurl's easy interface (engine/LibCurl.h). A caller
// fills the request fields, calls Init, optionally AddFormContent, then Perform, and on success
// reads the body from GetReceiveStream at position 0. Texts are 8-bit byte strings handed to
// libcurl as they are.
//
// Failures never raise: they are recorded in ErrorNo and ErrorMsg and give False. The numbers:
// 500 + libcurl's code for a refused option, a failed transfer or information request (the text
// names the option or the function, then libcurl's description); 500 "Can not initializes curl"
// without an easy handle; 600 + the form code "curl_formadd error"; 701 "WriteCallBack error";
// 702 "Read error on received stream: " and the reason; 703 "Received stream is not complete";
// 704 "Answer larger than allowed" when the body passes FAnswerCap;
// an HTTP status of 400 or more as the number itself, with Perform giving False.
//
// Threads: one object serves one thread at a time; Stop is the one call meant for another thread
// while Perform runs. Objects on different threads share only the module's cookies and TLS
// sessions (InitializeQSYHttp).
#pragma once

#include "engine/LibCurl.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class TQSYHttp {
public:
  // With a handle, uses it and leaves it to its owner, who must not use it after this object
  // without resetting it; with nil, makes and owns one that shares the module's cookies and TLS
  // sessions (none when libcurl is not loaded: Init then reports it).
  explicit TQSYHttp(LibCurl::CURL* curl = nullptr);
  virtual ~TQSYHttp();
  TQSYHttp(const TQSYHttp&) = delete;
  TQSYHttp& operator=(const TQSYHttp&) = delete;

  // Prepares one request: empties the receive stream and the last error, resets a borrowed
  // handle and builds the fixed header lines.
  bool Init();
  // Adds one part to the multipart form that a "POST" sends.
  bool AddFormContent(const QByteArray& name, const QByteArray& content);
  // Sets the request's options and runs the transfer; True only when the transfer succeeded and
  // the server answered below 400. Nothing is sent when an option is refused.
  bool Perform();
  // Empties the method and the content type and frees the header lines and form parts.
  virtual void CleanUp();
  // Aborts a running transfer from another thread; Perform then gives False, and the receive
  // stream keeps what arrived.
  void Stop();
  // Keeps the cookies in the file at path: read before and written when the handle goes.
  void SetupCookies(const QByteArray& filePath);

  // Readers of the received body at the stream's position. A block is one length byte (254:
  // a four-byte big-endian length follows instead) and that many bytes.
  bool Read(char* buffer, int64_t count);
  bool ReadBlockStr(QByteArray& text);
  // As ReadBlockStr, but a length byte of 255 gives nil and length 0; otherwise the bytes come
  // in length + 1 zeroed bytes.
  bool ReadBlockPChar(std::unique_ptr<char[]>& data, uint32_t& length);

  // The stream that receives the body.
  virtual QIODevice* GetReceiveStream();

  bool Cancel() const { return FCancel; }
  void SetCancel(bool cancel) { FCancel = cancel; }
  uint32_t ErrorNo() const { return FErrorNo; }
  // The server's status of the last transfer; 0 before one answered.
  int32_t ResponseCode() const { return FResponseCode; }
  const QByteArray& ErrorMsg() const { return FErrorMsg; }

  // The request. "POST" posts the form parts or the body; any other method gets.
  QByteArray FURL;
  QByteArray FHTTPMethod;
  QByteArray FHTTPBody;
  // Sent as a header line with a request other than "POST".
  QByteArray FContentType;
  // Further header lines ("Name: value"), sent as they are and never written anywhere else.
  QList<QByteArray> FHeaderLines;
  // A transfer that receives nothing for this many seconds fails (libcurl's 28); 0 waits.
  int32_t FStallSeconds = 0;
  // The most bytes of body the answer may bring (701 with 704's text past it); 0 for no limit.
  int64_t FAnswerCap = 0;
  // Asked while the transfer runs, on its thread: true stops it as Stop does.
  std::function<bool()> FIsCancelled;
  QByteArray FUserAgent;
  bool FUse_PasswordAuth = false;
  QByteArray FAuth_username;
  QByteArray FAuth_password;
  bool FUse_CertAuth = false;
  QByteArray FClientKey;
  QByteArray FClientCert;
  QByteArray FPassphrase;
  // Checks the server's certificate and name, against the CA bundle file FCACert when given.
  bool FVerifyCACert = true;
  QByteArray FCACert;
  bool FUse_Proxy = false;
  CURLPROXYTYPE FProxy_type = CURLPROXY_HTTP;
  QByteArray FProxy_host;
  int32_t FProxy_port = 0;
  QByteArray FProxy_username;
  QByteArray FProxy_password;

protected:
  // Reads the server's status; 400 or more becomes the error.
  virtual bool CheckResponseCode();
  // Whether the body arrived whole; always, for a plain download.
  virtual bool CheckReceived();
  virtual bool SetupRequest();

private:
  static size_t WriteRoutine(char* data, size_t size, size_t count, void* object);
  static int ProgressRoutine(void* object, double, double, double, double);
  static LibCurl::curl_socket_t SocketRoutine(void* object, int purpose, LibCurl::curl_sockaddr* address);

  template <typename TValue>
  bool SetOption(LibCurl::CURLoption option, TValue value);
  bool SetupMethod();
  bool SetupTransfer();
  bool SetupAuthentication();
  bool SetupCertificateChecks();
  bool SetupProxy();
  void BuildHeaderList();
  void AppendHeader(const QByteArray& line);
  void FreeRequestParts();
  void ResetReceiveStream();
  void ForgetSocket();
  bool ReadBlockLength(uint8_t& mark, uint32_t& length);
  bool Succeeded(LibCurl::CURLcode code, const char* what);
  bool Fail(uint32_t errorNo, const QByteArray& message);

  QBuffer FReceiveStream;
  LibCurl::CURL* FCurl = nullptr;
  // Guards FCurlSocket between the transfer and Stop.
  std::mutex FSocketLock;
  LibCurl::curl_socket_t FCurlSocket = LibCurl::CURL_SOCKET_BAD;
  LibCurl::curl_httppost* FFirstPost = nullptr;
  LibCurl::curl_httppost* FLastPost = nullptr;
  LibCurl::curl_slist* FSList = nullptr;
  std::atomic<bool> FCancel = false;
  int32_t FResponseCode = 0;
  uint32_t FErrorNo = 0;
  QByteArray FErrorMsg;
  // libcurl's own words on a failed transfer: what went wrong with this request, where its
  // number's general text may name what the request never used.
  char FTransferError[LibCurl::CURL_ERROR_SIZE] = {};
  bool FCurlOwner;
};

// The module's share of cookies and TLS sessions among every owned handle. The first owned
// handle makes it, loading libcurl first (any thread, once); it is freed at shut-down on the main
// thread, before libcurl goes.
void InitializeQSYHttp();
void FinalizeQSYHttp();

// A GET of url through the saved proxy and certificate settings (the CA bundle beside the
// executable while verification is on); the body, or nothing on any failure. The program's
// downloads (HttpDownload) go through it once start-up installed it.
std::optional<QByteArray> QSYHttpDownload(const QString& url);
