/*
 * Builds the mapped field editor and moves a field's settings between the working field and the
 * widgets. PrepareShow opens the working field, Opened copies its settings into a TLoaded on the
 * session's queue, and Load puts that copy into the controls. While the form is open, FRules holds
 * the rules being edited, and a source change is written at once so that its sample values can be
 * read. On OK, Collect takes a snapshot of the controls and WriteMappedField stores it. Queue work
 * exchanges plain copies with the form and touches no widgets.
 */
#include "datasource/CustomMappedFieldForm.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "datasource/CustomMappedRuleForm.h"
#include "datasource/CustomMappedRulesModel.h"
#include "datasource/CustomMappedValuesPopup.h"
#include "engine/CCDeverir.h"
#include "icons/ImageControl.h"
#include "model/CMChartsChartField.h"
#include "model/CMChartsCustomFields.h"
#include "model/CMObject.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

} // namespace

// What the editor reads from the working field.
struct TChartsDataSourceCustomMappedFieldForm::TLoaded {
  // Each item pairs a field's full display name with its field type. Load keeps the type as the
  // combo box item's data, from where FSourceFieldType is taken.
  TStringItems Fields;
  QString Name;
  QString Source;
  QString ErrorMsg;
  bool CaseSensitive = false;
  bool UseDefault = false;
  // Counts only together with UseDefault: without it Load selects Keep Source Value whatever this
  // flag says.
  bool DefaultIsNull = false;
  QString DefaultValue;
  std::vector<TMappingRule> Rules;
};

// What OK writes into the working field.
struct TChartsDataSourceCustomMappedFieldForm::TValues {
  QString Source;
  QString Name;
  // The flags and the default below mirror the controls at the moment OK is handled, so the queue
  // can write them without asking a widget.
  bool CaseSensitive = false;
  bool UseDefault = false;
  QString DefaultValue;
  bool DefaultIsNull = false;
  std::vector<TMappingRule> Rules;
};

