// The wrappers of the import form service's model: the form with its support flags, the import,
// its sources with their formatting, the value formatting, the run's progress, and the table and
// field mappings. Each holds one core-library handle that its user sets and reads or writes that
// object's properties by the core library's numbers, inside a bracket that the caller holds. The
// wizard makes these wrappers itself around the handles the core library hands out, never
// through the wrapper registry, and frees them itself.
#pragma once

#include "PropertyNumbers.h"
#include "model/CMBase.h"
#include "model/CMForm.h"

#include <QStringList>

// TCMImportType: the kind of an import and of each of its sources.
enum TCMImportType : int32_t {
  ImportTypeDBase = 0,
  ImportTypeText = 1,
  ImportTypeCSV = 2,
  ImportTypeExcel = 3,
  ImportTypeXML = 4,
  ImportTypeJSON = 5,
  ImportTypeMSAccessDatabase = 6,
  ImportTypeODBC = 7,
  ImportTypeParadox = 8,
  ImportTypeParquet = 9
};

class TCMImportWizardForm : public TCMForm {
public:
  // TCMImportWizardFormProperty; every number from 4 to 48 is a support flag.
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportWizardForm.tbl"
#include "model/PropertyMembers.inc"

  // A support flag (4 to 48) by its number.
  bool IsSupport(int32_t flag) { return GetBoolProperty(flag); }
  void SetIsSupport(int32_t flag, bool value) { SetBoolProperty(flag, value); }
};

class TCMImport : public TCMBase {
public:
  // TCMImportProperty (the numbers the wizard uses).
#define DEVERIR_PROPERTY_TABLE "properties/import/Import.tbl"
#include "model/PropertyMembers.inc"

  uint32_t SourceFilesCount() { return readListCount(ImportSourceFiles); }
  QString GetSourceFile(int32_t index) { return readString(ImportSourceFiles, index); }
  // Inserts at index; -1 appends.
  void addSourceFile(const QString& value, int32_t index) { insertString(ImportSourceFiles, value, index); }
  void removeAllSourceFiles() { removeAllStrings(ImportSourceFiles); }
  uint32_t ImportSourcesCount() { return readListCount(ImportImportSources); }
  // A non-empty password goes enciphered; an empty one clears the stored password.
  void SetAccessDBPassword(const QString& value) { WritePassword(ImportAccessDBPassword, value); }
  void SetAccessLogonPassword(const QString& value) { WritePassword(ImportAccessLogonPassword, value); }
  uint32_t TableMappingsCount() { return readListCount(ImportTableMappings); }
  TDeverirHandle GetTableMapping(int32_t index) { return readObject(ImportTableMappings, index); }
  uint32_t TargetTablesCount() { return readListCount(ImportTargetTables); }
  TDeverirHandle GetTargetTable(int32_t index) { return readObject(ImportTargetTables, index); }
  // The Boolean options of the advanced options dialog by their numbers (46 to 54).
  bool Option(int32_t property) { return readBool(property, -1); }
  void SetOption(int32_t property, bool value) { writeBool(property, value, -1); }

private:
  void WritePassword(int32_t property, const QString& value);
};

class TCMImportSource : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportSource.tbl"
#include "model/PropertyMembers.inc"
};

class TCMImportSourceDataFormatting : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportSourceDataFormatting.tbl"
#include "model/PropertyMembers.inc"

  uint32_t BreakLinesCount() { return readListCount(BreakLines); }
  int32_t GetBreakLine(int32_t index) { return readInt(BreakLines, index); }
  void addBreakLine(int32_t value) { insertInt(BreakLines, value, -1); }
  void removeAllBreakLines() { removeAllInts(BreakLines); }
  uint32_t SampleTextDataCount() { return readListCount(SampleTextData); }
  QString GetSampleTextData(int32_t index) { return readString(SampleTextData, index); }
};

class TCMImportFieldDataFormatting : public TCMBase {
public:
  // TCMImportFieldDataFormattingProperty.
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportFieldDataFormatting.tbl"
#include "PropertyEnumerators.inc"
  };
};

class TCMImportProgressInfo : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportProgressInfo.tbl"
#include "model/PropertyMembers.inc"

  uint64_t Counter(int32_t property) { return readUInt64(property, -1); }
  uint32_t ProgressMessagesCount() { return readListCount(ProgressMessages); }
  QString GetProgressMessage(int32_t index) { return readString(ProgressMessages, index); }
  void removeAllProgressMessages() { removeAllStrings(ProgressMessages); }
};

class TCMImportTableMapping : public TCMBase {
public:
  // TCMImportTableMappingProperty.
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportTableMapping.tbl"
#include "model/PropertyMembers.inc"

  // The mapping's name is its own property 0, whatever the base's display-name number says.
  QString GetDisplayName() override { return readString(ImportTableMappingDisplayName, -1); }
  uint32_t FieldMappingsCount() { return readListCount(ImportTableMappingFieldMappings); }
  TDeverirHandle GetFieldMapping(int32_t index) { return readObject(ImportTableMappingFieldMappings, index); }
  TDeverirHandle PreviewDataset() { return readVariantRef(ImportTableMappingPreviewDataset); }
};

class TCMImportFieldMapping : public TCMBase {
public:
  // TCMImportFieldMappingProperty.
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportFieldMapping.tbl"
#include "model/PropertyMembers.inc"
};

// The engine's own objects of the target database: one of its tables, which a table mapping's
// TargetTable names when the import goes into that table, and one of the table's fields, which a
// field mapping's TargetField names.
class TCMImportTargetTable : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportTargetTable.tbl"
#include "model/PropertyMembers.inc"

  uint32_t FieldsCount() { return readListCount(ImportTargetTableFields); }
  TDeverirHandle GetField(int32_t index) { return readObject(ImportTargetTableFields, index); }
};

class TCMImportTargetField : public TCMBase {
public:
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportTargetField.tbl"
#include "model/PropertyMembers.inc"
};
