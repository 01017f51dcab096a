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
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportWizardForm.tbl"
#include "PropertyEnumerators.inc"
  };

  TDeverirHandle Import() { return GetObjectProperty(ImportWizardFormImport); }
  TDeverirHandle ProgressInfo() { return GetObjectProperty(ImportWizardFormProgressInfo); }
  TDeverirHandle PropertiesScrollBox() { return GetObjectProperty(ImportWizardFormPropertyScrollBox); }
  TDeverirHandle CustomFieldFormatPropertyScrollBox()
  {
    return GetObjectProperty(ImportWizardFormCustomFieldFormatPropertyScrollBox);
  }
  // A support flag (4 to 48) by its number.
  bool IsSupport(int32_t flag) { return GetBoolProperty(flag); }
  void SetIsSupport(int32_t flag, bool value) { SetBoolProperty(flag, value); }
};

class TCMImport : public TCMBase {
public:
  // TCMImportProperty (the numbers the wizard uses).
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/import/Import.tbl"
#include "PropertyEnumerators.inc"
  };

  TDeverirHandle Profile() { return readObject(ImportProfile, -1); }
  uint32_t SourceFilesCount() { return readListCount(ImportSourceFiles); }
  QString GetSourceFile(int32_t index) { return readString(ImportSourceFiles, index); }
  // Inserts at index; -1 appends.
  void addSourceFile(const QString& value, int32_t index) { insertString(ImportSourceFiles, value, index); }
  void removeAllSourceFiles() { removeAllStrings(ImportSourceFiles); }
  uint32_t ImportSourcesCount() { return readListCount(ImportImportSources); }
  TDeverirHandle CurrentSource() { return readObject(ImportCurrentSource, -1); }
  void SetCurrentSource(TDeverirHandle value) { writeObject(ImportCurrentSource, value, -1); }
  uint32_t Encoding() { return readUInt(ImportEncoding, -1); }
  void SetEncoding(uint32_t value) { writeUInt(ImportEncoding, value, -1); }
  QString AccessSystemDBFile() { return readString(ImportAccessSystemDBFile, -1); }
  void SetAccessSystemDBFile(const QString& value) { writeString(ImportAccessSystemDBFile, value, -1); }
  QString AccessLogonName() { return readString(ImportAccessLogonName, -1); }
  void SetAccessLogonName(const QString& value) { writeString(ImportAccessLogonName, value, -1); }
  // A non-empty password goes enciphered; an empty one clears the stored password.
  void SetAccessDBPassword(const QString& value) { WritePassword(ImportAccessDBPassword, value); }
  void SetAccessLogonPassword(const QString& value) { WritePassword(ImportAccessLogonPassword, value); }
  uint32_t TableMappingsCount() { return readListCount(ImportTableMappings); }
  TDeverirHandle GetTableMapping(int32_t index) { return readObject(ImportTableMappings, index); }
  uint32_t TargetTablesCount() { return readListCount(ImportTargetTables); }
  TDeverirHandle GetTargetTable(int32_t index) { return readObject(ImportTargetTables, index); }
  int32_t ImportMode() { return readInt(ImportImportMode, -1); }
  void SetImportMode(int32_t value) { writeInt(ImportImportMode, value, -1); }
  bool ContinueOnError() { return readBool(ImportContinueOnError, -1); }
  void SetContinueOnError(bool value) { writeBool(ImportContinueOnError, value, -1); }
  bool UseEmptyStringAsNull() { return readBool(ImportUseEmptyStringAsNull, -1); }
  void SetUseEmptyStringAsNull(bool value) { writeBool(ImportUseEmptyStringAsNull, value, -1); }
  bool IsDetectDataTypes() { return readBool(ImportIsDetectDataTypes, -1); }
  void SetIsDetectDataTypes(bool value) { writeBool(ImportIsDetectDataTypes, value, -1); }
  // The Boolean options of the advanced options dialog by their numbers (46 to 54).
  bool Option(int32_t property) { return readBool(property, -1); }
  void SetOption(int32_t property, bool value) { writeBool(property, value, -1); }
  uint64_t MultipleQueriesEachExecutionMaxStatementSize()
  {
    return readUInt64(ImportMultipleQueriesEachExecutionMaxStatementSize, -1);
  }
  void SetMultipleQueriesEachExecutionMaxStatementSize(uint64_t value)
  {
    writeUInt64(ImportMultipleQueriesEachExecutionMaxStatementSize, value, -1);
  }

