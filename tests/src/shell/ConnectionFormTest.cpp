// The connection dialog over the form services: pages per kind, saving a connection that a new
// run lists without its password on disk, the password mask, the checks before saving, the
// host's veto, the SSL rows that follow its boxes, Test Connection with its status strip and
// notices, no close while a test runs, URIs read before saving, and the dialog drawn in both
// themes. The rows that need a database server run under scripts/with-test-servers.sh and skip
// without it.
#include "shell/AttachDatabaseForm.h"
#include "shell/ConnectionDialogs.h"
#include "shell/ConnectionForm.h"
#include "shell/ConnectionSentinelMastersForm.h"
#include "shell/ConnectionStatusStrip.h"
#include "shell/ConnectionURIPanel.h"
#include "shell/SqlServerHostPicker.h"
#include "editor/EEMemo.h"

#include "core/ColorRoutines.h"
#include "core/DeverirOptions.h"
#include "forms/VTFilterFrame.h"
#include "core/OracleClientLocator.h"
#include "core/DeverirThreadCenter.h"
#include "core/MessageBoxes.h"
#include "engine/LibODBC.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/CMServerSettings.h"
#include "model/CONotificationCenter.h"
#include "startup/EngineCallbacks.h"
#include "theme/NotificationBar.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"

#include "ccrecords.h"

#include "sql/EngineSavedQueries.h"
#include "sql/EngineConnectionStore.h"
#include "sql/EngineServerConnections.h"
#include "sql/EngineServers.h"
#include "sql/EngineSqlCipher.h"
#include "sql/EngineSshTunnel.h"
#include "libs/engine/SavedConnections.h"
#include "support/ContrastShots.h"
#include "support/FacadeContext.h"
#include "support/LoopbackMongoServer.h"
#include "support/LoopbackSqlServerBrowser.h"
#include "support/ImageCollectionsInUse.h"
#include "support/LocalSqliteConnection.h"
#include "support/ModalDialogs.h"
#include "support/QtPrinters.h"
#include "support/TestServers.h"
#include "support/SmallScreen.h"
#include "support/ThemePictures.h"
#include "support/EditorLibrarySuite.h"
#include "support/Waiting.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHostAddress>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSet>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

// The fixture drives a real TConnectionForm through its public methods and its named child
// widgets. SetUp points the program's globals at objects the fixture owns, Open and its two
// shorthands build a dialog and wait out its preparation, and Save and Test turn the dialog's
// asynchronous signals into plain return values. Refusals arrive in FMessages instead of a message
// box, and that same list tells Save whether there is an outcome to wait for. Stored results are
// then read back through FConnections, a second engine context or the connections' file.
class ConnectionFormTest : public testing::Test {
public:
  // The thread center goes into its global before anything can start a worker, and the
  // notification center is built on the open facade's handle, so the facade check has to come
  // first. The presenter drops the message's second argument and keeps the text; without it a
  // refusal would go to the program's own message display in the middle of a test.
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    DeverirThreadCenter = FThreads.get();
    RegisterServerObjectTypeRows();
    // The form services of the dialog post their notices on the facade's context.
    FCenter = std::make_unique<TCONotificationCenter>(FFacade.Handle());
    CONotificationCenter = FCenter.get();
    SetMessagePresenter([this](const QString& message, int) { FMessages.append(message); });
  }
  // The order matters. The dialog goes first so that it starts nothing new, then its workers are
  // waited for, and after that the presenter, the notification center, the object type rows and
  // the thread center are taken away. Both globals end up nil, so the next test starts with no
  // pointer into this fixture.
  void TearDown() override
  {
    FForm.reset();
    // The workers of a closed dialog end before the engine context they use goes.
    FThreads->WaitThreadsTerminate();
    SetMessagePresenter({});
    CONotificationCenter = nullptr;
    FCenter.reset();
    UnregisterServerObjectTypeRows();
    FThreads.reset();
    DeverirThreadCenter = nullptr;
  }

  // A dialog for the request, ready once its preparation has come back.
  TConnectionForm& Open(const TConnectionDialogRequest& request)
  {
    // The new dialog is built before reset deletes the former one, so for a moment both exist.
    // Widget pointers taken from the former dialog dangle afterwards: a test that opens a second
    // dialog has to look its controls up again.
    FForm.reset(CreateConnectionDialog(nullptr, request, false));
    EXPECT_NE(FForm, nullptr);
    // Preparation runs on a worker and its result is delivered on the main thread, so the main
    // thread is served here until the dialog is no longer busy. Sleeping instead would leave the
    // result undelivered.
    EXPECT_TRUE(ServeMainThreadUntil([this] { return !FForm->IsBusy(); }));
    return *FForm;
  }
  // Provider 0 is the kind's plain server; other numbers pick a provider, as 1 gives Amazon RDS
  // for MySQL in the first test. The request names the fixture's project, where Saved() later
  // looks for the new connection.
  TConnectionForm& OpenNew(TCCConnType kind, int32_t provider = 0)
  {
    TConnectionDialogRequest request;
    request.ConnType = kind;
    request.ServiceProvider = provider;
    request.Project = FConnections.Project();
    return Open(request);
  }
  // The request is derived from the stored connection, so its kind and provider come from there. A
  // caller may pass FForm->SavedServerHandle(): the handle is read as an argument before Open
  // replaces the dialog it came from.
  TConnectionForm& OpenSaved(TDeverirHandle server, TConnectionDialogMode mode)
  {
    return Open(ConnectionDialogRequestOf(server, mode));
  }

  template <class T>
  T* Child(const QString& name) const
  {
    // Looking a control up by object name ties the tests to the names the form gives its widgets.
    // A missing one is recorded as a failure and nil is returned, since gtest's fatal assertions
    // cannot be used in a function that returns a value; a caller that goes on to use the result
    // would crash on it.
    T* found = FForm->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  QLineEdit* Edit(const QString& name) const { return Child<QLineEdit>(name); }
  QCheckBox* Check(const QString& name) const { return Child<QCheckBox>(name); }

  // OK, and the outcome once the saving worker has come back.
  bool Save()
  {
    // Two flags are needed because a failed save also finishes: finished ends the wait, saved
    // carries the verdict. A click refused before any worker starts leaves both false, which reads
    // as not saved.
    bool finished = false, saved = false;
    const QMetaObject::Connection connection =
      QObject::connect(FForm.get(), &TConnectionForm::SaveFinished, [&](bool ok) { finished = true, saved = ok; });
    FForm->btOKClick();
    // A message right after the click means the input was refused, and then no SaveFinished is
    // waited for. The test looks at the whole list, so a message left over from an earlier step
    // would make Save return false at once; tests that expect refusals or run several dialogs
    // clear FMessages first.
    if (FMessages.isEmpty()) {
      EXPECT_TRUE(ServeMainThreadUntil([&] { return finished; }));
    }
    // The lambda holds references to this function's locals. Left connected, a later save of the
    // same dialog would write through them after they are gone.
    QObject::disconnect(connection);
    return saved;
  }

  int Test()
  {
    // The value -1 stands for no result yet, and the wait ends on a status of 0 or more.
    // GenerousMs replaces the helper's default limit because a test may have to reach a real
    // server.
    int status = -1;
    const QMetaObject::Connection connection =
      QObject::connect(FForm.get(), &TConnectionForm::TestFinished, [&](int result) { status = result; });
    FForm->btTestConnectionClick();
    EXPECT_TRUE(ServeMainThreadUntil([&] { return status >= 0; }, GenerousMs));
    QObject::disconnect(connection);
    return status;
  }

  // A saved connection as the dialog would save it, its password kept.
  TDeverirHandle AddSaved(Engine::TServerKind kind, const QString& name, const SavedConnections::TSettings& settings)
  {
    // The password travels in the settings, but whether it is kept is a property of its own on the
    // connection's default settings object. AddSaved therefore looks that object up and sets
    // SavePassword after adding the connection.
    const TDeverirHandle server = FConnections.Add(kind, name, settings);
    const TDeverirHandle active = HeldValue<Engine::THandleRef>(server, Engine::ServerProp::DefaultSettings).Handle;
    Engine::TObjectWriter(active).Set(Engine::SettingsProperty(kind, Engine::SettingsKey::SavePassword), true);
    return server;
  }

  // The list is read from the project at the time of the call, so a test can take its size before
  // and after a save and see whether a connection was added.
  Engine::TObjectList Saved() const { return ListOf(FConnections.Project(), Engine::ProjectProp::Children); }

  void OpenSentinelConnection(int sentinelPort, const QString& group);
  QList<QStringList> RefreshSentinels(bool byTicking);
  QList<QStringList> SentinelRows() const;

  // Reads the password the way a connection being opened would get it, through the engine's
  // resolved settings, not from the dialog or the file. An empty result therefore means that no
  // password is known for the server, which the tests on unsaved passwords rely on.
  static QString PasswordOf(TDeverirHandle server)
  {
    Engine::TConnectionSettings settings;
    QString error;
    EXPECT_TRUE(Engine::ServerConnectionSettings(server, {}, settings, error)) << error.toStdString();
    return settings.Password;
  }

  // Made with the fixture itself, so it exists when SetUp publishes it. Being declared first it
  // would also be destroyed last, but TearDown releases it earlier, once its workers have ended.
  std::unique_ptr<TDeverirThreadCenter> FThreads = std::make_unique<TDeverirThreadCenter>();
  TFacadeContext FFacade;
  SavedConnections FConnections;
  std::unique_ptr<TCONotificationCenter> FCenter;
  std::unique_ptr<TConnectionForm> FForm;
  // Texts of the messages the program wanted to show since the last clear, oldest first. Save
  // reads it to tell a refusal from a save under way.
  QStringList FMessages;
};

// The dialog is created here without Open, because Open returns after the preparation and the busy
// state, with its caption prefix and disabled OK, could no longer be seen.
TEST_F(ConnectionFormTest, EachKindShowsItsPagesRowsAndTitle)
{
  struct TCase {
    TCCConnType Kind;
    int32_t Provider;
    const char16_t* Title;
    const char16_t* HostCaption;
  };
  // The two MySQL rows differ in the provider alone: provider 1 changes the title and turns the
  // caption of the host row into "Endpoint:". For SQLite and ODBC the caption is still expected to
  // read "Host:", since disabling the row does not change its text.
  const TCase cases[] = {
    {ccMYSQL, 0, u"New Connection (MySQL)", u"Host:"},
    {ccMYSQL, 1, u"New Connection (Amazon RDS for MySQL)", u"Endpoint:"},
    {ccPGSQL, 0, u"New Connection (PostgreSQL)", u"Host:"},
    {ccSQLITE, 0, u"New Connection (SQLite)", u"Host:"},
    {ccODBC, 0, u"New Connection (ODBC)", u"Host:"},
    {ccREDIS, 0, u"New Connection (Redis)", u"Host:"},
    {ccORA, 0, u"New Connection (Oracle)", u"Host:"},
  };
  for (const TCase& c : cases) {
    TConnectionDialogRequest request;
    request.ConnType = c.Kind;
    request.ServiceProvider = c.Provider;
    request.Project = FConnections.Project();
    FForm.reset(CreateConnectionDialog(nullptr, request, false));
    ASSERT_NE(FForm, nullptr);
    // While the worker prepares, the caption says so and nothing can be saved or tested.
    EXPECT_EQ(FForm->Caption(), u"Preparing - "_s + QString::fromUtf16(c.Title));
    EXPECT_FALSE(Child<QPushButton>(u"btOK"_s)->isEnabled());
    ASSERT_TRUE(ServeMainThreadUntil([this] { return !FForm->IsBusy(); }));
    EXPECT_EQ(FForm->Caption(), QString::fromUtf16(c.Title));
    EXPECT_TRUE(FForm->VisiblePages() == ConnFormPages(c.Kind, c.Provider, {})) << c.Kind;
    EXPECT_EQ(Child<QLabel>(u"laHost"_s)->text(), QString::fromUtf16(c.HostCaption));
    // The expected rows come from the same table function the form services offer, so the test
    // checks that the dialog obeys the table for host, port, database file and data source, not
    // that the table itself is right.
    const TConnFormGeneralRows rows = ConnFormGeneralRows(c.Kind, c.Provider);
    EXPECT_EQ(Edit(u"edHost"_s)->isEnabled(), rows.Host) << c.Kind;
    EXPECT_EQ(Edit(u"edPort"_s)->isEnabled(), rows.Port) << c.Kind;
    EXPECT_EQ(Edit(u"edDatabaseFileName"_s)->isEnabled(), rows.DatabaseFile) << c.Kind;
    EXPECT_EQ(Child<QComboBox>(u"cbODBCDataSources"_s)->isEnabled(), rows.DataSource) << c.Kind;
    EXPECT_TRUE(Child<QPushButton>(u"btOK"_s)->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(u"btBack"_s)->isVisibleTo(FForm.get()));
  }
}

TEST_F(ConnectionFormTest, AnotherProviderLaysThePagesOutAgain)
{
  TConnectionForm& form = OpenNew(ccPGSQL);
  // Leaving the General page first is what gives the later check its meaning: if the provider
  // change did not lay the pages out again, the current page would still be SSL and not plGeneral.
  form.ShowPage(TConnFormPage::SSL);
  form.UpdateServiceProvider(13);
  EXPECT_FALSE(form.VisiblePages().contains(TConnFormPage::HTTP));
  EXPECT_EQ(form.PageControl()->currentWidget()->objectName(), u"plGeneral"_s);
  EXPECT_TRUE(form.Caption().startsWith(u"New Connection ("_s));
  form.UpdateServiceProvider(2);
  EXPECT_EQ(Child<QLabel>(u"laHost"_s)->text(), u"Endpoint:"_s);
}

TEST_F(ConnectionFormTest, TheHttpTunnelAndSslOrSshTurnEachOtherOff)
{
  OpenNew(ccMYSQL);
  // The boxes are switched with click(), which takes the path of a user's click, emits clicked and
  // does nothing on a disabled box. setChecked() emits toggled alone and also works on a disabled
  // box, which the test uses further down to reach a state that clicks cannot produce.
  QCheckBox *ssl = Check(u"ckSSL"_s), *ssh = Check(u"ckSSH"_s), *http = Check(u"ckHTTP"_s);
  ssl->click();
  // SSL and SSH may be on together; each of them alone is enough to lock the HTTP box. Turning SSH
  // off again therefore leaves HTTP disabled, and it comes back once SSL goes off as well.
  ssh->click();
  EXPECT_FALSE(http->isEnabled());
  ssh->click();
  EXPECT_FALSE(http->isEnabled()) << "SSL is still on";
  ssl->click();
  ASSERT_TRUE(http->isEnabled());

  http->click();
  EXPECT_TRUE(http->isChecked());
  EXPECT_FALSE(ssl->isEnabled());
  EXPECT_FALSE(ssh->isEnabled());
  ssl->click();
  EXPECT_FALSE(ssl->isChecked()) << "a disabled box takes no click";

  // A stored combination of both shows every box that is on enabled, and turning SSH on clears HTTP.
  http->click();
  ssh->click();
  EXPECT_TRUE(ssh->isChecked());
  EXPECT_FALSE(http->isChecked());
  // SSH is still on from the click above, so these two calls leave all three checked. The rule for
  // a box that is on is that it stays enabled, so that the user can get out of the combination;
  // once off, it is disabled while the other side is on, as SSL and SSH show in turn.
  ssl->setChecked(true);
  http->setChecked(true);
  EXPECT_TRUE(ssl->isEnabled() && ssh->isEnabled() && http->isEnabled());
  ssl->click();
  EXPECT_FALSE(ssl->isChecked());
  ssh->click();
  EXPECT_FALSE(ssh->isChecked());
  EXPECT_FALSE(ssh->isEnabled()) << "HTTP is still on";

  // A connection stored with all three on (settings the dialog did not write: it refuses to save
  // them) comes back with the HTTP tunnel alone, as its click leaves it: SSL and SSH off
  // and disabled, and their rows with them.
  const TDeverirHandle server =
    AddSaved(Engine::TServerKind::MySql, u"All three"_s, {u"127.0.0.1"_s, 3306, u"user"_s, u"pw"_s, u"db"_s});
  const TDeverirHandle active = HeldValue<Engine::THandleRef>(server, Engine::ServerProp::DefaultSettings).Handle;
  // Writing the three flags straight into the stored settings goes round the dialog's own checks,
  // which is the way to get a connection holding a combination that the dialog refuses to save.
  for (const int key : {skUseHTTP, skUseSSH, skUseSSL})
    Engine::TObjectWriter(active).Set(Engine::SettingsProperty(Engine::TServerKind::MySql, key), true);
  OpenSaved(server, TConnectionDialogMode::Edit);
  // The pointers from the start of the test belong to the dialog that OpenSaved has just replaced,
  // so they are fetched again.
  ssl = Check(u"ckSSL"_s), ssh = Check(u"ckSSH"_s), http = Check(u"ckHTTP"_s);
  EXPECT_TRUE(http->isChecked() && http->isEnabled());
  EXPECT_FALSE(ssl->isChecked() || ssl->isEnabled());
  EXPECT_FALSE(ssh->isChecked() || ssh->isEnabled());
  EXPECT_FALSE(Edit(u"edSshHost"_s)->isEnabled());
  EXPECT_FALSE(Check(u"ckSSLAuthen"_s)->isEnabled());
  EXPECT_TRUE(Edit(u"edHttpURL"_s)->isEnabled());
}

// The SSL page's rows as the user switches its boxes, per kind: the client key follows "Use
// authentication" (Redis, which has none, "Use SSL"), the certificates follow the key except for
// MongoDB, where they follow "Use SSL" and allowing any server certificate leaves the CA
// certificate out; the key password of MongoDB opens only once it is to be saved. Each label
// and "..." button goes with its field.
TEST_F(ConnectionFormTest, TheSslRowsFollowTheBoxesTheUserSwitches)
{
  // The names are listed in page order because the enabled ones are gathered by walking this list
  // and compared as one string; a row moved in this list changes what the cases have to say.
  const QStringList fields{u"cbPGSSLMode"_s, u"ckSSLAuthen"_s, u"edClientKey"_s, u"ckSaveClientKeyPassword"_s,
                           u"edClientKeyPassword"_s, u"ckWeakCertValidation"_s, u"edClientCert"_s, u"edCACert"_s,
                           u"edRootCertificate"_s, u"edPGSSLCRL"_s, u"ckAllowInvalidHostNames"_s,
                           u"ckVerifyCACert"_s, u"edServerNameIndication"_s, u"edCipher"_s};
  const QString mysqlAll = u"ckSSLAuthen edClientKey edClientCert edCACert ckVerifyCACert edCipher"_s;
  const QString mongoSsl = u"ckSSLAuthen ckWeakCertValidation edCACert edPGSSLCRL ckAllowInvalidHostNames"_s;
  // An example: for MySQL "ckSSL ckSSLAuthen ckSSL" ticks SSL, ticks authentication and unticks
  // SSL, and nothing may be enabled afterwards, not even the authentication box that was ticked in
  // between. The same clicks without the third give the full MySQL list.
  const struct {
    TCCConnType Kind;
    QString Clicks;  // the boxes clicked, in order
    QString Enabled; // the shown rows enabled afterwards, in page order
  } cases[] = {
    {ccMYSQL, QString(), QString()},
    {ccMYSQL, u"ckSSL"_s, u"ckSSLAuthen"_s},
    {ccMYSQL, u"ckSSL ckSSLAuthen"_s, mysqlAll},
    {ccMYSQL, u"ckSSL ckSSLAuthen ckSSL"_s, QString()},
    {ccMARIADB, u"ckSSL ckSSLAuthen"_s, mysqlAll},
    {ccPGSQL, u"ckSSL"_s, u"cbPGSSLMode ckSSLAuthen"_s},
    {ccPGSQL, u"ckSSL ckSSLAuthen"_s, u"cbPGSSLMode ckSSLAuthen edClientKey edClientCert edRootCertificate edPGSSLCRL"_s},
    {ccMONGODB, QString(), QString()},
    {ccMONGODB, u"ckSSL"_s, mongoSsl},
    {ccMONGODB, u"ckSSL ckSSLAuthen"_s,
     u"ckSSLAuthen edClientKey ckSaveClientKeyPassword ckWeakCertValidation edCACert edPGSSLCRL ckAllowInvalidHostNames"_s},
    {ccMONGODB, u"ckSSL ckSSLAuthen ckSaveClientKeyPassword"_s,
     u"ckSSLAuthen edClientKey ckSaveClientKeyPassword edClientKeyPassword ckWeakCertValidation edCACert edPGSSLCRL "
     u"ckAllowInvalidHostNames"_s},
    {ccMONGODB, u"ckSSL ckWeakCertValidation"_s, u"ckSSLAuthen ckWeakCertValidation edPGSSLCRL ckAllowInvalidHostNames"_s},
    {ccMONGODB, u"ckSSL ckWeakCertValidation ckWeakCertValidation"_s, mongoSsl},
    {ccREDIS, QString(), QString()},
    {ccREDIS, u"ckSSL"_s, u"edClientKey edClientCert edCACert ckVerifyCACert edServerNameIndication"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Kind) << " after " << c.Clicks.toStdString());
    OpenNew(c.Kind);
    // isVisible() is false for every child of a window that is not shown, and for the widgets of a
    // tab that is not the current one. Both calls are needed before the rows can be told apart by
    // what their kind shows.
    FForm->show();
    FForm->ShowPage(TConnFormPage::SSL);
    for (const QString& name : c.Clicks.split(u' ', Qt::SkipEmptyParts))
      Check(name)->click();
    QStringList enabled;
    for (const QString& name : fields) {
      auto* field = FForm->findChild<QWidget*>(name);
      ASSERT_NE(field, nullptr) << name.toStdString();
      // A row the kind does not have is left out of the comparison entirely, so the expected
      // strings list shown rows alone.
      if (!field->isVisible())
        continue;
      if (field->isEnabled())
        enabled.append(name);
      // The row's caption and "..." button go with the field.
      QWidget* parent = field->parentWidget();
      // A file row is recognised by its structure: a line edit whose parent holds exactly two
      // direct child widgets, one of them a tool button. In that case the parent is the row, and
      // it is the parent, not the edit, that the caption names as its buddy.
      const bool browsed = qobject_cast<QLineEdit*>(field) &&
                           parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size() == 2 &&
                           parent->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
      const QWidget* row = browsed ? parent : field;
      bool labelled = false;
      // The caption is a sibling of the row and is matched by its buddy link, so the check does
      // not depend on the caption's text or position.
      for (auto* part : row->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (auto* label = qobject_cast<QLabel*>(part); label && label->buddy() == row) {
          labelled = true;
          EXPECT_EQ(label->isEnabled(), field->isEnabled()) << label->text().toStdString();
        }
      // Check boxes carry their own text, so a separate caption is expected for the other fields
      // alone. Without this check a lost buddy link would go unnoticed, because the loop above
      // would simply find nothing to compare.
      EXPECT_EQ(labelled, !qobject_cast<QCheckBox*>(field)) << name.toStdString();
      if (row != field)
        EXPECT_EQ(row->findChild<QToolButton*>()->isEnabled(), field->isEnabled()) << name.toStdString();
      // States which line edits should have a file button: those that are not the key password,
      // the server name or the cipher. It also guards the structural guess above, since a file row
      // whose layout changed would otherwise be taken for a plain one.
      EXPECT_EQ(browsed, name != u"edClientKeyPassword"_s && name != u"edServerNameIndication"_s &&
                           name != u"edCipher"_s && qobject_cast<QLineEdit*>(field))
        << name.toStdString();
    }
    EXPECT_EQ(enabled.join(u' '), c.Enabled);
  }
}

// What the SSL page adds is kept with the connection: Redis's server name indication, and a
// MongoDB client key password only when it is to be saved, shown again as the mask.
TEST_F(ConnectionFormTest, TheSslServerNameAndTheSavedKeyPasswordComeBackWithTheConnection)
{
  OpenNew(ccREDIS);
  Edit(u"edConnectionName"_s)->setText(u"Named Cache"_s);
  Edit(u"edHost"_s)->setText(u"cache.example.com"_s);
  Check(u"ckSSL"_s)->click();
  Edit(u"edServerNameIndication"_s)->setText(u"cache.example.com"_s);
  ASSERT_TRUE(Save()) << FMessages.join(u'\n').toStdString();
  OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
  EXPECT_EQ(Edit(u"edServerNameIndication"_s)->text(), u"cache.example.com"_s);
  EXPECT_TRUE(Edit(u"edServerNameIndication"_s)->isEnabled());

  // The two runs differ in one click. Both type the key password with its save box ticked; the
  // second then unticks the box and expects the field to be emptied at once, to come back empty
  // and disabled, and the box to stay off.
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "saved" : "not saved");
    OpenNew(ccMONGODB);
    // The two runs save into the same project, so they use different connection names.
    Edit(u"edConnectionName"_s)->setText(keep ? u"Keyed"_s : u"Asked"_s);
    Edit(u"edHost"_s)->setText(u"db.example.com"_s);
    Check(u"ckSSL"_s)->click();
    Check(u"ckSSLAuthen"_s)->click();
    Check(u"ckSaveClientKeyPassword"_s)->click();
    Edit(u"edClientKeyPassword"_s)->setText(u"key-secret"_s);
    if (!keep) {
      Check(u"ckSaveClientKeyPassword"_s)->click();
      EXPECT_TRUE(Edit(u"edClientKeyPassword"_s)->text().isEmpty()) << "a password not saved stayed in its field";
    }
    ASSERT_TRUE(Save()) << FMessages.join(u'\n').toStdString();
    OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
    EXPECT_EQ(Check(u"ckSaveClientKeyPassword"_s)->isChecked(), keep);
    // Eight asterisks stand for a secret that is stored; the dialog gives no hint of its length or
    // content. Where nothing was kept the field has to be empty, not masked.
    EXPECT_EQ(Edit(u"edClientKeyPassword"_s)->text(), keep ? u"********"_s : QString());
    EXPECT_EQ(Edit(u"edClientKeyPassword"_s)->isEnabled(), keep);
  }
}

TEST_F(ConnectionFormTest, APostgreSqlConnectionSavedThroughTheDialogIsListedByANewRunWithoutItsPassword)
{
  // The server's user that logs in with a password, so that the password is a real one.
  const QMap<QString, QString> login = TestServerValues("DEVERIR_TEST_PGSQL_LOGIN");
  const bool haveServer = !login.isEmpty();
  // Without a server the test still runs, on made-up settings. The letter outside ASCII in the
  // password makes the round trip through enciphering and the file depend on its encoding as well.
  Engine::TConnectionSettings server{
    Engine::TConnectionKind::PostgreSql, {}, u"127.0.0.1"_s, 5432, u"postgres"_s, u"bob"_s, u"Pässword-7"_s};
  if (haveServer) {
    server.Host = login.value(u"host"_s);
    server.Port = login.value(u"port"_s).toInt();
    server.Database = login.value(u"dbname"_s);
    server.User = login.value(u"user"_s);
    server.Password = login.value(u"password"_s);
  }
  // An empty password would make the search in the file below meaningless, because an empty string
  // is contained in any text.
  ASSERT_FALSE(server.Password.isEmpty());

  OpenNew(ccPGSQL);
  Edit(u"edConnectionName"_s)->setText(u"Warehouse"_s);
  Edit(u"edHost"_s)->setText(server.Host);
  Edit(u"edPort"_s)->setText(QString::number(server.Port));
  Edit(u"edInitialDatabase"_s)->setText(server.Database);
  Edit(u"edUserName"_s)->setText(server.User);
  Edit(u"edPassword"_s)->setText(server.Password);
  if (haveServer) {
    EXPECT_EQ(Test(), TestConnectionStatusDatabaseSuccess);
  }
  ASSERT_TRUE(Save());
  const TDeverirHandle saved = FForm->SavedServerHandle();
  ASSERT_NE(saved, 0u);
  EXPECT_EQ(FForm->result(), QDialog::Accepted);
  EXPECT_EQ(NamesOf(Saved()), QStringList{u"Warehouse"_s});
  EXPECT_EQ(PasswordOf(saved), server.Password);

  // The file is read as raw bytes and searched for the password's UTF-8 form. Finding the
  // connection's name first shows that the save has really reached this file.
  QFile file(Engine::ConnectionStoreFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray stored = file.readAll();
  EXPECT_TRUE(stored.contains("Warehouse"));
  EXPECT_FALSE(stored.contains(server.Password.toUtf8())) << "the password is stored enciphered only";

  // A new run lists it, and it connects.
  const TDeverirHandle context = Engine::ContextCreate(112);
  const TDeverirHandle project =
    std::get<Engine::THandleRef>(*Engine::ReadObjectProperty(Engine::ContextObject(context), 3)).Handle;
  QString error;
  ASSERT_TRUE(Engine::FetchLocalProject(context, project, error)) << error.toStdString();
  const TDeverirHandle listed = ObjectNamed(ListOf(project, Engine::ProjectProp::Children), u"Warehouse"_s);
  ASSERT_NE(listed, 0u);
  EXPECT_EQ(PasswordOf(listed), server.Password);
  if (haveServer) {
    Engine::TConnectionSettings settings;
    ASSERT_TRUE(Engine::ServerConnectionSettings(listed, {}, settings, error));
    // Opening the database with Qt's own driver, outside the engine, shows that the deciphered
    // password is one the server accepts, not merely that it equals what was typed.
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, u"dialog-saved"_s);
    db.setHostName(settings.Host);
    db.setPort(settings.Port);
    db.setDatabaseName(settings.Database);
    db.setUserName(settings.User);
    db.setPassword(settings.Password);
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    db.close();
  }
  // Qt wants no QSqlDatabase object of this name alive when the connection is removed, which is
  // why the call stands after the block that holds db. When no server was there the name was never
  // added and the call does nothing.
  QSqlDatabase::removeDatabase(u"dialog-saved"_s);
  // The project is forgotten before the context that owns it is released, which ends the simulated
  // run.
  Engine::ForgetLocalProject(project);
  Engine::ContextRelease(context);
}

