/*
 * Lets the user define a field that turns another field's values into a chosen target type, with
 * samples of both sides. PrepareShow opens a working field through the base form, Opened reads the
 * lists and the field's values in a session job, and Load puts them into the controls. From then
 * on a change to the type, the source or the format goes through Changed, which writes a snapshot
 * of the controls to the working field and arms a timer for UpdatePreview. Commit writes once
 * more, this time with the name. Session jobs get values and handles rather than widgets; controls
 * are touched in the form's own methods and in the follow-up callbacks.
 */
#include "datasource/CustomChangeTypeFieldForm.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "icons/ImageControl.h"
#include "model/CMChartsChartField.h"
#include "model/CMChartsCustomFields.h"
#include "model/CMObject.h"
#include "theme/ThemePalette.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds from the first unpreviewed change to the preview.
constexpr int ChangeTypePreviewInterval = 100;
// These two source types are the ones whose values are parsed from text, so the format block is
// shown for them. The first also stands in when no source is selected.
constexpr int32_t ChangeTypeStringType = 7;
constexpr int32_t ChangeTypeStringBlobType = 8;
// The choice lists of the target type, the date order and the date-time order.
constexpr TCMMiscInfo ChangeTypeTargetTypes = 643, ChangeTypeDateOrders = 624, ChangeTypeDateTimeOrders = 625;

// Signals are blocked because clearing a box and adding its first item both move the current
// index. A filled box ends up on its first item, so the caller has to set the wanted selection
// afterwards.
void FillChangeTypeChoices(QComboBox* box, const TStringItems& items)
{
  const QSignalBlocker blocker(box);
  box->clear();
  for (const TStringItem& item : items)
    box->addItem(item.Text, qint64(item.Object));
}

// The first item holding value, or none.
void SelectChangeTypeValue(QComboBox* box, int64_t value)
{
  // findData gives -1 for a value that is not in the list, and index -1 clears the selection.
  // Signals are not blocked here; Load relies on FLoading instead.
  box->setCurrentIndex(box->findData(qint64(value)));
}

// No selection comes back as an empty optional, not as a number, so that WriteChangeTypeField can
// skip the setter and leave the stored value as it is.
std::optional<int32_t> SelectedChangeTypeValue(const QComboBox* box)
{
  if (box->currentIndex() < 0)
    return std::nullopt;
  return int32_t(box->currentData().toLongLong());
}

} // namespace

// What the editor reads from and writes to the working field and its data format.
struct TChartsDataSourceCustomChangeTypeFieldForm::TValues {
  QString Name;
  // Empty means nothing is selected or stored: Load then clears the box, and writing leaves the
  // field's type alone. The two orders below follow the same rule.
  std::optional<int32_t> FieldType;
  QString Source;
  int32_t SourceType = ChangeTypeStringType;
  bool IsBroken = false;
  QString ErrorMsg;
  std::optional<int32_t> DateOrder;
  std::optional<int32_t> DateTimeOrder;
  // The index order is shared with FFormatEdits and the name arrays in CreateFormatBlock; a change
  // of order has to be made in all of them.
  QString Formats[4]; // date delimiter, time delimiter, decimal symbol, thousand separator
};

// The lists the editor offers: the data source's fields with their types and the three choices.
struct TChartsDataSourceCustomChangeTypeFieldForm::TLists {
  // The text is the field's full display name and the object its type number. Several fields can
  // share a type, so a source is looked up by text and not by its item data.
  TStringItems Fields;
  TStringItems TargetTypes, DateOrders, DateTimeOrders;
};

namespace {

// Runs work on the field's data format, or does nothing when the field has no format handle. Work
// takes its own read or write access to the format, while the caller keeps its access to the
// field.
template <class TWork>
void WithChangeTypeFormat(TCMChartsDataSourceCustomChangeTypeField& field, TWork work)
{
  TCMChartsFieldDataFormat format;
  format.setCCHandle(field.FieldDataFormat());
  if (format.CCHandle())
    work(format);
}

} // namespace