private:
  void WritePassword(int32_t property, const QString& value);
};

class TCMImportSource : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportSource.tbl"
#include "PropertyEnumerators.inc"
  };

  QString GetSourceFile() { return readString(SourceFile, -1); }
  void SetSourceFile(const QString& value) { writeString(SourceFile, value, -1); }
  QString GetSourceFileLocation() { return readString(SourceFileLocation, -1); }
  QString GetFilePreview() { return readString(FilePreview, -1); }
  TCMImportType GetFileType() { return TCMImportType(readInt(FileType, -1)); }
  QString GetErrorMsg() { return readString(ErrorMsg, -1); }
};

class TCMImportSourceDataFormatting : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportSourceDataFormatting.tbl"
#include "PropertyEnumerators.inc"
  };

  int32_t GetFieldSeparationType() { return readInt(FieldSeparationType, -1); }
  uint32_t BreakLinesCount() { return readListCount(BreakLines); }
  int32_t GetBreakLine(int32_t index) { return readInt(BreakLines, index); }
  void addBreakLine(int32_t value) { insertInt(BreakLines, value, -1); }
  void removeAllBreakLines() { removeAllInts(BreakLines); }
  uint32_t SampleTextDataCount() { return readListCount(SampleTextData); }
  QString GetSampleTextData(int32_t index) { return readString(SampleTextData, index); }
  TDeverirHandle GetImportFieldDataFormatting() { return readObject(ImportFieldDataFormatting, -1); }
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
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportProgressInfo.tbl"
#include "PropertyEnumerators.inc"
  };

  uint64_t Counter(int32_t property) { return readUInt64(property, -1); }
  uint32_t ProgressMessagesCount() { return readListCount(ProgressMessages); }
  QString GetProgressMessage(int32_t index) { return readString(ProgressMessages, index); }
  void removeAllProgressMessages() { removeAllStrings(ProgressMessages); }
  bool GetImportSuccess() { return readBool(ImportSuccess, -1); }
};

class TCMImportTableMapping : public TCMBase {
public:
  // TCMImportTableMappingProperty.
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportTableMapping.tbl"
#include "PropertyEnumerators.inc"
  };

  // The mapping's name is its own property 0, whatever the base's display-name number says.
  QString GetDisplayName() override { return readString(ImportTableMappingDisplayName, -1); }
  QString SourceFile() { return readString(ImportTableMappingSourceFile, -1); }
  QString SourceTableName() { return readString(ImportTableMappingSourceTableName, -1); }
  QString TargetTableName() { return readString(ImportTableMappingTargetTableName, -1); }
  void SetTargetTableName(const QString& value) { writeString(ImportTableMappingTargetTableName, value, -1); }
  TDeverirHandle TargetTable() { return readObject(ImportTableMappingTargetTable, -1); }
  void SetTargetTable(TDeverirHandle value) { writeObject(ImportTableMappingTargetTable, value, -1); }
  bool IsUserDefinedQuery() { return readBool(ImportTableMappingIsUserDefinedQuery, -1); }
  bool IsSelected() { return readBool(ImportTableMappingIsSelected, -1); }
  void SetIsSelected(bool value) { writeBool(ImportTableMappingIsSelected, value, -1); }
  bool IsNewTable() { return readBool(ImportTableMappingIsNewTable, -1); }
  void SetIsNewTable(bool value) { writeBool(ImportTableMappingIsNewTable, value, -1); }
  QString ConditionalQuery() { return readString(ImportTableMappingConditionalQuery, -1); }
  void SetConditionalQuery(const QString& value) { writeString(ImportTableMappingConditionalQuery, value, -1); }
  QString UserDefinedQuery() { return readString(ImportTableMappingUserDefinedQuery, -1); }
  uint32_t FieldMappingsCount() { return readListCount(ImportTableMappingFieldMappings); }
  TDeverirHandle GetFieldMapping(int32_t index) { return readObject(ImportTableMappingFieldMappings, index); }
  TDeverirHandle PreviewDataset() { return readVariantRef(ImportTableMappingPreviewDataset); }
  QString FilePreview() { return readString(ImportTableMappingFilePreview, -1); }
  TDeverirHandle ImportSource() { return readObject(ImportTableMappingImportSource, -1); }
  TDeverirHandle SourceDataFormatting() { return readObject(ImportTableMappingSourceFormatting, -1); }
  int32_t GroupID() { return readInt(ImportTableMappingGroupID, -1); }
};

