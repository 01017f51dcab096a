/*
 * Lets the user split a chart field's values into ranges, by a fixed bin size or by a list of stop
 * values. PrepareShow has a worker obtain an editable copy from the core library; LoadStep fills
 * the dialog from it, and notifications then bring the value span and the bin size. The controls
 * stay disabled until the counted answers are in. Edited stops are sorted and written to the copy,
 * from which the preview is made. OK commits the copy, and the destructor cancels one left
 * uncommitted. Worker results reach the widgets on the main thread, behind a form ID check.
 */
#include "chart/ChartsChartFieldRangeForm.h"

#include "forms/ChartsFormSessionInfo.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/ImageLoadFunctions.h"
#include "model/CMChartsChart.h"
#include "model/CMChartsChartField.h"
#include "model/CONotificationCenter.h"
#include "theme/ThemePalette.h"
#include "widgets/DeverirBookmark.h"
#include "widgets/ExEditor.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <tuple>

using namespace Qt::StringLiterals;

// PrepareShow registers this handler by its name as text, so renaming it means changing both
// places.
DEVERIR_NOTIFICATION_TABLE(TChartsChartFieldRangeForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartFieldRangeForm, OnChartsChartFieldMiscInfoUpdated))

namespace {

constexpr uintptr_t DistinctCountFetched = 1;
constexpr uintptr_t SpanUpdated = 2;

// The kinds of value the four stop lists hold, in the order of the dialog's lists.
enum class TStopList { Number, Date, DateTime, Time };

// A stop value as the core library receives it: for numbers the number the text reads as (0 when
// it reads as none) with up to 15 significant digits; for dates "yyyy-mm-dd", a text that reads
// as no date kept as typed for the core library to refuse; date-times and times as typed.
QString StopText(TStopList list, const QString& text)
{
  const QString trimmed = text.trimmed();
  if (list == TStopList::Number)
    return QString::number(trimmed.toDouble(), 'g', 15);
  if (list == TStopList::Date)
    if (const QDate date = QDate::fromString(trimmed, u"yyyy-M-d"_s); date.isValid())
      return date.toString(u"yyyy-MM-dd"_s);
  return trimmed;
}

// The order keys of a time text, which may be negative (a minus before the hour): the hour with
// ".1" appended (keeping the sign of "-0"), then minutes and seconds counted back from 60 for a
// negative hour, so that the keys' order is the times' order: -1:30:00 gives (-1.1, 29, 60),
// -1:00:00 (-1.1, 59, 60), 2:05:00 (2.1, 5, 0).
std::tuple<double, int, double> TimeKeys(const QString& text)
{
  // The fallback covers unreadable parts: "x:10" takes 0.1, the key of hour 0, and an unreadable
  // second counts as 0.
  const auto number = [](const QString& part, double otherwise) {
    bool read = false;
    const double value = part.toDouble(&read);
    return read ? value : otherwise;
  };
  const qsizetype colon = text.indexOf(u':');
  const double hour = number((colon < 0 ? text : text.left(colon)) + u".1"_s, 0.1);
  const bool negative = hour < 0;
  // Without minutes a negative hour gets the top of the counted-back scale: "-1" gives (-1.1, 60,
  // 60) and sorts after "-1:30" with (-1.1, 30, 60).
  if (colon < 0)
    return {hour, negative ? 60 : 0, negative ? 60 : 0};
  const QString rest = text.mid(colon + 1);
  const qsizetype secondColon = rest.indexOf(u':');
  if (secondColon < 0) {
    const int minute = rest.toInt();
    return negative ? std::tuple{hour, 60 - minute, 60.0} : std::tuple{hour, minute, 0.0};
  }
  const int minute = rest.left(secondColon).toInt();
  const double second = number(rest.mid(secondColon + 1), 0);
  if (!negative)
    return {hour, minute, second};
  // One minute is borrowed for the seconds: -1:30:15 gives (-1.1, 29, 45), which sorts before
  // -1:30:00 with (-1.1, 29, 60) because it lies further below zero.
  return {hour, 60 - minute - (second >= 0 ? 1 : 0), 60 - second};
}

// Where a stop text sorts in its list: readable values first in value order (date-times in text
// order), then texts that read as no value of the list's kind, as typed.
struct TStopOrder {
  bool Unreadable = false;
  std::tuple<double, int, double> Keys{};
  QString Text;

