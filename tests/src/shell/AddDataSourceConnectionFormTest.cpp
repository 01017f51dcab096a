// The add-data-source wizard over the sample workspace: a new PostgreSQL connection made in the
// embedded connection dialog becomes a new data source, saved connections are linked, nothing
// ticked is refused, a data source's own connections show checked and locked, file and ODBC
// sources answer "not available", a CSV file imported through the import wizard into the data
// folder becomes a data source, a data source's own connection is edited on the connection page,
// and the wizard is drawn in both themes.
#include "shell/AddDataSourceConnectionForm.h"

#include "shell/CheckableConnectionsModel.h"
#include "shell/ConnectionDialogs.h"
#include "shell/ConnectionEditorHost.h"

#include "controls/ControlFrame.h"
#include "datasource/ChartsDataSourceDesign.h"
#include "datasource/JoinDiagramView.h"
#include "theme/NotificationBar.h"
#include "theme/ThemePalette.h"

#include "core/DeverirThreadCenter.h"
#include "core/MessageBoxes.h"
#include "engine/CCDeverir.h"
#include "model/CMChartsObjectTypeRows.h"
#include "model/CMProjectObjectTypeRows.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/ConnectionKinds.h"
#include "import/ImportOdbcSourceDialog.h"
#include "forms/WDialogForm.h"
#include "import/ImportTablePicker.h"
#include "import/ImportWizardFrame.h"
#include "model/CMChartsFileServer.h"
#include "model/CONotificationCenter.h"
#include "services/EngineFormServices.h"
#include "services/EngineImportForm.h"
#include "store/EngineDataFiles.h"

#include "libs/engine/SavedConnections.h"
#include "src/platform/ScopedEnvironment.h"
#include "support/ConnectionDialogDriver.h"
#include "support/ContrastShots.h"
#include "support/FacadeContext.h"
#include "support/FakeConnectionEditor.h"
#include "support/ImageCollectionsInUse.h"
#include "support/ModalDialogs.h"
#include "support/QtPrinters.h"
#include "support/RecordingDesignerHost.h"
#include "support/SampleWorkspace.h"
#include "support/SmallScreen.h"
#include "support/TestServers.h"
#include "support/ThemePictures.h"
#include "support/Waiting.h"

#include <QAbstractItemModelTester>
#include <QCloseEvent>
#include <QTreeWidgetItemIterator>
#include <QToolTip>
#include <QScrollArea>
#include <QHelpEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QSqlDatabase>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <QTreeView>
#include <QTreeWidget>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int WaitMs = 20000;

class AddDataSourceConnectionFormTest : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    RegisterProjectObjectTypeRows();
    RegisterServerObjectTypeRows();
    // A file imported into the workspace is its file connection.
    RegisterChartsObjectTypeRows();
    DeverirThreadCenter = FThreads.get();
    SetMessagePresenter([this](const QString& message, int) { FBoxes.append(message); });
    FService = CCDeverir->createFormService(FormTypeChartsWorkspace);
    CCDeverir->designFormPrepareExternalFileSource(FService, SamplePath(), 0);
    CCDeverir->openFormService(FService);
    ASSERT_TRUE(CCDeverir->designFormFetch(FService));
  }
  void TearDown() override
  {
    FForm.reset();
    FThreads->WaitThreadsTerminate();
    CCDeverir->deleteFormService(FService);
    SetMessagePresenter({});
    DeverirThreadCenter = nullptr;
    UnregisterChartsObjectTypeRows();
    UnregisterServerObjectTypeRows();
    UnregisterProjectObjectTypeRows();
  }

  TChartsAddDataSourceConnectionForm& Open(TDeverirHandle dataSource = 0, const QList<TDeverirHandle>& checked = {},
                                           QWidget* owner = nullptr)
  {
    FForm = std::make_unique<TChartsAddDataSourceConnectionForm>(*FFactory, owner);
    FTester = std::make_unique<QAbstractItemModelTester>(FForm->LinkServersModel(),
                                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    FForm->PrepareShow(FService, 0, dataSource, 0, checked, FConnections.Project());
    EXPECT_TRUE(WaitIdle());
    return *FForm;
  }

  // The wizard for a new data source, the name typed for it.
  TChartsAddDataSourceConnectionForm& OpenNew(const QString& name, QWidget* owner = nullptr)
  {
    TChartsAddDataSourceConnectionForm& form = Open(0, {}, owner);
    form.edDataSourceName->setText(name);
    return form;
  }

  bool WaitIdle()
  {
    return QTest::qWaitFor([this] { return !FForm->IsBusy(); }, WaitMs);
  }

  // Database, the kind and provider, Next, and the wait for the connection page.
  void NextOnKind(TCCConnType type, int32_t provider = 0)
  {
    FForm->SelectCategory(TChartsAddDataSourceConnectionForm::ctDatabase);
    ASSERT_TRUE(FForm->SelectServerType(type, provider));
    FForm->Next();
    ASSERT_TRUE(WaitIdle());
  }

  int32_t DataSourceCount() { return CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(FService, false); }
  TDeverirHandle LastDataSource()
  {
    return CCDeverir->chartsWorkspaceFormObtainDataSource(FService, DataSourceCount() - 1, false);
  }
  QString SourceServerName(TDeverirHandle source, int index)
  {
    const TDeverirHandle server = CCDeverir->chartsWorkspaceFormObtainSourceServer(FService, source, index);
    return Engine::ObjectNameOf(server);
  }

  // Goes on with Next from the Import File category to the import wizard, once the wizard lists
  // its one file and is idle.
  // Import File, CSV, and the file dialog answered with csv.
  static void ChooseCsvFile(TChartsAddDataSourceConnectionForm& form, const QString& csv)
  {
    form.SelectCategory(TChartsAddDataSourceConnectionForm::ctImportFile);
    form.vtImportFile->setCurrentRow(ImportTypeCSV);
    OnModalDialog<QFileDialog>([&csv](QFileDialog& dialog) {
      auto* name = dialog.findChild<QLineEdit*>(u"fileNameEdit"_s);
      ASSERT_NE(name, nullptr);
      name->setText(csv);
      ASSERT_EQ(dialog.selectedFiles(), QStringList{csv});
      static_cast<QDialog&>(dialog).done(QDialog::Accepted);
    });
  }

  void NextToImportWizard(TChartsAddDataSourceConnectionForm& form, TImportWizardFrame*& wizard)
  {
    form.Next();
    ASSERT_TRUE(ServeMainThreadUntil([&] {
      wizard = form.findChild<TImportWizardFrame*>();
      return wizard && wizard->vtSourceFile->topLevelItemCount() == 1 && wizard->CheckCanClose();
    })) << FBoxes.join(u'\n').toStdString() << (wizard ? wizard->vtSourceFile->topLevelItemCount() : -1)
        << (form.IsBusy() ? " busy" : " idle");
  }  // Shows the wizard and waits until the window system has it on the screen.
  static void ShowExposed(QWidget& form)
  {
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  }
  // The CSV file chosen on the first page, then Next to the import wizard it opens.
  void ImportWizardOfCsv(TChartsAddDataSourceConnectionForm& form, const QString& csv, TImportWizardFrame*& wizard)
  {
    ChooseCsvFile(form, csv);
    ASSERT_NO_FATAL_FAILURE(NextToImportWizard(form, wizard));
  }
  // Once idle, the wizard closed with OK and the workspace holds one data source more than the
  // count before: the new one (source), named name, its first connection named connection.
  void ExpectAddedDataSource(const TChartsAddDataSourceConnectionForm& form, int32_t before, const QString& name,
                             const QString& connection, TDeverirHandle& source)
  {
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_EQ(DataSourceCount(), before + 1);
    source = LastDataSource();
    EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainDataSourceName(FService, source), name);
    EXPECT_EQ(SourceServerName(source, 0), connection);
  }


  // The import wizard's notification center while it lives; at its end the form goes with its
  // workers, before anything the test made earlier (such as the form's owner).
  class TImports {
  public:
    explicit TImports(AddDataSourceConnectionFormTest& test) : FTest(test), FCenter(test.FFacade.Handle())
    {
      CONotificationCenter = &FCenter;
    }
    TImports(const TImports&) = delete;
    TImports& operator=(const TImports&) = delete;
    ~TImports()
    {
      FTest.FForm.reset();
      FTest.FThreads->WaitThreadsTerminate();
      CONotificationCenter = nullptr;
    }

  private:
    AddDataSourceConnectionFormTest& FTest;
    TCONotificationCenter FCenter;
  };

  // The folder's "data" made the engine's data folder for the rest of the test, and the file csv of
  // the folder written with content.
  void PrepareCsvFile(const QTemporaryDir& folder, const QString& csv, const QByteArray& content)
  {
    ASSERT_TRUE(folder.isValid());
    FEnvironment.Set("XDG_DATA_HOME", QFile::encodeName(folder.filePath(u"data"_s)));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  // Next from the wizard's file step to the settings step, once the step is idle and ready.
  void NextToSettingsStep(TImportWizardFrame* wizard, const std::function<bool()>& ready = {})
  {
    wizard->btNext->click();
    ASSERT_TRUE(ServeMainThreadUntil([&] {
      return wizard->CurrentStep() == TImportWizardFrame::isDataMapping && wizard->CheckCanClose() &&
             (!ready || ready());
    }))
      << FBoxes.join(u'\n').toStdString();
  }

  // ">>" to the wizard's last step, once it is done with it.
  // The spies go with the step they wait for: a later report of the wizard finds no listener left
  // that writes into a step already returned.
  static void ToTheLastStep(TImportWizardFrame* wizard)
  {
    QSignalSpy finished(wizard, &TImportWizardFrame::WorkFinished);
    wizard->btLast->click();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return !finished.isEmpty(); }));
  }

  // OK on the last step runs the import, which succeeds.
  static void RunTheImport(TImportWizardFrame* wizard)
  {
    QSignalSpy completed(wizard, &TImportWizardFrame::ImportCompleted);
    wizard->btOK->click();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return !completed.isEmpty(); }));
    ASSERT_TRUE(completed.first().first().toBool());
  }

  // The engine's folder of imported files' databases.
  static QString ImportedFilesFolder() { return Engine::EngineDataFolder() + u"/Imported Files"_s; }

  TScopedEnvironment FEnvironment;
  TFacadeContext FFacade;
  SavedConnections FConnections;
  std::unique_ptr<TDeverirThreadCenter> FThreads = std::make_unique<TDeverirThreadCenter>();
  TFakeEditorFactory FEditors;
  TConnectionEditorFactory* FFactory = &FEditors;
  TDeverirHandle FService = 0;
  QStringList FBoxes;
  std::unique_ptr<TChartsAddDataSourceConnectionForm> FForm;
  std::unique_ptr<QAbstractItemModelTester> FTester;
};

