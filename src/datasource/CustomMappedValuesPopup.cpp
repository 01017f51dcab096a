/*
 * Lets the user edit a rule's source values in one of two panels that are both built up front,
 * with one shown at a time. The caller sets OnEditSourceValues and calls one of the PrepareShow
 * methods, which fills its panel and records the mode in FMappingMethod. Confirm() relies on that
 * mode to decide which panel to read, passes the result to the callback and closes the popup.
 * Edits stay in the popup's own model and bounds panel until then, so closing it another way
 * changes nothing for the caller.
 */
#include "datasource/CustomMappedValuesPopup.h"

#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "datasource/CustomFieldEditing.h"
#include "datasource/CustomMappedRulesModel.h"
#include "datasource/CustomMappingBounds.h"
#include "datasource/CustomMappingRules.h"
#include "theme/ThemePalette.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm::TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm(
  QWidget* owner)
    : TPopupForm(owner)
{
  setObjectName(u"ChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm"_s);
  // Must run before ApplyTheme(), which colours panels created here.
  CreateControls();
  resize(GetScaledValue(280), GetScaledValue(240));
  connect(&TThemeNotifier::Instance(), &TThemeNotifier::ThemeChanged, this,
          &TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm::ApplyTheme);
  ApplyTheme();
}

void TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm::CreateControls()
{
  auto* layout = NewColumnLayout(this);
  auto* main = new QWidget(this);
  auto* mainLayout = new QVBoxLayout(main);
  mainLayout->setContentsMargins(GetScaledValue(8), GetScaledValue(8), GetScaledValue(8), GetScaledValue(4));

  FSetPanel = new QWidget(main);
  auto* setLayout = new QVBoxLayout(FSetPanel);
  setLayout->setContentsMargins(0, 0, 0, 0);
  FModel = new QStandardItemModel(0, 1, this);
  FModel->setHorizontalHeaderLabels({Translate(u"Value"_s)});
  FGrid = new QTableView(FSetPanel);
  FGrid->setObjectName(u"ngSourceValues"_s);
  FGrid->setModel(FModel);
  FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FGrid->horizontalHeader()->setStretchLastSection(true);
  FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + GetScaledValue(4));
  // The delegate keeps the address of FPickList, so PrepareShow_Set() can assign new contents
  // later without replacing the delegate. It is created without a NULL entry, so each pick is
  // stored as plain text.
  FGrid->setItemDelegate(new TMappingPickDelegate(&FPickList, FGrid));
  FGrid->installEventFilter(this);
  setLayout->addWidget(FGrid, 1);
  auto* buttons = NewNamedPanel(FSetPanel, u"PanelButton2"_s);
  auto* buttonLayout = new QHBoxLayout(buttons);
  buttonLayout->setContentsMargins(0, GetScaledValue(2), 0, 0);
  buttonLayout->setSpacing(GetScaledValue(2));
  FAdd = new QToolButton(buttons);
  FAdd->setObjectName(u"btAdd"_s);
  FAdd->setText(u"+"_s);
  FDelete = new QToolButton(buttons);
  FDelete->setObjectName(u"btDelete"_s);
  FDelete->setText(u"\u2212"_s);
  for (QToolButton* button : {FAdd, FDelete}) {
    button->setAutoRaise(true);
    button->setFixedSize(GetScaledValue(25), GetScaledValue(25));
    buttonLayout->addWidget(button);
  }
  buttonLayout->addStretch(1);
  setLayout->addWidget(buttons);
  mainLayout->addWidget(FSetPanel, 1);

  FBounds = new TMappingBoundsPanel(this, main, true);
  mainLayout->addWidget(FBounds, 1);
  layout->addWidget(main, 1);

  const TCustomFieldButtonBar bar = AddCustomFieldButtonBar(this, layout, u"plSeparator"_s, 40);
  FSeparator = bar.Separator;
  FBottom = bar.Bottom;
  FOK = bar.OK;
  FCancel = bar.Cancel;

  connect(FAdd, &QToolButton::clicked, this, &TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm::AddRow);
  connect(FDelete, &QToolButton::clicked, this, &TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm::DeleteRow);
  connect(FOK, &QPushButton::clicked, this, &TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm::Confirm);
  connect(FCancel, &QPushButton::clicked, this, &QWidget::close);
  // Fits the height to the panel's new content once its pickers appear, and leaves the width as it
  // is.
  connect(FBounds, &TMappingBoundsPanel::PickersShown, this, [this] { resize(width(), sizeHint().height()); });
}

void TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm::PrepareShow_Set(const QStringList& pickList,
                                                                                  const QStringList& currentValues)
{
  // Makes Confirm() read the grid rather than the bounds.
  FMappingMethod = MappingManyToOne;
  FPickList = pickList;
  FBounds->hide();
  FSetPanel->show();
  // Removes the rows of an earlier call but keeps the column header, which clear() would drop as
  // well.
  FModel->removeRows(0, FModel->rowCount());
  for (const QString& value : currentValues)
    FModel->appendRow(new QStandardItem(value));
}

void TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm::PrepareShow_Range(const QString& lowerBound,
                                                                                    const QString& upperBound,
                                                                                    bool includeLowerBound,
                                                                                    bool includeUpperBound,
                                                                                    int32_t sourceFieldType)
{
  // Makes Confirm() return exactly two values, the bounds, together with their inclusive flags.
  FMappingMethod = MappingRange;
  FSetPanel->hide();
  FBounds->show();
  FBounds->Prepare(sourceFieldType, 147, 172);
  FBounds->SetBounds(lowerBound, upperBound, includeLowerBound, includeUpperBound);
}

// The new row starts empty and is opened for typing at once. It is made the current cell first,
// which is also where CommitOpenEditor() looks for the editor on OK. A row left blank stays in the
// list and is returned as an empty text.
void TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm::AddRow()
{
  FModel->appendRow(new QStandardItem());
  const QModelIndex added = FModel->index(FModel->rowCount() - 1, 0);
  FGrid->setCurrentIndex(added);
  FGrid->edit(added);
}

// Only the current row goes, also when several rows are selected.
void TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm::DeleteRow()
{
  const QModelIndex current = FGrid->currentIndex();
  // There is no current cell in an empty list, and the button then does nothing.
  if (current.isValid())
    FModel->removeRow(current.row());
}

void TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm::Confirm()
{
  // Text in an open cell editor is not in FModel yet, and the pickers may likewise hold newer
  // input than the bounds. Both are written back before anything is read below; moving these calls
  // down would return the old values.
  CommitOpenEditor(FGrid);
  FBounds->WritePickersBack();
  // Without a handler the popup simply closes and the input is dropped.
  if (OnEditSourceValues) {
    QStringList values;
    if (FMappingMethod == MappingRange) {
      // The lower bound always comes first; the receiver can tell the two apart only by position.
      values = {FBounds->BoundText(TMappingBoundsPanel::LowerBound), FBounds->BoundText(TMappingBoundsPanel::UpperBound)};
    } else {
      // Values go out in row order and unfiltered: rows A, A and a blank one give three entries.
      for (int row = 0; row < FModel->rowCount(); ++row)
        values << FModel->item(row)->text();
    }
    // In Set mode both flags are passed as false and carry no meaning;
    // TMappedRulesModel::SetSourceValues() uses them for Range rows alone.
    const bool range = FMappingMethod == MappingRange;
    OnEditSourceValues(this, FMappingMethod, values, range && FBounds->Inclusive(TMappingBoundsPanel::LowerBound),
                       range && FBounds->Inclusive(TMappingBoundsPanel::UpperBound));
  }
  // Closing comes last because the handler receives this popup and may still use it; nothing may
  // touch the popup after this, as it frees itself.
  close();
}

// Tab in the list moves on to OK rather than to the next cell.
bool TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm::eventFilter(QObject* watched, QEvent* event)
{
  // The filter sits on the grid itself, so it sees keys pressed while the grid has the focus, not
  // those sent to an open cell editor. Shift+Tab arrives as Key_Backtab and keeps its usual
  // effect. Returning true stops the grid from also moving to another cell.
  if (watched == FGrid && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
    FOK->setFocus();
    return true;
  }
  return TPopupForm::eventFilter(watched, event);
}

// Runs once from the constructor and again on each theme change, so it must stay repeatable and
// only set colours on existing panels.
void TChartsDataSourceCustomMappedFieldEditSourceValuesPopupForm::ApplyTheme()
{
  TPopupForm::ApplyTheme();
  SetPanelColor(FBottom, ThemeColor(TThemeColor::Form));
  SetPanelColor(FSeparator, ThemeColor(TThemeColor::Line));
}
