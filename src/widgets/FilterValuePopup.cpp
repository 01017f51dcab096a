/*
 * Builds two popup editors for filter operands and hands their result to the host through
 * ValueEditEvent, closing when the host accepts it. In the first, PrepareShow fills the box and
 * starts a worker fetch, whose result reaches ShowSampleValues on the way back; from then on
 * typing and ticking keep each other in step. FUpdating marks changes made by code so that the two
 * directions do not trigger each other, and FValueGeneratedByValuePicker remembers which side
 * wrote the text last. Visibility is worked out in UpdateLayout from the mode flags, so a changed
 * flag takes effect once that method runs. The second editor combines a kind, a count and a unit.
 * The host sets the public callbacks and types before PrepareShow, which already reads them.
 */
#include "widgets/FilterValuePopup.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/NumberTexts.h"
#include "core/SizeDateTexts.h"
#include "core/TextRoutines.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The sample values' rows are 20 pixels high at the least, so that their check boxes stand apart.
class TSampleRowDelegate final : public QStyledItemDelegate {
public:
  TSampleRowDelegate(QObject* parent, int rowHeight) : QStyledItemDelegate(parent), FRowHeight(rowHeight) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const QSize hint = QStyledItemDelegate::sizeHint(option, index);
    // The larger height wins: a hint of 17 with a floor of 20 gives 20, while a hint of 26 from a
    // bigger font stays 26.
    return {hint.width(), std::max(hint.height(), FRowHeight)};
  }

private:
  // Already scaled by the caller, so sizeHint uses it as it is.
  int FRowHeight;
};

} // namespace

QString FilterCheckedValuesText(const QStringList& values)
{
  // A lone value skips the quoting, so a value holding a comma is returned unchanged. An empty
  // list falls through and joins to an empty text.
  if (values.size() == 1)
    return values.first();
  QStringList items;
  for (const QString& value : values)
    items << QuoteFilterListItem(value);
  return items.join(u", "_s);
}

TFilterValuePopupEditForm::TFilterValuePopupEditForm(QWidget* owner) : TPopupEditCanResizeForm(owner)
{
  auto* editor = new QWidget(this);
  auto* layout = new QVBoxLayout(editor);
  layout->setContentsMargins(8, 8, 8, 0);
  layout->setSpacing(6);
  auto* valueRow = new QHBoxLayout;
  valueRow->setSpacing(4);
  meValue = new QPlainTextEdit(editor);
  meValue->setObjectName(u"meValue"_s);
  // Tab moves on to the next control instead of putting a tab character into the value.
  meValue->setTabChangesFocus(true);
  meValue->setMinimumHeight(25);
  btDateTimePickerSwitchButton = new QPushButton(u"..."_s, editor);
  btDateTimePickerSwitchButton->setObjectName(u"btDateTimePickerSwitchButton"_s);
  btDateTimePickerSwitchButton->setFixedSize(ScaleValue(this, 23), ScaleValue(this, 23));
  btDateTimePickerSwitchButton->setAutoDefault(false);
  btDateTimePickerSwitchButton->hide();
  valueRow->addWidget(meValue, 1);
  valueRow->addWidget(btDateTimePickerSwitchButton, 0, Qt::AlignTop);
  cbValueType = new QComboBox(editor);
  cbValueType->setObjectName(u"cbValueType"_s);
  cbValueType->hide();
  laValuePicker = new TLabel(editor);
  laValuePicker->setText(tr("Suggested Values") + u":"_s);
  edSearch = new QLineEdit(editor);
  edSearch->setPlaceholderText(tr("Search"));
  edSearch->setClearButtonEnabled(true);
  vtValuePicker = new QListWidget(editor);
  vtValuePicker->setObjectName(u"vtValuePicker"_s);
  // The view does not own a delegate set on it, so the delegate gets the list as its parent and
  // goes with it.
  vtValuePicker->setItemDelegate(new TSampleRowDelegate(vtValuePicker, ScaleValue(this, 20)));
  for (QWidget* widget : {static_cast<QWidget*>(laValuePicker), static_cast<QWidget*>(edSearch),
                          static_cast<QWidget*>(vtValuePicker)})
    widget->hide();
  // The value row must stay the first entry of this layout: FitValueEditHeight changes the stretch
  // of index 0.
  layout->addLayout(valueRow, 1);
  layout->addWidget(cbValueType);
  layout->addWidget(laValuePicker);
  layout->addWidget(edSearch);
  layout->addWidget(vtValuePicker, 3);
  AddEditor(editor);
  ckCustomValueFilter = new QCheckBox(PanelBottom());
  ckCustomValueFilter->setObjectName(u"ckCustomValueFilter"_s);
  ckCustomValueFilter->hide();
  AddToButtonBar(ckCustomValueFilter);
  resize(ScaleValue(this, 300), ScaleValue(this, 120));
  // The opening width becomes the least width that UpdateLayout and ApplyFormSize hold to outside
  // picker mode.
  FMinWidth = width();

  connect(meValue, &QPlainTextEdit::textChanged, this, &TFilterValuePopupEditForm::ValueTyped);
  // itemChanged also fires when code sets a check state or flags, hence the FUpdating test in
  // SampleChecked.
  connect(vtValuePicker, &QListWidget::itemChanged, this, &TFilterValuePopupEditForm::SampleChecked);
  connect(vtValuePicker, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // Ticking runs SampleChecked at once through itemChanged, so the text box already holds the
    // value when Accept reads it.
    item->setCheckState(Qt::Checked);
    Accept();
  });
  connect(edSearch, &QLineEdit::textChanged, this, &TFilterValuePopupEditForm::FilterSamples);
  // activated answers the user's choice alone; filling the box in PrepareShow does not run
  // ValueTypeChosen.
  connect(cbValueType, &QComboBox::activated, this, &TFilterValuePopupEditForm::ValueTypeChosen);
  connect(btDateTimePickerSwitchButton, &QPushButton::clicked, this, &TFilterValuePopupEditForm::SwitchToDateTimePicker);
  // clicked, unlike toggled, stays silent on setChecked, so the default set in
  // setupCustomValueFilter is not reported to the host as a click.
  connect(ckCustomValueFilter, &QCheckBox::clicked, this, [this] {
    FilterSamples();
    if (FCustomValueFilterClickedEvent)
      FCustomValueFilterClickedEvent(ckCustomValueFilter);
  });
  // Drops whatever was connected from OK to this form before, so that a click runs Accept alone
  // and a refused value can keep the popup open.
  disconnect(btOK, nullptr, this, nullptr);
  connect(btOK, &QPushButton::clicked, this, &TFilterValuePopupEditForm::Accept);
}

