// The flow-control and import form members of the facade.
#include "engine/CCDeverirImport.h"

#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

void TCCDeverirImportFamily::startFlow(TDeverirHandle hFlowController) { LibCC::startFlow(FCCHandle, hFlowController); }

void TCCDeverirImportFamily::stopFlow(TDeverirHandle hFlowController) { LibCC::stopFlow(FCCHandle, hFlowController); }

void TCCDeverirImportFamily::pauseFlow(TDeverirHandle hFlowController) { LibCC::pauseFlow(FCCHandle, hFlowController); }

void TCCDeverirImportFamily::resumeFlow(TDeverirHandle hFlowController)
{
  LibCC::resumeFlow(FCCHandle, hFlowController);
}

TDeverirHandle TCCDeverirImportFamily::importFormObtainFlowControllerCSRef(TDeverirHandle hCMFormService)
{
  return LibCC::importFormObtainFlowControllerCSRef(FCCHandle, hCMFormService);
}

void TCCDeverirImportFamily::importFormSetImportType(TDeverirHandle hCMFormService, int32_t importTypeEnum)
{
  LibCC::importFormSetImportType(FCCHandle, hCMFormService, importTypeEnum);
}

void TCCDeverirImportFamily::importFormAddQuery(TDeverirHandle hCMFormService, const QString& sourceFile,
                                                const QString& queryName, const QString& query)
{
  LibCC::importFormAddQuery(FCCHandle, hCMFormService, TCCTextArg(sourceFile), TCCTextArg(queryName),
                            TCCTextArg(query));
}

void TCCDeverirImportFamily::importFormModifyQuery(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping,
                                                   const QString& newQueryName, const QString& newQuery)
{
  LibCC::importFormModifyQuery(FCCHandle, hCMFormService, hCMTableMapping, TCCTextArg(newQueryName),
                               TCCTextArg(newQuery));
}

void TCCDeverirImportFamily::importFormDeleteQuery(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping)
{
  LibCC::importFormDeleteQuery(FCCHandle, hCMFormService, hCMTableMapping);
}

bool TCCDeverirImportFamily::importFormPreparePossibleRecordDelimiter(TDeverirHandle hCMFormService)
{
  return LibCC::importFormPreparePossibleRecordDelimiter(FCCHandle, hCMFormService) != 0;
}

bool TCCDeverirImportFamily::importFormPrepareFixedWidth(TDeverirHandle hCMFormService)
{
  return LibCC::importFormPrepareFixedWidth(FCCHandle, hCMFormService) != 0;
}

bool TCCDeverirImportFamily::importFormPreparePossibleTagIdentifiers(TDeverirHandle hCMFormService)
{
  return LibCC::importFormPreparePossibleTagIdentifiers(FCCHandle, hCMFormService) != 0;
}

bool TCCDeverirImportFamily::importFormPrepareTableMappings(TDeverirHandle hCMFormService)
{
  return LibCC::importFormPrepareTableMappings(FCCHandle, hCMFormService) != 0;
}

bool TCCDeverirImportFamily::importFormPrepareFieldMappings(TDeverirHandle hCMFormService)
{
  return LibCC::importFormPrepareFieldMappings(FCCHandle, hCMFormService) != 0;
}

void TCCDeverirImportFamily::importFormPreparePreviews(TDeverirHandle hCMFormService)
{
  LibCC::importFormPreparePreviews(FCCHandle, hCMFormService);
}

void TCCDeverirImportFamily::importFormPrepareFieldMappingsResultPreview(TDeverirHandle hCMFormService,
                                                                         TDeverirHandle hCMTableMapping)
{
  LibCC::importFormPrepareFieldMappingsResultPreview(FCCHandle, hCMFormService, hCMTableMapping);
}

void TCCDeverirImportFamily::importFormPrepareStart(TDeverirHandle hCMFormService)
{
  LibCC::importFormPrepareStart(FCCHandle, hCMFormService);
}

bool TCCDeverirImportFamily::importFormPrepareTargetTables(TDeverirHandle hCMFormService)
{
  return LibCC::importFormPrepareTargetTables(FCCHandle, hCMFormService) != 0;
}

void TCCDeverirImportFamily::importFormSmartMatchFieldMappings(TDeverirHandle hCMFormService,
                                                               TDeverirHandle hCMTableMapping)
{
  LibCC::importFormSmartMatchFieldMappings(FCCHandle, hCMFormService, hCMTableMapping);
}

void TCCDeverirImportFamily::importFormDirectMatchFieldMappings(TDeverirHandle hCMFormService,
                                                                TDeverirHandle hCMTableMapping)
{
  LibCC::importFormDirectMatchFieldMappings(FCCHandle, hCMFormService, hCMTableMapping);
}

void TCCDeverirImportFamily::importFormUnmatchFieldMappings(TDeverirHandle hCMFormService,
                                                            TDeverirHandle hCMTableMapping)
{
  LibCC::importFormUnmatchFieldMappings(FCCHandle, hCMFormService, hCMTableMapping);
}

