// The connectivity test of the online services: an address counts as reached only when it
// answered through the given settings, and the diagnosis says why it was not.
#include "sql/EngineConnectivity.h"
#include "store/EngineContext.h"
#include "cc_engine.h"

#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"

#include <QByteArray>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Engine::TConnectivitySettings;

std::string Answer(const TLoopbackHttpServer::TRequest& request)
{
  const std::string line = request.Line();
  if (line.find("/fails") != std::string::npos)
    return TLoopbackHttpServer::Response(503, "down");
  if (line.find("/missing") != std::string::npos)
    return TLoopbackHttpServer::Response(404, "no such page");
  return TLoopbackHttpServer::Response(200, "fine");
}

// An HTTP proxy that wants user "proxyuser" with password "pässwort" and then answers for the
// address itself, so that a test sees the request came through it.
std::string ProxyAnswer(const TLoopbackHttpServer::TRequest& request)
{
  const std::string expected = "Basic " + QByteArray("proxyuser:pässwort").toBase64().toStdString();
  if (request.Header("Proxy-Authorization") != expected)
    return TLoopbackHttpServer::Response(407, "credentials", "Proxy-Authenticate: Basic realm=\"loopback\"\r\n");
  return TLoopbackHttpServer::Response(200, "through the proxy");
}

// A loopback port that nothing listens on: bound, then let go.
uint16_t ClosedPort()
{
  QTcpServer server;
  server.listen(QHostAddress::LocalHost);
  return server.serverPort();
}

QString Url(const TLoopbackHttpServer& server, const std::string& path) { return QString::fromUtf8(server.Url(path)); }

TEST(EngineConnectivity, ReachedOnlyWhenTheServerAnswered)
{
  const TLoopbackHttpServer server(&Answer);
  const QString closed = u"http://127.0.0.1:%1/"_s.arg(ClosedPort());
  struct TCase {
    QString Url;
    bool Reached;
    QString InDiagnosis;
  };
  const TCase cases[] = {
    {Url(server, "/"), true, {}},
    // A page the server does not have still shows that the server was reached.
    {Url(server, "/missing"), true, {}},
    {Url(server, "/fails"), false, u"HTTP 503"_s},
    {closed, false, closed},
  };
  for (const TCase& c : cases) {
    QString diagnosis = u"left over"_s;
    EXPECT_EQ(Engine::TestConnectivity(TConnectivitySettings{}, c.Url, diagnosis), c.Reached) << c.Url.toStdString();
    if (c.Reached)
      EXPECT_TRUE(diagnosis.isEmpty()) << diagnosis.toStdString();
    else
      EXPECT_TRUE(diagnosis.contains(c.InDiagnosis)) << diagnosis.toStdString();
  }
}

// A failure says what it was in words a user understands: the name was not found, the
// address or the proxy refused, or no answer came in time (a server of ours that takes the
// connection and never answers, with a short time limit).
TEST(EngineConnectivity, AFailureSaysWhatFailed)
{
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  const uint16_t closed = ClosedPort();
  struct TCase {
    const char* Label;
    QString Url;
    QString ProxyHost;
    uint32_t ProxyPort;
    QString Said;
  };
  const TCase cases[] = {
    {"refused", u"http://127.0.0.1:%1/"_s.arg(closed), {}, 0, u"127.0.0.1 refused the connection."_s},
    {"name not found", u"http://nothing.invalid/"_s, {}, 0, u"The name nothing.invalid was not found."_s},
    {"timed out", u"http://127.0.0.1:%1/"_s.arg(silent.serverPort()), {}, 0, u"No answer came in time."_s},
    {"proxy refused", u"http://example.com/"_s, u"127.0.0.1"_s, closed,
     u"The proxy server 127.0.0.1:%1 refused the connection."_s.arg(closed)},
    {"proxy name not found", u"http://example.com/"_s, u"proxy.invalid"_s, 3128,
     u"The proxy server's name proxy.invalid was not found."_s},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TConnectivitySettings settings;
    settings.UseProxy = !c.ProxyHost.isEmpty();
    settings.ProxyHost = c.ProxyHost;
    settings.ProxyPort = c.ProxyPort;
    settings.TimeoutMilliseconds = 1500;
    QString diagnosis;
    EXPECT_FALSE(Engine::TestConnectivity(settings, c.Url, diagnosis));
    EXPECT_TRUE(diagnosis.startsWith(c.Url + u": "_s + c.Said)) << diagnosis.toStdString();
  }
}

