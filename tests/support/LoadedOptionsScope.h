// What loading the program's options changes, for a test that loads them: the options, the
// folders, the tool paths and the Oracle client's path as the test found them come back, and the
// library folder is forgotten, when the scope ends.
#pragma once

#include "core/DeverirFolders.h"
#include "core/DeverirOptions.h"
#include "core/OracleClientLocator.h"
#include "platform/LibraryFolder.h"

#include <QString>
#include <QStringList>

class TLoadedOptionsScope {
public:
  TLoadedOptionsScope() = default;
  ~TLoadedOptionsScope()
  {
    OracleClientPath() = FOracleClientPath;
    OracleClientCandidates() = FOracleClientCandidates;
    DeverirOptions = Found;
    DeverirOptionDefaults = FOptionDefaults;
    FolderOptions = FFolderOptions;
    FolderOptionDefaults = FFolderOptionDefaults;
    ToolPaths = FToolPaths;
    DataFolders = FDataFolders;
    SetLibraryFolder(QString());
  }
  TLoadedOptionsScope(const TLoadedOptionsScope&) = delete;
  TLoadedOptionsScope& operator=(const TLoadedOptionsScope&) = delete;

  // The options the test found.
  const TDeverirOptions Found = DeverirOptions;

private:
  const TDeverirOptions FOptionDefaults = DeverirOptionDefaults;
  const TFolderOptions FFolderOptions = FolderOptions;
  const TFolderOptions FFolderOptionDefaults = FolderOptionDefaults;
  const TToolPaths FToolPaths = ToolPaths;
  const TDataFolders FDataFolders = DataFolders;
  const QString FOracleClientPath = OracleClientPath();
  const QStringList FOracleClientCandidates = OracleClientCandidates();
};
