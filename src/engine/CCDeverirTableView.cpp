// The table view form members of the facade, and the members that read a table view's dataset in
// chunks and name its refused edits and failed saves.
#include "engine/CCDeverirTableView.h"

#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

bool TCCDeverirTableViewFamily::loadRowsInDataset(TDeverirHandle hDataset, int64_t firstRow, int64_t rowCount)
{
  return LibCC::loadRowsInDataset(FCCHandle, hDataset, firstRow, rowCount) != 0;
}

int32_t TCCDeverirTableViewFamily::obtainDatasetRowCountState(TDeverirHandle hDataset)
{
  return LibCC::obtainDatasetRowCountState(FCCHandle, hDataset);
}

bool TCCDeverirTableViewFamily::obtainDatasetRowsFollow(TDeverirHandle hDataset)
{
  return LibCC::obtainDatasetRowsFollow(FCCHandle, hDataset) != 0;
}

int64_t TCCDeverirTableViewFamily::obtainDatasetGeneration(TDeverirHandle hDataset)
{
  return LibCC::obtainDatasetGeneration(FCCHandle, hDataset);
}

QString TCCDeverirTableViewFamily::obtainDatasetReadOnlyReason(TDeverirHandle hDataset)
{
  TCCTextResult text;
  LibCC::obtainDatasetReadOnlyReason(FCCHandle, hDataset, text.Out());
  return text.Text();
}

int32_t TCCDeverirTableViewFamily::obtainDatasetPostError(TDeverirHandle hDataset, QString& message)
{
  TCCTextResult text;
  const int32_t row = LibCC::obtainDatasetPostError(FCCHandle, hDataset, text.Out());
  message = text.Text();
  return row;
}

QString TCCDeverirTableViewFamily::obtainDatasetEditError(TDeverirHandle hDataset)
{
  TCCTextResult text;
  LibCC::obtainDatasetEditError(FCCHandle, hDataset, text.Out());
  return text.Text();
}

void TCCDeverirTableViewFamily::prepareTableViewForm(TDeverirHandle hFormService, TDeverirHandle hObject)
{
  LibCC::prepareTableViewForm(FCCHandle, hFormService, hObject);
}

void TCCDeverirTableViewFamily::prepareQueryTableViewForm(TDeverirHandle hFormService, TDeverirHandle hServer,
                                                          const QString& database, const QString& sql)
{
  LibCC::prepareQueryTableViewForm(FCCHandle, hFormService, hServer, database.toUtf8().constData(),
                                   sql.toUtf8().constData());
}

void TCCDeverirTableViewFamily::prepareNamedTableViewForm(TDeverirHandle hFormService, TDeverirHandle hServer,
                                                          const QString& schema, const QString& name)
{
  LibCC::prepareNamedTableViewForm(FCCHandle, hFormService, hServer, schema.toUtf8().constData(),
                                   name.toUtf8().constData());
}

bool TCCDeverirTableViewFamily::fetchTableViewForm(TDeverirHandle hFormService, bool quickMode)
{
  return LibCC::fetchTableViewForm(FCCHandle, hFormService, quickMode) != 0;
}

void TCCDeverirTableViewFamily::refreshTableViewForm(TDeverirHandle hFormService)
{
  LibCC::refreshTableViewForm(FCCHandle, hFormService);
}

void TCCDeverirTableViewFamily::stopTableViewForm(TDeverirHandle hFormService)
{
  LibCC::stopTableViewForm(FCCHandle, hFormService);
}

TDeverirHandle TCCDeverirTableViewFamily::obtainTableViewFormDataset(TDeverirHandle hFormService)
{
  return LibCC::obtainTableViewFormDataset(FCCHandle, hFormService);
}

bool TCCDeverirTableViewFamily::allowPaginationTableViewForm(TDeverirHandle hFormService)
{
  return LibCC::allowPaginationTableViewForm(FCCHandle, hFormService) != 0;
}

void TCCDeverirTableViewFamily::firstPageTableViewForm(TDeverirHandle hFormService)
{
  LibCC::firstPageTableViewForm(FCCHandle, hFormService);
}

void TCCDeverirTableViewFamily::lastPageTableViewForm(TDeverirHandle hFormService)
{
  LibCC::lastPageTableViewForm(FCCHandle, hFormService);
}

void TCCDeverirTableViewFamily::nextPageTableViewForm(TDeverirHandle hFormService)
{
  LibCC::nextPageTableViewForm(FCCHandle, hFormService);
}

void TCCDeverirTableViewFamily::previousPageTableViewForm(TDeverirHandle hFormService)
{
  LibCC::previousPageTableViewForm(FCCHandle, hFormService);
}