  bool operator<(const TStopOrder& other) const
  {
    // Text decides only when the keys tie: "1:00" and "1:00:00" share (1.1, 0, 0) and are then
    // ordered as text, so their order does not change from one rebuild to the next.
    return std::tie(Unreadable, Keys, Text) < std::tie(other.Unreadable, other.Keys, other.Text);
  }
};

TStopOrder StopOrder(TStopList list, const QString& stop)
{
  switch (list) {
  case TStopList::Number:
    return {false, {stop.toDouble(), 0, 0}, {}};
  case TStopList::Date: {
    // Julian days number the days one after another, so the key follows the calendar. A text that
    // StopText kept as typed fails here and goes to the end.
    const QDate date = QDate::fromString(stop, u"yyyy-MM-dd"_s);
    return date.isValid() ? TStopOrder{false, {double(date.toJulianDay()), 0, 0}, {}} : TStopOrder{true, {}, stop};
  }
  case TStopList::DateTime:
    // The keys stay at zero and the text alone decides. That is time order for texts with the year
    // first and padded parts: 2024-03-09 comes before 2024-03-10.
    return {false, {}, stop};
  case TStopList::Time:
    return {false, TimeKeys(stop), stop};
  }
  return {};
}

// The field the date and time editor writes into: one cell of a stop list.
class TStopCellField : public QObject, public IExEditorField {
public:
  TStopCellField(QTableWidget* grid, int row, QObject* parent) : QObject(parent), FGrid(grid), FRow(row) {}
  bool SetAsString(const QString& text, QString& error) override
  {
    // The list may have lost rows while the editor was open, so the row is checked at the moment
    // of writing.
    if (!FGrid || FRow >= FGrid->rowCount()) {
      error = Translate(u"The row is no longer in the list."_s);
      return false;
    }
    // A row added by insertRow alone, as RebuildCustomRanges does for empty rows, has no item yet
    // and gets one here. Either way the cell's change signal queues the sorting.
    if (QTableWidgetItem* item = FGrid->item(FRow, 0))
      item->setText(text);
    else
      FGrid->setItem(FRow, 0, new QTableWidgetItem(text));
    return true;
  }

private:
  QPointer<QTableWidget> FGrid;
  int FRow;
};

// The editors of the number list: a year (0 to 9999) and a pick list of its quarters or months
// while the list holds date parts, the plain text box otherwise.
class TNumberStopDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // 0: plain numbers; 1: years; 4: years and quarters; 12: years and months.
  int DateParts = 0;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    if (DateParts == 0)
      return QStyledItemDelegate::createEditor(parent, option, index);
    if (index.column() == 1) {
      auto* box = new QComboBox(parent);
      // DateParts doubles as the number of choices: 4 offers 1 to 4, 12 offers 1 to 12. Qt's
      // delegate moves the cell's text in and out through the editor's user property, so no
      // further overrides are needed.
      for (int sub = 1; sub <= DateParts; ++sub)
        box->addItem(QString::number(sub));
      return box;
    }
    auto* edit = new QLineEdit(parent);
    edit->setValidator(new QIntValidator(0, 9999, edit));
    return edit;
  }
};

// The core library's time structure, freed through it.
struct TTimeStructureFree {
  void operator()(STChartsTimeStructure* structure) const { CCDeverir->chartsWorkspaceFormFreeSTChartsTimeStructure(structure); }
};
using TTimeStructure = std::unique_ptr<STChartsTimeStructure, TTimeStructureFree>;

TTimeStructure NewTimeStructure()
{
  return TTimeStructure(CCDeverir->chartsWorkspaceFormObtainNewSTChartsTimeStructure());
}

} // namespace

TChartsChartFieldRangeForm::TChartsChartFieldRangeForm(QWidget* owner)
    : TBaseForm(owner), laFieldNameValue(new QLabel(this)), laFieldValueValue(new QLabel(this)),
      rbFixed(new QRadioButton(this)), rbCustom(new QRadioButton(this)), plFixed(new QWidget(this)),
      plCustom(new QWidget(this)), edBinSize(new QLineEdit(plFixed)), btCalculate(new QPushButton(plFixed)),
      ngCustomRangesNumber(new QTableWidget(0, 1, plCustom)), ngCustomRangesDate(new QTableWidget(0, 1, plCustom)),
      ngCustomRangesDateTime(new QTableWidget(0, 1, plCustom)), ngCustomRangesTime(new QTableWidget(0, 1, plCustom)),
      btAdd(new QToolButton(plCustom)),
      btDelete(new QToolButton(plCustom)), mePreview(new QPlainTextEdit(plCustom)), btOK(new QPushButton(this)),
      btCancel(new QPushButton(this)), acInsert(new QAction(this))
{
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setMinimumSize(520, 480);
  resize(520, 480);
  SetFitsScreenOnShow(true);
  auto* top = new QGridLayout;
  // These captions have no members: SetLocalization finds them by their order of creation, so
  // another label created on the form before or between them would shift the texts.
  for (int row = 0; row < 3; ++row)
    top->addWidget(new QLabel(this), row, 0);
  top->addWidget(laFieldNameValue, 0, 1);
  top->addWidget(laFieldValueValue, 1, 1);
  auto* kinds = new QHBoxLayout;
  kinds->addWidget(rbFixed);
  kinds->addWidget(rbCustom);
  kinds->addStretch();
  top->addLayout(kinds, 2, 1);
  top->setColumnStretch(1, 1);

  auto* fixed = new QHBoxLayout(plFixed);
  fixed->addWidget(new QLabel(plFixed));
  fixed->addWidget(edBinSize, 1);
  fixed->addWidget(btCalculate);
  plFixed->setObjectName(u"plFixed"_s);

  for (QTableWidget* grid : Grids()) {
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addAction(acInsert);
    grid->installEventFilter(this);
    // An edited value takes its place among the sorted rows once its editor has closed.
    connect(grid, &QTableWidget::itemChanged, this, [this] {
      // Several cell changes before the event loop runs again share one rebuild.
      if (FRebuildQueued)
        return;
      FRebuildQueued = true;
      // Queued, since a rebuild replaces the list's items and must not do so while Qt is still
      // inside the change signal of one of them. With the form as context, a rebuild still waiting
      // is dropped when the form goes.
      QMetaObject::invokeMethod(
        this,
        [this] {
          // Cleared before the work, so a later change can queue the next rebuild.
          FRebuildQueued = false;
          RebuildCustomRanges();
        },
        Qt::QueuedConnection);
    });
  }
  FNumberStopDelegate = new TNumberStopDelegate(ngCustomRangesNumber);
  ngCustomRangesNumber->setItemDelegate(FNumberStopDelegate);
  // A double click on a date, date-time or time opens the date and time editor; typing edits.
  for (QTableWidget* grid : {ngCustomRangesDate, ngCustomRangesDateTime, ngCustomRangesTime}) {
    grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                          QAbstractItemView::SelectedClicked);
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { PopupDateTimeEditor(); });
    // Only the number list is left unhidden, so CurrentGrid answers with it until ChooseRangeList
    // knows the field's type.
    grid->hide();
  }
  btAdd->setAutoRaise(true);
  btDelete->setAutoRaise(true);
  mePreview->setReadOnly(true);
  auto* rowButtons = new QHBoxLayout;
  rowButtons->addWidget(btAdd);
  rowButtons->addWidget(btDelete);
  rowButtons->addStretch();
  auto* custom = new QVBoxLayout(plCustom);
  custom->addWidget(new QLabel(plCustom));
  for (QTableWidget* grid : Grids())
    custom->addWidget(grid, 2);
  custom->addLayout(rowButtons);
  custom->addWidget(new QLabel(plCustom));
  custom->addWidget(mePreview, 1);
  plCustom->setObjectName(u"plCustom"_s);

  btOK->setDefault(true);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(btOK);
  bottom->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(plFixed);
  layout->addWidget(plCustom, 1);
  layout->addLayout(bottom);

  connect(rbFixed, &QRadioButton::clicked, this, &TChartsChartFieldRangeForm::rbFixedClick);
  connect(rbCustom, &QRadioButton::clicked, this, &TChartsChartFieldRangeForm::rbCustomClick);
  connect(btCalculate, &QPushButton::clicked, this, &TChartsChartFieldRangeForm::btCalculateClick);
  connect(btAdd, &QToolButton::clicked, this, &TChartsChartFieldRangeForm::btAddClick);
  connect(btDelete, &QToolButton::clicked, this, &TChartsChartFieldRangeForm::btDeleteClick);
  connect(acInsert, &QAction::triggered, this, &TChartsChartFieldRangeForm::acInsertExecute);
  connect(btOK, &QPushButton::clicked, this, &TChartsChartFieldRangeForm::btOKClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  SetLocalization();
  ApplyTheme();
}

