// The small connection dialogs: the existing-connection picker, the attach-database dialog, the
// SQL Server host picker and the manage-connections window's host in the program; and the
// program's connection editors: the new-connection picker embeds the real connection dialog,
// which saves SQLite and PostgreSQL connections into the project, and the manage window's host
// opens the picker and the dialog modally. The PostgreSQL rows need scripts/with-test-servers.sh
// and skip without it.
#include "shell/AttachDatabaseForm.h"
#include "shell/CheckableConnectionsModel.h"
#include "shell/ConnectionDialogs.h"
#include "shell/ConnectionPickerControls.h"
#include "shell/ListConnectionsForm.h"
#include "shell/NewConnectionPicker.h"
#include "shell/ProgramManageConnectionsHost.h"

#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/MessageBoxes.h"
#include "engine/LibCC.h"
#include "model/CMContext.h"
#include "model/CMProjectObjectTypeRows.h"
#include "model/CMServer.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/CONotificationCenter.h"
#include "platform/DeverirRegistry.h"

#include "libs/engine/SavedConnections.h"
#include "support/ConnectionDialogDriver.h"
#include "support/FacadeContext.h"
#include "support/FakeConnectionEditor.h"
#include "support/ModalDialogs.h"
#include "support/QtPrinters.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <optional>

namespace {

// The plain fixture for the dialogs that are driven directly. It holds an open facade context and
// a store of saved connections, and collects each message sent to the presenter in FBoxes, so that
// a test can compare the text instead of meeting a real box.
class ConnectionPickerDialogsTest : public testing::Test {
protected:
  void SetUp() override
  {
    // A fatal failure here skips the test body, but GoogleTest still runs TearDown.
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterProjectObjectTypeRows();
    RegisterServerObjectTypeRows();
    SetMessagePresenter([this](const QString& message, int) { FBoxes.append(message); });
  }
  void TearDown() override
  {
    // The presenter captures this fixture, so it has to be replaced before the fixture is
    // destroyed; a later message would otherwise write into a dead FBoxes.
    SetMessagePresenter({});
    UnregisterServerObjectTypeRows();
    UnregisterProjectObjectTypeRows();
  }