// Unticking "Save password" empties the password at once, so that it is asked for when the
// connection opens: it is kept neither for the session nor in the connections' file, for a new
// connection as for an edited one that had saved it.
TEST_F(ConnectionFormTest, AnUnsavedPasswordIsEmptiedAndAskedForLater)
{
  OpenNew(ccPGSQL);
  Edit(u"edConnectionName"_s)->setText(u"Typed"_s);
  Edit(u"edHost"_s)->setText(u"127.0.0.1"_s);
  Edit(u"edUserName"_s)->setText(u"user"_s);
  Edit(u"edPassword"_s)->setText(u"Typed-pw-1"_s);
  // The box is ticked in a new dialog, so one click unticks it. The text set just before has to
  // vanish with the click itself, before any save.
  Check(u"ckSavePassword"_s)->click();
  EXPECT_TRUE(Edit(u"edPassword"_s)->text().isEmpty());
  ASSERT_TRUE(Save());
  const TDeverirHandle typed = FForm->SavedServerHandle();
  // No password is known to the running session either, and the engine agrees that it has to ask.
  // Both are checked, since an empty password alone could also mean a login that needs none.
  EXPECT_TRUE(PasswordOf(typed).isEmpty());
  EXPECT_TRUE(Engine::NeedsSessionPassword(typed));

  // The second half starts from a password that was saved before, so it also has to be removed
  // from a connection that already exists, not just left out of a new one.
  const TDeverirHandle edited =
    AddSaved(Engine::TServerKind::PostgreSql, u"Edited"_s, {u"127.0.0.1"_s, 5432, u"user"_s, u"Kept-pw-2"_s, u"shop"_s});
  OpenSaved(edited, TConnectionDialogMode::Edit);
  Check(u"ckSavePassword"_s)->click();
  EXPECT_TRUE(Edit(u"edPassword"_s)->text().isEmpty()) << "the mask of the saved password goes too";
  ASSERT_TRUE(Save());
  EXPECT_TRUE(PasswordOf(edited).isEmpty());

  // A new run reads the file: neither password is there, so both are asked for.
  const TDeverirHandle context = Engine::ContextCreate(112);
  const TDeverirHandle project =
    std::get<Engine::THandleRef>(*Engine::ReadObjectProperty(Engine::ContextObject(context), 3)).Handle;
  QString error;
  ASSERT_TRUE(Engine::FetchLocalProject(context, project, error)) << error.toStdString();
  // The simulated new run shows that the file has lost the edited connection's former password
  // too, which the checks on the running session could not prove.
  for (const QString& name : {u"Typed"_s, u"Edited"_s}) {
    const TDeverirHandle listed = ObjectNamed(ListOf(project, Engine::ProjectProp::Children), name);
    ASSERT_NE(listed, 0u) << name.toStdString();
    EXPECT_TRUE(PasswordOf(listed).isEmpty()) << name.toStdString();
    EXPECT_TRUE(Engine::NeedsSessionPassword(listed)) << name.toStdString();
  }
  Engine::ForgetLocalProject(project);
  Engine::ContextRelease(context);
}

namespace {

// The properties of the first object of the type at or below a stored object's JSON.
QJsonObject StoredPropertiesOfType(const QJsonObject& object, int32_t type)
{
  // The search goes depth first: the object itself is tried before its children, so the outermost
  // match wins.
  if (object.value(u"type"_s).toInt() == type)
    return object.value(u"properties"_s).toObject();
  // Children are kept as an object of lists, so two loops are needed before the recursion. A match
  // whose properties are empty counts as not found and the search goes on, which also means that
  // an empty result does not tell a missing object from one without properties.
  const QJsonObject children = object.value(u"objects"_s).toObject();
  for (const QJsonValue& list : children)
    for (const QJsonValue& child : list.toArray())
      if (const QJsonObject found = StoredPropertiesOfType(child.toObject(), type); !found.isEmpty())
        return found;
  return {};
}

// The connection of the name in the connections' file.
QJsonObject StoredConnectionNamed(const QString& name)
{
  // The file is opened anew in each call, so the result shows the latest save.
  QFile file(Engine::ConnectionStoreFile());
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  // Property numbers are stored as decimal strings, hence the conversion of the name's number for
  // the lookup. The first connection of that name is returned, so tests that look here need names
  // unique within the file.
  for (const QJsonValue& connection :
       QJsonDocument::fromJson(file.readAll()).object().value(u"connections"_s).toArray())
    if (connection[u"properties"_s][QString::number(Engine::ServerProp::Name)].toString() == name)
      return connection.toObject();
  // An unknown name gives an empty object. Callers assert that it is not empty before they claim
  // that a secret is absent from it.
  return {};
}

} // namespace

namespace {

// The caption in front of a row's field (a file edit's row is the edit with its "..." button);
// nil for a check box, which has none.
QLabel* RowLabel(QWidget* field)
{
  // A file edit is wrapped with its button in a small parent widget, and the caption's buddy is
  // that wrapper. A direct tool button child of the parent tells the two layouts apart.
  QWidget* parent = field->parentWidget();
  const bool browsed = qobject_cast<QLineEdit*>(field) && parent->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
  const QWidget* row = browsed ? parent : field;
  for (auto* part : row->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
    if (part->buddy() == row)
      return part;
  return nullptr;
}

} // namespace

// The SSH, HTTP and log-in rows as the user switches their boxes, picks an SSH method and types:
// each row follows its switch, a password is typed only while its "Save password" box is ticked
// and unticking the box empties it for good, another SSH method starts from empty secrets, and
// the system's own log-in turns the user name and password off. A row's caption and "..." button
// go with its field; a password's caption goes with its save box, which stays usable while the
// password is not to be saved.
TEST_F(ConnectionFormTest, TheTunnelAndLogInRowsFollowWhatTheUserSwitches)
{
  // Each list names a page's rows in page order. The rows seen are joined in this order and
  // compared with the strings of the cases, so order counts here as well.
  const QStringList sshFields{u"edSshHost"_s,      u"edSshPort"_s,       u"edSshUsername"_s,
                              u"cbSshAuthenMethod"_s, u"edSshPassword"_s, u"ckSshSavePassword"_s,
                              u"edSshPrivateKey"_s, u"edSshPassphrase"_s, u"ckSshSavePassphrase"_s};
  const QStringList httpFields{u"edHttpURL"_s,       u"ckEncodeBase64"_s,  u"ckPasswordAuth"_s,  u"edAuthenUsername"_s,
                               u"edAuthenPassword"_s, u"ckSaveAuthenPass"_s, u"ckCertAuth"_s,     u"edHTTPClientKey"_s,
                               u"edHTTPClientCert"_s, u"edHTTPCACert"_s,    u"edHTTPPassphrase"_s, u"ckHTTPProxy"_s,
                               u"edProxyHost"_s,      u"edProxyPort"_s,     u"edProxyUsername"_s, u"edProxyPassword"_s,
                               u"ckSaveProxyPass"_s};
  const QStringList logInFields{u"edUserName"_s, u"edPassword"_s, u"ckSavePassword"_s};
  // The password edits and the save box each caption goes with.
  const QHash<QString, QString> saveBoxes{
    {u"edSshPassword"_s, u"ckSshSavePassword"_s},  {u"edSshPassphrase"_s, u"ckSshSavePassphrase"_s},
    {u"edAuthenPassword"_s, u"ckSaveAuthenPass"_s}, {u"edProxyPassword"_s, u"ckSaveProxyPass"_s},
    {u"edPassword"_s, u"ckSavePassword"_s}};
  const QString sshRows = u"edSshHost edSshPort edSshUsername cbSshAuthenMethod"_s;
  const QString sshPasswordRows = sshRows + u" edSshPassword ckSshSavePassword"_s;
  const QString sshKeyRows = sshRows + u" edSshPrivateKey edSshPassphrase ckSshSavePassphrase"_s;
  const QString sshAllRows = sshPasswordRows + u" edSshPrivateKey edSshPassphrase ckSshSavePassphrase"_s;
  const QString httpSwitches = u"edHttpURL ckEncodeBase64 ckPasswordAuth ckCertAuth ckHTTPProxy"_s;
  const QString allLogIn = u"edUserName edPassword ckSavePassword"_s;
  // Two cases to read the table by. "ckSSH edSshPassword:pw" expects an empty text, since the save
  // box starts unticked and the disabled edit takes no keys. "ckSSH ckSshSavePassword
  // edSshPassword:pw ckSshSavePassword ckSshSavePassword" ends with the box ticked and the edit
  // enabled but still empty: unticking has thrown the text away, and ticking again does not bring
  // it back.
  const struct {
    TCCConnType Kind;
    TConnFormPage Page;
    QString Steps;   // boxes clicked, "combo=index" picked, "edit:text" typed, in order
    QString Shown;   // the page's rows shown afterwards, in page order
    QString Enabled; // those of them enabled
    QString Texts;   // "edit=text" of the edits that matter
    QString Tunnel;  // the status strip's tunnel caption; empty without a tunnel
  } cases[] = {
    {ccMYSQL, TConnFormPage::SSH, QString(), sshPasswordRows, QString(), QString(), QString()},
    {ccMYSQL, TConnFormPage::SSH, u"ckSSH"_s, sshPasswordRows, sshRows + u" ckSshSavePassword"_s, QString(),
     u"SSH Server"_s},
    {ccMYSQL, TConnFormPage::SSH, u"ckSSH edSshPassword:pw"_s, sshPasswordRows, sshRows + u" ckSshSavePassword"_s,
     u"edSshPassword="_s, u"SSH Server"_s},
    {ccMYSQL, TConnFormPage::SSH, u"ckSSH ckSshSavePassword edSshPassword:pw"_s, sshPasswordRows, sshPasswordRows,
     u"edSshPassword=pw"_s, u"SSH Server"_s},
    {ccMYSQL, TConnFormPage::SSH, u"ckSSH ckSshSavePassword edSshPassword:pw ckSshSavePassword"_s, sshPasswordRows,
     sshRows + u" ckSshSavePassword"_s, u"edSshPassword="_s, u"SSH Server"_s},
    {ccMYSQL, TConnFormPage::SSH, u"ckSSH ckSshSavePassword edSshPassword:pw ckSshSavePassword ckSshSavePassword"_s,
     sshPasswordRows, sshPasswordRows, u"edSshPassword="_s, u"SSH Server"_s},
    {ccMYSQL, TConnFormPage::SSH, u"ckSSH cbSshAuthenMethod=1"_s, sshKeyRows,
     sshRows + u" edSshPrivateKey ckSshSavePassphrase"_s, QString(), u"SSH Server"_s},
    {ccMYSQL, TConnFormPage::SSH, u"ckSSH cbSshAuthenMethod=1 ckSshSavePassphrase edSshPassphrase:pp"_s, sshKeyRows,
     sshKeyRows, u"edSshPassphrase=pp"_s, u"SSH Server"_s},
    {ccMYSQL, TConnFormPage::SSH, u"ckSSH cbSshAuthenMethod=1 ckSshSavePassphrase edSshPassphrase:pp ckSshSavePassphrase"_s,
     sshKeyRows, sshRows + u" edSshPrivateKey ckSshSavePassphrase"_s, u"edSshPassphrase="_s, u"SSH Server"_s},
    {ccMYSQL, TConnFormPage::SSH,
     u"ckSSH ckSshSavePassword edSshPassword:pw cbSshAuthenMethod=2 ckSshSavePassphrase edSshPassphrase:pp "
     u"edSshPrivateKey:/home/user/key"_s,
     sshAllRows, sshAllRows, u"edSshPassword= edSshPassphrase=pp edSshPrivateKey=/home/user/key"_s, u"SSH Server"_s},
    {ccMYSQL, TConnFormPage::SSH,
     u"ckSSH cbSshAuthenMethod=2 ckSshSavePassword edSshPassword:pw ckSshSavePassphrase edSshPassphrase:pp "
     u"edSshPrivateKey:/home/user/key cbSshAuthenMethod=0"_s,
     sshPasswordRows, sshPasswordRows, u"edSshPassword= edSshPassphrase= edSshPrivateKey="_s, u"SSH Server"_s},
    {ccMYSQL, TConnFormPage::SSH, u"ckSSH ckSshSavePassword cbSshAuthenMethod=2 ckSSH"_s, sshAllRows, QString(),
     QString(), QString()},
    {ccPGSQL, TConnFormPage::HTTP, QString(), httpFields.join(u' '), QString(), QString(), QString()},
    {ccPGSQL, TConnFormPage::HTTP, u"ckHTTP"_s, httpFields.join(u' '), httpSwitches, QString(), u"HTTP Server"_s},
    {ccPGSQL, TConnFormPage::HTTP, u"ckHTTP ckPasswordAuth edAuthenPassword:pw"_s, httpFields.join(u' '),
     u"edHttpURL ckEncodeBase64 ckPasswordAuth edAuthenUsername edAuthenPassword ckSaveAuthenPass ckCertAuth "
     u"ckHTTPProxy"_s,
     u"edAuthenPassword=pw"_s, u"HTTP Server"_s},
    {ccPGSQL, TConnFormPage::HTTP, u"ckHTTP ckPasswordAuth edAuthenPassword:pw ckSaveAuthenPass"_s,
     httpFields.join(u' '),
     u"edHttpURL ckEncodeBase64 ckPasswordAuth edAuthenUsername ckSaveAuthenPass ckCertAuth ckHTTPProxy"_s,
     u"edAuthenPassword="_s, u"HTTP Server"_s},
    {ccPGSQL, TConnFormPage::HTTP, u"ckHTTP ckCertAuth edHTTPPassphrase:pp"_s, httpFields.join(u' '),
     u"edHttpURL ckEncodeBase64 ckPasswordAuth ckCertAuth edHTTPClientKey edHTTPClientCert edHTTPCACert "
     u"edHTTPPassphrase ckHTTPProxy"_s,
     u"edHTTPPassphrase=pp"_s, u"HTTP Server"_s},
    {ccPGSQL, TConnFormPage::HTTP, u"ckHTTP ckHTTPProxy edProxyUsername:user edProxyPassword:pw"_s,
     httpFields.join(u' '),
     httpSwitches + u" edProxyHost edProxyPort edProxyUsername edProxyPassword ckSaveProxyPass"_s,
     u"edProxyUsername=user edProxyPassword=pw"_s, u"HTTP Server"_s},
    {ccPGSQL, TConnFormPage::HTTP, u"ckHTTP ckHTTPProxy edProxyPassword:pw ckSaveProxyPass edProxyPassword:again"_s,
     httpFields.join(u' '), httpSwitches + u" edProxyHost edProxyPort edProxyUsername ckSaveProxyPass"_s,
     u"edProxyPassword="_s, u"HTTP Server"_s},
    {ccPGSQL, TConnFormPage::HTTP, u"ckHTTP ckPasswordAuth ckCertAuth ckHTTPProxy ckHTTP"_s, httpFields.join(u' '),
     QString(), QString(), QString()},
    {ccMYSQL, TConnFormPage::General, QString(), allLogIn, allLogIn, QString(), QString()},
    {ccMYSQL, TConnFormPage::General, u"edPassword:pw ckSavePassword edPassword:again"_s, allLogIn,
     u"edUserName ckSavePassword"_s, u"edPassword="_s, QString()},
    {ccORA, TConnFormPage::General, u"ckOSAuthentication"_s, allLogIn, QString(), QString(), QString()},
    {ccORA, TConnFormPage::General, u"ckOSAuthentication ckOSAuthentication"_s, allLogIn, allLogIn, QString(),
     QString()},
    {ccORA, TConnFormPage::General, u"ckSavePassword ckOSAuthentication ckOSAuthentication"_s, allLogIn,
     u"edUserName ckSavePassword"_s, QString(), QString()},
  };
  // Each case runs twice over the same checks: once after its steps and once after a save and a
  // fresh dialog on the stored connection.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Kind) << " after " << c.Steps.toStdString());
    OpenNew(c.Kind);
    FForm->show();
    FForm->ShowPage(c.Page);
    for (const QString& step : c.Steps.split(u' ', Qt::SkipEmptyParts)) {
      // A step's form decides its kind: a colon means typing, an equals sign a choice in a combo
      // box, neither a click. The colon is looked for first, so typed text may contain an equals
      // sign; a blank would split the step, so typed text has none.
      if (const qsizetype typed = step.indexOf(u':'); typed > 0) {
        QLineEdit* edit = Edit(step.left(typed));
        // Real key events are sent, not setText, which would fill a disabled edit as well. That is
        // how the cases show that a password cannot be typed while its box is off.
        edit->setFocus();
        QTest::keyClicks(edit, step.mid(typed + 1));
      } else if (const qsizetype picked = step.indexOf(u'='); picked > 0) {
        Child<QComboBox>(step.left(picked))->setCurrentIndex(step.mid(picked + 1).toInt());
      } else {
        Check(step)->click();
      }
    }
    const QStringList& fields =
      c.Page == TConnFormPage::SSH ? sshFields : c.Page == TConnFormPage::HTTP ? httpFields : logInFields;
    // The page's rows shown and enabled, and the strip's tunnel caption.
    const auto observe = [&] {
      // The dialog and its widgets are looked up on each call, so the same lambda serves the
      // reopened dialog after the first one is gone.
      QStringList shown, enabled;
      for (const QString& name : fields) {
        auto* field = FForm->findChild<QWidget*>(name);
        EXPECT_NE(field, nullptr) << name.toStdString();
        if (!field || !field->isVisible())
          continue;
        shown.append(name);
        if (field->isEnabled())
          enabled.append(name);
        if (QLabel* label = RowLabel(field)) {
          // With "Save password" off, the edit is disabled but its caption has to stay enabled,
          // because the box does. Comparing the caption with the edit itself would fail in just
          // that state.
          const QWidget* leader = saveBoxes.contains(name) ? Check(saveBoxes.value(name)) : field;
          EXPECT_EQ(label->isEnabled(), leader->isEnabled()) << label->text().toStdString();
        }
        // A browse button is named after its edit with the first two letters swapped, as
        // btSshPrivateKey for edSshPrivateKey. Rows without such a button give nil and are
        // skipped.
        if (auto* browse = FForm->findChild<QToolButton*>(u"bt"_s + name.mid(2))) {
          EXPECT_EQ(browse->isEnabled(), field->isEnabled()) << name.toStdString();
        }
      }
      TConnStatusStrip* strip = FForm->StatusStrip();
      // Shown rows, enabled rows and the tunnel caption go back as one list of three strings, so
      // that the state after reopening can be compared in a single step.
      return QStringList{shown.join(u' '), enabled.join(u' '), strip->TunnelVisible() ? strip->TunnelCaption() : QString()};
    };
    const QStringList seen = observe();
    EXPECT_EQ(seen.at(0), c.Shown);
    EXPECT_EQ(seen.at(1), c.Enabled);
    EXPECT_EQ(seen.at(2), c.Tunnel);
    // Everything after the equals sign is the expected text, so "edSshPassword=" demands an empty
    // edit. The check comes before the save, as a stored secret would come back as the mask.
    for (const QString& text : c.Texts.split(u' ', Qt::SkipEmptyParts)) {
      const qsizetype at = text.indexOf(u'=');
      EXPECT_EQ(Edit(text.left(at))->text(), text.mid(at + 1)) << text.left(at).toStdString();
    }

    // Saved and opened again, the connection's rows are as the clicks left them: the dialog
    // shapes them from the stored values alone. What the save asks for is typed first; it
    // changes no row.
    Edit(u"edConnectionName"_s)->setText(u"Rows "_s + QString::number(&c - cases));
    Edit(u"edHost"_s)->setText(u"127.0.0.1"_s);
    // The save refuses a tunnel without its host and user name, so they are filled in now. setText
    // is used because the aim is a connection that can be saved, whatever the case has left
    // enabled.
    if (Check(u"ckSSH"_s)->isChecked()) {
      Edit(u"edSshHost"_s)->setText(u"127.0.0.1"_s);
      Edit(u"edSshUsername"_s)->setText(u"user"_s);
    }
    // The proxy's host and port are filled in even where the proxy is off, and the client key and
    // certificate likewise, so one block serves all the HTTP cases. None of these edits decides
    // which rows are enabled.
    if (Check(u"ckHTTP"_s)->isChecked()) {
      Edit(u"edHttpURL"_s)->setText(u"https://example.com/tunnel.php"_s);
      Edit(u"edProxyHost"_s)->setText(u"proxy.example.com"_s);
      Edit(u"edProxyPort"_s)->setText(u"3128"_s);
      Edit(u"edHTTPClientKey"_s)->setText(u"/home/user/client.key"_s);
      Edit(u"edHTTPClientCert"_s)->setText(u"/home/user/client.pem"_s);
    }
    ASSERT_TRUE(Save()) << FMessages.join(u'\n').toStdString();
    OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
    FForm->show();
    FForm->ShowPage(c.Page);
    // The whole observation is compared with the earlier one, so a row that depended on the order
    // of clicks and not on the stored values would show up here.
    EXPECT_EQ(observe(), seen) << "opened again";
  }
}

// Every key and certificate row picks its file through its "..." button or a double click on
// the edit: a chosen file goes into the edit, a cancelled picker leaves the edit as it was.
TEST_F(ConnectionFormTest, KeyAndCertificateFilesArePickedByTheButtonOrADoubleClick)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString chosen = folder.filePath(u"picked.pem"_s);
  // An existing file is made for the picker to choose, as a dialog that opens files may refuse a
  // name that is not there.
  QFile file(chosen);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // One row from each of the three pages with files. Each needs its own switches before the row is
  // enabled; the SSH key also needs the second log-in method, index 1, which is the one that shows
  // a private key.
  const struct {
    TConnFormPage Page;
    QStringList Switches;
    int SshMethod; // -1: left as it is
    QString Edit;
  } cases[] = {
    {TConnFormPage::SSL, {u"ckSSL"_s, u"ckSSLAuthen"_s}, -1, u"edClientKey"_s},
    {TConnFormPage::SSH, {u"ckSSH"_s}, 1, u"edSshPrivateKey"_s},
    {TConnFormPage::HTTP, {u"ckHTTP"_s, u"ckCertAuth"_s}, -1, u"edHTTPCACert"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Edit.toStdString());
    OpenNew(ccPGSQL);
    FForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    FForm->ShowPage(c.Page);
    for (const QString& name : c.Switches)
      Check(name)->click();
    if (c.SshMethod >= 0)
      Child<QComboBox>(u"cbSshAuthenMethod"_s)->setCurrentIndex(c.SshMethod);
    QLineEdit* edit = Edit(c.Edit);
    edit->setText(u"/home/user/old.pem"_s);
    // Cancelling comes first, so the old text is still there to be kept; the second pass then
    // replaces it. The button opens the picker that is cancelled and the double click opens the
    // one that picks.
    for (const bool pick : {false, true}) {
      // The handler has to be in place before the picker opens, because the click or double click
      // below runs the modal dialog and returns only when it has closed.
      OnModalDialog<QFileDialog>([&](QFileDialog& dialog) {
        if (!pick) {
          dialog.reject();
          return;
        }
        auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s);
        ASSERT_NE(name, nullptr);
        name->setText(chosen);
        // QFileDialog redeclares done() as protected, so it is called through the base class,
        // where it is public. The call is virtual and still runs the picker's own handling of the
        // name.
        static_cast<QDialog&>(dialog).done(QDialog::Accepted);
      });
      if (pick)
        QTest::mouseDClick(edit, Qt::LeftButton);
      else
        Child<QToolButton>(u"bt"_s + c.Edit.mid(2))->click();
      EXPECT_EQ(edit->text(), pick ? chosen : u"/home/user/old.pem"_s) << (pick ? "picked" : "cancelled");
    }
  }
}

// The HTTP page with every row on reads in both themes: each caption in view stands out from
// the page, the proxy's and the certificate's new rows among them. Pictures in
// test-output/completion.
TEST_F(ConnectionFormTest, TheHttpPageWithItsProxyAndCertificateRowsReadsInBothThemes)
{
  OpenNew(ccPGSQL);
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  FForm->ShowPage(TConnFormPage::HTTP);
  // With password, certificate and proxy all on, none of the page's captions is left in the
  // disabled colour, which is weaker by design and not what is measured here.
  for (const QString& name : {u"ckHTTP"_s, u"ckPasswordAuth"_s, u"ckCertAuth"_s, u"ckHTTPProxy"_s})
    Check(name)->click();
  QWidget* page = FForm->findChild<QWidget*>(u"plHTTP"_s);
  ASSERT_NE(page, nullptr);
  const auto* scroll = FForm->findChild<QScrollArea*>(u"sbContent"_s);
  ASSERT_NE(scroll, nullptr);
  // The first function names the places to measure in the current picture and the second brings
  // the page back after a change of theme. The places are worked out afresh for each picture,
  // because a theme may lay the page out differently.
  ExpectContrastInShots(
    FForm.get(), u"connection-http-page"_s,
    [&] {
      // The scroll area's viewport in the dialog's coordinates. A caption that is scrolled out,
      // even in part, has no full picture to measure and is left out.
      const QRect inView(scroll->viewport()->mapTo(FForm.get(), QPoint(0, 0)), scroll->viewport()->size());
      QList<TContrastPlace> places;
      QStringList captions;
      for (const TContrastPlace& place : LabelPlaces(page, FForm.get()))
        if (inView.contains(place.Area)) {
          places.append(place);
          captions.append(QString::fromStdString(place.Name));
        }
      // Guards against a measurement of nothing: if the new rows were scrolled out of view, the
      // filter above would drop them in silence and the contrast check would pass without them.
      EXPECT_TRUE(captions.filter(u"Passphrase"_s).size() == 1 && captions.filter(u"CA Certificate"_s).size() == 1)
        << captions.join(u", "_s).toStdString();
      return places;
    },
    [&](bool) { FForm->ShowPage(TConnFormPage::HTTP); }, u"completion"_s);
}