TChartsChartFieldRangeForm::~TChartsChartFieldRangeForm()
{
  if (FObserving && CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
  // An uncommitted copy is discarded.
  if (!FChartFieldRangeInfoHandle)
    return;
  // Copied for the worker, which must not reach into a form that is going. A handle still set
  // means the copy was not committed: btOKClick clears it on success, so a committed one is not
  // cancelled here.
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle chart = FChartHandle;
  const int32_t metric = FMetricIndex;
  const int32_t field = FFieldIndex;
  DeverirThreadCenter->StartThread([service, chart, metric, field] {
    CCDeverir->chartsWorkspaceFormCancelUpdateMetricChartFieldRange(service, chart, metric, field);
  });
}

void TChartsChartFieldRangeForm::SetLocalization()
{
  // Direct children only, which leaves out the labels inside plFixed and plCustom. With the two
  // value labels skipped, the rest take the texts in creation order.
  const QList<QLabel*> topLabels = findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  const QStringList topTexts{u"Field Name"_s, u"Field Values"_s, u"Range Type"_s};
  int next = 0;
  for (QLabel* label : topLabels)
    if (label != laFieldNameValue && label != laFieldValueValue && next < topTexts.size())
      label->setText(Translate(topTexts.at(next++)) + u':');
  rbFixed->setText(Translate(u"Fixed"_s));
  rbCustom->setText(Translate(u"Custom"_s));
  btOK->setText(Translate(u"OK"_s));
  btCancel->setText(Translate(u"Cancel"_s));
  plFixed->findChild<QLabel*>()->setText(Translate(u"Bin Size"_s) + u':');
  btCalculate->setText(Translate(u"Calculate"_s));
  acInsert->setText(Translate(u"Insert"_s));
  const QList<QLabel*> customLabels = plCustom->findChildren<QLabel*>();
  customLabels.at(0)->setText(Translate(u"Stop Values"_s));
  customLabels.at(1)->setText(Translate(u"Preview"_s));
  for (QTableWidget* grid : Grids())
    grid->setHorizontalHeaderLabels({Translate(u"Value"_s)});
}

void TChartsChartFieldRangeForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  const bool dark = IsDarkTheme();
  LoadImageFromResourceName(this, btAdd, DarkResourceName(u"BB2_ADD"_s, dark), false, true);
  LoadImageFromResourceName(this, btDelete, DarkResourceName(u"BB2_DELETE"_s, dark), false, true);
}