  // Members are destroyed in reverse order, so the saved connections go while the facade context
  // still exists. Keep this one first.
  TFacadeContext FFacade;
  SavedConnections FConnections;
  QStringList FBoxes;
};

TEST_F(ConnectionPickerDialogsTest, TheExistingConnectionPickerListsOnlyTheKindAndEnablesOKOnAConnection)
{
  // The context of the saved connections, no cloud signed in: its local connections only, flat.
  TCMContext context;
  context.setCCHandle(Engine::ContextObject(FConnections.Context()));
  // This form is prepared before any connection is added, so it shows the empty state: the label
  // is there and OK is off.
  TChartsListConnectionsForm empty;
  empty.SetCMContext(&context);
  empty.PrepareShow(ccPGSQL, 0);
  // The form is never shown, so isVisible would be false for every child. isHidden tells whether
  // the label itself was hidden.
  EXPECT_FALSE(empty.laEmpty->isHidden());
  EXPECT_EQ(empty.laEmpty->text(), u"No Connections Available"_s);
  EXPECT_FALSE(empty.btOK->isEnabled());

  // Two PostgreSQL connections and one MySQL connection are added, so a picker prepared for
  // ccPGSQL has to list 2 rows out of 3.
  const TDeverirHandle warehouse =
    FConnections.Add(Engine::TServerKind::PostgreSql, u"warehouse"_s, {.Host = u"db"_s, .Port = 5432});
  FConnections.Add(Engine::TServerKind::MySql, u"shop"_s, {.Host = u"db"_s, .Port = 3306});
  FConnections.Add(Engine::TServerKind::PostgreSql, u"archive"_s, {.Host = u"db"_s, .Port = 5433});
  TChartsListConnectionsForm form;
  // The tester is attached before the form is filled, so it also watches the changes made by
  // PrepareShow and the filter. In Fatal mode an inconsistent model aborts the run.
  QAbstractItemModelTester tester(form.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  form.SetCMContext(&context);
  form.PrepareShow(ccPGSQL, 0);
  EXPECT_EQ(form.windowTitle(), u"Import Connection Settings from Project"_s);
  EXPECT_TRUE(form.laEmpty->isHidden());
  // Rows are counted below the view's root index, which is what the user sees, and not below the
  // model's own root.
  const auto shown = [&form] { return form.vtConnections->model()->rowCount(form.vtConnections->rootIndex()); };
  ASSERT_EQ(shown(), 2);
  // With no row chosen yet the handle is 0, which stands for no connection.
  EXPECT_EQ(form.ObtainSelectedConnection(), 0u);
  // The filter ignores case: WARE matches warehouse and leaves out archive, so 2 rows become 1.
  form.edFilter->setText(u"WARE"_s);
  ASSERT_EQ(shown(), 1);
  form.vtConnections->setCurrentIndex(form.vtConnections->model()->index(0, 0, form.vtConnections->rootIndex()));
  EXPECT_EQ(form.ObtainSelectedConnection(), warehouse);
  EXPECT_TRUE(form.btOK->isEnabled());
}

TEST_F(ConnectionPickerDialogsTest, AttachTakesTheBaseNameAndClosesAtOnceOnAClosedConnection)
{
  TAttachDatabaseForm form;
  struct TCase {
    QString File;
    QString Typed;
    QString Name;
  };
  // A typed name wins over the file. Without one the name is the file's base name, so
  // /data/sales.db gives sales. Where the base name is empty, as for /data/.db and /data/, the
  // whole path is used.
  const TCase cases[] = {
    {u"/data/sales.db"_s, QString(), u"sales"_s},
    {u"/data/sales.db"_s, u"history"_s, u"history"_s},
    {u"/data/.db"_s, QString(), u"/data/.db"_s},
    {u"/data/"_s, QString(), u"/data/"_s},
  };
  for (const TCase& item : cases) {
    form.edFileName->setText(item.File);
    form.edDatabaseName->setText(item.Typed);
    EXPECT_EQ(form.DatabaseName(), item.Name) << item.File.toStdString();
  }
  form.edDatabaseName->setText(u"typed before"_s);
  // Choosing a file replaces a name typed earlier, unlike setting the file's text above, where the
  // typed name stays in force.
  form.ChooseFile(u"/data/sales.sqlite"_s);
  EXPECT_EQ(form.edDatabaseName->text(), u"sales"_s);
  EXPECT_FALSE(form.edPassword->isEnabled());
  // The password field follows the check box in both directions.
  form.ckEncrypted->setChecked(true);
  EXPECT_TRUE(form.edPassword->isEnabled());
  form.ckEncrypted->setChecked(false);
  EXPECT_FALSE(form.edPassword->isEnabled());

  const TDeverirHandle local = FConnections.Add(Engine::TServerKind::Sqlite, u"local"_s, {.Database = u"/tmp/x.db"_s});
  // The cast gives null for an object that is no server, so the assertion below has to come before
  // the first use.
  auto* server = dynamic_cast<TCMServer*>(ObtainCMBase(local, true));
  ASSERT_TRUE(server);
  {
    // The read access is held just for the fetch; the inner scope releases it before the form gets
    // the server.
    const TCMReadAccess access(*server);
    server->fetchProperties();
  }
  form.SetCMServer(server);
  form.PrepareShow();
  EXPECT_EQ(form.windowTitle(), u"local - Attach Database"_s);
  // The test never opens this connection, and no event loop runs between OK and the checks, so the
  // dialog must have been accepted within the call itself.
  form.OK();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.IsAttaching());
}

TEST_F(ConnectionPickerDialogsTest, TheManageWindowsHostShowsErrorsInTheProgramsBox)
{
  TFakeEditorFactory editors;
  TProgramManageConnectionsHost host(editors);
  host.ShowError(nullptr, u"It did not work."_s);
  EXPECT_EQ(FBoxes, QStringList{u"It did not work."_s});
  // A connection the store does not know opens no dialog.
  EXPECT_FALSE(host.EditConnection(nullptr, 999999));
  // The fake factory's count stays at 0, so the host gave up on the unknown handle before it asked
  // for an editor.
  EXPECT_EQ(editors.Made, 0);
}

// The fixture for the real connection dialog. Besides the store and the message list it supplies
// the process-wide thread center and notification center, and a temporary folder for database
// files. SetUp points the globals at its own objects, and TearDown has to clear them before the
// next test.
class ConnectionDialogEditorTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    ASSERT_TRUE(FFolder.isValid());
    DeverirThreadCenter = FThreads.get();
    RegisterProjectObjectTypeRows();
    RegisterServerObjectTypeRows();
    FCenter = std::make_unique<TCONotificationCenter>(FFacade.Handle());
    CONotificationCenter = FCenter.get();
    SetMessagePresenter([this](const QString& message, int) { FBoxes.append(message); });
    // The key is deleted before the test as well as after it, so settings left by a run that broke
    // off cannot change what the dialogs start with.
    TDeverirRegistry().DeleteKey(ProductKey + u"\\Connection"_s);
  }
  void TearDown() override
  {
    // The picker and its embedded dialog go first, while the centers and the registered row types
    // they were built with still exist.
    FPicker.reset();
    // Workers have to end before the presenter, the notification center and the row types are
    // taken down below.
    FThreads->WaitThreadsTerminate();
    TDeverirRegistry().DeleteKey(ProductKey + u"\\Connection"_s);
    SetMessagePresenter({});
    // The global is cleared before its object is destroyed, so it never points at a deleted
    // center.
    CONotificationCenter = nullptr;
    FCenter.reset();
    UnregisterServerObjectTypeRows();
    UnregisterProjectObjectTypeRows();
    FThreads.reset();
    DeverirThreadCenter = nullptr;
  }

  QString SqliteFile() { return SqliteFileWithTable(QDir(FFolder.path()), u"orders.db"_s); }

  // Finds the kind's own tile, the one with service provider 0. The result is null when the picker
  // has no such tile.
  TConnectionButton* Tile(TConnectionDialogForm& picker, TCCConnType type)
  {
    for (TConnectionButton* button : picker.BasicButtons())
      if (button->ConnType() == type && button->ServiceProvider() == 0)
        return button;
    return nullptr;
  }

  // The picker's Next on the kind's tile, and the embedded dialog once it is ready.
  TConnectionForm* NextOnTile(TConnectionDialogForm& picker, TCCConnType type)
  {
    picker.SelectButton(Tile(picker, type));
    picker.GoNext();
    // Without an embedded dialog after Next the result is null, so callers assert on it before
    // they use it.
    return picker.ConnectionForm() ? ReadyConnectionDialog(picker.ConnectionForm()) : nullptr;
  }

  TFacadeContext FFacade;
  SavedConnections FConnections;
  QTemporaryDir FFolder;
  // Created with the fixture and not in SetUp, so TearDown can wait on it even when an assertion
  // ended SetUp early.
  std::unique_ptr<TDeverirThreadCenter> FThreads = std::make_unique<TDeverirThreadCenter>();
  std::unique_ptr<TCONotificationCenter> FCenter;
  TConnectionDialogEditorFactory FEditors;
  QStringList FBoxes;
  // Held here and not in the test body, so that a failed assertion in mid-case still leaves
  // TearDown to destroy the picker before the globals.
  std::unique_ptr<TConnectionDialogForm> FPicker;
};