// The HTTP tunnel's certificate and proxy rows are kept with the connection: the proxy password
// and the certificate passphrase enciphered, shown again as the mask; a proxy password whose box
// is unticked is emptied and kept nowhere.
TEST_F(ConnectionFormTest, TheHttpCertificateAndProxyRowsComeBackWithTheConnection)
{
  // Two different secrets, so that finding either in the file tells which of them was kept in
  // clear.
  const QString proxySecret = u"Proxy-pw-5"_s, passphrase = u"Cert-phrase-6"_s;
  OpenNew(ccPGSQL);
  Edit(u"edConnectionName"_s)->setText(u"Tunnelled"_s);
  Edit(u"edHost"_s)->setText(u"127.0.0.1"_s);
  Edit(u"edUserName"_s)->setText(u"user"_s);
  FForm->show();
  FForm->ShowPage(TConnFormPage::HTTP);
  Check(u"ckHTTP"_s)->click();
  Edit(u"edHttpURL"_s)->setText(u"https://example.com/tunnel.php"_s);
  Check(u"ckCertAuth"_s)->click();
  Edit(u"edHTTPClientKey"_s)->setText(u"/home/user/client.key"_s);
  Edit(u"edHTTPClientCert"_s)->setText(u"/home/user/client.pem"_s);
  Edit(u"edHTTPCACert"_s)->setText(u"/home/user/ca.pem"_s);
  // The passphrase is typed, as a user's input, after its certificate box has been ticked; before
  // that the row is disabled and would take no keys.
  QTest::keyClicks(Edit(u"edHTTPPassphrase"_s), passphrase);
  Check(u"ckHTTPProxy"_s)->click();
  Edit(u"edProxyHost"_s)->setText(u"proxy.example.com"_s);
  Edit(u"edProxyPort"_s)->setText(u"3128"_s);
  QTest::keyClicks(Edit(u"edProxyUsername"_s), u"user"_s);
  EXPECT_TRUE(Check(u"ckSaveProxyPass"_s)->isChecked()) << "a proxy password is saved unless the user says not";
  QTest::keyClicks(Edit(u"edProxyPassword"_s), proxySecret);
  ASSERT_TRUE(Save()) << FMessages.join(u'\n').toStdString();
  const TDeverirHandle saved = FForm->SavedServerHandle();

  const QJsonObject stored = StoredConnectionNamed(u"Tunnelled"_s);
  ASSERT_FALSE(stored.isEmpty());
  // The stored connection is searched as a whole, so a secret kept in clear under some other
  // property would be found too.
  const QString storedText = QString::fromUtf8(QJsonDocument(stored).toJson());
  for (const QString& secret : {proxySecret, passphrase})
    EXPECT_FALSE(storedText.contains(secret)) << secret.toStdString() << " kept in clear";
  const QJsonObject http = StoredPropertiesOfType(stored, ObjectTypeNumber::HTTPTunnel);
  // Property numbers are written as strings in the stored JSON; the lambda hides the conversion.
  // It refers to the http object above, which stays as it was after the first save, and is used
  // below as the earlier state to compare with.
  const auto value = [&http](int32_t property) { return http.value(QString::number(property)); };
  EXPECT_EQ(value(Engine::HttpTunnelProp::CACert).toString(), u"/home/user/ca.pem"_s);
  EXPECT_EQ(value(Engine::HttpTunnelProp::ProxyUsername).toString(), u"user"_s);
  // Present but not readable: the checks above have shown that the text is not there in clear, and
  // these show that it was stored at all.
  EXPECT_FALSE(value(Engine::HttpTunnelProp::ProxyPassword).toString().isEmpty());
  EXPECT_FALSE(value(Engine::HttpTunnelProp::Passphrase).toString().isEmpty());

  OpenSaved(saved, TConnectionDialogMode::Edit);
  EXPECT_EQ(Edit(u"edHTTPCACert"_s)->text(), u"/home/user/ca.pem"_s);
  EXPECT_EQ(Edit(u"edProxyUsername"_s)->text(), u"user"_s);
  EXPECT_EQ(Edit(u"edProxyPassword"_s)->text(), u"********"_s);
  EXPECT_EQ(Edit(u"edHTTPPassphrase"_s)->text(), u"********"_s);
  EXPECT_TRUE(Edit(u"edProxyPassword"_s)->isEnabled());
  EXPECT_TRUE(Check(u"ckSaveProxyPass"_s)->isChecked());
  // Saved again untouched, the masks keep the secrets.
  ASSERT_TRUE(Save()) << FMessages.join(u'\n').toStdString();
  // The enciphered values must be the same as before the second save. Had the mask been taken for
  // a new password, eight asterisks would have been enciphered in the secret's place and the
  // values would differ.
  const QJsonObject again = StoredPropertiesOfType(StoredConnectionNamed(u"Tunnelled"_s), ObjectTypeNumber::HTTPTunnel);
  EXPECT_EQ(again.value(QString::number(Engine::HttpTunnelProp::ProxyPassword)), value(Engine::HttpTunnelProp::ProxyPassword));
  EXPECT_EQ(again.value(QString::number(Engine::HttpTunnelProp::Passphrase)), value(Engine::HttpTunnelProp::Passphrase));

  OpenSaved(saved, TConnectionDialogMode::Edit);
  Check(u"ckSaveProxyPass"_s)->click();
  EXPECT_TRUE(Edit(u"edProxyPassword"_s)->text().isEmpty());
  EXPECT_FALSE(Edit(u"edProxyPassword"_s)->isEnabled());
  ASSERT_TRUE(Save()) << FMessages.join(u'\n').toStdString();
  const QJsonObject unsaved = StoredPropertiesOfType(StoredConnectionNamed(u"Tunnelled"_s), ObjectTypeNumber::HTTPTunnel);
  EXPECT_TRUE(unsaved.value(QString::number(Engine::HttpTunnelProp::ProxyPassword)).toString().isEmpty());
  // Here the JSON comes from the connection held in memory and not from the file, so a password
  // that was merely left out when writing would still be seen.
  const QJsonObject session = StoredPropertiesOfType(Engine::ConnectionToJson(saved), ObjectTypeNumber::HTTPTunnel);
  EXPECT_TRUE(session.value(QString::number(Engine::HttpTunnelProp::ProxyPassword)).toString().isEmpty())
    << "an unsaved proxy password is kept for the session neither";
  // The certificate passphrase has no save box on this page, so unticking the proxy's box must
  // leave it alone.
  EXPECT_FALSE(session.value(QString::number(Engine::HttpTunnelProp::Passphrase)).toString().isEmpty());
}

// An encrypted SQLite file's key is saved, enciphered, only when its "Save password" box is
// ticked; unticked, the dialog takes no key and the connection asks for it when it opens.
TEST_F(ConnectionFormTest, AnEncryptedSqliteKeyIsSavedOnlyWhenItsBoxIsTicked)
{
  if (Engine::CipherSchemeNames().isEmpty())
    GTEST_SKIP() << "the cipher library is not installed";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(u"vault.db"_s);
  const QString key = u"Vault-key-1"_s;
  // The file has to exist and be encrypted before the dialog is opened, because the dialog here
  // points at an existing database; another test covers files that the dialog makes.
  Engine::TConnectionSettings made = Engine::SqliteConnection(path);
  made.Encrypted = true;
  made.Password = key;
  ASSERT_EQ(Engine::CreateSqliteFile(made), QString());
  // Gives an empty string when the connection opened and the engine's error when it did not.
  // Closing the server's connections after each try matters: a connection still open would answer
  // the next call and hide a key that has since changed.
  const auto opens = [](TDeverirHandle server) {
    QString error;
    const bool opened = Engine::ServerExecutor(server, QString(), error) != nullptr;
    Engine::CloseServerConnections(server);
    return opened ? QString() : error;
  };
  const auto storedText = [](const QString& name) {
    return QString::fromUtf8(QJsonDocument(StoredConnectionNamed(name)).toJson());
  };

  OpenNew(ccSQLITE);
  Edit(u"edConnectionName"_s)->setText(u"Saved key"_s);
  Edit(u"edDatabaseFileName"_s)->setText(path);
  Check(u"ckSQLiteEncrypted"_s)->click();
  // The save box starts unticked for an encrypted file, and the key's edit is disabled until it is
  // ticked. The order of the two clicks counts as well, since the box itself is disabled before
  // "Encrypted" is on.
  Check(u"ckEncryptedSavePassword"_s)->click();
  ASSERT_TRUE(Edit(u"edEncryptedPassword"_s)->isEnabled());
  Edit(u"edEncryptedPassword"_s)->setText(key);
  ASSERT_TRUE(Save()) << FMessages.join(u'\n').toStdString();
  const TDeverirHandle saved = FForm->SavedServerHandle();
  EXPECT_FALSE(Engine::NeedsSessionPassword(saved));
  EXPECT_EQ(opens(saved), QString());
  EXPECT_FALSE(storedText(u"Saved key"_s).isEmpty());
  EXPECT_FALSE(storedText(u"Saved key"_s).contains(key)) << "kept enciphered";

  OpenNew(ccSQLITE);
  Edit(u"edConnectionName"_s)->setText(u"Asked key"_s);
  Edit(u"edDatabaseFileName"_s)->setText(path);
  EXPECT_FALSE(Check(u"ckEncryptedSavePassword"_s)->isEnabled()) << "not encrypted yet";
  Check(u"ckSQLiteEncrypted"_s)->click();
  EXPECT_TRUE(Check(u"ckEncryptedSavePassword"_s)->isEnabled());
  EXPECT_FALSE(Edit(u"edEncryptedPassword"_s)->isEnabled());
  // A key typed and then not to be saved is emptied.
  Check(u"ckEncryptedSavePassword"_s)->click();
  Edit(u"edEncryptedPassword"_s)->setText(key);
  Check(u"ckEncryptedSavePassword"_s)->click();
  EXPECT_TRUE(Edit(u"edEncryptedPassword"_s)->text().isEmpty());
  EXPECT_FALSE(Edit(u"edEncryptedPassword"_s)->isEnabled());
  // The file's user password is no more saved unticked than its key.
  Edit(u"edUserName"_s)->setText(u"user"_s);
  Edit(u"edPassword"_s)->setText(u"User-pw-9"_s);
  Check(u"ckSavePassword"_s)->click();
  ASSERT_TRUE(Save()) << FMessages.join(u'\n').toStdString();
  const TDeverirHandle asked = FForm->SavedServerHandle();
  // The settings object is found by its type number for SQLite, since the connection's own
  // properties do not hold the password.
  const QJsonObject stored =
    StoredPropertiesOfType(StoredConnectionNamed(u"Asked key"_s), Engine::SettingsTypeOf(Engine::TServerKind::Sqlite));
  ASSERT_FALSE(stored.isEmpty());
  for (const int key : {Engine::SettingsKey::Password, Engine::SettingsKey::EncryptPassword})
    EXPECT_TRUE(
      stored.value(QString::number(Engine::SettingsProperty(Engine::TServerKind::Sqlite, key))).toString().isEmpty())
      << key;
  // With neither secret stored the engine says that it must ask, opening fails with SQLite's
  // message for a file it cannot read, and the same connection opens once the session is given the
  // key. The three steps together show that the missing key is the one cause.
  EXPECT_TRUE(Engine::NeedsSessionPassword(asked));
  EXPECT_TRUE(opens(asked).contains(u"file is encrypted or is not a database"_s)) << opens(asked).toStdString();
  Engine::SetSessionPassword(asked, key);
  EXPECT_FALSE(Engine::NeedsSessionPassword(asked));
  EXPECT_EQ(opens(asked), QString());
  EXPECT_FALSE(storedText(u"Asked key"_s).contains(key));
  // The key given for the session is dropped, so it does not outlast the test.
  Engine::ForgetSessionPassword(asked);
}

// A tunnel's password whose own "Save password" box is unticked is emptied and reaches neither
// the session nor the connections' file; ticked, it is saved enciphered as the connection's
// password is.
TEST_F(ConnectionFormTest, TunnelPasswordsAreSavedOnlyWhenTheirOwnBoxIsTicked)
{
  struct TCase {
    const char* Tunnel;
    const char* Switch;
    const char* Password;
    const char* SaveBox;
    // The two tunnels start from opposite defaults: the SSH box is off and the HTTP box on in a
    // new dialog. The test checks the default and then brings both to the same state before
    // typing.
    bool SavedByDefault;
    int32_t Type;
  };
  const TCase cases[] = {
    {"SSH", "ckSSH", "edSshPassword", "ckSshSavePassword", false, ObjectTypeNumber::SSHTunnel},
    {"HTTP", "ckHTTP", "edAuthenPassword", "ckSaveAuthenPass", true, ObjectTypeNumber::HTTPTunnel},
  };
  // The password of either tunnel.
  const QString password = u"4"_s;
  for (const TCase& c : cases)
    for (const bool save : {false, true}) {
      const QString name = QString::fromUtf8(c.Tunnel) + (save ? u" saved"_s : u" unsaved"_s);
      OpenNew(ccPGSQL);
      Edit(u"edConnectionName"_s)->setText(name);
      Edit(u"edHost"_s)->setText(u"127.0.0.1"_s);
      Edit(u"edUserName"_s)->setText(u"user"_s);
      Check(QString::fromUtf8(c.Switch))->click();
      // Each tunnel needs the inputs that the save insists on. The HTTP password also needs its
      // own authentication box, without which its edit stays disabled.
      if (c.Type == ObjectTypeNumber::HTTPTunnel) {
        Edit(u"edHttpURL"_s)->setText(u"https://example.com/tunnel.php"_s);
        Check(u"ckPasswordAuth"_s)->click();
      } else {
        Edit(u"edSshHost"_s)->setText(u"127.0.0.1"_s);
        Edit(u"edSshUsername"_s)->setText(u"user"_s);
      }
      QCheckBox* box = Check(QString::fromUtf8(c.SaveBox));
      EXPECT_EQ(box->isChecked(), c.SavedByDefault) << c.Tunnel;
      // Whatever the default, the box is ticked now, so the password can be typed. In the run that
      // does not save it, the box is unticked afterwards, which is the step that has to empty the
      // edit.
      if (!box->isChecked())
        box->click();
      QLineEdit* edit = Edit(QString::fromUtf8(c.Password));
      QTest::keyClicks(edit, u"Tunnel-pw-9"_s);
      ASSERT_EQ(edit->text(), u"Tunnel-pw-9"_s);
      if (!save)
        box->click();
      EXPECT_EQ(edit->text().isEmpty(), !save) << name.toStdString();
      ASSERT_TRUE(Save()) << name.toStdString();

      // Two places are looked at: the connection in memory, where the password must be empty, and
      // the file, where the property must be missing altogether when it is not saved. The file is
      // also searched for the clear text in both runs.
      const QJsonObject session = StoredPropertiesOfType(Engine::ConnectionToJson(FForm->SavedServerHandle()), c.Type);
      EXPECT_EQ(session.value(password).toString().isEmpty(), !save) << name.toStdString() << ": the session";
      const QJsonObject stored = StoredConnectionNamed(name);
      ASSERT_FALSE(stored.isEmpty()) << name.toStdString();
      EXPECT_EQ(StoredPropertiesOfType(stored, c.Type).contains(password), save) << name.toStdString();
      EXPECT_FALSE(QJsonDocument(stored).toJson().contains("Tunnel-pw-9")) << name.toStdString() << ": in clear";
    }
}

TEST_F(ConnectionFormTest, EditingShowsTheMaskAndKeepsThePasswordUnlessTyped)
{
  const TDeverirHandle server =
    AddSaved(Engine::TServerKind::PostgreSql, u"Shop"_s, {u"127.0.0.1"_s, 5432, u"bob"_s, u"s3cret"_s, u"shop"_s});

  OpenSaved(server, TConnectionDialogMode::Edit);
  EXPECT_EQ(FForm->Caption(), u"Shop - Edit Connection (PostgreSQL)"_s);
  EXPECT_EQ(Edit(u"edPassword"_s)->text(), u"********"_s) << "the stored password is never shown";
  EXPECT_EQ(Edit(u"edUserName"_s)->text(), u"bob"_s);
  // Another field is changed so that the save has something to write while the password's mask is
  // left untouched.
  Edit(u"edHost"_s)->setText(u"db.example"_s);
  ASSERT_TRUE(Save());
  EXPECT_EQ(FForm->SavedServerHandle(), server);
  EXPECT_EQ(PasswordOf(server), u"s3cret"_s) << "OK with the mask untouched keeps the password";
  EXPECT_EQ(Saved().size(), 1u);

  // A password that is itself eight asterisks, typed, is the new password.
  OpenSaved(server, TConnectionDialogMode::Edit);
  QLineEdit* password = Edit(u"edPassword"_s);
  // After the focus the first key clears the mask, and the eight typed asterisks look just like
  // it. The dialog therefore has to remember that the user typed; comparing the text with the mask
  // could not tell the two apart.
  password->setFocus();
  QTest::keyClicks(password, u"********"_s);
  EXPECT_EQ(password->text(), u"********"_s);
  ASSERT_TRUE(Save());
  EXPECT_EQ(PasswordOf(server), u"********"_s);

  // A paste from the context menu reaches no key: what it brought is the new password.
  OpenSaved(server, TConnectionDialogMode::Edit);
  password = Edit(u"edPassword"_s);
  QGuiApplication::clipboard()->setText(u"pasted"_s);
  // The caret goes to the end without a selection, so a plain paste would give "********pasted".
  // The expected "pasted" shows that the mask was removed before the text went in.
  password->end(false);
  password->paste();
  EXPECT_EQ(password->text(), u"pasted"_s);
  ASSERT_TRUE(Save());
  EXPECT_EQ(PasswordOf(server), u"pasted"_s);

  // Typing clears the mask first; an edit left empty saves the empty password.
  OpenSaved(server, TConnectionDialogMode::Edit);
  password = Edit(u"edPassword"_s);
  // One Backspace empties the whole edit, where in ordinary text it would leave seven asterisks.
  // The empty text then counts as a change and overwrites the stored password.
  QTest::keyClick(password, Qt::Key_Backspace);
  EXPECT_TRUE(password->text().isEmpty());
  ASSERT_TRUE(Save());
  EXPECT_TRUE(PasswordOf(server).isEmpty());
}

// The mask stands for a stored password: where none is stored, the box is empty in every mode.
TEST_F(ConnectionFormTest, AConnectionWithoutAPasswordShowsAnEmptyPasswordBox)
{
  QTemporaryDir folder;
  const QString database = folder.filePath(u"sample.db"_s);
  // Opening the file for writing creates it; an empty file is enough here, since the connection is
  // edited and saved but not opened.
  QFile(database).open(QIODevice::WriteOnly);
  struct TCase {
    const char* Name;
    Engine::TServerKind Kind;
    SavedConnections::TSettings Settings;
  };
  const TCase cases[] = {{"SQLite", Engine::TServerKind::Sqlite, {.Database = database}},
                         {"PostgreSQL", Engine::TServerKind::PostgreSql, {u"127.0.0.1"_s, 5432, u"user"_s, {}, u"shop"_s}}};
  for (const TCase& each : cases) {
    const TDeverirHandle server = AddSaved(each.Kind, QString::fromLatin1(each.Name), each.Settings);
    // Both modes read the same stored connection. Neither loop pass saves, so the connection is
    // unchanged for the second one.
    for (const TConnectionDialogMode mode : {TConnectionDialogMode::Edit, TConnectionDialogMode::Duplicate}) {
      OpenSaved(server, mode);
      EXPECT_TRUE(Edit(u"edPassword"_s)->text().isEmpty()) << each.Name << " mode " << int(mode);
    }
    // The loop leaves a duplicate on screen. The save must concern the original, so it is opened
    // for editing again; saving the empty box must not put a mask or anything else in the
    // password's place.
    OpenSaved(server, TConnectionDialogMode::Edit);
    ASSERT_TRUE(Save()) << each.Name;
    EXPECT_TRUE(PasswordOf(server).isEmpty()) << each.Name;
  }
}

TEST_F(ConnectionFormTest, ADuplicateIsSavedAsANewConnection)
{
  const TDeverirHandle server =
    AddSaved(Engine::TServerKind::MySql, u"Shop"_s, {u"h1"_s, 3306, u"u"_s, u"pw"_s, u"db"_s});
  OpenSaved(server, TConnectionDialogMode::Duplicate);
  EXPECT_EQ(FForm->Caption(), u"New Connection (MySQL)"_s);
  EXPECT_EQ(FForm->Mode(), cfDuplicateConnection);
  EXPECT_EQ(Edit(u"edPassword"_s)->text(), u"********"_s);
  ASSERT_TRUE(Save());
  // The original stays and the copy gets a handle of its own, so the project now holds two
  // connections.
  ASSERT_EQ(Saved().size(), 2u);
  const TDeverirHandle copy = FForm->SavedServerHandle();
  EXPECT_NE(copy, server);
  // The dialog of a copy shows the mask and not the password, so the save has to fetch the secret
  // from the connection it was copied from.
  EXPECT_EQ(PasswordOf(copy), u"pw"_s) << "the copy keeps the masked password";
}

TEST_F(ConnectionFormTest, OkRefusesMissingInputsAndSavesNothing)
{
  // A case fills the dialog through the fixture and names the single message that has to come
  // back. The functions take the fixture as an argument because they are kept in a table outside
  // its methods.
  struct TCase {
    const char* Name;
    std::function<void(ConnectionFormTest&)> Fill;
    const char16_t* Message;
  };
  const TCase cases[] = {
    {"ssh port of blanks",
     [](ConnectionFormTest& t) {
       t.Check(u"ckSSH"_s)->setChecked(true);
       t.Edit(u"edSshHost"_s)->setText(u"gate"_s);
       // Two blanks are not an empty string; the expected refusal shows that the port is trimmed
       // before it is checked.
       t.Edit(u"edSshPort"_s)->setText(u"  "_s);
       t.Edit(u"edSshUsername"_s)->setText(u"me"_s);
     },
     u"SSH Host, Port and User name must be entered"},
    {"http tunnel without its address", [](ConnectionFormTest& t) { t.Check(u"ckHTTP"_s)->setChecked(true); },
     u"HTTP Tunnel URL must be entered"},
    {"http tunnel together with ssl",
     [](ConnectionFormTest& t) {
       // setChecked is needed here, since a click on either box would disable the other. The
       // refusal on OK is what stops settings that reach the dialog in this state by another way.
       t.Check(u"ckSSL"_s)->setChecked(true);
       t.Check(u"ckHTTP"_s)->setChecked(true);
       t.Edit(u"edHttpURL"_s)->setText(u"https://tunnel.example/t.php"_s);
     },
     u"The HTTP tunnel cannot be used together with SSL or an SSH tunnel: turn one of them off"},
    {"proxy without its port",
     [](ConnectionFormTest& t) {
       t.Check(u"ckHTTP"_s)->setChecked(true);
       t.Edit(u"edHttpURL"_s)->setText(u"https://tunnel.example/t.php"_s);
       t.Check(u"ckHTTPProxy"_s)->setChecked(true);
       t.Edit(u"edProxyHost"_s)->setText(u"proxy"_s);
     },
     u"Proxy Host and Port must be entered"},
  };
  for (const TCase& c : cases) {
    OpenNew(ccMYSQL);
    // Cleared for each case, both because the list is compared as a whole and because Save takes
    // any message in it for a refusal.
    FMessages.clear();
    c.Fill(*this);
    EXPECT_FALSE(Save()) << c.Name;
    EXPECT_EQ(FMessages, QStringList{QString::fromUtf16(c.Message)}) << c.Name;
    EXPECT_TRUE(Saved().empty()) << c.Name;
    // A refusal happens before the saving worker is started, so the dialog must be usable at once.
    EXPECT_FALSE(FForm->IsBusy());
  }
  FMessages.clear();

  // A new encrypted SQLite 3 file whose confirmation differs by a trailing blank.
  OpenNew(ccSQLITE);
  // A new file is asked for, so the confirmation row counts. The two texts, "key" and "key " with
  // a blank at the end, are compared as typed: trimming would make a file under another key than
  // the one the user believes.
  Child<QRadioButton>(u"rbSQLite3"_s)->setChecked(true);
  Check(u"ckSQLiteEncrypted"_s)->setChecked(true);
  Edit(u"edEncryptedPassword"_s)->setText(u"key"_s);
  Edit(u"edEncryptedPasswordConfirm"_s)->setText(u"key "_s);
  EXPECT_FALSE(Save());
  EXPECT_EQ(FMessages, QStringList{u"Confirm Password does not match Password"_s});
  EXPECT_TRUE(Saved().empty());
}

TEST_F(ConnectionFormTest, AnOdbcConnectionStringWithAPasswordIsRefusedOnSaveAndTest)
{
  // A connection string from elsewhere that names a password: saving it again would keep the
  // password in clear, and opening refuses it.
  const TDeverirHandle server = AddSaved(Engine::TServerKind::Odbc, u"Sales"_s, {});
  const TDeverirHandle active = HeldValue<Engine::THandleRef>(server, Engine::ServerProp::DefaultSettings).Handle;
  // The string is written into the stored settings directly, as the test needs a connection that
  // already carries a password in its driver string before the dialog opens it.
  Engine::TObjectWriter(active).Set(
    Engine::SettingsProperty(Engine::TServerKind::Odbc, Engine::SettingsKey::ConnectionString),
    u"Driver={SQLite3};Database=sales.db;PWD=hunter2"_s);
  OpenSaved(server, TConnectionDialogMode::Edit);
  // The changed name is the evidence: after the refusal the connection must still be called
  // "Sales", so no part of the edit was written.
  Edit(u"edConnectionName"_s)->setText(u"Renamed"_s);
  FMessages.clear();
  EXPECT_FALSE(Save());
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_TRUE(FMessages.front().startsWith(u"The ODBC settings cannot be used: "_s)) << FMessages.front().toStdString();
  // The message has to name the key it objects to, so that the user can find it in a long string.
  // The password itself is not something the test expects to read there.
  EXPECT_TRUE(FMessages.front().contains(u"(PWD)"_s)) << FMessages.front().toStdString();
  EXPECT_EQ(NameOf(server), u"Sales"_s) << "nothing saved";
  EXPECT_TRUE(Child<QPushButton>(u"btOK"_s)->isEnabled());
  EXPECT_NE(FForm->result(), QDialog::Accepted);

  // The same string is refused by a test as well, reported as an error of the database link, and
  // the dialog comes back ready for use.
  EXPECT_EQ(Test(), int(TestConnectionStatusDatabaseError));
  EXPECT_TRUE(Child<QPushButton>(u"btOK"_s)->isEnabled());
}

TEST_F(ConnectionFormTest, AHostVetoKeepsTheDialogOpenAndUsable)
{
  OpenNew(ccSQLITE);
  int asked = 0;
  // The host's hook receives the connection being saved and answers whether the save goes ahead.
  // Its counter shows that one OK asks once; no message is shown, so Save waits for SaveFinished,
  // which reports false.
  FForm->CanSaveEvent = [&](TConnectionForm&, TDeverirHandle dirty) {
    ++asked;
    return dirty == 0;
  };
  Edit(u"edConnectionName"_s)->setText(u"Vetoed"_s);
  EXPECT_FALSE(Save());
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Saved().empty());
  // A save puts its status in front of the caption while it runs, and a veto takes a different way
  // out of it than success does, so the caption is checked for a left-over prefix.
  EXPECT_TRUE(FForm->Caption().startsWith(u"New Connection"_s)) << "no status is left in the caption";
  EXPECT_TRUE(Child<QPushButton>(u"btOK"_s)->isEnabled());
  EXPECT_NE(FForm->result(), QDialog::Accepted);
}

TEST_F(ConnectionFormTest, TestConnectionShowsTheOutcomeInTheStripAndTheBar)
{
  QTemporaryDir folder;
  const QString file = folder.filePath(u"sales.db"_s);
  // The helper uses fatal assertions, which end the helper alone; the wrapper ends this test too
  // if the file could not be made.
  ASSERT_NO_FATAL_FAILURE(MakeSqliteFile(file, {u"create table t(a int)"_s}));

  struct TCase {
    const char* Name;
    QString Path;
    int Status;
    QStringList Arrows;
    TNotificationBarStyle Bar;
    const char16_t* Title;
  };
  // Both outcomes come from the same dialog with another path: SQLite opens the existing file, and
  // cannot create one in a folder that does not exist. Each gives an arrow picture, a bar style
  // and a title of its own.
  const TCase cases[] = {
    {"an existing file",
     file,
     TestConnectionStatusDatabaseSuccess,
     {u"Diagram_Line_Direct_Success"_s},
     nbsReady,
     u"Connection Successful"},
    {"a folder that is not there",
     folder.filePath(u"missing/none.db"_s),
     TestConnectionStatusDatabaseError,
     {u"Diagram_Line_Direct_Error"_s},
     nbsError,
     u"Test Failed"},
  };
  for (const TCase& c : cases) {
    OpenNew(ccSQLITE);
    FForm->show();
    Edit(u"edDatabaseFileName"_s)->setText(c.Path);
    EXPECT_EQ(Test(), c.Status) << c.Name;
    EXPECT_EQ(FForm->StatusStrip()->ShownArrowNames(), c.Arrows) << c.Name;
    // The end of the test and the change of the notification bar are waited for separately, since
    // the bar may still be waiting for the main thread when TestFinished arrives.
    ASSERT_TRUE(ServeMainThreadUntil([&] { return FForm->NotificationBar()->Style() == c.Bar; })) << c.Name;
    EXPECT_TRUE(FForm->NotificationBar()->isVisible()) << c.Name;
    EXPECT_EQ(FForm->NotificationBar()->Title(), QString::fromUtf16(c.Title)) << c.Name;
    EXPECT_EQ(FForm->Caption(), u"New Connection (SQLite)"_s);
    // Failure has two more duties than success: the bar carries the cause, and the strip's long
    // arrow takes a click.
    if (c.Bar == nbsError) {
      EXPECT_FALSE(FForm->NotificationBar()->Message().isEmpty()) << "the failure names its cause";
      EXPECT_TRUE(FForm->StatusStrip()->Arrows().LongArrowClickable);
    }
    // Any change of a field puts the strip back to untested and hides the notice.
    QTest::keyClick(Edit(u"edDatabaseFileName"_s), Qt::Key_End);
    // The key End puts the caret behind the path and one letter changes it. An outcome belongs to
    // the settings it was measured with, so a single changed letter has to withdraw it.
    QTest::keyClicks(Edit(u"edDatabaseFileName"_s), u"x"_s);
    EXPECT_EQ(FForm->StatusStrip()->ShownArrowNames(), QStringList{u"Diagram_Line_Direct"_s});
    EXPECT_FALSE(FForm->NotificationBar()->isVisible());
  }
}