TEST_F(AddDataSourceConnectionFormTest, ANewPostgreSqlConnectionBecomesANewDataSourceOfTheWorkspace)
{
  const int32_t before = DataSourceCount();
  TChartsAddDataSourceConnectionForm& form = Open();
  EXPECT_FALSE(form.edDataSourceName->text().isEmpty()) << "the workspace proposes a free name";
  form.edDataSourceName->setText(u"Warehouse orders"_s);
  NextOnKind(ccPGSQL);

  // Nothing saved to link: only a new connection, with the dialog's own buttons.
  EXPECT_FALSE(form.rbLinkServer->isEnabled());
  EXPECT_TRUE(form.rbNewServer->isChecked());
  EXPECT_FALSE(form.plBottom->isVisibleTo(&form));
  ASSERT_TRUE(FEditors.Last);
  EXPECT_EQ(FEditors.Last->Setup.ConnType, ccPGSQL);
  EXPECT_NE(FEditors.Last->Setup.Object, 0u);
  EXPECT_TRUE(FEditors.Last->Setup.ShowBack);
  EXPECT_TRUE(form.windowTitle().endsWith(u"(PostgreSQL)"_s)) << form.windowTitle().toStdString();

  FEditors.Last->Save(u"warehouse"_s, u"127.0.0.1"_s, 5432);
  TDeverirHandle source = 0;
  ASSERT_NO_FATAL_FAILURE(ExpectAddedDataSource(form, before, u"Warehouse orders"_s, u"warehouse"_s, source));
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

TEST_F(AddDataSourceConnectionFormTest, SavedConnectionsOfTheKindAreLinkedAndNothingTickedIsRefused)
{
  const TDeverirHandle warehouse =
    FConnections.Add(Engine::TServerKind::PostgreSql, u"warehouse"_s, {.Host = u"127.0.0.1"_s, .Port = 5432});
  FConnections.Add(Engine::TServerKind::MySql, u"shop"_s, {.Host = u"127.0.0.1"_s, .Port = 3306});
  const int32_t before = DataSourceCount();
  TChartsAddDataSourceConnectionForm& form = Open();
  NextOnKind(ccPGSQL);

  ASSERT_TRUE(form.rbLinkServer->isChecked());
  EXPECT_TRUE(form.btOK->isVisibleTo(&form));
  // Only connections of the kind are offered.
  const QModelIndex project = form.LinkServersModel()->ProjectRow();
  ASSERT_EQ(form.LinkServersModel()->rowCount(project), 1);
  EXPECT_EQ(form.LinkServersModel()->index(0, 0, project).data().toString(), u"warehouse"_s);
  // The first connection is selected, and the information beside the list follows the selection.
  EXPECT_EQ(form.vtLinkServers->currentIndex().data().toString(), u"warehouse"_s);
  EXPECT_EQ(form.InformationValue(u"Connection Name"_s), u"warehouse"_s);
  EXPECT_EQ(form.InformationValue(u"Port"_s), u"5432"_s);
  form.vtLinkServers->setCurrentIndex({});
  EXPECT_EQ(form.InformationValue(u"Connection Name"_s), u"--"_s);
  form.vtLinkServers->setCurrentIndex(form.vtLinkServers->model()->index(0, 0, form.vtLinkServers->rootIndex()));
  EXPECT_EQ(form.InformationValue(u"Host"_s), u"127.0.0.1"_s);

  form.OK();
  EXPECT_EQ(FBoxes, QStringList{u"Select at least one connection."_s});
  EXPECT_NE(form.result(), QDialog::Accepted);
  EXPECT_EQ(DataSourceCount(), before);

  // The new connection may start from the saved one's settings.
  form.rbNewServer->click();
  EXPECT_TRUE(form.plImportServer->isVisibleTo(&form));
  ASSERT_TRUE(FEditors.Last);
  EXPECT_TRUE(FEditors.Last->Setup.ShowLoadSettings);
  form.LoadSettingsFrom(warehouse);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(FEditors.Last->Reprepares, 1);
  EXPECT_EQ(Engine::ObjectNameOf(FEditors.Last->Setup.Object), u"warehouse"_s);

  form.rbLinkServer->click();
  form.LinkServersModel()->SetChecked(warehouse, true);
  form.OK();
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  ASSERT_EQ(DataSourceCount(), before + 1);
  EXPECT_EQ(SourceServerName(LastDataSource(), 0), u"warehouse"_s);
  // The connection prepared for the dialog went with the wizard.
  ASSERT_FALSE(FEditors.Setups.empty());
  EXPECT_EQ(Engine::ObjectTypeOf(FEditors.Setups.back().Object), 0);
}

// The information beside the linking tree reads as each kind keeps its settings: a file database
// has no host, port or user, only MySQL and MariaDB name an encoding, and a local connection has no
// cloud UUID row.
TEST_F(AddDataSourceConnectionFormTest, TheInformationBesideTheLinkingTreeShowsWhatEachKindKeeps)
{
  FConnections.Add(Engine::TServerKind::Sqlite, u"local file"_s, {.Database = u"/tmp/x.db"_s});
  FConnections.Add(Engine::TServerKind::PostgreSql, u"warehouse"_s,
                   {.Host = u"db.example.com"_s, .Port = 0, .User = u"user"_s});
  FConnections.Add(Engine::TServerKind::MySql, u"shop"_s, {.Host = u"127.0.0.1"_s, .Port = 3306, .User = u"user"_s});
  const struct {
    TCCConnType Type;
    QString Name, Host, Port, User;
    bool EncodingShown;
  } kinds[] = {{ccSQLITE, u"local file"_s, u"--"_s, u"--"_s, u"--"_s, false},
               {ccPGSQL, u"warehouse"_s, u"db.example.com"_s, u"0"_s, u"user"_s, false},
               {ccMYSQL, u"shop"_s, u"127.0.0.1"_s, u"3306"_s, u"user"_s, true}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.Name.toStdString());
    TChartsAddDataSourceConnectionForm& form = Open();
    NextOnKind(kind.Type);
    ASSERT_EQ(form.vtLinkServers->currentIndex().data().toString(), kind.Name);
    EXPECT_EQ(form.VisibleInformationTitle(), u"Connection Information"_s);
    EXPECT_EQ(form.InformationValue(u"Connection Name"_s), kind.Name);
    EXPECT_EQ(form.InformationValue(u"Host"_s), kind.Host);
    EXPECT_EQ(form.InformationValue(u"Port"_s), kind.Port);
    EXPECT_EQ(form.InformationValue(u"User Name"_s), kind.User);
    const QString encoding = form.InformationValue(u"Encoding"_s);
    EXPECT_FALSE(encoding.isEmpty());
    EXPECT_EQ(encoding != u"--"_s, kind.EncodingShown) << encoding.toStdString();
    EXPECT_TRUE(form.InformationValue(u"Data Source"_s).isEmpty());
    EXPECT_TRUE(form.InformationValue(u"Cloud Object UUID"_s).isEmpty());
    EXPECT_TRUE(form.InformationValue(u"Project Name"_s).isEmpty()) << "the project panel shows too";
  }
}

TEST_F(AddDataSourceConnectionFormTest, ADataSourceShowsItsOwnConnectionsLockedAndAddsOnlyNewOnes)
{
  const TDeverirHandle sample = CCDeverir->chartsWorkspaceFormObtainDataSource(FService, 0, false);
  const TDeverirHandle own = CCDeverir->chartsWorkspaceFormObtainSourceServer(FService, sample, 0);
  ASSERT_NE(own, 0u);
  TChartsAddDataSourceConnectionForm& form = Open(sample, {own});
  EXPECT_FALSE(form.edDataSourceName->isVisibleTo(&form)) << "a data source keeps its name";
  EXPECT_TRUE(form.windowTitle().startsWith(u"Add Connection"_s));
  EXPECT_FALSE(form.vtType->item(TChartsAddDataSourceConnectionForm::ctUsedServers)->isHidden());
  form.SelectCategory(TChartsAddDataSourceConnectionForm::ctUsedServers);
  // The workspace's MongoDB connection, used by another data source, is offered as well.
  ASSERT_EQ(form.vtUsedServers->topLevelItemCount(), 2);
  QTreeWidgetItem* row = form.vtUsedServers->topLevelItem(
    form.vtUsedServers->topLevelItem(0)->checkState(0) == Qt::Checked ? 0 : 1);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->checkState(0), Qt::Checked);
  EXPECT_FALSE(row->flags().testFlag(Qt::ItemIsEnabled));
  EXPECT_TRUE(form.btOK->isVisibleTo(&form));
  EXPECT_FALSE(form.btNext->isVisibleTo(&form));
  // Its own connection alone is nothing new to add.
  form.OK();
  EXPECT_EQ(FBoxes.size(), 1);
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfSourceServers(FService, sample), 1u);
}

TEST_F(AddDataSourceConnectionFormTest, WrongChoicesKeepTheFirstPage)
{
  TChartsAddDataSourceConnectionForm& form = Open();
  // The file formats the core library imports, in its order, Text chosen.
  QStringList formats;
  for (int i = 0; i < form.vtImportFile->count(); ++i)
    formats.append(form.vtImportFile->item(i)->text());
  EXPECT_EQ(formats, (QStringList{u"DBase file"_s, u"Text file"_s, u"CSV file"_s, u"Excel file"_s, u"XML file"_s,
                                  u"JSON file"_s, u"MS Access database"_s, u"ODBC"_s, u"Paradox file"_s,
                                  u"Parquet file"_s}));
  ASSERT_NE(form.vtImportFile->currentItem(), nullptr);
  EXPECT_EQ(form.vtImportFile->currentItem()->text(), u"Text file"_s);
  struct TCase {
    const char* Name;
    std::function<void()> Act;
    QString Box;
  };
  const QString taken = CCDeverir->chartsWorkspaceFormObtainDataSourceName(
    FService, CCDeverir->chartsWorkspaceFormObtainDataSource(FService, 0, false));
  const std::vector<TCase> cases = {
    {"ODBC, its source dialog cancelled",
     [&] {
       form.SelectCategory(TChartsAddDataSourceConnectionForm::ctImportFile);
       form.vtImportFile->setCurrentRow(ImportTypeODBC);
       OnModalDialog<TImportOdbcSourceDialog>([](TImportOdbcSourceDialog& dialog) { dialog.reject(); });
       form.Next();
     },
     QString()},
    {"a file kind without a reader",
     [&] {
       form.SelectCategory(TChartsAddDataSourceConnectionForm::ctImportFile);
       form.vtImportFile->setCurrentRow(ImportTypeParquet);
       form.Next();
     },
     u"Importing Parquet files is not available: no reader of them is installed."_s},
    {"taken name",
     [&] {
       form.edDataSourceName->setText(taken);
       form.SelectCategory(TChartsAddDataSourceConnectionForm::ctDatabase);
       form.SelectServerType(ccPGSQL, 0);
       form.Next();
     },
     QString()},
  };
  for (const TCase& item : cases) {
    SCOPED_TRACE(item.Name);
    FBoxes.clear();
    item.Act();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(form.plMain->currentWidget(), form.plClient);
    EXPECT_EQ(FBoxes, item.Box.isEmpty() ? QStringList() : QStringList{item.Box});
    EXPECT_EQ(FEditors.Made, 0);
  }
  // Dameng is never offered at the top level.
  for (int row = 0; row < form.vtServerTypes->topLevelItemCount(); ++row)
    EXPECT_NE(form.vtServerTypes->topLevelItem(row)->text(0), u"Dameng"_s);
}

