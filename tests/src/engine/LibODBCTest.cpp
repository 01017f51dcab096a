#include "support/LibraryFolderFixture.h"

#include "engine/LibODBC.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

void WriteFile(const QString& path, const QByteArray& text)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(text);
}

// unixODBC reads its configuration folder from the environment once per process and keeps it, so
// every test of this program sees the same configuration, written before the first ODBC call.
void UseTestConfiguration()
{
  static QTemporaryDir folder;
  static bool written = false;
  if (written)
    return;
  written = true;
  ASSERT_TRUE(folder.isValid());
  const QDir dir(folder.path());
  WriteFile(dir.filePath(u"odbcinst.ini"_s), "[ODBC]\nTrace = No\n\n"
                                             "[Deverir Test Driver]\nDriver = /nonexistent/libdeverir-test.so\n\n"
                                             "[SQL Server Native Client 11.0]\nDriver = /nonexistent/libsqlncli.so\n\n"
                                             "[Größe ODBC Driver]\nDriver = /nonexistent/libgroesse.so\n");
  WriteFile(dir.filePath(u"odbc.ini"_s), "[System Source]\nDriver = Deverir Test Driver\n\n"
                                         "[A data source name longer than thirty-two characters]\n"
                                         "Driver = Deverir Test Driver\n");
  WriteFile(dir.filePath(u"user.ini"_s), "[User Source]\nDriver = Deverir Test Driver\n\n"
                                         "[Ärger]\nDriver = Deverir Test Driver\n");
  qputenv("ODBCSYSINI", QFile::encodeName(folder.path()));
  qputenv("ODBCINSTINI", "odbcinst.ini");
  qputenv("ODBCINI", QFile::encodeName(dir.filePath(u"user.ini"_s)));
}

class LibODBCTest : public TLibraryFolderFixture {
protected:
  static void SetUpTestSuite() { UseTestConfiguration(); }
  void TearDown() override
  {
    UnloadLibODBC();
    TLibraryFolderFixture::TearDown();
  }
};

TEST_F(LibODBCTest, LoadingBindsTheDriverManagerOnceAndUnloadingForgetsIt)
{
  LoadLibODBC();
  LoadLibODBC();

  EXPECT_EQ(LibODBCLoadState(), lsLoaded);
  EXPECT_TRUE(Boxes.isEmpty()) << Boxes.join(u'\n').toStdString();
  EXPECT_EQ(LogLines, QStringList({u"loaded libodbc.so.2"_s, u"unloaded libodbc.so.2"_s, u"loaded libodbc.so.2"_s}));
  EXPECT_NE(LibODBC::SQLDriversW, nullptr);
  EXPECT_NE(LibODBC::SQLSetDescField, nullptr);
  EXPECT_NE(LibODBC::SQLDataSourcesW, nullptr);

  UnloadLibODBC();

  EXPECT_EQ(LibODBCLoadState(), lsNotLoaded);
}

TEST_F(LibODBCTest, DriversComeInTheDriverManagersOrder)
{
  LoadLibODBC();

  EXPECT_EQ(ODBCDriverDescriptions(),
            QStringList({u"Deverir Test Driver"_s, u"SQL Server Native Client 11.0"_s, u"Größe ODBC Driver"_s}));
}

TEST_F(LibODBCTest, DataSourcesListUserAndSystemNamesCutTo32Characters)
{
  LoadLibODBC();

  EXPECT_EQ(ODBCDataSourceNames(),
            QStringList({u"User Source"_s, u"Ärger"_s, u"System Source"_s, u"A data source name longer than t"_s}));
}

TEST_F(LibODBCTest, ListsAreEmptyWithoutTheDriverManager)
{
  EXPECT_EQ(LibODBCLoadState(), lsNotLoaded);
  EXPECT_TRUE(ODBCDriverDescriptions().isEmpty());
  EXPECT_TRUE(ODBCDataSourceNames().isEmpty());
}

} // namespace