// The title of a successful test's notice reads as text must on its green bar, in the theme the
// test ran in, light or dark, at one and two device pixels per logical pixel.
TEST_F(ConnectionFormTest, TheSuccessNoticeReadsInBothThemes)
{
  QTemporaryDir folder;
  const QString file = folder.filePath(u"sales.db"_s);
  ASSERT_NO_FATAL_FAILURE(MakeSqliteFile(file, {u"create table t(a int)"_s}));
  OpenNew(ccSQLITE);
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  Edit(u"edDatabaseFileName"_s)->setText(file);
  TNotificationBar* bar = FForm->NotificationBar();
  // The contrast helper takes the pictures; the first function gives the title's place in the
  // dialog and the second runs before the pictures of each theme.
  ExpectContrastInShots(
    FForm.get(), u"connection-test-success"_s,
    [&] {
      EXPECT_EQ(bar->Title(), u"Connection Successful"_s);
      const QLabel* title = bar->TitleLabel();
      return QList<TContrastPlace>{
        {"the success title", QRect(title->mapTo(FForm.get(), QPoint(0, 0)), title->size())}};
    },
    [&](bool) {
      // The test is run again in each theme, so that the notice is put up while that theme is in
      // force and not merely recoloured. The wait covers both the style and the visibility, as a
      // picture taken earlier might show an empty bar.
      EXPECT_EQ(Test(), TestConnectionStatusDatabaseSuccess);
      ASSERT_TRUE(ServeMainThreadUntil([&] { return bar->Style() == nbsReady && bar->isVisible(); }));
    });
}

TEST_F(ConnectionFormTest, ATestThatWaitsCannotCloseTheDialogAndIsCancelledFromTheBar)
{
  // An SSH server that takes the connection and never says a word.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  OpenNew(ccPGSQL);
  FForm->show();
  Edit(u"edHost"_s)->setText(u"127.0.0.1"_s);
  Edit(u"edPort"_s)->setText(u"5432"_s);
  Check(u"ckSSH"_s)->setChecked(true);
  Edit(u"edSshHost"_s)->setText(u"127.0.0.1"_s);
  // Listening without a port number lets the system choose a free one, so the test does not
  // collide with a real SSH server.
  Edit(u"edSshPort"_s)->setText(QString::number(silent.serverPort()));
  Edit(u"edSshUsername"_s)->setText(u"nobody"_s);
  Edit(u"edSshPassword"_s)->setText(u"x"_s);
  EXPECT_TRUE(FForm->StatusStrip()->TunnelVisible());

  int status = -1;
  QObject::connect(FForm.get(), &TConnectionForm::TestFinished, [&](int result) { status = result; });
  FForm->btTestConnectionClick();
  // All of this is checked right after the click, before the main thread is served again: caption,
  // notice and disabled Cancel have to be set by the click itself.
  EXPECT_TRUE(FForm->Caption().startsWith(u"Testing - "_s));
  EXPECT_TRUE(FForm->NotificationBar()->isVisible());
  EXPECT_EQ(FForm->NotificationBar()->Title(), u"Testing connection..."_s);
  EXPECT_FALSE(Child<QPushButton>(u"btCancel"_s)->isEnabled());
  // Both ways out are tried, the one that Escape and Cancel take and the one of the window's close
  // button.
  FForm->reject();
  FForm->close();
  EXPECT_TRUE(FForm->isVisible()) << "the dialog stays while its test runs";

  // A cancel before the test has reached the server is lost, so the bar's button is pressed
  // until the test ends.
  const QDeadlineTimer deadline(GenerousMs);
  while (status < 0 && !deadline.hasExpired()) {
    FForm->NotificationBar()->findChild<QPushButton*>()->click();
    // Serves the main thread for up to 50 ms between presses. The result of the wait is not
    // needed, because the loop's own condition looks at the status.
    ServeMainThreadUntil([&] { return status >= 0; }, 50);
  }
  // A cancelled test has neither succeeded nor failed, hence the unknown status and no notice. The
  // dialog can be closed again afterwards.
  ASSERT_EQ(status, TestConnectionStatusUnknown);
  EXPECT_FALSE(FForm->NotificationBar()->isVisible()) << "a cancelled test leaves no notice";
  EXPECT_TRUE(Child<QPushButton>(u"btCancel"_s)->isEnabled());
  FForm->reject();
  EXPECT_FALSE(FForm->isVisible());
}

TEST_F(ConnectionFormTest, AUriShowsItsQueriesAndTunnelBeforeSaving)
{
  OpenNew(ccMYSQL);
  Edit(u"edHost"_s)->setText(u"db.example"_s);
  Edit(u"edUserName"_s)->setText(u"bob"_s);
  Edit(u"edPassword"_s)->setText(u"never-in-a-uri"_s);
  Child<QPlainTextEdit>(u"edInitialQueries"_s)->setPlainText(u"SET NAMES utf8mb4"_s);
  Check(u"ckSSH"_s)->setChecked(true);
  Edit(u"edSshHost"_s)->setText(u"gate.example"_s);
  Edit(u"edSshUsername"_s)->setText(u"tunnel"_s);
  // The URI is built from what the controls show, without a save. Queries and tunnel have to
  // survive the way out and back in, while the password must not be in the text at all.
  const QString uri = FForm->ExportDeverirURI();
  ASSERT_FALSE(uri.isEmpty());
  EXPECT_FALSE(uri.contains(u"never-in-a-uri"_s));

  TConnectionDialogRequest request;
  request.ConnType = ccMYSQL;
  request.Project = FConnections.Project();
  // The second dialog gets the URI in its request and fills its pages from it. An empty password
  // box shows that no mask is put up for a secret the URI did not carry.
  request.Uri = uri;
  Open(request);
  EXPECT_EQ(Edit(u"edHost"_s)->text(), u"db.example"_s);
  EXPECT_EQ(Child<QPlainTextEdit>(u"edInitialQueries"_s)->toPlainText(), u"SET NAMES utf8mb4"_s);
  EXPECT_TRUE(Check(u"ckSSH"_s)->isChecked());
  EXPECT_EQ(Edit(u"edSshHost"_s)->text(), u"gate.example"_s);
  EXPECT_TRUE(Edit(u"edPassword"_s)->text().isEmpty());
  EXPECT_TRUE(Saved().empty()) << "nothing is saved before OK";

  // A URI of another kind changes nothing.
  EXPECT_FALSE(FForm->ImportURI(u"postgres://h/x"_s, false));
  EXPECT_EQ(Edit(u"edHost"_s)->text(), u"db.example"_s);
}

TEST_F(ConnectionFormTest, TheDialogIsDrawnInBothThemes)
{
  const QString folder = QCoreApplication::applicationDirPath() + u"/../test-output/connections"_s;
  QDir().mkpath(folder);
  struct TShot {
    TConnFormPage Page;
    const char16_t* Name;
  };
  const TShot shots[] = {
    {TConnFormPage::General, u"general"}, {TConnFormPage::SSL, u"ssl"}, {TConnFormPage::SSH, u"ssh"}};
  // Pictures are indexed by theme, light first, and then by page, so both comparisons at the end
  // can address them directly.
  QImage pictures[2][3];
  for (const bool dark : {false, true}) {
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    OpenNew(ccMYSQL);
    Edit(u"edConnectionName"_s)->setText(u"Shop"_s);
    Edit(u"edHost"_s)->setText(u"127.0.0.1"_s);
    FForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    for (int i = 0; i < 3; ++i) {
      // The tunnel is switched on just for the last of the three shots. The first two show the
      // direct link, the last one the link over SSH, and the check after the loop relies on the
      // tunnel still being on.
      if (shots[i].Page == TConnFormPage::SSH)
        Check(u"ckSSH"_s)->setChecked(true);
      FForm->ShowPage(shots[i].Page);
      pictures[dark][i] = FForm->grab().toImage();
      pictures[dark][i].save(
        folder + u"/dialog-%1-%2.png"_s.arg(QString::fromUtf16(shots[i].Name), dark ? u"dark"_s : u"light"_s));
      // The untested arrows are drawn in the theme's colour of an untested link.
      const QRect arrow = FForm->StatusStrip()->ShownArrowRects().first();
      // A point two pixels in from the arrow's left end and half way down lies on its line, away
      // from the head. The place is moved from the strip's coordinates to the dialog's, as the
      // picture is of the whole dialog.
      const QPoint middle = FForm->StatusStrip()->mapTo(FForm.get(), QPoint(arrow.left() + 2, arrow.center().y()));
      EXPECT_EQ(pictures[dark][i].pixelColor(middle).rgb(),
                ThemeQColor(TThemeColor::ConnectionLine, dark ? themeDark : themeWindows).rgb())
        << QString::fromUtf16(shots[i].Name).toStdString();
    }
    // With a tunnel on, the strip shows three boxes and two arrows.
    EXPECT_EQ(FForm->StatusStrip()->ShownArrowNames(),
              (QStringList{u"Diagram_ShortLine_SSL"_s, u"Diagram_ShortLine"_s}));
    // The dialog goes before the theme changes, so the next one is built entirely in its own
    // theme.
    FForm.reset();
  }
  DeverirOptions.DeverirTheme = themeWindows;
  ApplyLightStyle(false);
  for (int i = 0; i < 3; ++i) {
    // The same corner of a page is darker in the dark theme, and each page differs from the others.
    const QPoint corner(pictures[0][i].width() - 30, pictures[0][i].height() / 2);
    EXPECT_GT(pictures[0][i].pixelColor(corner).lightness(), pictures[1][i].pixelColor(corner).lightness());
    // Comparing each page with the next, and the last with the first, covers all three pairs.
    EXPECT_NE(pictures[0][i], pictures[0][(i + 1) % 3]);
  }
}

// The strip's boxes show the program, the tunnel's server and the database in pictures of each
// theme: inside every box the picture's marks stand out from the box's face, no two boxes show the
// same picture, and each theme draws a box in colours of its own.
TEST_F(ConnectionFormTest, TheStripsBoxesShowTheirPicturesInBothThemes)
{
  // The guard restores the light theme even when a fatal assertion leaves the test early;
  // otherwise the tests after it would run in the dark theme.
  const auto light = qScopeGuard([] {
    DeverirOptions.DeverirTheme = themeWindows;
    ApplyLightStyle(false);
  });
  QImage pictures[2][3];
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    OpenNew(ccMYSQL);
    Check(u"ckSSH"_s)->setChecked(true);
    FForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    TConnStatusStrip* strip = FForm->StatusStrip();
    ASSERT_EQ(strip->ShownBoxNames(),
              (QStringList{u"Diagram_Deverir_Logo"_s, u"Diagram_Server"_s, u"Diagram_Database"_s}));
    const QImage shot = strip->grab().toImage();
    // Widget coordinates are logical pixels while the grabbed image counts device pixels, so the
    // box is scaled by the ratio before it is cut out.
    const qreal ratio = shot.devicePixelRatio();
    const QColor face = strip->palette().color(QPalette::Base);
    const QList<QRect> boxes = strip->ShownBoxRects();
    ASSERT_EQ(boxes.size(), 3);
    for (int i = 0; i < 3; ++i) {
      // Four pixels are taken off each side so that the box's frame does not count as part of the
      // picture.
      const QRect inside = boxes[i].adjusted(4, 4, -4, -4);
      pictures[dark][i] = shot.copy(QRect(inside.topLeft() * ratio, inside.size() * ratio));
      const QImage& picture = pictures[dark][i];
      int marks = 0;
      // A pixel counts as a mark when its red, green and blue differ from the face by more than
      // 150 in sum: a face of 255, 255, 255 against 200, 200, 200 gives 165 and counts, against
      // 210, 210, 210 gives 135 and does not. A tenth of the box must be marked, so an empty box
      // or a faint smudge fails.
      for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
          const QColor at = picture.pixelColor(x, y);
          marks += std::abs(at.red() - face.red()) + std::abs(at.green() - face.green()) +
                     std::abs(at.blue() - face.blue()) >
                   150;
        }
      EXPECT_GT(marks, picture.width() * picture.height() / 10) << strip->ShownBoxNames()[i].toStdString();
    }
    // Three pairs in one theme; that each box also differs between the themes is checked after the
    // loop, when both sets exist.
    EXPECT_NE(pictures[dark][0], pictures[dark][1]);
    EXPECT_NE(pictures[dark][1], pictures[dark][2]);
    EXPECT_NE(pictures[dark][0], pictures[dark][2]);
    FForm.reset();
  }
  for (int i = 0; i < 3; ++i)
    EXPECT_NE(pictures[0][i], pictures[1][i]) << i;
}

TEST_F(ConnectionFormTest, AFailureNoticeLinksOnlyToSecureAddresses)
{
  OpenNew(ccMYSQL);
  FForm->show();
  struct TCase {
    const char* Link;
    const char16_t* Shown;
  };
  // Out of six links just the full https address is offered. Plain http, a local file, a script,
  // https without a host and no link at all give an empty URL, while the message is shown in each
  // case.
  const TCase cases[] = {
    {"https://help.example/ssl", u"https://help.example/ssl"},
    {"http://help.example/ssl", u""},
    {"file:///etc/passwd", u""},
    {"javascript:alert(1)", u""},
    {"https://", u""},
    {nullptr, u""},
  };
  for (const TCase& c : cases) {
    const STConnFormTestMessage record{"Access denied", c.Link};
    // The handler is called directly in place of the notification center, with this dialog's own
    // form handle. The cast is needed because the callback's parameter is not const.
    FForm->OnCCConnFormTestConnectionFailed(nullptr, u"CCConnFormTestConnectionFailed"_s, FForm->CSFormHandle(),
                                            const_cast<STConnFormTestMessage*>(&record), nullptr);
    ASSERT_TRUE(ServeMainThreadUntil([this] { return FForm->NotificationBar()->Style() == nbsError; }));
    EXPECT_EQ(FForm->NotificationBar()->Message(), u"Access denied"_s);
    EXPECT_EQ(FForm->NotificationBar()->URL(), QString::fromUtf16(c.Shown)) << (c.Link ? c.Link : "nil");
    // Putting the bar back to another style makes the next wait wait for a new error notice;
    // otherwise it would be satisfied at once by the one of the case before.
    FForm->NotificationBar()->SetStyle(nbsInfo);
  }
  // A notice about another dialog's test is not shown here.
  FForm->NotificationBar()->hide();
  const STConnFormTestMessage other{"elsewhere", nullptr};
  // A handle that is not this dialog's marks the notice as somebody else's. Events are processed
  // before the check, so that a notice wrongly queued would have had the chance to appear.
  FForm->OnCCConnFormTestConnectionFailed(nullptr, {}, FForm->CSFormHandle() + 1000,
                                          const_cast<STConnFormTestMessage*>(&other), nullptr);
  QCoreApplication::processEvents();
  EXPECT_NE(FForm->NotificationBar()->Message(), u"elsewhere"_s);
}

// A new Redis connection reached through a sentinel on the port, watching the group.
void ConnectionFormTest::OpenSentinelConnection(int sentinelPort, const QString& group)
{
  OpenNew(ccREDIS);
  auto* type = Child<QComboBox>(u"cbConnType_REDIS"_s);
  // The choices carry their values as 64-bit integers, so the value is looked up in the same type
  // and not by its position in the list.
  type->setCurrentIndex(type->findData(QVariant::fromValue<qlonglong>(RedisSentinel)));
  // Setting the index in code does not emit activated, the signal of a user's choice, so it is
  // sent by hand to make the dialog switch its rows.
  emit type->activated(type->currentIndex());
  Edit(u"edConnectionName"_s)->setText(u"Cache"_s);
  Edit(u"edSentinelHost"_s)->setText(u"127.0.0.1"_s);
  Edit(u"edSentinelPort"_s)->setText(QString::number(sentinelPort));
  Edit(u"edSentinelMasterName"_s)->setText(group);
}

// Ticking "Use extra sentinels" asks the main sentinel at once; the rows that came back.
QList<QStringList> ConnectionFormTest::RefreshSentinels(bool byTicking)
{
  // A count of -1 means no answer yet; an answer may well be 0 rows, as for a sentinel that cannot
  // be reached.
  int count = -1;
  const QMetaObject::Connection connection =
    QObject::connect(FForm.get(), &TConnectionForm::SentinelsRefreshed, [&](int rows) { count = rows; });
  if (byTicking)
    Check(u"ckUseExtraSentinels"_s)->click();
  else
    FForm->btRefreshSentinelsClick();
  // The dialog waits for the worker, saying so, and cannot be closed meanwhile.
  EXPECT_TRUE(count >= 0 || FForm->Caption().startsWith(u"Refreshing - "_s)) << FForm->Caption().toStdString();
  // An answer may have come in already by the time of these checks, hence the first half of each
  // condition. Otherwise the dialog has to be busy and its caption has to say what it is doing.
  EXPECT_TRUE(count >= 0 || FForm->IsBusy());
  EXPECT_TRUE(ServeMainThreadUntil([&] { return count >= 0; }, GenerousMs));
  QObject::disconnect(connection);
  EXPECT_FALSE(FForm->IsBusy());
  EXPECT_FALSE(FForm->Caption().startsWith(u"Refreshing"_s));
  // The rows are returned and not the count the signal carried, because the tests care about what
  // the list shows.
  return SentinelRows();
}

QList<QStringList> ConnectionFormTest::SentinelRows() const
{
  // Columns 0 and 1, the host and the port, as the list shows them, in the list's order.
  QList<QStringList> rows;
  auto* list = Child<QTreeWidget>(u"lvSentinels"_s);
  for (int i = 0; i < list->topLevelItemCount(); ++i)
    rows.append({list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1)});
  return rows;
}

// Against the Redis server and its two sentinels of scripts/with-test-servers.sh: "Refresh"
// lists the other sentinel of the group, the rows are saved and shown again, an edit of the
// group throws them away, and the picker lists the group and puts its name into the dialog.
TEST_F(ConnectionFormTest, ARedisSentinelListsTheOtherSentinelsAndThePickerChoosesTheGroup)
{
  const QMap<QString, QString> redis = TestServerValues("DEVERIR_TEST_REDIS");
  if (redis.isEmpty())
    GTEST_SKIP() << "no Redis sentinels: run under scripts/with-test-servers.sh";
  // The engine's callbacks are registered first, as the tests that ask a sentinel do.
  RegisterEngineCallbacks();
  const QString group = redis.value(u"master"_s);
  // The expected row is the sentinel that was not asked: the one named in the dialog is not looked
  // for in its own answer.
  const QStringList other{u"127.0.0.1"_s, redis.value(u"protected"_s)};
  OpenSentinelConnection(redis.value(u"sentinel"_s).toInt(), group);

  // The sentinels learn of each other shortly after they start: ask again until they have.
  QList<QStringList> rows = RefreshSentinels(true);
  // The deadline is made in the loop's header and the loop asks again with the Refresh button,
  // because ticking the box a second time would untick it. A group whose sentinels do not find
  // each other ends the loop at the deadline and fails the check after it.
  for (const QDeadlineTimer deadline(GenerousMs); !rows.contains(other) && !deadline.hasExpired();)
    rows = RefreshSentinels(false);
  EXPECT_TRUE(rows.contains(other)) << rows.size();
  EXPECT_TRUE(Check(u"ckUseExtraSentinels"_s)->isChecked());
  EXPECT_TRUE(Child<QTreeWidget>(u"lvSentinels"_s)->isEnabled());
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'\n').toStdString();
  ASSERT_TRUE(Save());

  OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
  // The rows are compared as they were after the last refresh, so this shows that they were stored
  // and not asked for again.
  EXPECT_EQ(SentinelRows(), rows);
  EXPECT_TRUE(Check(u"ckUseExtraSentinels"_s)->isChecked());
  // One more letter of the group name: its sentinels no longer apply.
  Edit(u"edSentinelMasterName"_s)->setFocus();
  // A real key is sent, since the rows are thrown away when the user edits the name. Another group
  // has other sentinels, so the box goes off and the list and Refresh are disabled with it.
  QTest::keyClick(Edit(u"edSentinelMasterName"_s), Qt::Key_X);
  EXPECT_TRUE(SentinelRows().isEmpty());
  EXPECT_FALSE(Check(u"ckUseExtraSentinels"_s)->isChecked());
  EXPECT_FALSE(Child<QTreeWidget>(u"lvSentinels"_s)->isEnabled());
  EXPECT_FALSE(Child<QPushButton>(u"btRefreshSentinels"_s)->isEnabled());

  // The picker preselects the group whatever the letter case, else its first row.
  for (const QString& typed : {group.toUpper(), u"unknown"_s, QString()}) {
    Edit(u"edSentinelMasterName"_s)->setText(typed);
    QStringList picked;
    OnModalDialog<TConnectionSentinelMastersREDISForm>([&](TConnectionSentinelMastersREDISForm& picker) {
      // While it asks, the caption says so and neither the list nor OK can be used.
      if (!picker.MasterList()->isEnabled()) {
        EXPECT_EQ(picker.windowTitle(), u"Discovering - Select Redis Instance Group"_s);
        EXPECT_FALSE(picker.OKButton()->isEnabled());
      }
      ASSERT_TRUE(ServeMainThreadUntil([&] { return picker.MasterList()->isEnabled(); }));
      EXPECT_EQ(picker.windowTitle(), u"Select Redis Instance Group"_s);
      // The row is recorded as picked before OK closes the picker, and compared after
      // btSentinelMasterNameClick has returned, which is when the modal dialog has ended.
      const QTreeWidgetItem* row = picker.MasterList()->currentItem();
      ASSERT_NE(row, nullptr);
      picked = QStringList{row->text(0), row->text(1), row->text(2)};
      EXPECT_TRUE(picker.OKButton()->isEnabled());
      picker.OKButton()->click();
    });
    FForm->btSentinelMasterNameClick();
    EXPECT_EQ(picked, (QStringList{group, u"127.0.0.1"_s, redis.value(u"port"_s)})) << typed.toStdString();
    EXPECT_EQ(Edit(u"edSentinelMasterName"_s)->text(), group);
  }
  // Cancel leaves the group name alone.
  Edit(u"edSentinelMasterName"_s)->setText(u"mine"_s);
  // The wait for the list comes before the cancel here too, so the discovery has ended and what is
  // tested is the cancel alone.
  OnModalDialog<TConnectionSentinelMastersREDISForm>([](TConnectionSentinelMastersREDISForm& picker) {
    ASSERT_TRUE(ServeMainThreadUntil([&] { return picker.MasterList()->isEnabled(); }));
    picker.reject();
  });
  FForm->btSentinelMasterNameClick();
  EXPECT_EQ(Edit(u"edSentinelMasterName"_s)->text(), u"mine"_s);
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'\n').toStdString();
}

// The Sentinels page with the other sentinel listed and the group picker with the group, in both
// themes: the lists hold text and the dark pictures are darker.
TEST_F(ConnectionFormTest, TheSentinelsPageAndTheGroupPickerAreDrawnInBothThemes)
{
  const QMap<QString, QString> redis = TestServerValues("DEVERIR_TEST_REDIS");
  if (redis.isEmpty())
    GTEST_SKIP() << "no Redis sentinels: run under scripts/with-test-servers.sh";
  RegisterEngineCallbacks();
  const QString folder = TestOutputFolder(u"connections"_s);
  QImage pages[2], pickers[2];
  for (const bool dark : {false, true}) {
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    OpenSentinelConnection(redis.value(u"sentinel"_s).toInt(), redis.value(u"master"_s));
    FForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    FForm->ShowPage(TConnFormPage::Sentinels);
    QList<QStringList> rows = RefreshSentinels(true);
    // The sentinels may not know each other yet, so the page is refreshed until it has a row; an
    // empty list would make a picture that shows nothing.
    for (const QDeadlineTimer deadline(GenerousMs); rows.isEmpty() && !deadline.hasExpired();)
      rows = RefreshSentinels(false);
    ASSERT_FALSE(rows.isEmpty());
    pages[dark] = FForm->grab().toImage();
    pages[dark].save(folder + u"/dialog-redis-sentinels-%1.png"_s.arg(dark ? u"dark"_s : u"light"_s));

    TConnectionSentinelMastersREDISForm picker;
    // Outside the dialog the picker has to be told which form's settings to use for its question.
    // It is shown without a modal loop, so the test can take its picture while it stays open.
    picker.FCSFormHandle = FForm->CSFormHandle();
    picker.PrepareShow();
    picker.show();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return picker.MasterList()->isEnabled(); }));
    ASSERT_EQ(picker.MasterList()->topLevelItemCount(), 1);
    pickers[dark] = picker.grab().toImage();
    pickers[dark].save(folder + u"/sentinel-group-picker-%1.png"_s.arg(dark ? u"dark"_s : u"light"_s));
    FForm.reset();
  }
  DeverirOptions.DeverirTheme = themeWindows;
  ApplyLightStyle(false);
  // The arrays of both windows are checked alike, as light against dark.
  for (const QImage* pictures : {pages, pickers}) {
    ASSERT_FALSE(pictures[0].isNull());
    // The right edge, half way down, is the window's background in each theme.
    const QPoint side(pictures[0].width() - 10, pictures[0].height() / 2);
    EXPECT_GT(pictures[0].pixelColor(side).lightness(), pictures[1].pixelColor(side).lightness());
    // Text was drawn: the picture holds more than a handful of colours.
    for (const QImage& picture : {pictures[0], pictures[1]}) {
      // Every third pixel in both directions is enough to find the shades that drawn text brings.
      // A window with nothing but its plain areas would stay at or below the limit of eight
      // colours.
      QSet<QRgb> colours;
      for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
          colours.insert(picture.pixel(x, y));
      EXPECT_GT(colours.size(), 8);
    }
  }
}

// Without a sentinel to ask, or asked over SSL this build cannot speak, nothing is listed, the
// engine's reason is shown and the dialog is usable again.
TEST_F(ConnectionFormTest, ASentinelThatCannotAnswerListsNothingAndNamesTheReason)
{
  RegisterEngineCallbacks();
  // Listening and closing again gives a port number that was free a moment ago, so a connection to
  // it is refused at once and the test does not wait for a timeout.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  const int closedPort = probe.serverPort();
  probe.close();
  struct TCase {
    const char* Name;
    bool SentinelSsl;
    QString Reason;
  };
  // The first reason begins with the address that was asked, built with the closed port; the
  // second is a fixed text and does not depend on whether a server is there.
  const TCase cases[] = {
    {"closed port", false, u"Sentinel 127.0.0.1:%1: "_s.arg(closedPort)},
    {"SSL", true, u"Redis: asking a sentinel over SSL is not available in this build."_s},
  };
  for (const TCase& c : cases) {
    OpenSentinelConnection(closedPort, u"deverir"_s);
    Check(u"ckSentinelSSL"_s)->setChecked(c.SentinelSsl);
    FMessages.clear();
    EXPECT_TRUE(RefreshSentinels(true).isEmpty()) << c.Name;
    ASSERT_EQ(FMessages.size(), 1) << c.Name;
    EXPECT_TRUE(FMessages.first().startsWith(c.Reason)) << FMessages.first().toStdString();
    // Ticking the box started the question, and the failure has to untick it again, or the dialog
    // would claim to use sentinels it has not got. OK stays enabled, since the connection can be
    // saved without them.
    EXPECT_FALSE(Check(u"ckUseExtraSentinels"_s)->isChecked()) << c.Name;
    EXPECT_FALSE(Child<QPushButton>(u"btRefreshSentinels"_s)->isEnabled()) << c.Name;
    EXPECT_TRUE(Child<QPushButton>(u"btOK"_s)->isEnabled()) << c.Name;

    // The picker comes back with an empty list and OK off; the group name stays.
    FMessages.clear();
    // The picker's own question fails for the same reason. It has to end with the list enabled but
    // empty, which is how the wait knows that it is over, and with OK disabled, as there is
    // nothing to pick.
    OnModalDialog<TConnectionSentinelMastersREDISForm>([&](TConnectionSentinelMastersREDISForm& picker) {
      ASSERT_TRUE(ServeMainThreadUntil([&] { return picker.MasterList()->isEnabled(); }));
      EXPECT_EQ(picker.MasterList()->topLevelItemCount(), 0);
      EXPECT_FALSE(picker.OKButton()->isEnabled());
      picker.reject();
    });
    FForm->btSentinelMasterNameClick();
    EXPECT_EQ(Edit(u"edSentinelMasterName"_s)->text(), u"deverir"_s) << c.Name;
    EXPECT_EQ(FMessages.size(), 1) << c.Name;
  }
}