// Starts the loading and returns without waiting for it. The dialog begins disabled and is filled
// in steps: LoadStep first, then the span and, for a new range, the bin size.
void TChartsChartFieldRangeForm::PrepareShow(TDeverirHandle WorkspaceDesignFormHandle, TDeverirHandle ChartHandle,
                                             TDeverirHandle DataSourceHandle, int MetricIndex, int FieldIndex,
                                             const QString& FieldName, bool IsAddRange)
{
  // A field name is arbitrary text: set as plain text, one that looks like markup is shown as it
  // is.
  laFieldNameValue->setTextFormat(Qt::PlainText);
  laFieldNameValue->setText(FieldName);
  FWorkspaceDesignFormHandle = WorkspaceDesignFormHandle;
  FChartHandle = ChartHandle;
  FDataSourceHandle = DataSourceHandle;
  FMetricIndex = MetricIndex;
  FFieldIndex = FieldIndex;
  rbFixedClick();
  for (QTableWidget* grid : Grids())
    grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + GetScaledValue(4));
  ngCustomRangesDateTime->setColumnWidth(0, GetScaledValue(180));
  LoadLayout();
  FIsAddRange = IsAddRange;
  // The number of answers to wait for: the value span, and for a new range also the bin size that
  // follows from the distinct count.
  FDisableCount = IsAddRange ? 2 : 1;
  UpdateCaption();
  DisableControls();
  // Registered before the worker starts, so that no answer to its requests is posted unheard.
  if (CONotificationCenter) {
    CONotificationCenter->addObserver(this, this, u"OnChartsChartFieldMiscInfoUpdated"_s,
                                      u"ChartsChartFieldMiscInfoUpdated"_s, FChartHandle, nullptr);
    FObserving = true;
  }
  const uint32_t formID = FormID();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle chart = FChartHandle;
  DeverirThreadCenter->StartThread([this, formID, service, chart, MetricIndex, FieldIndex, IsAddRange] {
    const TDeverirHandle copy =
      CCDeverir->chartsWorkspaceFormEditMetricChartFieldRange(service, chart, MetricIndex, FieldIndex);
    const TDeverirHandle field = CCDeverir->chartsWorkspaceFormObtainMetricChartField(service, chart, MetricIndex,
                                                                                      FieldIndex);
    int32_t fieldType = 0;
    int32_t aggregateType = 0;
    if (field) {
      TCMReading<TCMChartsChartField> wrapper(field);
      fieldType = int32_t(wrapper.FieldType());
      aggregateType = int32_t(wrapper.AggregateType());
    }
    // Queued before the span is even asked for, so LoadStep has stored the types and chosen the
    // list by the time SpanStep uses them.
    DeverirThreadCenter->Queue([this, formID, copy, fieldType, aggregateType] {
      if (IsFormIDAlive(formID))
        LoadStep(copy, fieldType, aggregateType);
    });
    CCDeverir->chartsWorkspaceFormChartUpdateRangeFieldMinMaxValues(service, chart, field);
    // When this request fails, its answer is counted off here; otherwise the count would not reach
    // 0 and the dialog would stay disabled.
    if (IsAddRange && !CCDeverir->chartsWorkspaceFormFetchChartFieldDistinctCount(service, chart, MetricIndex,
                                                                                   FieldIndex))
      DeverirThreadCenter->Synchronize([this, formID] {
        if (IsFormIDAlive(formID))
          AnswerArrived();
      });
  });
}

// The dialog keeps its place in the middle of the screen; only its size comes back.
void TChartsChartFieldRangeForm::LoadLayout()
{
  if (!FChartsFormSessionInfoSaveLoadManager)
    return;
  setProperty("Position", int(poScreenCenter));
  FChartsFormSessionInfoSaveLoadManager->LoadRect(this);
  // The four lists share one saved width: done writes that of the list in use under the same name.
  for (QTableWidget* grid : Grids())
    FChartsFormSessionInfoSaveLoadManager->LoadGridColumnWidth(this, u"Value"_s, grid->horizontalHeader(), 0);
}

// Both OK and Cancel end here, so the size and the column widths are kept in either case.
void TChartsChartFieldRangeForm::done(int result)
{
  if (FChartsFormSessionInfoSaveLoadManager) {
    FChartsFormSessionInfoSaveLoadManager->SaveRect(this);
    QHeaderView* header = CurrentGrid()->horizontalHeader();
    FChartsFormSessionInfoSaveLoadManager->SaveGridColumnWidth(this, u"Value"_s, header, 0);
    // The quarter or month beside a year.
    if (CurrentGrid() == ngCustomRangesNumber && header->count() > 1)
      FChartsFormSessionInfoSaveLoadManager->SaveGridColumnWidth(this, u"SubValue"_s, header, 1);
  }
  TBaseForm::done(result);
}

void TChartsChartFieldRangeForm::LoadStep(TDeverirHandle copy, int32_t fieldType, int32_t aggregateType)
{
  // Enabling and disabling cover only the current list. The number list that PrepareShow disabled
  // is therefore enabled before the choice below can replace it, and the chosen list is disabled
  // at the end.
  EnableControls();
  FChartFieldRangeInfoHandle = copy;
  // Comes before the stops are loaded: LoadCustomRanges writes into the list this choice makes
  // current and reads the texts by its kind.
  ChooseRangeList(fieldType, aggregateType);
  if (copy) {
    TCMChartsChartFieldRangeInfo wrapper;
    wrapper.setCCHandle(copy);
    QStringList stops;
    {
      const TCMReadAccess access(wrapper);
      const QSignalBlocker fixedBlocker(rbFixed);
      const QSignalBlocker customBlocker(rbCustom);
      rbFixed->setChecked(!wrapper.IsFieldRangeCustomized());
      rbCustom->setChecked(wrapper.IsFieldRangeCustomized());
      edBinSize->setText(wrapper.BinSize());
      for (uint32_t i = 0; i < wrapper.CustomRangesCount(); ++i)
        stops << wrapper.GetCustomRange(i);
    }
    LoadCustomRanges(stops);
  }
  mePreview->clear();
  if (rbFixed->isChecked())
    rbFixedClick();
  else
    rbCustomClick();
  // The rows were just read from the copy, so they need not be written back.
  UpdatePreview(false);
  DisableControls();
}

void TChartsChartFieldRangeForm::OnChartsChartFieldMiscInfoUpdated(void*, const QString&, TDeverirHandle,
                                                                   void* ccUserInfo, void*)
{
  // The pointer carries a plain number and is not read through; numbers other than the two known
  // ones are ignored.
  const auto info = reinterpret_cast<uintptr_t>(ccUserInfo);
  if (info == DistinctCountFetched)
    UpdateBinSize();
  else if (info == SpanUpdated)
    StartSpanWorker();
}

