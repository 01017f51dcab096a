/*
 * Asks for the source values and the mapped value of new mapping rules. One dialog serves the
 * three methods: PrepareShow stores the method and shows either a searchable list of checkable
 * values or the panel with two bounds. The caller runs the dialog and, once it is accepted, reads
 * the result through SourceValues and the other getters, which take it straight from the controls.
 * PrepareShow therefore has to come before both. Check marks decide what is returned; selection
 * and search only help to set them.
 */
#include "datasource/CustomMappedRuleForm.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "datasource/CustomFieldEditing.h"
#include "datasource/CustomMappingBounds.h"
#include "datasource/CustomMappingRules.h"
#include "theme/ThemePalette.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TChartsDataSourceCustomMappedFieldAddRuleForm::TChartsDataSourceCustomMappedFieldAddRuleForm(QWidget* owner)
    : TBaseForm(owner)
{
  setObjectName(u"ChartsDataSourceCustomMappedFieldAddRuleForm"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  CreateControls();
  setMinimumSize(GetScaledValue(320), GetScaledValue(360));
  resize(GetScaledValue(360), GetScaledValue(400));
  connect(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged, this,
          &TChartsDataSourceCustomMappedFieldAddRuleForm::ApplyTheme);
  // Needs the button bar's panels, so it has to follow CreateControls.
  ApplyTheme();
}

void TChartsDataSourceCustomMappedFieldAddRuleForm::CreateControls()
{
  auto* layout = NewColumnLayout(this);
  auto* main = NewNamedPanel(this, u"plMain"_s);
  auto* mainLayout = new QVBoxLayout(main);
  mainLayout->setContentsMargins(GetScaledValue(12), GetScaledValue(10), GetScaledValue(12), GetScaledValue(6));

  // Both this panel and FBounds are built whatever the method, and PrepareShow hides the one that
  // isn't needed.
  FTreePanel = NewNamedPanel(main, u"plTree"_s);
  auto* tree = new QVBoxLayout(FTreePanel);
  tree->setContentsMargins(0, 0, 0, 0);
  tree->addWidget(new QLabel(Translate(u"Source Values"_s), FTreePanel));
  FSearch = new QLineEdit(FTreePanel);
  FSearch->setObjectName(u"edSearch"_s);
  FSearch->setPlaceholderText(Translate(u"Search"_s));
  FSearch->setClearButtonEnabled(true);
  tree->addWidget(FSearch);
  FValues = new QListWidget(FTreePanel);
  FValues->setObjectName(u"vtValues"_s);
  FValues->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FValues->setContextMenuPolicy(Qt::CustomContextMenu);
  tree->addWidget(FValues, 1);
  mainLayout->addWidget(FTreePanel, 1);

  FBounds = new TMappingBoundsPanel(this, main, false);
  mainLayout->addWidget(FBounds, 1);

  auto* mapped = NewNamedPanel(main, u"plMappedValue"_s);
  auto* mappedLayout = new QGridLayout(mapped);
  mappedLayout->setContentsMargins(0, GetScaledValue(8), 0, 0);
  mappedLayout->addWidget(new QLabel(Translate(u"Mapped Value"_s), mapped), 0, 0, 1, 2);
  FCustomized = new QRadioButton(mapped);
  FCustomized->setObjectName(u"rbCustomized"_s);
  FMappedValue = new QLineEdit(mapped);
  FMappedValue->setObjectName(u"edMappedValue"_s);
  FSetToNull = new QRadioButton(Translate(u"Set to NULL"_s), mapped);
  FSetToNull->setObjectName(u"rbSetToNull"_s);
  mappedLayout->addWidget(FCustomized, 1, 0);
  mappedLayout->addWidget(FMappedValue, 1, 1);
  mappedLayout->addWidget(FSetToNull, 2, 0, 1, 2);
  mappedLayout->setColumnStretch(1, 1);
  mainLayout->addWidget(mapped);
  layout->addWidget(main, 1);

  const TCustomFieldButtonBar bar = AddCustomFieldButtonBar(this, layout, u"plSeparator"_s, 40);
  FSeparator = bar.Separator;
  FBottom = bar.Bottom;
  FOK = bar.OK;
  FCancel = bar.Cancel;

  FMenu = new QMenu(this);
  FMenu->setObjectName(u"PopupMenuValues"_s);
  // The two flags are the arguments of SetCheckStates: selected rows only, and the state to set.
  const std::pair<const char16_t*, std::pair<bool, bool>> actions[] = {{u"Check Selected", {true, true}},
                                                                      {u"Uncheck Selected", {true, false}},
                                                                      {u"Check All", {false, true}},
                                                                      {u"Uncheck All", {false, false}}};
  for (const auto& [caption, states] : actions) {
    // True for Check All alone, the first action that works on the whole list, so one separator
    // divides the two pairs.
    if (!states.first && states.second)
      FMenu->addSeparator();
    QAction* action = FMenu->addAction(Translate(QString::fromUtf16(caption)));
    // The flags are captured by value because the table is local and gone by the time the menu is
    // used.
    connect(action, &QAction::triggered, this, [this, states] { SetCheckStates(states.first, states.second); });
  }

  // In a scroll area this signal reports the point in viewport coordinates, so the viewport maps
  // it to the screen.
  connect(FValues, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { FMenu->popup(FValues->viewport()->mapToGlobal(at)); });
  connect(FSearch, &QLineEdit::textChanged, this, &TChartsDataSourceCustomMappedFieldAddRuleForm::ApplyFilter);
  // The edit can be used only while its radio button is checked, so a mapped text can't be typed
  // while NULL is chosen.
  connect(FCustomized, &QRadioButton::toggled, FMappedValue, &QWidget::setEnabled);
  connect(FOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  for (QWidget* watched : std::initializer_list<QWidget*>{FSearch, FValues})
    watched->installEventFilter(this);
}

void TChartsDataSourceCustomMappedFieldAddRuleForm::PrepareShow(int32_t mappingMethod, int32_t sourceFieldType,
                                                               const QStringList& values)
{
  FMappingMethod = mappingMethod;
  const char16_t* captions[] = {u"Add One-to-One Values", u"Add Many-to-One Values", u"Add Range Values"};
  // The clamp keeps the index inside the three captions: a method of 7 would take the last one.
  setWindowTitle(Translate(QString::fromUtf16(captions[std::clamp(mappingMethod, 0, 2)])));
  const bool range = mappingMethod == MappingRange;
  FTreePanel->setVisible(!range);
  FBounds->setVisible(range);
  if (range) {
    FBounds->Prepare(sourceFieldType, 192, 217);
  } else {
    FValues->clear();
    for (const QString& value : values) {
      auto* item = new QListWidgetItem(value, FValues);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      // Nothing is checked at first. Accepting the dialog untouched returns an empty list, from
      // which the One-to-One method makes no rule.
      item->setCheckState(Qt::Unchecked);
    }
    if (FValues->count() > 0)
      FValues->setCurrentRow(0);
  }
  // Also enables the value edit through the toggled connection.
  FCustomized->setChecked(true);
}

// Focus is set here and not in PrepareShow, because the target depends on the method and the
// visibility test below can succeed only once the dialog is being shown.
void TChartsDataSourceCustomMappedFieldAddRuleForm::showEvent(QShowEvent* event)
{
  TBaseForm::showEvent(event);
  QWidget* first = FMappingMethod == MappingRange ? static_cast<QWidget*>(FBounds->Edit(TMappingBoundsPanel::LowerBound))
                                                  : FValues;
  if (first->isVisible() && first->isEnabled())
    first->setFocus();
}

// A range returns two texts, lower bound first, and callers rely on those positions. The other
// methods return the checked values in list order. Rows hidden by the search count too: with Rome
// checked and "par" typed in the search box, Rome is still returned.
QStringList TChartsDataSourceCustomMappedFieldAddRuleForm::SourceValues() const
{
  if (FMappingMethod == MappingRange)
    return {FBounds->BoundText(TMappingBoundsPanel::LowerBound), FBounds->BoundText(TMappingBoundsPanel::UpperBound)};
  QStringList values;
  for (int i = 0; i < FValues->count(); ++i)
    if (FValues->item(i)->checkState() == Qt::Checked)
      values << FValues->item(i)->text();
  return values;
}

bool TChartsDataSourceCustomMappedFieldAddRuleForm::IncludeLowerBound() const
{
  // The method is tested first, so for the list methods the hidden bounds panel has no influence
  // on the result.
  return FMappingMethod == MappingRange && FBounds->Inclusive(TMappingBoundsPanel::LowerBound);
}

bool TChartsDataSourceCustomMappedFieldAddRuleForm::IncludeUpperBound() const
{
  return FMappingMethod == MappingRange && FBounds->Inclusive(TMappingBoundsPanel::UpperBound);
}

QString TChartsDataSourceCustomMappedFieldAddRuleForm::MappedValue() const
{
  // Text left in the edit from before NULL was chosen is not returned.
  return MappedValueIsNull() ? QString() : FMappedValue->text();
}

bool TChartsDataSourceCustomMappedFieldAddRuleForm::MappedValueIsNull() const { return FSetToNull->isChecked(); }

void TChartsDataSourceCustomMappedFieldAddRuleForm::ApplyFilter()
{
  const QString filter = FSearch->text();
  // Hiding a row changes neither its check mark nor its selection, and an empty search shows all
  // rows again. Case is ignored: "an" keeps both Japan and Angola.
  for (int i = 0; i < FValues->count(); ++i)
    FValues->item(i)->setHidden(!filter.isEmpty() && !FValues->item(i)->text().contains(filter, Qt::CaseInsensitive));
}

void TChartsDataSourceCustomMappedFieldAddRuleForm::SetCheckStates(bool selectedOnly, bool checked)
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Hidden rows aren't skipped, so Check All during a search also checks the values that the
  // search has filtered out.
  for (int i = 0; i < FValues->count(); ++i)
    if (!selectedOnly || FValues->item(i)->isSelected())
      FValues->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  ApplyFilter();
  QApplication::restoreOverrideCursor();
}

// Space checks every selected value when none of them is checked, else unchecks them all.
void TChartsDataSourceCustomMappedFieldAddRuleForm::ToggleSelectedChecks()
{
  const QList<QListWidgetItem*> selected = FValues->selectedItems();
  if (selected.isEmpty())
    return;
  // One checked value among the selected is enough to uncheck them all. With three selected and
  // one checked, the first Space leaves none checked and the second checks all three.
  const bool anyChecked =
    std::any_of(selected.begin(), selected.end(), [](const QListWidgetItem* item) { return item->checkState() == Qt::Checked; });
  SetCheckStates(true, !anyChecked);
}

bool TChartsDataSourceCustomMappedFieldAddRuleForm::eventFilter(QObject* watched, QEvent* event)
{
  // Other events leave here first, since the cast to QKeyEvent below is valid only for key events.
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
    return TBaseForm::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers mods = key->modifiers();
  if (watched == FSearch && event->type() == QEvent::KeyPress) {
    // Enter confirms from the search box too; Esc there clears the search, not the dialog.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      accept();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      // Clearing the text emits textChanged, so ApplyFilter brings the hidden rows back. Returning
      // true keeps Esc from reaching the dialog, which would close.
      FSearch->clear();
      return true;
    }
  }
  // Takes both the press and the release. The toggle waits for the real release, so holding Space
  // down changes the checks once instead of flipping them with each repeat. With Ctrl or Alt the
  // key goes on to the list.
  if (watched == FValues && key->key() == Qt::Key_Space && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
    // The list's own toggle of the current value gives way to the selection's.
    if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat())
      ToggleSelectedChecks();
    return true;
  }
  if (watched == FValues && event->type() == QEvent::KeyPress && key->key() == Qt::Key_A &&
      (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
    FValues->selectAll();
    // Sets each row by itself, so values hidden by the search are selected as well and a following
    // Space acts on them too.
    for (int i = 0; i < FValues->count(); ++i)
      FValues->item(i)->setSelected(true);
    return true;
  }
  return TBaseForm::eventFilter(watched, event);
}

void TChartsDataSourceCustomMappedFieldAddRuleForm::ApplyTheme()
{
  // The base class goes first and the two bar panels get their own colours afterwards, so that its
  // pass can't replace them.
  TBaseForm::ApplyTheme();
  SetPanelColor(FBottom, ThemeColor(TThemeColor::Form));
  SetPanelColor(FSeparator, ThemeColor(TThemeColor::Line));
}