// The SSL of the connection to the sentinels: its rows follow the box and are kept apart from
// the group's own SSL; an unsaved sentinel password is never typed.
TEST_F(ConnectionFormTest, TheSentinelSslRowsFollowTheBoxAndAreSavedApart)
{
  OpenSentinelConnection(26379, u"deverir"_s);
  auto* key = Edit(u"edSentinelClientKey"_s);
  // The parent of a file edit is the row with its button, so its state covers both.
  EXPECT_FALSE(key->parentWidget()->isEnabled());
  EXPECT_FALSE(Check(u"ckSentinelVerifyCACert"_s)->isEnabled());
  Check(u"ckSentinelSSL"_s)->setChecked(true);
  EXPECT_TRUE(key->parentWidget()->isEnabled());
  EXPECT_TRUE(Edit(u"edSentinelServerNameIndication"_s)->isEnabled());
  // The three texts differ from each other and are set in the sentinel rows alone, so that at the
  // end the group's own key and certificate can be shown to be empty.
  key->setText(u"/keys/sentinel.key"_s);
  Edit(u"edSentinelCACert"_s)->setText(u"/keys/ca.pem"_s);
  Edit(u"edSentinelServerNameIndication"_s)->setText(u"sentinel.example"_s);
  Check(u"ckSentinelVerifyCACert"_s)->setChecked(true);

  auto* authentication = Child<QComboBox>(u"cbSentinelAuthentication"_s);
  authentication->setCurrentIndex(authentication->findData(QVariant::fromValue<qlonglong>(RedisAuthPassword)));
  emit authentication->activated(authentication->currentIndex());
  auto* save = Check(u"ckSentinelSavePassword"_s);
  auto* password = Edit(u"edSentinelPassword"_s);
  // The password's save box is brought to ticked whatever its default is, as the edit takes a
  // password only then; the click after typing then has to empty and disable it.
  if (!save->isChecked())
    save->click();
  ASSERT_TRUE(password->isEnabled());
  password->setText(u"typed"_s);
  save->click();
  EXPECT_FALSE(save->isChecked());
  EXPECT_TRUE(password->text().isEmpty());
  EXPECT_FALSE(password->isEnabled());
  ASSERT_TRUE(Save());

  OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
  EXPECT_TRUE(Check(u"ckSentinelSSL"_s)->isChecked());
  EXPECT_EQ(Edit(u"edSentinelClientKey"_s)->text(), u"/keys/sentinel.key"_s);
  EXPECT_EQ(Edit(u"edSentinelCACert"_s)->text(), u"/keys/ca.pem"_s);
  EXPECT_EQ(Edit(u"edSentinelServerNameIndication"_s)->text(), u"sentinel.example"_s);
  EXPECT_TRUE(Check(u"ckSentinelVerifyCACert"_s)->isChecked());
  EXPECT_FALSE(Check(u"ckSentinelSavePassword"_s)->isChecked());
  EXPECT_FALSE(Edit(u"edSentinelPassword"_s)->isEnabled());
  // The group's own SSL took none of it.
  EXPECT_TRUE(Edit(u"edClientKey"_s)->text().isEmpty());
  EXPECT_TRUE(Edit(u"edCACert"_s)->text().isEmpty());
}

// Discover asks the listed host of a replica set for its members (loopback servers answer as a
// primary and a secondary; Debian ships no MongoDB server): while it runs the caption says
// "Discovering - " and the dialog is frozen; then the list holds the members with their states
// and status images. Any edit takes the states away; hosts that do not answer stay listed as
// typed, each shown as not reachable, and the reason is given.
TEST_F(ConnectionFormTest, DiscoverListsTheMembersOfAReplicaSetWithTheirStates)
{
  TLoopbackMongoServer secondary(
    TMongoWireDocument().Bool("isWritablePrimary", false).Bool("secondary", true).Text("setName", "rs0").Int32("ok", 1).Bytes());
  // The primary's answer has to list its own address, which is known only once it is listening. It
  // is therefore started with a placeholder answer and given the real one, with both members,
  // right after.
  TLoopbackMongoServer primary(TMongoWireDocument().Int32("ok", 1).Bytes());
  primary.SetHello(TMongoWireDocument()
                     .Bool("isWritablePrimary", true)
                     .Text("setName", "rs0")
                     .Texts("hosts", {primary.Address(), secondary.Address()})
                     .Int32("ok", 1)
                     .Bytes());
  // The status images come from the image collections, which have to be loaded for as long as the
  // list draws them.
  const TImageCollectionsInUse images;
  OpenNew(ccMONGODB);
  FMessages.clear();
  auto* method = Child<QComboBox>(u"cbConnMethod_MONGODB"_s);
  method->setCurrentIndex(method->findData(QVariant::fromValue<qlonglong>(MongoReplicaSet)));
  emit method->activated(method->currentIndex());
  auto* discover = Child<QAbstractButton>(u"btDiscoverServer_MONGODB"_s);
  QTableWidget* members = FForm->MemberList();
  EXPECT_FALSE(discover->isEnabled()) << "no host to ask";
  FForm->AddMemberRow();
  // One typed host is enough: the second member has to come from the answer of the first.
  members->item(0, 0)->setText(u"127.0.0.1"_s);
  members->item(0, 1)->setText(QString::number(primary.Port()));
  ASSERT_TRUE(discover->isEnabled());

  // The caption and the disabled button are checked straight after the click, before the main
  // thread is served, since a quick answer would have changed them back. The lambda is used again
  // later for hosts that do not answer.
  const auto runDiscover = [&] {
    bool ended = false;
    const QMetaObject::Connection done =
      QObject::connect(FForm.get(), &TConnectionForm::MembersDiscovered, [&] { ended = true; });
    discover->click();
    EXPECT_TRUE(FForm->Caption().startsWith(u"Discovering - "_s)) << FForm->Caption().toStdString();
    EXPECT_FALSE(discover->isEnabled());
    EXPECT_TRUE(ServeMainThreadUntil([&] { return ended; }, GenerousMs));
    QObject::disconnect(done);
    EXPECT_FALSE(FForm->Caption().startsWith(u"Discovering"_s));
  };
  runDiscover();
  EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join(u'\n').toStdString();
  // The typed host is a member itself and must not be listed twice, so two rows and not three.
  ASSERT_EQ(members->rowCount(), 2);
  const struct {
    uint16_t Port;
    QString State;
  } rows[] = {{primary.Port(), u"PRIMARY"_s}, {secondary.Port(), u"SECONDARY"_s}};
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(members->item(row, 0)->text(), u"127.0.0.1"_s);
    EXPECT_EQ(members->item(row, 1)->text(), QString::number(rows[row].Port));
    EXPECT_EQ(members->item(row, 2)->text(), rows[row].State);
    EXPECT_FALSE(members->item(row, 2)->icon().isNull()) << "a member that answered shows the image";
    // The cell has to hold the state's text and 16 more pixels for the image in front of it; a
    // narrower column would cut the word.
    const QRect cell = members->visualItemRect(members->item(row, 2));
    EXPECT_GE(cell.width(), members->fontMetrics().horizontalAdvance(rows[row].State) + 16) << "the state shows whole";
  }
  EXPECT_TRUE(discover->isEnabled());
  EXPECT_EQ(members->horizontalHeaderItem(2)->text(), u"Status"_s);
  // The states read in both themes, at 1x and 2x.
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  ExpectContrastInShots(
    members, u"connection-discovered-members"_s,
    [&] {
      QList<TContrastPlace> places;
      for (int row = 0; row < 2; ++row) {
        const QRect cell = members->visualItemRect(members->item(row, 2));
        // Item rectangles are relative to the viewport, below the header, while the picture is of
        // the whole table; mapping them keeps the measured place on the text.
        places.append({"state " + std::to_string(row), QRect(members->viewport()->mapTo(members, cell.topLeft()), cell.size())});
      }
      return places;
    },
    {}, u"completion"_s);

  // An edit takes the states away; the members stay.
  members->item(1, 1)->setText(u"27019"_s);
  for (int row = 0; row < 2; ++row) {
    EXPECT_TRUE(members->item(row, 2)->text().isEmpty()) << row;
    EXPECT_TRUE(members->item(row, 2)->icon().isNull()) << row;
  }

  // Hosts that do not answer stay as typed, shown as not reachable, and the reason is given.
  const uint16_t gone = TLoopbackMongoServer::ClosedPort();
  // Both rows point to the same closed port. One message covers the run although two hosts failed,
  // and the rows keep their order and text.
  members->item(0, 1)->setText(QString::number(gone));
  members->item(1, 1)->setText(QString::number(gone));
  runDiscover();
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_TRUE(FMessages.first().contains(u"127.0.0.1:"_s + QString::number(gone))) << FMessages.first().toStdString();
  ASSERT_EQ(members->rowCount(), 2);
  for (int row = 0; row < 2; ++row) {
    EXPECT_EQ(members->item(row, 1)->text(), QString::number(gone)) << row;
    EXPECT_EQ(members->item(row, 2)->text(), u"(not reachable/healthy)"_s) << row;
  }
}

TEST_F(ConnectionFormTest, ProfilesAreMadeRenamedShownAndMadeActive)
{
  const TDeverirHandle server =
    AddSaved(Engine::TServerKind::PostgreSql, u"Shop"_s, {u"main.example"_s, 5432, u"bob"_s, u"pw"_s, u"shop"_s});
  FForm = std::make_unique<TConnectionForm>();
  // Profiles have to be switched on before the dialog prepares itself, because the pane and its
  // rows are set up then. That is why this dialog is made by hand and not through Open.
  FForm->SupportProfile = true;
  const TConnectionDialogRequest request = ConnectionDialogRequestOf(server, TConnectionDialogMode::Edit);
  FForm->PrepareShowLibCC(request.ConnType, request.ServiceProvider, server, 0, false);
  ASSERT_TRUE(ServeMainThreadUntil([this] { return !FForm->IsBusy(); }));
  QStandardItemModel* rows = FForm->ProfileRows();
  ASSERT_EQ(rows->rowCount(), 1);
  EXPECT_EQ(rows->item(0)->text(), u"Main Profile"_s);
  EXPECT_TRUE(Child<QWidget>(u"plLeft"_s)->isVisibleTo(FForm.get()));

  // A new profile is shown as soon as it is made, so the edits on the pages now belong to it and
  // not to the main settings.
  const TDeverirHandle profile = FForm->NewProfile(false);
  ASSERT_NE(profile, 0u);
  ASSERT_EQ(rows->rowCount(), 2);
  EXPECT_EQ(FForm->ShownSettings(), profile);
  // The connection's name and its settings location belong to the main profile.
  const auto connectionOwnControls = [this] {
    return QList<bool>{Edit(u"edConnectionName"_s)->isEnabled(), Edit(u"edSettingSavePath"_s)->isEnabled(),
                       Child<QToolButton>(u"btSettingSavePath"_s)->isEnabled()};
  };
  EXPECT_EQ(connectionOwnControls(), (QList<bool>{false, false, false}));
  EXPECT_EQ(Edit(u"edHost"_s)->text(), u"main.example"_s) << "a new profile starts from the main settings";
  // Each row carries the handle of its settings in this role. Going back to the main row must
  // enable the connection's own controls again, so their state depends on the profile shown and is
  // not a one-way switch.
  FForm->ShowProfile(rows->item(0)->data(Qt::UserRole + 1).value<TDeverirHandle>());
  EXPECT_EQ(connectionOwnControls(), (QList<bool>{true, true, true}));
  FForm->ShowProfile(profile);

  // A name of blanks is refused and the row keeps its name.
  const QString before = rows->item(1)->text();
  // Setting the item's text is what the row's editor does when it commits, so the refusal has to
  // happen in reaction to the model's change and put the old name back.
  rows->item(1)->setText(u"   "_s);
  EXPECT_EQ(rows->item(1)->text(), before);
  rows->item(1)->setText(u"Reporting"_s);
  EXPECT_EQ(rows->item(1)->text(), u"Reporting"_s);
  EXPECT_EQ(FForm->ProfileNameLabel(), u"Profile Name:  Reporting"_s);

  // The host is changed while the new profile is shown, which leaves the main settings at
  // "main.example". Making the profile active then decides which of the two hosts the engine hands
  // out.
  Edit(u"edHost"_s)->setText(u"replica.example"_s);
  FForm->SetActiveProfile(profile);
  EXPECT_EQ(FForm->ProfileNameLabel(), u"Profile Name:  Reporting (Active)"_s);
  ASSERT_TRUE(Save());
  Engine::TConnectionSettings settings;
  QString error;
  ASSERT_TRUE(Engine::ServerConnectionSettings(server, {}, settings, error)) << error.toStdString();
  EXPECT_EQ(settings.Host, u"replica.example"_s) << "the active profile is the one a connection uses";

  // Deleting the active profile hands the connection back to its main settings.
  FForm.reset(new TConnectionForm);
  // A fresh dialog on the same request shows that the active profile was stored: it is the one on
  // show from the start.
  FForm->SupportProfile = true;
  FForm->PrepareShowLibCC(request.ConnType, request.ServiceProvider, server, 0, false);
  ASSERT_TRUE(ServeMainThreadUntil([this] { return !FForm->IsBusy(); }));
  rows = FForm->ProfileRows();
  ASSERT_EQ(rows->rowCount(), 2);
  EXPECT_EQ(FForm->ShownSettings(), FForm->ActiveSettings());
  // The deleted profile is both shown and active. The pages have to fall back to the main settings
  // at once, and the engine's resolved host follows with the save.
  FForm->DeleteProfile(FForm->ActiveSettings());
  EXPECT_EQ(rows->rowCount(), 1);
  EXPECT_EQ(Edit(u"edHost"_s)->text(), u"main.example"_s);
  ASSERT_TRUE(Save());
  ASSERT_TRUE(Engine::ServerConnectionSettings(server, {}, settings, error));
  EXPECT_EQ(settings.Host, u"main.example"_s);
}

namespace {

// A dialog editing the saved connection with its profiles pane on.
void OpenWithProfiles(std::unique_ptr<TConnectionForm>& form, TDeverirHandle server)
{
  // The caller's pointer is filled by reference so that the fixture owns the dialog and TearDown
  // closes it as usual. The same steps as in the test above: the switch for profiles comes before
  // the preparation.
  form = std::make_unique<TConnectionForm>();
  form->SupportProfile = true;
  const TConnectionDialogRequest request = ConnectionDialogRequestOf(server, TConnectionDialogMode::Edit);
  form->PrepareShowLibCC(request.ConnType, request.ServiceProvider, server, 0, false);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !form->IsBusy(); }));
}

// A new profile, named as the user types the name into its row's editor.
TDeverirHandle AddNamedProfile(TConnectionForm& form, const QString& name)
{
  const TDeverirHandle profile = form.NewProfile(false);
  // A view puts its editor into its viewport, so this finds the line edit that the new row has
  // opened for its name. Without one the profile is returned with its given name, after the
  // failure is noted.
  auto* editor = form.ProfileTree()->VTree->viewport()->findChild<QLineEdit*>();
  EXPECT_NE(editor, nullptr) << "a new profile's row is edited";
  if (!editor)
    return profile;
  editor->selectAll();
  QTest::keyClicks(editor, name);
  QTest::keyClick(editor, Qt::Key_Return);
  // The view commits and closes its editor from a queued call.
  QCoreApplication::processEvents();
  // Deferred deletions are carried out now, so the next call finds the editor of its own row and
  // not the closed one of the row before.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return profile;
}

QStringList RowTexts(const TConnectionForm& form)
{
  // Reads the model and not the view, so rows hidden by the filter are listed too.
  QStringList texts;
  for (int row = 0; row < form.ProfileRows()->rowCount(); ++row)
    texts << form.ProfileRows()->item(row)->text();
  return texts;
}

QModelIndex ProfileRow(const TConnectionForm& form, const QString& text)
{
  // The match is exact. An unknown name gives an invalid index, whose rectangle is empty, so a
  // click meant for it would not land on a row.
  const QList<QStandardItem*> found = form.ProfileRows()->findItems(text);
  return found.isEmpty() ? QModelIndex() : found.first()->index();
}

void ClickRow(TConnectionForm& form, const QModelIndex& row)
{
  TDeverirTreeView* tree = form.ProfileTree()->VTree;
  // A real click in the middle of the row changes the selection through the view, as the user does
  // it, so the pages follow by the same path.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
}

} // namespace

// Test Connection tests the profile selected in the tree, not the active settings: the main
// settings open the file, a profile naming a file in a missing folder fails.
TEST_F(ConnectionFormTest, TestConnectionTestsTheProfileSelectedInTheTree)
{
  QTemporaryDir folder;
  const QString file = folder.filePath(u"sales.db"_s);
  ASSERT_NO_FATAL_FAILURE(MakeSqliteFile(file, {u"create table t(a int)"_s}));
  const TDeverirHandle server = FConnections.Add(Engine::TServerKind::Sqlite, u"sales"_s, {.Database = file});
  OpenWithProfiles(FForm, server);
  FForm->show();
  AddNamedProfile(*FForm, u"Broken"_s);
  // The new profile is the one on show, so the broken path goes into it and the main settings keep
  // the good file.
  Edit(u"edDatabaseFileName"_s)->setText(folder.filePath(u"missing/none.db"_s));
  EXPECT_EQ(FForm->ProfileNameLabel(), u"Profile Name:  Broken"_s) << "the main settings stay active";

  const struct {
    QString Row;
    int Status;
    const char16_t* Title;
  } cases[] = {{u"Broken"_s, TestConnectionStatusDatabaseError, u"Test Failed"},
               {u"Main Profile"_s, TestConnectionStatusDatabaseSuccess, u"Connection Successful"}};
  // The failing profile comes first, then the main row. A dialog that tested the active settings
  // would report success both times, so the first case is the telling one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Row.toStdString());
    ClickRow(*FForm, ProfileRow(*FForm, c.Row));
    EXPECT_EQ(FForm->ProfileTree()->VTree->currentIndex().data().toString(), c.Row);
    EXPECT_EQ(Test(), c.Status);
    // The status comes from the signal and the title from the bar, which may change a moment
    // later, hence the extra wait.
    ASSERT_TRUE(ServeMainThreadUntil([&] { return FForm->NotificationBar()->Title() == QString::fromUtf16(c.Title); }));
  }
}

// The first row of a cloud's connection carries the cloud's picture after its text; other
// connections' rows have nothing after it.
TEST_F(ConnectionFormTest, TheMainProfileRowOfACloudConnectionShowsTheCloud)
{
  const TImageCollectionsInUse images;
  for (const bool cloud : {false, true}) {
    SCOPED_TRACE(cloud ? "cloud" : "local");
    const TDeverirHandle server =
      AddSaved(Engine::TServerKind::PostgreSql, u"Shop"_s, {u"main.example"_s, 5432, u"user"_s, u"pw"_s, u"shop"_s});
    // The flag is the single difference between the two connections, so whatever ink appears after
    // the text comes from it.
    Engine::TObjectWriter(server).Set(Engine::ServerProp::IsCloudObject, cloud);
    OpenWithProfiles(FForm, server);
    FForm->show();
    // A second profile takes over as the one on show, so the main row is not the current one when
    // its picture is taken.
    AddNamedProfile(*FForm, u"Reporting"_s);
    TDeverirTreeView* tree = FForm->ProfileTree()->VTree;
    QCoreApplication::processEvents();
    const QImage image = tree->viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QRect cell = tree->visualRect(ProfileRow(*FForm, u"Main Profile"_s));
    // The main settings are active: their row reads "Main Profile (Active)".
    const int after = cell.left() + tree->fontMetrics().horizontalAdvance(u"Main Profile (Active)"_s) + 8;
    // The background is read from the row itself, near its right end, so the count does not depend
    // on the theme's colours.
    const QColor background = image.pixelColor(QPoint(cell.right() - 2, cell.center().y()) * ratio);
    int ink = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = after; x < cell.right() - 4; ++x)
        if (image.pixelColor(QPoint(x, y) * ratio) != background)
          ++ink;
    if (cloud)
      EXPECT_GT(ink, 20);
    else
      EXPECT_EQ(ink, 0);
  }
}

// With an import on offer, "Import Settings" drops a menu down holding the import and the URI
// panel, and the URI button makes way for it.
TEST_F(ConnectionFormTest, TheImportButtonDropsTheImportAndTheUriPanelDown)
{
  OpenNew(ccPGSQL);
  FForm->show();
  auto* import = Child<QPushButton>(u"btLoadSettings"_s);
  auto* uri = Child<QPushButton>(u"btURI"_s);
  ASSERT_TRUE(import && uri);
  EXPECT_FALSE(import->isVisible());
  EXPECT_TRUE(uri->isVisible());
  int imports = 0;
  // The hook is set on a dialog that is already open, so the buttons have to change at that moment
  // and not just when the dialog is built.
  FForm->SetLoadSettingsEvent([&](TConnectionForm&) { ++imports; });
  EXPECT_TRUE(import->isVisible());
  EXPECT_FALSE(uri->isVisible());
  ASSERT_NE(import->menu(), nullptr);
  QStringList entries;
  for (const QAction* action : import->menu()->actions())
    entries << action->text();
  EXPECT_EQ(entries, (QStringList{u"Import Connection Settings from Project..."_s, u"URI..."_s}));
  import->menu()->actions().at(0)->trigger();
  EXPECT_EQ(imports, 1);
  import->menu()->actions().at(1)->trigger();
  // The second entry opens the panel that the hidden URI button would have opened, and must not
  // run the import as well.
  EXPECT_TRUE(FForm->URIPanel()->isVisible());
  EXPECT_EQ(imports, 1);
}

// The profiles' tree: "Main Profile" first and the others in natural order after every change;
// the filter keeps the rows whose names hold its text; the active row carries a grey "(Active)";
// the menu offers what the row allows; the Delete key deletes and selects the row above, or
// "Main Profile" when the active profile goes, and does nothing on "Main Profile".
TEST_F(ConnectionFormTest, TheProfilesTreeSortsFiltersMarksTheActiveRowAndDeletesByKey)
{
  const TDeverirHandle server =
    AddSaved(Engine::TServerKind::PostgreSql, u"Shop"_s, {u"main.example"_s, 5432, u"user"_s, u"pw"_s, u"shop"_s});
  OpenWithProfiles(FForm, server);
  FForm->show();
  // Added in an order that neither plain nor natural sorting would leave as it is. A comparison by
  // characters would put "Profile 10" before "Profile 2"; natural order reads the numbers, 2
  // before 3 before 10, and takes no notice of the small p.
  for (const QString& name : {u"Profile 10"_s, u"Profile 2"_s, u"profile 3"_s})
    AddNamedProfile(*FForm, name);
  EXPECT_EQ(RowTexts(*FForm), (QStringList{u"Main Profile"_s, u"Profile 2"_s, u"profile 3"_s, u"Profile 10"_s}));
  TVTFilterFrame* frame = FForm->ProfileTree();
  TDeverirTreeView* tree = frame->VTree;
  QStandardItemModel* rows = FForm->ProfileRows();
  // The tester watches the model from here on and reports inconsistent changes, such as rows moved
  // without notice, as warnings in the log.
  QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Warning);

  // Renaming sorts again.
  rows->item(1)->setText(u"Profile 20"_s);
  EXPECT_EQ(RowTexts(*FForm), (QStringList{u"Main Profile"_s, u"profile 3"_s, u"Profile 10"_s, u"Profile 20"_s}));

  EXPECT_EQ(frame->beTextFilter->placeholderText(), u"Search"_s);
  // The filter matches anywhere in the name and without regard to case: "FILE 2" keeps "Profile
  // 20" but not "profile 3" or "Profile 10". "Main Profile" gets no exception, and an empty filter
  // brings all four rows back.
  const struct {
    QString Typed;
    QStringList Shown;
  } filters[] = {{u"ain"_s, {u"Main Profile"_s}},
                 {u"FILE 2"_s, {u"Profile 20"_s}},
                 {u"x"_s, {}},
                 {QString(), {u"Main Profile"_s, u"profile 3"_s, u"Profile 10"_s, u"Profile 20"_s}}};
  for (const auto& f : filters) {
    frame->beTextFilter->clear();
    QTest::keyClicks(frame->beTextFilter, f.Typed);
    QStringList shown;
    // Filtering hides rows in the view and leaves the model alone, so the view has to be asked row
    // by row.
    for (int row = 0; row < rows->rowCount(); ++row)
      if (!tree->isRowHidden(row, {}))
        shown << rows->item(row)->text();
    EXPECT_EQ(shown, f.Shown) << '"' << f.Typed.toStdString() << '"';
  }

  // The active row, not selected, shows its grey marker after its name.
  ClickRow(*FForm, ProfileRow(*FForm, u"profile 3"_s));
  FForm->SetActiveProfile(FForm->ShownSettings());
  // The selection moves off the active row, because a selected row is drawn in the selection's
  // colours and its grey could not be judged.
  ClickRow(*FForm, ProfileRow(*FForm, u"Main Profile"_s));
  QCoreApplication::processEvents();
  const QImage image = tree->viewport()->grab().toImage();
  const qreal ratio = image.devicePixelRatio();
  const QRect cell = tree->visualRect(ProfileRow(*FForm, u"profile 3"_s));
  // The name's width plus four pixels is where the marker may begin, so the letters of the name
  // itself are not counted.
  const int markerLeft = cell.left() + tree->fontMetrics().horizontalAdvance(u"profile 3 "_s) + 4;
  const QColor background = image.pixelColor(QPoint(cell.right() - 2, cell.center().y()) * ratio);
  int darkest = 255, ink = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = markerLeft; x < cell.right(); ++x) {
      const QColor pixel = image.pixelColor(QPoint(x, y) * ratio);
      // A difference in lightness of more than 40 from the background counts as ink, which leaves
      // out the faintest edge pixels. The darkest ink found has to stay close to the shadow
      // colour, with 30 to spare; black text would fall far below it.
      if (std::abs(pixel.lightness() - background.lightness()) > 40) {
        ++ink;
        darkest = std::min(darkest, pixel.lightness());
      }
    }
  EXPECT_GT(ink, 10) << "the marker is drawn after the name";
  EXPECT_GE(darkest, ColorRefToQColor(clBtnShadow).lightness() - 30) << "in the shadow colour, not the text's";

  // The menu of a row: Set As Active Profile off on the active row, Delete and Rename off on the
  // main row.
  const auto menuOf = [&](const QString& text) {
    const QPoint at = tree->visualRect(ProfileRow(*FForm, text)).center();
    // A context menu event is sent at the middle of the row, with the global position computed as
    // the system would deliver it, so the menu is built for the row under the mouse.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &event);
    auto* menu = tree->findChild<QMenu*>(u"PopupProfile"_s);
    QList<std::pair<QString, bool>> entries;
    // Without a menu the list stays empty and the comparison fails with a readable difference.
    if (!menu)
      return entries;
    for (const QAction* action : menu->actions())
      if (!action->isSeparator())
        entries.append({action->text(), action->isEnabled()});
    // The menu is closed and its deferred deletion carried out, so the next search by name finds
    // the next row's menu.
    menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return entries;
  };
  using TEntries = QList<std::pair<QString, bool>>;
  EXPECT_EQ(menuOf(u"profile 3"_s), (TEntries{{u"Set As Active Profile"_s, false},
                                                {u"Duplicate Profile"_s, true},
                                                {u"Delete Profile"_s, true},
                                                {u"Rename"_s, true}}));
  EXPECT_EQ(menuOf(u"Main Profile"_s), (TEntries{{u"Set As Active Profile"_s, true},
                                                   {u"Duplicate Profile"_s, true},
                                                   {u"Delete Profile"_s, false},
                                                   {u"Rename"_s, false}}));

  // Delete on the main row does nothing; on another row it selects the row above; on the active
  // row it makes and selects "Main Profile".
  const struct {
    QString Row;
    QStringList Left;
    QString Selected;
    bool SelectedActive;
  } deletes[] = {
    {u"Main Profile"_s, {u"Main Profile"_s, u"profile 3"_s, u"Profile 10"_s, u"Profile 20"_s}, u"Main Profile"_s, false},
    {u"Profile 20"_s, {u"Main Profile"_s, u"profile 3"_s, u"Profile 10"_s}, u"Profile 10"_s, false},
    {u"profile 3"_s, {u"Main Profile"_s, u"Profile 10"_s}, u"Main Profile"_s, true},
  };
  for (const auto& d : deletes) {
    SCOPED_TRACE(d.Row.toStdString());
    ClickRow(*FForm, ProfileRow(*FForm, d.Row));
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(RowTexts(*FForm), d.Left);
    EXPECT_EQ(tree->currentIndex().data().toString(), d.Selected);
    EXPECT_TRUE(FForm->ProfileNameLabel().startsWith(u"Profile Name:  "_s + d.Selected))
      << "the pages show the selected row: " << FForm->ProfileNameLabel().toStdString();
    EXPECT_EQ(FForm->ProfileNameLabel().endsWith(u" (Active)"_s), d.SelectedActive);
  }
}