// FDropDownList starts with the NULL text alone, so a cell's drop-down has an entry to offer
// before any sample values have been read.
TChartsDataSourceCustomMappedFieldForm::TChartsDataSourceCustomMappedFieldForm(QWidget* owner,
                                                                               std::shared_ptr<TCustomFieldCalls> calls)
    : TCustomFieldEditorForm(owner, std::move(calls)), FDropDownList{MappingNullText()}
{
  setObjectName(u"ChartsDataSourceCustomMappedFieldForm"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  CreateControls();
  setMinimumSize(GetScaledValue(560), GetScaledValue(440));
  resize(GetScaledValue(640), GetScaledValue(520));
  // Has to follow CreateControls, since it colours FRulesFrame, which is null until then.
  ApplyTheme();
}

TChartsDataSourceCustomMappedFieldForm::~TChartsDataSourceCustomMappedFieldForm() = default;

void TChartsDataSourceCustomMappedFieldForm::CreateControls()
{
  auto* layout = NewColumnLayout(this);
  auto* top = new QWidget(this);
  QGridLayout* grid = MakeSettingsGrid(top, 4);
  FName = new QLineEdit(top);
  FName->setObjectName(u"edName"_s);
  FSourceField = new QComboBox(top);
  FSourceField->setObjectName(u"cbSourceFieldName"_s);
  FErrorImage = MakeErrorImage(top, u"imError"_s);
  grid->addWidget(new QLabel(Translate(u"Target Field Name"_s) + u':', top), 0, 0);
  grid->addWidget(FName, 0, 1);
  grid->addWidget(new QLabel(Translate(u"Source Field Name"_s) + u':', top), 1, 0);
  grid->addWidget(FSourceField, 1, 1);
  grid->addWidget(FErrorImage, 1, 2);
  // The error image is hidden for an intact source, and a hidden widget takes no room in a grid
  // layout. The fixed minimum keeps the column open, so the edits don't change width when the
  // image comes and goes.
  grid->setColumnMinimumWidth(2, GetScaledValue(23));
  layout->addWidget(top);

  // The rules and the other values share this panel, so SetEditing can switch all of them with one
  // call.
  FMainPanel = NewNamedPanel(this, u"plMain"_s);
  auto* main = new QVBoxLayout(FMainPanel);
  main->setContentsMargins(GetScaledValue(16), GetScaledValue(4), GetScaledValue(16), GetScaledValue(8));
  main->addWidget(CreateRulesPanel(FMainPanel), 1);
  main->addWidget(CreateOtherValuesPanel(FMainPanel));
  layout->addWidget(FMainPanel, 1);

  AddButtonBar(layout, u"plSeparator"_s, 40);
  // Filling the combo box in Load emits this signal too; FLoading makes the handler ignore it
  // then.
  connect(FSourceField, &QComboBox::currentIndexChanged, this, &TChartsDataSourceCustomMappedFieldForm::SourceFieldChanged);
}

QWidget* TChartsDataSourceCustomMappedFieldForm::CreateRulesPanel(QWidget* parent)
{
  auto* panel = new QWidget(parent);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  FRulesFrame = NewNamedPanel(panel, u"plRules"_s);
  FRulesFrame->setAutoFillBackground(true);
  auto* frame = new QVBoxLayout(FRulesFrame);
  // The one pixel margin is the grid's border: the grid has no frame of its own, and ApplyTheme
  // paints this panel in the line colour, which shows through around it.
  frame->setContentsMargins(1, 1, 1, 1);
  FRules = new TMappedRulesModel(this);
  FGrid = new QTableView(FRulesFrame);
  FGrid->setObjectName(u"ngRules"_s);
  FGrid->setFrameShape(QFrame::NoFrame);
  FGrid->setModel(FRules);
  FGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
  FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  FGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + GetScaledValue(4));
  // Starting widths before scaling. The last column stretches, so its width follows the space the
  // first two leave.
  const int widths[] = {118, 262, 178};
  for (int column = 0; column < 3; ++column)
    FGrid->setColumnWidth(column, GetScaledValue(widths[column]));
  FGrid->horizontalHeader()->setStretchLastSection(true);
  // The delegate gets the address of FDropDownList, not a copy. New sample values are therefore
  // assigned to that same member, and it must live as long as the delegate does.
  auto* delegate = new TMappedRulesDelegate(&FDropDownList, FGrid);
  delegate->OpenValues = [this](const QModelIndex& index) { EditSourceValues(index.row()); };
  FGrid->setItemDelegate(delegate);
  // The filter sees keys before the grid does, which lets eventFilter take F2 and Enter away from
  // the grid's own editing.
  FGrid->installEventFilter(this);
  frame->addWidget(FGrid);
  layout->addWidget(FRulesFrame, 1);

  auto* buttons = new QHBoxLayout;
  FAdd = new QToolButton(panel);
  FAdd->setObjectName(u"btAdd"_s);
  FAdd->setText(Translate(u"Add"_s));
  FAdd->setPopupMode(QToolButton::MenuButtonPopup);
  FAdd->setMinimumSize(GetScaledValue(75), GetScaledValue(25));
  auto* menu = new QMenu(FAdd);
  const char16_t* captions[] = {u"Add One-to-One Values", u"Add Many-to-One Values", u"Add Range Values"};
  const char16_t* names[] = {u"acAddOneToOneValues", u"acAddManyToOneValues", u"acAddRangeValues"};
  // The loop index is at once the position in both tables, the slot in FAddActions and the mapping
  // method handed to the dialog. Reordering the captions alone would make a menu item open the
  // wrong kind of rule.
  for (int32_t method = 0; method < 3; ++method) {
    FAddActions[method] = menu->addAction(Translate(QString::fromUtf16(captions[method])) + u"..."_s);
    FAddActions[method]->setObjectName(QString::fromUtf16(names[method]));
    connect(FAddActions[method], &QAction::triggered, this, [this, method] { AddRulesWithDialog(method); });
  }
  FAdd->setMenu(menu);
  FDelete = new QPushButton(Translate(u"Remove"_s), panel);
  FDelete->setObjectName(u"btDelete"_s);
  FDelete->setMinimumSize(GetScaledValue(75), GetScaledValue(25));
  FCaseSensitive = new QCheckBox(Translate(u"Compare source values with case sensitive"_s), panel);
  FCaseSensitive->setObjectName(u"ckCaseSensitiveCompare"_s);
  buttons->addWidget(FAdd);
  buttons->addWidget(FDelete);
  buttons->addSpacing(GetScaledValue(16));
  buttons->addWidget(FCaseSensitive);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  connect(FAdd, &QToolButton::clicked, this, &TChartsDataSourceCustomMappedFieldForm::AddRule);
  connect(FDelete, &QPushButton::clicked, this, &TChartsDataSourceCustomMappedFieldForm::RemoveRule);
  // Remove takes the current rule: with none it is offered not.
  const auto offerRemove = [this] { FDelete->setEnabled(FGrid->currentIndex().isValid()); };
  // Must come after setModel, which gives the view a new selection model; a connection made
  // earlier would listen to the old one.
  connect(FGrid->selectionModel(), &QItemSelectionModel::currentChanged, this, offerRemove);
  for (const auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(FRules, changed, this, offerRemove);
  // A model reset clears the current index without emitting currentChanged, so it needs its own
  // connection or Remove would keep its old state.
  connect(FRules, &QAbstractItemModel::modelReset, this, offerRemove);
  // Run once by hand, because no signal has fired yet and the empty grid has no current rule.
  offerRemove();
  // Edits in the grid reach the pre-fill state this way. Appending and removing rows don't go
  // through here; the methods that do so call RememberPreFill themselves.
  connect(FRules, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& from, const QModelIndex& to) { RulesChanged(from.row(), to.row()); });
  return panel;
}