// A CSV file imported into the data folder becomes a new data source of the typed name, or joins
// the data source the form was opened for; its connection is listed with the CSV file's icon.
TEST_F(AddDataSourceConnectionFormTest, ACsvFileImportedIntoTheDataFolderBecomesOrJoinsADataSource)
{
  const TImageCollectionsInUse images;
  const TImports imports(*this);
  for (const bool intoExisting : {false, true}) {
    SCOPED_TRACE(intoExisting ? "into the data source it was opened for" : "into a new data source");
    QTemporaryDir folder;
    const QString csv = folder.filePath(u"visits.csv"_s);
    ASSERT_NO_FATAL_FAILURE(PrepareCsvFile(folder, csv, "day,visits\n2024-01-01,12\n2024-01-02,30\n"));
    FBoxes.clear();
    const int32_t before = DataSourceCount();
    const TDeverirHandle existing =
      intoExisting ? CCDeverir->chartsWorkspaceFormObtainDataSource(FService, 0, false) : 0;
    const QString existingName = CCDeverir->chartsWorkspaceFormObtainDataSourceName(FService, existing);
    TChartsAddDataSourceConnectionForm& form = Open(existing);
    if (!intoExisting)
      form.edDataSourceName->setText(u"Visits"_s);
    QSignalSpy added(&form, &TChartsAddDataSourceConnectionForm::DataSourceAdded);
    TImportWizardFrame* wizard = nullptr;
    ASSERT_NO_FATAL_FAILURE(ImportWizardOfCsv(form, csv, wizard));
    EXPECT_EQ(form.plMain->currentWidget(), wizard);
    EXPECT_FALSE(form.btNext->isVisibleTo(&form));

    ASSERT_NO_FATAL_FAILURE(ToTheLastStep(wizard));
    ASSERT_EQ(wizard->CurrentStep(), TImportWizardFrame::isPreview);
    ASSERT_NO_FATAL_FAILURE(RunTheImport(wizard));
    wizard->btOK->click();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return added.count() == 1; })) << FBoxes.join(u'\n').toStdString();

    EXPECT_EQ(FBoxes, QStringList());
    const TDeverirHandle source = added.at(0).at(0).value<TDeverirHandle>();
    EXPECT_EQ(DataSourceCount(), intoExisting ? before : before + 1);
    if (intoExisting)
      EXPECT_EQ(source, existing);
    EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainDataSourceName(FService, source),
              intoExisting ? existingName : u"Visits"_s);
    const QDir imported(ImportedFilesFolder());
    const QStringList files = imported.entryList({u"*.sqlite"_s});
    ASSERT_EQ(files.size(), 1);
    Engine::TConnectionSettings target = Engine::SqliteConnection(imported.filePath(files.first()));
    target.Database = imported.filePath(files.first());
    EXPECT_EQ(DirectRows(u"imported-file-read"_s, target, u"SELECT day, visits FROM visits ORDER BY day"_s),
              (QStringList{u"2024-01-01|12"_s, u"2024-01-02|30"_s}));
    QSqlDatabase::removeDatabase(u"imported-file-read"_s);
    // The connection is named after the file, numbered when the workspace has one of that name,
    // in the workspace and in the wizard's list of the connections its data sources use.
    const QString connection = intoExisting ? u"visits.csv (2)"_s : u"visits.csv"_s;
    const int32_t servers = int32_t(CCDeverir->chartsWorkspaceFormObtainNumberOfSourceServers(FService, source));
    ASSERT_GT(servers, 0);
    EXPECT_EQ(SourceServerName(source, servers - 1), connection);
    FForm.reset();
    TChartsAddDataSourceConnectionForm& again = Open();
    again.SelectCategory(TChartsAddDataSourceConnectionForm::ctUsedServers);
    QStringList listed;
    for (int row = 0; row < again.vtUsedServers->topLevelItemCount(); ++row)
      listed << again.vtUsedServers->topLevelItem(row)->text(0);
    EXPECT_TRUE(listed.contains(connection)) << listed.join(u", "_s).toStdString();
    FForm.reset();
    // In either theme the row shows the icon of a CSV file, not the one of a SQLite connection.
    const auto icons = DrawInBothThemes([&](bool) {
      TChartsAddDataSourceConnectionForm& shown = Open();
      shown.SelectCategory(TChartsAddDataSourceConnectionForm::ctUsedServers);
      const QList<QTreeWidgetItem*> rows = shown.vtUsedServers->findItems(connection, Qt::MatchExactly);
      const QImage icon = rows.size() == 1 ? rows.first()->icon(0).pixmap(16, 16).toImage() : QImage();
      FForm.reset();
      return icon;
    });
    for (const bool dark : {false, true}) {
      SCOPED_TRACE(dark ? "dark" : "light");
      const auto picture = [dark](int image) {
        return ImageCollection16x16->Icon(image, dark).pixmap(16, 16).toImage();
      };
      ASSERT_FALSE(icons[dark].isNull());
      EXPECT_EQ(icons[dark], picture(GetFileTypeImageIndex(ImportTypeCSV)));
      EXPECT_NE(icons[dark], picture(GetServerImageIndex(ccSQLITE, 0, true)));
    }
  }
}

// The settings step of a CSV file's import shows the field delimiter the file is read with: the
// one its lines use, a comma when they use none.
TEST_F(AddDataSourceConnectionFormTest, TheFieldDelimiterBoxShowsTheDelimiterTheFileIsReadWith)
{
  const TImports imports(*this);
  QTemporaryDir folder;
  struct TCase {
    const char* Name;
    QByteArray Content;
    QString Delimiter;
    int Fields;
  };
  const TCase cases[] = {{"comma", "day,visits\n2024-01-01,12\n2024-01-02,30\n", u","_s, 2},
                         {"semicolon", "day;visits\n2024-01-01;12\n2024-01-02;30\n", u";"_s, 2},
                         {"tab", "day\tvisits\n2024-01-01\t12\n2024-01-02\t30\n", u"\t"_s, 2},
                         {"one column", "day\n2024-01-01\n2024-01-02\n", u","_s, 1}};
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    const QString csv = folder.filePath(QString::fromLatin1(test.Name) + u".csv"_s);
    ASSERT_NO_FATAL_FAILURE(PrepareCsvFile(folder, csv, test.Content));
    TChartsAddDataSourceConnectionForm& form = Open();
    TImportWizardFrame* wizard = nullptr;
    ASSERT_NO_FATAL_FAILURE(ImportWizardOfCsv(form, csv, wizard));
    ASSERT_NO_FATAL_FAILURE(NextToSettingsStep(wizard));
    EXPECT_TRUE(wizard->edFieldDelimiter->isVisibleTo(wizard));
    EXPECT_EQ(wizard->edFieldDelimiter->text(), test.Delimiter);
    EXPECT_EQ(wizard->grFieldMapping->rowCount(), test.Fields);
    EXPECT_EQ(FBoxes, QStringList());
    FForm.reset();
  }
}

TEST_F(AddDataSourceConnectionFormTest, AnotherKindAfterTheConnectionPageDropsTheFirstDialogAndItsConnection)
{
  TChartsAddDataSourceConnectionForm& form = Open();
  NextOnKind(ccPGSQL);
  ASSERT_TRUE(FEditors.Last);
  const TDeverirHandle first = FEditors.Last->Setup.Object;
  form.btBack->click();
  EXPECT_EQ(form.plMain->currentWidget(), form.plClient);
  NextOnKind(ccMYSQL);
  EXPECT_EQ(FEditors.Made, 2);
  EXPECT_EQ(Engine::ObjectTypeOf(first), 0) << "the first prepared connection is dropped";
  EXPECT_EQ(FEditors.Last->Setup.ConnType, ccMYSQL);
  // Cancel in the dialog ends the wizard and drops its connection too.
  const TDeverirHandle second = FEditors.Last->Setup.Object;
  FEditors.Last->Cancel();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_EQ(Engine::ObjectTypeOf(second), 0);
}

// The real connection dialog embedded on the connection page: it starts from a saved
// connection's settings, and its OK makes the connection and the data source in one step.
TEST_F(AddDataSourceConnectionFormTest, TheRealDialogMakesTheConnectionOfANewDataSourceFromASavedOnesSettings)
{
  TConnectionDialogEditorFactory dialogs;
  // The wizard and its dialog's workers go before the center they post to.
  const TImports imports(*this);
  FFactory = &dialogs;
  QTemporaryDir folder;
  const QString path = folder.filePath(u"archive.db"_s);
  const TDeverirHandle archive = FConnections.Add(Engine::TServerKind::Sqlite, u"archive"_s, {.Database = path});
  const int32_t before = DataSourceCount();
  TChartsAddDataSourceConnectionForm& form = Open();
  QSignalSpy added(&form, &TChartsAddDataSourceConnectionForm::DataSourceAdded);
  form.edDataSourceName->setText(u"Archived orders"_s);
  NextOnKind(ccSQLITE);
  form.rbNewServer->click();
  TConnectionForm* dialog = ReadyConnectionDialog(form.plImportServer);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->isWindow());
  EXPECT_FALSE(form.plBottom->isVisibleTo(&form)) << "the dialog's own buttons act";
  for (const QString& button : {u"btBack"_s, u"btLoadSettings"_s})
    EXPECT_TRUE(dialog->findChild<QPushButton*>(button)->isVisibleTo(dialog)) << button.toStdString();

  form.LoadSettingsFrom(archive);
  ASSERT_TRUE(WaitIdle());
  dialog = ReadyConnectionDialog(form.plImportServer);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLineEdit*>(u"edDatabaseFileName"_s)->text(), path);
  TypeIntoDialog(*dialog, {.Name = u"orders archive"_s});
  ASSERT_TRUE(SaveDialog(*dialog)) << FBoxes.join(u'\n').toStdString();
  TDeverirHandle source = 0;
  ASSERT_NO_FATAL_FAILURE(ExpectAddedDataSource(form, before, u"Archived orders"_s, u"orders archive"_s, source));
  ASSERT_EQ(added.size(), 1);
  EXPECT_EQ(added.front().front().value<TDeverirHandle>(), source);
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

TEST_F(AddDataSourceConnectionFormTest, TheWizardIsDrawnInBothThemes)
{
  const QString folder = TestOutputFolder(u"connections"_s);
  const auto pictures = DrawInBothThemes([&](bool dark) {
    TChartsAddDataSourceConnectionForm& form = Open();
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QImage picture = form.grab().toImage();
    picture.save(folder + u"/wizard-%1.png"_s.arg(dark ? u"dark"_s : u"light"_s));
    // The first connection type row is selected and drawn.
    EXPECT_FALSE(form.vtServerTypes->visualItemRect(form.vtServerTypes->currentItem()).isEmpty());
    FForm.reset();
    return picture;
  });
  const QPoint corner(pictures[0].width() - 10, pictures[0].height() / 2);
  EXPECT_LT(pictures[1].pixelColor(corner).lightness(), 110);
  EXPECT_GT(pictures[0].pixelColor(corner).lightness(), 150);
}