namespace {

QStringList& AskedHostKeys()
{
  // The key question is a plain C callback without a context argument, so the fingerprints asked
  // about are gathered in a list that the function can reach by itself.
  static QStringList asked;
  return asked;
}

uint8_t TrustAndRecordHostKey(const char*, int32_t, const char* fingerprint)
{
  AskedHostKeys().append(QString::fromUtf8(fingerprint));
  // A result of 1 accepts the key.
  return 1;
}

} // namespace

TEST_F(ConnectionFormTest, ATunnelToANewSshServerAsksOnceAboutItsKey)
{
  const QMap<QString, QString> ssh = TestServerValues("DEVERIR_TEST_SSH");
  const QMap<QString, QString> pg = TestServerValues("DEVERIR_TEST_PGSQL_LOGIN");
  if (ssh.isEmpty() || pg.isEmpty())
    GTEST_SKIP() << "DEVERIR_TEST_SSH is not set: run under scripts/with-test-servers.sh";
  // An earlier run may have recorded this server's key, and then no question would be asked;
  // without the file the server is new.
  QFile::remove(Engine::SshKnownHostsFile());
  OpenNew(ccPGSQL);
  Edit(u"edHost"_s)->setText(pg.value(u"host"_s));
  Edit(u"edPort"_s)->setText(pg.value(u"port"_s));
  Edit(u"edInitialDatabase"_s)->setText(pg.value(u"dbname"_s));
  Edit(u"edUserName"_s)->setText(pg.value(u"user"_s));
  Edit(u"edPassword"_s)->setText(pg.value(u"password"_s));
  Check(u"ckSSH"_s)->setChecked(true);
  Edit(u"edSshHost"_s)->setText(ssh.value(u"host"_s));
  Edit(u"edSshPort"_s)->setText(ssh.value(u"port"_s));
  Edit(u"edSshUsername"_s)->setText(ssh.value(u"user"_s));
  Edit(u"edSshPassword"_s)->setText(ssh.value(u"password"_s));
  // The dialog registers the program's question; this test answers in its place.
  AskedHostKeys().clear();
  // This must come after OpenNew, since opening the dialog registers the program's own question
  // and would replace this one.
  CCDeverir->connFormSetSshHostKeyQuestionCallback(TrustAndRecordHostKey);
  EXPECT_EQ(Test(), TestConnectionStatusDatabaseSuccess);
  EXPECT_EQ(FForm->StatusStrip()->ShownArrowNames(),
            (QStringList{u"Diagram_ShortLine_SSL_Success"_s, u"Diagram_ShortLine_Success"_s}));
  // The second test meets a key that the first has recorded, so the list must still hold the one
  // fingerprint. Its value is compared with the one the test server reports, which shows that the
  // question names the key really offered.
  EXPECT_EQ(Test(), TestConnectionStatusDatabaseSuccess);
  EXPECT_EQ(AskedHostKeys(), QStringList{ssh.value(u"fingerprint"_s)}) << "a trusted key is not asked again";

  // A wrong SSH password fails on the tunnel's link, which then takes a click.
  QLineEdit* password = Edit(u"edSshPassword"_s);
  // The wrong password now belongs to a change in the same dialog. The failure lies on the first
  // link, from the program to the SSH server, so its arrow takes a click while the second, which
  // was not reached, does not.
  password->setText(u"wrong"_s);
  EXPECT_EQ(Test(), TestConnectionStatusSSHError);
  EXPECT_TRUE(FForm->StatusStrip()->Arrows().ShortArrow1Clickable);
  EXPECT_FALSE(FForm->StatusStrip()->Arrows().ShortArrow2Clickable);
  // The callback points into this test and is taken away, and the recorded key is removed with its
  // file, so later tests start without either.
  CCDeverir->connFormSetSshHostKeyQuestionCallback(nullptr);
  QFile::remove(Engine::SshKnownHostsFile());
}

TEST_F(ConnectionFormTest, KindsWithoutAClientSayTheirTestIsNotAvailable)
{
  struct TCase {
    TCCConnType Kind;
    const char16_t* Name;
  };
  // Redis is tested for real (EngineConnFormsTest).
  const TCase cases[] = {{ccORA, u"Oracle"},          {ccMSSQL, u"SQL Server"}, {ccMONGODB, u"MongoDB"},
                         {ccSNOWFLAKE, u"Snowflake"}, {ccDAMENG, u"Dameng"}};
  for (const TCase& c : cases) {
    OpenNew(c.Kind);
    FForm->show();
    Edit(u"edHost"_s)->setText(u"127.0.0.1"_s);
    // The failure has to come from the missing client and say so by the kind's name; the host is
    // filled in but no server of these kinds is needed.
    EXPECT_EQ(Test(), TestConnectionStatusDatabaseError) << c.Kind;
    ASSERT_TRUE(ServeMainThreadUntil([this] { return FForm->NotificationBar()->Style() == nbsError; })) << c.Kind;
    const QString message = FForm->NotificationBar()->Message();
    EXPECT_TRUE(message.contains(u"not available"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf16(c.Name))) << message.toStdString();
    // Their settings are saved all the same.
    Edit(u"edConnectionName"_s)->setText(QString::fromUtf16(c.Name));
    // The dialog saves although its test has just failed: a kind that cannot be opened here may
    // still be set up. The final count shows one connection for each kind.
    EXPECT_TRUE(Save()) << c.Kind;
  }
  EXPECT_EQ(Saved().size(), std::size(cases));
}

TEST_F(ConnectionFormTest, TheServersDatabasesJoinTheCustomListAndAFailedReadSetsNothing)
{
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  // The number of a port that was just released, used for the cases that must fail at once.
  const quint16 closedPort = probe.serverPort();
  probe.close();
  struct TCase {
    const char* Name;
    TCCConnType Kind;
    const char* Variable; // the test server's address; nil for the closed port
    const char16_t* Expected;
  };
  const TCase cases[] = {
    {"PostgreSQL", ccPGSQL, "DEVERIR_TEST_PGSQL", u"deverir_test"},
    {"MariaDB", ccMARIADB, "DEVERIR_TEST_MYSQL", u"deverir_test"},
    {"PostgreSQL on a closed port", ccPGSQL, nullptr, nullptr},
    {"MariaDB on a closed port", ccMARIADB, nullptr, nullptr},
    {"Oracle, which this build cannot read", ccORA, nullptr, nullptr},
  };
  // A missing server leaves out its own case with a printed note and not the whole test, because
  // the failing cases need no server.
  for (const TCase& c : cases) {
    const QMap<QString, QString> server = c.Variable ? TestServerValues(c.Variable) : QMap<QString, QString>();
    if (c.Variable && server.isEmpty()) {
      std::cout << c.Name << ": " << c.Variable << " is not set, run under scripts/with-test-servers.sh\n";
      continue;
    }
    FMessages.clear();
    OpenNew(c.Kind);
    Edit(u"edHost"_s)->setText(server.value(u"host"_s, u"127.0.0.1"_s));
    Edit(u"edPort"_s)->setText(server.value(u"port"_s, QString::number(closedPort)));
    Edit(u"edUserName"_s)->setText(server.value(u"user"_s, u"nobody"_s));
    Edit(u"edPassword"_s)->setText(server.value(u"password"_s));
    // setChecked opens the list for typing without starting a read, which belongs to a click.
    // Unticked again, the box is ready for the click below, and the typed name is already in the
    // list.
    Check(u"ckAdvDatabase"_s)->setChecked(true);
    ASSERT_TRUE(FForm->AddCustomDatabase(u"typed_by_hand"_s));
    Check(u"ckAdvDatabase"_s)->setChecked(false);

    // The optional tells three states apart: no answer yet, read, and failed. A plain bool would
    // not distinguish a failed read from one still running.
    std::optional<bool> read;
    const QMetaObject::Connection connection =
      QObject::connect(FForm.get(), &TConnectionForm::DatabaseListFetched, [&](bool ok) { read = ok; });
    Check(u"ckAdvDatabase"_s)->click();
    EXPECT_FALSE(Check(u"ckAdvDatabase"_s)->isEnabled()) << c.Name << ": nothing is changed while the list is read";
    EXPECT_FALSE(Child<QPushButton>(u"btOK"_s)->isEnabled()) << c.Name;
    ASSERT_TRUE(ServeMainThreadUntil([&] { return read.has_value(); }, GenerousMs)) << c.Name;
    QObject::disconnect(connection);

    QTreeWidget* list = FForm->CustomDatabaseList();
    QStringList names;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      names.append(list->topLevelItem(i)->text(0));
    // A read is expected to succeed exactly where the case names a database that the server must
    // have.
    EXPECT_EQ(*read, c.Expected != nullptr) << c.Name << ": " << FMessages.join(u'\n').toStdString();
    EXPECT_TRUE(Check(u"ckAdvDatabase"_s)->isEnabled()) << c.Name;
    EXPECT_TRUE(Child<QPushButton>(u"btOK"_s)->isEnabled()) << c.Name;
    if (c.Expected) {
      EXPECT_TRUE(names.contains(QString::fromUtf16(c.Expected))) << c.Name << ": " << names.join(u',').toStdString();
      EXPECT_TRUE(names.contains(u"typed_by_hand"_s)) << c.Name << ": a typed name stays";
      // The server's names are merged into the list and do not replace it, and the typed name is
      // not added a second time.
      EXPECT_EQ(names.count(u"typed_by_hand"_s), 1) << c.Name;
      // The typed name stays in the list; the server's names are only known until ticked.
      for (int i = 0; i < list->topLevelItemCount(); ++i)
        EXPECT_EQ(TConnectionForm::CustomDatabaseState(list->topLevelItem(i)),
                  list->topLevelItem(i)->text(0) == u"typed_by_hand"_s ? TCustomDbState::Listed
                                                                        : TCustomDbState::Known)
          << c.Name << ": " << list->topLevelItem(i)->text(0).toStdString();
      EXPECT_TRUE(Check(u"ckAdvDatabase"_s)->isChecked()) << c.Name;
      EXPECT_TRUE(list->isEnabled()) << c.Name;
      EXPECT_TRUE(FMessages.isEmpty()) << c.Name;
    } else {
      // After a failure the list holds what was typed before, the box is off again and one message
      // says why, so the click has changed nothing.
      EXPECT_EQ(names, QStringList{u"typed_by_hand"_s}) << c.Name << ": a failed read adds nothing";
      EXPECT_FALSE(Check(u"ckAdvDatabase"_s)->isChecked()) << c.Name << ": and leaves the custom list off";
      ASSERT_EQ(FMessages.size(), 1) << c.Name;
      EXPECT_FALSE(FMessages.first().isEmpty()) << c.Name << ": the database's message is shown";
      if (c.Kind == ccORA)
        EXPECT_TRUE(FMessages.first().contains(u"Oracle"_s) && FMessages.first().contains(u"not available"_s))
          << FMessages.first().toStdString();
    }
  }
}

// Each kind's own Advanced rows are shown, saved and shown again; a socket file stands for host
// and port.
TEST_F(ConnectionFormTest, AdvancedTimeoutCertificateEncryptionSocketRoleAndRetryRowsAreSaved)
{
  // Hidden names rows of other kinds that share the same page, so each case checks both what its
  // kind offers and what it must not show.
  struct TCase {
    TCCConnType Kind;
    QStringList Checks;                 // ticked and read back
    QList<std::pair<QString, QString>> Edits; // typed and read back
    QStringList Hidden;                 // rows the kind does not show
  };
  const TCase cases[] = {
    {ccMYSQL,
     {u"ckUseReadTimeout"_s, u"ckUseWriteTimeout"_s, u"ckSocket"_s},
     {{u"edReadTimeout"_s, u"31"_s}, {u"edWriteTimeout"_s, u"32"_s}, {u"edSocket"_s, u"/run/mysqld/mysqld.sock"_s}},
     {u"cbRole"_s, u"edExecutionTimeout"_s, u"ckRetryReads"_s}},
    {ccMSSQL,
     {u"ckUseExecutionTimeout"_s, u"ckTrustServerCertificate"_s, u"ckUseEncryption"_s},
     {{u"edExecutionTimeout"_s, u"45"_s}},
     {u"edReadTimeout"_s, u"edSocket"_s, u"ckOSAuthentication"_s}},
    {ccMONGODB,
     {u"ckUseServerSelectionTimeout"_s, u"ckUseSocketTimeout"_s, u"ckRetryReads"_s, u"ckRetryWrites"_s},
     {{u"edServerSelectionTimeout"_s, u"1500"_s}, {u"edSocketTimeout"_s, u"2500"_s}},
     {u"ckTrustServerCertificate"_s, u"edWriteTimeout"_s}},
    {ccORA, {u"ckOSAuthentication"_s}, {}, {u"edReadTimeout"_s, u"ckUseEncryption"_s, u"ckRetryWrites"_s}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.Kind));
    OpenNew(c.Kind);
    FForm->show();
    // The page has to be the current one, or none of its rows would count as visible and the check
    // of hidden rows would pass for the wrong reason.
    FForm->ShowPage(TConnFormPage::Advanced);
    Edit(u"edConnectionName"_s)->setText(u"Advanced %1"_s.arg(int(c.Kind)));
    Edit(u"edHost"_s)->setText(u"db.example"_s);
    Edit(u"edUserName"_s)->setText(u"ann"_s);
    for (const QString& hidden : c.Hidden) {
      QWidget* row = Child<QWidget>(hidden);
      ASSERT_NE(row, nullptr);
      EXPECT_FALSE(row->isVisible()) << hidden.toStdString();
    }
    for (const QString& name : c.Checks) {
      ASSERT_TRUE(Check(name)->isVisible()) << name.toStdString();
      Check(name)->click();
    }
    for (const auto& [name, text] : c.Edits) {
      // Ticking its box has to enable the edit; the text is set after that, so both the box and
      // the value are there to be stored.
      EXPECT_TRUE(Edit(name)->isEnabled()) << name.toStdString() << ": its box is ticked";
      Edit(name)->setText(text);
    }
    // Host and port are disabled by the socket box, although the host was filled in before. The
    // timeout's caption names its unit, seconds for MySQL and milliseconds for MongoDB, as the
    // same number means very different times.
    if (c.Kind == ccMYSQL) {
      EXPECT_FALSE(Edit(u"edHost"_s)->isEnabled()) << "a socket file stands for the host";
      EXPECT_FALSE(Edit(u"edPort"_s)->isEnabled());
      EXPECT_EQ(Check(u"ckUseConnectionTimeout"_s)->text(), u"Connection Timeout (sec):"_s);
    }
    if (c.Kind == ccMONGODB)
      EXPECT_EQ(Check(u"ckUseConnectionTimeout"_s)->text(), u"Connection Timeout (ms):"_s);
    if (c.Kind == ccORA)
      Child<QComboBox>(u"cbRole"_s)->setCurrentIndex(1);
    ASSERT_TRUE(Save()) << FMessages.join(u'\n').toStdString();

    OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
    for (const QString& name : c.Checks)
      EXPECT_TRUE(Check(name)->isChecked()) << name.toStdString();
    for (const auto& [name, text] : c.Edits)
      EXPECT_EQ(Edit(name)->text(), text) << name.toStdString();
    if (c.Kind == ccMYSQL)
      EXPECT_FALSE(Edit(u"edHost"_s)->isEnabled()) << "the saved socket still stands for the host";
    if (c.Kind == ccORA)
      EXPECT_EQ(Child<QComboBox>(u"cbRole"_s)->currentText(), u"SYSDBA"_s);
  }
}

// MongoDB's SSL page offers to accept any server certificate and any host name, each below the
// row it loosens (the key password, the revocation list), and keeps each choice apart; the other
// kinds with an SSL page do not show them.
TEST_F(ConnectionFormTest, MongoDbSslLeniencyBoxesAreShownInPlaceAndSavedApart)
{
  // Four kinds that have an SSL page of their own, so a box missing there is missing because of
  // the kind.
  for (const TCCConnType kind : {ccMYSQL, ccPGSQL, ccMARIADB, ccREDIS}) {
    OpenNew(kind);
    FForm->show();
    FForm->ShowPage(TConnFormPage::SSL);
    EXPECT_FALSE(Check(u"ckWeakCertValidation"_s)->isVisible()) << kind;
    EXPECT_FALSE(Check(u"ckAllowInvalidHostNames"_s)->isVisible()) << kind;
  }
  struct TCase {
    bool Weak;
    bool InvalidHostNames;
  };
  // One box on and the other off, then the reverse. If both were stored under one setting, one of
  // the two cases would come back wrong.
  for (const TCase& c : {TCase{true, false}, TCase{false, true}}) {
    SCOPED_TRACE(testing::Message() << "weak " << c.Weak << ", host names " << c.InvalidHostNames);
    OpenNew(ccMONGODB);
    FForm->show();
    FForm->ShowPage(TConnFormPage::SSL);
    QCheckBox* weak = Check(u"ckWeakCertValidation"_s);
    QCheckBox* hostNames = Check(u"ckAllowInvalidHostNames"_s);
    ASSERT_TRUE(weak->isVisible());
    ASSERT_TRUE(hostNames->isVisible());
    EXPECT_EQ(weak->text(), u"Allow any server SSL certificates"_s);
    EXPECT_EQ(hostNames->text(), u"Allow invalid host names"_s);
    // The top edge in the dialog's coordinates, so rows inside different parents can be compared.
    const auto top = [this](QWidget* row) { return row->mapTo(FForm.get(), QPoint()).y(); };
    EXPECT_LT(top(Edit(u"edClientKeyPassword"_s)), top(weak));
    EXPECT_LT(top(weak), top(Edit(u"edCACert"_s)));
    EXPECT_LT(top(Edit(u"edPGSSLCRL"_s)), top(hostNames));
    EXPECT_FALSE(weak->isChecked());
    EXPECT_FALSE(hostNames->isChecked());
    Edit(u"edConnectionName"_s)->setText(u"Lenient %1"_s.arg(int(c.Weak)));
    Edit(u"edHost"_s)->setText(u"db.example.com"_s);
    Check(u"ckSSL"_s)->click();
    // SSL is switched on first, since both boxes are disabled without it and a click would do
    // nothing.
    if (c.Weak)
      weak->click();
    if (c.InvalidHostNames)
      hostNames->click();
    ASSERT_TRUE(Save()) << FMessages.join(u'\n').toStdString();

    OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
    EXPECT_TRUE(Check(u"ckSSL"_s)->isChecked());
    EXPECT_EQ(Check(u"ckWeakCertValidation"_s)->isChecked(), c.Weak);
    EXPECT_EQ(Check(u"ckAllowInvalidHostNames"_s)->isChecked(), c.InvalidHostNames);
    // The rows are as the clicks left them: without client authentication no client key, and
    // no CA certificate once any server certificate is allowed.
    EXPECT_FALSE(Edit(u"edClientKey"_s)->isEnabled());
    EXPECT_FALSE(Check(u"ckSaveClientKeyPassword"_s)->isEnabled());
    EXPECT_EQ(Edit(u"edCACert"_s)->isEnabled(), !c.Weak);
    EXPECT_TRUE(Edit(u"edPGSSLCRL"_s)->isEnabled());
    EXPECT_TRUE(Check(u"ckWeakCertValidation"_s)->isEnabled());
    EXPECT_TRUE(Check(u"ckAllowInvalidHostNames"_s)->isEnabled());
  }
}