TDeverirHandle TCCDeverirImportFamily::importFormDuplicateFieldMapping(TDeverirHandle hCMFormService,
                                                                       TDeverirHandle hCMTableMapping,
                                                                       TDeverirHandle hCMFieldMapping)
{
  return LibCC::importFormDuplicateFieldMapping(FCCHandle, hCMFormService, hCMTableMapping, hCMFieldMapping);
}

bool TCCDeverirImportFamily::importFormReassignFieldTypes(TDeverirHandle hCMFormService, bool guessType,
                                                          TDeverirHandle hCMTableMapping,
                                                          TDeverirHandle hCMFieldMapping)
{
  return LibCC::importFormReassignFieldTypes(FCCHandle, hCMFormService, guessType, hCMTableMapping, hCMFieldMapping) !=
         0;
}

bool TCCDeverirImportFamily::importFormInsertSourceWithTableMapping(TDeverirHandle hCMFormService,
                                                                    TDeverirHandle hCMImportSourceInsertAfter,
                                                                    const QString& newSourcePath,
                                                                    TDeverirHandle& hNewCMImportSource)
{
  hNewCMImportSource = 0;
  return LibCC::importFormInsertSourceWithTableMapping(FCCHandle, hCMFormService, hCMImportSourceInsertAfter,
                                                       TCCTextArg(newSourcePath), &hNewCMImportSource) != 0;
}

bool TCCDeverirImportFamily::importFormInsertODBCSourceWithTableMapping(TDeverirHandle hCMFormService,
                                                                        TDeverirHandle hCMImportSourceInsertAfter,
                                                                        const QString& newConnStr,
                                                                        TDeverirHandle& hNewCMImportSource)
{
  hNewCMImportSource = 0;
  return LibCC::importFormInsertODBCSourceWithTableMapping(FCCHandle, hCMFormService, hCMImportSourceInsertAfter,
                                                           TCCTextArg(newConnStr), &hNewCMImportSource) != 0;
}

bool TCCDeverirImportFamily::importFormUpdateSourceWithTableMapping(TDeverirHandle hCMFormService,
                                                                    TDeverirHandle hCMImportSource,
                                                                    const QString& newSourcePath)
{
  return LibCC::importFormUpdateSourceWithTableMapping(FCCHandle, hCMFormService, hCMImportSource,
                                                       TCCTextArg(newSourcePath)) != 0;
}

void TCCDeverirImportFamily::importFormRemoveImportSource(TDeverirHandle hCMFormService, TDeverirHandle hCMImportSource)
{
  LibCC::importFormRemoveImportSource(FCCHandle, hCMFormService, hCMImportSource);
}

bool TCCDeverirImportFamily::importFormRefreshFilePreview(TDeverirHandle hCMFormService, TDeverirHandle hCMImportSource)
{
  return LibCC::importFormRefreshFilePreview(FCCHandle, hCMFormService, hCMImportSource) != 0;
}

void TCCDeverirImportFamily::importFormRemoveTableMapping(TDeverirHandle hCMFormService, TDeverirHandle hCMTableMapping)
{
  LibCC::importFormRemoveTableMapping(FCCHandle, hCMFormService, hCMTableMapping);
}

void TCCDeverirImportFamily::importFormMoveTableMapping(TDeverirHandle hCMFormService,
                                                        TDeverirHandle hCMSourceTableMapping,
                                                        TDeverirHandle hCMTargetTableMapping, bool afterTarget)
{
  LibCC::importFormMoveTableMapping(FCCHandle, hCMFormService, hCMSourceTableMapping, hCMTargetTableMapping,
                                    afterTarget);
}

void TCCDeverirImportFamily::importFormMoveTableMappingGroup(TDeverirHandle hCMFormService,
                                                             TDeverirHandle hCMSourceTableMapping,
                                                             TDeverirHandle hCMTargetTableMapping, bool afterTarget)
{
  LibCC::importFormMoveTableMappingGroup(FCCHandle, hCMFormService, hCMSourceTableMapping, hCMTargetTableMapping,
                                         afterTarget);
}

void TCCDeverirImportFamily::importFormMergeTableMapping(TDeverirHandle hCMFormService,
                                                         TDeverirHandle hCMSourceTableMapping,
                                                         TDeverirHandle hCMTargetTableMapping)
{
  LibCC::importFormMergeTableMapping(FCCHandle, hCMFormService, hCMSourceTableMapping, hCMTargetTableMapping);
}

void TCCDeverirImportFamily::importFormExtractTableMapping(TDeverirHandle hCMFormService,
                                                           TDeverirHandle hCMSourceTableMapping)
{
  LibCC::importFormExtractTableMapping(FCCHandle, hCMFormService, hCMSourceTableMapping);
}

void TCCDeverirImportFamily::importFormGroupTableMappings(TDeverirHandle hCMFormService)
{
  LibCC::importFormGroupTableMappings(FCCHandle, hCMFormService);
}

void TCCDeverirImportFamily::importFormRefreshTableMappingProperties(TDeverirHandle hCMFormService,
                                                                     TDeverirHandle hCMTableMapping)
{
  LibCC::importFormRefreshTableMappingProperties(FCCHandle, hCMFormService, hCMTableMapping);
}

