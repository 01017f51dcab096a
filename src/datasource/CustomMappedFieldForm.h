// The modal editor of a data source's mapped field ("New Mapped Field"/"Edit Mapped Field"): a
// field whose value comes from one source field through an ordered list of rules (a value, a set
// of values or a range, each mapped to one value), with one choice for values no rule maps: keep
// the source value, a new value, or NULL.
//
// The source field is written into the working field as soon as it is chosen and its distinct
// values are read for the drop-downs; everything else is written on OK, which commits. All the
// work runs on the editor's serial queue (CustomFieldEditing.h). The Add button appends a rule
// that continues the last one (after 0 <= Value < 10 comes Value >= 10); its menu opens the
// mapping rule dialog; the "..." of a Many-to-One or Range rule opens the source values popup.
//
// The data source designer opens it: create, PrepareShow, exec, delete.
//
// Main thread only. The work runs on the editor's serial queue.
#pragma once

#include "datasource/CustomFieldEditorForm.h"
#include "datasource/CustomMappingRules.h"

#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;
class TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm;
class TImage;
class TMappedRulesModel;

class TChartsDataSourceCustomMappedFieldForm final : public TCustomFieldEditorForm {
  Q_OBJECT
public:
  explicit TChartsDataSourceCustomMappedFieldForm(QWidget* owner, std::shared_ptr<TCustomFieldCalls> calls = {});
  ~TChartsDataSourceCustomMappedFieldForm() override;

  // Starts editing field of the data source (0: a new field mapping dependingField). A broken
  // field keeps its stored source as a last, red item of the source list.
  void PrepareShow(TDeverirHandle workspaceDesignForm, TDeverirHandle dataSource, TDeverirHandle field,
                   const QString& dependingField, bool isBroken);

  // Appends a rule that continues the last one and makes it current.
  void AddRule();
  // Removes the current rule.
  void RemoveRule();
  // Opens the mapping rule dialog for the method and adds what it gives.
  void AddRulesWithDialog(int32_t method);
  // What the dialog gives: One-to-One one rule per value, otherwise one rule.
  void AddRules(int32_t method, const QStringList& values, bool includeLower, bool includeUpper,
                const QString& mappedValue, bool mappedValueIsNull);
  // Opens the source values popup under the Source Values cell of a Many-to-One or Range row;
  // nullptr for a One-to-One row.
  TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm* EditSourceValues(int row);

  // The source field's distinct values, then "(NULL)"; empty until they arrive.
  const QStringList& SourceValuesPickList() const { return FSourceValuesPickList; }
  int32_t SourceFieldType() const { return FSourceFieldType; }
  QComboBox* SourceFieldBox() const { return FSourceField; }
  TImage* ErrorImage() const { return FErrorImage; }
  QTableView* RulesGrid() const { return FGrid; }
  TMappedRulesModel* RulesModel() const { return FRules; }
  QToolButton* AddButton() const { return FAdd; }
  // The Add menu's items: One-to-One, Many-to-One and Range values.
  QAction* AddValuesAction(int32_t method) const { return FAddActions[method]; }
  QPushButton* RemoveButton() const { return FDelete; }
  QCheckBox* CaseSensitiveBox() const { return FCaseSensitive; }
  QRadioButton* KeepSourceValueButton() const { return FKeepSourceValue; }
  QRadioButton* NewValueButton() const { return FNewValue; }
  QLineEdit* NewValueEdit() const { return FNewValueEdit; }
  QRadioButton* SetToNullButton() const { return FSetToNull; }

  void ApplyTheme() override;

  struct TLoaded;
  struct TValues;

signals:
  // The source field's values arrived for the drop-downs.
  void SampleValuesArrived();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateControls();
  QWidget* CreateRulesPanel(QWidget* parent);
  QWidget* CreateOtherValuesPanel(QWidget* parent);
  void SetEditing(bool enabled) override;
  void Opened(TDeverirHandle working) override;
  void Load(const TLoaded& loaded);
  void SourceFieldChanged();
  void UpdateSourcePickList(const QString& field);
  void RememberPreFill();
  void RulesChanged(int firstRow, int lastRow);
  bool BrokenItemSelected() const;
  TValues Collect() const;
  void Commit() override;

  bool FIsBroken = false;
  bool FLoading = false;
  QString FOrigSourceFieldName;
  int32_t FSourceFieldType = 0;
  QStringList FSourceValuesPickList;
  // What the drop-downs offer: the pick list, or "(NULL)" alone before it arrives.
  QStringList FDropDownList;
  // How Add starts the next rule: it continues the last one.
  int32_t FPreFilledMappingMethod = MappingOneToOne;
  QString FPreFilledLowerBound;
  bool FPreFilledLowerBoundInclusive = true;

  QComboBox* FSourceField = nullptr;
  TImage* FErrorImage = nullptr;
  QWidget* FMainPanel = nullptr;
  QTableView* FGrid = nullptr;
  TMappedRulesModel* FRules = nullptr;
  QToolButton* FAdd = nullptr;
  QAction* FAddActions[3] = {};
  QPushButton* FDelete = nullptr;
  QCheckBox* FCaseSensitive = nullptr;
  QRadioButton* FKeepSourceValue = nullptr;
  QRadioButton* FNewValue = nullptr;
  QLineEdit* FNewValueEdit = nullptr;
  QRadioButton* FSetToNull = nullptr;
  QWidget* FRulesFrame = nullptr;
};