QWidget* TChartsDataSourceCustomMappedFieldForm::CreateOtherValuesPanel(QWidget* parent)
{
  auto* panel = NewNamedPanel(parent, u"plOtherValues"_s);
  auto* layout = new QHBoxLayout(panel);
  layout->setContentsMargins(0, GetScaledValue(8), 0, 0);
  layout->addWidget(new QLabel(Translate(u"Other Values"_s) + u':', panel));
  FKeepSourceValue = new QRadioButton(Translate(u"Keep Source Value"_s), panel);
  FKeepSourceValue->setObjectName(u"rbKeepSourceValue"_s);
  FNewValue = new QRadioButton(Translate(u"New Value"_s), panel);
  FNewValue->setObjectName(u"rbNewValue"_s);
  FNewValueEdit = new QLineEdit(panel);
  FNewValueEdit->setObjectName(u"edNewValue"_s);
  FSetToNull = new QRadioButton(Translate(u"Set to NULL"_s), panel);
  FSetToNull->setObjectName(u"rbSetToNull"_s);
  auto* group = new QButtonGroup(panel);
  for (QRadioButton* button : {FKeepSourceValue, FNewValue, FSetToNull})
    group->addButton(button);
  layout->addWidget(FKeepSourceValue);
  layout->addWidget(FNewValue);
  layout->addWidget(FNewValueEdit, 1);
  layout->addWidget(FSetToNull);
  FKeepSourceValue->setChecked(true);
  // FNewValue starts unchecked and emits toggled only on a change, so the edit's first state has
  // to be set by hand to match it.
  FNewValueEdit->setEnabled(false);
  connect(FNewValue, &QRadioButton::toggled, FNewValueEdit, &QWidget::setEnabled);
  return panel;
}

void TChartsDataSourceCustomMappedFieldForm::SetEditing(bool enabled)
{
  // The list type is spelled out because the members are pointers to different widget classes,
  // from which no common type would be deduced.
  for (QWidget* control : std::initializer_list<QWidget*>{FName, FSourceField, FMainPanel, FOK, FCancel})
    control->setEnabled(enabled);
}