void TFilterValuePopupEditForm::PrepareShow(const QString& fieldName, const QString& value, bool isListValue,
                                            const TFilterChoices& valueTypeList, TCMFilterValueType valueType,
                                            QSize customFormSize, QSize customFormSizeWithValuePicker)
{
  FCustomFormSize = customFormSize;
  FCustomFormSizeWithValuePicker = customFormSizeWithValuePicker;
  // Setting the text emits textChanged; the flag keeps ValueTyped from taking it for typing.
  FUpdating = true;
  meValue->setPlainText(value);
  meValue->selectAll();
  FUpdating = false;
  // The popup opens to be typed into: the value box has the keyboard once the popup shows.
  meValue->setFocus(Qt::PopupFocusReason);
  cbValueType->clear();
  for (const TFilterChoice& choice : valueTypeList)
    cbValueType->addItem(choice.Text, choice.Code);
  // An unknown type falls back to the first entry. With no entries the index is -1, which
  // ChosenValueType reads as fvtString.
  const int typeIndex = cbValueType->findData(int(valueType));
  cbValueType->setCurrentIndex(typeIndex >= 0 ? typeIndex : (cbValueType->count() > 0 ? 0 : -1));
  // The list area shows from the start when a fetch is set, and ShowSampleValues takes it away
  // again if nothing comes.
  FShouldShowValuePicker = bool(SampleValueFetch);
  ApplyFormSize();
  if (!SampleValueFetch)
    return;
  vtValuePicker->addItem(tr("Loading") + u"..."_s);
  vtValuePicker->setEnabled(false);
  // The fetch was made on this thread from what the host gathered; only it runs on the worker.
  const std::function<QStringList()> fetch = SampleValueFetch;
  // The popup may be gone before the fetch ends. The worker carries this guarded pointer and the
  // form ID along without using the form, and has its own copy of the fetch.
  const QPointer<TFilterValuePopupEditForm> self(this);
  const uint32_t formID = FormID();
  Q_UNUSED(fieldName);
  // Tells closeEvent that there is a fetch to stop, so it is set before the thread starts.
  FSampleValuesLoading = true;
  DeverirThreadCenter->StartThread([self, formID, fetch, isListValue] {
    QStringList samples;
    // A fetch that throws counts as one without samples: the empty list makes ShowSampleValues
    // hide the picker, and the exception does not leave the worker's function.
    try {
      samples = fetch();
    } catch (...) {
      samples.clear();
    }
    // The popup is touched in this queued step, not on the worker, and just when both the pointer
    // and the form ID still hold.
    DeverirThreadCenter->Queue([self, formID, samples, isListValue] {
      if (self && IsFormIDAlive(formID))
        self->ShowSampleValues(samples, isListValue);
    });
  });
}

