// The table view form members of the facade, and the members that read a table view's dataset in
// chunks and name its refused edits and failed saves.
#include "engine/CCDeverirTableView.h"

#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

// The row is the return value and the text goes through message, which is overwritten on every
// call, so an earlier text in it does not survive.
int32_t TCCDeverirTableViewFamily::obtainDatasetPostError(TDeverirHandle hDataset, QString& message)
{
  TCCTextResult text;
  const int32_t row = LibCC::obtainDatasetPostError(FCCHandle, hDataset, text.Out());
  message = text.Text();
  return row;
}

void TCCDeverirTableViewFamily::updateCellTableViewForm(TDeverirHandle hFormService, int32_t columnIndex,
                                                        int32_t rowIndex, const QString& data)
{
  const QByteArray bytes = data.toUtf8();
  // The pointer must not be null here, because setNullCellTableViewForm uses a null pointer on
  // this same entry to mean NULL; an empty text therefore goes as "" with size 0. The size counts
  // UTF-8 bytes, not characters: "é" is passed as 2.
  LibCC::updateCellTableViewForm(FCCHandle, hFormService, columnIndex, rowIndex,
                                 bytes.constData() ? bytes.constData() : "", bytes.size());
}

void TCCDeverirTableViewFamily::setNullCellTableViewForm(TDeverirHandle hFormService, int32_t columnIndex,
                                                         int32_t rowIndex)
{
  // Only the null pointer tells NULL from an empty text, since both have length 0.
  LibCC::updateCellTableViewForm(FCCHandle, hFormService, columnIndex, rowIndex, nullptr, 0);
}

bool TCCDeverirTableViewFamily::appendFilterTableViewForm(TDeverirHandle hFormService, const QString& fieldName,
                                                          int32_t comparison, const QString& value)
{
  // The UTF-8 temporaries live until the end of this full expression, so both pointers hold for
  // the call and no longer.
  return LibCC::appendFilterTableViewForm(FCCHandle, hFormService, fieldName.toUtf8().constData(), comparison, 0,
                                          value.toUtf8().constData(), 0, 0) != 0;
}

void TCCDeverirTableViewFamily::obtainFilterSampleValueList(TDeverirHandle hFormService, TDeverirHandle hCMObject,
                                                            const QString& fieldName, QStringList& sampleValueList)
{
  // Cleared first, so values from an earlier field never mix with the new ones.
  sampleValueList.clear();
  TCCStrVector values;
  LibCC::obtainFilterSampleValueList(FCCHandle, hFormService, hCMObject, fieldName.toUtf8().constData(), values.Out());
  PourStrVector(values.Handle(), sampleValueList, TCCNilText::Skip);
}
