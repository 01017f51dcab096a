/*
 * Exercises the HTTP client TQSYHttp over real sockets: loopback servers answer its requests, and
 * the tests compare what the server recorded with what the client reports. A client's fields are
 * filled first, then Init and Perform are called, and after that the error and the received body
 * are read. ErrorNo keeps an HTTP status from 400 up as it is, adds 500 to a libcurl code, and is
 * 703 when a block in the body is cut short. Most tests rely on a fixture that loads libcurl
 * before the module's share; the later ones let a first client load it, or write bytes straight
 * into the receive stream.
 */
#include "startup/QSYHttp.h"

#include "support/LoopbackHttpServer.h"

#include "engine/LibCurl.h"
#include "forms/WDialogs.h"

#include <QDir>
#include <QFile>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using TRequest = TLoopbackHttpServer::TRequest;

namespace {

// An upper limit for a wait, not a delay: a waiting test goes on as soon as its condition holds.
constexpr auto Patience = std::chrono::seconds(60);

// Rewinds first, because receiving leaves the stream's position behind the last byte written. It
// moves the position the transfer writes at, so call it only when no transfer is running.
QByteArray Body(TQSYHttp& http)
{
  QIODevice* stream = http.GetReceiveStream();
  stream->seek(0);
  return stream->readAll();
}

std::string Basic(const char* credentials) { return "Basic " + QByteArray(credentials).toBase64().toStdString(); }

// libcurl up and the module's share made, as start-up leaves them.
class QSYHttpTest : public testing::Test {
protected:
  void SetUp() override
  {
    // Message boxes are collected instead of shown, and TearDown fails the test if there were any.
    SetMessagePresenter([this](const QString& message, int) { FBoxes.append(message); });
    InitializeLibCurl();
    InitializeQSYHttp();
    // Checked last, so that a library that did not load stops the test before its body runs;
    // TearDown still runs then.
    ASSERT_EQ(LibCurlLoadState(), lsLoaded);
  }
  void TearDown() override
  {
    // The reverse of SetUp: the share is a libcurl object, so it has to go while the library is
    // still loaded.
    FinalizeQSYHttp();
    FinalizeLibCurl();
    // The presenter holds a pointer to this fixture and must be gone before the fixture is
    // destroyed.
    SetMessagePresenter({});
    EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
  }

  // A fresh client that gets path from the server.
  static void Prepare(TQSYHttp& http, const TLoopbackHttpServer& server, const std::string& path)
  {
    // Sets only the method and the URL. Options such as credentials, proxy or certificates are set
    // by the tests before this call, since Init follows at once.
    http.FHTTPMethod = "GET";
    http.FURL = server.Url(path);
    ASSERT_TRUE(http.Init());
  }