void TChartsDataSourceCustomMappedFieldForm::PrepareShow(TDeverirHandle workspaceDesignForm, TDeverirHandle dataSource,
                                                         TDeverirHandle field, const QString& dependingField,
                                                         bool isBroken)
{
  // Set before the working field is opened, since Load and BrokenItemSelected depend on it.
  FIsBroken = isBroken;
  FOrigSourceFieldName.clear();
  setWindowTitle(field ? Translate(u"Edit Mapped Field"_s) : Translate(u"New Mapped Field"_s));
  OpenWorkingField(workspaceDesignForm, dataSource, TCustomFieldKind::Mapped, field, dependingField, {});
}

namespace {

// Copies one stored rule into a plain TMappingRule. It is called from the queue work in Opened, so
// the form later handles values and not rule handles.
TMappingRule ReadMappingRule(TDeverirHandle handle)
{
  TCMReading<TCMChartsDataSourceCustomMappedFieldRule> rule(handle);
  TMappingRule read;
  read.Method = int32_t(rule.MappingMethod());
  for (uint32_t i = 0; i < rule.SourceValuesCount(); ++i)
    read.SourceValues << rule.GetSourceValue(i);
  read.IncludeLowerBound = rule.IncludeLowerBound();
  read.IncludeUpperBound = rule.IncludeUpperBound();
  read.MappedValueIsNull = rule.MappedValueIsNull();
  // A rule mapped to NULL carries no text, the same form AddRules gives to new rules, so the flag
  // alone tells NULL from an empty mapped value.
  read.MappedValue = read.MappedValueIsNull ? QString() : rule.MappedValue();
  return read;
}

} // namespace

void TChartsDataSourceCustomMappedFieldForm::Opened(TDeverirHandle working)
{
  if (OpenedWithoutField(working))
    return;
  // Shared by the two steps below: the queue work fills it and the completion reads it afterwards.
  // Shared ownership keeps it alive after this method has returned.
  auto loaded = std::make_shared<TLoaded>();
  FSession->Run(
    FormID(),
    [ws = FSession->Workspace(), ds = FSession->DataSource(), loaded](TDeverirHandle working) {
      QList<TDeverirHandle> fields;
      // If the field list can't be obtained, Fields stays empty and the field's own settings are
      // still loaded; the combo box then has no live source to select.
      if (CCDeverir->chartsWorkspaceFormObtainAllDataSourceFields(ws, ds, working, ChartsFieldSortTypeDefault, fields))
        for (const TDeverirHandle handle : fields) {
          TCMReading<TCMChartsChartField> field(handle);
          loaded->Fields.append(
            {CCDeverir->chartsWorkspaceFormObtainChartFieldFullDisplayName(ws, ds, handle), field.FieldType()});
        }
      TCMReading<TCMChartsDataSourceCustomMappedField> field(working);
      loaded->Name = field.FieldDisplayName();
      loaded->Source = field.SrcFieldFullDisplayName();
      loaded->ErrorMsg = field.ErrorMsg();
      loaded->CaseSensitive = field.CaseSensitiveCompare();
      loaded->UseDefault = field.UseCustomDefaultValue();
      loaded->DefaultIsNull = field.IsCustomDefaultValueNull();
      loaded->DefaultValue = field.CustomDefaultValue();
      for (uint32_t i = 0; i < field.RulesCount(); ++i)
        loaded->Rules.push_back(ReadMappingRule(field.GetRule(i)));
    },
    [this, loaded] { Load(*loaded); });
}