// The line under the information panel's heading is drawn in the panels' separator colour of each
// theme, a grey set apart from the background in the dark one.
TEST_F(AddDataSourceConnectionFormTest, TheInformationHeadingsLineTakesEachThemesSeparatorColour)
{
  FConnections.Add(Engine::TServerKind::PostgreSql, u"warehouse"_s, {.Host = u"127.0.0.1"_s, .Port = 5432});
  DrawInBothThemes([&](bool dark) {
    SCOPED_TRACE(dark ? "dark" : "light");
    TChartsAddDataSourceConnectionForm& form = Open();
    NextOnKind(ccPGSQL);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    QLabel* heading = nullptr;
    for (QLabel* label : form.findChildren<QLabel*>())
      if (label->text() == u"Connection Information"_s && label->isVisibleTo(&form))
        heading = label;
    EXPECT_TRUE(heading);
    if (!heading)
      return QImage();
    const QImage picture = form.grab().toImage();
    // The first one-pixel line below the heading, in the heading's column.
    const QPoint from = heading->mapTo(&form, QPoint(heading->width() / 2, heading->height()));
    const QColor separator = ThemeQColor(TThemeColor::PanelSeparator);
    int line = -1;
    for (int y = from.y(); y < from.y() + 30 && line < 0; ++y)
      if (picture.pixelColor(from.x(), y) == separator)
        line = y;
    EXPECT_GE(line, 0) << "no line in " << separator.name().toStdString();
    if (dark)
      EXPECT_NE(picture.pixelColor(from.x(), line + 3), separator);
    FForm.reset();
    return picture;
  });
}

// On a screen of two device pixels per logical pixel each database kind's picture in the list of
// connection types, as each file type's beside it, is drawn with the screen's device pixels from
// the icon theme's drawing for its box, so its edges lie on the pixel grid; in both themes. A
// picture from the theme's larger drawing, shrunk to the box, blurs every edge.
TEST_F(AddDataSourceConnectionFormTest, TheConnectionKindsPicturesAreSharpAtTwiceTheDensity)
{
  if (qApp->devicePixelRatio() < 2)
    GTEST_SKIP() << "needs a screen of two device pixels per logical pixel (QT_SCALE_FACTOR=2)";
  const TImageCollectionsInUse images;
  // The box a view draws its rows' pictures in: its own icon size, else the style's small icon's.
  const auto IconBoxOf = [](const QAbstractItemView* view) {
    if (view->iconSize().isValid())
      return view->iconSize();
    const int side = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    return QSize(side, side);
  };
  const auto expectSharp = [](const QIcon& icon, QSize box, qreal ratio, const std::string& where) {
    const QPixmap shown = icon.pixmap(box, ratio);
    EXPECT_EQ(shown.size(), box * ratio) << where;
    EXPECT_LT(SoftEdgeShare(shown.toImage()), 0.05) << where;
  };
  DrawInBothThemes([&](bool dark) {
    TChartsAddDataSourceConnectionForm& form = Open();
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    const std::string theme = dark ? "dark: " : "light: ";
    QTreeWidget* kinds = form.vtServerTypes;
    int shown = 0;
    // The database kinds stand at the top; the cloud services' kinds under their vendors show a
    // rounded cloud whose curves are soft at any size.
    for (int row = 0; row < kinds->topLevelItemCount(); ++row)
      if (const QTreeWidgetItem* kind = kinds->topLevelItem(row); kind->childCount() == 0) {
        ++shown;
        expectSharp(kind->icon(0), IconBoxOf(kinds), kinds->devicePixelRatioF(), theme + kind->text(0).toStdString());
      }
    EXPECT_GT(shown, 0) << theme << "no database kind is listed";
    QListWidget* files = form.vtImportFile;
    for (int row = 0; row < files->count(); ++row)
      expectSharp(files->item(row)->icon(), IconBoxOf(files), files->devicePixelRatioF(),
                  theme + files->item(row)->text().toStdString());
    const QImage picture = kinds->grab().toImage();
    FForm.reset();
    return picture;
  });
}

// The list of categories on the first page reads as headings: each on a row 30 pixels high that
// holds its text whole. The category shown is marked in a colour, not in the greys of the dark
// list, and its text stands out from that mark by 4.5:1 in both themes, whether the focus is in the
// list or in the connection types beside it. Pictures in test-output/mends.
TEST_F(AddDataSourceConnectionFormTest, TheCategoryShownIsMarkedReadablyInBothThemes)
{
  TChartsAddDataSourceConnectionForm& form = Open();
  form.resize(form.GetScaledValue(900), form.GetScaledValue(600));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QListWidget* list = form.vtType;
  const QFontMetrics metrics(list->font());
  for (int row = 0; row < list->count(); ++row) {
    const QRect shown = list->visualItemRect(list->item(row));
    SCOPED_TRACE(list->item(row)->text().toStdString());
    EXPECT_EQ(shown.height(), form.GetScaledValue(30));
    EXPECT_GE(shown.height(), metrics.height());
    EXPECT_GE(shown.width(), metrics.horizontalAdvance(list->item(row)->text()));
  }
  // Chosen as a user does: another category, then the first again.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
  ASSERT_EQ(list->currentRow(), 0);
  for (QWidget* focused : {static_cast<QWidget*>(list), static_cast<QWidget*>(form.edServerTypesFilter)}) {
    const std::string where = focused == list ? "list focused" : "filter focused";
    const auto shots =
      ShootMend(&form, u"connection-categories-"_s + (focused == list ? u"focused"_s : u"unfocused"_s), [&](bool) {
        form.ApplyTheme();
        focused->setFocus();
        QCoreApplication::processEvents();
      });
    const QRect mark(list->viewport()->mapTo(&form, list->visualItemRect(list->item(0)).topLeft()),
                     list->visualItemRect(list->item(0)).size());
    for (const TMendShot& shot : shots) {
      SCOPED_TRACE(where + ", " + ShotName(shot));
      const QColor background = DominantColor(shot.Image, DeviceArea(shot.Image, mark));
      EXPECT_GT(background.hsvSaturation(), 60) << "the mark is the grey " << background.name().toStdString();
      EXPECT_GE(AreaContrast(shot.Image, mark), TextContrastMinimum);
    }
  }
}

// The database kind the user picks keeps its picture readable on the selection: the picture's
// strokes stand out from the selected row by 3:1, in both themes, at 1x and 2x. Pictures in
// test-output/mends.
TEST_F(AddDataSourceConnectionFormTest, ThePickedKindsPictureStandsOutFromTheSelectionInBothThemes)
{
  const TImageCollectionsInUse images;
  const QString folder = TestOutputFolder(u"mends"_s);
  // The dialog opens in the theme the program runs in, as a user opens it.
  DrawInBothThemes([&](bool dark) {
    TChartsAddDataSourceConnectionForm& form = Open();
    form.resize(form.GetScaledValue(900), form.GetScaledValue(600));
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    QTreeWidget* kinds = form.vtServerTypes;
    QTreeWidgetItem* kind = nullptr;
    for (int row = 0; row < kinds->topLevelItemCount() && !kind; ++row)
      if (kinds->topLevelItem(row)->childCount() == 0)
        kind = kinds->topLevelItem(row);
    if (!kind) {
      ADD_FAILURE() << "no database kind is listed";
      return QImage();
    }
    QTest::mouseClick(kinds->viewport(), Qt::LeftButton, {}, kinds->visualItemRect(kind).center());
    EXPECT_TRUE(kind->isSelected());
    const QRect row(kinds->viewport()->mapTo(&form, kinds->visualItemRect(kind).topLeft()),
                    kinds->visualItemRect(kind).size());
    const int side = kinds->iconSize().isValid()
                       ? kinds->iconSize().width()
                       : kinds->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, kinds);
    // The row's start up to its text: the picture on the selection.
    const TContrastPlace picture("picture of \"" + kind->text(0).toStdString() + '"',
                                 QRect(row.topLeft(), QSize(side + form.GetScaledValue(4), row.height())),
                                 MarkContrastMinimum, row);
    for (const qreal ratio : {1.0, 2.0}) {
      const QImage shot = GrabAtRatio(&form, ratio);
      shot.save(folder + u"/connection-kind-picked-"_s + (dark ? u"dark"_s : u"light"_s) +
                (ratio > 1 ? u"@2x.png"_s : u".png"_s));
      EXPECT_GE(PlaceContrast(shot, picture), MarkContrastMinimum)
        << (dark ? "dark " : "light ") << ratio << "x";
    }
    FForm.reset();
    return QImage();
  });
}

// On a screen of 800 x 500 logical pixels the wizard opens inside it, centred on its owner, on
// its first page, on the connection dialog it embeds (which keeps its own size and scrolls) and
// on a CSV file's settings step.
TEST_F(AddDataSourceConnectionFormTest, OpensWithinASmallScreenAtTwiceTheDensity)
{
  if (!OnSmallScreen())
    GTEST_SKIP() << "runs in the SmallScreenDialogs run, on a small screen at twice the density";
  TConnectionDialogEditorFactory dialogs;
  FFactory = &dialogs;
  TSmallScreenOwner owner;
  // The wizard goes before its owner, and its dialog's workers before the factory.
  const TImports imports(*this);
  {
    TChartsAddDataSourceConnectionForm& form = Open(0, {}, &owner);
    ExpectFitsTheSmallScreen(&form, "first page");
    NextOnKind(ccSQLITE);
    form.rbNewServer->click();
    ASSERT_NE(ReadyConnectionDialog(form.plImportServer), nullptr);
    ExpectFitsTheSmallScreen(&form, "connection dialog");
    FForm.reset();
    FThreads->WaitThreadsTerminate();
  }

  // A CSV file's settings step scrolls its content while the wizard's button row shows whole,
  // none of it clipped by the window or by anything around it.
  QTemporaryDir folder;
  const QString csv = folder.filePath(u"visits.csv"_s);
  ASSERT_NO_FATAL_FAILURE(PrepareCsvFile(folder, csv, "day,visits\n2024-01-01,12\n2024-01-02,30\n"));
  TChartsAddDataSourceConnectionForm& form = Open(0, {}, &owner);
  ASSERT_NO_FATAL_FAILURE(ShowExposed(form));
  TImportWizardFrame* wizard = nullptr;
  ASSERT_NO_FATAL_FAILURE(ImportWizardOfCsv(form, csv, wizard));
  ASSERT_NO_FATAL_FAILURE(NextToSettingsStep(wizard));
  QCoreApplication::sendPostedEvents();
  ExpectFitsTheSmallScreen(&form, "CSV settings");
  const QRect work = form.screen()->availableGeometry();
  for (const QPushButton* button :
       {wizard->btFirst, wizard->btPrev, wizard->btNext, wizard->btLast, wizard->btCancelClose}) {
    if (!button->isVisibleTo(&form))
      continue;
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << "shown whole";
    EXPECT_TRUE(work.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()))) << "on the screen";
  }
}