  QStringList FBoxes;
};

TEST_F(QSYHttpTest, GetSendsTheFixedHeaderLinesAndReceivesTheBody)
{
  TLoopbackHttpServer server([](const TRequest&) { return TLoopbackHttpServer::Response(200, "{\\rtf1 terms}"); });
  TQSYHttp http;
  http.FUserAgent = "Deverir/3.0";
  http.FContentType = "text/plain";
  Prepare(http, server, "/legal/terms.rtf");

  EXPECT_TRUE(http.Perform());

  EXPECT_EQ(http.ErrorNo(), 0u);
  EXPECT_EQ(Body(http), "{\\rtf1 terms}");
  ASSERT_EQ(server.Requests().size(), 1u);
  const TRequest request = server.Requests().front();
  EXPECT_EQ(request.Line(), "GET /legal/terms.rtf HTTP/1.1");
  // The lines are listed in the order they must have in the request, which the loop below checks
  // along with their values.
  const std::pair<const char*, const char*> fixed[] = {{"User-Agent", "Deverir/3.0"},
                                                       {"Pragma", "no-cache"},
                                                       {"Cache-Control", "no-cache, no-store, must-revalidate"},
                                                       {"Connection", "Keep-Alive"},
                                                       {"Proxy-Connection", "Keep-Alive"},
                                                       {"Content-Type", "text/plain"}};
  size_t previous = 0;
  for (const auto& [name, value] : fixed) {
    EXPECT_EQ(request.Header(name), value) << name;
    // The line break in front of the name keeps "Connection:" from matching inside
    // "Proxy-Connection:". Each position must lie behind the previous one.
    const size_t at = request.Head.find(std::string("\r\n") + name + ":");
    EXPECT_GT(at, previous) << name << " out of order";
    previous = at;
  }
  EXPECT_EQ(request.Header("Accept-Encoding"), "gzip,deflate");
  EXPECT_FALSE(request.HasHeader("Expect"));
}

TEST_F(QSYHttpTest, StatusOfFourHundredOrMoreIsAnErrorAndTheBodyIsKept)
{
  TLoopbackHttpServer server([](const TRequest& request) {
    // The path carries the status to answer with: in "GET /404 HTTP/1.1" the three characters from
    // index 5 are "404".
    const int status = std::stoi(request.Line().substr(5, 3));
    return TLoopbackHttpServer::Response(status, "page " + std::to_string(status), "Location: /elsewhere\r\n");
  });
  struct TCase {
    int Status;
    bool Performed;
    uint32_t ErrorNo;
  };
  // 399 and 400 mark the border between success and error. The 302 row also shows that the
  // Location header is not followed: its own page arrives and one request is enough.
  for (const TCase& c : {TCase{200, true, 0}, TCase{302, true, 0}, TCase{399, true, 0}, TCase{400, false, 400},
                         TCase{404, false, 404}, TCase{500, false, 500}}) {
    SCOPED_TRACE(c.Status);
    TQSYHttp http;
    Prepare(http, server, "/" + std::to_string(c.Status));

    EXPECT_EQ(http.Perform(), c.Performed);

    EXPECT_EQ(http.ErrorNo(), c.ErrorNo);
    EXPECT_EQ(Body(http), "page " + QByteArray::number(c.Status));
  }
}

TEST_F(QSYHttpTest, CompressedBodyArrivesInflated)
{
  const QByteArray text = QByteArray("Terms of Service. ").repeated(200);
  // qCompress puts a four-byte length before the zlib stream that HTTP's "deflate" carries.
  const std::string deflated = qCompress(text).mid(4).toStdString();
  // The client must undo the encoding itself, since the server sends the compressed bytes as they
  // are under a matching Content-Encoding line.
  TLoopbackHttpServer server(
    [&](const TRequest&) { return TLoopbackHttpServer::Response(200, deflated, "Content-Encoding: deflate\r\n"); });
  TQSYHttp http;
  Prepare(http, server, "/terms.rtf");

  EXPECT_TRUE(http.Perform());

  EXPECT_EQ(Body(http), text);
}

TEST_F(QSYHttpTest, PostSendsTheBodyOrTheFormParts)
{
  TLoopbackHttpServer server([](const TRequest&) { return TLoopbackHttpServer::Response(200, "posted"); });
  // At 3007 bytes the body is over the 1024 from which some libcurl releases first ask with an
  // Expect header, so the check for that header below has something to catch.
  const QByteArray longBody = "reason=" + QByteArray(3000, 'x');
  {
    TQSYHttp http;
    http.FHTTPMethod = "POST";
    http.FURL = server.Url("/ticket");
    http.FContentType = "text/plain";
    http.FHTTPBody = longBody;
    ASSERT_TRUE(http.Init());
    EXPECT_TRUE(http.Perform());
  }
  {
    TQSYHttp http;
    http.FHTTPMethod = "POST";
    http.FURL = server.Url("/form");
    // Form parts are added only after Init, unlike the plain body above, which is a field set
    // before it.
    ASSERT_TRUE(http.Init());
    ASSERT_TRUE(http.AddFormContent("product", "Deverir Dravent"));
    ASSERT_TRUE(http.AddFormContent("version", "3.0.8"));
    EXPECT_TRUE(http.Perform());
    EXPECT_EQ(Body(http), "posted");
  }

  const std::vector<TRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Line(), "POST /ticket HTTP/1.1");
  EXPECT_EQ(requests[0].Body, longBody.toStdString());
  // The content type line belongs to other methods; a long body goes without waiting to continue.
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_FALSE(requests[0].HasHeader("Expect"));
  EXPECT_EQ(requests[1].Line(), "POST /form HTTP/1.1");
  // Only the start is compared, because the boundary that follows it is chosen anew by libcurl for
  // each form.
  EXPECT_EQ(requests[1].Header("Content-Type").rfind("multipart/form-data", 0), 0u);
  for (const char* part : {"name=\"product\"\r\n\r\nDeverir Dravent\r\n", "name=\"version\"\r\n\r\n3.0.8\r\n"})
    EXPECT_NE(requests[1].Body.find(part), std::string::npos) << part;
}

