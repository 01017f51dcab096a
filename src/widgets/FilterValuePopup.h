// The popup in which the user types or picks the value of one filter operand: a text box, a
// value type for MongoDB, a calendar and a time picker for dates and times (behind the "..."
// button), and, when the host supplies them, the field's sample values ("Suggested Values") to
// check, with a search box and an optional extra check box that narrows them. The sample values
// are fetched on a worker with the popup's identity checked when they come back.
//
// The same unit holds the editor of a dynamic date range: its kind, its count and its unit.
//
// Main thread only.
#pragma once

#include "widgets/PopupEdit.h"
#include "widgets/FilterNestedList.h"

#include <QSize>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidgetItem;
class QPushButton;


// The checked values as one text: one value as it is, several joined with ", ", each holding a
// comma quoted so that it reads back as one item.
QString FilterCheckedValuesText(const QStringList& values);

class TFilterValuePopupEditForm : public TPopupEditCanResizeForm {
  Q_OBJECT
public:
  explicit TFilterValuePopupEditForm(QWidget* owner);

  TCCConnType ConnType = TCCConnType(0);
  TFilterPopupEditType EditType = fetText;
  bool AllowMultipleSelection = false;
  // The answer of OK; true accepts the value and closes the popup.
  std::function<bool(const QString& value, TCMFilterValueType valueType, TFilterPopupEditValueContent content)>
    ValueEditEvent;
  // A shown value in the form the filter stores; the pickers read the stored form. Unset: as shown.
  std::function<QString(const QString& value)> ConvertToRawValueEvent;
  // Called on the main thread; the fetch it hands out runs on a worker. Empty: no sample values.
  std::function<QStringList()> SampleValueFetch;
  // Stops the fetch: called on the main thread when the popup closes before the values came.
  std::function<void()> SampleValueCancel;
  // The tip of a sample value in the list (a parameter's current value); empty for none.
  std::function<QString(const QString& sample)> SampleHint;

  // The sizes are those the user last gave the popup without and with its suggested values (kept
  // by the host); an empty one leaves the popup at its least size for that case.
  void PrepareShow(const QString& fieldName, const QString& value, bool isListValue,
                   const TFilterChoices& valueTypeList, TCMFilterValueType valueType,
                   QSize customFormSize = {}, QSize customFormSizeWithValuePicker = {});
  // Whether the suggested values or the text box show: what a host's close event keeps the size of.
  bool ShowsValuePicker() const { return vtValuePicker->isVisibleTo(this); }
  bool ShowsValueEdit() const { return meValue->isVisibleTo(this); }
  // The extra check box under the sample values: while the host's filter is set, a sample stays
  // visible when the filter answers true for the box's state and the sample's text; clicking the
  // box filters again and then tells the host.
  void setupCustomValueFilter(const QString& name, bool defaultChecked,
                              const TFilterValuePickerCustomFilterQueryVisible& customValueFilterEvent,
                              const TFilterValuePickerCustomValueFilterClicked& customValueFilterClickedEvent);

  QPlainTextEdit* ValueEdit() const { return meValue; }
  QListWidget* ValuePicker() const { return vtValuePicker; }
  QLineEdit* SearchEdit() const { return edSearch; }
  QComboBox* ValueTypeBox() const { return cbValueType; }
  QPushButton* DateTimePickerSwitchButton() const { return btDateTimePickerSwitchButton; }
  QCheckBox* CustomValueFilterBox() const { return ckCustomValueFilter; }
  bool DateTimePickerMode() const { return FSwithToDateTimePickerMode; }
  int FractionalSeconds() const { return FFractionalSeconds; }
  bool SampleValuesLoaded() const { return FSampleValuesLoaded; }
  bool ValueGeneratedByValuePicker() const { return FValueGeneratedByValuePicker; }
  // The "..." button: the text read into the calendar and the time picker, which replace the box.
  void SwitchToDateTimePicker();
  // OK: the value with its content kind goes to ValueEditEvent.
  void Accept();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void ShowSampleValues(const QStringList& samples, bool isListValue);
  void SampleChecked(QListWidgetItem* item);
  void ValueTyped();
  void FilterSamples();
  void ValueTypeChosen();
  void UpdateLayout();
  // The least size of the popup for what it shows, then the size the user gave it for that case.
  void ApplyFormSize();
  void FitValueEditHeight(bool besideSamples);
  bool PickerOffered() const;
  bool ShowsCalendar() const;
  bool ShowsTimePicker() const;
  QString PickedValue() const;
  TCMFilterValueType ChosenValueType() const;

  QPlainTextEdit* meValue;
  QPushButton* btDateTimePickerSwitchButton;
  QComboBox* cbValueType;
  TLabel* laValuePicker;
  QLineEdit* edSearch;
  QListWidget* vtValuePicker;
  QCheckBox* ckCustomValueFilter;
  TFilterValuePickerCustomFilterQueryVisible FCustomValueFilterEvent;
  TFilterValuePickerCustomValueFilterClicked FCustomValueFilterClickedEvent;
  bool FSwithToDateTimePickerMode = false;
  bool FPickersMade = false;
  int FFractionalSeconds = 0;
  bool FShouldShowValuePicker = false;
  QSize FCustomFormSize;
  QSize FCustomFormSizeWithValuePicker;
  int FMinWidth = 0;
  int FMinHeight = 0;
  bool FSampleValuesLoaded = false;
  bool FSampleValuesLoading = false;
  bool FValueGeneratedByValuePicker = false;
  bool FUpdating = false;
};

// The editor of a dynamic date range: a kind ("Past", "This", …), a count for the kinds that
// take one and a unit for those that take one. OK hands the three to ValueEditEvent, which
// answers whether the range holds; the popup stays open when it does not.
class TFilterDynamicDateTimePopupEditForm : public TPopupEditForm {
  Q_OBJECT
public:
  explicit TFilterDynamicDateTimePopupEditForm(QWidget* owner);

  std::function<bool(TCMFilterDynamicDateTime kind, const QString& value, TCMFilterDynamicDateTimeUnit unit)>
    ValueEditEvent;

  void PrepareShow(const TFilterChoices& kinds, const TFilterChoices& units, TCMFilterDynamicDateTime kind,
                   const QString& value, TCMFilterDynamicDateTimeUnit unit);
  QComboBox* KindBox() const { return cbKind; }
  QLineEdit* ValueEdit() const { return edValue; }
  QComboBox* UnitBox() const { return cbUnit; }
  void Accept();

private:
  void KindChosen();

  QComboBox* cbKind;
  QLineEdit* edValue;
  QComboBox* cbUnit;
};
