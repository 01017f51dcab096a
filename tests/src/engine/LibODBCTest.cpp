/*
 * Checks the binding of the ODBC driver manager and the lists of drivers and data sources obtained
 * through it. A global test environment first writes a configuration folder with known entries and
 * points the environment variables at it. The tests then load the library, ask for a list and
 * compare only those known entries, since the configuration given from outside may add others. The
 * binding belongs to the whole process, so the fixture unloads it after each test.
 */
#include "support/LibraryFolderFixture.h"

#include "engine/LibODBC.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

void WriteFile(const QString& path, const QByteArray& text)
{
  // A failed ASSERT_TRUE returns from this function only, and it requires the function to return
  // void.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(text);
}

QByteArray ReadFile(const QString& path)
{
  QFile file(path);
  // The added line break keeps a section header appended afterwards off the last line of a file
  // that does not end in one. A file that cannot be opened counts as empty.
  return file.open(QIODevice::ReadOnly) ? file.readAll() + "\n" : QByteArray();
}

// unixODBC reads its configuration folder from the environment once per process and keeps it, so
// the entries these tests list are added to the configuration every other ODBC test of this
// program uses (the test servers' drivers and data sources, when given), before any test runs.
class TTestConfiguration : public testing::Environment {
public:
  void SetUp() override
  {
    ASSERT_TRUE(FFolder.isValid());
    const QDir dir(FFolder.path());
    // The given settings are read here, before the same variables are overwritten at the end.
    const QString given = QFile::decodeName(qgetenv("ODBCSYSINI"));
    const QString givenInst = qEnvironmentVariableIsEmpty("ODBCINSTINI") ? u"odbcinst.ini"_s
                                                                           : qEnvironmentVariable("ODBCINSTINI");
    const QString givenUser = QFile::decodeName(qgetenv("ODBCINI"));
    const auto existing = [](const QString& folder, const QString& name) {
      return folder.isEmpty() ? QByteArray() : ReadFile(QDir(folder).filePath(name));
    };
    // The driver files named here do not exist, which is enough because the tests list names and
    // never connect. The umlauts check that names are decoded correctly.
    WriteFile(dir.filePath(u"odbcinst.ini"_s),
              existing(given, givenInst) +
                  "[Deverir Test Driver]\nDriver = /nonexistent/libdeverir-test.so\n\n"
                  "[SQL Server Native Client 11.0]\nDriver = /nonexistent/libsqlncli.so\n\n"
                  "[Größe ODBC Driver]\nDriver = /nonexistent/libgroesse.so\n");
    WriteFile(dir.filePath(u"odbc.ini"_s), existing(given, u"odbc.ini"_s) +
                                               "[System Source]\nDriver = Deverir Test Driver\n\n"
                                               "[A data source name longer than thirty-two characters]\n"
                                               "Driver = Deverir Test Driver\n");
    WriteFile(dir.filePath(u"user.ini"_s), (givenUser.isEmpty() ? QByteArray() : ReadFile(givenUser)) +
                                               "[User Source]\nDriver = Deverir Test Driver\n\n"
                                               "[Ärger]\nDriver = Deverir Test Driver\n");
    qputenv("ODBCSYSINI", QFile::encodeName(FFolder.path()));
    qputenv("ODBCINSTINI", "odbcinst.ini");
    qputenv("ODBCINI", QFile::encodeName(dir.filePath(u"user.ini"_s)));
  }

private:
  // Deletes the folder when destroyed, so it is a member: the configuration must exist for as long
  // as the tests run.
  QTemporaryDir FFolder;
};

// Initialising this variable registers the environment before main runs; GoogleTest then owns and
// deletes the object.
[[maybe_unused]] testing::Environment* const TestConfiguration =
    testing::AddGlobalTestEnvironment(new TTestConfiguration);

// The names of `all` that are among `ours`, in the order `all` gives them.
QStringList OnlyOurs(const QStringList& all, const QStringList& ours)
{
  QStringList kept;
  for (const QString& name : all)
    if (ours.contains(name))
      kept.append(name);
  return kept;
}

class LibODBCTest : public TLibraryFolderFixture {
protected:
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

  const QStringList ours({u"Deverir Test Driver"_s, u"SQL Server Native Client 11.0"_s, u"Größe ODBC Driver"_s});
  EXPECT_EQ(OnlyOurs(ODBCDriverDescriptions(), ours), ours) << ODBCDriverDescriptions().join(u',').toStdString();
}

TEST_F(LibODBCTest, DataSourcesListUserAndSystemNamesCutTo32Characters)
{
  LoadLibODBC();

  const QStringList names = ODBCDataSourceNames();
  // User sources come before system ones. The long name is cut after its 32nd character, the "t"
  // of "thirty-two".
  const QStringList ours(
      {u"User Source"_s, u"Ärger"_s, u"System Source"_s, u"A data source name longer than t"_s});
  EXPECT_EQ(OnlyOurs(names, ours), ours) << names.join(u',').toStdString();
  for (const QString& name : names)
    EXPECT_LE(name.size(), 32) << name.toStdString();
}

TEST_F(LibODBCTest, ListsAreEmptyWithoutTheDriverManager)
{
  // Nothing is loaded here, so this also relies on earlier tests having unloaded in TearDown.
  EXPECT_EQ(LibODBCLoadState(), lsNotLoaded);
  EXPECT_TRUE(ODBCDriverDescriptions().isEmpty());
  EXPECT_TRUE(ODBCDataSourceNames().isEmpty());
}

} // namespace