void TFilterValuePopupEditForm::setupCustomValueFilter(const QString& name, bool defaultChecked,
                                                       const TFilterValuePickerCustomFilterQueryVisible& customValueFilterEvent,
                                                       const TFilterValuePickerCustomValueFilterClicked& customValueFilterClickedEvent)
{
  FCustomValueFilterEvent = customValueFilterEvent;
  FCustomValueFilterClickedEvent = customValueFilterClickedEvent;
  ckCustomValueFilter->setText(name);
  ckCustomValueFilter->setChecked(defaultChecked);
  // May run before or after the samples arrive: FilterSamples does nothing until they are loaded,
  // and ShowSampleValues filters again by itself.
  UpdateLayout();
  FilterSamples();
}

void TFilterValuePopupEditForm::closeEvent(QCloseEvent* event)
{
  // Values still being read are no longer wanted: the read stops.
  if (std::exchange(FSampleValuesLoading, false) && SampleValueCancel)
    SampleValueCancel();
  TPopupEditCanResizeForm::closeEvent(event);
}

void TFilterValuePopupEditForm::ShowSampleValues(const QStringList& samples, bool isListValue)
{
  // Must be set before the closing FilterSamples call, which otherwise returns at once.
  FSampleValuesLoaded = true;
  FSampleValuesLoading = false;
  // No samples: the list goes away and the popup shrinks back to the text box.
  FShouldShowValuePicker = !samples.isEmpty();
  ApplyFormSize();
  // Filling the list sets flags and check states, each of which can emit itemChanged; without the
  // flag SampleChecked would rewrite the text box from a half-filled list.
  FUpdating = true;
  vtValuePicker->clear();
  const QString text = meValue->toPlainText();
  // The operand's present items. With isListValue the text "red, blue" is split into two items;
  // otherwise it is one value, comma included.
  QStringList current;
  if (isListValue)
    current = SplitQuotedValueList(text, u","_s);
  else if (!text.isEmpty())
    current = {text};
  // Numbers are shown in local form, and the comparison below uses the shown text, since the text
  // box holds its value as shown too.
  const bool numbers = EditType == fetNumber || ChosenValueType() == fvtNumber;
  int found = 0;
  for (const QString& sample : samples) {
    auto* item = new QListWidgetItem(numbers ? LocalizeNumberText(sample) : sample, vtValuePicker);
    const bool checked = current.contains(item->text(), Qt::CaseInsensitive);
    // Counts the ticked rows, to tell whether the list covers the whole operand. With "red, blue"
    // against the samples red and green, found is 1 and current holds 2, so the list is disabled
    // and red is unticked again.
    found += checked;
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    if (const QString hint = SampleHint ? SampleHint(sample) : QString(); !hint.isEmpty())
      item->setToolTip(hint);
  }
  // A typed value that is no sample keeps the list out of the way: it stays as typed.
  const bool enabled = !samples.isEmpty() && (current.isEmpty() || found == current.size());
  vtValuePicker->setEnabled(enabled);
  laValuePicker->setEnabled(enabled);
  if (!enabled)
    for (int i = 0; i < vtValuePicker->count(); ++i)
      vtValuePicker->item(i)->setCheckState(Qt::Unchecked);
  // A value fully matched by samples counts as picked, so OK without any change still reports
  // fvcSingle or fvcList, not fvcCustomized.
  FValueGeneratedByValuePicker = enabled && !current.isEmpty();
  FUpdating = false;
  FilterSamples();
}