TEST_F(ConnectionDialogEditorTest, ThePickerSavesANewConnectionThroughTheRealDialog)
{
  struct TCase {
    const char* Name;
    TCCConnType Type;
    // A function, so the file or login is obtained only when its case runs. No value means there
    // is no server to test against.
    std::function<std::optional<TDialogEntries>()> Entries;
    Engine::TServerKind Kind;
  };
  const std::vector<TCase> cases = {
    {"SQLite", ccSQLITE, [this] { return TDialogEntries{.Name = u"Orders"_s, .File = SqliteFile()}; },
     Engine::TServerKind::Sqlite},
    {"PostgreSQL", ccPGSQL,
     [] {
       std::optional<TDialogEntries> login = PostgreSqlTestLogin();
       if (login)
         login->Name = u"Warehouse"_s;
       return login;
     },
     Engine::TServerKind::PostgreSql},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::optional<TDialogEntries> entries = c.Entries();
    // GTEST_SKIP would leave the test and report all of it as skipped, although the SQLite case
    // has run; this passes over one case only.
    if (!entries) {
      std::cout << "[ SKIPPED  ] " << c.Name << ": no test server (scripts/with-test-servers.sh)\n";
      continue;
    }
    FPicker = std::make_unique<TConnectionDialogForm>(FEditors);
    FPicker->SetCMProject(FConnections.Project());
    FPicker->PrepareShow();
    FPicker->show();
    TConnectionForm* dialog = NextOnTile(*FPicker, c.Type);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisibleTo(FPicker.get()));
    EXPECT_FALSE(dialog->isWindow()) << "the dialog is embedded in the picker";
    EXPECT_EQ(dialog->Mode(), cfNewConnection);

    // Back shows the tiles; Next on the same kind keeps the dialog and what was typed.
    TypeIntoDialog(*dialog, *entries);
    dialog->findChild<QPushButton*>(u"btBack"_s)->click();
    EXPECT_FALSE(dialog->isVisibleTo(FPicker.get()));
    // The same pointer shows that the dialog was kept and not built again, which is why the typed
    // name survives.
    EXPECT_EQ(NextOnTile(*FPicker, c.Type), dialog);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(u"edConnectionName"_s)->text(), entries->Name);

    EXPECT_EQ(TestDialogConnection(*dialog), TestConnectionStatusDatabaseSuccess) << FBoxes.join(u'\n').toStdString();
    ASSERT_TRUE(SaveDialog(*dialog)) << FBoxes.join(u'\n').toStdString();
    // Saving in the embedded dialog also accepts the picker around it, and the new connection's
    // handle is then read from the picker.
    EXPECT_EQ(FPicker->result(), QDialog::Accepted);
    const TDeverirHandle saved = FPicker->NewServerHandle();
    ASSERT_NE(saved, 0u);
    EXPECT_EQ(Engine::ObjectNameOf(saved), entries->Name);
    EXPECT_EQ(Engine::ObjectTypeOf(saved), Engine::ServerTypeOf(c.Kind));
    EXPECT_EQ(LibCC::getHolder(saved), FConnections.Project()) << "saved into the picker's project";
    FPicker.reset();
  }
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

