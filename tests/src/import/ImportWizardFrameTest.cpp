// The import wizard driven as a user drives it, over the engine's import form service with an
// SQLite target in a temporary folder: a CSV source through its steps into the target, a run
// stopped from a paused start, refusals that keep the wizard on its step with the core library's
// reason (a file that cannot be read named in it), and the steps pictured in both themes.
#include "import/ImportWizardFrame.h"
#include "import/ImportOdbcSourceDialog.h"

#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"
#include "forms/BaseForm.h"
#include "forms/WDialogForm.h"
#include "model/CONotificationCenter.h"

#include "EngineImportForm.h"
#include "EngineImportReaders.h"

#include "support/FacadeContext.h"
#include "support/ImageChecks.h"
#include "support/ModalDialogs.h"
#include "support/TestServers.h"
#include "support/ThemePictures.h"
#include "support/Waiting.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDialogButtonBox>
#include <QSpinBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QTimer>
#include <QVBoxLayout>
#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

class ImportWizardFrame : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    ASSERT_TRUE(FFolder.isValid());
    FThreads = std::make_unique<TDeverirThreadCenter>();
    DeverirThreadCenter = FThreads.get();
    FCenter = std::make_unique<TCONotificationCenter>(FContext.Handle());
    CONotificationCenter = FCenter.get();
    FForm = CCDeverir->createFormService(TCMFormType(Engine::FormTypeImport));
    ASSERT_NE(FForm, 0u);
    FTargetPath = FFolder.filePath(u"target.sqlite"_s);
    const auto service = std::dynamic_pointer_cast<Engine::TImportFormService>(Engine::FindFormService(FForm));
    ASSERT_TRUE(service);
    service->SetTarget(Engine::SqliteConnection(FTargetPath));
    FHost = std::make_unique<TBaseForm>();
    FHost->resize(900, 600);
    FFrame = new TImportWizardFrame(FHost.get());
    FFrame->SetParentFormID(FHost->FormID());
    auto* layout = new QVBoxLayout(FHost.get());
    layout->addWidget(FFrame);
    FHost->show();
  }
  void TearDown() override
  {
    FHost.reset();
    FThreads->WaitThreadsTerminate();
    CCDeverir->deleteFormService(FForm);
    CONotificationCenter = nullptr;
    FCenter.reset();
    DeverirThreadCenter = nullptr;
    FThreads.reset();
    QSqlDatabase::removeDatabase(u"import-wizard-read"_s);
  }

  QString WriteFile(const QString& name, const QByteArray& bytes)
  {
    const QString path = FFolder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // Runs act and waits until the frame's work that it started has ended.
  void AndWait(const std::function<void()>& act)
  {
    bool finished = false;
    const QMetaObject::Connection connection =
      QObject::connect(FFrame, &TImportWizardFrame::WorkFinished, [&] { finished = true; });
    act();
    EXPECT_TRUE(ServeMainThreadUntil([&] { return finished; }));
    QObject::disconnect(connection);
  }

  // Prepares the wizard on a new import of the file and waits until its source is read.
  void Prepare(const QString& path, TCMImportType type = ImportTypeCSV)
  {
    bool prepared = false;
    QObject::connect(FFrame, &TImportWizardFrame::Prepared, [&] { prepared = true; });
    AndWait([&] { FFrame->PrepareShow_EmbbedMode(FForm, type, path, true); });
    EXPECT_TRUE(prepared);
  }

  // Runs the import from the last step and waits for its outcome.
  bool Run()
  {
    std::optional<bool> outcome;
    const QMetaObject::Connection connection =
      QObject::connect(FFrame, &TImportWizardFrame::ImportCompleted, [&](bool success) { outcome = success; });
    FFrame->btOK->click();
    EXPECT_TRUE(ServeMainThreadUntil([&] { return outcome.has_value(); }));
    QObject::disconnect(connection);
    return outcome.value_or(false);
  }

  QTreeWidgetItem* MappingItem(int source = 0, int mapping = 0)
  {
    QTreeWidgetItem* item = FFrame->vtSourceFile->topLevelItem(source);
    return item ? item->child(mapping) : nullptr;
  }

  QStringList TargetRows(const QString& sql)
  {
    Engine::TConnectionSettings target = Engine::SqliteConnection(FTargetPath);
    target.Database = FTargetPath;
    return DirectRows(u"import-wizard-read"_s, target, sql);
  }

  TFacadeContext FContext;
  QTemporaryDir FFolder;
  std::unique_ptr<TDeverirThreadCenter> FThreads;
  std::unique_ptr<TCONotificationCenter> FCenter;
  TDeverirHandle FForm = 0;
  QString FTargetPath;
  std::unique_ptr<TBaseForm> FHost;
  TImportWizardFrame* FFrame = nullptr;
};

