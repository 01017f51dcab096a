/*
 * Builds and runs the panel that edits a range's two bounds, where a bound starts as a text box
 * and can be switched to date and time pickers. FBounds holds the controls of both bounds, and the
 * Pickers flag in it decides whether BoundText reads the text box or the pickers. Edits lead to
 * UpdatePreview, which rebuilds the range text from BoundText and the Inclusive boxes. Prepare has
 * to set the field type before browsing, because the type decides which pickers appear and how the
 * text is read.
 */
#include "datasource/CustomMappingBounds.h"

#include "core/Localization.h"
#include "datasource/CustomMappingRules.h"
#include "forms/BaseForm.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The date and time field types: date, time, time with zone, date-time, date-time with zone.
constexpr int32_t BoundsDateType = 9, BoundsTimeType = 10, BoundsTimeZoneType = 11, BoundsDateTimeType = 12,
                  BoundsDateTimeZoneType = 13;
const QString BoundsDateFormat = u"yyyy-MM-dd"_s;
const QString BoundsTimeFormat = u"HH:mm:ss"_s;

bool IsDateTimeType(int32_t type) { return type >= BoundsDateType && type <= BoundsDateTimeZoneType; }

} // namespace

// The grid must be installed before CreateBound, which fetches it through layout(). A bound takes
// three rows (caption, editors, Inclusive box), so the bounds start at rows 0 and 3 and the
// preview caption follows at row 6.
TMappingBoundsPanel::TMappingBoundsPanel(TBaseForm* form, QWidget* parent, bool twoLinePreview)
    : QWidget(parent), FForm(form), FTwoLinePreview(twoLinePreview)
{
  setObjectName(u"plRange"_s);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setVerticalSpacing(FForm->GetScaledValue(4));
  CreateBound(LowerBound, 0);
  CreateBound(UpperBound, 3);
  FPreviewCaption = new QLabel(Translate(u"Range Preview"_s), this);
  FPreviewCaption->setObjectName(u"laPreview"_s);
  FPreview = new QLabel(this);
  FPreview->setObjectName(u"laPreviewValue"_s);
  FPreview->setWordWrap(true);
  // Room for two lines is kept from the start, so the error text below does not shift when the
  // preview grows from one line to two.
  FPreview->setMinimumHeight(2 * FPreview->fontMetrics().height());
  FPreview->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FError = new QLabel(this);
  FError->setObjectName(u"laBoundError"_s);
  FError->setWordWrap(true);
  FError->setStyleSheet(u"color: rgb(237, 28, 36)"_s);
  FError->hide();
  grid->addWidget(FPreviewCaption, 6, 0, 1, 2);
  grid->addWidget(FPreview, 7, 0, 1, 2);
  grid->addWidget(FError, 8, 0, 1, 2);
  grid->setRowStretch(9, 1);
  grid->setColumnStretch(1, 1);
}