TEST_F(ConnectionDialogEditorTest, TheManageWindowsHostOpensThePickerAndTheDialogModally)
{
  TProgramManageConnectionsHost host(FEditors);
  const QString file = SqliteFile();

  // The handler is set up before the host is called, because a modal call returns only once its
  // dialog has closed.
  OnModalDialog<TConnectionDialogForm>([&](TConnectionDialogForm& picker) {
    TConnectionForm* dialog = NextOnTile(picker, ccSQLITE);
    // A failed assertion here leaves only the lambda, not the test, so the handle is checked again
    // after the call.
    ASSERT_NE(dialog, nullptr);
    TypeIntoDialog(*dialog, {.Name = u"Orders"_s, .File = file});
    EXPECT_TRUE(SaveDialog(*dialog));
  });
  const TDeverirHandle orders = host.NewConnection(nullptr, FConnections.Project(), 0);
  ASSERT_NE(orders, 0u);
  EXPECT_EQ(Engine::ObjectNameOf(orders), u"Orders"_s);

  // Edit: the dialog in its own window, on the saved connection.
  OnModalDialog<TConnectionForm>([&](TConnectionForm& dialog) {
    ASSERT_EQ(ReadyConnectionDialog(&dialog), &dialog);
    EXPECT_EQ(dialog.Mode(), cfEditConnection);
    EXPECT_EQ(dialog.findChild<QLineEdit*>(u"edDatabaseFileName"_s)->text(), file);
    TypeIntoDialog(dialog, {.Name = u"Orders 2024"_s});
    EXPECT_TRUE(SaveDialog(dialog));
  });
  EXPECT_TRUE(host.EditConnection(nullptr, orders));
  // The handle from the first save now gives the new name: editing changes the saved connection in
  // place.
  EXPECT_EQ(Engine::ObjectNameOf(orders), u"Orders 2024"_s);

  // Duplicate, then Cancel: nothing is saved.
  const size_t before = ListOf(FConnections.Project(), Engine::ProjectProp::Children).size();
  OnModalDialog<TConnectionForm>([&](TConnectionForm& dialog) {
    ASSERT_EQ(ReadyConnectionDialog(&dialog), &dialog);
    EXPECT_EQ(dialog.Mode(), cfDuplicateConnection);
    dialog.findChild<QPushButton*>(u"btCancel"_s)->click();
  });
  // A cancelled duplicate returns handle 0, and the project's count of children stays as it was.
  EXPECT_EQ(host.DuplicateConnection(nullptr, orders, 0), 0u);
  EXPECT_EQ(ListOf(FConnections.Project(), Engine::ProjectProp::Children).size(), before);
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

} // namespace