// Rebuilds the text from all ticked rows, in list order rather than click order. Rows hidden by
// the search count as well.
void TFilterValuePopupEditForm::SampleChecked(QListWidgetItem* item)
{
  if (FUpdating)
    return;
  // Covers two echoes: unticking other rows would enter this method again, and setPlainText would
  // run ValueTyped, which clears the picked mark and unticks the list.
  FUpdating = true;
  QStringList values;
  for (int i = 0; i < vtValuePicker->count(); ++i) {
    QListWidgetItem* other = vtValuePicker->item(i);
    // With single selection a newly ticked row unticks the others. Unticking a row leaves the rest
    // alone.
    if (!AllowMultipleSelection && other != item && item->checkState() == Qt::Checked)
      other->setCheckState(Qt::Unchecked);
    if (other->checkState() == Qt::Checked)
      values << other->text();
  }
  meValue->setPlainText(FilterCheckedValuesText(values));
  // Set even when nothing is ticked any more, so that Accept can report fvcEmpty.
  FValueGeneratedByValuePicker = true;
  FUpdating = false;
}

void TFilterValuePopupEditForm::ValueTyped()
{
  if (FUpdating)
    return;
  // From here on Accept reports the text as fvcCustomized, until a row is ticked or unticked
  // again.
  FValueGeneratedByValuePicker = false;
  if (!FShouldShowValuePicker || !FSampleValuesLoaded)
    return;
  // The box grows or shrinks with its text while the list is beside it.
  FitValueEditHeight(vtValuePicker->isVisibleTo(this));
  // Typing and ticking exclude each other: any text disables the list and clears its ticks, and
  // emptying the box makes the list usable again.
  const bool enabled = meValue->toPlainText().isEmpty();
  vtValuePicker->setEnabled(enabled);
  laValuePicker->setEnabled(enabled);
  if (!enabled) {
    FUpdating = true;
    for (int i = 0; i < vtValuePicker->count(); ++i)
      vtValuePicker->item(i)->setCheckState(Qt::Unchecked);
    FUpdating = false;
  }
}

// A sample stays visible when it holds the searched text and, while the extra check box is
// offered, when the host's filter keeps it.
void TFilterValuePopupEditForm::FilterSamples()
{
  if (!FSampleValuesLoaded)
    return;
  const QString text = edSearch->text();
  const bool custom = FCustomValueFilterEvent && !FSwithToDateTimePickerMode;
  const bool extraChecked = ckCustomValueFilter->isChecked();
  for (int i = 0; i < vtValuePicker->count(); ++i) {
    QListWidgetItem* item = vtValuePicker->item(i);
    const bool searched = text.isEmpty() || item->text().contains(text, Qt::CaseInsensitive);
    // The host's filter is asked last, so it sees just the rows that passed the search.
    item->setHidden(!searched || (custom && !FCustomValueFilterEvent(extraChecked, item->text())));
  }
}

void TFilterValuePopupEditForm::ValueTypeChosen()
{
  // The pickers make sense for a date alone, so another type brings the text box back. Its text is
  // what it was before the switch, as the pickers do not write into it.
  if (ChosenValueType() != fvtDate)
    FSwithToDateTimePickerMode = false;
  UpdateLayout();
}

bool TFilterValuePopupEditForm::PickerOffered() const
{
  // For MongoDB the chosen value type decides, for other connections the field's EditType.
  if (ConnType == ccMONGODB)
    return ChosenValueType() == fvtDate;
  return EditType == fetDate || EditType == fetTime || EditType == fetDateTime;
}

bool TFilterValuePopupEditForm::ShowsCalendar() const
{
  // MongoDB gets both the calendar and the time picker, matching PickedValue, which writes date
  // and time together for it.
  return ConnType == ccMONGODB || EditType == fetDate || EditType == fetDateTime;
}

bool TFilterValuePopupEditForm::ShowsTimePicker() const
{
  return ConnType == ccMONGODB || EditType == fetTime || EditType == fetDateTime;
}

void TFilterValuePopupEditForm::SwitchToDateTimePicker()
{
  // The text goes from its shown form to the raw one, is split into date, time and fraction, and
  // then fills the pickers.
  QString text = meValue->toPlainText();
  if (ConvertToRawValueEvent)
    text = ConvertToRawValueEvent(text);
  TDateTime date = 0;
  TDateTime time = 0;
  QString fraction;
  ParseDateTimeParts(text, date, time, fraction);
  // UTC on both ways, here and in PickedValue, keeps a local time zone or a daylight saving change
  // from shifting the value.
  const QTime clock = DateTimeToQDateTime(time, Qt::UTC).time();
  Calendar()->setSelectedDate(DateTimeToQDateTime(date, Qt::UTC).date());
  // The picker shows whole seconds; the fraction is kept aside and given back with the value.
  TimePicker()->setTime(QTime(clock.hour(), clock.minute(), clock.second()));
  // An empty fraction gives 0. PickedValue hands the number back, except for a plain date.
  FFractionalSeconds = fraction.toInt();
  // The mode is entered after the pickers hold their values, and UpdateLayout then swaps them in
  // for the text box.
  FSwithToDateTimePickerMode = true;
  UpdateLayout();
}