TEST_F(QSYHttpTest, PasswordAuthenticationAnswersTheServersChallenge)
{
  TLoopbackHttpServer server([](const TRequest& request) {
    // The 401 is answered within a single Perform, so the client must report the result of the
    // final request and not the refusal before it.
    if (!request.HasHeader("Authorization"))
      return TLoopbackHttpServer::Response(401, "who?", "WWW-Authenticate: Basic realm=\"terms\"\r\n");
    return TLoopbackHttpServer::Response(200, "welcome");
  });
  TQSYHttp http;
  http.FUse_PasswordAuth = true;
  http.FAuth_username = "reader";
  http.FAuth_password = "s3cret";
  Prepare(http, server, "/private");

  EXPECT_TRUE(http.Perform());

  EXPECT_EQ(http.ErrorNo(), 0u);
  EXPECT_EQ(Body(http), "welcome");
  // Only the last request is examined; how many were needed to get there is left open.
  ASSERT_FALSE(server.Requests().empty());
  EXPECT_EQ(server.Requests().back().Header("Authorization"), Basic("reader:s3cret"));
}

TEST_F(QSYHttpTest, ProxyCarriesTheRequestWithItsCredentials)
{
  TLoopbackHttpServer proxy([](const TRequest& request) {
    if (!request.HasHeader("Proxy-Authorization"))
      return TLoopbackHttpServer::Response(407, "", "Proxy-Authenticate: Basic realm=\"office\"\r\n");
    return TLoopbackHttpServer::Response(200, "through the proxy");
  });
  TQSYHttp http;
  http.FHTTPMethod = "GET";
  // Names under .invalid never resolve, so the request can succeed only if the proxy receives it
  // and no lookup of the host is made here.
  http.FURL = "http://documents.invalid/deverircloud/terms.rtf";
  http.FUse_Proxy = true;
  http.FProxy_type = CURLPROXY_HTTP;
  http.FProxy_host = "127.0.0.1";
  http.FProxy_port = proxy.Port();
  http.FProxy_username = "office";
  http.FProxy_password = "pr0xy";
  ASSERT_TRUE(http.Init());

  EXPECT_TRUE(http.Perform());

  EXPECT_EQ(http.ErrorNo(), 0u);
  EXPECT_EQ(Body(http), "through the proxy");
  ASSERT_FALSE(proxy.Requests().empty());
  const TRequest last = proxy.Requests().back();
  // A proxy is sent the whole address in the request line, where a server is sent just the path.
  EXPECT_EQ(last.Line(), "GET http://documents.invalid/deverircloud/terms.rtf HTTP/1.1");
  EXPECT_EQ(last.Header("Proxy-Authorization"), Basic("office:pr0xy"));
}

