// The popup in which the user types or picks the value of one filter operand: a text box, a
// value type for MongoDB, and, when the host supplies them, the field's sample values ("Suggested
// Values") to check, with a search box. The sample values are fetched on a worker with the
// popup's identity checked when they come back.
//
// Main thread only.
#pragma once

#include "widgets/PopupEdit.h"
#include "widgets/FilterNestedList.h"

#include <functional>

class QComboBox;
class QListWidgetItem;


// The checked values as one text: one value as it is, several joined with ", ", each holding a
// comma quoted so that it reads back as one item.
QString FilterCheckedValuesText(const QStringList& values);

class TFilterValuePopupEditForm : public TPopupEditCanResizeForm {
  Q_OBJECT
public:
  explicit TFilterValuePopupEditForm(QWidget* owner);

  TCCConnType ConnType = TCCConnType(0);
  TFilterPopupEditType EditType = fetText;
  bool AutoGuessValueType = false;
  bool AllowMultipleSelection = false;
  // The answer of OK; true accepts the value and closes the popup.
  std::function<bool(const QString& value, TCMFilterValueType valueType, TFilterPopupEditValueContent content)>
    ValueEditEvent;
  // Called on the main thread; the fetch it hands out runs on a worker. Empty: no sample values.
  std::function<QStringList()> SampleValueFetch;

  void PrepareShow(const QString& fieldName, const QString& value, bool isListValue,
                   const TFilterChoices& valueTypeList, TCMFilterValueType valueType);

  QPlainTextEdit* ValueEdit() const { return meValue; }
  QListWidget* ValuePicker() const { return vtValuePicker; }
  QLineEdit* SearchEdit() const { return edSearch; }
  QComboBox* ValueTypeBox() const { return cbValueType; }
  bool SampleValuesLoaded() const { return FSampleValuesLoaded; }
  bool ValueGeneratedByValuePicker() const { return FValueGeneratedByValuePicker; }
  // OK: the text box's value with its content kind goes to ValueEditEvent.
  void Accept();

private:
  void ShowSampleValues(const QStringList& samples, bool isListValue);
  void SampleChecked(QListWidgetItem* item);
  void ValueTyped();
  void FilterSamples(const QString& text);
  TCMFilterValueType ChosenValueType() const;

  QPlainTextEdit* meValue;
  QComboBox* cbValueType;
  TLabel* laValuePicker;
  QLineEdit* edSearch;
  QListWidget* vtValuePicker;
  bool FSampleValuesLoaded = false;
  bool FValueGeneratedByValuePicker = false;
  bool FUpdating = false;
};