void TCCDeverirTableViewFamily::updatePageTableViewForm(TDeverirHandle hFormService, int32_t page)
{
  LibCC::updatePageTableViewForm(FCCHandle, hFormService, page);
}

void TCCDeverirTableViewFamily::updateUseLimitTableViewForm(TDeverirHandle hFormService, bool useLimit, int32_t limit)
{
  LibCC::updateUseLimitTableViewForm(FCCHandle, hFormService, useLimit, limit);
}

void TCCDeverirTableViewFamily::updateLimitNumberTableViewForm(TDeverirHandle hFormService, int32_t limit)
{
  LibCC::updateLimitNumberTableViewForm(FCCHandle, hFormService, limit);
}

void TCCDeverirTableViewFamily::addRowTableViewForm(TDeverirHandle hFormService)
{
  LibCC::addRowTableViewForm(FCCHandle, hFormService);
}

void TCCDeverirTableViewFamily::deleteRowTableViewForm(TDeverirHandle hFormService, int32_t index)
{
  LibCC::deleteRowTableViewForm(FCCHandle, hFormService, index);
}

void TCCDeverirTableViewFamily::updateCellTableViewForm(TDeverirHandle hFormService, int32_t columnIndex,
                                                        int32_t rowIndex, const QString& data)
{
  const QByteArray bytes = data.toUtf8();
  LibCC::updateCellTableViewForm(FCCHandle, hFormService, columnIndex, rowIndex,
                                 bytes.constData() ? bytes.constData() : "", bytes.size());
}

void TCCDeverirTableViewFamily::setNullCellTableViewForm(TDeverirHandle hFormService, int32_t columnIndex,
                                                         int32_t rowIndex)
{
  LibCC::updateCellTableViewForm(FCCHandle, hFormService, columnIndex, rowIndex, nullptr, 0);
}

void TCCDeverirTableViewFamily::cancelCellTableViewForm(TDeverirHandle hFormService, int32_t columnIndex,
                                                        int32_t rowIndex)
{
  LibCC::cancelCellTableViewForm(FCCHandle, hFormService, columnIndex, rowIndex);
}

void TCCDeverirTableViewFamily::cancelAllTableViewForm(TDeverirHandle hFormService)
{
  LibCC::cancelAllTableViewForm(FCCHandle, hFormService);
}

void TCCDeverirTableViewFamily::postAllTableViewForm(TDeverirHandle hFormService, bool syncRecordsToRelatedServices)
{
  LibCC::postAllTableViewForm(FCCHandle, hFormService, syncRecordsToRelatedServices);
}

bool TCCDeverirTableViewFamily::sortFieldByTableViewForm(TDeverirHandle hCMFormService, const QString& fieldName,
                                                         TCMTableColumnSortType sortType)
{
  return LibCC::sortFieldByTableViewForm(FCCHandle, hCMFormService, fieldName.toUtf8().constData(), sortType) != 0;
}

bool TCCDeverirTableViewFamily::appendFilterTableViewForm(TDeverirHandle hFormService, const QString& fieldName,
                                                          int32_t comparison, const QString& value)
{
  return LibCC::appendFilterTableViewForm(FCCHandle, hFormService, fieldName.toUtf8().constData(), comparison, 0,
                                          value.toUtf8().constData(), 0, 0) != 0;
}

bool TCCDeverirTableViewFamily::removeFilterTableViewForm(TDeverirHandle hFormService, const QString& fieldName)
{
  return LibCC::removeFilterTableViewForm(FCCHandle, hFormService, fieldName.toUtf8().constData()) != 0;
}

void TCCDeverirTableViewFamily::clearFilter(TDeverirHandle hFormService)
{
  LibCC::clearFilter(FCCHandle, hFormService);
}

bool TCCDeverirTableViewFamily::applyFilter(TDeverirHandle hFormService)
{
  return LibCC::applyFilter(FCCHandle, hFormService) != 0;
}

bool TCCDeverirTableViewFamily::isAppliedFilterTableViewForm(TDeverirHandle hFormService)
{
  return LibCC::isAppliedFilterTableViewForm(FCCHandle, hFormService) != 0;
}

bool TCCDeverirTableViewFamily::isAppliedSortTableViewForm(TDeverirHandle hFormService)
{
  return LibCC::isAppliedSortTableViewForm(FCCHandle, hFormService) != 0;
}

TCMTableColumnSortType TCCDeverirTableViewFamily::obtainAppliedFieldSortTypeTableViewForm(TDeverirHandle hFormService,
                                                                                          const QString& fieldName)
{
  return TCMTableColumnSortType(
    LibCC::obtainAppliedFieldSortTypeTableViewForm(FCCHandle, hFormService, fieldName.toUtf8().constData()));
}

