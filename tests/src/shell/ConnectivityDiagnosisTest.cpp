// The Connectivity page's diagnosis: it tests the settings as the page holds them, on a worker,
// through a loopback proxy that demands credentials, and shows each group's result while the
// dialog stays frozen.
#include "shell/ConnectivityDiagnosis.h"

#include "core/DeverirThreadCenter.h"
#include "core/StoredSecrets.h"
#include "engine/LibCC.h"
#include "icons/ImageCollections.h"
#include "icons/ImageControl.h"
#include "shell/OptionForm.h"
#include "startup/EngineCallbacks.h"
#include "startup/OptionsLoading.h"

#include "src/model/AIAssistantFixture.h"
#include "support/FacadeContext.h"
#include "support/ImageCollectionsInUse.h"
#include "support/LoopbackHttpServer.h"
#include "support/QtPrinters.h"
#include "support/ContrastShots.h"
#include "support/ScopedEntry.h"
#include "support/Waiting.h"

#include "store/EngineCallbacks.h"
#include "sql/EngineConnectivity.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTcpServer>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

STQwsConnectivityTestingURLs Group(const std::string& name, std::vector<std::string> urls)
{
  STQwsConnectivityTestingURLs group;
  group.Init();
  group.name = name;
  *group.urls = std::move(urls);
  return group;
}

