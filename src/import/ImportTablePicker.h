// The sheet and table picker of an import: a modal window in which the user ticks, per source
// that holds several tables (a workbook's sheets, an ODBC source's tables and views), the tables
// to import, looks at a raw preview of one, and adds, changes or deletes the user queries of a
// source that takes them. The ticks reach the table mappings' IsSelected only with OK; query
// changes reach the core library at once, each on a worker.
//
// The caller sets the fields below, calls prepareShow, shows the window modally and reads FSaved.
//
// Main thread only.
#pragma once

#include "core/FormIdentities.h"
#include "engine/CCDeverirConventions.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCMImport;

class TImportExcel : public QDialog {
  Q_OBJECT
public:
  explicit TImportExcel(QWidget* parent = nullptr);
  ~TImportExcel() override;

  TDeverirHandle FImportFormHandle = 0;
  TCMImport* FCMImport = nullptr;
  QList<TDeverirHandle> FExcelSourceHandles;
  TDeverirHandle FSelectTableMapping = 0;
  // The core library's message of a failed query call, taken once (the wizard keeps it).
  std::function<QString()> FTakeError;
  bool FSaved = false;

  void prepareShow();
  bool CanClose() const { return FCanClose; }

  void btOKClick();
  void btAddQryClick();
  void btModQryClick();
  void btDelQryClick();
  void ckShowPreviewClick();
  // Every table ticked or unticked: all of them, or those of the selected table's source.
  void CheckAll(bool checked, bool thisFileOnly);

  QLabel* laTitle;
  QCheckBox* ckShowPreview;
  QLineEdit* edFilter;
  QTreeWidget* vtSheets;
  QWidget* plQuery;
  QPushButton* btAddQry;
  QPushButton* btDelQry;
  QPushButton* btModQry;
  QWidget* plPreview;
  QPlainTextEdit* FFilePreviewMemo;
  QPushButton* btOK;
  QPushButton* btCancel;
  QMenu* PopupImportExcel;

Q_SIGNALS:
  // A query call has ended and the tree is rebuilt.
  void WorkFinished();
  void ErrorShown(const QString& message);

public:
  void done(int result) override;

private:
  void LoadSheets(const QString& selectName = {});
  QTreeWidgetItem* SelectedSource() const;
  QTreeWidgetItem* SelectedTable() const;
  bool NameTaken(const QTreeWidgetItem* source, const QString& name, const QTreeWidgetItem* except) const;
  void UpdateSourceTexts();
  void UpdateQueryPanel();
  void UpdatePreview();
  void UpdateOKButton();
  void FilterTables(const QString& text);
  void PerformActionAsync(std::function<void()> action, std::function<void()> finalize);

  const uint32_t FFormID = RegisterNewFormID();
  bool FCanClose = true;
};