// Derives what is visible from the mode flags, ConnType and EditType, so it can be called again
// after any of them changes.
void TFilterValuePopupEditForm::UpdateLayout()
{
  const bool picker = FSwithToDateTimePickerMode;
  meValue->setVisible(!picker);
  btDateTimePickerSwitchButton->setVisible(!picker && PickerOffered());
  const bool samples = FShouldShowValuePicker && !picker;
  for (QWidget* widget : {static_cast<QWidget*>(laValuePicker), static_cast<QWidget*>(edSearch),
                          static_cast<QWidget*>(vtValuePicker)})
    widget->setVisible(samples);
  cbValueType->setVisible(ConnType == ccMONGODB);
  FitValueEditHeight(samples);
  ckCustomValueFilter->setVisible(samples && FCustomValueFilterEvent);
  // The pickers are left alone here until picker mode is first entered. Later passes must still
  // reach them, to hide them when the mode ends.
  if (picker || FPickersMade) {
    FPickersMade = true;
    Calendar()->setVisible(picker && ShowsCalendar());
    TimePicker()->setVisible(picker && ShowsTimePicker());
  }
  // The pickers have a size of their own: the popup takes it and is not resized by hand.
  SetResizable(!picker);
  // Never narrower than its rows need: the check box under the values keeps its caption whole
  // beside OK and Cancel.
  const int least = picker || !layout() ? FMinWidth : std::max(FMinWidth, layout()->minimumSize().width());
  // Picker mode drops the least size first; otherwise the resize below to a width of 241 would be
  // held at FMinWidth, which comes from 300.
  setMinimumSize(picker ? QSize(0, 0) : QSize(least, FMinHeight));
  if (picker)
    resize(ScaleValue(this, 241), sizeHint().height());
}

// Beside the suggested values the text box is as tall as its text, up to three lines, and the
// list below takes the rest; alone it fills the popup.
void TFilterValuePopupEditForm::FitValueEditHeight(bool besideSamples)
{
  // The cast relies on the constructor giving the editor a box layout with the value row at index
  // 0.
  auto* column = static_cast<QBoxLayout*>(meValue->parentWidget()->layout());
  column->setStretch(0, besideSamples ? 0 : 1);
  if (!besideSamples) {
    // Undoes an earlier setFixedHeight, which pins both limits; without lifting the maximum the
    // box could not fill the popup.
    meValue->setMinimumHeight(ScaleValue(this, 25));
    meValue->setMaximumHeight(QWIDGETSIZE_MAX);
    return;
  }
  const QFontMetrics metrics(meValue->font());
  const QString text = meValue->toPlainText().isEmpty() ? u"Wp"_s : meValue->toPlainText();
  const int line = metrics.height();
  // The width left for text: the viewport less the document margin on both sides, and at least 1
  // for a box not laid out yet.
  const int width = std::max(1, meValue->viewport()->width() - 2 * int(meValue->document()->documentMargin()));
  const int wrapped = metrics.boundingRect(QRect(0, 0, width, 100 * line), Qt::TextWordWrap, text).height();
  // Held between one and three lines.
  const int lines = std::min(std::max(line, wrapped), 3 * line);
  // Unscaled, with a line of 16: one line gives 25, a wrapped height of 32 gives 23 + 32 - 16 =
  // 39, and 80 is cut to 48 and gives 55.
  meValue->setFixedHeight(ScaleValue(this, lines == line ? 25 : 23) + lines - line);
}

