// The dataset members of the facade: a result set's shape, cells, change state, search,
// document fields, stacked array datasets and texts made from rows.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirDatasetsFamily : protected TCCDeverirFamily {
public:
  // The members that only pass their arguments on to their entries, declared from the
  // entry tables' rows marked FACADE(Datasets).
#include "CCDeverirDatasetsForwarders.inc"

  // Reading datasets: the shape of a result set, its cells, the change state of rows, columns
  // and cells, search, document fields, stacked array datasets and texts made from rows. Cell
  // texts decode by the dataset's display code page, every other text as UTF-8. The change-state
  // members answer drsUnchange or false for a nil dataset without asking the core library.
  QString obtainFieldNameAtIndex(TDeverirHandle hDataset, int32_t index);
  QString obtainFieldDisplayNameAtIndex(TDeverirHandle hDataset, int32_t index);
  QString obtainFormattedFieldTypeString(TDeverirHandle hCMBase);
  TCMFieldTypeCategory obtainFieldTypeCategory(TCMDatasetFieldType fieldType);
  QString obtainDisplayData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  QString obtainStringData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  QString obtainMinifiedStringData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  // The bytes stay the core library's: read them in place, never free them.
  void obtainRawData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex, const char*& displayData,
                     int64_t& size);
  // A cell's full byte count (-1: no such cell), and up to maxBytes of its bytes from offset on:
  // a long binary value of a table view is read from its database here (call it on a worker).
  // False when the bytes could not be read.
  bool readRawData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex, int64_t offset, int64_t maxBytes,
                   QByteArray& bytes);
  void fetchAndObtainBFile(TDeverirHandle hDataset, TDeverirHandle hFormService, int32_t columnIndex, int32_t rowIndex,
                           const char*& displayData, int64_t& size);
  void obtainBFileDirectoryAndFileName(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex, QString& dir,
                                       QString& name);
  TCCDatasetRowStatusFlag obtainRowStatus(TDeverirHandle hDataset, int32_t index);
  bool obtainColumnIsChanged(TDeverirHandle hDataset, int32_t columnIndex);
  bool obtainCellIsChanged(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  bool obtainCellIsEditable(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  bool obtainDatasetIsEditable(TDeverirHandle hDataset);
  bool obtainDatasetIsChanged(TDeverirHandle hDataset);
  void searchDataset(TDeverirHandle hDataset, STSearchDatasetInfo* searchDatasetInfo);
  void searchAndReplaceDataset(TDeverirHandle hDataset, STSearchDatasetInfo* searchDatasetInfo, bool isReplaceAll);
  QString obtainFullPathForArrayDataset(TDeverirHandle hCMBase, int32_t columnIndex, int32_t rowIndex);
  QString obtainCopyAsData(TDeverirHandle hDataset, TCMDatasetCopyAsFormat format, const QList<int32_t>& columns,
                           const QList<int32_t>& records, bool includeFieldName, bool includeData);
  // The same text's bytes as the core library wrote them, undecoded.
  QByteArray obtainJsonStringFromDatasetRow_Ansi(TDeverirHandle hDataset, int32_t rowIndex);

  // Editing datasets: every change goes to the core library's cached edits at once. With a nil
  // holder nothing is edited. Cell data is bytes and their count: nil with count 0 sets NULL.
  void updateCellInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex, int32_t rowIndex,
                           const char* data, int64_t dataLength);
  // The text encoded in the dataset's display code page.
  void updateCellInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex, int32_t rowIndex,
                           const QString& data);

  // Row trees: a row of a dataset as a root node whose children are its columns (key: the column's
  // name, value: the cell's). Free every tree made. Values set on nodes reach the row when the
  // tree is saved, as cell edits; a refused value fails the save and names its node in errorNode.
  // A row's columns are fixed: keys, children and value types answer "not available".
  bool saveDatasetTreeToRow(TDeverirHandle hDataset, int32_t rowIndex, TDeverirHandle hDatasetTree,
                            TDeverirHandle& errorNode);
  // The bytes stay the core library's, valid until the node is read again or its tree is freed.
  void obtainRawValueFromDatasetNode(TDeverirHandle hDatasetNode, const char*& rawValue, int64_t& size);
  void setRawValueToDatasetNode(TDeverirHandle hDatasetNode, const char* rawValue, int64_t size);

  // Collection cells and documents: a cell's value type and value, a document checked, inserted,
  // replaced or deleted and the collection saved into its file. Texts are UTF-8; an error text comes
  // back in error, released with freeString.
  uint8_t deleteDocumentInDataset(TDeverirHandle hDataset, int32_t rowIndex, char** error);
  uint8_t insertDocumentInDataset(TDeverirHandle hDataset, const char* document, char** error);
  uint8_t saveCollectionDataset(TDeverirHandle hDataset, char** error);
  void setCellValueInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex, int32_t rowIndex,
                             int32_t valueType, const char* value);
  uint8_t updateDocumentInDataset(TDeverirHandle hDataset, int32_t rowIndex, const char* document, char** error);
  uint8_t validateDocumentString(const char* document, char** error);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