class TCMImportFieldMapping : public TCMBase {
public:
  // TCMImportFieldMappingProperty.
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportFieldMapping.tbl"
#include "PropertyEnumerators.inc"
  };

  QString SourceFieldName() { return readString(ImportFieldMappingSourceFieldName, -1); }
  void SetSourceFieldName(const QString& value) { writeString(ImportFieldMappingSourceFieldName, value, -1); }
  QString TargetFieldName() { return readString(ImportFieldMappingTargetFieldName, -1); }
  void SetTargetFieldName(const QString& value) { writeString(ImportFieldMappingTargetFieldName, value, -1); }
  TDeverirHandle TargetField() { return readObject(ImportFieldMappingTargetField, -1); }
  void SetTargetField(TDeverirHandle value) { writeObject(ImportFieldMappingTargetField, value, -1); }
  bool IsSelected() { return readBool(ImportFieldMappingIsSelected, -1); }
  void SetIsSelected(bool value) { writeBool(ImportFieldMappingIsSelected, value, -1); }
  bool IsKey() { return readBool(ImportFieldMappingIsKey, -1); }
  void SetIsKey(bool value) { writeBool(ImportFieldMappingIsKey, value, -1); }
  QString FieldType() { return readString(ImportFieldMappingFieldType, -1); }
  void SetFieldType(const QString& value) { writeString(ImportFieldMappingFieldType, value, -1); }
  int32_t FieldLength() { return readInt(ImportFieldMappingFieldLength, -1); }
  void SetFieldLength(int32_t value) { writeInt(ImportFieldMappingFieldLength, value, -1); }
  int32_t FieldScale() { return readInt(ImportFieldMappingFieldScale, -1); }
  void SetFieldScale(int32_t value) { writeInt(ImportFieldMappingFieldScale, value, -1); }
  bool FieldAutoIncrement() { return readBool(ImportFieldMappingFieldAutoIncrement, -1); }
  void SetFieldAutoIncrement(bool value) { writeBool(ImportFieldMappingFieldAutoIncrement, value, -1); }
  TDeverirHandle CustomFormatting() { return readObject(ImportFieldMappingCustomFormatting, -1); }
  void SetCustomFormatting(TDeverirHandle value) { writeObject(ImportFieldMappingCustomFormatting, value, -1); }
};

// The engine's own objects of the target database: one of its tables, which a table mapping's
// TargetTable names when the import goes into that table, and one of the table's fields, which a
// field mapping's TargetField names.
class TCMImportTargetTable : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportTargetTable.tbl"
#include "PropertyEnumerators.inc"
  };

  QString Name() { return readString(ImportTargetTableName, -1); }
  uint32_t FieldsCount() { return readListCount(ImportTargetTableFields); }
  TDeverirHandle GetField(int32_t index) { return readObject(ImportTargetTableFields, index); }
};

class TCMImportTargetField : public TCMBase {
public:
  enum TProperty : int32_t {
#define DEVERIR_PROPERTY_TABLE "properties/import/ImportTargetField.tbl"
#include "PropertyEnumerators.inc"
  };

  QString Name() { return readString(ImportTargetFieldName, -1); }
  QString FieldType() { return readString(ImportTargetFieldType, -1); }
  bool IsKey() { return readBool(ImportTargetFieldIsKey, -1); }
};