bool TCCDeverirTableViewFamily::saveFilterProfile(TDeverirHandle hFormService, bool saveAs, const QString& profileName)
{
  return LibCC::saveFilterProfile(FCCHandle, hFormService, saveAs, profileName.toUtf8().constData()) != 0;
}

bool TCCDeverirTableViewFamily::loadFilterProfile(TDeverirHandle hFormService, const QString& profileName)
{
  return LibCC::loadFilterProfile(FCCHandle, hFormService, profileName.toUtf8().constData()) != 0;
}

bool TCCDeverirTableViewFamily::deleteFilterProfile(TDeverirHandle hFormService, const QString& profileName)
{
  return LibCC::deleteFilterProfile(FCCHandle, hFormService, profileName.toUtf8().constData()) != 0;
}

QString TCCDeverirTableViewFamily::obtainFilterScriptTableViewForm(TDeverirHandle hCMFormService)
{
  TCCTextResult text;
  LibCC::obtainFilterScriptTableViewForm(FCCHandle, hCMFormService, text.Out());
  return text.Text();
}

bool TCCDeverirTableViewFamily::createFilterFromFilterScriptTableViewForm(TDeverirHandle hCMFormService,
                                                                          const QString& script)
{
  return LibCC::createFilterFromFilterScriptTableViewForm(FCCHandle, hCMFormService, script.toUtf8().constData()) != 0;
}

QString TCCDeverirTableViewFamily::obtainSortScriptTableViewForm(TDeverirHandle hCMFormService)
{
  TCCTextResult text;
  LibCC::obtainSortScriptTableViewForm(FCCHandle, hCMFormService, text.Out());
  return text.Text();
}

bool TCCDeverirTableViewFamily::applySortScriptTableViewForm(TDeverirHandle hCMFormService, const QString& script)
{
  return LibCC::applySortScriptTableViewForm(FCCHandle, hCMFormService, script.toUtf8().constData()) != 0;
}

void TCCDeverirTableViewFamily::restructureFilterToScriptTableViewForm(TDeverirHandle hCMFormService)
{
  LibCC::restructureFilterToScriptTableViewForm(FCCHandle, hCMFormService);
}

void TCCDeverirTableViewFamily::restructureSortToScriptTableViewForm(TDeverirHandle hCMFormService)
{
  LibCC::restructureSortToScriptTableViewForm(FCCHandle, hCMFormService);
}

void TCCDeverirTableViewFamily::restructureFilterFromScriptTableViewForm(TDeverirHandle hCMFormService)
{
  LibCC::restructureFilterFromScriptTableViewForm(FCCHandle, hCMFormService);
}

void TCCDeverirTableViewFamily::restructureSortFromScriptTableViewForm(TDeverirHandle hCMFormService)
{
  LibCC::restructureSortFromScriptTableViewForm(FCCHandle, hCMFormService);
}

void TCCDeverirTableViewFamily::obtainFilterSampleValueList(TDeverirHandle hFormService, TDeverirHandle hCMObject,
                                                            const QString& fieldName, QStringList& sampleValueList)
{
  sampleValueList.clear();
  TCCStrVector values;
  LibCC::obtainFilterSampleValueList(FCCHandle, hFormService, hCMObject, fieldName.toUtf8().constData(), values.Out());
  PourStrVector(values.Handle(), sampleValueList, TCCNilText::Skip);
}

void TCCDeverirTableViewFamily::cancelFilterSampleValueList(TDeverirHandle hFormService)
{
  LibCC::cancelFilterSampleValueList(FCCHandle, hFormService);
}

TDeverirHandle TCCDeverirTableViewFamily::createInstanceForLoadingExistingFilterSort(int32_t objType)
{
  return LibCC::createInstanceForLoadingExistingFilterSort(FCCHandle, objType);
}

void TCCDeverirTableViewFamily::freeFilterSortInstance(TDeverirHandle instance)
{
  LibCC::freeFilterSortInstance(FCCHandle, instance);
}

QString TCCDeverirTableViewFamily::copyAsClipboardStringFromExistingFilterSort(TDeverirHandle existingInstance)
{
  TCCTextResult text;
  LibCC::copyAsClipboardStringFromExistingFilterSort(FCCHandle, existingInstance, text.Out());
  return text.Text();
}

bool TCCDeverirTableViewFamily::pasteClipboardStringToExistingFilterSort(const QString& clipboardString,
                                                                         TDeverirHandle existingInstance)
{
  return LibCC::pasteClipboardStringToExistingFilterSort(FCCHandle, clipboardString.toUtf8().constData(),
                                                         existingInstance) != 0;
}