// On the small screen the connection dialog the wizard embeds for a new connection of each kind
// it offers keeps its Test Connection, OK and Cancel whole on the screen on each of its pages,
// whose controls scroll into view unsqueezed.
TEST_F(AddDataSourceConnectionFormTest, EveryKindsConnectionPagesFitASmallScreenAtTwiceTheDensity)
{
  if (!OnSmallScreen())
    GTEST_SKIP() << "runs in the SmallScreenDialogs run, on a small screen at twice the density";
  TConnectionDialogEditorFactory dialogs;
  FFactory = &dialogs;
  TSmallScreenOwner owner;
  const TImports imports(*this);
  QList<TCCConnType> checked;
  for (const TCCConnType kind :
       {ccMYSQL, ccMARIADB, ccPGSQL, ccSQLITE, ccORA, ccMSSQL, ccMONGODB, ccREDIS, ccODBC, ccSNOWFLAKE}) {
    const std::string name = "kind " + std::to_string(int(kind));
    SCOPED_TRACE(name);
    TChartsAddDataSourceConnectionForm& form = Open(0, {}, &owner);
    ASSERT_NO_FATAL_FAILURE(ShowExposed(form));
    form.SelectCategory(TChartsAddDataSourceConnectionForm::ctDatabase);
    if (!form.SelectServerType(kind, 0))
      continue;
    form.Next();
    ASSERT_TRUE(WaitIdle());
    form.rbNewServer->click();
    TConnectionForm* dialog = ReadyConnectionDialog(form.plImportServer);
    ASSERT_NE(dialog, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ExpectFitsTheSmallScreen(&form, name);
    QList<const QPushButton*> buttons;
    for (const QString& button : {u"btTestConnection"_s, u"btOK"_s, u"btCancel"_s})
      buttons << dialog->findChild<QPushButton*>(button);
    ASSERT_FALSE(buttons.contains(nullptr));
    ExpectEveryPageReachable(dialog->PageControl(), buttons, name);
    checked << kind;
    FForm.reset();
    FThreads->WaitThreadsTerminate();
  }
  EXPECT_TRUE(checked.contains(ccPGSQL) && checked.contains(ccMYSQL) && checked.contains(ccSQLITE))
    << checked.size() << " kinds offered";
}

// Every scroll area of the form that shows scrolls something, at the full height of the screen
// and at the lower heights a window manager's title bar or the user leaves: a vertical bar only
// over content taller than its room.
void ExpectNoEmptyScrollBar(QWidget* form, const std::string& step)
{
  const QRect work = form->screen()->availableGeometry();
  for (const int less : {0, 30, 60}) {
    form->setGeometry(work.adjusted(0, less, 0, 0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const QScrollArea* area : form->findChildren<QScrollArea*>()) {
      if (!area->isVisibleTo(form))
        continue;
      const QScrollBar* bar = area->verticalScrollBar();
      // A stack of pages shows one: its content is that page.
      const auto* stack = qobject_cast<const QStackedWidget*>(area->widget());
      const QWidget* content = stack ? stack->currentWidget() : area->widget();
      const int needs = content->minimumSizeHint().height();
      EXPECT_TRUE(!bar->isVisibleTo(form) || needs > area->maximumViewportSize().height())
        << step << " at " << work.height() - less << " pixels: a scroll bar beside "
        << area->objectName().toStdString() << " whose content needs " << needs << " of "
        << area->maximumViewportSize().height() << " pixels";
    }
  }
}

// On the small screen the import wizard, as large as the screen lets it be, shows no scroll bar
// with nothing to scroll on its mode and Importing steps, and the Importing step's outcome line
// shows whole.
TEST_F(AddDataSourceConnectionFormTest, TheImportStepsFitASmallScreenAtTwiceTheDensity)
{
  if (!OnSmallScreen())
    GTEST_SKIP() << "runs in the SmallScreenDialogs run, on a small screen at twice the density";
  const TImageCollectionsInUse images;
  TSmallScreenOwner owner;
  // The wizard goes before its owner.
  const TImports imports(*this);
  QTemporaryDir folder;
  const QString csv = folder.filePath(u"visits.csv"_s);
  ASSERT_NO_FATAL_FAILURE(PrepareCsvFile(folder, csv, "day,visits\n2024-01-01,12\n2024-01-02,30\n"));
  TChartsAddDataSourceConnectionForm& form = OpenNew(u"Visits"_s, &owner);
  ASSERT_NO_FATAL_FAILURE(ShowExposed(form));
  ExpectNoEmptyScrollBar(&form, "first page");
  TImportWizardFrame* wizard = nullptr;
  ASSERT_NO_FATAL_FAILURE(ImportWizardOfCsv(form, csv, wizard));
  ExpectNoEmptyScrollBar(&form, "file step");
  ASSERT_NO_FATAL_FAILURE(ToTheLastStep(wizard));
  ASSERT_EQ(wizard->CurrentStep(), TImportWizardFrame::isPreview);
  ExpectNoEmptyScrollBar(&form, "preview step");
  ASSERT_NO_FATAL_FAILURE(RunTheImport(wizard));
  ExpectNoEmptyScrollBar(&form, "Importing step");
  const QLabel* result = wizard->laProgressResult;
  EXPECT_EQ(result->text(), u"Data Imported Successfully."_s);
  EXPECT_EQ(result->visibleRegion().boundingRect(), result->rect()) << "the outcome line is cut";
  EXPECT_GE(result->height(), result->fontMetrics().height()) << "the outcome line is cut";
}

// On the small screen the import wizard's settings step fits the width it is given: the file's
// settings stand above its preview rather than beside it, so nothing scrolls sideways, each
// caption of the step shows whole, and the list of files shows its names whole or tells them in
// their tooltips.
TEST_F(AddDataSourceConnectionFormTest, TheImportSettingsStepFitsASmallScreenAtTwiceTheDensity)
{
  if (!OnSmallScreen())
    GTEST_SKIP() << "runs in the SmallScreenDialogs run, on a small screen at twice the density";
  const TImageCollectionsInUse images;
  TSmallScreenOwner owner;
  const TImports imports(*this);
  QTemporaryDir folder;
  const QString csv = folder.filePath(u"monthly_visits_by_region.csv"_s);
  ASSERT_NO_FATAL_FAILURE(PrepareCsvFile(folder, csv, "day,region,visits\n2024-01-01,north,12\n2024-01-02,south,30\n"));
  TChartsAddDataSourceConnectionForm& form = OpenNew(u"Visits"_s, &owner);
  form.setGeometry(form.screen()->availableGeometry());
  ASSERT_NO_FATAL_FAILURE(ShowExposed(form));
  TImportWizardFrame* wizard = nullptr;
  ASSERT_NO_FATAL_FAILURE(ImportWizardOfCsv(form, csv, wizard));
  ASSERT_NO_FATAL_FAILURE(NextToSettingsStep(wizard, [&] { return wizard->vtObjects->topLevelItemCount() > 0; }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::processEvents();
  QWidget* page = wizard->tsDataMapping;
  const auto* steps = qobject_cast<const QScrollArea*>(wizard->ImportPageControl->parentWidget()->parentWidget());
  ASSERT_TRUE(steps);
  EXPECT_FALSE(steps->horizontalScrollBar()->isVisible())
    << "the step needs " << page->minimumSizeHint().width() << " of " << steps->viewport()->width() << " pixels";
  for (const QLabel* label : page->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(page) || label->text().isEmpty() || label->wordWrap() || label->text().contains(u'<'))
      continue;
    SCOPED_TRACE(label->text().toStdString());
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    EXPECT_LE(label->mapTo(page, QPoint(label->width(), 0)).x(), steps->viewport()->width());
  }
  // A name the list cuts short is told whole by its tooltip.
  QTreeWidget* files = wizard->vtObjects;
  files->expandAll();
  QCoreApplication::processEvents();
  for (QTreeWidgetItemIterator it(files); *it; ++it) {
    const QModelIndex index = files->indexFromItem(*it);
    const QRect shown = files->visualRect(index);
    const QString name = (*it)->text(0);
    SCOPED_TRACE(name.toStdString());
    if (files->fontMetrics().horizontalAdvance(name) <= shown.width() - 8)
      continue;
    QToolTip::hideText();
    QHelpEvent tip(QEvent::ToolTip, shown.center(), files->viewport()->mapToGlobal(shown.center()));
    QCoreApplication::sendEvent(files->viewport(), &tip);
    EXPECT_TRUE(QToolTip::isVisible() && QToolTip::text().startsWith(name)) << QToolTip::text().toStdString();
  }
}

// The settings step of a CSV file's table scrolls as one page, in the window of a large and of a
// small screen: the file's formatting rows stand in a pane as tall as they are, scrolled by no box
// of their own, right below the Formatting box with no blank band; every caption of the step, the
// field mappings' and the result preview's among them, comes whole into the step's view when the
// page is scrolled to it, and the field mappings show their rows. Pictures in test-output/mends.
TEST_F(AddDataSourceConnectionFormTest, TheImportSettingsStepScrollsAsOnePageWithItsRowsWhole)
{
  const TImageCollectionsInUse images;
  const TImports imports(*this);
  QTemporaryDir folder;
  const QString csv = folder.filePath(u"zips.csv"_s);
  ASSERT_NO_FATAL_FAILURE(
    PrepareCsvFile(folder, csv, "zip,name,amount\n00501,user a,1.5\n02134,user b,2\n90210,user c,3.25\n"));
  TChartsAddDataSourceConnectionForm& form = OpenNew(u"Zips"_s);
  ASSERT_NO_FATAL_FAILURE(ShowExposed(form));
  TImportWizardFrame* wizard = nullptr;
  ASSERT_NO_FATAL_FAILURE(ImportWizardOfCsv(form, csv, wizard));
  ASSERT_NO_FATAL_FAILURE(NextToSettingsStep(wizard, [&] {
    return wizard->vtObjects->topLevelItemCount() > 0 && wizard->vtObjects->topLevelItem(0)->childCount() > 0;
  }));
  // The file's table, chosen as a user does.
  QTreeWidget* files = wizard->vtObjects;
  files->expandAll();
  QCoreApplication::processEvents();
  const QRect table = files->visualItemRect(files->topLevelItem(0)->child(0));
  QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, table.center());
  ASSERT_TRUE(ServeMainThreadUntil([&] {
    return wizard->CheckCanClose() && wizard->grFieldMapping->isVisible() && wizard->grFieldMapping->rowCount() == 3 &&
           wizard->FFormatControlFrame->isVisible();
  }));
  QWidget* page = wizard->tsDataMapping;
  auto* steps = qobject_cast<QScrollArea*>(wizard->ImportPageControl->parentWidget()->parentWidget());
  ASSERT_TRUE(steps);
  const QGroupBox* formatting = page->findChild<QGroupBox*>();
  ASSERT_TRUE(formatting);
  const struct {
    const char* Name;
    QSize Size;
  } cases[] = {{"large screen", {800, 660}}, {"small screen", {760, 460}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    form.resize(c.Size);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    for (const QScrollArea* inner : page->findChildren<QScrollArea*>())
      if (inner->isVisibleTo(page))
        EXPECT_EQ(inner->verticalScrollBar()->maximum(), 0)
          << "a box of its own scrolls " << inner->metaObject()->className() << " by "
          << inner->verticalScrollBar()->maximum() << " pixels";
    // The formatting pane's first section right below the Formatting box.
    int firstRow = std::numeric_limits<int>::max();
    for (const TControlSection* section : wizard->FFormatControlFrame->findChildren<TControlSection*>())
      if (section->isVisibleTo(page))
        firstRow = std::min(firstRow, section->mapTo(page, QPoint()).y());
    const int boxEnd = formatting->mapTo(page, QPoint(0, formatting->height())).y();
    EXPECT_LE(firstRow - boxEnd, 2 * formatting->fontMetrics().height()) << "a blank band above the formatting rows";
    // Every caption whole in the step's view once the page is scrolled to it.
    QList<QWidget*> shown{wizard->grFieldMapping, wizard->laSettingPreviewTitle, wizard->laNoOfRows2};
    for (QLabel* label : page->findChildren<QLabel*>())
      if (label->isVisibleTo(page) && !label->text().isEmpty())
        shown.append(label);
    for (QWidget* widget : shown) {
      const QString text = widget->property("text").toString();
      SCOPED_TRACE(text.isEmpty() ? widget->objectName().toStdString() : text.toStdString());
      steps->ensureWidgetVisible(widget, 0, 0);
      QCoreApplication::processEvents();
      const QRect inView(widget->mapTo(steps->viewport(), QPoint()), widget->size());
      EXPECT_TRUE(steps->viewport()->rect().contains(inView))
        << inView.top() << ".." << inView.bottom() << " of " << steps->viewport()->height();
      if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap())
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    }
    QTableWidget* mappings = wizard->grFieldMapping;
    steps->ensureWidgetVisible(mappings, 0, 0);
    EXPECT_TRUE(mappings->viewport()->rect().contains(mappings->visualItemRect(mappings->item(2, 1))))
      << "the field mappings hide their last row";
  }
  steps->verticalScrollBar()->setValue(0);
  ShootMend(&form, u"import-settings-step"_s, [&](bool) { form.ApplyTheme(); });
}

// A CSV file imported into a new data source, or into one the wizard was opened for, makes a
// connection that opens like any SQLite one: in the data source's designer, its row lists the
// imported table below it, also when the user closes the row and opens it again with the Right key.
TEST_F(AddDataSourceConnectionFormTest, TheConnectionOfAnImportedCsvFileListsItsTableInTheDesigner)
{
  const TImageCollectionsInUse images;
  const TImports imports(*this);
  for (const bool intoExisting : {false, true}) {
    SCOPED_TRACE(intoExisting ? "into the data source it was opened for" : "into a new data source");
    FBoxes.clear();
    QTemporaryDir folder;
    const QString csv = folder.filePath(u"people.csv"_s);
    ASSERT_NO_FATAL_FAILURE(PrepareCsvFile(folder, csv, "name,age\nann,31\nbob,42\ncid,27\n"));
    const TDeverirHandle existing =
      intoExisting ? CCDeverir->chartsWorkspaceFormObtainDataSource(FService, 0, false) : 0;
    TChartsAddDataSourceConnectionForm& form = Open(existing);
    if (!intoExisting)
      form.edDataSourceName->setText(u"People"_s);
    QSignalSpy added(&form, &TChartsAddDataSourceConnectionForm::DataSourceAdded);
    TImportWizardFrame* wizard = nullptr;
    ASSERT_NO_FATAL_FAILURE(ImportWizardOfCsv(form, csv, wizard));
    ASSERT_NO_FATAL_FAILURE(ToTheLastStep(wizard));
    ASSERT_NO_FATAL_FAILURE(RunTheImport(wizard));
    wizard->btOK->click();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return added.count() == 1; })) << FBoxes.join(u'\n').toStdString();
    const TDeverirHandle source = added.at(0).at(0).value<TDeverirHandle>();
    const QString name =
      SourceServerName(source, int(CCDeverir->chartsWorkspaceFormObtainNumberOfSourceServers(FService, source)) - 1);
    FForm.reset();

    // The designer opens on the new data source, as the workspace window does after the wizard.
    TRecordingDesignerHost host;
    TChartsDataSourceDesignForm designer(nullptr, host, FService, source);
    QStandardItemModel* model = designer.SourceModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QTreeView* tree = designer.SourceTree();
    const auto connectionRow = [model, name] {
      const QModelIndexList found =
        model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive);
      return found.value(0);
    };
    // The rows below the connection whose kind (the tree's first role of its own) is a table.
    const auto tables = [model](const QModelIndex& connection) {
      QStringList names;
      for (int row = 0; row < model->rowCount(connection); ++row)
        if (model->index(row, 0, connection).data(Qt::UserRole + 1).toInt() == 3)
          names << model->index(row, 0, connection).data().toString();
      return names;
    };
    ASSERT_TRUE(ServeMainThreadUntil([&] { return connectionRow().isValid(); })) << name.toStdString();
    const QPersistentModelIndex connection = connectionRow();
    // The user opens the row when the tree did not open it by itself.
    ASSERT_TRUE(ServeMainThreadUntil([&] { return tree->isEnabled(); }));
    if (!tree->isExpanded(connection)) {
      tree->setCurrentIndex(connection);
      QTest::keyClick(tree, Qt::Key_Right);
    }
    ASSERT_TRUE(ServeMainThreadUntil([&] { return tables(connection) == QStringList{u"people"_s}; }))
      << "listed: " << tables(connection).join(u", "_s).toStdString() << " errors: " << FBoxes.join(u'\n').toStdString();
    EXPECT_TRUE(tree->isExpanded(connection));
    EXPECT_EQ(FBoxes, QStringList());

    // Closed and opened again from the keyboard, the row still lists the table.
    tree->setCurrentIndex(connection);
    QTest::keyClick(tree, Qt::Key_Left);
    ASSERT_FALSE(tree->isExpanded(connection));
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_TRUE(tree->isExpanded(connection));
    EXPECT_EQ(tables(connection), QStringList{u"people"_s});

    // Beside the sample's connection, through which the data source reads its nodes, the CSV's
    // table cannot become one: Enter on it, or a drop of it on the diagram, says why in the error
    // bar and the diagram stays.
    if (!intoExisting)
      continue;
    const auto nodeNames = [&designer] {
      QStringList names;
      for (const auto& node : designer.Diagram()->Nodes())
        names << node.Name;
      return names;
    };
    ASSERT_TRUE(ServeMainThreadUntil([&] { return !nodeNames().isEmpty(); }));
    const QStringList nodes = nodeNames();
    const QModelIndex people = model->index(0, 0, connection);
    const std::pair<const char*, std::function<void()>> ways[] = {
      {"Enter",
       [&] {
         tree->setCurrentIndex(people);
         QTest::keyClick(tree, Qt::Key_Return);
       }},
      {"dropped on the diagram",
       [&] {
         const std::unique_ptr<QMimeData> data(model->mimeData({people}));
         ASSERT_TRUE(data);
         QDropEvent drop(designer.Diagram()->Nodes().front().Box.center(), Qt::CopyAction, data.get(), Qt::LeftButton,
                         Qt::NoModifier);
         static_cast<QObject*>(designer.Diagram())->event(&drop);
       }},
    };
    for (const auto& [way, act] : ways) {
      SCOPED_TRACE(way);
      designer.ErrorBar()->hide();
      act();
      EXPECT_TRUE(designer.ErrorBar()->isVisibleTo(&designer));
      EXPECT_EQ(designer.ErrorBar()->MessageLabel()->text(),
                u"\"people\" lies in the connection \"%1\" and cannot be added: the data source reads all its "
                "tables through its connection \"%2\", and tables of different connections cannot be joined."_s
                  .arg(name, SourceServerName(source, 0)));
      EXPECT_EQ(nodeNames(), nodes);
      EXPECT_EQ(FBoxes, QStringList());
    }
  }
}