TEST_F(ImportWizardFrame, ACsvFileIsImportedThroughEveryStep)
{
  Prepare(WriteFile(u"orders.csv"_s, "id,item,price\n1,tea,2.5\n2,cake,4\n3,scone,1.25\n"));
  EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
  EXPECT_EQ(FFrame->laInfo->text(), u"Source Files and Target Tables"_s);
  EXPECT_EQ(FFrame->ImportSteps(), (QList{TImportWizardFrame::isFile, TImportWizardFrame::isDataMapping,
                                          TImportWizardFrame::isMode}));
  QTreeWidgetItem* mapping = MappingItem();
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(FFrame->vtSourceFile->topLevelItem(0)->text(0), u"orders.csv"_s);
  EXPECT_EQ(FFrame->vtSourceFile->topLevelItem(0)->toolTip(0), FFolder.filePath(u"orders.csv"_s));
  EXPECT_EQ(mapping->checkState(0), Qt::Checked);
  EXPECT_EQ(mapping->text(1), u"orders"_s);
  mapping->setText(1, u"sales \"2024\""_s);

  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  EXPECT_EQ(FFrame->laInfo->text(), u"Settings"_s);
  EXPECT_TRUE(FFrame->meFilePreview->toPlainText().startsWith(u"id,item,price"_s));
  EXPECT_TRUE(FFrame->meFilePreview->isReadOnly());
  QTableWidget* fields = FFrame->grFieldMapping;
  ASSERT_EQ(fields->rowCount(), 3);
  EXPECT_EQ(fields->item(0, TImportWizardFrame::fcSource)->text(), u"id"_s);
  EXPECT_EQ(fields->item(2, TImportWizardFrame::fcTarget)->text(), u"price"_s);
  fields->item(0, TImportWizardFrame::fcKey)->setCheckState(Qt::Checked);
  fields->item(1, TImportWizardFrame::fcTarget)->setText(u"product"_s);
  fields->item(2, TImportWizardFrame::fcSource)->setCheckState(Qt::Unchecked);

  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isMode);
  EXPECT_EQ(FFrame->laInfo->text(), u"Please select a desired import mode."_s);
  EXPECT_EQ(FFrame->FImportModeGroup->buttons().size(), 6);
  ASSERT_NE(FFrame->FImportModeGroup->checkedButton(), nullptr);
  EXPECT_EQ(FFrame->FImportModeGroup->checkedId(), 0);
  EXPECT_TRUE(FFrame->btOK->isVisibleTo(FFrame));
  EXPECT_FALSE(FFrame->btNext->isVisibleTo(FFrame));

  ASSERT_TRUE(Run());
  EXPECT_EQ(FFrame->laProgressResult->text(), u"Data Imported Successfully."_s);
  EXPECT_EQ(FFrame->edProgressAdded->text(), u"3"_s);
  EXPECT_EQ(FFrame->edProgressErrors->text(), u"0"_s);
  EXPECT_EQ(FFrame->ProgressBarImport->value(), 1000);
  EXPECT_FALSE(FFrame->btCancelClose->isVisibleTo(FFrame));
  EXPECT_EQ(TargetRows(u"SELECT id, product FROM \"sales \"\"2024\"\"\" ORDER BY id"_s),
            (QStringList{u"1|tea"_s, u"2|cake"_s, u"3|scone"_s}));

  bool handedOver = false;
  QObject::connect(FFrame, &TImportWizardFrame::ImportDoneRequested, [&] { handedOver = true; });
  FFrame->btOK->click();
  EXPECT_TRUE(handedOver);
  EXPECT_TRUE(FFrame->ImportDone());
}

