// The flow-control and import form members of the facade.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirImportFamily : protected TCCDeverirFamily {
public:
  // Long-running operations: a flow controller is started (on a worker: the call returns when
  // the run has ended), paused, resumed and stopped.
  void startFlow(TDeverirHandle hFlowController);
  void stopFlow(TDeverirHandle hFlowController);
  void pauseFlow(TDeverirHandle hFlowController);
  void resumeFlow(TDeverirHandle hFlowController);

  // The import form service (form type 65): its run, sources, table and field mappings,
  // preparation steps, change notices, support flags and validations. A failed member tells why
  // through "CSImportFormErrorMessagePopup" on the import object.
  TDeverirHandle importFormObtainFlowControllerCSRef(TDeverirHandle hCMFormService);
  void importFormSetImportType(TDeverirHandle hCMFormService, int32_t importTypeEnum);
  void importFormAddQuery(TDeverirHandle hCMFormService, const QString& sourceFile, const QString& queryName,
                          const QString& query);
  void importFormModifyQuery(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping, const QString& newQueryName,
                             const QString& newQuery);
  void importFormDeleteQuery(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping);
  bool importFormPreparePossibleRecordDelimiter(TDeverirHandle hCMFormService);
  bool importFormPrepareFixedWidth(TDeverirHandle hCMFormService);
  bool importFormPreparePossibleTagIdentifiers(TDeverirHandle hCMFormService);
  bool importFormPrepareTableMappings(TDeverirHandle hCMFormService);
  bool importFormPrepareFieldMappings(TDeverirHandle hCMFormService);
  void importFormPreparePreviews(TDeverirHandle hCMFormService);
  void importFormPrepareFieldMappingsResultPreview(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping);
  void importFormPrepareStart(TDeverirHandle hCMFormService);
  // The target database's tables, which a table mapping's target table name may name.
  bool importFormPrepareTargetTables(TDeverirHandle hCMFormService);
  void importFormSmartMatchFieldMappings(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping);
  void importFormDirectMatchFieldMappings(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping);
  void importFormUnmatchFieldMappings(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping);
  TDeverirHandle importFormDuplicateFieldMapping(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping,
                                                 TDeverirHandle hCMFieldMapping);
  // One field (both handles), a table's fields (field nil) or every table's (both nil).
  bool importFormReassignFieldTypes(TDeverirHandle hCMFormService, bool guessType, TDeverirHandle hCMTableMapping,
                                    TDeverirHandle hCMFieldMapping);
  bool importFormInsertSourceWithTableMapping(TDeverirHandle hCMFormService, TDeverirHandle hCMImportSourceInsertAfter,
                                              const QString& newSourcePath, TDeverirHandle& hNewCMImportSource);
  bool importFormInsertODBCSourceWithTableMapping(TDeverirHandle hCMFormService,
                                                  TDeverirHandle hCMImportSourceInsertAfter, const QString& newConnStr,
                                                  TDeverirHandle& hNewCMImportSource);
  bool importFormUpdateSourceWithTableMapping(TDeverirHandle hCMFormService, TDeverirHandle hCMImportSource,
                                              const QString& newSourcePath);
  void importFormRemoveImportSource(TDeverirHandle hCMFormService, TDeverirHandle hCMImportSource);
  bool importFormRefreshFilePreview(TDeverirHandle hCMFormService, TDeverirHandle hCMImportSource);
  void importFormRemoveTableMapping(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping);
  void importFormMoveTableMapping(TDeverirHandle hCMFormService, TDeverirHandle hCMSourceTableMapping,
                                  TDeverirHandle hCMTargetTableMapping, bool afterTarget);
  void importFormMoveTableMappingGroup(TDeverirHandle hCMFormService, TDeverirHandle hCMSourceTableMapping,
                                       TDeverirHandle hCMTargetTableMapping, bool afterTarget);
  void importFormMergeTableMapping(TDeverirHandle hCMFormService, TDeverirHandle hCMSourceTableMapping,
                                   TDeverirHandle hCMTargetTableMapping);
  void importFormExtractTableMapping(TDeverirHandle hCMFormService, TDeverirHandle hCMSourceTableMapping);
  void importFormGroupTableMappings(TDeverirHandle hCMFormService);
  void importFormRefreshTableMappingProperties(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping);
  TDeverirHandle importFormCreateDataFormatting(TDeverirHandle hCMFormService, TDeverirHandle hFromExistingFormatting);
  void importFormDeleteDataFormatting(TDeverirHandle hCMFormService, TDeverirHandle hCMDataFormatting);
  void importFormPasteDataFormatting(TDeverirHandle hCMFormService, TDeverirHandle hCMSourceTableMapping,
                                     TDeverirHandle hCMTargetTableMapping);
  void importFormRefreshCustomFieldFormatPropertiesForFieldMapping(TDeverirHandle hCMFormService,
                                                                   TDeverirHandle hCMTableMapping,
                                                                   TDeverirHandle hCMFieldMapping);
  void importFormNotifyPropertyChanged(TDeverirHandle hCMFormService, int32_t importProperty);
  void importFormNotifyTableMappingPropertyChanged(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping,
                                                   int32_t importProperty);
  void importFormNotifyFieldPropertyChanged(TDeverirHandle hCMFormService, int32_t importFieldDataFormattingProperty);
  void importFormVerifyIsSupportProperty(TDeverirHandle hCMFormService, int32_t formProperty);
  bool importFormVerifyIsSupportProperty(TDeverirHandle hCMFormService, TDeverirHandle hCMImportSource,
                                         int32_t formProperty);
  bool importFormValidateImportConfigurations(TDeverirHandle hCMFormService, int32_t importProperty);
  bool importFormValidateTableMapping(TDeverirHandle hCMFormService, int32_t tableMappingProperty);
  bool importFormValidateFieldMapping(TDeverirHandle hCMFormService, int32_t fieldMappingProperty);
  QString importFormObtainFormattedDateTimeExample(TDeverirHandle hCMFormService, int32_t dateTimeOrder,
                                                   int32_t dateOrder, const QString& dateDelimiter,
                                                   bool useYearDelimiter, const QString& yearDelimiter,
                                                   const QString& timeDelimiter);
  // length and scale are written only when the answer is true.
  bool importFormObtainFieldTypeDefaultLengthAndScale(TDeverirHandle hCMFormService, TCCConnType connType,
                                                      const QString& fieldType, int32_t& length, int32_t& scale);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
