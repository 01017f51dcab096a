// The mapping rule dialog ("Add One-to-One Values", "Add Many-to-One Values", "Add Range
// Values"): the mapped field editor's Add menu opens it to collect, for one mapping method,
// either a choice of the source field's sample values (a checked list with a search box) or
// the two bounds of a range, and one mapped value (a text, or NULL). It validates nothing and
// never talks to the core library: the editor reads the results after OK.
//
// Main thread only.
#pragma once

#include "forms/BaseForm.h"

#include <QStringList>

class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class TMappingBoundsPanel;

class TChartsDataSourceCustomMappedFieldAddRuleForm final : public TBaseForm {
  Q_OBJECT
public:
  explicit TChartsDataSourceCustomMappedFieldAddRuleForm(QWidget* owner);

  // The mode, the source field's type and the values offered (the caller keeps its list).
  void PrepareShow(int32_t mappingMethod, int32_t sourceFieldType, const QStringList& values);

  // One-to-One and Many-to-One: the checked values in list order, hidden ones included; Range:
  // the lower and the upper bound's text.
  QStringList SourceValues() const;
  bool IncludeLowerBound() const;
  bool IncludeUpperBound() const;
  QString MappedValue() const;
  // "Set to NULL" was chosen.
  bool MappedValueIsNull() const;

  // The checks of the selected values (or of all values, hidden ones included), as the tree's
  // menu and Space set them.
  void SetCheckStates(bool selectedOnly, bool checked);

  QListWidget* ValueList() const { return FValues; }
  QLineEdit* SearchBox() const { return FSearch; }
  TMappingBoundsPanel* Bounds() const { return FBounds; }
  QLineEdit* MappedValueEdit() const { return FMappedValue; }
  QRadioButton* CustomizedButton() const { return FCustomized; }
  QRadioButton* SetToNullButton() const { return FSetToNull; }
  QPushButton* OKButton() const { return FOK; }
  QMenu* ValueMenu() const { return FMenu; }

  void ApplyTheme() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void CreateControls();
  void ApplyFilter();
  void ToggleSelectedChecks();

  int32_t FMappingMethod = 0;
  QWidget* FTreePanel = nullptr;
  QListWidget* FValues = nullptr;
  QLineEdit* FSearch = nullptr;
  QMenu* FMenu = nullptr;
  TMappingBoundsPanel* FBounds = nullptr;
  QLineEdit* FMappedValue = nullptr;
  QRadioButton* FCustomized = nullptr;
  QRadioButton* FSetToNull = nullptr;
  QWidget* FSeparator = nullptr;
  QWidget* FBottom = nullptr;
  QPushButton* FOK = nullptr;
  QPushButton* FCancel = nullptr;
};