TEST_F(ImportWizardFrame, FailedRowsAreListedWithTheirNumbers)
{
  Prepare(WriteFile(u"counts.csv"_s, "n\n1\nmany\n3\n"));
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->grFieldMapping->rowCount(), 1);
  FFrame->grFieldMapping->item(0, TImportWizardFrame::fcType)->setText(u"INTEGER"_s);
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isMode);
  FFrame->ckContinueOnError->setChecked(true);
  ASSERT_TRUE(Run()) << FFrame->meProgressMsg->toPlainText().toStdString();
  EXPECT_EQ(FFrame->edProgressErrors->text(), u"1"_s);
  EXPECT_TRUE(FFrame->meProgressMsg->toPlainText().contains(u"Row 3"_s)) << FFrame->meProgressMsg->toPlainText().toStdString();
  EXPECT_EQ(TargetRows(u"SELECT n FROM counts ORDER BY n"_s), (QStringList{u"1"_s, u"3"_s}));
}

TEST_F(ImportWizardFrame, AChangedDelimiterReadsTheFieldsAnew)
{
  Prepare(WriteFile(u"pairs.csv"_s, "left;right\n1;2\n3;4\n"));
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  ASSERT_EQ(FFrame->grFieldMapping->rowCount(), 2);
  FFrame->edFieldDelimiter->setText(u","_s);
  AndWait([&] { Q_EMIT FFrame->edFieldDelimiter->editingFinished(); });
  ASSERT_EQ(FFrame->grFieldMapping->rowCount(), 1);
  EXPECT_EQ(FFrame->grFieldMapping->item(0, TImportWizardFrame::fcSource)->text(), u"left;right"_s);
}

TEST_F(ImportWizardFrame, BackOnTheFirstStepOfANewImportHandsBackToTheHost)
{
  Prepare(WriteFile(u"orders.csv"_s, "id\n1\n"));
  bool back = false;
  QObject::connect(FFrame, &TImportWizardFrame::ImportBack, [&] { back = true; });
  EXPECT_TRUE(FFrame->btPrev->isVisibleTo(FFrame));
  EXPECT_FALSE(FFrame->btFirst->isVisibleTo(FFrame));
  FFrame->btPrev->click();
  EXPECT_TRUE(back);
  EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
  // From the settings step, Back returns to the sources without asking the core library.
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  FFrame->btPrev->click();
  EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
  EXPECT_EQ(FFrame->laInfo->text(), u"Source Files and Target Tables"_s);
}