void TMappingBoundsPanel::CreateBound(TBound bound, int row)
{
  const QString side = bound == LowerBound ? u"LowerBound"_s : u"UpperBound"_s;
  TBoundControls& controls = FBounds[bound];
  auto* grid = static_cast<QGridLayout*>(layout());
  controls.Caption = new QLabel(Translate(bound == LowerBound ? u"Lower Bound"_s : u"Upper Bound"_s) + u':', this);
  controls.Caption->setObjectName(u"la"_s + side);
  auto* line = new QWidget(this);
  auto* row_ = new QHBoxLayout(line);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(FForm->GetScaledValue(2));
  controls.Edit = new QLineEdit(line);
  controls.Edit->setObjectName(u"ed"_s + side);
  controls.Browse = new QToolButton(line);
  controls.Browse->setObjectName(u"bt"_s + side + u"Browse"_s);
  controls.Browse->setText(u"..."_s);
  controls.Browse->setFixedSize(FForm->GetScaledValue(22), FForm->GetScaledValue(22));
  controls.Date = new QDateEdit(line);
  controls.Date->setObjectName(u"dt"_s + side + u"Date"_s);
  controls.Date->setDisplayFormat(BoundsDateFormat);
  controls.Date->setCalendarPopup(true);
  controls.Time = new QTimeEdit(line);
  controls.Time->setObjectName(u"dt"_s + side + u"Time"_s);
  controls.Time->setDisplayFormat(BoundsTimeFormat);
  controls.Date->hide();
  controls.Time->hide();
  for (QWidget* each : std::initializer_list<QWidget*>{controls.Edit, controls.Date, controls.Time, controls.Browse})
    row_->addWidget(each);
  row_->addStretch(1);
  controls.Inclusive = new QCheckBox(Translate(u"Inclusive"_s), this);
  controls.Inclusive->setObjectName(u"ckInclude"_s + side);
  grid->addWidget(controls.Caption, row, 0, 1, 2);
  grid->addWidget(line, row + 1, 0, 1, 2);
  grid->addWidget(controls.Inclusive, row + 2, 0, 1, 2);

  // Connected after the editors are configured: FPreview is still null while the bounds are being
  // created, so UpdatePreview must not run yet.
  connect(controls.Edit, &QLineEdit::textChanged, this, &TMappingBoundsPanel::UpdatePreview);
  connect(controls.Date, &QDateEdit::dateChanged, this, &TMappingBoundsPanel::UpdatePreview);
  connect(controls.Time, &QTimeEdit::timeChanged, this, &TMappingBoundsPanel::UpdatePreview);
  // clicked reports the user's clicks but not setChecked, so code that sets the box has to refresh
  // the preview itself, as SetBounds does.
  connect(controls.Inclusive, &QCheckBox::clicked, this, &TMappingBoundsPanel::UpdatePreview);
  connect(controls.Browse, &QToolButton::clicked, this, [this, bound] { ShowBoundPickers(bound); });
}

void TMappingBoundsPanel::Prepare(int32_t sourceFieldType, int editWidth, int editWidthAlone)
{
  FSourceFieldType = sourceFieldType;
  const bool browse = IsDateTimeType(sourceFieldType);
  for (TBoundControls& controls : FBounds) {
    controls.Browse->setVisible(browse);
    controls.Edit->setFixedWidth(FForm->GetScaledValue(browse ? editWidth : editWidthAlone));
    // The two pickers share the width of a lone text box: with editWidthAlone 200 the date gets
    // 110 and the time 90, before scaling.
    controls.Date->setFixedWidth(FForm->GetScaledValue(editWidthAlone / 2 + 10));
    controls.Time->setFixedWidth(FForm->GetScaledValue(editWidthAlone / 2 - 10));
  }
}

void TMappingBoundsPanel::SetBounds(const QString& lower, const QString& upper, bool includeLower, bool includeUpper)
{
  // Setting a text emits textChanged; the flag makes UpdatePreview ignore it, so no preview mixes
  // a new bound with an old one.
  FFilling = true;
  FBounds[LowerBound].Edit->setText(lower);
  FBounds[UpperBound].Edit->setText(upper);
  FBounds[LowerBound].Inclusive->setChecked(includeLower);
  FBounds[UpperBound].Inclusive->setChecked(includeUpper);
  FFilling = false;
  UpdatePreview();
}

bool TMappingBoundsPanel::ShowsDate() const
{
  return FSourceFieldType == BoundsDateType || FSourceFieldType == BoundsDateTimeType ||
         FSourceFieldType == BoundsDateTimeZoneType;
}

bool TMappingBoundsPanel::ShowsTime() const
{
  return FSourceFieldType >= BoundsTimeType && FSourceFieldType <= BoundsDateTimeZoneType;
}

QString TMappingBoundsPanel::BoundText(TBound bound) const
{
  // A text box's content comes back as typed, neither trimmed nor checked. Picker values come back
  // in the fixed formats, so 07:05 reads 07:05:00 once the bound has switched to its time picker.
  const TBoundControls& controls = FBounds[bound];
  if (!controls.Pickers)
    return controls.Edit->text();
  if (ShowsDate() && ShowsTime())
    return controls.Date->date().toString(BoundsDateFormat) + u' ' + controls.Time->time().toString(BoundsTimeFormat);
  if (ShowsDate())
    return controls.Date->date().toString(BoundsDateFormat);
  if (ShowsTime())
    return controls.Time->time().toString(BoundsTimeFormat);
  return {};
}

bool TMappingBoundsPanel::Inclusive(TBound bound) const { return FBounds[bound].Inclusive->isChecked(); }