TEST_F(QSYHttpTest, RefusedConnectionFailsWithLibcurlsText)
{
  // A bound socket that does not listen refuses connections and keeps its port from others.
  const int reserved = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(reserved, reinterpret_cast<sockaddr*>(&address), size), 0);
  // The port was left at zero, so bind picked a free one; this reads it back for the URL and for
  // the check of the error text.
  getsockname(reserved, reinterpret_cast<sockaddr*>(&address), &size);
  TQSYHttp http;
  http.FHTTPMethod = "GET";
  http.FURL = "http://127.0.0.1:" + QByteArray::number(ntohs(address.sin_port)) + "/terms.rtf";
  ASSERT_TRUE(http.Init());

  EXPECT_FALSE(http.Perform());

  close(reserved);
  constexpr int CouldNotConnect = 7;
  // A libcurl failure is reported as 500 plus its code, here 507. HTTP statuses are reported
  // unchanged, as the 404 in the test of statuses shows.
  EXPECT_EQ(http.ErrorNo(), 500u + CouldNotConnect);
  // libcurl's words on this transfer: the general text and the port it tried.
  const QByteArray told = http.ErrorMsg();
  EXPECT_TRUE(told.startsWith("curl_easy_perform: ")) << told.toStdString();
  EXPECT_TRUE(told.contains(LibCurl::curl_easy_strerror(CouldNotConnect))) << told.toStdString();
  EXPECT_TRUE(told.contains(" port " + QByteArray::number(ntohs(address.sin_port)))) << told.toStdString();
}

TEST_F(QSYHttpTest, RefusedOptionSendsNothing)
{
  TLoopbackHttpServer server([](const TRequest&) { return TLoopbackHttpServer::Response(200, "sent"); });
  TQSYHttp http;
  // libcurl takes no text option longer than 8,000,000 bytes.
  Prepare(http, server, "/" + std::string(8000000, 'a'));

  // Init has already succeeded, so the options reach libcurl in Perform. The URL is refused there
  // with 500 + 43 = 543, and the message names the option instead of the transfer.
  EXPECT_FALSE(http.Perform());

  constexpr int BadArgument = 43;
  EXPECT_EQ(http.ErrorNo(), 500u + BadArgument);
  EXPECT_EQ(http.ErrorMsg(), QByteArray("CURLOPT_URL: ") + LibCurl::curl_easy_strerror(BadArgument));
  EXPECT_TRUE(server.Requests().empty());
}

// Tells when the first bytes of the body are on their way into the stream.
class TWatchedHttp : public TQSYHttp {
public:
  QIODevice* GetReceiveStream() override
  {
    {
      // Raised under the lock and kept raised, so a waiter that comes after the notification still
      // sees it. The base class then hands out the stream as usual.
      std::lock_guard lock(FLock);
      FReceiving = true;
    }
    FReceived.notify_all();
    return TQSYHttp::GetReceiveStream();
  }
  bool WaitUntilReceiving()
  {
    std::unique_lock lock(FLock);
    // Returns the flag's state, so false means that no body began within the time limit; spurious
    // wake-ups are absorbed by the condition.
    return FReceived.wait_for(lock, Patience, [this] { return FReceiving; });
  }

private:
  std::mutex FLock;
  std::condition_variable FReceived;
  bool FReceiving = false;
};