TEST(ConnectivityGroupCaption, BreaksTheLineBeforeEveryAddressAtAnEvenPosition)
{
  const struct {
    std::vector<std::string> Urls;
    QString Caption;
  } cases[] = {
    {{}, u"Sites"_s},
    {{"a"}, u"Sites (a)"_s},
    {{"a", "b", "c"}, u"Sites (a + b + \r\n  c)"_s},
    {{"u0", "u1", "u2", "u3", "u4"}, u"Sites (u0 + u1 + \r\n  u2 + u3 + \r\n  u4)"_s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConnectivityGroupCaption(Group("Sites", c.Urls)), c.Caption);
}

// What the test hands the core library, and what the public group holds.
struct TConnectivityProbe {
  static inline std::vector<Engine::TConnectivitySettings> Tested;
  static inline std::vector<std::string> PublicUrls;
};

void HandOut(const std::string& text, char** out)
{
  *out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(*out, text.c_str(), text.size() + 1);
}

// The public group as the core library hands it out: its name and every URL of the probe's, one a line.
void HandOutPublicGroup(TDeverirHandle, uint8_t, char** name, char** urls)
{
  HandOut("Loopback", name);
  std::string joined;
  for (const std::string& url : TConnectivityProbe::PublicUrls)
    joined += url + "\n";
  HandOut(joined, urls);
}

class ConnectivityDiagnosisTest : public TAIAssistantFixture {
protected:
  void SetUp() override
  {
    TAIAssistantFixture::SetUp();
    ASSERT_TRUE(FContext.IsOpen());
    Engine::RegisterCallbacks(&EngineCallbackSet());
    DeverirThreadCenter = &FThreads;
    TConnectivityProbe::Tested.clear();
  }

  void TearDown() override
  {
    FThreads.WaitThreadsTerminate();
    DeverirThreadCenter = nullptr;
    TAIAssistantFixture::TearDown();
  }

  std::unique_ptr<TOptionForm> Open()
  {
    LoadOptions();
    auto form = std::make_unique<TOptionForm>();
    form->SetNode(TOptionPage::Connectivity);
    return form;
  }

  template <class T>
  static T* Control(TOptionForm& form, const QString& name)
  {
    T* control = form.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name.toStdString();
    return control;
  }

  static void SetProxy(TOptionForm& form, bool on, int type, const QString& host, const QString& port,
                       const QString& user)
  {
    Control<QCheckBox>(form, u"ckDeverirProxy"_s)->setChecked(on);
    Control<QComboBox>(form, u"cbProxyType"_s)->setCurrentIndex(type);
    Control<QLineEdit>(form, u"edProxyHost"_s)->setText(host);
    Control<QLineEdit>(form, u"edProxyPort"_s)->setText(port);
    Control<QLineEdit>(form, u"edProxyUsername"_s)->setText(user);
  }

  // Runs the test as the button does and serves the main thread until it has ended.
  static bool RunTest(TOptionForm& form)
  {
    form.ConnectivityDiagnosis()->btTestConnectivity->click();
    return ServeMainThreadUntil([&] { return !form.ConnectivityDiagnosis()->IsTesting(); });
  }

  TFacadeContext FContext;
  TDeverirThreadCenter FThreads;
};

// The "Testing" line waits inside the diagnosis until a test places it beside a group: it goes
// with the form even when no test ever ran.
TEST_F(ConnectivityDiagnosisTest, TheTestingLineGoesWithTheFormWhenNoTestRan)
{
  QPointer<QLabel> testing;
  {
    const auto form = Open();
    testing = form->ConnectivityDiagnosis()->laTesting;
    ASSERT_FALSE(testing.isNull());
  }
  EXPECT_TRUE(testing.isNull());
}

// The settings object carries the page as it stands: the port as a number (0 when it is none),
// SOCKS5 as 1, and the stored password while the field shows its placeholder.
TEST_F(ConnectivityDiagnosisTest, TheTestUsesThePageAsTyped)
{
  const TScopedEntry recordingTest(
    LibCC::qwsTestConnectivity, +[](TDeverirHandle, TDeverirHandle settings, const char*, char** diagnosis) -> uint8_t {
      TConnectivityProbe::Tested.push_back(Engine::ReadConnectivitySettings(settings));
      *diagnosis = nullptr;
      return 1;
    });
  const struct {
    const char* Label;
    bool UseProxy;
    int Type;
    QString Port;
    std::optional<QString> Typed;
    Engine::TConnectivitySettings Expected;
  } cases[] = {
    {"SOCKS5 with the stored password",
     true,
     1,
     u"1080"_s,
     std::nullopt,
     {true, Engine::ConnectivityProxySocks5, u"proxy.test"_s, 1080, u"me"_s, u"stored secret"_s, false}},
    {"HTTP with a typed password",
     true,
     0,
     u""_s,
     u"typed"_s,
     {true, Engine::ConnectivityProxyHttp, u"proxy.test"_s, 0, u"me"_s, u"typed"_s, false}},
    {"a port that is no number",
     false,
     0,
     u"eighty"_s,
     u""_s,
     {false, Engine::ConnectivityProxyHttp, u"proxy.test"_s, 0, u"me"_s, u""_s, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    Store(ProductKey, u"DeverirProxyPassword"_s, EncryptStoredString(u"stored secret"_s));
    TConnectivityProbe::Tested.clear();
    const std::unique_ptr<TOptionForm> form = Open();
    SetProxy(*form, c.UseProxy, c.Type, u"proxy.test"_s, c.Port, u"me"_s);
    Control<QCheckBox>(*form, u"ckVerifyCA"_s)->setChecked(false);
    if (c.Typed)
      Control<QLineEdit>(*form, u"edProxyPassword"_s)->setText(*c.Typed);
    ASSERT_TRUE(RunTest(*form));
    // Only the public group has addresses here.
    ASSERT_EQ(TConnectivityProbe::Tested.size(), 2u);
    const Engine::TConnectivitySettings& tested = TConnectivityProbe::Tested.front();
    EXPECT_EQ(tested.UseProxy, c.Expected.UseProxy);
    EXPECT_EQ(tested.ProxyType, c.Expected.ProxyType);
    EXPECT_EQ(tested.ProxyHost, c.Expected.ProxyHost);
    EXPECT_EQ(tested.ProxyPort, c.Expected.ProxyPort);
    EXPECT_EQ(tested.ProxyUserName, c.Expected.ProxyUserName);
    EXPECT_EQ(tested.ProxyPassword, c.Expected.ProxyPassword);
    EXPECT_EQ(tested.VerifyCA, c.Expected.VerifyCA);
  }
}

// Through a loopback proxy that wants credentials: the public group passes with the right
// password and fails with a wrong one; the Deverir groups have no address here and show as not
// configured, neither reached nor failed, with no diagnosis box. While the test runs the dialog
// is frozen and cannot be closed.
TEST_F(ConnectivityDiagnosisTest, EachGroupShowsItsResultThroughTheProxy)
{
  const TLoopbackHttpServer proxy([](const TLoopbackHttpServer::TRequest& request) {
    const std::string expected = "Basic " + QByteArray("proxyuser:right").toBase64().toStdString();
    if (request.Header("Proxy-Authorization") != expected)
      return TLoopbackHttpServer::Response(407, "credentials", "Proxy-Authenticate: Basic realm=\"loopback\"\r\n");
    return TLoopbackHttpServer::Response(200, "through the proxy");
  });
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const std::string target = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/";
  closed.close();
  TConnectivityProbe::PublicUrls = {target, target + "second"};
  const TScopedEntry publicGroup(LibCC::qwsObtainConnectivityTestingURLs_PublicWebsite, HandOutPublicGroup);

  const struct {
    const char* Label;
    std::optional<QString> Typed;
    bool PublicReached;
  } cases[] = {{"the stored password", std::nullopt, true}, {"a wrong typed password", u"wrong"_s, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    Store(ProductKey, u"DeverirProxyPassword"_s, EncryptStoredString(u"right"_s));
    const std::unique_ptr<TOptionForm> form = Open();
    form->show();
    SetProxy(*form, true, 0, u"127.0.0.1"_s, QString::number(proxy.Port()), u"proxyuser"_s);
    if (c.Typed)
      Control<QLineEdit>(*form, u"edProxyPassword"_s)->setText(*c.Typed);
    TConnectivityDiagnosis* diagnosis = form->ConnectivityDiagnosis();
    EXPECT_EQ(diagnosis->GroupLabel(TConnectivityDiagnosis::PublicWebsite)->text(),
              QString::fromStdString("Loopback (" + target + " + " + target + "second)"));

    diagnosis->btTestConnectivity->click();
    ASSERT_TRUE(diagnosis->IsTesting());
    for (QWidget* frozen : std::initializer_list<QWidget*>{form->btOK, form->btCancel, form->btDefault,
                                                           form->vtCategory, diagnosis->btTestConnectivity})
      EXPECT_FALSE(frozen->isEnabled()) << frozen->objectName().toStdString();
    form->reject();
    EXPECT_TRUE(form->isVisible());
    ASSERT_TRUE(ServeMainThreadUntil([&] { return !diagnosis->IsTesting(); }));

    EXPECT_EQ(diagnosis->StatusImageIndex(TConnectivityDiagnosis::PublicWebsite),
              c.PublicReached ? ImageIndex16x16::OV_Ready : ImageIndex16x16::OV_Error);
    for (const auto group : {TConnectivityDiagnosis::DeverirWebsite, TConnectivityDiagnosis::DeverirWebService}) {
      EXPECT_EQ(diagnosis->StatusImageIndex(group), ImageIndex16x16::OV_Unknown) << group;
      EXPECT_TRUE(diagnosis->FailureLabel(group)->isVisible()) << group;
      EXPECT_EQ(diagnosis->FailureLabel(group)->text(), u"Not configured: there is no address to test."_s);
      EXPECT_EQ(diagnosis->StatusImage(group)->toolTip(), diagnosis->FailureLabel(group)->text());
    }
    for (const auto group : {TConnectivityDiagnosis::PublicWebsite, TConnectivityDiagnosis::DeverirWebsite,
                             TConnectivityDiagnosis::DeverirWebService})
      EXPECT_TRUE(diagnosis->StatusImage(group)->isVisible());
    EXPECT_FALSE(diagnosis->meDiagnosedIssues->isVisible()) << diagnosis->meDiagnosedIssues->toPlainText().toStdString();
    EXPECT_FALSE(diagnosis->laTesting->isVisible());
    for (QWidget* thawed : std::initializer_list<QWidget*>{form->btOK, form->btCancel, form->btDefault,
                                                           form->vtCategory, diagnosis->btTestConnectivity})
      EXPECT_TRUE(thawed->isEnabled()) << thawed->objectName().toStdString();
  }
}

// Each row says what failed for it: a closed port refused, a name under .invalid was not found,
// a proxy on a closed port refused; a row that passed says so in its image's tooltip.
TEST_F(ConnectivityDiagnosisTest, EachRowSaysWhatFailed)
{
  const TLoopbackHttpServer server([](const TLoopbackHttpServer::TRequest&) {
    return TLoopbackHttpServer::Response(200, "fine");
  });
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QString closedPort = QString::number(closed.serverPort());
  closed.close();
  const TScopedEntry publicGroup(
    LibCC::qwsObtainConnectivityTestingURLs_PublicWebsite, +[](TDeverirHandle, uint8_t, char** name, char** urls) {
      HandOut("Loopback", name);
      HandOut(TConnectivityProbe::PublicUrls.front(), urls);
    });
  const struct {
    const char* Label;
    std::string Url;
    bool UseProxy;
    QString ProxyPort;
    QString Failure; // empty: reached
  } cases[] = {
    {"reached", server.Url("/").toStdString(), false, {}, {}},
    {"refused", "http://127.0.0.1:" + closedPort.toStdString() + "/", false, {}, u"127.0.0.1 refused the connection"_s},
    {"name not found", "http://nothing.invalid/", false, {}, u"The name nothing.invalid was not found"_s},
    {"proxy refused", server.Url("/").toStdString(), true, closedPort, u"The proxy server 127.0.0.1:"_s + closedPort + u" refused"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TConnectivityProbe::PublicUrls = {c.Url};
    const std::unique_ptr<TOptionForm> form = Open();
    form->show();
    SetProxy(*form, c.UseProxy, 0, u"127.0.0.1"_s, c.ProxyPort, {});
    ASSERT_TRUE(RunTest(*form));
    TConnectivityDiagnosis* diagnosis = form->ConnectivityDiagnosis();
    const QLabel* failure = diagnosis->FailureLabel(TConnectivityDiagnosis::PublicWebsite);
    const QString tooltip = diagnosis->StatusImage(TConnectivityDiagnosis::PublicWebsite)->toolTip();
    if (c.Failure.isEmpty()) {
      EXPECT_FALSE(failure->isVisible()) << failure->text().toStdString();
      EXPECT_EQ(tooltip, u"Reached"_s);
    } else {
      EXPECT_TRUE(failure->isVisible());
      EXPECT_TRUE(failure->text().contains(c.Failure)) << failure->text().toStdString();
      EXPECT_TRUE(failure->text().startsWith(QString::fromStdString(c.Url))) << failure->text().toStdString();
      EXPECT_EQ(tooltip, failure->text());
    }
    // The groups with no address say so in their own rows.
    EXPECT_TRUE(diagnosis->FailureLabel(TConnectivityDiagnosis::DeverirWebsite)->text().contains(u"no address"_s));
  }
}

// Every address of a group is tested, also after one failed: the row names each address that
// failed with what went wrong, one line each, and leaves out the one that answered.
TEST_F(ConnectivityDiagnosisTest, EveryAddressOfAGroupIsTestedAndEachFailureIsNamed)
{
  const TLoopbackHttpServer server([](const TLoopbackHttpServer::TRequest&) {
    return TLoopbackHttpServer::Response(200, "fine");
  });
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/";
  closed.close();
  const std::string reached = server.Url("/").toStdString();
  const std::string unknown = "http://nothing.invalid/";
  const TScopedEntry publicGroup(LibCC::qwsObtainConnectivityTestingURLs_PublicWebsite, HandOutPublicGroup);
  const struct {
    const char* Label;
    std::vector<std::string> Urls;
    QStringList FailedUrls;
  } cases[] = {
    {"the first fails", {refused, reached, unknown}, {QString::fromStdString(refused), QString::fromStdString(unknown)}},
    {"only the last fails", {reached, reached, unknown}, {QString::fromStdString(unknown)}},
    {"all answer", {reached, reached}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TConnectivityProbe::PublicUrls = c.Urls;
    const std::unique_ptr<TOptionForm> form = Open();
    form->show();
    SetProxy(*form, false, 0, {}, {}, {});
    ASSERT_TRUE(RunTest(*form));
    TConnectivityDiagnosis* diagnosis = form->ConnectivityDiagnosis();
    const QLabel* failure = diagnosis->FailureLabel(TConnectivityDiagnosis::PublicWebsite);
    EXPECT_EQ(diagnosis->StatusImageIndex(TConnectivityDiagnosis::PublicWebsite),
              c.FailedUrls.isEmpty() ? ImageIndex16x16::OV_Ready : ImageIndex16x16::OV_Error);
    const QStringList lines = failure->text().isEmpty() ? QStringList() : failure->text().split(u'\n');
    ASSERT_EQ(lines.size(), c.FailedUrls.size()) << failure->text().toStdString();
    for (qsizetype index = 0; index < lines.size(); ++index)
      EXPECT_TRUE(lines[index].startsWith(c.FailedUrls[index] + u": "_s)) << lines[index].toStdString();
    EXPECT_FALSE(failure->text().contains(QString::fromStdString(reached)));
    EXPECT_EQ(failure->isVisible(), !c.FailedUrls.isEmpty());
  }
}

// The dialog after a test whose public row failed and whose other rows have no address, shot in
// both themes at 1x and 2x: every row's caption and its note stand out from the page by 4.5:1,
// its status image by 3:1.
TEST_F(ConnectivityDiagnosisTest, TheFailedRowsStandOutInBothThemes)
{
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  TConnectivityProbe::PublicUrls = {"http://127.0.0.1:" + std::to_string(closed.serverPort()) + "/"};
  closed.close();
  const TScopedEntry publicGroup(
    LibCC::qwsObtainConnectivityTestingURLs_PublicWebsite, +[](TDeverirHandle, uint8_t, char** name, char** urls) {
      HandOut("Loopback", name);
      HandOut(TConnectivityProbe::PublicUrls.front(), urls);
    });
  // The status images come from the program's image lists, as at start.
  const TImageCollectionsInUse images;
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  SetProxy(*form, false, 0, {}, {}, {});
  ASSERT_TRUE(RunTest(*form));
  TConnectivityDiagnosis* diagnosis = form->ConnectivityDiagnosis();
  ExpectContrastInShots(form.get(), u"proxy-test"_s, [&] {
    QList<TContrastPlace> places = LabelPlaces(diagnosis, form.get());
    for (const auto group : {TConnectivityDiagnosis::PublicWebsite, TConnectivityDiagnosis::DeverirWebsite,
                             TConnectivityDiagnosis::DeverirWebService}) {
      // Every row says what it found: the public group's failure, the others' missing address.
      EXPECT_TRUE(diagnosis->FailureLabel(group)->isVisible()) << group;
      const QWidget* image = diagnosis->StatusImage(group);
      places.append({"status image " + std::to_string(group), QRect(image->mapTo(form.get(), QPoint(0, 0)), image->size()),
                     MarkContrastMinimum});
    }
    return places;
  });
}

// A web service that fails with a long diagnosis shows it in a box that the wheel scrolls one line
// per turn, up and down, and not past its ends.
TEST_F(ConnectivityDiagnosisTest, TheWheelScrollsTheDiagnosisOneLineAtATime)
{
  const TScopedEntry serviceGroup(
    LibCC::qwsObtainConnectivityTestingURLs_DeverirWebService, +[](TDeverirHandle, char** name, char** urls) {
      HandOut("Service", name);
      HandOut("http://service.example.com/\n", urls);
    });
  const TScopedEntry failingTest(
    LibCC::qwsTestConnectivity, +[](TDeverirHandle, TDeverirHandle, const char*, char** diagnosis) -> uint8_t {
      std::string text;
      for (int line = 1; line <= 60; ++line)
        text += "diagnosis line " + std::to_string(line) + "\n";
      HandOut(text, diagnosis);
      return 0;
    });
  const std::unique_ptr<TOptionForm> form = Open();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  SetProxy(*form, false, 0, {}, {}, {});
  ASSERT_TRUE(RunTest(*form));
  QPlainTextEdit* box = form->ConnectivityDiagnosis()->meDiagnosedIssues;
  ASSERT_TRUE(box->isVisible());
  EXPECT_TRUE(box->toPlainText().contains(u"diagnosis line 60"_s));
  QScrollBar* bar = box->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 3) << "the box shows the whole text";
  EXPECT_EQ(bar->value(), 0);
  const auto turn = [&](int delta) {
    const QPoint at = box->viewport()->rect().center();
    QWheelEvent wheel(at, box->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(box->viewport(), &wheel);
  };
  const struct {
    int Delta;
    int Value;
  } turns[] = {{-120, 1}, {-120, 2}, {-120, 3}, {120, 2}, {120, 1}, {120, 0}, {120, 0}};
  for (const auto& t : turns) {
    turn(t.Delta);
    EXPECT_EQ(bar->value(), t.Value) << t.Delta;
  }
  bar->setValue(bar->maximum());
  turn(-120);
  EXPECT_EQ(bar->value(), bar->maximum());
}

} // namespace