TChartsDataSourceCustomChangeTypeFieldForm::TChartsDataSourceCustomChangeTypeFieldForm(
  QWidget* owner, std::shared_ptr<TCustomFieldCalls> calls)
    : TCustomFieldEditorForm(owner, std::move(calls))
{
  setObjectName(u"ChartsDataSourceCustomChangeTypeFieldForm"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  FTimer = new QTimer(this);
  FTimer->setObjectName(u"ttPreview"_s);
  FTimer->setSingleShot(true);
  FTimer->setInterval(ChangeTypePreviewInterval);
  connect(FTimer, &QTimer::timeout, this, &TChartsDataSourceCustomChangeTypeFieldForm::UpdatePreview);
  // The controls have to exist first: SetLocalization finds the labels by object name and uses the
  // result without a null check.
  CreateControls();
  SetLocalization();
  resize(GetScaledValue(640), GetScaledValue(520));
}

// The timer is a child of the form and is freed with it; stopping it here keeps a pending preview
// from firing during teardown.
TChartsDataSourceCustomChangeTypeFieldForm::~TChartsDataSourceCustomChangeTypeFieldForm() { FTimer->stop(); }

// Builds the settings panel, the preview panel and the button bar, and connects the signals last,
// when every control exists. The name edit gets no connection, as the name is not written before
// Commit.
void TChartsDataSourceCustomChangeTypeFieldForm::CreateControls()
{
  auto* layout = NewColumnLayout(this);

  auto* main = NewNamedPanel(this, u"plMainClient"_s);
  QGridLayout* grid = MakeSettingsGrid(main, 0);
  FName = new QLineEdit(main);
  FName->setObjectName(u"edTargetFieldName"_s);
  FTargetType = new QComboBox(main);
  FTargetType->setObjectName(u"cbTargetFieldType"_s);
  FSourceField = new QComboBox(main);
  FSourceField->setObjectName(u"cbSourceFieldName"_s);
  FErrorImage = MakeErrorImage(main, u"imError"_s);
  grid->addWidget(MakeCaption(main, u"laTargetFieldName"_s), 0, 0);
  grid->addWidget(FName, 0, 1);
  grid->addWidget(MakeCaption(main, u"laTargetFieldType"_s), 1, 0);
  grid->addWidget(FTargetType, 1, 1);
  grid->addWidget(MakeCaption(main, u"laSourceFieldName"_s), 2, 0);
  grid->addWidget(FSourceField, 2, 1);
  grid->addWidget(FErrorImage, 2, 2);
  // Keeps room for the error image while it is hidden, so the edits do not change width when it
  // appears.
  grid->setColumnMinimumWidth(2, GetScaledValue(23));
  grid->addWidget(CreateFormatBlock(main), 3, 0, 1, 3);
  // The empty row takes the spare height, which keeps the settings at the top even when the format
  // block is hidden.
  grid->setRowStretch(4, 1);
  layout->addWidget(main, 1);

  auto* preview = NewNamedPanel(this, u"plPreview"_s);
  preview->setFixedHeight(GetScaledValue(117));
  auto* previewLayout = new QGridLayout(preview);
  previewLayout->setContentsMargins(GetScaledValue(16), GetScaledValue(20), GetScaledValue(16), GetScaledValue(8));
  // Column 0 is the indent of the titles. Column 2 stays empty as the gap before the values;
  // AlignPreviewValues sets its width.
  previewLayout->setColumnMinimumWidth(0, GetScaledValue(16));
  previewLayout->setColumnStretch(3, 1);
  auto* previewCaption = new QLabel(preview);
  previewCaption->setObjectName(u"laPreview"_s);
  FSourcePreviewTitle = new QLabel(preview);
  FSourcePreviewTitle->setObjectName(u"laSourceFieldPreviewTitle"_s);
  FSourcePreviewValue = new QLabel(preview);
  FSourcePreviewValue->setObjectName(u"laSourceFieldPreviewValue"_s);
  FTargetPreviewTitle = new QLabel(preview);
  FTargetPreviewTitle->setObjectName(u"laTargetFieldPreviewTitle"_s);
  FTargetPreviewValue = new QLabel(preview);
  FTargetPreviewValue->setObjectName(u"laTargetFieldPreviewValue"_s);
  for (QLabel* value : {FSourcePreviewValue, FTargetPreviewValue})
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  previewLayout->addWidget(previewCaption, 0, 0, 1, 4);
  previewLayout->addWidget(FSourcePreviewTitle, 1, 1);
  previewLayout->addWidget(FSourcePreviewValue, 1, 3);
  previewLayout->addWidget(FTargetPreviewTitle, 2, 1);
  previewLayout->addWidget(FTargetPreviewValue, 2, 3);
  layout->addWidget(preview);

  AddButtonBar(layout, u"plSeparator"_s, 40);

  connect(FTargetType, &QComboBox::currentIndexChanged, this, [this] {
    UpdateTargetPreviewTitle();
    Changed();
  });
  connect(FSourceField, &QComboBox::currentIndexChanged, this,
          &TChartsDataSourceCustomChangeTypeFieldForm::SourceFieldChanged);
  for (QComboBox* box : {FDateOrder, FDateTimeOrder})
    connect(box, &QComboBox::currentIndexChanged, this, &TChartsDataSourceCustomChangeTypeFieldForm::Changed);
  for (QLineEdit* edit : FFormatEdits)
    connect(edit, &QLineEdit::textChanged, this, &TChartsDataSourceCustomChangeTypeFieldForm::Changed);
}

// The format controls sit in one panel so that UpdateSourceDataFormatControls can show or hide
// them together.
QWidget* TChartsDataSourceCustomChangeTypeFieldForm::CreateFormatBlock(QWidget* parent)
{
  FFormatBlock = NewNamedPanel(parent, u"plSourceFieldDataFormat"_s);
  auto* block = new QVBoxLayout(FFormatBlock);
  block->setContentsMargins(0, GetScaledValue(12), 0, 0);
  FDataFormatCaption = new QLabel(FFormatBlock);
  FDataFormatCaption->setObjectName(u"laSourceFieldDataFormat"_s);
  block->addWidget(FDataFormatCaption);
  auto* form = new QFormLayout;
  form->setContentsMargins(GetScaledValue(16), GetScaledValue(4), 0, 0);
  block->addLayout(form);
  FDateOrder = new QComboBox(FFormatBlock);
  FDateOrder->setObjectName(u"cbDateOrder"_s);
  FDateTimeOrder = new QComboBox(FFormatBlock);
  FDateTimeOrder->setObjectName(u"cbDateTimeOrder"_s);
  const char16_t* editNames[4] = {u"edDateDelimiter", u"edTimeDelimiter", u"edDecimalSymbol", u"edThousandSeparator"};
  const char16_t* labelNames[6] = {u"laDateOrder",     u"laDateTimeOrder", u"laDateDelimiter",
                                   u"laTimeDelimiter", u"laDecimalSymbol", u"laThousandSeparator"};
  // The two boxes take the first places and the loop fills the other four, so edit 0 (date
  // delimiter) becomes controls[2] and gets labelNames[2].
  QWidget* controls[6] = {FDateOrder, FDateTimeOrder};
  for (int i = 0; i < 4; ++i) {
    FFormatEdits[i] = new QLineEdit(FFormatBlock);
    FFormatEdits[i]->setObjectName(QString::fromUtf16(editNames[i]));
    // The limit also applies to setText: a longer stored text is cut to its first character on
    // loading.
    FFormatEdits[i]->setMaxLength(1);
    controls[i + 2] = FFormatEdits[i];
  }
  for (int i = 0; i < 6; ++i) {
    auto* caption = new QLabel(FFormatBlock);
    caption->setObjectName(QString::fromUtf16(labelNames[i]));
    caption->setMinimumWidth(GetScaledValue(112));
    controls[i]->setFixedWidth(GetScaledValue(150));
    form->addRow(caption, controls[i]);
  }
  return FFormatBlock;
}

// Each name in the table must belong to a label made in CreateControls or CreateFormatBlock. The
// format caption set here is provisional; UpdateSourceDataFormatControls later adds the source's
// category.
void TChartsDataSourceCustomChangeTypeFieldForm::SetLocalization()
{
  const std::pair<const char16_t*, const char16_t*> labels[] = {
    {u"laTargetFieldName", u"Target Field Name"}, {u"laTargetFieldType", u"Target Field Type"},
    {u"laSourceFieldName", u"Source Field Name"}, {u"laDateOrder", u"Date Order"},
    {u"laDateTimeOrder", u"Date Time Order"},     {u"laDateDelimiter", u"Date Delimiter"},
    {u"laTimeDelimiter", u"Time Delimiter"},      {u"laDecimalSymbol", u"Decimal Symbol"},
    {u"laThousandSeparator", u"Thousand Separator"}};
  for (const auto& [name, text] : labels)
    findChild<QLabel*>(QString::fromUtf16(name))->setText(Translate(QString::fromUtf16(text)) + u':');
  FDataFormatCaption->setText(Translate(u"Source Field Data Format"_s));
  findChild<QLabel*>(u"laPreview"_s)->setText(Translate(u"Preview"_s));
}

// Maps a field type number to a translated category for the titles: 22 gives Number, 11 Time, 13
// Date Time. Whatever matches no case, such as 7, 8 or 0, counts as Text.
QString TChartsDataSourceCustomChangeTypeFieldForm::FieldTypeCategoryName(int32_t fieldType)
{
  if ((fieldType >= 1 && fieldType <= 6) || fieldType == 22)
    return Translate(u"Number"_s);
  if (fieldType == 9)
    return Translate(u"Date"_s);
  if (fieldType == 10 || fieldType == 11)
    return Translate(u"Time"_s);
  if (fieldType == 12 || fieldType == 13)
    return Translate(u"Date Time"_s);
  return Translate(u"Text"_s);
}

// The format block lies inside the main panel and follows it. The preview panel is left alone, so
// its samples stay selectable.
void TChartsDataSourceCustomChangeTypeFieldForm::SetEditing(bool enabled)
{
  findChild<QWidget*>(u"plMainClient"_s)->setEnabled(enabled);
  FOK->setEnabled(enabled);
  FCancel->setEnabled(enabled);
}

// FIsBroken must be set before the working field is opened, because Load and BrokenItemSelected
// depend on it. A null field handle means a new field. The preview labels are cleared so that
// samples of an earlier field do not show while the new one is read.
void TChartsDataSourceCustomChangeTypeFieldForm::PrepareShow(TDeverirHandle workspaceDesignForm,
                                                             TDeverirHandle dataSource, TDeverirHandle field,
                                                             const QString& dependingField, bool isBroken)
{
  FEditedField = field;
  FIsBroken = isBroken;
  setWindowTitle(field ? Translate(u"Edit Type-Changed Field"_s) : Translate(u"New Type-Changed Field"_s));
  for (QLabel* preview : {FSourcePreviewTitle, FSourcePreviewValue, FTargetPreviewTitle, FTargetPreviewValue})
    preview->clear();
  OpenWorkingField(workspaceDesignForm, dataSource, TCustomFieldKind::ChangeType, field, dependingField, {});
}

// With a working field, its lists and values are read on the queue before the controls load.
void TChartsDataSourceCustomChangeTypeFieldForm::Opened(TDeverirHandle working)
{
  if (OpenedWithoutField(working))
    return;
  // Shared by the reading job and the callback that loads the controls, since both run after these
  // local variables may be gone.
  auto lists = std::make_shared<TLists>();
  auto values = std::make_shared<TValues>();
  const TDeverirHandle ws = FSession->Workspace();
  const TDeverirHandle ds = FSession->DataSource();
  FSession->Run(
    FormID(),
    [ws, ds, lists, values](TDeverirHandle working) {
      QList<TDeverirHandle> fields;
      // When this call fails the source list stays empty, but the choices and the field's values
      // are still read.
      if (CCDeverir->chartsWorkspaceFormObtainAllDataSourceFields(ws, ds, working, ChartsFieldSortTypeDefault, fields))
        for (const TDeverirHandle handle : fields) {
          TCMReading<TCMChartsChartField> field(handle);
          lists->Fields.append(
            {CCDeverir->chartsWorkspaceFormObtainChartFieldFullDisplayName(ws, ds, handle), field.FieldType()});
        }
      CCDeverir->obtainMiscList(0, ChangeTypeTargetTypes, nullptr, true, false, &lists->TargetTypes);
      CCDeverir->obtainMiscList(0, ChangeTypeDateOrders, nullptr, true, false, &lists->DateOrders);
      CCDeverir->obtainMiscList(0, ChangeTypeDateTimeOrders, nullptr, true, false, &lists->DateTimeOrders);
      TCMReading<TCMChartsDataSourceCustomChangeTypeField> field(working);
      values->Name = field.FieldDisplayName();
      values->FieldType = field.FieldType();
      values->Source = field.SrcFieldFullDisplayName();
      values->SourceType = field.SrcFieldType();
      values->ErrorMsg = field.ErrorMsg();
      // Without a data format both orders stay empty and the four texts blank.
      WithChangeTypeFormat(field, [&](TCMChartsFieldDataFormat& format) {
        const TCMReadAccess formatAccess(format);
        values->DateOrder = format.DateOrder();
        values->DateTimeOrder = format.DateTimeOrder();
        values->Formats[0] = format.DateDelimiter();
        values->Formats[1] = format.TimeDelimiter();
        values->Formats[2] = format.DecimalSymbol();
        values->Formats[3] = format.ThousandSeparator();
      });
    },
    [this, lists, values] { Load(*lists, *values); });
}

// Fills the boxes before selecting in them, because filling resets the selection. Since
// SourceFieldChanged and Changed return early while FLoading is set, their visible effects are
// brought about by explicit calls at the end.
void TChartsDataSourceCustomChangeTypeFieldForm::Load(const TLists& lists, const TValues& values)
{
  SetEditing(true);
  // Loading writes the controls only: no change is written back and no preview is armed.
  FLoading = true;
  FillChangeTypeChoices(FSourceField, lists.Fields);
  FillChangeTypeChoices(FTargetType, lists.TargetTypes);
  FillChangeTypeChoices(FDateOrder, lists.DateOrders);
  FillChangeTypeChoices(FDateTimeOrder, lists.DateTimeOrders);
  FName->setText(values.Name);
  SelectChangeTypeValue(FTargetType, values.FieldType.value_or(-1));
  // Kept for BrokenItemSelected's case: the lost source is written back with this name and type
  // for as long as it remains selected.
  FOrigSourceFieldName = values.Source;
  FOrigSourceFieldType = values.SourceType;
  // MatchFixedString ignores case, so a stored "amount" finds "Amount". Without a match the index
  // is -1 and the box shows no source.
  const int source = FSourceField->findText(values.Source, Qt::MatchFixedString);
  FSourceField->setCurrentIndex(source);
  // For example, a stored type 0 whose source is listed with type 9 becomes 9: the titles say Date
  // and the format block is hidden.
  int32_t sourceType = values.SourceType;
  // The list knows the source's type where the field does not say it.
  if (source >= 0 && sourceType == 0)
    sourceType = int32_t(FSourceField->itemData(source).toLongLong());
  // The lost source is not among the offered fields, so it gets an item of its own, with the error
  // message as the image's tooltip.
  if (FIsBroken) {
    AddLostItem(FSourceField, values.Source, qint64(values.SourceType));
    FErrorImage->setToolTip(values.ErrorMsg);
    FErrorImage->show();
  }
  SelectChangeTypeValue(FDateOrder, values.DateOrder.value_or(-1));
  SelectChangeTypeValue(FDateTimeOrder, values.DateTimeOrder.value_or(-1));
  for (int i = 0; i < 4; ++i)
    FFormatEdits[i]->setText(values.Formats[i]);
  FLoading = false;
  UpdateSourceDataFormatControls(sourceType);
  UpdateTargetPreviewTitle();
  // Called directly, so the first samples do not wait for the timer.
  UpdatePreview();
  EndLoad();
}

// The lost source is recognised by being the last item, so nothing may be appended to the box
// after it. FIsBroken has to be checked too, as otherwise the last item is an ordinary field.
bool TChartsDataSourceCustomChangeTypeFieldForm::BrokenItemSelected() const
{
  return FIsBroken && LastItemSelected(FSourceField);
}

// The item data of an ordinary source is its type number. With nothing selected the result is 7,
// which keeps the format block visible.
int32_t TChartsDataSourceCustomChangeTypeFieldForm::SelectedSourceType() const
{
  if (BrokenItemSelected())
    return FOrigSourceFieldType;
  return FSourceField->currentIndex() >= 0 ? int32_t(FSourceField->currentData().toLongLong()) : ChangeTypeStringType;
}

// Takes a snapshot of the controls. The source has three cases: the lost item gives the original
// name and stays broken, an ordinary item gives its text and is not broken, and no selection gives
// an empty name, which counts as broken when committing but not for a preview.
TChartsDataSourceCustomChangeTypeFieldForm::TValues
TChartsDataSourceCustomChangeTypeFieldForm::Collect(bool committing) const
{
  TValues values;
  values.Name = FName->text();
  values.FieldType = SelectedChangeTypeValue(FTargetType);
  if (BrokenItemSelected()) {
    values.Source = FOrigSourceFieldName;
    values.IsBroken = true;
  } else if (FSourceField->currentIndex() >= 0) {
    values.Source = FSourceField->currentText();
  } else {
    values.IsBroken = committing;
  }
  values.SourceType = SelectedSourceType();
  values.DateOrder = SelectedChangeTypeValue(FDateOrder);
  values.DateTimeOrder = SelectedChangeTypeValue(FDateTimeOrder);
  for (int i = 0; i < 4; ++i)
    values.Formats[i] = FFormatEdits[i]->text();
  return values;
}

namespace {

// Writes every value the controls hold; the name only when committing.
void WriteChangeTypeField(TDeverirHandle working, const TChartsDataSourceCustomChangeTypeFieldForm::TValues& values,
                          bool withName)
{
  TCMWriting<TCMChartsDataSourceCustomChangeTypeField> field(working);
  if (withName)
    field.SetFieldDisplayName(values.Name);
  // An unselected type is skipped, so the field keeps the one it has.
  if (values.FieldType)
    field.SetFieldType(TCMChartsFieldType(*values.FieldType));
  // Name, type and broken flag describe one source and are written together, so that picking a new
  // source also clears the flag of a lost one.
  field.SetSrcFieldFullDisplayName(values.Source);
  field.SetSrcFieldType(TCMChartsFieldType(values.SourceType));
  field.SetIsBroken(values.IsBroken);
  WithChangeTypeFormat(field, [&](TCMChartsFieldDataFormat& format) {
    const TCMReadWriteAccess formatAccess(format);
    if (values.DateOrder)
      format.SetDateOrder(TCMDateOrder(*values.DateOrder));
    if (values.DateTimeOrder)
      format.SetDateTimeOrder(TCMDateTimeOrder(*values.DateTimeOrder));
    // The four texts are written even when they are empty or the format block is hidden, unlike
    // the orders, which are skipped when unselected.
    format.SetDateDelimiter(values.Formats[0]);
    format.SetTimeDelimiter(values.Formats[1]);
    format.SetDecimalSymbol(values.Formats[2]);
    format.SetThousandSeparator(values.Formats[3]);
  });
}

} // namespace

void TChartsDataSourceCustomChangeTypeFieldForm::Changed()
{
  if (FLoading || !HoldsWorkingField())
    return;
  // Collect runs here, when the lambda is created, so the job carries the values of this moment
  // and needs no widget later.
  FSession->Run(FormID(), [values = Collect(false)](TDeverirHandle working) {
    WriteChangeTypeField(working, values, false);
  });
  // A running timer is not restarted, so steady typing cannot put the preview off. Changes at 0,
  // 40 and 80 ms cause three writes but one preview, at about 100 ms.
  if (!FTimer->isActive())
    FTimer->start();
}

// The image is visible only while the lost source is selected: choosing another field hides it,
// going back shows it again. The format block and titles are adjusted before the change is
// written.
void TChartsDataSourceCustomChangeTypeFieldForm::SourceFieldChanged()
{
  if (FLoading)
    return;
  FErrorImage->setVisible(BrokenItemSelected());
  UpdateSourceDataFormatControls(SelectedSourceType());
  Changed();
}

// Type 7 shows the block and gives the category Text; type 9 hides it and gives Date. The title's
// width depends on the category, so the values are aligned again afterwards.
void TChartsDataSourceCustomChangeTypeFieldForm::UpdateSourceDataFormatControls(int32_t sourceType)
{
  FFormatBlock->setVisible(sourceType == ChangeTypeStringType || sourceType == ChangeTypeStringBlobType);
  const QString category = FieldTypeCategoryName(sourceType);
  FSourcePreviewTitle->setText(Translate(u"Source Field Data"_s) + u" ("_s + category + u"):"_s);
  FDataFormatCaption->setText(Translate(u"Source Field Data Format"_s) + u" ("_s + category + u')');
  AlignPreviewValues();
}

// Without a target type the title is empty and the source title alone decides the alignment.
void TChartsDataSourceCustomChangeTypeFieldForm::UpdateTargetPreviewTitle()
{
  const std::optional<int32_t> type = SelectedChangeTypeValue(FTargetType);
  FTargetPreviewTitle->setText(
    type ? Translate(u"Target Field Data"_s) + u" ("_s + FieldTypeCategoryName(*type) + u"):"_s : QString());
  AlignPreviewValues();
}

// The values stand after the wider title, at least 200 pixels in.
void TChartsDataSourceCustomChangeTypeFieldForm::AlignPreviewValues()
{
  const QFontMetrics metrics(FSourcePreviewTitle->font());
  const int titles = std::max(metrics.horizontalAdvance(FSourcePreviewTitle->text()),
                              metrics.horizontalAdvance(FTargetPreviewTitle->text()));
  // The cast relies on CreateControls having given the preview panel a QGridLayout.
  auto* grid = static_cast<QGridLayout*>(FSourcePreviewTitle->parentWidget()->layout());
  // The 32 are the left margin and the indent column, 16 each. At scale 1, titles 120 wide leave a
  // gap of 200 - 32 - 120 = 48; titles 160 wide would leave 8, so the minimum of 20 applies.
  grid->setColumnMinimumWidth(2, std::max(GetScaledValue(200) - GetScaledValue(32) - titles, GetScaledValue(20)));
}

void TChartsDataSourceCustomChangeTypeFieldForm::UpdatePreview()
{
  // Load calls this without the timer; stopping it drops a pending shot that would repeat the same
  // preview.
  FTimer->stop();
  if (!HoldsWorkingField())
    return;
  // Starts as two empty texts and is filled only if the field has at least two previews, the
  // source's first and the target's second. With fewer, both labels are cleared.
  auto samples = std::make_shared<std::pair<QString, QString>>();
  FSession->Preview(
    FormID(), {},
    [samples](TDeverirHandle working) {
      TCMReading<TCMChartsDataSourceCustomChangeTypeField> field(working);
      if (field.PreviewsCount() > 1)
        *samples = {field.GetPreview(0), field.GetPreview(1)};
    },
    [this, samples] {
      FSourcePreviewValue->setText(samples->first);
      FTargetPreviewValue->setText(samples->second);
      emit PreviewShown();
    });
}

// The pending preview is dropped, as the form is about to finish with the working field.
// Collect(true) marks a field without a source as broken, and the final write includes the name.
void TChartsDataSourceCustomChangeTypeFieldForm::Commit()
{
  if (!HoldsWorkingField())
    return;
  FTimer->stop();
  CommitWith([values = Collect(true)](TDeverirHandle working) { WriteChangeTypeField(working, values, true); });
}