TEST_F(QSYHttpTest, StopEndsARunningDownloadAndKeepsWhatArrived)
{
  // Promises far more than it sends, then sends nothing more.
  const std::string part(1000, 'a');
  // With 1000 of the promised 1,000,000 bytes sent, the transfer cannot complete, and only a stop
  // or a failure can end it.
  TLoopbackHttpServer server(
    [&](const TRequest&) { return "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + part; });
  TWatchedHttp http;
  Prepare(http, server, "/large.rtf");
  // Starts as true so that the later check passes only if Perform really returned false. The
  // worker writes it, and it is read after the join.
  bool performed = true;
  std::thread transfer([&] { performed = http.Perform(); });

  const bool receiving = http.WaitUntilReceiving();
  // Stop and join come before the first assertion, because leaving the test with a joinable thread
  // would terminate the whole process.
  http.Stop();
  transfer.join();

  ASSERT_TRUE(receiving);
  EXPECT_FALSE(performed);
  EXPECT_GT(http.ErrorNo(), 500u);
  EXPECT_TRUE(http.Cancel());
  const QByteArray received = Body(http);
  EXPECT_FALSE(received.isEmpty());
  // How much arrived before the stop is a matter of timing, so any non-empty beginning of the sent
  // part is accepted.
  EXPECT_TRUE(QByteArray::fromStdString(part).startsWith(received));
}

TEST_F(QSYHttpTest, OwnedHandleKeepsItsCookiesAndEachRequestStartsWithoutError)
{
  TLoopbackHttpServer server([](const TRequest& request) {
    // The cookie comes with a 404 on purpose: one request then shows both that cookies are kept
    // from a failed answer and that its error does not linger into the next request.
    if (request.Line().rfind("GET /login", 0) == 0)
      return TLoopbackHttpServer::Response(404, "", "Set-Cookie: session=abc123; Path=/\r\n");
    return TLoopbackHttpServer::Response(200, "terms");
  });
  QTemporaryDir folder;
  const QString jar = QDir(folder.path()).filePath(u"cookies.txt"_s);
  {
    TQSYHttp http;
    http.SetupCookies(QFile::encodeName(jar));
    Prepare(http, server, "/login");
    EXPECT_FALSE(http.Perform());
    EXPECT_EQ(http.ErrorNo(), 404u);

    // Ends the first request but keeps the handle and its cookies, so the same client can be
    // prepared again.
    http.CleanUp();
    Prepare(http, server, "/terms.rtf");
    EXPECT_TRUE(http.Perform());
    EXPECT_EQ(http.ErrorNo(), 0u);
  }

  const std::vector<TRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].Header("Cookie"), "session=abc123");
  // Read only after the block above has destroyed the client, since libcurl writes a cookie jar
  // when its handle is cleaned up.
  QFile saved(jar);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().contains("abc123"));
}

TEST_F(QSYHttpTest, OwnedHandlesShareTheirCookies)
{
  TLoopbackHttpServer server([](const TRequest& request) {
    if (request.Line().rfind("GET /login", 0) == 0)
      return TLoopbackHttpServer::Response(200, "", "Set-Cookie: session=shared7; Path=/\r\n");
    return TLoopbackHttpServer::Response(200, "terms");
  });
  QTemporaryDir folder;
  // Declared after the folder, so both clients are destroyed before the folder that holds their
  // jars is removed.
  TQSYHttp first;
  TQSYHttp second;
  // Each client has a jar of its own, so the cookie can reach the second one only through the
  // module's share.
  first.SetupCookies(QFile::encodeName(QDir(folder.path()).filePath(u"first.txt"_s)));
  second.SetupCookies(QFile::encodeName(QDir(folder.path()).filePath(u"second.txt"_s)));
  Prepare(first, server, "/login");
  ASSERT_TRUE(first.Perform());

  Prepare(second, server, "/terms.rtf");
  EXPECT_TRUE(second.Perform());

  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(server.Requests()[1].Header("Cookie"), "session=shared7");
}

TEST_F(QSYHttpTest, BorrowedHandleIsResetAndLeftToItsOwner)
{
  TLoopbackHttpServer server([](const TRequest&) { return TLoopbackHttpServer::Response(200, "terms"); });
  LibCurl::CURL* borrowed = LibCurl::curl_easy_init();
  ASSERT_NE(borrowed, nullptr);
  const auto CURLOPT_COOKIE = static_cast<LibCurl::CURLoption>(10022);
  // A leftover of the owner's: if the client did not reset the handle, this cookie would show up
  // in the request checked below.
  LibCurl::curl_easy_setopt(borrowed, CURLOPT_COOKIE, "stale=1");
  {
    TQSYHttp http(borrowed);
    Prepare(http, server, "/terms.rtf");
    EXPECT_TRUE(http.Perform());
    EXPECT_EQ(Body(http), "terms");
  }

  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_FALSE(server.Requests()[0].HasHeader("Cookie"));
  // Still the owner's: freeing it here would fail had the client freed it.
  LibCurl::curl_easy_reset(borrowed);
  LibCurl::curl_easy_cleanup(borrowed);
}