// A data source's own connection edited on the connection page: the page opens on the dialog,
// with no choice of page and no Back; Cancel keeps the connection, and saving makes the data
// source take the saved settings.
TEST_F(AddDataSourceConnectionFormTest, EditingADataSourcesConnectionSavesIntoItAndCancelKeepsIt)
{
  const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainDataSource(FService, 0, false);
  const TDeverirHandle server = CCDeverir->chartsWorkspaceFormObtainSourceServer(FService, source, 0);
  ASSERT_NE(server, 0u);
  const auto openEditing = [&] {
    FForm = std::make_unique<TChartsAddDataSourceConnectionForm>(*FFactory);
    FForm->PrepareShow(FService, 0, source, server, {server}, FConnections.Project());
    return WaitIdle() && FEditors.Last && FEditors.Last->Setup.Object == server;
  };
  ASSERT_TRUE(openEditing());
  EXPECT_EQ(FForm->plMain->currentWidget(), FForm->plServers);
  EXPECT_TRUE(FForm->rbNewServer->isChecked());
  EXPECT_FALSE(FForm->rbNewServer->isEnabled());
  EXPECT_FALSE(FForm->rbLinkServer->isEnabled());
  EXPECT_TRUE(FForm->plImportServer->isVisibleTo(FForm.get()));
  EXPECT_EQ(FEditors.Last->Setup.ConnType, ccSQLITE);
  EXPECT_FALSE(FEditors.Last->Setup.ShowBack);
  EXPECT_FALSE(FEditors.Last->Setup.ShowLoadSettings);

  FEditors.Last->Cancel();
  EXPECT_EQ(FForm->result(), QDialog::Rejected);
  EXPECT_NE(Engine::ObjectTypeOf(server), 0) << "the data source's connection is never dropped";
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainSourceServer(FService, source, 0), server);

  ASSERT_TRUE(openEditing());
  QSignalSpy edited(FForm.get(), &TChartsAddDataSourceConnectionForm::DataSourceAdded);
  FEditors.Last->SaveAs(server);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(FForm->result(), QDialog::Accepted);
  ASSERT_EQ(edited.size(), 1);
  EXPECT_EQ(edited.front().front().value<TDeverirHandle>(), source);
  EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainSourceServer(FService, source, 0), server);
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}


// The settings step gives the list of files no more than its own width and the rest to the file's
// settings and field mappings, whose captions show whole and read in both themes.
void ExpectRoomySettingsStep(TChartsAddDataSourceConnectionForm& form, TImportWizardFrame& wizard)
{
  QWidget* page = wizard.tsDataMapping;
  EXPECT_LE(wizard.vtObjects->width(), 180) << "the list of files takes the settings' room";
  for (const QLabel* label : page->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(page) || label->text().isEmpty() || label->wordWrap() || label->text().contains(u'<'))
      continue;
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << label->text().toStdString();
  }
  // The captions shown whole, not those an inner scroll area shows in part.
  ExpectContrastInShots(&form, u"import-wizard-settings"_s, [&] {
    QList<TContrastPlace> places;
    for (const QLabel* label : page->findChildren<QLabel*>())
      if (label->isVisibleTo(page) && label->isEnabled() && !label->text().trimmed().isEmpty() &&
          label->visibleRegion().boundingRect() == label->rect())
        places.append({"label \"" + label->text().toStdString() + '"', QRect(label->mapTo(&form, QPoint()), label->size())});
    return places;
  });
}