TDeverirHandle TCCDeverirImportFamily::importFormCreateDataFormatting(TDeverirHandle hCMFormService,
                                                                      TDeverirHandle hFromExistingFormatting)
{
  return LibCC::importFormCreateDataFormatting(FCCHandle, hCMFormService, hFromExistingFormatting);
}

void TCCDeverirImportFamily::importFormDeleteDataFormatting(TDeverirHandle hCMFormService,
                                                            TDeverirHandle hCMDataFormatting)
{
  LibCC::importFormDeleteDataFormatting(FCCHandle, hCMFormService, hCMDataFormatting);
}

void TCCDeverirImportFamily::importFormPasteDataFormatting(TDeverirHandle hCMFormService,
                                                           TDeverirHandle hCMSourceTableMapping,
                                                           TDeverirHandle hCMTargetTableMapping)
{
  LibCC::importFormPasteDataFormatting(FCCHandle, hCMFormService, hCMSourceTableMapping, hCMTargetTableMapping);
}

void TCCDeverirImportFamily::importFormRefreshCustomFieldFormatPropertiesForFieldMapping(TDeverirHandle hCMFormService,
                                                                                         TDeverirHandle hCMTableMapping,
                                                                                         TDeverirHandle hCMFieldMapping)
{
  LibCC::importFormRefreshCustomFieldFormatPropertiesForFieldMapping(FCCHandle, hCMFormService, hCMTableMapping,
                                                                     hCMFieldMapping);
}

void TCCDeverirImportFamily::importFormNotifyPropertyChanged(TDeverirHandle hCMFormService, int32_t importProperty)
{
  LibCC::importFormNotifyPropertyChanged(FCCHandle, hCMFormService, importProperty);
}

void TCCDeverirImportFamily::importFormNotifyTableMappingPropertyChanged(TDeverirHandle hCMFormService,
                                                                         TDeverirHandle hCMTableMapping,
                                                                         int32_t importProperty)
{
  LibCC::importFormNotifyTableMappingPropertyChanged(FCCHandle, hCMFormService, hCMTableMapping, importProperty);
}

void TCCDeverirImportFamily::importFormNotifyFieldPropertyChanged(TDeverirHandle hCMFormService,
                                                                  int32_t importFieldDataFormattingProperty)
{
  LibCC::importFormNotifyFieldPropertyChanged(FCCHandle, hCMFormService, importFieldDataFormattingProperty);
}

void TCCDeverirImportFamily::importFormVerifyIsSupportProperty(TDeverirHandle hCMFormService, int32_t formProperty)
{
  LibCC::importFormVerifyIsSupportProperty(FCCHandle, hCMFormService, formProperty);
}

bool TCCDeverirImportFamily::importFormVerifyIsSupportProperty(TDeverirHandle hCMFormService,
                                                               TDeverirHandle hCMImportSource, int32_t formProperty)
{
  return LibCC::importFormVerifyIsSupportPropertyForSource(FCCHandle, hCMFormService, hCMImportSource, formProperty) !=
         0;
}

bool TCCDeverirImportFamily::importFormValidateImportConfigurations(TDeverirHandle hCMFormService,
                                                                    int32_t importProperty)
{
  return LibCC::importFormValidateImportConfigurations(FCCHandle, hCMFormService, importProperty) != 0;
}

bool TCCDeverirImportFamily::importFormValidateTableMapping(TDeverirHandle hCMFormService, int32_t tableMappingProperty)
{
  return LibCC::importFormValidateTableMapping(FCCHandle, hCMFormService, tableMappingProperty) != 0;
}

bool TCCDeverirImportFamily::importFormValidateFieldMapping(TDeverirHandle hCMFormService, int32_t fieldMappingProperty)
{
  return LibCC::importFormValidateFieldMapping(FCCHandle, hCMFormService, fieldMappingProperty) != 0;
}

QString TCCDeverirImportFamily::importFormObtainFormattedDateTimeExample(
  TDeverirHandle hCMFormService, int32_t dateTimeOrder, int32_t dateOrder, const QString& dateDelimiter,
  bool useYearDelimiter, const QString& yearDelimiter, const QString& timeDelimiter)
{
  TCCTextResult text;
  LibCC::importFormObtainFormattedDateTimeExample(FCCHandle, hCMFormService, dateTimeOrder, dateOrder,
                                                  TCCTextArg(dateDelimiter), useYearDelimiter,
                                                  TCCTextArg(yearDelimiter), TCCTextArg(timeDelimiter), text.Out());
  return text.Text();
}

bool TCCDeverirImportFamily::importFormObtainFieldTypeDefaultLengthAndScale(TDeverirHandle hCMFormService,
                                                                            TCCConnType connType,
                                                                            const QString& fieldType, int32_t& length,
                                                                            int32_t& scale)
{
  int32_t defaultLength = 0;
  int32_t defaultScale = 0;
  if (LibCC::importFormObtainFieldTypeDefaultLengthAndScale(FCCHandle, hCMFormService, int32_t(connType),
                                                            TCCTextArg(fieldType), &defaultLength, &defaultScale) == 0)
    return false;
  length = defaultLength;
  scale = defaultScale;
  return true;
}