// Clicks on a name's two boxes as the user makes them: the box's check flips, the other follows.
TEST_F(ConnectionFormTest, CustomDatabaseBoxesSelectAllAndSavingKeepOnlyListedNames)
{
  OpenNew(ccPGSQL);
  Edit(u"edConnectionName"_s)->setText(u"Listed"_s);
  // setChecked, so that no list is asked from a server; the names are added by hand below.
  Check(u"ckAdvDatabase"_s)->setChecked(true);
  QTreeWidget* list = FForm->CustomDatabaseList();
  const auto add = [this](const QString& name, TCustomDbState state) {
    ASSERT_TRUE(FForm->AddCustomDatabase(name, state));
  };
  add(u"known"_s, TCustomDbState::Known);
  add(u"listed"_s, TCustomDbState::Listed);
  add(u"opened"_s, TCustomDbState::AutoOpen);
  // The list is captured by reference and assigned again after the dialog is reopened, so these
  // helpers then work on the new list. An unknown name gives nil.
  const auto item = [&list](const QString& name) { return list->findItems(name, Qt::MatchExactly).value(0); };
  const auto stateOf = [&](const QString& name) { return TConnectionForm::CustomDatabaseState(item(name)); };
  const auto click = [&](const QString& name, int column) {
    QTreeWidgetItem* row = item(name);
    // The state is flipped in the item, which makes the list report a change in the same way as a
    // click on the box; the dialog then adjusts the other box.
    row->setCheckState(column, row->checkState(column) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  };
  EXPECT_EQ(item(u"opened"_s)->checkState(0), Qt::Checked) << "auto-open shows both boxes checked";
  EXPECT_EQ(item(u"opened"_s)->checkState(1), Qt::Checked);

  // The rule runs both ways: a name that is not listed cannot be opened automatically, and one
  // that is opened automatically has to be listed. Clearing the first box of "opened" therefore
  // clears both, and ticking the second of "known" ticks both.
  click(u"opened"_s, 0);
  EXPECT_EQ(stateOf(u"opened"_s), TCustomDbState::Known) << "leaving the list clears auto-open";
  EXPECT_EQ(item(u"opened"_s)->checkState(1), Qt::Unchecked);
  click(u"known"_s, 1);
  EXPECT_EQ(stateOf(u"known"_s), TCustomDbState::AutoOpen) << "auto-open puts the name in the list";
  EXPECT_EQ(item(u"known"_s)->checkState(0), Qt::Checked);

  // At this point the states are AutoOpen, Listed and Known. Selecting all lifts the last to
  // Listed and leaves the first with its auto-open; selecting none takes all three down to Known.
  FForm->SelectAllCustomDatabases(true);
  EXPECT_EQ(stateOf(u"known"_s), TCustomDbState::AutoOpen);
  EXPECT_EQ(stateOf(u"listed"_s), TCustomDbState::Listed);
  EXPECT_EQ(stateOf(u"opened"_s), TCustomDbState::Listed);
  FForm->SelectAllCustomDatabases(false);
  for (const QString& name : {u"known"_s, u"listed"_s, u"opened"_s})
    EXPECT_EQ(stateOf(name), TCustomDbState::Known) << name.toStdString();

  // Saved and opened again: only the ticked names come back, with their auto-open.
  click(u"listed"_s, 0);
  click(u"opened"_s, 1);
  ASSERT_TRUE(Save());
  OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
  list = FForm->CustomDatabaseList();
  // Two of three names are back: "known" was not ticked when the dialog was saved, and such names
  // are not stored.
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_TRUE(Check(u"ckAdvDatabase"_s)->isChecked());
  EXPECT_EQ(stateOf(u"listed"_s), TCustomDbState::Listed);
  EXPECT_EQ(stateOf(u"opened"_s), TCustomDbState::AutoOpen);
}

// A SQLite connection's attached databases: "Attach Database" asks for a file and lists it by name,
// file and whether it is encrypted; saving makes each listed file an attachment once, also after a
// test; "Detach Database" drops the selected one, which the next save removes.
TEST_F(ConnectionFormTest, SqliteDatabasesAreAttachedAndDetachedThroughTheList)
{
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString main = folder.filePath(u"main.db"_s), sales = folder.filePath(u"sales.db"_s),
                vault = folder.filePath(u"vault.db"_s);
  // Empty files will do, since SQLite takes an empty file for a database without tables.
  for (const QString& path : {main, sales}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The vault is encrypted where the cipher library is installed.
  const bool cipher = !Engine::CipherSchemeNames().isEmpty();
  if (cipher) {
    Engine::TConnectionSettings made = Engine::SqliteConnection(vault);
    made.Encrypted = true;
    made.Password = u"secret"_s;
    ASSERT_EQ(Engine::CreateSqliteFile(made), QString());
    Engine::TConnectionExecutor maker;
    ASSERT_EQ(maker.Open(made), QString());
    // A table with one row is put into the encrypted file, so that reading the row later through
    // the attachment shows that the key was right.
    ASSERT_EQ(maker.Run([](QSqlDatabase& database) {
      QSqlQuery query(database);
      return query.exec(u"CREATE TABLE notes (v TEXT)"_s) && query.exec(u"INSERT INTO notes VALUES ('kept')"_s)
               ? QString()
               : query.lastError().text();
    }),
              QString());
  } else {
    QFile file(vault);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  OpenNew(ccSQLITE);
  Edit(u"edConnectionName"_s)->setText(u"Attaching"_s);
  Edit(u"edDatabaseFileName"_s)->setText(main);
  auto* attach = Child<QPushButton>(u"btAttachDatabase"_s);
  auto* detach = Child<QPushButton>(u"btDetachDatabase"_s);
  ASSERT_TRUE(attach && detach);
  EXPECT_EQ(attach->text(), u"Attach Database"_s);
  EXPECT_EQ(detach->text(), u"Detach Database"_s);
  // The handler for the modal form is set before the click that opens it. An empty password leaves
  // "Encrypted" off.
  const auto attachFile = [&](const QString& path, const QString& name, const QString& password) {
    OnModalDialog<TAttachDatabaseForm>([&](TAttachDatabaseForm& dialog) {
      dialog.edFileName->setText(path);
      dialog.edDatabaseName->setText(name);
      dialog.ckEncrypted->setChecked(!password.isEmpty());
      dialog.edPassword->setText(password);
      dialog.btOK->click();
    });
    attach->click();
  };
  // No name is given for the first file, and the list is expected to call it "sales", after the
  // file. The second is given its name.
  attachFile(sales, QString(), QString());
  attachFile(vault, u"vault"_s, u"secret"_s);
  const auto rows = [this] {
    QList<QStringList> shown;
    auto* list = Child<QTreeWidget>(u"lvAttachDatabase"_s);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      shown << QStringList{list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1),
                           list->topLevelItem(i)->text(2)};
    return shown;
  };
  const QList<QStringList> both{{u"sales"_s, sales, QString()}, {u"vault"_s, vault, u"Encrypted"_s}};
  EXPECT_EQ(rows(), both);
  // Testing before saving is deliberate: the test attaches the files as well, and the save after
  // it must not attach them a second time. The reopened list shows whether it did.
  EXPECT_EQ(Test(), int(TestConnectionStatusDatabaseSuccess)) << FMessages.join(u'\n').toStdString();
  ASSERT_TRUE(Save());
  if (cipher) {
    // The saved connection opens the plain file with the encrypted one attached under its key.
    QString error;
    // The saved connection is opened by the engine, not by the dialog, and reads through the
    // attachment's name, "vault.notes".
    const auto executor = Engine::ServerExecutor(FForm->SavedServerHandle(), QString(), error);
    ASSERT_TRUE(executor) << error.toStdString();
    QString read;
    EXPECT_EQ(executor->Run([&read](QSqlDatabase& database) {
      QSqlQuery query(database);
      if (!query.exec(u"SELECT v FROM vault.notes"_s) || !query.next())
        return query.lastError().text();
      read = query.value(0).toString();
      return QString();
    }),
              QString());
    EXPECT_EQ(read, u"kept"_s);
    Engine::CloseServerConnections(FForm->SavedServerHandle());
  }
  OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
  EXPECT_EQ(rows(), both) << "a test and a save attach each file once";

  auto* list = Child<QTreeWidget>(u"lvAttachDatabase"_s);
  // The second row is selected, so "vault" must go and "sales" stay; the result is looked at after
  // a save and a fresh dialog, which shows that the stored attachment was removed and not just the
  // row.
  list->setCurrentItem(list->topLevelItem(1));
  Child<QPushButton>(u"btDetachDatabase"_s)->click();
  ASSERT_TRUE(Save());
  OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
  EXPECT_EQ(rows(), (QList<QStringList>{{u"sales"_s, sales, QString()}}));
}

// Attaching to an open connection: an encrypted file attaches under its key to a connection the
// cipher library opened, and to a plain one the answer says how to reach it; a plain file attaches
// to an encrypted connection without being given the connection's key.
TEST_F(ConnectionFormTest, AttachingToAnOpenConnectionGivesEachFileItsOwnKey)
{
  if (Engine::CipherSchemeNames().isEmpty())
    GTEST_SKIP() << "the cipher library is not installed";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Each file gets a table of the same name holding the file's own name. Whatever a query returns
  // later therefore says which file has answered, so a mix-up of attachments cannot pass.
  const auto makeFile = [&](const QString& name, const QString& key) {
    Engine::TConnectionSettings made = Engine::SqliteConnection(folder.filePath(name));
    made.Encrypted = !key.isEmpty();
    made.Password = key;
    EXPECT_EQ(Engine::CreateSqliteFile(made), QString());
    Engine::TConnectionExecutor maker;
    EXPECT_EQ(maker.Open(made), QString());
    EXPECT_EQ(maker.Run([&name](QSqlDatabase& database) {
      QSqlQuery query(database);
      return query.exec(u"CREATE TABLE notes (v TEXT)"_s) && query.exec(u"INSERT INTO notes VALUES ('%1')"_s.arg(name))
               ? QString()
               : query.lastError().text();
    }),
              QString());
    return made.DatabasePath;
  };
  const QString plainMain = makeFile(u"plain-main.db"_s, {}), cipherMain = makeFile(u"cipher-main.db"_s, u"main-key"_s),
                vault = makeFile(u"vault.db"_s, u"vault-key"_s), open = makeFile(u"open.db"_s, {});
  // Saves a connection through the dialog and returns its handle. With a key, the two boxes are
  // ticked in the order that their enabling asks for, and the key is stored with the connection.
  const auto saved = [&](const QString& name, const QString& path, const QString& key) {
    OpenNew(ccSQLITE);
    Edit(u"edConnectionName"_s)->setText(name);
    Edit(u"edDatabaseFileName"_s)->setText(path);
    if (!key.isEmpty()) {
      Check(u"ckSQLiteEncrypted"_s)->click();
      Check(u"ckEncryptedSavePassword"_s)->click();
      Edit(u"edEncryptedPassword"_s)->setText(key);
    }
    EXPECT_TRUE(Save()) << FMessages.join(u'\n').toStdString();
    return FForm->SavedServerHandle();
  };
  // Returns the value read or, if opening or reading failed, the error text, so that one
  // comparison in the caller covers both and shows the cause.
  const auto read = [](TDeverirHandle server, const QString& table) {
    QString error, value;
    const auto executor = Engine::ServerExecutor(server, QString(), error);
    if (!executor)
      return error;
    error = executor->Run([&](QSqlDatabase& database) {
      QSqlQuery query(database);
      if (!query.exec(u"SELECT v FROM %1"_s.arg(table)) || !query.next())
        return query.lastError().text();
      value = query.value(0).toString();
      return QString();
    });
    return error.isEmpty() ? value : error;
  };

  const TDeverirHandle plain = saved(u"Plain"_s, plainMain, {});
  // The read opens the connection. The calls below then attach to one that is already open, which
  // is the situation under test.
  ASSERT_EQ(read(plain, u"notes"_s), u"plain-main.db"_s);
  FMessages.clear();
  // A connection to a plain file was not opened by the cipher library and cannot take an encrypted
  // attachment; the message tells the user to open it again. The plain file on the same connection
  // attaches without trouble.
  EXPECT_FALSE(CCDeverir->attachDatabase(plain, vault, u"vault"_s, true, u"vault-key"_s));
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_TRUE(FMessages.front().contains(u"open the connection again"_s)) << FMessages.front().toStdString();
  EXPECT_TRUE(CCDeverir->attachDatabase(plain, open, u"other"_s, false, {}));
  EXPECT_EQ(read(plain, u"other.notes"_s), u"open.db"_s);

  FMessages.clear();
  const TDeverirHandle cipher = saved(u"Cipher"_s, cipherMain, u"main-key"_s);
  ASSERT_EQ(read(cipher, u"notes"_s), u"cipher-main.db"_s);
  EXPECT_TRUE(CCDeverir->attachDatabase(cipher, vault, u"vault"_s, true, u"vault-key"_s))
    << FMessages.join(u'\n').toStdString();
  EXPECT_EQ(read(cipher, u"vault.notes"_s), u"vault.db"_s);
  // The attached plain file has no key, and the connection has one. Reading "other.notes" succeeds
  // only if the connection's own key was not applied to the attachment.
  EXPECT_TRUE(CCDeverir->attachDatabase(cipher, open, u"other"_s, false, {})) << FMessages.join(u'\n').toStdString();
  EXPECT_EQ(read(cipher, u"other.notes"_s), u"open.db"_s);
  FMessages.clear();
  // Said to be encrypted but given no password, the file is refused with a message of its own
  // before anything is attached.
  EXPECT_FALSE(CCDeverir->attachDatabase(cipher, plainMain, u"keyless"_s, true, {}));
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_TRUE(FMessages.front().contains(u"needs its password"_s)) << FMessages.front().toStdString();
  // Both connections are closed while the temporary folder with their files still exists.
  Engine::CloseServerConnections(plain);
  Engine::CloseServerConnections(cipher);
}

// Keys typed into the member list's cell editor, as the user types them.
TEST_F(ConnectionFormTest, TheMemberCellEditorMovesByKeysAndTabAfterTheLastPortAddsAMember)
{
  // Provider 10 of PostgreSQL shows the host list straight away, without a choice between one host
  // and several.
  OpenNew(ccPGSQL, 10);
  Edit(u"edPort"_s)->setText(u"5432"_s);
  FForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  FForm->AddMemberRow();
  QTableWidget* members = FForm->MemberList();
  // The open editor: a closed one is hidden at once and deleted later.
  const auto editor = [members]() -> QLineEdit* {
    // Returns the line edit that is visible now and nil if there is none; a closed editor that is
    // still waiting for its deletion is passed over.
    for (QLineEdit* edit : members->findChildren<QLineEdit*>())
      if (edit->isVisible())
        return edit;
    return nullptr;
  };
  // A point is used as column and row, so (1, 0) is the port of the first member. (-1, -1) says
  // that no cell is being edited.
  const auto editedCell = [&] {
    return editor() ? QPoint(members->currentColumn(), members->currentRow()) : QPoint(-1, -1);
  };
  ASSERT_TRUE(ServeMainThreadUntil([&] { return editor() && editor()->hasFocus(); }));
  editor()->setText(u"first.example"_s);
  // With three of the letters selected, Enter must commit the whole text and not just the part, or
  // replace anything. The editor is then open on the same cell again.
  editor()->setSelection(0, 3);
  QTest::keyClick(editor(), Qt::Key_Return);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return editedCell() == QPoint(0, 0) && editor(); }));
  EXPECT_EQ(members->item(0, 0)->text(), u"first.example"_s) << "Enter with part of the text selected commits";

  QTest::keyClick(editor(), Qt::Key_Tab);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return editedCell() == QPoint(1, 0); })) << "Tab in the host goes to the port";
  QTest::keyClick(editor(), Qt::Key_A);
  editor()->selectAll();
  QTest::keyClick(editor(), Qt::Key_Backspace);
  // The x is dropped and the digits around it are kept, so 54x33 becomes 5433.
  QTest::keyClicks(editor(), u"54x33"_s);
  EXPECT_EQ(editor()->text(), u"5433"_s) << "the port takes digits only";
  // This is the last port of the list, so Tab has no cell to go to and makes one: a second member
  // whose host is being edited. The port just typed must have been committed on the way.
  QTest::keyClick(editor(), Qt::Key_Tab);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return members->rowCount() == 2 && editedCell() == QPoint(0, 1); }))
    << "Tab in the last port adds a member";
  EXPECT_EQ(members->item(0, 1)->text(), u"5433"_s);

  editor()->selectAll();
  QTest::keyClick(editor(), Qt::Key_Up);
  ASSERT_TRUE(ServeMainThreadUntil([&] { return editedCell() == QPoint(0, 0); })) << "Up with the text selected";
  // All the text is selected, which is when Up changes the row, but there is no row above the
  // first; the editor has to stay where it is.
  editor()->selectAll();
  QTest::keyClick(editor(), Qt::Key_Up);
  QCoreApplication::processEvents();
  EXPECT_EQ(editedCell(), QPoint(0, 0)) << "Up in the first row stays in the editor";
  // Without a full selection the arrow belongs to the text: the caret moves from 0 to 1 and the
  // cell stays.
  editor()->setCursorPosition(0);
  QTest::keyClick(editor(), Qt::Key_Right);
  QCoreApplication::processEvents();
  EXPECT_EQ(editedCell(), QPoint(0, 0)) << "an arrow moves the caret while not all text is selected";
  EXPECT_EQ(editor()->cursorPosition(), 1);
}

TEST_F(ConnectionFormTest, TheUriPanelShowsCopiesAndAppliesTheSettingsAndKeepsARefusedText)
{
  OpenNew(ccPGSQL);
  FForm->show();
  Edit(u"edHost"_s)->setText(u"db.example"_s);
  Edit(u"edUserName"_s)->setText(u"ann"_s);
  Edit(u"edPassword"_s)->setText(u"not-in-the-uri"_s);
  FForm->btURIClick();
  TConnectionURIPanel* panel = FForm->URIPanel();
  ASSERT_TRUE(panel->isVisible());
  EXPECT_FALSE(FForm->PageControl()->isEnabled()) << "the dialog waits for the panel";
  EXPECT_FALSE(Child<QPushButton>(u"btOK"_s)->isEnabled());
  // The text the panel shows is kept, as it is compared with the clipboard and later edited into a
  // new URI.
  const QString shown = panel->DeverirMemo()->toPlainText();
  EXPECT_TRUE(shown.startsWith(u"deverir://"_s)) << shown.toStdString();
  EXPECT_TRUE(shown.contains(u"db.example"_s));
  EXPECT_FALSE(shown.contains(u"not-in-the-uri"_s));
  // The program's own URI is the one form offered for PostgreSQL, so there is nothing to choose;
  // MongoDB, at the end of the test, has a second form.
  EXPECT_FALSE(panel->DatabaseChoice()->isVisible()) << "PostgreSQL offers the program's URI alone";
  EXPECT_FALSE(panel->ApplyButton()->isEnabled()) << "nothing was edited yet";

  panel->CopyButton()->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);
  EXPECT_EQ(panel->CopyButton()->text(), u"Copied"_s);

  // A text that is no URI of the kind keeps the panel open and says why; nothing changes.
  panel->DeverirMemo()->setPlainText(u"mysql://other/x"_s);
  // Apply is enabled by the change of the text, whatever the text is. Whether it is a URI of the
  // right kind is found out when it is applied.
  ASSERT_TRUE(panel->ApplyButton()->isEnabled());
  panel->ApplyButton()->click();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_TRUE(panel->findChild<QLabel*>(u"laRefusal"_s)->text().contains(u"PostgreSQL"_s));
  EXPECT_EQ(Edit(u"edHost"_s)->text(), u"db.example"_s);

  // An edited URI of the kind goes into the settings and the controls.
  QString edited = shown;
  // The host alone is changed, so that the rest of the URI stays valid and the one visible effect
  // is the new host in its edit.
  edited.replace(u"db.example"_s, u"replica.example"_s);
  panel->DeverirMemo()->setPlainText(edited);
  // Return in the memo applies the text, as the button does; it does not add a line.
  QTest::keyClick(panel->DeverirMemo(), Qt::Key_Return);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(FForm->PageControl()->isEnabled());
  EXPECT_EQ(Edit(u"edHost"_s)->text(), u"replica.example"_s);

  // Cancel leaves what the controls show in the settings.
  FForm->btURIClick();
  // Escape closes the panel without applying. The panel pointer is the same as before, because the
  // dialog keeps its panel from one opening to the next.
  QTest::keyClick(panel->DeverirMemo(), Qt::Key_Escape);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(Child<QPushButton>(u"btOK"_s)->isEnabled());

  OpenNew(ccMONGODB);
  FForm->show();
  FForm->btURIClick();
  EXPECT_TRUE(FForm->URIPanel()->DatabaseChoice()->isVisible());
  EXPECT_EQ(FForm->URIPanel()->DatabaseChoice()->text(), u"MongoDB URI"_s);
  FForm->URIPanel()->DatabaseChoice()->click();
  EXPECT_FALSE(FForm->URIPanel()->ShowsDeverirURI());
  EXPECT_EQ(FForm->URIPanel()->CopyButton()->text(), u"Copy URI"_s);
}

TEST_F(ConnectionFormTest, SeveralPostgreSqlHostsAreEditedSavedAndShownAgain)
{
  // Two providers with a host list: 10 always works with several hosts, while 13 first asks and
  // starts with one.
  struct TCase {
    int32_t Provider;
    bool Chosen; // the provider asks for one host or several
  };
  for (const TCase c : {TCase{10, false}, TCase{13, true}}) {
    OpenNew(ccPGSQL, c.Provider);
    FForm->show();
    auto* type = Child<QComboBox>(u"cbConnType_PGSQL"_s);
    EXPECT_EQ(type->isVisible(), c.Chosen) << c.Provider;
    if (c.Chosen) {
      EXPECT_FALSE(FForm->MemberList()->isVisible()) << "one host at first";
      EXPECT_TRUE(Edit(u"edHost"_s)->isVisible());
      type->setCurrentIndex(1);
      emit type->activated(1);
    }
    EXPECT_TRUE(FForm->MemberList()->isVisible()) << c.Provider;
    EXPECT_FALSE(Edit(u"edHost"_s)->isVisible()) << c.Provider;
    auto* preference = Child<QComboBox>(u"cbHostTypePreference_PGSQL"_s);
    ASSERT_GT(preference->count(), 2) << "the core library's choices";
    // A choice other than the first is made, so a preference that was lost on the way would come
    // back as another index.
    preference->setCurrentIndex(2);

    // A new row takes the port of the dialog's own port edit, here 5433, and "localhost" as its
    // host. The rows are then changed to four different values, which are looked for after the
    // save.
    Edit(u"edPort"_s)->setText(u"5433"_s);
    FForm->AddMemberRow();
    FForm->AddMemberRow();
    QTableWidget* members = FForm->MemberList();
    ASSERT_EQ(members->rowCount(), 2);
    EXPECT_EQ(members->item(1, 0)->text(), u"localhost"_s);
    EXPECT_EQ(members->item(1, 1)->text(), u"5433"_s);
    // The trimming happens in the cell as soon as the text is set, not at the time of the save.
    members->item(0, 0)->setText(u"  primary.example "_s);
    EXPECT_EQ(members->item(0, 0)->text(), u"primary.example"_s) << "a host is kept trimmed";
    members->item(1, 0)->setText(u"standby.example"_s);
    members->item(1, 1)->setText(u"5434"_s);
    Edit(u"edConnectionName"_s)->setText(u"Cluster %1"_s.arg(c.Provider));
    ASSERT_TRUE(Save());

    OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
    FForm->show();
    members = FForm->MemberList();
    ASSERT_EQ(members->rowCount(), 2) << c.Provider;
    EXPECT_EQ(members->item(0, 0)->text(), u"primary.example"_s);
    EXPECT_EQ(members->item(1, 1)->text(), u"5434"_s);
    EXPECT_EQ(Child<QComboBox>(u"cbHostTypePreference_PGSQL"_s)->currentIndex(), 2);
    EXPECT_TRUE(members->isVisible()) << c.Provider << ": a saved list shows as several hosts";
    if (c.Chosen)
      EXPECT_EQ(Child<QComboBox>(u"cbConnType_PGSQL"_s)->currentIndex(), 1);
    // Removing the first host selects the one that is first now.
    members->setCurrentCell(0, 1);
    Child<QPushButton>(u"btRemoveServer"_s)->click();
    ASSERT_EQ(members->rowCount(), 1);
    EXPECT_EQ(members->currentRow(), 0);
    EXPECT_EQ(members->currentColumn(), 1);
  }
}

TEST_F(ConnectionFormTest, OracleAndSqlServerChoicesSwapTheirRowsAndAreSaved)
{
  // The layout of an Oracle client: the library lies in one subfolder and the names file under
  // network/admin beside it, so the path to the library is enough to find the names.
  QTemporaryDir client;
  ASSERT_TRUE(QDir(client.path()).mkpath(u"network/admin"_s));
  QFile names(client.filePath(u"network/admin/tnsnames.ora"_s));
  ASSERT_TRUE(names.open(QIODevice::WriteOnly));
  // The file holds a comment, an entry over several lines and one on a single line with a dotted
  // name. Words such as ADDRESS and CONNECT_DATA also stand before an equals sign, but inside
  // brackets, and must not be listed as names.
  names.write("# the test databases\nSALES =\n (DESCRIPTION = (ADDRESS = (HOST = db1)(PORT = 1521))\n"
              "  (CONNECT_DATA = (SERVICE_NAME = sales)))\nSTOCK.example.org=(DESCRIPTION=(ADDRESS=(HOST=db2)))\n");
  names.close();
  // The path is program-wide, so the former one is kept and put back once the Oracle part is done.
  const QString formerClient = OracleClientPath();
  OracleClientPath() = client.filePath(u"bin/libclntsh.so"_s);

  OpenNew(ccORA);
  FForm->show();
  auto* tns = Child<QComboBox>(u"cbTNS"_s);
  QStringList listed;
  for (int i = 0; i < tns->count(); ++i)
    listed.append(tns->itemText(i));
  EXPECT_EQ(listed, (QStringList{u"SALES"_s, u"STOCK.example.org"_s}));
  EXPECT_FALSE(tns->isVisible());
  auto* type = Child<QComboBox>(u"cbConnTypeOra"_s);
  type->setCurrentIndex(1);
  // activated belongs to a user's choice and is not emitted by setCurrentIndex, so it is sent by
  // hand to swap the rows.
  emit type->activated(1);
  EXPECT_TRUE(tns->isVisible());
  EXPECT_FALSE(Edit(u"edHost"_s)->isVisible());
  EXPECT_FALSE(Edit(u"edServiceName"_s)->isVisible());
  tns->setCurrentIndex(1);
  Edit(u"edConnectionName"_s)->setText(u"Stock"_s);
  ASSERT_TRUE(Save());
  OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
  EXPECT_EQ(Child<QComboBox>(u"cbConnTypeOra"_s)->currentIndex(), 1);
  EXPECT_EQ(Child<QComboBox>(u"cbTNS"_s)->currentText(), u"STOCK.example.org"_s);
  OracleClientPath() = formerClient;

  OpenNew(ccMSSQL);
  FForm->show();
  auto* authentication = Child<QComboBox>(u"cbAuthentication"_s);
  ASSERT_EQ(authentication->count(), 7);
  EXPECT_EQ(authentication->currentIndex(), 0);
  EXPECT_TRUE(Edit(u"edPassword"_s)->isVisible());
  // The method's enum value is used as the index in the list, which the test relies on both here
  // and when it reads the choice back.
  authentication->setCurrentIndex(MssqlAuthWindows);
  emit authentication->activated(MssqlAuthWindows);
  EXPECT_FALSE(Edit(u"edUserName"_s)->isVisible()) << "Windows logs in as who runs the program";
  EXPECT_FALSE(Edit(u"edPassword"_s)->isVisible());
  Edit(u"edConnectionName"_s)->setText(u"Ledger"_s);
  ASSERT_TRUE(Save());
  OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
  EXPECT_EQ(Child<QComboBox>(u"cbAuthentication"_s)->currentIndex(), int(MssqlAuthWindows));
}

// Only SQL Server offers the host picker beside the host. OK puts the picked row's name into the
// host, also the empty name of an empty list; Cancel leaves the host as it was.
TEST_F(ConnectionFormTest, TheSqlServerHostPickerFillsTheHostOnOKOnly)
{
  for (const TCCConnType kind : {ccMYSQL, ccPGSQL, ccORA}) {
    OpenNew(kind);
    FForm->show();
    EXPECT_FALSE(FForm->findChild<QToolButton*>(u"btListMSSQLServer"_s)->isVisible()) << kind;
  }
  OpenNew(ccMSSQL);
  FForm->show();
  auto* pick = FForm->findChild<QToolButton*>(u"btListMSSQLServer"_s);
  ASSERT_TRUE(pick->isVisible());
  QLineEdit* host = Edit(u"edHost"_s);
  // The cases share one dialog and depend on their order: after Cancel the host must still be
  // "DB1\SALES" from the first pick, although the list offered DB2. The third then has to empty
  // it.
  const struct {
    const char* What;
    QList<QByteArray> Answers;
    bool OK;
    QString Host;
  } picks[] = {
    {"a picked instance", {"ServerName;DB1;InstanceName;SALES;tcp;50001;;"}, true, u"DB1\\SALES"_s},
    {"Cancel", {"ServerName;DB2;tcp;1433;;"}, false, u"DB1\\SALES"_s},
    {"OK on an empty list", {}, true, QString()},
  };
  for (const auto& test : picks) {
    TLoopbackBrowser browser;
    OnModalDialog<TListMSSQLServerForm>([&](TListMSSQLServerForm& picker) {
      // The answers are given once the picker is open and has started to ask; the wait after it
      // ends when the grid has as many rows as answers, which for the empty list is true at once.
      ASSERT_TRUE(browser.Answer(test.Answers)) << test.What;
      ASSERT_TRUE(ProcessEventsUntil([&] { return picker.Grid()->model()->rowCount() == test.Answers.size(); }))
        << test.What;
      picker.findChild<QPushButton*>(test.OK ? u"btOK"_s : u"btCancel"_s)->click();
      // The picker may not close in the same moment as its button is pressed, so the handler waits
      // until it is gone before it returns.
      ASSERT_TRUE(ProcessEventsUntil([&] { return !picker.isVisible(); })) << test.What;
    });
    pick->click();
    EXPECT_EQ(host->text(), test.Host) << test.What;
  }
}

TEST_F(ConnectionFormTest, OdbcDataSourcesAreThoseOfThisMachineSorted)
{
  LoadLibODBC();
  ASSERT_EQ(LibODBCLoadState(), lsLoaded);
  OpenNew(ccODBC);
  auto* sources = Child<QComboBox>(u"cbODBCDataSources"_s);
  QStringList listed;
  for (int i = 0; i < sources->count(); ++i)
    listed.append(sources->itemText(i));
  QStringList expected = ODBCDataSourceNames();
  // The library returns the names in an order of its own, so the expected list is sorted here the
  // way the dialog is to show it, without regard to case.
  expected.sort(Qt::CaseInsensitive);
  EXPECT_EQ(listed, expected);
  const QMap<QString, QString> odbc = TestServerValues("DEVERIR_TEST_ODBC");
  // The test server's source is demanded only if the configuration in use really defines it, which
  // is read from the section headings of odbc.ini.
  QFile configured(QFile::decodeName(qgetenv("ODBCSYSINI")) + u"/odbc.ini"_s);
  if (!odbc.isEmpty() && configured.open(QIODevice::ReadOnly) &&
      configured.readAll().contains("[" + odbc.value(u"dsn"_s).toUtf8() + "]"))
    EXPECT_TRUE(listed.contains(odbc.value(u"dsn"_s))) << listed.join(u',').toStdString();
  // The dialog goes before the library is unloaded, so nothing that may still use it is left.
  FForm.reset();
  UnloadLibODBC();
}

TEST_F(ConnectionFormTest, AChosenSettingsFolderHoldsTheNewConnectionsQueries)
{
  QTemporaryDir folder;
  OpenNew(ccPGSQL);
  EXPECT_TRUE(Edit(u"edSettingSavePath"_s)->isReadOnly()) << "a folder is chosen, not typed";
  EXPECT_NE(FForm->findChild<QToolButton*>(u"btSettingSavePath"_s), nullptr);
  // The edit is read-only to the user, but setText still works on it and stands for the folder
  // chooser.
  Edit(u"edSettingSavePath"_s)->setText(folder.path());
  Edit(u"edConnectionName"_s)->setText(u"Kept apart"_s);
  ASSERT_TRUE(Save());
  EXPECT_EQ(Engine::ConnectionDataFolder(FForm->SavedServerHandle(), false), folder.path());

  // A copy never shares the folder of the connection it was copied from.
  OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Duplicate);
  // The dialog of a copy starts with an empty folder, so the copy gets one of its own and the two
  // connections cannot overwrite each other's queries.
  EXPECT_TRUE(Edit(u"edSettingSavePath"_s)->text().isEmpty());
  ASSERT_TRUE(Save());
  EXPECT_NE(Engine::ConnectionDataFolder(FForm->SavedServerHandle(), true), folder.path());
}

TEST_F(ConnectionFormTest, TheHostListDatabasesAndUriPanelAreDrawnInBothThemes)
{
  const QString folder = QCoreApplication::applicationDirPath() + u"/../test-output/connections"_s;
  QDir().mkpath(folder);
  // ShotCount closes the list and gives the arrays their size, so a new shot is added in front of
  // it together with its name.
  enum TShot { HostList, Databases, UriPanel, ShotCount };
  const char16_t* names[ShotCount] = {u"hosts", u"databases", u"uri"};
  QImage pictures[2][ShotCount];
  QImage beforePanel[2];
  for (const bool dark : {false, true}) {
    DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
    dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
    OpenNew(ccPGSQL, 10);
    Edit(u"edConnectionName"_s)->setText(u"Cluster"_s);
    Edit(u"edPort"_s)->setText(u"5432"_s);
    FForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    FForm->AddMemberRow();
    FForm->AddMemberRow();
    FForm->MemberList()->setCurrentCell(0, 0);
    pictures[dark][HostList] = FForm->grab().toImage();

    FForm->ShowPage(TConnFormPage::Databases);
    Check(u"ckAdvDatabase"_s)->setChecked(true);
    for (const QString& name : {u"sales"_s, u"stock"_s, u"archive"_s})
      FForm->AddCustomDatabase(name);
    pictures[dark][Databases] = FForm->grab().toImage();
    // The page as it looked just before the panel opened is kept, since dimming can be seen only
    // against the same page in the same theme.
    beforePanel[dark] = pictures[dark][Databases];

    FForm->btURIClick();
    QCoreApplication::processEvents();
    pictures[dark][UriPanel] = FForm->grab().toImage();
    for (int shot = 0; shot < ShotCount; ++shot)
      pictures[dark][shot].save(
        folder + u"/dialog-%1-%2.png"_s.arg(QString::fromUtf16(names[shot]), dark ? u"dark"_s : u"light"_s));

    // The panel dims the dialog around its card and leaves the card's own colour in the middle.
    const QImage& panel = pictures[dark][UriPanel];
    // The corner lies outside the panel's card and the other point, half the width across and 150
    // pixels above the middle, inside it. The corner has to be darker than before and the card of
    // another colour than the corner.
    const QPoint corner(6, 6), middle(panel.width() / 2, panel.height() / 2 - 150);
    EXPECT_LT(panel.pixelColor(corner).lightness(), beforePanel[dark].pixelColor(corner).lightness());
    EXPECT_NE(panel.pixelColor(middle), panel.pixelColor(corner));
    FForm.reset();
  }
  DeverirOptions.DeverirTheme = themeWindows;
  ApplyLightStyle(false);
  for (int shot = 0; shot < ShotCount; ++shot) {
    const QImage& light = pictures[0][shot];
    const QImage& dark = pictures[1][shot];
    // Thirty pixels from the right edge at half height, the same point in both themes.
    const QPoint side(light.width() - 30, light.height() / 2);
    EXPECT_GT(light.pixelColor(side).lightness(), dark.pixelColor(side).lightness()) << shot;
    EXPECT_NE(light, pictures[0][(shot + 1) % ShotCount]) << shot;
  }
}