// Reads the span on a worker and hands it to the main thread, which has it formatted. SpanStep
// gets both forms: the ISO texts to work out default stops, the formatted ones for the label.
void TChartsChartFieldRangeForm::StartSpanWorker()
{
  const uint32_t formID = FormID();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle chart = FChartHandle;
  DeverirThreadCenter->StartThread([this, formID, service, chart] {
    TCMChartsChart wrapper;
    wrapper.setCCHandle(chart);
    QString minimum;
    QString maximum;
    {
      const TCMReadAccess access(wrapper);
      minimum = wrapper.FieldMinValue();
      maximum = wrapper.FieldMaxValue();
    }
    // The field's types are read on the main thread, where the loading step wrote them.
    DeverirThreadCenter->Queue([this, formID, service, minimum, maximum] {
      if (!IsFormIDAlive(formID))
        return;
      const auto type = TCMChartsFieldType(FFieldType);
      const auto aggregate = TCMChartsAggregateType(FFieldAggregateType);
      QString shownMinimum;
      QString shownMaximum;
      CCDeverir->chartsWorkspaceFormObtainFormattedRangeValueFromISODateTime(service, type, aggregate, minimum,
                                                                             shownMinimum);
      CCDeverir->chartsWorkspaceFormObtainFormattedRangeValueFromISODateTime(service, type, aggregate, maximum,
                                                                             shownMaximum);
      SpanStep(minimum, maximum, shownMinimum, shownMaximum);
    });
  });
}

// Counts off the span answer. When editing, 1 becomes 0 and the dialog is ready. When adding with
// the span first, 2 becomes 1 and the dialog waits on for the bin size. When adding with the bin
// size first, 1 becomes 0, is raised to 1 again, and the bin size is asked for anew.
void TChartsChartFieldRangeForm::SpanStep(const QString& isoMinimum, const QString& isoMaximum,
                                          const QString& shownMinimum, const QString& shownMaximum)
{
  EnableControls();
  AnswerArrived();
  laFieldValueValue->setText(shownMinimum + u" - "_s + shownMaximum);
  // Default stops only fill an empty list, so stops already stored in the copy are kept.
  if (CurrentGrid()->rowCount() == 0) {
    LoadCustomRanges(CCDeverir->chartsWorkspaceFormObtainDefaultCustomRangeStopValues(
      FWorkspaceDesignFormHandle, TCMChartsFieldType(FFieldType), TCMChartsAggregateType(FFieldAggregateType),
      isoMinimum, isoMaximum));
    // The defaults exist only in the list so far, so they are written to the copy for the preview.
    UpdatePreview(true);
  }
  if (FDisableCount > 0) {
    DisableControls();
  } else if (FIsAddRange && FDisableCount == 0) {
    // The copy replaced the bin size the distinct count gave: the dialog waits for it once more.
    ++FDisableCount;
    UpdateCaption();
    DisableControls();
    UpdateBinSize();
  }
}

// Runs when a distinct count has arrived, whether the loading or Calculate asked for it, and from
// SpanStep. The size only goes into the edit box here; btOKClick writes it to the copy.
void TChartsChartFieldRangeForm::UpdateBinSize()
{
  const uint32_t formID = FormID();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle chart = FChartHandle;
  const int32_t metric = FMetricIndex;
  const int32_t field = FFieldIndex;
  DeverirThreadCenter->StartThread([this, formID, service, chart, metric, field] {
    const QString size = CCDeverir->chartsWorkspaceFormCalculateBinSizeOfChartField(service, chart, metric, field);
    DeverirThreadCenter->Queue([this, formID, size] {
      if (!IsFormIDAlive(formID))
        return;
      EnableControls();
      AnswerArrived();
      edBinSize->setText(size);
      if (FDisableCount > 0)
        DisableControls();
    });
  });
}

// On success nothing is enabled here: the distinct count notification leads to UpdateBinSize,
// which shows the size and enables the controls. Only a failed request is ended in this method.
void TChartsChartFieldRangeForm::btCalculateClick()
{
  DisableControls();
  const uint32_t formID = FormID();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle chart = FChartHandle;
  const int32_t metric = FMetricIndex;
  const int32_t field = FFieldIndex;
  DeverirThreadCenter->StartThread([this, formID, service, chart, metric, field] {
    if (!CCDeverir->chartsWorkspaceFormFetchChartFieldDistinctCount(service, chart, metric, field))
      DeverirThreadCenter->Synchronize([this, formID] {
        if (IsFormIDAlive(formID))
          EnableControls();
      });
  });
}

void TChartsChartFieldRangeForm::btOKClick()
{
  const QStringList stops = StopValues();
  const QString binSize = edBinSize->text();
  const bool customized = rbCustom->isChecked();
  DisableControls();
  const uint32_t formID = FormID();
  const TDeverirHandle service = FWorkspaceDesignFormHandle;
  const TDeverirHandle chart = FChartHandle;
  const TDeverirHandle copy = FChartFieldRangeInfoHandle;
  const int32_t metric = FMetricIndex;
  const int32_t field = FFieldIndex;
  DeverirThreadCenter->StartThread([=, this] {
    if (copy) {
      // The wrapper's block ends before the commit below. The stops are replaced as a whole, so
      // ones deleted from the list do not survive in the copy.
      TCMWriting<TCMChartsChartFieldRangeInfo> wrapper(copy);
      wrapper.SetBinSize(binSize);
      wrapper.SetIsFieldRangeCustomized(customized);
      wrapper.removeAllCustomRanges();
      for (const QString& stop : stops)
        wrapper.addCustomRange(stop, -1);
    }
    const bool committed =
      copy && CCDeverir->chartsWorkspaceFormUpdateMetricChartFieldRange(service, chart, metric, field);
    DeverirThreadCenter->Synchronize([this, formID, committed] {
      if (!IsFormIDAlive(formID))
        return;
      if (committed) {
        // Cleared before accept, so the destructor does not cancel what was just committed. After
        // a failed commit the handle is kept, the dialog stays open and OK can be tried again.
        FChartFieldRangeInfoHandle = 0;
        accept();
      }
      EnableControls();
    });
  });
}

void TChartsChartFieldRangeForm::rbFixedClick()
{
  plCustom->hide();
  plFixed->show();
}

void TChartsChartFieldRangeForm::rbCustomClick()
{
  plFixed->hide();
  plCustom->show();
  if (CurrentGrid()->isEnabled())
    CurrentGrid()->setFocus();
}

