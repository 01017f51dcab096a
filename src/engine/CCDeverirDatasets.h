// The dataset members of the facade: a result set's shape, cells, change state, search,
// document fields, stacked array datasets and texts made from rows.
#pragma once

#include "engine/CCDeverirFamily.h"

class TCCDeverirDatasetsFamily : protected TCCDeverirFamily {
public:
  // Reading datasets: the shape of a result set, its cells, the change state of rows, columns
  // and cells, search, document fields, stacked array datasets and texts made from rows. Cell
  // texts decode by the dataset's display code page, every other text as UTF-8. The change-state
  // members answer drsUnchange or false for a nil dataset without asking the core library.
  TDeverirHandle obtainDatasetForDisplay(TDeverirHandle hDataset);
  TCCConnType obtainDatasetConnType(TDeverirHandle hDataset);
  int32_t obtainNumberOfColumns(TDeverirHandle hDataset);
  int32_t obtainNumberOfRows(TDeverirHandle hDataset);
  int32_t obtainNumberOfRowsWithStatus(TDeverirHandle hDataset, TCCDatasetRowStatusFlag status);
  int32_t obtainNumberOfPendingRecordsWithStatus(TDeverirHandle hDataset, TCCDatasetRowStatusFlag status);
  bool obtainFieldIsEditable(TDeverirHandle hDataset, int32_t index);
  QString obtainFieldNameAtIndex(TDeverirHandle hDataset, int32_t index);
  QString obtainFieldDisplayNameAtIndex(TDeverirHandle hDataset, int32_t index);
  TCMDatasetFieldType obtainFieldTypeAtIndex(TDeverirHandle hDataset, int32_t index);
  TCMDatasetValueType obtainValueTypeAtIndex(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  int32_t obtainFieldLength(TDeverirHandle hDataset, int32_t index);
  QString obtainFormattedFieldTypeString(TDeverirHandle hCMBase);
  TCMFieldTypeCategory obtainFieldTypeCategory(TCMDatasetFieldType fieldType);
  uint32_t obtainDisplayDataEncoding(TDeverirHandle hDataset);
  QString obtainDisplayData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  QString obtainStringData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  QString obtainMinifiedStringData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  bool obtainDataIsNull(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  bool obtainDataIsExist(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  bool obtainDataIsValid(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  // The bytes stay the core library's: read them in place, never free them.
  void obtainRawData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex, const char*& displayData,
                     int64_t& size);
  // A cell's full byte count (-1: no such cell), and up to maxBytes of its bytes from offset on:
  // a long binary value of a table view is read from its database here (call it on a worker).
  // False when the bytes could not be read.
  int64_t obtainRawDataSize(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  bool readRawData(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex, int64_t offset, int64_t maxBytes,
                   QByteArray& bytes);
  void fetchBlob(TDeverirHandle hDataset, TDeverirHandle hFormService, int32_t columnIndex, int32_t rowIndex);
  void fetchAndObtainBFile(TDeverirHandle hDataset, TDeverirHandle hFormService, int32_t columnIndex, int32_t rowIndex,
                           const char*& displayData, int64_t& size);
  void obtainBFileDirectoryAndFileName(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex, QString& dir,
                                       QString& name);
  void updateBFileDirectoryAndFileName(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex,
                                       const QByteArray& directoryName, const QByteArray& fileName);
  TCCDatasetRowStatusFlag obtainRowStatus(TDeverirHandle hDataset, int32_t index);
  bool obtainColumnIsChanged(TDeverirHandle hDataset, int32_t columnIndex);
  bool obtainCellIsChanged(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  bool obtainCellIsEditable(TDeverirHandle hDataset, int32_t columnIndex, int32_t rowIndex);
  bool obtainDatasetIsEditable(TDeverirHandle hDataset);
  bool obtainDatasetIsChanged(TDeverirHandle hDataset);
  void searchDataset(TDeverirHandle hDataset, STSearchDatasetInfo* searchDatasetInfo);
  void searchAndReplaceDataset(TDeverirHandle hDataset, STSearchDatasetInfo* searchDatasetInfo, bool isReplaceAll);
  void expandDocumentField(TDeverirHandle hDataset, int32_t columnIndex);
  void collapseDocumentField(TDeverirHandle hDataset, int32_t columnIndex);
  void collapseAllDocumentFields(TDeverirHandle hDataset);
  bool obtainDocumentFieldIsExpanded(TDeverirHandle hDataset, int32_t columnIndex);
  TDeverirHandle expandArrayCellAsArrayDataset(TDeverirHandle hCMBase, int32_t columnIndex, int32_t rowIndex,
                                               bool muteError);
  void collapseArrayDatasetAt(TDeverirHandle hCMBase, TDeverirHandle hTargetDataset);
  QString obtainFullPathForArrayDataset(TDeverirHandle hCMBase, int32_t columnIndex, int32_t rowIndex);
  int32_t obtainStackedDatasetsCount(TDeverirHandle hCMBase);
  TDeverirHandle obtainStackedDatasetAtIndex(TDeverirHandle hCMBase, int32_t index);
  QString obtainStackedDatasetDescription(TDeverirHandle hCMBase);
  bool obtainStackedDatasetIsRoot(TDeverirHandle hCMBase);
  int32_t obtainRootColumnFromStackedDataset(TDeverirHandle hCMBase, int32_t currentColumnIndex);
  int32_t obtainRootRowFromStackedDataset(TDeverirHandle hCMBase, int32_t currentRowIndex);
  int32_t obtainColumnAtDatasetFromStackedDataset(TDeverirHandle hCMBase, TDeverirHandle hAtCMBase);
  int32_t obtainRowAtDatasetFromStackedDataset(TDeverirHandle hCMBase, TDeverirHandle hAtCMBase);
  TDeverirHandle restoreAsRootDataset(TDeverirHandle hCMBase);
  QString obtainInsertStatementAtIndex(TDeverirHandle hDataset, TDeverirHandle hFormService, int32_t rowIndex);
  QString obtainUpdateStatementAtIndex(TDeverirHandle hDataset, TDeverirHandle hFormService, int32_t rowIndex);
  QString obtainInsertStatementInBatch(TDeverirHandle hDataset, TDeverirHandle hFormService, const QList<int32_t>& rows,
                                       int64_t batchSize);
  QString obtainCopyAsData(TDeverirHandle hDataset, TCMDatasetCopyAsFormat format, const QList<int32_t>& columns,
                           const QList<int32_t>& records, bool includeFieldName, bool includeData);
  QString obtainJsonStringFromDatasetRow(TDeverirHandle hDataset, int32_t rowIndex);
  // The same text's bytes as the core library wrote them, undecoded.
  QByteArray obtainJsonStringFromDatasetRow_Ansi(TDeverirHandle hDataset, int32_t rowIndex);

  // Editing datasets: every change goes to the core library's cached edits at once. With a nil
  // holder nothing is edited. Cell data is bytes and their count: nil with count 0 sets NULL.
  void addRowToDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder);
  void deleteRowInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t index);
  void updateCellInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex, int32_t rowIndex,
                           const char* data, int64_t dataLength);
  // The text encoded in the dataset's display code page.
  void updateCellInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex, int32_t rowIndex,
                           const QString& data);
  void cancelCellInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex, int32_t rowIndex);
  void cancelAllInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder);

  // Row trees: a row of a dataset as a root node whose children are its columns (key: the column's
  // name, value: the cell's). Free every tree made. Values set on nodes reach the row when the
  // tree is saved, as cell edits; a refused value fails the save and names its node in errorNode.
  // A row's columns are fixed: keys, children and value types answer "not available".
  TDeverirHandle constructDatasetTreeFromRow(TDeverirHandle hDataset, int32_t rowIndex);
  bool saveDatasetTreeToRow(TDeverirHandle hDataset, int32_t rowIndex, TDeverirHandle hDatasetTree,
                            TDeverirHandle& errorNode);
  void freeDatasetTree(TDeverirHandle hDatasetTree);
  QString obtainKeyFromDatasetNode(TDeverirHandle hDatasetNode);
  QString obtainDisplayValueFromDatasetNode(TDeverirHandle hDatasetNode);
  QString obtainStringValueFromDatasetNode(TDeverirHandle hDatasetNode);
  // The bytes stay the core library's, valid until the node is read again or its tree is freed.
  void obtainRawValueFromDatasetNode(TDeverirHandle hDatasetNode, const char*& rawValue, int64_t& size);
  TCMDatasetValueType obtainValueTypeFromDatasetNode(TDeverirHandle hDatasetNode);
  TDeverirHandle obtainParentNodeFromDatasetNode(TDeverirHandle hDatasetNode);
  int32_t obtainIndexFromDatasetNode(TDeverirHandle hDatasetNode);
  void setValueToDatasetNode(TDeverirHandle hDatasetNode, const QString& value);
  void setRawValueToDatasetNode(TDeverirHandle hDatasetNode, const char* rawValue, int64_t size);
  int32_t obtainChildNodesCountFromDatasetNode(TDeverirHandle hParentNode);
  TDeverirHandle obtainChildNodeFromDatasetNode(TDeverirHandle hParentNode, int32_t index);
  void setKeyToDatasetNode(TDeverirHandle hDatasetNode, const QString& key);
  void changeTypeForDatasetNode(TDeverirHandle hDatasetNode, TCMDatasetValueType valueType);
  TDeverirHandle addChildNodeToDatasetNode(TDeverirHandle hParentNode);
  TDeverirHandle insertChildNodeToDatasetNode(TDeverirHandle hParentNode, int32_t index);
  void deleteChildNodeAtDatasetNode(TDeverirHandle hParentNode, TDeverirHandle hChildNode);
  void deleteAllChildNodesAtDatasetNode(TDeverirHandle hParentNode);

  // Collection cells and documents: a cell's value type and value, a document checked, inserted,
  // replaced or deleted and the collection saved into its file. Texts are UTF-8; an error text comes
  // back in error, released with freeString.
  void deleteCellInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex, int32_t rowIndex);
  uint8_t deleteDocumentInDataset(TDeverirHandle hDataset, int32_t rowIndex, char** error);
  uint8_t insertDocumentInDataset(TDeverirHandle hDataset, const char* document, char** error);
  uint8_t saveCollectionDataset(TDeverirHandle hDataset, char** error);
  void setCellTypeInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex, int32_t rowIndex,
                            int32_t valueType);
  void setCellValueInDataset(TDeverirHandle hDataset, TDeverirHandle hCMHolder, int32_t columnIndex, int32_t rowIndex,
                             int32_t valueType, const char* value);
  uint8_t updateDocumentInDataset(TDeverirHandle hDataset, int32_t rowIndex, const char* document, char** error);
  uint8_t validateDocumentString(const char* document, char** error);

protected:
  using TCCDeverirFamily::TCCDeverirFamily;
};