TEST_F(ImportWizardFrame, AStoppedRunSaysSoAndLeavesTheTargetConsistent)
{
  QByteArray csv = "id,name\n";
  for (int i = 1; i <= 20000; ++i)
    csv += QByteArray::number(i) + ",name " + QByteArray::number(i) + '\n';
  Prepare(WriteFile(u"big.csv"_s, csv));
  AndWait([&] { FFrame->btLast->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isMode);

  // Paused while the core library waits for the start to be taken in, so nothing runs before
  // the stop is confirmed.
  QObject::connect(FFrame, &TImportWizardFrame::ImportStarted, [&] {
    FFrame->PauseImport();
    EXPECT_TRUE(FFrame->btResume->isVisibleTo(FFrame));
    EXPECT_FALSE(FFrame->btPause->isVisibleTo(FFrame));
    EXPECT_FALSE(FFrame->CheckCanClose());
    OnModalDialog<TWDialogForm>([](TWDialogForm& box) {
      EXPECT_EQ(box.laMessage->text(), u"Are you sure you want to stop?"_s);
      box.btOK->click();
    });
    QTimer::singleShot(0, FFrame, [&] { FFrame->btStop->click(); });
  });
  EXPECT_FALSE(Run());
  EXPECT_EQ(FFrame->laProgressResult->text(), u"Data Imported Unsuccessfully."_s);
  EXPECT_TRUE(FFrame->CheckCanClose());
  EXPECT_TRUE(FFrame->btPrev->isVisibleTo(FFrame));
  EXPECT_TRUE(FFrame->btCancelClose->isVisibleTo(FFrame));
  EXPECT_FALSE(FFrame->ImportDone());
  // What the target holds is what the run says it added (no table when nothing was written).
  const QString added = FFrame->edProgressAdded->text().remove(QLocale().groupSeparator());
  if (TargetRows(u"SELECT count(*) FROM sqlite_master WHERE name = 'big'"_s) == QStringList{u"1"_s})
    EXPECT_EQ(TargetRows(u"SELECT count(*) FROM big"_s), QStringList{added});
  else
    EXPECT_EQ(added, u"0"_s);

  // Back returns to the steps, where the import can be run again.
  FFrame->btPrev->click();
  EXPECT_EQ(FFrame->ImportPageControl->currentWidget(), FFrame->tsMode);
}

TEST_F(ImportWizardFrame, ProgressShowsCountersBarAndCaptionPrefix)
{
  Prepare(WriteFile(u"orders.csv"_s, "id\n1\n"));
  struct TCase {
    uint64_t Total;
    uint64_t Processed;
    int Bar;
    QString Caption;
  };
  const TCase cases[] = {{0, 0, 0, u"Import Wizard"_s},
                         {3, 1, 333, u"33% - Import Wizard"_s},
                         {5, 5, 1000, u"Import Wizard"_s}};
  for (const TCase& each : cases) {
    {
      TCMImportProgressInfo progress;
      TCMImportWizardForm form;
      form.setCCHandle(CCDeverir->obtainFormServiceCMFormRef(FForm));
      form.beginUnsafeAccess();
      progress.setCCHandle(form.ProgressInfo());
      form.endAccess();
      const TCMReadWriteAccess access(progress);
      progress.writeUInt64(TCMImportProgressInfo::TotalSize, each.Total, -1);
      progress.writeUInt64(TCMImportProgressInfo::ProcessedSize, each.Processed, -1);
      progress.writeUInt64(TCMImportProgressInfo::InsertedRecordCount, 1234567, -1);
      progress.insertString(TCMImportProgressInfo::ProgressMessages, QString(5000, u'x'), -1);
    }
    FFrame->meProgressMsg->clear();
    FFrame->RefreshImportProgress();
    EXPECT_EQ(FFrame->ProgressBarImport->value(), each.Bar) << each.Total << '/' << each.Processed;
    EXPECT_EQ(FHost->windowTitle(), each.Caption);
    EXPECT_EQ(FFrame->edProgressAdded->text(), QLocale().toString(1234567.0, 'f', 0));
    EXPECT_EQ(FFrame->meProgressMsg->toPlainText(), QString(4096, u'x'));
  }
}

TEST_F(ImportWizardFrame, AFileThatCannotBeReadIsNamedInTheError)
{
  QStringList shown;
  QObject::connect(FFrame, &TImportWizardFrame::ErrorShown, [&](const QString& message) { shown << message; });
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  Prepare(WriteFile(u"bad.json"_s, "[{\"a\": 1}, {\"a\": "), ImportTypeJSON);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.first().contains(u"bad.json"_s)) << shown.first().toStdString();
  ASSERT_NE(FFrame->vtSourceFile->topLevelItem(0), nullptr);
  EXPECT_FALSE(FFrame->vtSourceFile->topLevelItem(0)->text(1).isEmpty());
  EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
}

TEST_F(ImportWizardFrame, ARefusedStepStaysWithTheReasonShownOnce)
{
  Prepare(WriteFile(u"chosen.csv"_s, "a\n1\n"));
  ASSERT_NE(MappingItem(), nullptr);
  MappingItem()->setCheckState(0, Qt::Unchecked);
  QStringList shown;
  QObject::connect(FFrame, &TImportWizardFrame::ErrorShown, [&](const QString& message) { shown << message; });
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  AndWait([&] { FFrame->btNext->click(); });
  EXPECT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isFile);
  EXPECT_EQ(shown, QStringList{u"Select at least one table to import."_s});
  EXPECT_TRUE(FFrame->CheckCanClose());
  EXPECT_TRUE(FFrame->btNext->isEnabled());
}

TEST_F(ImportWizardFrame, StepsArePicturedInBothThemes)
{
  Prepare(WriteFile(u"orders.csv"_s, "id,item\n1,tea\n2,cake\n"));
  const auto shoot = [&](const QString& name) {
    const auto pictures = ShootInBothThemes(FHost.get(), u"import"_s, name);
    for (const QImage& picture : pictures)
      EXPECT_TRUE(HasPaintedPixel(picture)) << name.toStdString();
    EXPECT_NE(pictures[0], pictures[1]) << name.toStdString();
    // The frame's background sits at its left edge, half way down.
    const QPoint background(2, pictures[0].height() / 2);
    EXPECT_GT(RelativeLuminance(pictures[0].pixelColor(background)),
              RelativeLuminance(pictures[1].pixelColor(background)) + 0.2)
      << name.toStdString();
  };
  shoot(u"wizard-sources"_s);
  AndWait([&] { FFrame->btNext->click(); });
  shoot(u"wizard-settings"_s);
  AndWait([&] { FFrame->btNext->click(); });
  shoot(u"wizard-mode"_s);
  ASSERT_TRUE(Run());
  shoot(u"wizard-run"_s);
}