// Fills the controls from the copy in an order that matters: the combo box items come before the
// selection, and the rules come before the pre-fill state and the current cell that are taken from
// them.
void TChartsDataSourceCustomMappedFieldForm::Load(const TLoaded& loaded)
{
  SetEditing(true);
  // Clearing and filling the combo box changes its current index several times. Without the flag
  // SourceFieldChanged would write those passing selections into the working field.
  FLoading = true;
  FName->setText(loaded.Name);
  FOrigSourceFieldName = loaded.Source;
  FSourceField->clear();
  for (const TStringItem& item : loaded.Fields)
    FSourceField->addItem(item.Text, qint64(item.Object));
  // MatchFixedString compares the whole text but ignores case. With no match the index becomes -1,
  // which leaves the box without a selection.
  FSourceField->setCurrentIndex(FSourceField->findText(loaded.Source, Qt::MatchFixedString));
  if (FIsBroken) {
    AddLostItem(FSourceField, loaded.Source, qint64(0));
    FErrorImage->setToolTip(loaded.ErrorMsg);
  }
  // SourceFieldChanged normally sets the type but is muted here, so it is worked out again, after
  // a lost source has had its item added. No selection gives 0.
  FSourceFieldType = FSourceField->currentIndex() >= 0 ? int32_t(FSourceField->currentData().toLongLong()) : 0;
  std::vector<TMappingRule> rules = loaded.Rules;
  // A One-to-One rule always has its one value, empty when none was stored.
  for (TMappingRule& rule : rules)
    if (rule.Method == MappingOneToOne && rule.SourceValues.isEmpty())
      rule.SourceValues = {QString()};
  // Hands over the local copy, already completed, because loaded is const and its rules can't be
  // changed in place.
  FRules->SetRules(std::move(rules));
  RememberPreFill();
  if (FRules->rowCount() > 0)
    FGrid->setCurrentIndex(FRules->index(0, 0));
  FCaseSensitive->setChecked(loaded.CaseSensitive);
  (!loaded.UseDefault ? FKeepSourceValue : loaded.DefaultIsNull ? FSetToNull : FNewValue)->setChecked(true);
  FNewValueEdit->setText(loaded.UseDefault && !loaded.DefaultIsNull ? loaded.DefaultValue : QString());
  FLoading = false;
  // Also work the muted handler didn't do; it needs the combo box and FIsBroken in their final
  // state.
  FErrorImage->setVisible(BrokenItemSelected());
  // The stored source is already in the working field, so its values can be read without writing
  // it first. A broken source or a new field without one is left with the NULL text alone.
  if (!FIsBroken && !FOrigSourceFieldName.isEmpty())
    UpdateSourcePickList(FOrigSourceFieldName);
  EndLoad();
}

// Tells the lost source from a live one by position, so the lost item has to remain the last in
// the combo box. In a field that isn't broken the last item is an ordinary source.
bool TChartsDataSourceCustomMappedFieldForm::BrokenItemSelected() const
{
  return FIsBroken && LastItemSelected(FSourceField);
}

// Reacts to a choice made after loading. The type is updated at once for the range editors, while
// the sample values arrive later through the queue.
void TChartsDataSourceCustomMappedFieldForm::SourceFieldChanged()
{
  if (FLoading)
    return;
  FErrorImage->setVisible(BrokenItemSelected());
  if (BrokenItemSelected()) {
    // The source the data source lost offers no values, and nothing is written for it.
    FSourceValuesPickList.clear();
    FDropDownList = {MappingNullText()};
    FSourceFieldType = 0;
    return;
  }
  FSourceFieldType = FSourceField->currentIndex() >= 0 ? int32_t(FSourceField->currentData().toLongLong()) : 0;
  if (!HoldsWorkingField())
    return;
  const QString source = FSourceField->currentText();
  // The write comes first and the values are asked for in its completion, so the sample query runs
  // on a working field that already has the new source.
  FSession->Run(
    FormID(),
    [source](TDeverirHandle working) {
      TCMWriting<TCMChartsDataSourceCustomMappedField> field(working);
      field.SetSrcFieldFullDisplayName(source);
    },
    [this, source] { UpdateSourcePickList(source); });
}

