// The connection behind a file data source of a charts workspace, and the session of a running
// file import. The file server is an SQLite connection to the database the file was imported
// into; it also knows the source file, the kind of that file, the database file's name and its
// import, and it shows the icon of the file's kind whether it is open or not. Its information
// pane lists none of the settings lines an SQLite connection lists.
//
// A session gives access to its file server and to the import form service that the import
// wizard drives. Forms make a session wrapper for a moment on the handle the core library gave
// them, outside the wrapper registry: set the handle, open read access, read the form service,
// close the access and free the wrapper. The form service belongs to the core library.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMImport.h"
#include "model/CMServer.h"

class TCMChartsFileServer : public TCMServer_SQLITE {
public:
#define DEVERIR_PROPERTY_TABLE "properties/servers/ChartsFileServer.tbl"
#include "model/PropertyMembers.inc"

  QString FSourceFile_Cache;
  TCMImportType FFileType_Cache = ImportTypeText;

  // The caller holds read access.
  void fetchProperties() override;
  // The lists of connections show a file connection with the icon of its file's kind.
  int32_t ImportFileType() const override { return FFileType_Cache; }
  int32_t GetImageIndex() override;
  QString GetImage64StrOpened() override { return QStringLiteral("SQLITE_ON_64"); }
  QString GetImage64StrClosed() override { return QStringLiteral("SQLITE_OFF_64"); }
};

class TCMChartsDataSourceImportFileSession : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/charts/ChartsDataSourceImportFileSession.tbl"
#include "model/PropertyMembers.inc"
};