void TChartsChartFieldRangeForm::UpdateCaption()
{
  const QString caption = Translate(FIsAddRange ? u"Add Range"_s : u"Edit Range"_s);
  // While answers are due the title reads, in English, Add Range (Preparing...).
  setWindowTitle(FDisableCount > 0 ? caption + u" ("_s + Translate(u"Preparing"_s) + u"...)"_s : caption);
}

// Counts off one awaited answer. Calculate also ends here without having raised the count, which
// can therefore fall below 0: this test accepts negative counts, while SpanStep asks for the bin
// size again only at exactly 0.
void TChartsChartFieldRangeForm::AnswerArrived()
{
  --FDisableCount;
  if (FDisableCount <= 0) {
    UpdateCaption();
    EnableControls();
  }
}

void TChartsChartFieldRangeForm::DisableControls()
{
  // Disabling a control takes its focus away, so the focus is noted first. When it is outside the
  // dialog, the earlier note is kept.
  if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
    FLastActiveControl = focused;
  for (QWidget* control : QList<QWidget*>{btOK, btCancel, rbFixed, rbCustom, edBinSize, btCalculate, CurrentGrid(),
                                          btAdd, btDelete, mePreview})
    control->setEnabled(false);
}

void TChartsChartFieldRangeForm::EnableControls()
{
  for (QWidget* control : QList<QWidget*>{btOK, btCancel, rbFixed, rbCustom, edBinSize, btCalculate, CurrentGrid(),
                                          btAdd, btDelete, mePreview})
    control->setEnabled(true);
  // The noted control may sit on a page or in a list hidden meanwhile; the focus is then left
  // alone.
  if (FLastActiveControl && FLastActiveControl->isVisible() && FLastActiveControl->isEnabled())
    FLastActiveControl->setFocus();
}

QList<QTableWidget*> TChartsChartFieldRangeForm::Grids() const
{
  // This order is that of TStopList: a list's index here is cast to its kind, so the two must
  // change together.
  return {ngCustomRangesNumber, ngCustomRangesDate, ngCustomRangesDateTime, ngCustomRangesTime};
}

QTableWidget* TChartsChartFieldRangeForm::CurrentGrid() const
{
  // isHidden asks about the list itself. isVisible would be false for all four while plCustom is
  // hidden, and the stops are loaded and read then too.
  for (QTableWidget* grid : Grids())
    if (!grid->isHidden())
      return grid;
  return ngCustomRangesNumber;
}

void TChartsChartFieldRangeForm::ChooseRangeList(int32_t fieldType, int32_t aggregateType)
{
  FFieldType = fieldType;
  FFieldAggregateType = aggregateType;
  const auto type = TCMChartsFieldType(FFieldType);
  const auto aggregate = TCMChartsAggregateType(FFieldAggregateType);
  const auto among = [aggregate](std::initializer_list<TCMChartsAggregateType> aggregates) {
    return std::find(aggregates.begin(), aggregates.end(), aggregate) != aggregates.end();
  };
  // Whatever is not matched below uses the number list: a date field by month, for instance, ends
  // up here and gets its year and month columns from ShowDatePartColumns.
  QTableWidget* shown = ngCustomRangesNumber;
  if (type == ChartsFieldTypeDate &&
      among({ChartsAggregateTypeNone, ChartsAggregateTypeWeek, ChartsAggregateTypeDay}))
    shown = ngCustomRangesDate;
  else if ((type == ChartsFieldTypeDateTime || type == ChartsFieldTypeDateTimeWithTimeZone) &&
           among({ChartsAggregateTypeNone, ChartsAggregateTypeWeek, ChartsAggregateTypeDay, ChartsAggregateTypeHour,
                  ChartsAggregateTypeMinute, ChartsAggregateTypeSecond}))
    shown = ngCustomRangesDateTime;
  else if ((type == ChartsFieldTypeTime || type == ChartsFieldTypeTimeWithTimeZone) &&
           among({ChartsAggregateTypeNone, ChartsAggregateTypeHour, ChartsAggregateTypeMinute,
                  ChartsAggregateTypeSecond}))
    shown = ngCustomRangesTime;
  for (QTableWidget* grid : Grids())
    grid->setVisible(grid == shown);
  ShowDatePartColumns();
}

int TChartsChartFieldRangeForm::DateParts() const
{
  switch (FFieldAggregateType) {
  case ChartsAggregateTypeYear:
    return 1;
  case ChartsAggregateTypeQuarter:
    return 4;
  case ChartsAggregateTypeMonth:
    return 12;
  default:
    return 0;
  }
}

// Years, quarters and months are listed as a year with the quarter or month beside it.
void TChartsChartFieldRangeForm::ShowDatePartColumns()
{
  const int parts = DateParts();
  auto* delegate = static_cast<TNumberStopDelegate*>(FNumberStopDelegate);
  delegate->DateParts = parts;
  QTableWidget* grid = ngCustomRangesNumber;
  const QSignalBlocker blocker(grid);
  grid->setColumnCount(parts > 1 ? 2 : 1);
  // The quarter or month column comes with the field's answer, after the layout was restored.
  if (parts > 1 && FChartsFormSessionInfoSaveLoadManager)
    FChartsFormSessionInfoSaveLoadManager->LoadGridColumnWidth(this, u"SubValue"_s, grid->horizontalHeader(), 1);
  if (parts == 0)
    grid->setHorizontalHeaderLabels({Translate(u"Value"_s)});
  else if (parts == 1)
    grid->setHorizontalHeaderLabels({Translate(u"Year"_s)});
  else
    grid->setHorizontalHeaderLabels({Translate(u"Year"_s), Translate(parts == 4 ? u"Quarter"_s : u"Month"_s)});
}