// Reads the sample values of source in the queue and hands them to the pick list and the
// drop-downs. Workspace and source name are captured by value, so the work doesn't reach into the
// form.
void TChartsDataSourceCustomMappedFieldForm::UpdateSourcePickList(const QString& source)
{
  auto values = std::make_shared<QStringList>();
  FSession->Run(
    FormID(),
    [ws = FSession->Workspace(), source, values](TDeverirHandle working) {
      CCDeverir->obtainFilterSampleValueList(ws, working, source, *values);
    },
    [this, values] {
      // Values of a source chosen since then are on their way and take over when they come.
      *values << MappingNullText();
      FSourceValuesPickList = *values;
      // Assigned in place, since the delegate was given this member's address.
      FDropDownList = *values;
      emit SampleValuesArrived();
    });
}

// The next rule continues the last: its method, and after a range its upper bound as the new
// lower bound, included when the last range left it out.
void TChartsDataSourceCustomMappedFieldForm::RememberPreFill()
{
  // With no rules left the next one starts afresh, so removing the last remaining range also drops
  // its remembered bound.
  if (FRules->rowCount() == 0) {
    FPreFilledMappingMethod = MappingOneToOne;
    FPreFilledLowerBound.clear();
    FPreFilledLowerBoundInclusive = true;
    return;
  }
  const TMappingRule& last = FRules->Rule(FRules->rowCount() - 1);
  FPreFilledMappingMethod = last.Method;
  const bool range = last.Method == MappingRange;
  // Item 1 of a range is its upper bound, and value(1) gives an empty string when it is absent.
  // For a range from 10 to 20 that includes 20, this yields "20" and the line below yields false,
  // so the next range starts above 20 and the two don't both claim it.
  FPreFilledLowerBound = range ? last.SourceValues.value(1) : QString();
  FPreFilledLowerBoundInclusive = range && !last.IncludeUpperBound;
}

void TChartsDataSourceCustomMappedFieldForm::RulesChanged(int, int lastRow)
{
  // Only the last rule feeds the pre-fill state. With three rules a change to row 2 refreshes it,
  // while a change confined to row 0 has no effect on it.
  if (lastRow == FRules->rowCount() - 1)
    RememberPreFill();
}

void TChartsDataSourceCustomMappedFieldForm::AddRule()
{
  TMappingRule rule;
  rule.Method = FPreFilledMappingMethod;
  // A range whose upper bound is empty has nothing to continue from: the new rule is then still a
  // range, but with no source values and its default flags.
  if (rule.Method == MappingRange && !FPreFilledLowerBound.isEmpty()) {
    rule.SourceValues = {FPreFilledLowerBound, QString()};
    rule.IncludeLowerBound = FPreFilledLowerBoundInclusive;
  }
  const int row = FRules->Append(rule);
  // The appended rule is now the last, so the state is taken from it. Pressing Add twice after a
  // range gives a second range without a lower bound, because the first new one has no upper bound
  // yet.
  RememberPreFill();
  FGrid->setCurrentIndex(FRules->index(row, 0));
  // Focus is moved only in a visible grid, so the method also works on a form that hasn't been
  // shown.
  if (FGrid->isVisible())
    FGrid->setFocus();
}

void TChartsDataSourceCustomMappedFieldForm::RemoveRule()
{
  const QModelIndex current = FGrid->currentIndex();
  if (!current.isValid())
    return;
  // Finishes a cell edit while its row still exists; afterwards the editor would belong to a
  // removed row.
  CommitOpenEditor(FGrid);
  FRules->removeRows(current.row(), 1);
  // The removed rule may have been the last, in which case Add must now continue the one before
  // it.
  RememberPreFill();
  if (FGrid->isVisible())
    FGrid->setFocus();
}

void TChartsDataSourceCustomMappedFieldForm::AddRulesWithDialog(int32_t method)
{
  // Filling the dialog's list can take a while with many values. The cursor is restored before
  // exec, or the wait cursor would stay for as long as the dialog is open.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TChartsDataSourceCustomMappedFieldAddRuleForm dialog(this);
  dialog.PrepareShow(method, FSourceFieldType, FSourceValuesPickList);
  QApplication::restoreOverrideCursor();
  // Cancelling adds nothing. After acceptance the answers are read from the dialog's controls,
  // which exist until this method returns.
  if (dialog.exec() == QDialog::Accepted)
    AddRules(method, dialog.SourceValues(), dialog.IncludeLowerBound(), dialog.IncludeUpperBound(),
             dialog.MappedValue(), dialog.MappedValueIsNull());
}

