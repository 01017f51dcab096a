// The drop-down editor of one rule's source values that the mapped field editor opens under a
// Source Values cell: in Set mode a one-column list of values with add and delete buttons (each
// cell offering the field's sample values), in Range mode the two bounds with their preview.
// OK hands the result to OnEditSourceValues and closes; Cancel or a click elsewhere closes it
// without a result. It frees itself when it closes.
//
// Main thread only.
#pragma once

#include "forms/PopupForm.h"

#include <QStringList>

#include <functional>

class QPushButton;
class QStandardItemModel;
class QTableView;
class QToolButton;
class TMappingBoundsPanel;

class TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm final : public TPopupForm {
  Q_OBJECT
public:
  // (the popup, the mode, the values (Range: lower and upper bound), lower and upper inclusive)
  using TEditSourceValuesEvent =
    std::function<void(TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm*, int32_t, const QStringList&,
                       bool, bool)>;

  explicit TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm(QWidget* owner);

  // Set mode: one row per current value; each cell offers the values of pickList.
  void PrepareShow_Set(const QStringList& pickList, const QStringList& currentValues);
  void PrepareShow_Range(const QString& lowerBound, const QString& upperBound, bool includeLowerBound,
                         bool includeUpperBound, int32_t sourceFieldType);

  TEditSourceValuesEvent OnEditSourceValues;

  QTableView* ValueGrid() const { return FGrid; }
  QStandardItemModel* ValueModel() const { return FModel; }
  QToolButton* AddButton() const { return FAdd; }
  QToolButton* DeleteButton() const { return FDelete; }
  TMappingBoundsPanel* Bounds() const { return FBounds; }
  QPushButton* OKButton() const { return FOK; }
  QPushButton* CancelButton() const { return FCancel; }

  void ApplyTheme() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateControls();
  void AddRow();
  void DeleteRow();
  void Confirm();

  int32_t FMappingMethod = 1;
  QStringList FPickList;
  QWidget* FSetPanel = nullptr;
  QTableView* FGrid = nullptr;
  QStandardItemModel* FModel = nullptr;
  QToolButton* FAdd = nullptr;
  QToolButton* FDelete = nullptr;
  TMappingBoundsPanel* FBounds = nullptr;
  QWidget* FSeparator = nullptr;
  QWidget* FBottom = nullptr;
  QPushButton* FOK = nullptr;
  QPushButton* FCancel = nullptr;
};