// Next keeps its place from the first page through every step of the embedded import wizard, so
// that a user pressing the button under the pointer again and again always presses Next: never
// ">>", Back or Cancel. On the last step that place offers OK. The buttons read on their faces
// in both themes.
TEST_F(AddDataSourceConnectionFormTest, NextKeepsItsPlaceFromTheFirstPageThroughTheImportSteps)
{
  const TImageCollectionsInUse images;
  const TImports imports(*this);
  QTemporaryDir folder;
  const QString csv = folder.filePath(u"visits.csv"_s);
  ASSERT_NO_FATAL_FAILURE(PrepareCsvFile(folder, csv, "day,visits\n2024-01-01,12\n2024-01-02,30\n"));
  TChartsAddDataSourceConnectionForm& form = OpenNew(u"Visits"_s);
  ASSERT_NO_FATAL_FAILURE(ShowExposed(form));
  ChooseCsvFile(form, csv);
  QCoreApplication::processEvents();
  ASSERT_TRUE(form.btNext->isVisible());
  const QPoint spot = form.btNext->mapTo(&form, form.btNext->rect().center());
  // The shown push button under the pointer at Next's place, if any.
  const auto under = [&form, spot]() -> QPushButton* {
    for (QWidget* widget = form.childAt(spot); widget; widget = widget->parentWidget())
      if (auto* button = qobject_cast<QPushButton*>(widget))
        return button;
    return nullptr;
  };
  const auto caption = [](const QPushButton* button) {
    return button ? button->text().toStdString() : std::string("nothing");
  };
  ASSERT_EQ(under(), form.btNext);
  QTest::mouseClick(under(), Qt::LeftButton);
  TImportWizardFrame* wizard = nullptr;
  ASSERT_TRUE(ServeMainThreadUntil([&] {
    wizard = form.findChild<TImportWizardFrame*>();
    return wizard && wizard->isVisible() && wizard->vtSourceFile->topLevelItemCount() == 1 && wizard->CheckCanClose();
  })) << FBoxes.join(u'\n').toStdString();
  QCoreApplication::processEvents();
  while (wizard->CurrentStep() != wizard->ImportSteps().last()) {
    const TImportWizardFrame::TImportStep step = wizard->CurrentStep();
    SCOPED_TRACE(testing::Message() << "step " << int(step));
    ASSERT_EQ(under(), wizard->btNext) << caption(under()) << " lies where Next was";
    if (step == TImportWizardFrame::isDataMapping)
      ExpectRoomySettingsStep(form, *wizard);
    QTest::mouseClick(under(), Qt::LeftButton);
    ASSERT_TRUE(ServeMainThreadUntil([&] { return wizard->CurrentStep() != step && wizard->CheckCanClose(); }))
      << FBoxes.join(u'\n').toStdString();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
  }
  const QRect ok(wizard->btOK->mapTo(&form, QPoint()), wizard->btOK->size());
  EXPECT_EQ(under(), wizard->btOK) << caption(under()) << " lies where Next was on the last step; OK is at "
                                   << ok.x() << ',' << ok.y() << ' ' << ok.width() << 'x' << ok.height()
                                   << (wizard->btOK->isVisible() ? " shown" : " hidden") << ", Next was at "
                                   << spot.x() << ',' << spot.y() << ", step " << int(wizard->CurrentStep());
  ExpectContrastInShots(&form, u"import-wizard-last-step"_s, [&] { return ButtonPlaces(wizard->plButton, &form); });
}


// A workbook of one sheet "visits" with a header row and the rows given (day, visits).
void WriteVisitsWorkbook(const QString& path, const QList<std::pair<QByteArray, int>>& rows)
{
  QuaZip zip(path);
  ASSERT_TRUE(zip.open(QuaZip::mdCreate));
  const auto add = [&zip](const QString& name, const QByteArray& text) {
    QuaZipFile file(&zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
    file.write(text);
  };
  const auto text = [](const char* cell, const QByteArray& value) {
    return "<c r=\"" + QByteArray(cell) + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
  };
  QByteArray data = "<row r=\"1\">" + text("A1", "day") + text("B1", "visits") + "</row>";
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const QByteArray number = QByteArray::number(i + 2);
    data += "<row r=\"" + number + "\">" + text(("A" + number).constData(), rows.at(i).first) + "<c r=\"B" + number +
            "\"><v>" + QByteArray::number(rows.at(i).second) + "</v></c></row>";
  }
  add(u"xl/worksheets/sheet1.xml"_s, "<worksheet><sheetData>" + data + "</sheetData></worksheet>");
  add(u"xl/workbook.xml"_s, "<workbook xmlns:r=\"r\"><sheets><sheet name=\"visits\" sheetId=\"1\" r:id=\"rId1\"/>"
                            "</sheets></workbook>");
  add(u"xl/_rels/workbook.xml.rels"_s,
      "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
  zip.close();
}

// The visits file of the kind: a CSV text or a workbook.
void WriteVisits(TCMImportType type, const QString& path, const QList<std::pair<QByteArray, int>>& rows)
{
  if (type == ImportTypeExcel) {
    WriteVisitsWorkbook(path, rows);
    return;
  }
  QByteArray csv = "day,visits\n";
  for (const auto& [day, visits] : rows)
    csv += day + ',' + QByteArray::number(visits) + '\n';
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(csv);
}

// A file of either kind, chosen on the file page, becomes a new data source whose connection
// knows the file and its kind; the file changed, the data source's file connection is imported
// again from it straight on the file page, and the connection then reads the new rows.
TEST_F(AddDataSourceConnectionFormTest, AFileBecomesADataSourceAndIsImportedAgainWithItsNewRows)
{
  const TImports imports(*this);
  struct TCase {
    const char* Name;
    TCMImportType Type;
    QString File;
  };
  const TCase cases[] = {{"CSV", ImportTypeCSV, u"visits.csv"_s}, {"workbook", ImportTypeExcel, u"visits.xlsx"_s}};
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    FBoxes.clear();
    QTemporaryDir folder;
    const QString path = folder.filePath(test.File);
    ASSERT_NO_FATAL_FAILURE(PrepareCsvFile(folder, folder.filePath(u"unused.csv"_s), "a\n1\n"));
    ASSERT_NO_FATAL_FAILURE(WriteVisits(test.Type, path, {{"2024-01-01", 12}, {"2024-01-02", 30}}));
    TChartsAddDataSourceConnectionForm& form = Open();
    form.edDataSourceName->setText(u"Visits "_s + QString::fromLatin1(test.Name));
    QSignalSpy added(&form, &TChartsAddDataSourceConnectionForm::DataSourceAdded);
    form.SelectCategory(TChartsAddDataSourceConnectionForm::ctImportFile);
    form.vtImportFile->setCurrentRow(test.Type);
    OnModalDialog<QFileDialog>([&path](QFileDialog& dialog) {
      dialog.findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(path);
      static_cast<QDialog&>(dialog).done(QDialog::Accepted);
    });
    if (test.Type == ImportTypeExcel)
      OnModalDialog<TImportExcel>([](TImportExcel& picker) { picker.btOK->click(); });
    TImportWizardFrame* wizard = nullptr;
    ASSERT_NO_FATAL_FAILURE(NextToImportWizard(form, wizard));
    ASSERT_NO_FATAL_FAILURE(ToTheLastStep(wizard));
    ASSERT_NO_FATAL_FAILURE(RunTheImport(wizard));
    wizard->btOK->click();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return added.count() == 1; })) << FBoxes.join(u'\n').toStdString();
    const TDeverirHandle source = added.at(0).at(0).value<TDeverirHandle>();
    FForm.reset();

    const TDeverirHandle handle = CCDeverir->chartsWorkspaceFormObtainSourceServer(FService, source, 0);
    const auto fileServer = [&] {
      auto* server = dynamic_cast<TCMChartsFileServer*>(ObtainCMBase(handle, true));
      if (server) {
        const TCMReadAccess access(*server);
        server->fetchProperties();
      }
      return server;
    };
    ASSERT_NE(fileServer(), nullptr);
    EXPECT_EQ(fileServer()->FName_Cache, test.File);
    EXPECT_EQ(fileServer()->FSourceFile_Cache, path);
    EXPECT_EQ(fileServer()->FFileType_Cache, test.Type);
    const auto rows = [&] {
      QString database;
      {
        TCMChartsFileServer* server = fileServer();
        const TCMReadAccess access(*server);
        database = server->FileDatabaseName();
      }
      Engine::TConnectionSettings target = Engine::SqliteConnection(database);
      target.Database = database;
      const QStringList read =
        DirectRows(u"imported-again-read"_s, target, u"SELECT day, visits FROM visits ORDER BY day"_s);
      QSqlDatabase::removeDatabase(u"imported-again-read"_s);
      return read;
    };
    EXPECT_EQ(rows(), (QStringList{u"2024-01-01|12"_s, u"2024-01-02|30"_s}));

    // The file gains a row; its connection is imported again.
    ASSERT_NO_FATAL_FAILURE(
      WriteVisits(test.Type, path, {{"2024-01-01", 12}, {"2024-01-02", 30}, {"2024-01-03", 45}}));
    FForm = std::make_unique<TChartsAddDataSourceConnectionForm>(*FFactory, nullptr);
    TChartsAddDataSourceConnectionForm& again = *FForm;
    QSignalSpy updated(&again, &TChartsAddDataSourceConnectionForm::DataSourceAdded);
    again.PrepareShow(FService, 0, source, handle, {handle}, FConnections.Project());
    ASSERT_TRUE(ServeMainThreadUntil([&] {
      wizard = again.findChild<TImportWizardFrame*>();
      return wizard && again.plMain->currentWidget() == wizard && wizard->vtSourceFile->topLevelItemCount() == 1 &&
             wizard->CheckCanClose();
    })) << FBoxes.join(u'\n').toStdString();
    EXPECT_EQ(again.vtImportFile->currentRow(), int(test.Type));
    EXPECT_EQ(again.windowTitle(),
              test.File + u" - Edit Connection ("_s + again.vtImportFile->item(test.Type)->text() + u")"_s);
    EXPECT_FALSE(again.plBottom->isVisible());
    ASSERT_NO_FATAL_FAILURE(ToTheLastStep(wizard));
    ASSERT_NO_FATAL_FAILURE(RunTheImport(wizard));
    wizard->btOK->click();
    ASSERT_TRUE(ServeMainThreadUntil([&] { return updated.count() == 1; })) << FBoxes.join(u'\n').toStdString();
    EXPECT_EQ(updated.at(0).at(0).value<TDeverirHandle>(), source);
    FForm.reset();
    EXPECT_EQ(CCDeverir->chartsWorkspaceFormObtainNumberOfSourceServers(FService, source), 1u);
    EXPECT_EQ(rows(), (QStringList{u"2024-01-01|12"_s, u"2024-01-02|30"_s, u"2024-01-03|45"_s}));
    EXPECT_EQ(FBoxes, QStringList());
  }
}