void TFilterValuePopupEditForm::ApplyFormSize()
{
  const bool mongo = ConnType == ccMONGODB;
  // The old least height has to go before the resize below. Left in place when the sample list
  // disappears, it would hold the popup at the height it had with the list.
  FMinHeight = 0;
  UpdateLayout();
  // The layouts take the rows just shown or hidden now, so that their least height counts them.
  for (QWidget* widget = vtValuePicker->parentWidget(); widget; widget = widget == this ? nullptr : widget->parentWidget())
    if (widget->layout())
      widget->layout()->activate();
  // Unscaled, the floor is 90 for the text box alone and 90 + 228 = 318 with samples; for MongoDB
  // 119 and 119 + 220 = 339. The layout's own minimum can raise it further.
  int least = ScaleValue(this, mongo ? 119 : 90);
  if (FShouldShowValuePicker)
    least += ScaleValue(this, mongo ? 220 : 228);
  FMinHeight = std::max(least, minimumSizeHint().height());
  const QSize custom = FShouldShowValuePicker ? FCustomFormSizeWithValuePicker : FCustomFormSize;
  // A width of 0 keeps the current width. A default QSize is -1 by -1, so it ends at FMinWidth and
  // FMinHeight; a stored size below the least is raised to it.
  resize(custom.width() != 0 ? std::max(custom.width(), FMinWidth) : width(),
         custom.height() > 0 ? std::max(custom.height(), FMinHeight) : FMinHeight);
  // The second pass puts the new FMinHeight into force as the minimum size.
  UpdateLayout();
}

TCMFilterValueType TFilterValuePopupEditForm::ChosenValueType() const
{
  // No current entry, as with an empty type list, reads as fvtString.
  return cbValueType->currentIndex() < 0 ? fvtString : TCMFilterValueType(cbValueType->currentData().toInt());
}

QString TFilterValuePopupEditForm::PickedValue() const
{
  auto* self = const_cast<TFilterValuePopupEditForm*>(this);
  // Midnight in UTC makes the date a whole number of days, with the time of day kept apart.
  const TDateTime date = QDateTimeToDateTime(QDateTime(self->Calendar()->selectedDate(), QTime(0, 0), Qt::UTC));
  // The time as a fraction of a day: 06:00 is 21,600,000 ms of 86,400,000, so 0.25.
  const TDateTime time = double(self->TimePicker()->time().msecsSinceStartOfDay()) / MSecsPerDay;
  // A MongoDB date always carries its milliseconds; other kinds only a fraction the value had.
  if (ConnType == ccMONGODB)
    return FormatDateTimeParts(date, time, true, true, FFractionalSeconds, u"yyyy-mm-dd hh:nn:ss"_s);
  switch (EditType) {
  case fetDate:
    return FormatDateTimeParts(date, 0, false, false, 0, u"yyyy-mm-dd"_s);
  case fetTime:
    // The date is passed along, but the format names just the time parts.
    return FormatDateTimeParts(date, time, true, false, FFractionalSeconds, u"hh:nn:ss"_s);
  default:
    return FormatDateTimeParts(date, time, true, false, FFractionalSeconds, u"yyyy-mm-dd hh:nn:ss"_s);
  }
}

void TFilterValuePopupEditForm::Accept()
{
  // Without a handler there is nobody to refuse the value, so OK simply closes.
  if (!ValueEditEvent) {
    close();
    return;
  }
  // The type box is shown for MongoDB alone, so other connections report fvtString.
  const TCMFilterValueType valueType = ConnType == ccMONGODB ? ChosenValueType() : fvtString;
  TFilterPopupEditValueContent content = fvcCustomized;
  QString value = meValue->toPlainText();
  // Decides the content kind. Text last written by ticking is classed by the number of ticks: none
  // is fvcEmpty, one fvcSingle, more fvcList. Typed text and picker values stay fvcCustomized, and
  // in picker mode the value comes from the pickers instead of the box.
  if (FShouldShowValuePicker && !FSwithToDateTimePickerMode && FValueGeneratedByValuePicker) {
    int checked = 0;
    for (int i = 0; i < vtValuePicker->count(); ++i)
      checked += vtValuePicker->item(i)->checkState() == Qt::Checked;
    content = checked == 0 ? fvcEmpty : checked == 1 ? fvcSingle : fvcList;
  } else if (FSwithToDateTimePickerMode) {
    value = PickedValue();
  }
  // A refused value is told in a message box, which takes the activation: the popup stays open
  // meanwhile and afterwards, with what was typed, for the user to mend it.
  FDisableWMActivate = true;
  const bool stored = ValueEditEvent(value, valueType, content);
  FDisableWMActivate = false;
  if (stored) {
    close();
    return;
  }
  // Reached on refusal: the popup takes the activation back from the message box, and the keyboard
  // returns to the text box.
  activateWindow();
  meValue->setFocus();
}