TEST(EngineConnectivity, AProxyIsUsedWithItsCredentials)
{
  const TLoopbackHttpServer proxy(&ProxyAnswer);
  // The address itself does not exist: only the proxy can answer for it.
  const QString target = u"http://127.0.0.1:%1/page"_s.arg(ClosedPort());
  TConnectivitySettings settings;
  settings.UseProxy = true;
  settings.ProxyHost = u"127.0.0.1"_s;
  settings.ProxyPort = proxy.Port();
  settings.ProxyUserName = u"proxyuser"_s;
  settings.ProxyPassword = u"pässwort"_s;

  QString diagnosis;
  EXPECT_TRUE(Engine::TestConnectivity(settings, target, diagnosis)) << diagnosis.toStdString();
  ASSERT_FALSE(proxy.Requests().empty());
  EXPECT_EQ(proxy.Requests().back().Line(), "GET " + target.toStdString() + " HTTP/1.1");

  settings.ProxyPassword = u"wrong"_s;
  EXPECT_FALSE(Engine::TestConnectivity(settings, target, diagnosis));
  EXPECT_TRUE(diagnosis.contains(u"HTTP 407"_s)) << diagnosis.toStdString();

  // Switched off, the proxy is not asked at all.
  const size_t asked = proxy.Requests().size();
  settings.UseProxy = false;
  EXPECT_FALSE(Engine::TestConnectivity(settings, target, diagnosis));
  EXPECT_EQ(proxy.Requests().size(), asked);
}

TEST(EngineConnectivity, AnUntrustedCertificateFailsOnlyWhileCertificatesAreVerified)
{
  const TLoopbackHttpServer server(&Answer, true);
  TConnectivitySettings settings;
  QString diagnosis;
  EXPECT_FALSE(Engine::TestConnectivity(settings, Url(server, "/"), diagnosis));
  EXPECT_TRUE(diagnosis.startsWith(Url(server, "/"))) << diagnosis.toStdString();
  settings.VerifyCA = false;
  EXPECT_TRUE(Engine::TestConnectivity(settings, Url(server, "/"), diagnosis)) << diagnosis.toStdString();
}

TEST(EngineConnectivity, TheEntriesRefuseWhatIsNoSettingsObject)
{
  const TDeverirHandle context = Engine::ContextCreate(112);
  const TDeverirHandle settings = Engine::QwsCreateConnectivitySettings(context);
  ASSERT_NE(settings, 0u);
  const TLoopbackHttpServer server(&Answer);
  const QByteArray url = server.Url("/");
  char* diagnosis = nullptr;
  EXPECT_EQ(Engine::QwsTestConnectivity(context, settings, url.constData(), &diagnosis), 1);
  EXPECT_EQ(diagnosis, nullptr);

  // The context object and a freed settings object are no settings.
  for (const TDeverirHandle other : {Engine::ContextObject(context), TDeverirHandle(0)}) {
    EXPECT_EQ(Engine::QwsTestConnectivity(context, other, url.constData(), &diagnosis), 0);
    ASSERT_NE(diagnosis, nullptr);
    std::free(diagnosis);
    diagnosis = nullptr;
  }
  Engine::QwsFreeConnectivitySettings(context, settings);
  EXPECT_EQ(Engine::QwsTestConnectivity(context, settings, url.constData(), &diagnosis), 0);
  std::free(diagnosis);
  Engine::ContextRelease(context);
}

} // namespace
