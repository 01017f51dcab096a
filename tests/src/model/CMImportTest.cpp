// The import form service through the facade and the model's import wrappers against the real
// core-library stand-in: a CSV source read into its table and field mappings, the run with its
// progress read and emptied through the progress wrapper, passwords never kept in clear, and the
// members this program does not serve answering "not available".
#include "model/CMImport.h"

#include "engine/CCDeverir.h"
#include "import/ImportWrappers.h"

#include "services/EngineImportForm.h"

#include "support/FacadeContext.h"
#include "support/TestServers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each test gets a fresh form service whose target is a SQLite file in a temporary folder. SetUp
// binds the wizard wrapper to the service's form object and opens a bracket that stays open
// through the test body; TearDown closes it before the service is deleted.
class CMImport : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    ASSERT_TRUE(FFolder.isValid());
    FForm = CCDeverir->createFormService(TCMFormType(65));
    ASSERT_NE(FForm, 0u);
    FTargetPath = FFolder.filePath(u"target.sqlite"_s);
    const auto service = std::dynamic_pointer_cast<Engine::TImportFormService>(Engine::FindFormService(FForm));
    ASSERT_TRUE(service);
    // The target is set on the engine's own service object, because the tests need a file of their
    // own as the destination.
    service->SetTarget(Engine::SqliteConnection(FTargetPath));
    FWizardForm.setCCHandle(CCDeverir->obtainFormServiceCMFormRef(FForm));
    FWizardForm.beginUnsafeAccess();
  }
  void TearDown() override
  {
    FWizardForm.endAccess();
    CCDeverir->deleteFormService(FForm);
    // This is the connection name the import test reads the target with. Tests that read nothing
    // leave no such connection, and removing an unknown name does nothing.
    QSqlDatabase::removeDatabase(u"cm-import-read"_s);
  }

  QString Csv(const QByteArray& bytes)
  {
    const QString path = FFolder.filePath(u"orders.csv"_s);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The QFile destructor flushes and closes the file on return, so the bytes are on disk before
    // a caller uses the path.
    return path;
  }

  // Members are destroyed in reverse order, so the context declared first outlives the folder and
  // the wrapper.
  TFacadeContext FContext;
  QTemporaryDir FFolder;
  QString FTargetPath;
  TDeverirHandle FForm = 0;
  TCMImportWizardForm FWizardForm;
};

TEST_F(CMImport, ACsvSourceIsMappedAndImportedThroughTheWrappers)
{
  TDeverirHandle source = 0;
  ASSERT_TRUE(
    CCDeverir->importFormInsertSourceWithTableMapping(FForm, 0, Csv("id,item\n1,tea\n2,x\n3,cake\n"), source));
  ASSERT_TRUE(CCDeverir->importFormVerifyIsSupportProperty(FForm, source,
                                                           TCMImportWizardForm::ImportWizardFormIsSupportEncoding));
  TDeverirHandle mappingHandle = 0;
  {
    // The braces end this wrapper's life before the service is called again below; the mapping's
    // handle is copied out because it is needed later.
    TOpened<TCMImport> import(FWizardForm.Import());
    ASSERT_EQ(import->TableMappingsCount(), 1u);
    ASSERT_EQ(import->SourceFilesCount(), 1u);
    EXPECT_TRUE(import->GetSourceFile(0).endsWith(u"orders.csv"_s));
    mappingHandle = import->GetTableMapping(0);
    import->SetContinueOnError(true);
  }
  ASSERT_TRUE(CCDeverir->importFormPrepareFieldMappings(FForm));
  {
    TOpened<TCMImportTableMapping> mapping(mappingHandle);
    EXPECT_EQ(mapping->DisplayName(), u"orders"_s);
    EXPECT_EQ(mapping->ImportSource(), source);
    // The two field mappings come from the header line id,item.
    ASSERT_EQ(mapping->FieldMappingsCount(), 2u);
    TOpened<TCMImportFieldMapping> id(mapping->GetFieldMapping(0));
    EXPECT_EQ(id->SourceFieldName(), u"id"_s);
    EXPECT_EQ(id->FieldType(), u"INTEGER"_s);
    id->SetIsKey(true);
    TOpened<TCMImportFieldMapping> item(mapping->GetFieldMapping(1));
    item->SetFieldType(u"VARCHAR"_s);
    // Length 3 is chosen to make one row fail: "tea" and "x" fit, "cake" with its four characters
    // does not. Hence two inserted records and one error below.
    item->SetFieldLength(3);
    // The quotes in the table name check that it is escaped when the target table is created and
    // filled.
    mapping->SetTargetTableName(u"order \"lines\""_s);
  }

  CCDeverir->importFormPrepareStart(FForm);
  CCDeverir->startFlow(CCDeverir->importFormObtainFlowControllerCSRef(FForm));

  {
    // The counters are read right after startFlow returns, so the test relies on the run being
    // finished by then.
    TOpened<TCMImportProgressInfo> progress(FWizardForm.ProgressInfo());
    EXPECT_TRUE(progress->GetImportSuccess());
    EXPECT_EQ(progress->Counter(TCMImportProgressInfo::InsertedRecordCount), 2u);
    EXPECT_EQ(progress->Counter(TCMImportProgressInfo::ErrorRecordCount), 1u);
    ASSERT_GE(progress->ProgressMessagesCount(), 1u);
    // Rows are counted in the file with the header as row 1, so the third record, "cake", is row
    // 4.
    EXPECT_TRUE(progress->GetProgressMessage(0).contains(u"Row 4"_s)) << progress->GetProgressMessage(0).toStdString();
    progress->removeAllProgressMessages();
    EXPECT_EQ(progress->ProgressMessagesCount(), 0u);
  }

  Engine::TConnectionSettings target = Engine::SqliteConnection(FTargetPath);
  target.Database = FTargetPath;
  // The target is read over a separate connection, past the import wrappers. Inside the quoted
  // identifier each quote of the table name is doubled.
  EXPECT_EQ(DirectRows(u"cm-import-read"_s, target, u"SELECT * FROM \"order \"\"lines\"\"\" ORDER BY id"_s),
            (QStringList{u"1|tea"_s, u"2|x"_s}));
}