void TMappingBoundsPanel::WritePickersBack()
{
  for (const TBound bound : {LowerBound, UpperBound})
    if (FBounds[bound].Pickers) {
      // Blocked because the bound's value does not change here: Pickers stays set, so BoundText
      // goes on reading the pickers.
      const QSignalBlocker blocker(FBounds[bound].Edit);
      FBounds[bound].Edit->setText(BoundText(bound));
    }
}

void TMappingBoundsPanel::ShowBoundPickers(TBound bound)
{
  TBoundControls& controls = FBounds[bound];
  // A bound that already shows pickers is left alone, since reading its hidden text box again
  // would overwrite what was picked in the meantime.
  if (controls.Pickers || !IsDateTimeType(FSourceFieldType))
    return;
  const QString text = controls.Edit->text().trimmed();
  QDate date = QDate::currentDate();
  QTime time = QTime::currentTime();
  bool read = true;
  if (!text.isEmpty()) {
    if (ShowsDate() && ShowsTime()) {
      // A date without a time is accepted too and starts at midnight.
      const QDateTime both = QDateTime::fromString(text, BoundsDateFormat + u' ' + BoundsTimeFormat);
      const QDate dateOnly = QDate::fromString(text, BoundsDateFormat);
      read = both.isValid() || dateOnly.isValid();
      if (read) {
        date = both.isValid() ? both.date() : dateOnly;
        time = both.isValid() ? both.time() : QTime(0, 0);
      }
    } else if (ShowsDate()) {
      date = QDate::fromString(text, BoundsDateFormat);
      read = date.isValid();
    } else {
      time = QTime::fromString(text, BoundsTimeFormat);
      // Seconds may be left out: 07:05 fails the full format and is then read as 07:05:00 by the
      // shorter one.
      if (!time.isValid())
        time = QTime::fromString(text, u"HH:mm"_s);
      read = time.isValid();
    }
  }
  if (!read) {
    // The text is kept: the user mends it or clears it before browsing again.
    const QString expected = ShowsDate() && ShowsTime() ? u"yyyy-mm-dd hh:nn:ss"_s
                             : ShowsDate()              ? u"yyyy-mm-dd"_s
                                                        : u"hh:nn:ss"_s;
    // Both texts go into one arg call, so a "%2" typed by the user is shown as it stands and not
    // replaced.
    FError->setText(Translate(u"'%1' is not written as %2."_s).arg(text, expected));
    FError->show();
    return;
  }
  FError->hide();
  controls.Pickers = true;
  {
    // The pickers' signals are held back while both are set, so the preview is rebuilt once, by
    // the call at the end.
    const QSignalBlocker dateBlocker(controls.Date);
    const QSignalBlocker timeBlocker(controls.Time);
    controls.Date->setDate(date);
    controls.Time->setTime(time);
  }
  controls.Edit->hide();
  controls.Browse->hide();
  controls.Date->setVisible(ShowsDate());
  controls.Time->setVisible(ShowsTime());
  QWidget* focus = ShowsDate() ? static_cast<QWidget*>(controls.Date) : controls.Time;
  if (focus->isVisible())
    focus->setFocus();
  UpdatePreview();
  emit PickersShown();
}

void TMappingBoundsPanel::UpdatePreview()
{
  if (FFilling)
    return;
  const QString lower = BoundText(LowerBound);
  const QString upper = BoundText(UpperBound);
  QString text = MappingRangeText(lower, upper, Inclusive(LowerBound), Inclusive(UpperBound));
  // A long date-time range reads better on two lines, broken right after the word "Value".
  if (FTwoLinePreview && !lower.isEmpty() && !upper.isEmpty() &&
      (FSourceFieldType == BoundsDateTimeType || FSourceFieldType == BoundsDateTimeZoneType)) {
    // The head must match what MappingRangeText writes up to "Value", or the cut falls in the
    // wrong place. For "A <= Value < B" the head has 10 characters, mid(11) skips the space after
    // it, and the second line is "< B".
    const QString head = lower + (Inclusive(LowerBound) ? u" <= "_s : u" < "_s) + Translate(u"Value"_s);
    text = head + u'\n' + text.mid(head.size() + 1);
  }
  FPreview->setText(text);
}