TEST_F(QSYHttpTest, CertificateChecksFollowVerifyCACert)
{
  // The HTTPS server is built on Qt's TLS support, so without it there is nothing to connect to.
  if (!QSslSocket::supportsSsl())
    GTEST_SKIP() << "Qt has no TLS back-end here to serve HTTPS";
  QTemporaryDir folder;
  const QString trusted = QDir(folder.path()).filePath(u"cacert.pem"_s);
  QFile file(trusted);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(TLoopbackHttpServer::CertificatePem());
  // Closing flushes the certificate to disk before libcurl reads the file by its path.
  file.close();
  const QByteArray missing = QFile::encodeName(QDir(folder.path()).filePath(u"none.pem"_s));
  // A marker and not an expected number: such a case accepts any libcurl error above 500 and
  // relies on the text to tell the reason.
  constexpr uint32_t AnyError = ~0u;
  struct TCase {
    const char* Name;
    bool Verify;
    QByteArray CACert;
    uint32_t ErrorNo;
    const char* Told; // a part of the error text, for a failure
  };
  // The server's own certificate serves as the trusted bundle, while the system's bundle does not
  // vouch for it. A missing file gives 500 + 77 = 577 and is named in the text, yet the same
  // missing file does no harm once checks are off.
  const TCase cases[] = {{"trusted bundle", true, QFile::encodeName(trusted), 0, ""},
                         {"system bundle", true, QByteArray(), AnyError, "certificate"},
                         {"missing bundle", true, missing, 500 + 77, "none.pem"},
                         {"checks off", false, missing, 0, ""}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLoopbackHttpServer server([](const TRequest&) { return TLoopbackHttpServer::Response(200, "secure"); }, true);
    TQSYHttp http;
    http.FVerifyCACert = c.Verify;
    http.FCACert = c.CACert;
    Prepare(http, server, "/terms.rtf");

    EXPECT_EQ(http.Perform(), c.ErrorNo == 0);

    if (c.ErrorNo == AnyError)
      EXPECT_GT(http.ErrorNo(), 500u);
    else
      EXPECT_EQ(http.ErrorNo(), c.ErrorNo) << http.ErrorMsg().toStdString();
    // A refused certificate is told as such, never as an SSH key this request had none of.
    EXPECT_TRUE(http.ErrorMsg().contains(c.Told)) << http.ErrorMsg().toStdString();
    EXPECT_FALSE(http.ErrorMsg().contains("SSH")) << http.ErrorMsg().toStdString();
  }
}

// libcurl stays unloaded until a first client needs it; that client loads it and gets a handle.
TEST(QSYHttpFirstClient, LoadsLibcurl)
{
  // Holds only if each earlier test in the process has unloaded libcurl again, as the fixture's
  // TearDown does.
  ASSERT_NE(LibCurlLoadState(), lsLoaded);
  {
    TQSYHttp http;
    EXPECT_EQ(LibCurlLoadState(), lsLoaded);
    // Nothing has to listen at this address: Init prepares the handle, and no Perform follows.
    http.FURL = "http://127.0.0.1/";
    EXPECT_TRUE(http.Init()) << http.ErrorMsg().toStdString();
  }
  FinalizeQSYHttp();
  FinalizeLibCurl();
  EXPECT_EQ(LibCurlLoadState(), lsNotLoaded);
}

// The first client brings libcurl and the module's share up; they go again once the client has
// gone, so that later tests of the process find libcurl as at start.
struct TFinalizeHttpAfterwards {
  ~TFinalizeHttpAfterwards()
  {
    FinalizeQSYHttp();
    FinalizeLibCurl();
  }
};

// The readers of a received body, fed directly.
class QSYHttpBlocks : public testing::Test {
protected:
  void Receive(const QByteArray& bytes)
  {
    // Writing moves the position to the end, so it is set back for the readers to begin at the
    // first byte.
    FHttp.GetReceiveStream()->write(bytes);
    FHttp.GetReceiveStream()->seek(0);
  }
  // Destroyed after the client.
  TFinalizeHttpAfterwards FFinalize;
  TQSYHttp FHttp;
};