void TChartsDataSourceCustomMappedFieldForm::AddRules(int32_t method, const QStringList& values, bool includeLower,
                                                      bool includeUpper, const QString& mappedValue,
                                                      bool mappedValueIsNull)
{
  // Puts text still being typed into the model before the rows and the current cell change.
  CommitOpenEditor(FGrid);
  TMappingRule rule;
  rule.Method = method;
  rule.MappedValue = mappedValueIsNull ? QString() : mappedValue;
  rule.MappedValueIsNull = mappedValueIsNull;
  // Stays -1 when One-to-One gets no values: no rule is added and the current cell stays where it
  // was.
  int row = -1;
  if (method == MappingOneToOne) {
    // The same rule object is reused with another source value each time. Values A and B mapped to
    // X give two rules, A to X and B to X; Many-to-One gives one rule holding both.
    for (const QString& value : values) {
      rule.SourceValues = {value};
      row = FRules->Append(rule);
    }
  } else {
    rule.SourceValues = values;
    // The bound flags matter for ranges, so other methods keep the rule's defaults whatever the
    // caller passed.
    if (method == MappingRange) {
      rule.IncludeLowerBound = includeLower;
      rule.IncludeUpperBound = includeUpper;
    }
    row = FRules->Append(rule);
  }
  RememberPreFill();
  if (row >= 0)
    FGrid->setCurrentIndex(FRules->index(row, 0));
  if (FGrid->isVisible())
    FGrid->setFocus();
}

TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm* TChartsDataSourceCustomMappedFieldForm::EditSourceValues(
  int row)
{
  if (row < 0 || row >= FRules->rowCount() || FRules->Rule(row).Method == MappingOneToOne)
    return nullptr;
  // Done before the rule is read, so the popup starts from what was last typed.
  CommitOpenEditor(FGrid);
  const TMappingRule& rule = FRules->Rule(row);
  auto* popup = new TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm(this);
  if (rule.Method == MappingManyToOne)
    popup->PrepareShow_Set(FSourceValuesPickList, rule.SourceValues);
  else
    popup->PrepareShow_Range(rule.SourceValues.value(0), rule.SourceValues.value(1), rule.IncludeLowerBound,
                             rule.IncludeUpperBound, FSourceFieldType);
  // Follows its row while others come and go: for a popup opened on row 2, removing row 0 makes
  // target.row() 1. If the row itself is removed the index turns invalid and the edit is dropped.
  const QPersistentModelIndex target(FRules->index(row, TMappedRulesModel::ColumnSourceValues));
  popup->OnEditSourceValues = [this, target](TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm*, int32_t,
                                             const QStringList& values, bool includeLower, bool includeUpper) {
    if (!target.isValid())
      return;
    FRules->SetSourceValues(target.row(), values, includeLower, includeUpper);
    if (FGrid->isVisible())
      FGrid->setFocus();
  };
  // visualRect answers in viewport coordinates, so the viewport and not the grid has to map the
  // point to the screen.
  const QRect cell = FGrid->visualRect(FRules->index(row, TMappedRulesModel::ColumnSourceValues));
  // QRect::bottom() is the last row of pixels inside the cell, hence the + 1. A cell with top 40
  // and height 20 has bottom 59; the first pixel below is 60, and the scaled gap comes on top of
  // that.
  const QPoint at = FGrid->viewport()->mapToGlobal(QPoint(cell.left(), cell.bottom() + 1 + GetScaledValue(1)));
  popup->Popup(at.x(), at.y());
  return popup;
}

// Enter or F2 on a Source Values cell with "..." opens its values.
bool TChartsDataSourceCustomMappedFieldForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FGrid && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const QModelIndex current = FGrid->currentIndex();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) &&
        TMappedRulesDelegate::HasEllipsis(current)) {
      EditSourceValues(current.row());
      // Consumes the key, so F2 doesn't also start the inline editor and Enter doesn't travel on
      // to the dialog.
      return true;
    }
  }
  return TBaseForm::eventFilter(watched, event);
}