TEST_F(ImportWizardFrame, AnOdbcSourceListsItsTablesToTickAndImportsThem)
{
  const QMap<QString, QString> odbc = TestServerValues("DEVERIR_TEST_ODBC");
  if (odbc.isEmpty())
    GTEST_SKIP() << "no ODBC drivers: run under scripts/with-test-servers.sh";
  const QString file = FFolder.filePath(u"shop.sqlite"_s);
  Engine::TConnectionSettings source = Engine::SqliteConnection(file);
  source.Database = file;
  for (const QString& sql : {u"CREATE TABLE items (id INTEGER, name TEXT)"_s,
                             u"INSERT INTO items VALUES (1, 'tea'), (2, 'cake')"_s, u"CREATE TABLE audit (x TEXT)"_s})
    DirectRows(u"import-wizard-odbc-source"_s, source, sql);
  QSqlDatabase::removeDatabase(u"import-wizard-odbc-source"_s);

  const QString connection = u"DRIVER=%1;DATABASE=%2"_s.arg(odbc.value(u"sqlite"_s), file);
  Prepare(connection, ImportTypeODBC);
  const QTreeWidgetItem* top = FFrame->vtSourceFile->topLevelItem(0);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->text(0), connection);
  ASSERT_EQ(top->childCount(), 2);
  EXPECT_EQ(MappingItem(0, 0)->text(0), u"audit"_s);
  EXPECT_EQ(MappingItem(0, 1)->text(0), u"items"_s);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(MappingItem(0, i)->checkState(0), Qt::Unchecked);
  MappingItem(0, 1)->setCheckState(0, Qt::Checked);
  MappingItem(0, 1)->setText(1, u"goods"_s);

  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  EXPECT_EQ(FFrame->lsTables->count(), 1);
  ASSERT_EQ(FFrame->grFieldMapping->rowCount(), 2);
  EXPECT_EQ(FFrame->grFieldMapping->item(1, TImportWizardFrame::fcSource)->text(), u"name"_s);
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_TRUE(Run());
  EXPECT_EQ(FFrame->edProgressAdded->text(), u"2"_s);
  EXPECT_EQ(TargetRows(u"SELECT id, name FROM goods ORDER BY id"_s), (QStringList{u"1|tea"_s, u"2|cake"_s}));
  EXPECT_EQ(TargetRows(u"SELECT COUNT(*) FROM sqlite_master WHERE name = 'audit'"_s), QStringList{u"0"_s});
}

TEST_F(ImportWizardFrame, TheChosenEncodingReadsTheFieldsAndValuesAnew)
{
  // Windows-1252 bytes: "Straße" and "Müller" are no UTF-8. The file is taken, and the settings
  // step, where the encoding is chosen, opens with the place named.
  Prepare(WriteFile(u"people.csv"_s, "id,Stra\xdf" "e\n1,M\xfcller\n"));
  ASSERT_NE(MappingItem(), nullptr);
  QStringList shown;
  QObject::connect(FFrame, &TImportWizardFrame::ErrorShown, [&](const QString& message) { shown << message; });
  OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btOK->click(); });
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_EQ(FFrame->CurrentStep(), TImportWizardFrame::isDataMapping);
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.front().contains(u"people.csv: line 1"_s)) << shown.front().toStdString();
  EXPECT_TRUE(shown.front().contains(u"encoding"_s)) << shown.front().toStdString();
  ASSERT_TRUE(FFrame->cbEncoding->isVisibleTo(FFrame));
  EXPECT_EQ(FFrame->cbEncoding->currentData().toUInt(), 0u);
  EXPECT_EQ(FFrame->grFieldMapping->rowCount(), 0);

  const int western = FFrame->cbEncoding->findData(1252u);
  ASSERT_GE(western, 0);
  AndWait([&] {
    FFrame->cbEncoding->setCurrentIndex(western);
    Q_EMIT FFrame->cbEncoding->activated(western);
  });
  ASSERT_EQ(FFrame->grFieldMapping->rowCount(), 2);
  EXPECT_EQ(FFrame->grFieldMapping->item(1, TImportWizardFrame::fcSource)->text(), u"Straße"_s);
  AndWait([&] { FFrame->btNext->click(); });
  ASSERT_TRUE(Run());
  EXPECT_EQ(TargetRows(u"SELECT id, \"Straße\" FROM people"_s), QStringList{u"1|Müller"_s});
}

