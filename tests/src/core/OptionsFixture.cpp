#include "src/core/OptionsFixture.h"

#include "core/OracleClientLocator.h"
#include "platform/DeverirRegistry.h"
#include "platform/LibraryFolder.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

void TOptionsFixture::SetUp()
{
  ASSERT_TRUE(QDir().mkpath(Home()));
  FEnvironment.Set("HOME", QFile::encodeName(Home()));
  FEnvironment.Set("PATH", QByteArray(""));
  FOracleClientPath = OracleClientPath();
  FOracleClientCandidates = OracleClientCandidates();
  FOptions = DeverirOptions;
  FOptionDefaults = DeverirOptionDefaults;
  FFolderOptions = FolderOptions;
  FFolderOptionDefaults = FolderOptionDefaults;
  FToolPaths = ToolPaths;
  FDataFolders = DataFolders;
}

void TOptionsFixture::TearDown()
{
  OracleClientPath() = FOracleClientPath;
  OracleClientCandidates() = FOracleClientCandidates;
  DeverirOptions = FOptions;
  DeverirOptionDefaults = FOptionDefaults;
  FolderOptions = FFolderOptions;
  FolderOptionDefaults = FFolderOptionDefaults;
  ToolPaths = FToolPaths;
  DataFolders = FDataFolders;
  SetLibraryFolder(QString());
}

QString TOptionsFixture::Home() const { return FRegistry.Path() + u"/home"_s; }

void TOptionsFixture::Store(const QString& key, const QString& name, const TStoredValue& value)
{
  TDeverirRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key, true));
  if (const uint32_t* number = std::get_if<uint32_t>(&value))
    ASSERT_TRUE(reg.WriteDword(name, *number));
  else
    ASSERT_TRUE(reg.WriteString(name, std::get<QString>(value)));
}