// Reads all controls on the main thread into one value. An open cell editor isn't looked at, which
// is why Commit closes it first.
TChartsDataSourceCustomMappedFieldForm::TValues TChartsDataSourceCustomMappedFieldForm::Collect() const
{
  TValues values;
  // For a lost source the stored name is written back, so confirming the form without choosing
  // another source leaves that reference as it was.
  values.Source = BrokenItemSelected() ? FOrigSourceFieldName : FSourceField->currentText();
  values.Name = FName->text();
  values.CaseSensitive = FCaseSensitive->isChecked();
  // Both New Value and Set to NULL count as a custom default, and DefaultIsNull separates them.
  // New Value with an empty edit gives true, false and ""; Set to NULL gives true, true and "".
  // Load makes the reverse choice.
  values.UseDefault = FNewValue->isChecked() || FSetToNull->isChecked();
  values.DefaultIsNull = FSetToNull->isChecked();
  values.DefaultValue = FNewValue->isChecked() ? FNewValueEdit->text() : QString();
  values.Rules = FRules->Rules();
  // A One-to-One rule holds one value, empty when none was given.
  for (TMappingRule& rule : values.Rules)
    if (rule.Method == MappingOneToOne && rule.SourceValues.isEmpty())
      rule.SourceValues = {QString()};
  return values;
}

namespace {

// Runs inside the queue work with its own copy of the values. TValues is a public member type so
// that this free function can name it.
void WriteMappedField(TDeverirHandle working, const TChartsDataSourceCustomMappedFieldForm::TValues& values)
{
  TCMWriting<TCMChartsDataSourceCustomMappedField> field(working);
  field.SetSrcFieldFullDisplayName(values.Source);
  field.SetFieldDisplayName(values.Name);
  field.SetCaseSensitiveCompare(values.CaseSensitive);
  field.SetUseCustomDefaultValue(values.UseDefault);
  field.SetCustomDefaultValue(values.DefaultValue);
  field.SetIsCustomDefaultValueNull(values.DefaultIsNull);
  // The stored rules are rebuilt instead of compared, which carries over removals, edits and order
  // together.
  field.removeAllRules();
  for (size_t i = 0; i < values.Rules.size(); ++i) {
    const TMappingRule& written = values.Rules[i];
    field.addRule(-1);
    // Counts on the list having been emptied and on addRule(-1) adding at the end: then the rule
    // just added has index i, and the stored order equals the grid's order.
    TCMWriting<TCMChartsDataSourceCustomMappedFieldRule> rule(field.GetRule(int64_t(i)));
    rule.SetMappingMethod(TCMChartsDataSourceCustomFieldMappingMethod(written.Method));
    for (const QString& value : written.SourceValues)
      rule.addSourceValue(value);
    rule.SetIncludeLowerBound(written.IncludeLowerBound);
    rule.SetIncludeUpperBound(written.IncludeUpperBound);
    rule.SetMappedValue(written.MappedValue);
    rule.SetMappedValueIsNull(written.MappedValueIsNull);
  }
}

} // namespace

void TChartsDataSourceCustomMappedFieldForm::Commit()
{
  if (!HoldsWorkingField())
    return;
  // Must come before Collect, or a value still being typed in the grid would be missing from what
  // is written.
  CommitOpenEditor(FGrid);
  // Collect runs here, while the capture is being made, and not later in the queue. The work
  // therefore writes the state at the time of OK and needs no widget.
  CommitWith([values = Collect()](TDeverirHandle working) { WriteMappedField(working, values); });
}

void TChartsDataSourceCustomMappedFieldForm::ApplyTheme()
{
  TCustomFieldEditorForm::ApplyTheme();
  // This colour is what appears as the thin border around the rules grid.
  SetPanelColor(FRulesFrame, ThemeColor(TThemeColor::Line));
}