// A file that cannot be read is refused with a message that names it, on the file page of a new
// data source as on the import of a file connection again; nothing is added.
TEST_F(AddDataSourceConnectionFormTest, AFileThatCannotBeReadIsRefusedByName)
{
  const TImports imports(*this);
  QTemporaryDir folder;
  const QString broken = folder.filePath(u"broken.xlsx"_s);
  ASSERT_NO_FATAL_FAILURE(PrepareCsvFile(folder, broken, "this is no workbook"));
  const int32_t before = DataSourceCount();
  TChartsAddDataSourceConnectionForm& form = Open();
  form.SelectCategory(TChartsAddDataSourceConnectionForm::ctImportFile);
  form.vtImportFile->setCurrentRow(ImportTypeExcel);
  OnModalDialog<QFileDialog>([&broken](QFileDialog& dialog) {
    dialog.findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(broken);
    static_cast<QDialog&>(dialog).done(QDialog::Accepted);
  });
  form.Next();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !FBoxes.isEmpty(); }));
  EXPECT_TRUE(FBoxes.first().contains(u"broken.xlsx"_s)) << FBoxes.join(u'\n').toStdString();
  FForm.reset();
  EXPECT_EQ(DataSourceCount(), before);

  // A file connection whose file went bad is not imported again.
  const QString csv = folder.filePath(u"visits.csv"_s);
  ASSERT_NO_FATAL_FAILURE(WriteVisits(ImportTypeCSV, csv, {{"2024-01-01", 12}}));
  TChartsAddDataSourceConnectionForm& first = Open();
  first.edDataSourceName->setText(u"Visits"_s);
  QSignalSpy added(&first, &TChartsAddDataSourceConnectionForm::DataSourceAdded);
  ChooseCsvFile(first, csv);
  TImportWizardFrame* wizard = nullptr;
  ASSERT_NO_FATAL_FAILURE(NextToImportWizard(first, wizard));
  ASSERT_NO_FATAL_FAILURE(ToTheLastStep(wizard));
  ASSERT_NO_FATAL_FAILURE(RunTheImport(wizard));
  wizard->btOK->click();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return added.count() == 1; })) << FBoxes.join(u'\n').toStdString();
  const TDeverirHandle source = added.at(0).at(0).value<TDeverirHandle>();
  FForm.reset();
  ASSERT_TRUE(QFile::remove(csv));
  FBoxes.clear();
  const TDeverirHandle handle = CCDeverir->chartsWorkspaceFormObtainSourceServer(FService, source, 0);
  FForm = std::make_unique<TChartsAddDataSourceConnectionForm>(*FFactory, nullptr);
  FForm->PrepareShow(FService, 0, source, handle, {handle}, FConnections.Project());
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !FBoxes.isEmpty() && !FForm->IsBusy(); }));
  EXPECT_TRUE(FBoxes.first().startsWith(u"The file "_s + csv + u" cannot be imported again"_s))
    << FBoxes.join(u'\n').toStdString();
  EXPECT_EQ(FForm->plMain->currentWidget(), FForm->plClient);
}

// A data folder that cannot hold imported files refuses the import with the folder named; the
// dialog stays on its first page and starts the import once the folder can hold them.
TEST_F(AddDataSourceConnectionFormTest, AnImportTheDataFolderCannotHoldIsRefusedWithTheFolderNamed)
{
  const TImports imports(*this);
  QTemporaryDir folder;
  const QString csv = folder.filePath(u"visits.csv"_s);
  ASSERT_NO_FATAL_FAILURE(PrepareCsvFile(folder, csv, "day,visits\n2024-01-01,12\n"));
  ASSERT_TRUE(QDir().mkpath(Engine::EngineDataFolder()));
  QFile blocker(ImportedFilesFolder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  TChartsAddDataSourceConnectionForm& form = OpenNew(u"Visits"_s);
  ChooseCsvFile(form, csv);
  form.Next();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !FBoxes.isEmpty() && !form.IsBusy(); }));
  EXPECT_EQ(FBoxes, QStringList{u"The data folder \"%1\" cannot hold imported files."_s.arg(ImportedFilesFolder())});
  EXPECT_EQ(form.plMain->currentWidget(), form.plClient);

  ASSERT_TRUE(blocker.remove());
  FBoxes.clear();
  ChooseCsvFile(form, csv);
  TImportWizardFrame* wizard = nullptr;
  ASSERT_NO_FATAL_FAILURE(NextToImportWizard(form, wizard));
  EXPECT_EQ(form.plMain->currentWidget(), wizard);
  EXPECT_EQ(FBoxes, QStringList());
}

// An import the workspace refuses (its data source's name was taken meanwhile) keeps the wizard
// open with the reason told; closing then drops it with its database instead of asking again.
TEST_F(AddDataSourceConnectionFormTest, ARefusedImportIsDroppedWhenTheDialogCloses)
{
  const TImports imports(*this);
  QTemporaryDir folder;
  const QString csv = folder.filePath(u"visits.csv"_s);
  ASSERT_NO_FATAL_FAILURE(PrepareCsvFile(folder, csv, "day,visits\n2024-01-01,12\n"));
  const int32_t before = DataSourceCount();
  const QString taken = CCDeverir->chartsWorkspaceFormObtainDataSourceName(
    FService, CCDeverir->chartsWorkspaceFormObtainDataSource(FService, 0, false));
  TChartsAddDataSourceConnectionForm& form = Open();
  ChooseCsvFile(form, csv);
  TImportWizardFrame* wizard = nullptr;
  ASSERT_NO_FATAL_FAILURE(NextToImportWizard(form, wizard));
  ASSERT_NO_FATAL_FAILURE(ToTheLastStep(wizard));
  ASSERT_NO_FATAL_FAILURE(RunTheImport(wizard));
  form.edDataSourceName->setText(taken);
  wizard->btOK->click();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !FBoxes.isEmpty() && !form.IsBusy(); }));
  EXPECT_TRUE(FBoxes.first().contains(u"is empty or taken"_s)) << FBoxes.join(u'\n').toStdString();
  EXPECT_EQ(form.plMain->currentWidget(), wizard);
  QCloseEvent close;
  QCoreApplication::sendEvent(&form, &close);
  EXPECT_TRUE(close.isAccepted());
  FForm.reset();
  FThreads->WaitThreadsTerminate();
  EXPECT_EQ(DataSourceCount(), before);
  EXPECT_EQ(QDir(ImportedFilesFolder()).entryList(QDir::Files), QStringList());
}

// Closing the dialog while the workspace takes the import waits for it: the import is added once,
// and its success ends the dialog.
TEST_F(AddDataSourceConnectionFormTest, ClosingWhileTheImportIsAddedAddsItOnce)
{
  const TImports imports(*this);
  QTemporaryDir folder;
  const QString csv = folder.filePath(u"visits.csv"_s);
  ASSERT_NO_FATAL_FAILURE(PrepareCsvFile(folder, csv, "day,visits\n2024-01-01,12\n"));
  struct TCase {
    const char* Name;
    std::function<void(TChartsAddDataSourceConnectionForm&)> Close;
  };
  const TCase cases[] = {
    {"Esc", [](TChartsAddDataSourceConnectionForm& form) { QTest::keyClick(&form, Qt::Key_Escape); }},
    {"the title bar's close",
     [](TChartsAddDataSourceConnectionForm& form) {
       QCloseEvent close;
       QCoreApplication::sendEvent(&form, &close);
       EXPECT_FALSE(close.isAccepted());
     }},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    const int32_t before = DataSourceCount();
    TChartsAddDataSourceConnectionForm& form = OpenNew(u"Visits "_s + QString::fromLatin1(test.Name));
    QSignalSpy added(&form, &TChartsAddDataSourceConnectionForm::DataSourceAdded);
    TImportWizardFrame* wizard = nullptr;
    ASSERT_NO_FATAL_FAILURE(ImportWizardOfCsv(form, csv, wizard));
    ASSERT_NO_FATAL_FAILURE(ToTheLastStep(wizard));
    ASSERT_NO_FATAL_FAILURE(RunTheImport(wizard));
    wizard->btOK->click();
    ASSERT_TRUE(form.IsBusy());
    test.Close(form);
    ASSERT_TRUE(ServeMainThreadUntil([&] { return !added.isEmpty() && !form.IsBusy(); }))
      << FBoxes.join(u'\n').toStdString();
    FThreads->WaitThreadsTerminate();
    QCoreApplication::processEvents();
    EXPECT_EQ(added.count(), 1);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(DataSourceCount(), before + 1);
    EXPECT_EQ(FBoxes, QStringList());
    FForm.reset();
  }
}

// A dialog closed while the session of its file import is still being prepared leaves no session
// behind.
TEST_F(AddDataSourceConnectionFormTest, ADialogClosedWhileItsImportIsPreparedLeavesNoSession)
{
  const TImports imports(*this);
  QTemporaryDir folder;
  const QString csv = folder.filePath(u"visits.csv"_s);
  ASSERT_NO_FATAL_FAILURE(PrepareCsvFile(folder, csv, "day,visits\n2024-01-01,12\n"));
  const TDeverirHandle context = Engine::FindFormService(FService)->Context();
  const auto importForms = [context] {
    const auto services = Engine::FormServicesOf(context);
    return std::count_if(services.begin(), services.end(), [](const std::shared_ptr<Engine::TFormService>& service) {
      return std::dynamic_pointer_cast<Engine::TImportFormService>(service) != nullptr;
    });
  };
  const auto before = importForms();
  TChartsAddDataSourceConnectionForm& form = OpenNew(u"Visits"_s);
  ChooseCsvFile(form, csv);
  form.Next();
  ASSERT_TRUE(form.IsBusy());
  FForm.reset();
  // The prepared session exists once the worker is done; the dialog's leaving then ends it.
  FThreads->WaitThreadsTerminate();
  EXPECT_TRUE(ServeMainThreadUntil([&] {
    FThreads->WaitThreadsTerminate();
    return importForms() == before;
  }));
}

// Stopping a long import and leaving the wizard adds nothing, and the database the file was
// being imported into goes with the session.
TEST_F(AddDataSourceConnectionFormTest, AStoppedImportLeftWithCancelAddsNothingAndLeavesNoDatabase)
{
  const TImports imports(*this);
  QTemporaryDir folder;
  const QString csv = folder.filePath(u"big.csv"_s);
  QByteArray content = "id,name\n";
  for (int i = 1; i <= 20000; ++i)
    content += QByteArray::number(i) + ",name " + QByteArray::number(i) + '\n';
  ASSERT_NO_FATAL_FAILURE(PrepareCsvFile(folder, csv, content));
  const int32_t before = DataSourceCount();
  TChartsAddDataSourceConnectionForm& form = Open();
  ChooseCsvFile(form, csv);
  TImportWizardFrame* wizard = nullptr;
  ASSERT_NO_FATAL_FAILURE(NextToImportWizard(form, wizard));
  ASSERT_NO_FATAL_FAILURE(ToTheLastStep(wizard));
  // Paused as soon as it starts, so that the stop comes while the run goes.
  QObject::connect(wizard, &TImportWizardFrame::ImportStarted, wizard, [wizard] {
    wizard->PauseImport();
    OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
    QTimer::singleShot(0, wizard, [wizard] { wizard->btStop->click(); });
  });
  QSignalSpy completed(wizard, &TImportWizardFrame::ImportCompleted);
  wizard->btOK->click();
  ASSERT_TRUE(ServeMainThreadUntil([&] { return !completed.isEmpty() && wizard->CheckCanClose(); }));
  EXPECT_FALSE(completed.first().first().toBool());
  EXPECT_FALSE(wizard->ImportDone());
  ASSERT_TRUE(wizard->btCancelClose->isVisibleTo(wizard));
  wizard->btCancelClose->click();
  FForm.reset();
  FThreads->WaitThreadsTerminate();
  EXPECT_EQ(DataSourceCount(), before);
  const QDir imported(ImportedFilesFolder());
  EXPECT_EQ(imported.entryList(QDir::Files), QStringList());
}

} // namespace
