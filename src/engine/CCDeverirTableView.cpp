// The table view form members of the facade, and the members that read a table view's dataset in
// chunks and name its refused edits and failed saves.
#include "engine/CCDeverirTableView.h"

#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

int32_t TCCDeverirTableViewFamily::obtainDatasetPostError(TDeverirHandle hDataset, QString& message)
{
  TCCTextResult text;
  const int32_t row = LibCC::obtainDatasetPostError(FCCHandle, hDataset, text.Out());
  message = text.Text();
  return row;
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

bool TCCDeverirTableViewFamily::createFilterFromFilterScriptTableViewForm(TDeverirHandle hCMFormService,
                                                                          const QString& script)
{
  return LibCC::createFilterFromFilterScriptTableViewForm(FCCHandle, hCMFormService, script.toUtf8().constData()) != 0;
}

bool TCCDeverirTableViewFamily::applySortScriptTableViewForm(TDeverirHandle hCMFormService, const QString& script)
{
  return LibCC::applySortScriptTableViewForm(FCCHandle, hCMFormService, script.toUtf8().constData()) != 0;
}

void TCCDeverirTableViewFamily::obtainFilterSampleValueList(TDeverirHandle hFormService, TDeverirHandle hCMObject,
                                                            const QString& fieldName, QStringList& sampleValueList)
{
  sampleValueList.clear();
  TCCStrVector values;
  LibCC::obtainFilterSampleValueList(FCCHandle, hFormService, hCMObject, fieldName.toUtf8().constData(), values.Out());
  PourStrVector(values.Handle(), sampleValueList, TCCNilText::Skip);
}

bool TCCDeverirTableViewFamily::pasteClipboardStringToExistingFilterSort(const QString& clipboardString,
                                                                         TDeverirHandle existingInstance)
{
  return LibCC::pasteClipboardStringToExistingFilterSort(FCCHandle, clipboardString.toUtf8().constData(),
                                                         existingInstance) != 0;
}