bool TChartsChartFieldRangeForm::ListsDateParts() const
{
  return CurrentGrid() == ngCustomRangesNumber && DateParts() > 0;
}

// Both texts are written only on success, so a caller's empty strings stay empty after a failure.
// In a list of years the part comes back empty.
bool TChartsChartFieldRangeForm::ReadDatePartStop(const QString& stop, QString& year, QString& part) const
{
  const TTimeStructure structure = NewTimeStructure();
  if (!structure || !CCDeverir->chartsWorkspaceFormConvertISODateTimeToSTChartsTimeStructure(
                      FWorkspaceDesignFormHandle, TCMChartsFieldType(FFieldType), stop, structure.get()))
    return false;
  year = QString::number(structure->year);
  part = DateParts() == 4 ? QString::number(structure->quarter)
         : DateParts() == 12 ? QString::number(structure->month)
                             : QString();
  return true;
}

// Turns a row into the stop text the core library builds from its year and quarter or month, or
// into an empty text when the row is incomplete or out of range. By months, 2024 with 3 passes and
// 2024 with 13 does not.
QString TChartsChartFieldRangeForm::DatePartStop(int row) const
{
  const QTableWidgetItem* yearItem = ngCustomRangesNumber->item(row, 0);
  const QTableWidgetItem* partItem = ngCustomRangesNumber->item(row, 1);
  bool yearRead = false;
  // A list of years has no second column and so no item to read; the part counts as read from the
  // start.
  bool partRead = DateParts() == 1;
  const int year = yearItem ? yearItem->text().trimmed().toInt(&yearRead) : 0;
  const int part = partItem ? partItem->text().trimmed().toInt(&partRead) : 0;
  if (!yearRead || !partRead || year < 0 || year > 9999 || (DateParts() > 1 && (part < 1 || part > DateParts())))
    return {};
  const TTimeStructure structure = NewTimeStructure();
  if (!structure)
    return {};
  structure->year = year;
  // Only the part the list shows is set: 2024 with 3 gives quarter 3 and month 0 by quarters, but
  // quarter 0 and month 3 by months.
  structure->quarter = DateParts() == 4 ? part : 0;
  structure->month = DateParts() == 12 ? part : 0;
  return CCDeverir->chartsWorkspaceFormConvertISODateTimeFromSTChartsTimeStructure(
    FWorkspaceDesignFormHandle, TCMChartsFieldType(FFieldType), TCMChartsAggregateType(FFieldAggregateType),
    structure.get());
}

void TChartsChartFieldRangeForm::LoadCustomRanges(const QStringList& stops)
{
  QTableWidget* grid = CurrentGrid();
  const auto list = TStopList(Grids().indexOf(grid));
  // Filling cells would otherwise emit itemChanged and queue a rebuild, which itself fills the
  // list through this method.
  const QSignalBlocker blocker(grid);
  grid->setRowCount(0);
  for (const QString& stop : stops) {
    if (stop.trimmed().isEmpty())
      continue;
    const int row = grid->rowCount();
    grid->insertRow(row);
    if (!ListsDateParts()) {
      grid->setItem(row, 0, new QTableWidgetItem(StopText(list, stop)));
      continue;
    }
    // A stop the core library cannot read as a date part leaves its row empty.
    QString year;
    QString part;
    ReadDatePartStop(stop, year, part);
    grid->setItem(row, 0, new QTableWidgetItem(year));
    if (grid->columnCount() > 1)
      grid->setItem(row, 1, new QTableWidgetItem(part));
  }
  if (grid->rowCount() > 0)
    grid->setCurrentCell(0, 0);
}

// Gives the stops in row order, in the form StopText or DatePartStop produces. Rows without a
// usable value are left out, so there can be fewer stops than rows; RebuildCustomRanges takes the
// difference as the number of empty rows.
QStringList TChartsChartFieldRangeForm::StopValues() const
{
  QTableWidget* grid = CurrentGrid();
  const auto list = TStopList(Grids().indexOf(grid));
  QStringList stops;
  for (int row = 0; row < grid->rowCount(); ++row) {
    if (ListsDateParts()) {
      if (const QString stop = DatePartStop(row); !stop.isEmpty())
        stops << stop;
      continue;
    }
    if (const QTableWidgetItem* item = grid->item(row, 0); item && !item->text().trimmed().isEmpty())
      stops << StopText(list, item->text());
  }
  return stops;
}

void TChartsChartFieldRangeForm::RebuildCustomRanges()
{
  QTableWidget* grid = CurrentGrid();
  const auto list = TStopList(Grids().indexOf(grid));
  const QStringList stops = StopValues();
  std::vector<TStopOrder> order;
  // Date parts travel as the first days of their periods, which sort as dates.
  const TStopList orderedAs = ListsDateParts() ? TStopList::DateTime : list;
  for (const QString& stop : stops)
    order.push_back(StopOrder(orderedAs, stop));
  // Positions are sorted instead of the texts, so the keys of each text are worked out once. For
  // 10, 2, 5 the places 0, 1, 2 become 1, 2, 0, and the list then reads 2, 5, 10.
  std::vector<qsizetype> places(size_t(stops.size()));
  for (size_t i = 0; i < places.size(); ++i)
    places[i] = qsizetype(i);
  std::stable_sort(places.begin(), places.end(), [&](qsizetype a, qsizetype b) { return order[size_t(a)] < order[size_t(b)]; });
  QStringList sorted;
  for (const qsizetype place : places)
    sorted << stops.at(place);
  // Rows still empty stay below the values, where they were added.
  int emptyRows = grid->rowCount() - int(stops.size());
  {
    // The rows are filled again: the current row number is kept.
    const TDeverirBookmark bookmark(grid);
    LoadCustomRanges(sorted);
    const QSignalBlocker blocker(grid);
    // With 4 rows and 3 stops, one empty row is added. This happens inside the block, so the rows
    // exist again by the time the bookmark ends.
    while (emptyRows-- > 0)
      grid->insertRow(grid->rowCount());
  }
  UpdatePreview(true);
}