TEST_F(CMImport, PasswordsAreNeverKeptInClear)
{
  TOpened<TCMImport> import(FWizardForm.Import());
  import->SetAccessDBPassword(u"s3cret"_s);
  EXPECT_NE(import->readString(TCMImport::ImportAccessDBPassword, -1), u"s3cret"_s);
  import->writeString(TCMImport::ImportAccessDBPassword, u"stale"_s, -1);
  import->SetAccessDBPassword(QString());
  // A value is first written past the setter, so this shows that setting an empty password
  // overwrites what was stored instead of being skipped.
  EXPECT_EQ(import->readString(TCMImport::ImportAccessDBPassword, -1), QString());
}

TEST_F(CMImport, AnOdbcSourceThatCannotBeOpenedStaysWithTheDriverManagersWords)
{
  TDeverirHandle source = 0;
  EXPECT_FALSE(CCDeverir->importFormInsertODBCSourceWithTableMapping(FForm, 0, u"DSN=none"_s, source));
  // The insert reports failure and still hands back a source, which keeps its type, its connection
  // text and the error message.
  ASSERT_NE(source, 0u);
  TOpened<TCMImportSource> opened(source);
  EXPECT_EQ(opened->GetFileType(), ImportTypeODBC);
  EXPECT_EQ(opened->GetSourceFile(), u"DSN=none"_s);
  // Only the beginning is compared, since the rest is the driver manager's text and differs
  // between machines.
  EXPECT_TRUE(opened->GetErrorMsg().startsWith(u"The ODBC source cannot be opened: "_s))
    << opened->GetErrorMsg().toStdString();
}

TEST_F(CMImport, WhatThisProgramDoesNotServeIsNotAvailable)
{
  EXPECT_EQ(CCDeverir->importFormDuplicateFieldMapping(FForm, 0, 0), 0u);
  // Custom field formats are served, but only by a live import form service.
  EXPECT_EQ(CCDeverir->importFormCreateDataFormatting(0, 0), 0u);
  int32_t length = 5;
  int32_t scale = 6;
  EXPECT_FALSE(CCDeverir->importFormObtainFieldTypeDefaultLengthAndScale(FForm, ccSQLITE, u"TEXT"_s, length, scale));
  // The refused call must leave both output arguments as they were, which is why they start at the
  // recognizable values 5 and 6.
  EXPECT_EQ(std::pair(length, scale), std::pair(5, 6));
  EXPECT_TRUE(CCDeverir->importFormObtainFieldTypeDefaultLengthAndScale(FForm, ccPGSQL, u"varchar"_s, length, scale));
  EXPECT_EQ(length, 255);
}

} // namespace