TEST_F(ImportWizardFrame, FilesDroppedOnTheSourceListBecomeSourcesInOrder)
{
  Prepare(WriteFile(u"first.csv"_s, "a\n1\n"));
  const QString second = WriteFile(u"second.csv"_s, "b\n2\n");
  const QString third = WriteFile(u"third.json"_s, "[{\"c\": 3}]");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(second), QUrl(u"https://example.com/remote.csv"_s), QUrl::fromLocalFile(third)});
  QWidget* viewport = FFrame->vtSourceFile->viewport();
  const QPointF at(10, 10);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  AndWait([&] { QApplication::sendEvent(viewport, &drop); });
  EXPECT_TRUE(drop.isAccepted());
  QStringList sources;
  for (int i = 0; i < FFrame->vtSourceFile->topLevelItemCount(); ++i)
    sources.append(FFrame->vtSourceFile->topLevelItem(i)->text(0));
  EXPECT_EQ(sources, (QStringList{u"first.csv"_s, u"second.csv"_s, u"third.json"_s}));

  // A drag that carries no local file is refused.
  QMimeData remote;
  remote.setUrls({QUrl(u"https://example.com/remote.csv"_s)});
  QDragEnterEvent refused(at.toPoint(), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &refused);
  EXPECT_FALSE(refused.isAccepted());
}

// The ODBC source dialog on its own: what it answers reads back member by member in the engine,
// the password typed is never shown, and OK waits for a data source or driver.
TEST_F(ImportWizardFrame, TheOdbcDialogBracesWhatCouldChangeTheStringAndMasksThePassword)
{
  TImportOdbcSourceDialog dialog(FHost.get());
  QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
  EXPECT_EQ(dialog.edPassword->echoMode(), QLineEdit::Password);
  dialog.rbDriver->setChecked(true);
  dialog.cbDriver->setEditText(QString());
  EXPECT_FALSE(ok->isEnabled());
  EXPECT_TRUE(dialog.edServer->isEnabled());
  EXPECT_FALSE(dialog.cbDataSource->isEnabled());
  dialog.cbDriver->setEditText(u"PostgreSQL Unicode"_s);
  EXPECT_TRUE(ok->isEnabled());
  dialog.edServer->setText(u"127.0.0.1"_s);
  dialog.edPort->setValue(5433);
  dialog.edDatabase->setText(u"a;b"_s);
  dialog.edUser->setText(u"viewer"_s);
  dialog.edPassword->setText(u"p}w;DSN=x"_s);
  EXPECT_EQ(dialog.ConnectionString(),
            u"DRIVER=PostgreSQL Unicode;SERVER=127.0.0.1;PORT=5433;DATABASE={a;b};UID=viewer;PWD={p}}w;DSN=x}"_s);
  Engine::TConnectionSettings read;
  QString error;
  ASSERT_TRUE(Engine::ParseOdbcSource(dialog.ConnectionString(), read, error)) << error.toStdString();
  EXPECT_EQ(read.Password, u"p}w;DSN=x"_s);
  EXPECT_EQ(read.Database, u"a;b"_s);

  dialog.rbDataSource->setChecked(true);
  dialog.cbDataSource->setEditText(u"Sales"_s);
  EXPECT_FALSE(dialog.edServer->isEnabled());
  EXPECT_EQ(dialog.ConnectionString(), u"DSN=Sales;DATABASE={a;b};UID=viewer;PWD={p}}w;DSN=x}"_s);

  dialog.show();
  const auto pictures = ShootInBothThemes(&dialog, u"import"_s, u"odbc-source"_s);
  for (const QImage& picture : pictures)
    EXPECT_TRUE(HasPaintedPixel(picture));
  const QPoint background(2, pictures[0].height() - 3);
  EXPECT_GT(RelativeLuminance(pictures[0].pixelColor(background)),
            RelativeLuminance(pictures[1].pixelColor(background)) + 0.2);
  // The masked field shows no character of the password.
  EXPECT_FALSE(dialog.edPassword->displayText().contains(u'p'));
}

} // namespace
