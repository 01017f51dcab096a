// The modal editor of a data source's changed-type field ("New Type-Changed Field"): a field
// that takes the values of one source field and converts them to another type. For a text
// source it says how the text is written (date order, date-time order, delimiters, decimal
// symbol, thousand separator). A preview shows a value of the source beside what it becomes.
// Every change is written into the working field at once, on the editor's serial queue
// (CustomFieldEditing.h); OK writes the whole state once more and commits; the editor closes
// only when the core library takes the field.
//
// The data source designer opens it: create, PrepareShow, exec, delete.
//
// Main thread only. The work runs on the editor's serial queue.
#pragma once

#include "datasource/CustomFieldEditorForm.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TImage;

class TChartsDataSourceCustomChangeTypeFieldForm final : public TCustomFieldEditorForm {
  Q_OBJECT
public:
  explicit TChartsDataSourceCustomChangeTypeFieldForm(QWidget* owner, std::shared_ptr<TCustomFieldCalls> calls = {});
  ~TChartsDataSourceCustomChangeTypeFieldForm() override;

  // Starts editing field of the data source (0: a new field converting dependingField). A broken
  // field keeps its stored source as a last, red item of the source list.
  void PrepareShow(TDeverirHandle workspaceDesignForm, TDeverirHandle dataSource, TDeverirHandle field,
                   const QString& dependingField, bool isBroken);
  void UpdatePreview();

  // The category a field type's values are shown under: "Number", "Date", "Time", "Date Time"
  // or "Text".
  static QString FieldTypeCategoryName(int32_t fieldType);

  QComboBox* TargetTypeBox() const { return FTargetType; }
  QComboBox* SourceFieldBox() const { return FSourceField; }
  QComboBox* DateOrderBox() const { return FDateOrder; }
  QComboBox* DateTimeOrderBox() const { return FDateTimeOrder; }
  // Date delimiter, time delimiter, decimal symbol, thousand separator.
  QLineEdit* FormatEdit(int index) const { return FFormatEdits[index]; }
  QLabel* DataFormatCaption() const { return FDataFormatCaption; }
  QLabel* SourcePreviewTitle() const { return FSourcePreviewTitle; }
  QLabel* SourcePreviewValue() const { return FSourcePreviewValue; }
  QLabel* TargetPreviewTitle() const { return FTargetPreviewTitle; }
  QLabel* TargetPreviewValue() const { return FTargetPreviewValue; }
  TImage* ErrorImage() const { return FErrorImage; }
  // Armed by a change unless armed already; its end starts a preview.
  QTimer* PreviewTimer() const { return FTimer; }

  // What the editor reads and writes of the working field, and the lists it offers.
  struct TValues;
  struct TLists;

signals:
  void PreviewShown();

private:
  void CreateControls();
  QWidget* CreateFormatBlock(QWidget* parent);
  void SetLocalization();
  void SetEditing(bool enabled) override;
  void Opened(TDeverirHandle working) override;
  void Load(const TLists& lists, const TValues& values);
  // What the controls hold; committing writes a source that is not chosen as broken.
  TValues Collect(bool committing) const;
  void Changed();
  void SourceFieldChanged();
  void UpdateSourceDataFormatControls(int32_t sourceType);
  void UpdateTargetPreviewTitle();
  void AlignPreviewValues();
  void Commit() override;
  int32_t SelectedSourceType() const;
  bool BrokenItemSelected() const;

  TDeverirHandle FEditedField = 0;
  bool FIsBroken = false;
  bool FLoading = false;
  QString FOrigSourceFieldName;
  int32_t FOrigSourceFieldType = 7;
  QComboBox* FTargetType = nullptr;
  QComboBox* FSourceField = nullptr;
  TImage* FErrorImage = nullptr;
  QWidget* FFormatBlock = nullptr;
  QLabel* FDataFormatCaption = nullptr;
  QComboBox* FDateOrder = nullptr;
  QComboBox* FDateTimeOrder = nullptr;
  QLineEdit* FFormatEdits[4] = {};
  QLabel* FSourcePreviewTitle = nullptr;
  QLabel* FSourcePreviewValue = nullptr;
  QLabel* FTargetPreviewTitle = nullptr;
  QLabel* FTargetPreviewValue = nullptr;
  QTimer* FTimer = nullptr;
};