TEST_F(QSYHttpBlocks, StringBlocks)
{
  const QByteArray long256(256, 'L');
  const QByteArray long255(255, 'M');
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    bool Read;
    QByteArray Text;
    uint32_t ErrorNo;
  };
  // A block is a length byte and then the text; a length byte of FE announces four more bytes,
  // highest first, so 00 00 01 00 is 256. Literals are split after an escape because letters such
  // as "a" would be read as further hex digits.
  const TCase cases[] = {
    {"short",
     QByteArray("\x03"
                "abc"),
     true, "abc", 0},
    {"empty block", QByteArray(1, '\0'), true, "", 0},
    {"four-byte length", QByteArray("\xFE\x00\x00\x01\x00", 5) + long256, true, long256, 0},
    {"255 is a length here", QByteArray("\xFF") + long255, true, long255, 0},
    {"cut body",
     QByteArray("\x05"
                "ab"),
     false, "", 703},
    {"cut length", QByteArray("\xFE\x00\x00", 3), false, "", 703},
    {"nothing", QByteArray(), false, "", 703},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A client for each case, so that neither unread bytes nor an error carries over to the next
    // one.
    TQSYHttp http;
    http.GetReceiveStream()->write(c.Bytes);
    http.GetReceiveStream()->seek(0);
    QByteArray text;

    EXPECT_EQ(http.ReadBlockStr(text), c.Read);

    EXPECT_EQ(http.ErrorNo(), c.ErrorNo);
    if (c.Read)
      EXPECT_EQ(text, c.Text);
    else
      EXPECT_EQ(http.ErrorMsg(), "Received stream is not complete");
  }
}

TEST_F(QSYHttpBlocks, BlocksFollowOneAnother)
{
  // The size is 2 + 3 + 1 + 4 = 10 bytes: "a", "bc", a lone FF and "def". For the pointer reader
  // FF stands for nil, while the string reader takes it as a length of 255.
  Receive(QByteArray("\x01"
                     "a"
                     "\x02"
                     "bc"
                     "\xFF"
                     "\x03"
                     "def",
                     10));
  QByteArray first;
  QByteArray second;
  // Starts with a buffer and a length of 9, so the checks below prove that reading a nil block
  // clears both.
  std::unique_ptr<char[]> nil(new char[1]);
  uint32_t nilLength = 9;
  std::unique_ptr<char[]> last;
  uint32_t lastLength = 0;

  ASSERT_TRUE(FHttp.ReadBlockStr(first));
  ASSERT_TRUE(FHttp.ReadBlockStr(second));
  ASSERT_TRUE(FHttp.ReadBlockPChar(nil, nilLength));
  ASSERT_TRUE(FHttp.ReadBlockPChar(last, lastLength));

  EXPECT_EQ(first, "a");
  EXPECT_EQ(second, "bc");
  EXPECT_EQ(nil, nullptr);
  EXPECT_EQ(nilLength, 0u);
  ASSERT_EQ(lastLength, 3u);
  // Four bytes are compared for a length of 3: the buffer also holds a closing zero that the
  // length does not count.
  EXPECT_EQ(QByteArray(last.get(), 4), QByteArray("def", 4));
  char rest = 0;
  // The four blocks must have used up the stream exactly, so even one more byte counts as a cut
  // body.
  EXPECT_FALSE(FHttp.Read(&rest, 1));
  EXPECT_EQ(FHttp.ErrorNo(), 703u);
}

TEST_F(QSYHttpBlocks, CutPointerBlockReadsNothing)
{
  // The block announces 16 bytes but only 3 follow. The explicit size of 8 is needed because the
  // zeros in the length would otherwise end the literal early.
  Receive(QByteArray("\xFE\x00\x00\x00\x10"
                     "abc",
                     8));
  std::unique_ptr<char[]> data;
  uint32_t length = 0;

  EXPECT_FALSE(FHttp.ReadBlockPChar(data, length));

  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(FHttp.ErrorNo(), 703u);
}

} // namespace