void TChartsChartFieldRangeForm::UpdatePreview(bool rebuild)
{
  if (!FChartFieldRangeInfoHandle)
    return;
  // The preview is computed from the copy and not from the list, so after a change the list's
  // stops first replace those in the copy.
  if (rebuild) {
    TCMWriting<TCMChartsChartFieldRangeInfo> wrapper(FChartFieldRangeInfoHandle);
    wrapper.removeAllCustomRanges();
    for (const QString& stop : StopValues())
      wrapper.addCustomRange(stop, -1);
  }
  mePreview->setPlainText(CCDeverir->chartsWorkspaceFormPreviewMetricChartFieldCustomRanges(
    FWorkspaceDesignFormHandle, FChartHandle, TCMChartsFieldType(FFieldType),
    TCMChartsAggregateType(FFieldAggregateType), FChartFieldRangeInfoHandle));
}

void TChartsChartFieldRangeForm::AppendRow(int at)
{
  QTableWidget* grid = CurrentGrid();
  {
    // Signals stay off: a rebuild would find the new row empty and move it below the values, away
    // from the place asked for.
    const QSignalBlocker blocker(grid);
    grid->insertRow(at);
    grid->setItem(at, 0, new QTableWidgetItem);
  }
  grid->setCurrentCell(at, 0);
  grid->setFocus();
}

void TChartsChartFieldRangeForm::btAddClick() { AppendRow(CurrentGrid()->rowCount()); }

// The new row takes the current row's place and pushes it down. With no current row, currentRow
// gives -1 and the new row goes to the top.
void TChartsChartFieldRangeForm::acInsertExecute() { AppendRow(std::max(0, CurrentGrid()->currentRow())); }

void TChartsChartFieldRangeForm::btDeleteClick()
{
  QTableWidget* grid = CurrentGrid();
  const int row = grid->currentRow();
  if (row >= 0) {
    {
      const QSignalBlocker blocker(grid);
      grid->removeRow(row);
    }
    // Removing a row leaves the others in order, so no rebuild is needed; only the copy and the
    // preview are brought up to date.
    UpdatePreview(true);
  }
  grid->setFocus();
}

// Gives an invalid date-time for an empty or unreadable row, which tells PopupDateTimeEditor to
// try another.
QDateTime TChartsChartFieldRangeForm::RowDateTime(int row) const
{
  QTableWidget* grid = CurrentGrid();
  const QTableWidgetItem* item = grid->item(row, 0);
  const QString text = item ? item->text().trimmed() : QString();
  if (grid == ngCustomRangesDate)
    return QDate::fromString(text, u"yyyy-M-d"_s).startOfDay();
  if (grid == ngCustomRangesDateTime) {
    QString iso = text;
    iso.replace(u' ', u'T');
    return QDateTime::fromString(iso, Qt::ISODateWithMs);
  }
  // A time starts the editor on today; negative times and times past a day give it nothing.
  for (const QString& format : {u"H:mm:ss.z"_s, u"H:mm:ss"_s, u"H:mm"_s})
    if (const QTime time = QTime::fromString(text, format); time.isValid())
      return QDateTime(QDate::currentDate(), time);
  return {};
}

TExEditorForm* TChartsChartFieldRangeForm::PopupDateTimeEditor()
{
  QTableWidget* grid = CurrentGrid();
  const int row = grid->currentRow();
  if (grid == ngCustomRangesNumber || row < 0)
    return nullptr;
  QDateTime start = RowDateTime(row);
  // Looks for the nearest value above, then from the last row up to the one just below. With 5
  // rows and row 2 empty, the rows are tried in the order 2, 1, 0, 4, 3; if none can be read, the
  // editor starts at the current time.
  for (int above = row - 1; !start.isValid() && above >= 0; --above)
    start = RowDateTime(above);
  for (int last = grid->rowCount() - 1; !start.isValid() && last > row; --last)
    start = RowDateTime(last);
  if (!start.isValid())
    start = QDateTime::currentDateTime();
  auto* editor = new TExEditorForm(this);
  editor->SetExEditorType(grid == ngCustomRangesDate       ? TExEditorType::eeDate
                          : grid == ngCustomRangesDateTime ? TExEditorType::eeDateTime
                                                           : TExEditorType::eeTime);
  editor->SetEditField(new TStopCellField(grid, row, editor));
  editor->MonthCalendar()->setSelectedDate(start.date());
  editor->DateTimePicker()->setTime(start.time());
  const QRect cell = grid->visualRect(grid->model()->index(row, 0));
  const QPoint corner = grid->viewport()->mapToGlobal(cell.topLeft());
  editor->Popup(corner.x(), corner.y() + cell.height() + GetScaledValue(1), QRect(corner, cell.size()));
  return editor;
}

bool TChartsChartFieldRangeForm::eventFilter(QObject* watched, QEvent* event)
{
  // Enter on the last row appends one; on another row it moves down. While a value is edited its
  // editor has the keys.
  QTableWidget* grid = CurrentGrid();
  if (watched == grid && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      const int row = grid->currentRow();
      // In an empty list both sides are -1, so Enter adds the first row. With rows but no current
      // one, it goes to row 0.
      if (row == grid->rowCount() - 1)
        btAddClick();
      else
        grid->setCurrentCell(row + 1, 0);
      // Taking the key here also keeps it from the dialog, whose default button is OK.
      return true;
    }
  }
  return TBaseForm::eventFilter(watched, event);
}