TEST_F(ConnectionFormTest, CharacterSetsEncodingsAndCiphersFollowTheKind)
{
  struct TCase {
    TCCConnType Kind;
    const char16_t* Shown; // the character set row of the kind; nil for none
    bool Listed;           // the core library lists its choices after "Auto"
  };
  // Three kinds of character set row, of which each kind shows one or none. Oracle has a row but
  // no list behind "Auto", so its case stops after the count.
  const TCase cases[] = {
    {ccMYSQL, u"cbClientCharacterSet", true},
    {ccMARIADB, u"cbClientCharacterSet", true},
    {ccPGSQL, u"cbClientDriverEncoding", true},
    {ccORA, u"cbOracleCharsetID", false},
    {ccMSSQL, nullptr, false},
    {ccSQLITE, nullptr, false},
  };
  const QStringList rows = {u"cbClientCharacterSet"_s, u"cbClientDriverEncoding"_s, u"cbOracleCharsetID"_s};
  for (const TCase& c : cases) {
    OpenNew(c.Kind);
    FForm->show();
    FForm->ShowPage(TConnFormPage::Advanced);
    for (const QString& row : rows)
      EXPECT_EQ(Child<QComboBox>(row)->isVisible(), c.Shown && row == QString::fromUtf16(c.Shown))
        << c.Kind << " " << row.toStdString();
    EXPECT_FALSE(Child<QComboBox>(u"cbEncoding"_s)->isVisible()) << c.Kind << ": no encoding while \"Auto\"";
    EXPECT_EQ(Child<QComboBox>(u"cbSQLiteCipherName"_s)->isVisible(), c.Kind == ccSQLITE) << c.Kind;
    if (!c.Shown)
      continue;
    auto* charset = Child<QComboBox>(QString::fromUtf16(c.Shown));
    ASSERT_GE(charset->count(), 1);
    EXPECT_EQ(charset->itemText(0), u"Auto"_s);
    EXPECT_EQ(charset->currentIndex(), 0) << c.Kind;
    EXPECT_EQ(charset->count() > 1, c.Listed) << c.Kind;
    if (!c.Listed)
      continue;
    // The last choice is taken because its position is sure to exist and is not "Auto". With a
    // character set named, the encoding row appears, which "Auto" keeps hidden.
    charset->setCurrentIndex(charset->count() - 1);
    const QString chosen = charset->currentText();
    auto* encoding = Child<QComboBox>(u"cbEncoding"_s);
    EXPECT_TRUE(encoding->isVisible()) << c.Kind;
    ASSERT_GT(encoding->count(), 1);
    encoding->setCurrentIndex(1);
    // The encoding is compared by the data behind the entry, its code page, and the character set
    // by its text.
    const QVariant codePage = encoding->currentData();
    Edit(u"edConnectionName"_s)->setText(u"Encoded %1"_s.arg(c.Kind));
    ASSERT_TRUE(Save());
    OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
    EXPECT_EQ(Child<QComboBox>(QString::fromUtf16(c.Shown))->currentText(), chosen) << c.Kind;
    EXPECT_EQ(Child<QComboBox>(u"cbEncoding"_s)->currentData(), codePage) << c.Kind;
  }
}

// The cipher row offers the formats of the installed cipher library, enabled while the file is
// encrypted; a legacy format shows its page size row. Both are kept by the save.
TEST_F(ConnectionFormTest, TheCipherRowOffersTheLibrarysFormatsAndALegacyOneShowsItsPageSize)
{
  OpenNew(ccSQLITE);
  FForm->show();
  FForm->ShowPage(TConnFormPage::Advanced);
  auto* cipher = Child<QComboBox>(u"cbSQLiteCipherName"_s);
  auto* pageSize = Edit(u"edSQLiteCipherLegacyPageSize"_s);
  const QStringList formats = Engine::CipherSchemeNames();
  if (formats.isEmpty()) {
    // Without the library the row says why it offers nothing.
    Check(u"ckSQLiteEncrypted"_s)->click();
    EXPECT_EQ(cipher->count(), 0);
    EXPECT_FALSE(cipher->isEnabled());
    EXPECT_TRUE(cipher->placeholderText().contains(u"libsqlcipher0"_s));
    EXPECT_FALSE(pageSize->isVisible());
    return;
  }
  QStringList offered;
  for (int i = 0; i < cipher->count(); ++i)
    offered << cipher->itemText(i);
  EXPECT_EQ(offered, formats);
  EXPECT_TRUE(cipher->isVisible());
  EXPECT_FALSE(cipher->isEnabled()) << "not encrypted yet";
  Check(u"ckSQLiteEncrypted"_s)->click();
  EXPECT_TRUE(cipher->isEnabled());
  // The first format has no page size of its own to set, while the last one in the library's list
  // is a legacy format; these two ends of the list are what the test relies on.
  cipher->setCurrentIndex(0);
  EXPECT_FALSE(pageSize->isVisible()) << formats.front().toStdString();
  const QString legacy = formats.last();
  cipher->setCurrentIndex(cipher->findText(legacy));
  EXPECT_TRUE(pageSize->isVisible()) << legacy.toStdString();
  pageSize->setText(u"4096"_s);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
  // The chosen format and the page size row read in both themes.
  ExpectContrastInShots(
    FForm.get(), u"connection-sqlite-cipher"_s,
    [&] {
      const auto place = [this](const char* name, const QWidget* widget) {
        return TContrastPlace{name, QRect(widget->mapTo(FForm.get(), QPoint(0, 0)), widget->size())};
      };
      return QList<TContrastPlace>{place("the chosen cipher", cipher), place("the legacy page size", pageSize)};
    },
    {}, u"completion"_s);

  Edit(u"edConnectionName"_s)->setText(u"Vault"_s);
  // A path that does not exist is enough, since the save keeps the settings of an existing file
  // without opening it.
  Edit(u"edDatabaseFileName"_s)->setText(u"/nowhere/vault.db"_s);
  ASSERT_TRUE(Save()) << FMessages.join(u'\n').toStdString();
  OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
  FForm->show();
  FForm->ShowPage(TConnFormPage::Advanced);
  EXPECT_EQ(Child<QComboBox>(u"cbSQLiteCipherName"_s)->currentText(), legacy);
  EXPECT_EQ(Edit(u"edSQLiteCipherLegacyPageSize"_s)->text(), u"4096"_s);
  EXPECT_TRUE(Edit(u"edSQLiteCipherLegacyPageSize"_s)->isVisible());
}

// "New SQLite 3" with "Encrypted" makes the file under the typed password when the dialog saves;
// a file already there is never overwritten and nothing is saved.
TEST_F(ConnectionFormTest, ANewEncryptedSqliteFileIsMadeWhenTheDialogSaves)
{
  if (Engine::CipherSchemeNames().isEmpty())
    GTEST_SKIP() << "the cipher library is not installed";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(u"vault.db"_s);
  // Fills the same dialog twice with the same path: the first save makes the file, the second
  // finds it there.
  const auto fill = [&](const QString& file) {
    OpenNew(ccSQLITE);
    Edit(u"edConnectionName"_s)->setText(u"Vault"_s);
    // "New SQLite 3" is clicked before the rest, because it changes which rows count: a new file
    // asks for the password and its confirmation.
    Child<QRadioButton>(u"rbSQLite3"_s)->click();
    Edit(u"edDatabaseFileName"_s)->setText(file);
    Check(u"ckSQLiteEncrypted"_s)->click();
    Edit(u"edEncryptedPassword"_s)->setText(u"n3w key"_s);
    Edit(u"edEncryptedPasswordConfirm"_s)->setText(u"n3w key"_s);
  };
  fill(path);
  ASSERT_TRUE(Save()) << FMessages.join(u'\n').toStdString();
  ASSERT_TRUE(QFile::exists(path));
  QString error;
  const std::shared_ptr<Engine::TConnectionExecutor> executor =
    Engine::ServerExecutor(FForm->SavedServerHandle(), QString(), error);
  ASSERT_TRUE(executor) << error.toStdString();
  // Making a table shows that the file opens under the stored key and can be written, not just
  // that it is there.
  EXPECT_EQ(executor->Run([](QSqlDatabase& database) {
    QSqlQuery query(database);
    return query.exec(u"CREATE TABLE t (v TEXT)"_s) ? QString() : query.lastError().text();
  }),
            QString());
  // The plain library cannot read it.
  {
    // The same file is opened with Qt's plain SQLite driver. Opening succeeds, because SQLite does
    // not read the file until the first query; it is the query that has to fail.
    QSqlDatabase plain = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"plain-reader"_s);
    plain.setDatabaseName(path);
    ASSERT_TRUE(plain.open());
    QSqlQuery query(plain);
    EXPECT_FALSE(query.exec(u"SELECT count(*) FROM sqlite_master"_s));
    EXPECT_TRUE(query.lastError().text().contains(u"not a database"_s)) << query.lastError().text().toStdString();
  }
  // The name is removed after the block, when the database and the query that used it are gone.
  QSqlDatabase::removeDatabase(u"plain-reader"_s);

  const int savedBefore = int(Saved().size());
  FMessages.clear();
  fill(path);
  // The refusal comes from the file that exists and not from the input, which was good enough a
  // moment ago. The number of connections shows that it was found out before anything was stored.
  EXPECT_FALSE(Save());
  ASSERT_EQ(FMessages.size(), 1);
  EXPECT_TRUE(FMessages.front().contains(u"exists already"_s)) << FMessages.front().toStdString();
  EXPECT_EQ(int(Saved().size()), savedBefore) << "nothing saved";
}

TEST_F(ConnectionFormTest, MongoDbRedisSnowflakeAndDamengChoicesAreSavedAndShownAgain)
{
  // A choice names its combo box and the value behind the entry, so the cases do not depend on the
  // order in which the core library lists the entries.
  struct TChoice {
    const char16_t* Combo;
    int32_t Value;
  };
  struct TCase {
    const char* Name;
    TCCConnType Kind;
    std::vector<TChoice> Choices;
    const char16_t* Typed; // an edit the choices show, typed into and read back; nil for none
    std::vector<const char16_t*> Hidden;
  };
  // The choices of a case are made from left to right, and a later one may concern a row that the
  // earlier one has brought up, as the sentinel's authentication does. The typed edit is one that
  // these choices must have made visible.
  const TCase cases[] = {
    {"Mongo replica set",
     ccMONGODB,
     {{u"cbConnMethod_MONGODB", MongoReplicaSet}, {u"cbAuthentication_MONGODB", MongoAuthPassword}},
     u"edReplicaSet_MONGODB",
     {u"edHost", u"edPort", u"edKerberosPrincipal"}},
    {"Mongo Kerberos",
     ccMONGODB,
     {{u"cbAuthentication_MONGODB", MongoAuthKerberos}},
     u"edKerberosPrincipal",
     {u"edUserName", u"edPassword", u"lvMemberList", u"cbReadPreference_MONGODB"}},
    {"Redis sentinel",
     ccREDIS,
     {{u"cbConnType_REDIS", RedisSentinel}, {u"cbSentinelAuthentication", RedisAuthUserPassword}},
     u"edSentinelUserName",
     {u"edHost", u"edPort", u"cbConnRole_REDIS"}},
    {"Redis cluster",
     ccREDIS,
     {{u"cbConnType_REDIS", RedisCluster}, {u"cbAuthentication_REDIS", RedisAuthPassword}},
     u"edHost",
     {u"edUserName", u"edSentinelHost"}},
    {"Snowflake native SSO",
     ccSNOWFLAKE,
     {{u"cbConfigMethod", ConfigMethodSsoNative}},
     u"edNativeSSOUrl_SNOWFLAKE",
     {u"cbODBCDataSources", u"ckUseMFAPasscode"}},
    {"Dameng DSN", ccDAMENG, {{u"cbConfigMethod", ConfigMethodDsn}}, nullptr, {u"edHost", u"edPort", u"edUserName"}},
  };
  // The assertion inside ends just the lambda; a value the library does not list is reported with
  // its number. activated is emitted by hand, as setting the index does not send it.
  const auto choose = [this](const TChoice& choice) {
    auto* combo = Child<QComboBox>(QString::fromUtf16(choice.Combo));
    const int index = combo->findData(QVariant::fromValue<qlonglong>(choice.Value));
    ASSERT_GE(index, 0) << "the core library lists " << choice.Value;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  };
  const auto expectHidden = [this](const TCase& c) {
    for (const char16_t* hidden : c.Hidden)
      EXPECT_FALSE(Child<QWidget>(QString::fromUtf16(hidden))->isVisible())
        << c.Name << ": " << QString::fromUtf16(hidden).toStdString();
  };
  for (const TCase& c : cases) {
    OpenNew(c.Kind);
    FForm->show();
    for (const TChoice& choice : c.Choices)
      choose(choice);
    expectHidden(c);
    if (c.Typed) {
      ASSERT_TRUE(Edit(QString::fromUtf16(c.Typed))->isVisible()) << c.Name;
      Edit(QString::fromUtf16(c.Typed))->setText(u"typed.example"_s);
    }
    Edit(u"edConnectionName"_s)->setText(QString::fromLatin1(c.Name));
    ASSERT_TRUE(Save()) << c.Name;

    OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
    FForm->show();
    // The stored choice has to shape the rows without activated being sent, so the same hidden
    // rows are expected after reopening as after the user's clicks.
    for (const TChoice& choice : c.Choices)
      EXPECT_EQ(Child<QComboBox>(QString::fromUtf16(choice.Combo))->currentData().toLongLong(), choice.Value) << c.Name;
    expectHidden(c);
    if (c.Typed) {
      EXPECT_TRUE(Edit(QString::fromUtf16(c.Typed))->isVisible()) << c.Name;
      EXPECT_EQ(Edit(QString::fromUtf16(c.Typed))->text(), u"typed.example"_s) << c.Name;
    }
  }
  // A sentinel brings its pages.
  OpenNew(ccREDIS);
  FForm->show();
  // The page is missing before the choice and there after it, so it depends on the choice and not
  // on the kind alone.
  EXPECT_FALSE(FForm->VisiblePages().contains(TConnFormPage::Sentinels));
  choose({u"cbConnType_REDIS", RedisSentinel});
  EXPECT_TRUE(FForm->VisiblePages().contains(TConnFormPage::Sentinels));
  EXPECT_FALSE(Child<QLabel>(u"laHost"_s)->isVisible());
  // An X.509 certificate goes over SSL.
  OpenNew(ccMONGODB);
  EXPECT_FALSE(Check(u"ckSSL"_s)->isChecked());
  // The choice switches the SSL box on by itself, as the certificate is presented in the SSL
  // handshake; the box was checked to be off just before.
  choose({u"cbAuthentication_MONGODB", MongoAuthX509});
  EXPECT_TRUE(Check(u"ckSSL"_s)->isChecked());
}

TEST_F(ConnectionFormTest, DriverRowsAndTheCompatibilityPageFollowTheKind)
{
  struct TCase {
    TCCConnType Kind;
    int32_t Provider;
    bool DriverVersion, NativeClient, Compatibility;
  };
  // The two Redis rows differ in the provider: Garnet speaks the same protocol but offers no
  // compatibility page. MySQL and MariaDB differ there too, although they share the driver version
  // row.
  const TCase cases[] = {
    {ccMYSQL, 0, true, false, true},
    {ccMARIADB, 0, true, false, false},
    {ccMONGODB, 0, true, false, false},
    {ccMSSQL, 0, false, true, false},
    {ccPGSQL, 0, false, false, false},
    {ccREDIS, 0, false, false, true},
    {ccREDIS, RedisProviderGarnet, false, false, false},
  };
  for (const TCase& c : cases) {
    OpenNew(c.Kind, c.Provider);
    FForm->show();
    FForm->ShowPage(TConnFormPage::Advanced);
    auto* version = Child<QComboBox>(u"cbClientDriverVersion"_s);
    EXPECT_EQ(version->isVisible(), c.DriverVersion) << c.Kind;
    if (c.DriverVersion)
      EXPECT_EQ(version->currentText(), u"Default"_s) << c.Kind;
    EXPECT_EQ(Child<QComboBox>(u"cbNativeClientDriver"_s)->isVisible(), c.NativeClient) << c.Kind;
    EXPECT_EQ(Child<QPushButton>(u"btCompatibility"_s)->isVisible(), c.Compatibility) << c.Kind;
    // The page has no tab until its button is pressed or the stored connection is in compatibility
    // mode, as the MySQL part below shows after reopening.
    EXPECT_FALSE(FForm->VisiblePages().contains(TConnFormPage::Compatibility)) << "reached by its button only";
  }

  // MySQL: each override is edited in compatibility mode with its own box on, and comes back.
  OpenNew(ccMYSQL);
  FForm->show();
  FForm->ShowPage(TConnFormPage::Advanced);
  Child<QPushButton>(u"btCompatibility"_s)->click();
  EXPECT_EQ(FForm->PageControl()->currentWidget()->objectName(), u"tsCompatibility"_s);
  auto* lowerCase = Check(u"ckOverrideLowerCaseTableNames"_s);
  auto* lowerCaseValue = Child<QComboBox>(u"cbLowerCaseTableNames"_s);
  EXPECT_FALSE(lowerCase->isEnabled());
  EXPECT_FALSE(Check(u"ckOverrideServerVersion"_s)->isVisible()) << "Redis's only";
  // Two steps of enabling: the mode enables the override's box, and the box enables its value.
  // Until both are on the value cannot be changed.
  Check(u"ckCompatibilityMode"_s)->setChecked(true);
  EXPECT_TRUE(lowerCase->isEnabled());
  EXPECT_FALSE(lowerCaseValue->isEnabled());
  lowerCase->setChecked(true);
  EXPECT_TRUE(lowerCaseValue->isEnabled());
  ASSERT_EQ(lowerCaseValue->count(), 3);
  // One override is a choice and the other a text, so both ways of storing are covered. A third,
  // which was not touched, has to come back unticked.
  lowerCaseValue->setCurrentIndex(2);
  Check(u"ckOverrideSQLMode"_s)->setChecked(true);
  Edit(u"edSQLMode"_s)->setText(u"ANSI_QUOTES"_s);
  Edit(u"edConnectionName"_s)->setText(u"Old server"_s);
  ASSERT_TRUE(Save());
  OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
  EXPECT_TRUE(FForm->VisiblePages().contains(TConnFormPage::Compatibility)) << "compatibility mode is on";
  EXPECT_TRUE(Check(u"ckOverrideLowerCaseTableNames"_s)->isChecked());
  EXPECT_EQ(Child<QComboBox>(u"cbLowerCaseTableNames"_s)->currentIndex(), 2);
  EXPECT_EQ(Edit(u"edSQLMode"_s)->text(), u"ANSI_QUOTES"_s);
  EXPECT_FALSE(Check(u"ckOverrideIsSupportNDB"_s)->isChecked());

  // Redis: the server version it reports may be overridden.
  OpenNew(ccREDIS);
  FForm->show();
  // The page is shared by two kinds, each with rows of its own: the server version belongs to
  // Redis and the SQL mode to MySQL.
  Child<QPushButton>(u"btCompatibility"_s)->click();
  Check(u"ckCompatibilityMode"_s)->setChecked(true);
  Check(u"ckOverrideServerVersion"_s)->setChecked(true);
  Edit(u"edServerVersion"_s)->setText(u"70200"_s);
  EXPECT_FALSE(Check(u"ckOverrideSQLMode"_s)->isVisible()) << "MySQL's only";
  Edit(u"edConnectionName"_s)->setText(u"Cache"_s);
  ASSERT_TRUE(Save());
  OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
  EXPECT_TRUE(Check(u"ckOverrideServerVersion"_s)->isChecked());
  EXPECT_EQ(Edit(u"edServerVersion"_s)->text(), u"70200"_s);
}

TEST_F(ConnectionFormTest, TheKindsNewPagesAreDrawnInBothThemes)
{
  const QString folder = QCoreApplication::applicationDirPath() + u"/../test-output/connections"_s;
  QDir().mkpath(folder);
  struct TShot {
    const char16_t* Name;
    TCCConnType Kind;
    // A combo box of nil means that the page needs no choice first; the compatibility page is
    // reached by its button in that case.
    const char16_t* Combo; // a choice made before the picture; nil for none
    int32_t Value;
    TConnFormPage Page;
  };
  const TShot shots[] = {
    {u"mongodb-replica-set", ccMONGODB, u"cbConnMethod_MONGODB", MongoReplicaSet, TConnFormPage::General},
    {u"redis-sentinel", ccREDIS, u"cbConnType_REDIS", RedisSentinel, TConnFormPage::General},
    {u"mysql-compatibility", ccMYSQL, nullptr, 0, TConnFormPage::Compatibility},
  };
  for (const TShot& shot : shots) {
    QImage pictures[2];
    for (const bool dark : {false, true}) {
      DeverirOptions.DeverirTheme = dark ? themeDark : themeWindows;
      dark ? ApplyDarkStyle(false) : ApplyLightStyle(false);
      OpenNew(shot.Kind);
      Edit(u"edConnectionName"_s)->setText(u"Shown"_s);
      FForm->show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
      if (shot.Combo) {
        auto* combo = Child<QComboBox>(QString::fromUtf16(shot.Combo));
        combo->setCurrentIndex(combo->findData(QVariant::fromValue<qlonglong>(shot.Value)));
        emit combo->activated(combo->currentIndex());
      }
      if (shot.Page == TConnFormPage::Compatibility)
        Child<QPushButton>(u"btCompatibility"_s)->click();
      else
        FForm->ShowPage(shot.Page);
      pictures[dark] = FForm->grab().toImage();
      pictures[dark].save(folder +
                          u"/dialog-%1-%2.png"_s.arg(QString::fromUtf16(shot.Name), dark ? u"dark"_s : u"light"_s));
      // The dialog is closed before the theme changes, so that its successor is drawn in one theme
      // from the start.
      FForm.reset();
    }
    const QPoint side(pictures[0].width() - 30, pictures[0].height() / 2);
    EXPECT_GT(pictures[0].pixelColor(side).lightness(), pictures[1].pixelColor(side).lightness())
      << QString::fromUtf16(shot.Name).toStdString();
    EXPECT_FALSE(pictures[0].isNull());
  }
  DeverirOptions.DeverirTheme = themeWindows;
  ApplyLightStyle(false);
}

// The same fixture with the script editor's library loaded around it, which the memo panels need
// for their editor. Keeping it a class of its own spares the other tests the loading.
class ConnectionMemoPanelTest : public TEditorLibrarySuiteOf<ConnectionFormTest> {};

TEST_F(ConnectionMemoPanelTest, TheParametersAndInitialQueriesAreEditedInFullInTheScriptEditor)
{
  OpenNew(ccPGSQL);
  FForm->show();
  FForm->ShowPage(TConnFormPage::Advanced);
  auto* parameters = Child<QPlainTextEdit>(u"edConnectionParameters"_s);
  // Two lines are used because the page's edit separates them with a line feed and the script
  // editor with CR LF; the text has to be converted on the way in and back on the way out.
  parameters->setPlainText(u"sslsni=0\nconnect_timeout=5"_s);
  Child<QToolButton>(u"btConnectionParameters"_s)->click();
  TConnectionMemoPanel* panel = FForm->MemoPanel(true);
  ASSERT_TRUE(panel->isVisible());
  EXPECT_FALSE(FForm->PageControl()->isEnabled()) << "the dialog waits for the panel";
  ASSERT_NE(panel->Memo(), nullptr);
  EXPECT_EQ(panel->Text(), u"sslsni=0\r\nconnect_timeout=5"_s) << "line breaks as CR LF";
  // The editor colours by the language of the connection's kind, here PostgreSQL's.
  EXPECT_EQ(panel->Memo()->GetLanguage(), CodePGSQL);

  // Cancel, by its button or Escape, keeps the page's text.
  panel->Memo()->SetText("dropped=1");
  // The first cancel is by the button, the second by Escape sent to the widget that has the
  // editor's focus. The two texts differ, so a failure tells which of them got through.
  panel->CancelButton()->click();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(FForm->PageControl()->isEnabled());
  EXPECT_EQ(parameters->toPlainText(), u"sslsni=0\nconnect_timeout=5"_s);
  FForm->OpenMemoPanel(parameters);
  panel->Memo()->SetText("dropped=2");
  QTest::keyClick(panel->Memo()->EditorWidget(), Qt::Key_Escape);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(parameters->toPlainText(), u"sslsni=0\nconnect_timeout=5"_s);

  // OK hands the text of several lines back.
  FForm->OpenMemoPanel(parameters);
  // Text with CR LF goes in and the page's edit must hold a plain line feed afterwards, or each
  // round through the panel would add to the line ends.
  panel->Memo()->SetText("application_name=report\r\nsslsni=1");
  panel->OKButton()->click();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(parameters->toPlainText(), u"application_name=report\nsslsni=1"_s);

  // The initial queries have a panel of their own.
  auto* queries = Child<QPlainTextEdit>(u"edInitialQueries"_s);
  // Which panel opens depends on the edit that is handed in. The first panel is still there but
  // hidden, so the check that it is not visible shows that the two do not share one window.
  FForm->OpenMemoPanel(queries);
  EXPECT_TRUE(FForm->MemoPanel(false)->isVisible());
  EXPECT_FALSE(panel->isVisible());
  FForm->MemoPanel(false)->Memo()->SetText("SET work_mem TO '64MB';");
  FForm->MemoPanel(false)->OKButton()->click();
  EXPECT_EQ(queries->toPlainText(), u"SET work_mem TO '64MB';"_s);
  Edit(u"edConnectionName"_s)->setText(u"Report"_s);
  // The save shows that what the panel put into the page counts as the page's text and is stored
  // like typed text.
  ASSERT_TRUE(Save());
  OpenSaved(FForm->SavedServerHandle(), TConnectionDialogMode::Edit);
  EXPECT_EQ(Child<QPlainTextEdit>(u"edInitialQueries"_s)->toPlainText(), u"SET work_mem TO '64MB';"_s);
}

// On the small screen a new connection's dialog of every kind keeps Test Connection, OK and
// Cancel whole on the screen on each of its pages, whose controls scroll into view unsqueezed.
TEST_F(ConnectionFormTest, EveryKindsPagesFitASmallScreenAtTwiceTheDensity)
{
  // The sizes hold for a run started with a small screen; on another screen the checks would say
  // nothing, so the test is skipped.
  if (!OnSmallScreen())
    GTEST_SKIP() << "runs in the SmallScreenDialogs run, on a small screen at twice the density";
  for (const TCCConnType kind :
       {ccMYSQL, ccMARIADB, ccPGSQL, ccSQLITE, ccORA, ccMSSQL, ccMONGODB, ccREDIS, ccODBC, ccSNOWFLAKE, ccDAMENG}) {
    const std::string name = "kind " + std::to_string(int(kind));
    TConnectionForm& form = OpenNew(kind);
    ExpectFitsTheSmallScreen(&form, name);
    // The three buttons are handed over to be checked against each of the dialog's pages, as a
    // tall page could push them off the screen.
    ExpectEveryPageReachable(form.PageControl(),
                             {Child<QPushButton>(u"btTestConnection"_s), Child<QPushButton>(u"btOK"_s),
                              Child<QPushButton>(u"btCancel"_s)},
                             name);
    FForm.reset();
    // The workers of one kind's dialog are waited for before the next is opened, so that eleven
    // dialogs in a row do not pile them up.
    FThreads->WaitThreadsTerminate();
  }
}

// On a screen of 800 x 500 logical pixels the dialog, of 900 x 700 otherwise, opens inside it
// with Test Connection, OK and Cancel in view, over its owner and on its own.
TEST_F(ConnectionFormTest, OpensWithinASmallScreenAtTwiceTheDensity)
{
  if (!OnSmallScreen())
    GTEST_SKIP() << "runs in the SmallScreenDialogs run, on a small screen at twice the density";
  const TDeverirHandle server =
    AddSaved(Engine::TServerKind::PostgreSql, u"Shop"_s, {u"127.0.0.1"_s, 5432, u"user"_s, u"pw"_s, u"shop"_s});
  TSmallScreenOwner owner;
  // Once with an owner, whose place decides where the dialog opens, and once without, where it has
  // to find its place by itself.
  for (QWidget* parent : {static_cast<QWidget*>(&owner), static_cast<QWidget*>(nullptr)}) {
    FForm.reset(CreateConnectionDialog(parent, ConnectionDialogRequestOf(server, TConnectionDialogMode::Edit), false));
    ASSERT_NE(FForm, nullptr);
    ASSERT_TRUE(ServeMainThreadUntil([this] { return !FForm->IsBusy(); }));
    QStringList enabled;
    for (const QPushButton* button : FForm->findChildren<QPushButton*>())
      if (button->isEnabled())
        enabled << button->text().remove(u'&');
    for (const QString& text : {u"Test Connection"_s, u"OK"_s, u"Cancel"_s})
      EXPECT_TRUE(enabled.contains(text)) << text.toStdString();
    ExpectFitsTheSmallScreen(FForm.get(), parent ? "over its window" : "alone");
    FForm.reset();
    // The dialog is gone and its workers have ended before the loop goes on, and before the owner,
    // declared outside the loop, is destroyed.
    FThreads->WaitThreadsTerminate();
  }
}
