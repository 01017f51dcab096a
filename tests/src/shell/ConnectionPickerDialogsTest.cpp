// The small connection dialogs: the existing-connection picker, the attach-database dialog, the
// SQL Server host picker and the manage-connections window's host in the program.
#include "shell/AttachDatabaseForm.h"
#include "shell/CheckableConnectionsModel.h"
#include "shell/ListConnectionsForm.h"
#include "shell/NewConnectionPicker.h"
#include "shell/ProgramManageConnectionsHost.h"
#include "shell/SqlServerHostPicker.h"

#include "core/MessageBoxes.h"
#include "model/CMProjectObjectTypeRows.h"
#include "model/CMServer.h"
#include "model/CMServerObjectTypeRows.h"

#include "libs/engine/SavedConnections.h"
#include "support/FacadeContext.h"
#include "support/FakeConnectionEditor.h"
#include "support/QtPrinters.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class ConnectionPickerDialogsTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterProjectObjectTypeRows();
    RegisterServerObjectTypeRows();
    SetMessagePresenter([this](const QString& message, int) { FBoxes.append(message); });
  }
  void TearDown() override
  {
    SetMessagePresenter({});
    UnregisterServerObjectTypeRows();
    UnregisterProjectObjectTypeRows();
  }

  TFacadeContext FFacade;
  SavedConnections FConnections;
  QStringList FBoxes;
};

TEST_F(ConnectionPickerDialogsTest, TheExistingConnectionPickerListsOnlyTheKindAndEnablesOKOnAConnection)
{
  TChartsListConnectionsForm empty;
  empty.PrepareShow(FConnections.Project(), ccPGSQL, 0);
  EXPECT_FALSE(empty.laEmpty->isHidden());
  EXPECT_EQ(empty.laEmpty->text(), u"No Connections Available"_s);
  EXPECT_FALSE(empty.btOK->isEnabled());

  const TDeverirHandle warehouse =
    FConnections.Add(Engine::TServerKind::PostgreSql, u"warehouse"_s, {.Host = u"db"_s, .Port = 5432});
  FConnections.Add(Engine::TServerKind::MySql, u"shop"_s, {.Host = u"db"_s, .Port = 3306});
  FConnections.Add(Engine::TServerKind::PostgreSql, u"archive"_s, {.Host = u"db"_s, .Port = 5433});
  TChartsListConnectionsForm form;
  QAbstractItemModelTester tester(form.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  form.PrepareShow(FConnections.Project(), ccPGSQL, 0);
  EXPECT_EQ(form.windowTitle(), u"Import Connection Settings from Project"_s);
  EXPECT_TRUE(form.laEmpty->isHidden());
  const auto shown = [&form] { return form.vtConnections->model()->rowCount(form.vtConnections->rootIndex()); };
  ASSERT_EQ(shown(), 2);
  EXPECT_EQ(form.ObtainSelectedConnection(), 0u);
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
  form.ChooseFile(u"/data/sales.sqlite"_s);
  EXPECT_EQ(form.edDatabaseName->text(), u"sales"_s);
  EXPECT_FALSE(form.edPassword->isEnabled());
  form.ckEncrypted->setChecked(true);
  EXPECT_TRUE(form.edPassword->isEnabled());
  form.ckEncrypted->setChecked(false);
  EXPECT_FALSE(form.edPassword->isEnabled());

  const TDeverirHandle local = FConnections.Add(Engine::TServerKind::Sqlite, u"local"_s, {.Database = u"/tmp/x.db"_s});
  auto* server = dynamic_cast<TCMServer*>(ObtainCMBase(local, true));
  ASSERT_TRUE(server);
  {
    const TCMReadAccess access(*server);
    server->fetchProperties();
  }
  form.SetCMServer(server);
  form.PrepareShow();
  EXPECT_EQ(form.windowTitle(), u"local - Attach Database"_s);
  form.OK();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.IsAttaching());
}

TEST_F(ConnectionPickerDialogsTest, TheSqlServerHostSearchSaysItIsNotAvailable)
{
  EXPECT_EQ(PickSqlServerHost(nullptr), QString());
  ASSERT_EQ(FBoxes.size(), 1);
  EXPECT_TRUE(FBoxes.front().contains(u"not available"_s));
}

TEST_F(ConnectionPickerDialogsTest, TheManageWindowsHostShowsErrorsInTheProgramsBox)
{
  TFakeEditorFactory editors;
  TProgramManageConnectionsHost host(editors);
  host.ShowError(nullptr, u"It did not work."_s);
  EXPECT_EQ(FBoxes, QStringList{u"It did not work."_s});
  // A connection the store does not know opens no dialog.
  EXPECT_FALSE(host.EditConnection(nullptr, 999999));
  EXPECT_EQ(editors.Made, 0);
}

} // namespace