// ---- The dynamic date range ----

namespace {

// The kinds that count units ("Past 3 Days") and those that name a unit ("This Week").
bool KindTakesCount(int32_t kind) { return kind >= DynamicDateTimePast && kind <= DynamicDateTimeComing; }
// Both tests are ranges over the enum's order and end at DynamicDateTimeComing, so reordering or
// inserting enum values changes which kinds get a count or a unit.
bool KindTakesUnit(int32_t kind) { return kind >= DynamicDateTimeThis && kind <= DynamicDateTimeComing; }

} // namespace

TFilterDynamicDateTimePopupEditForm::TFilterDynamicDateTimePopupEditForm(QWidget* owner) : TPopupEditForm(owner)
{
  auto* editor = new QWidget(this);
  auto* layout = new QHBoxLayout(editor);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);
  cbKind = new QComboBox(editor);
  cbKind->setObjectName(u"cbKind"_s);
  edValue = new QLineEdit(editor);
  edValue->setObjectName(u"edValue"_s);
  edValue->setValidator(new QIntValidator(1, 9999, edValue));
  edValue->setFixedWidth(ScaleValue(this, 60));
  cbUnit = new QComboBox(editor);
  cbUnit->setObjectName(u"cbUnit"_s);
  layout->addWidget(cbKind, 1);
  layout->addWidget(edValue);
  layout->addWidget(cbUnit, 1);
  AddEditor(editor);
  resize(ScaleValue(this, 360), ScaleValue(this, 90));
  connect(cbKind, &QComboBox::currentIndexChanged, this, &TFilterDynamicDateTimePopupEditForm::KindChosen);
  // As in the value popup, earlier connections from OK to this form are dropped, so that Accept
  // decides whether it closes.
  disconnect(btOK, nullptr, this, nullptr);
  connect(btOK, &QPushButton::clicked, this, &TFilterDynamicDateTimePopupEditForm::Accept);
}

void TFilterDynamicDateTimePopupEditForm::PrepareShow(const TFilterChoices& kinds, const TFilterChoices& units,
                                                      TCMFilterDynamicDateTime kind, const QString& value,
                                                      TCMFilterDynamicDateTimeUnit unit)
{
  // Clearing and filling the box changes its index, which would run KindChosen on half-filled
  // controls and the previous count. The explicit call at the end does it once, with everything in
  // place.
  const QSignalBlocker blocker(cbKind);
  cbKind->clear();
  for (const TFilterChoice& choice : kinds)
    cbKind->addItem(choice.Text, choice.Code);
  cbUnit->clear();
  for (const TFilterChoice& choice : units)
    cbUnit->addItem(choice.Text, choice.Code);
  // findData gives -1 for an unknown kind, and the maximum with 0 turns that into the first entry.
  // The unit is treated the same way.
  cbKind->setCurrentIndex(std::max(0, cbKind->findData(int(kind))));
  cbUnit->setCurrentIndex(std::max(0, cbUnit->findData(int(unit))));
  // Set before KindChosen, which fills in 1 when a counting kind comes with an empty value.
  edValue->setText(value);
  KindChosen();
}

void TFilterDynamicDateTimePopupEditForm::KindChosen()
{
  const int32_t kind = cbKind->currentData().toInt();
  // Fields the kind does not use are disabled, not hidden or emptied, so a count survives
  // switching to another kind and back.
  edValue->setEnabled(KindTakesCount(kind));
  cbUnit->setEnabled(KindTakesUnit(kind));
  if (KindTakesCount(kind) && edValue->text().isEmpty())
    edValue->setText(u"1"_s);
}

void TFilterDynamicDateTimePopupEditForm::Accept()
{
  const int32_t kind = cbKind->currentData().toInt();
  // A kind that counts nothing keeps no count: the range reads the same wherever it is stored.
  const QString value = KindTakesCount(kind) ? edValue->text().trimmed() : QString();
  // Closes without a handler or when the handler accepts; a refusal leaves the popup open with its
  // entries. The unit is passed whatever the kind, even when its box is disabled.
  if (!ValueEditEvent ||
      ValueEditEvent(TCMFilterDynamicDateTime(kind), value, TCMFilterDynamicDateTimeUnit(cbUnit->currentData().toInt())))
    close();
}
