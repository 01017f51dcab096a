#include "chart/ChartsChartFieldRangeForm.h"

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

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

DEVERIR_NOTIFICATION_TABLE(TChartsChartFieldRangeForm, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TChartsChartFieldRangeForm, OnChartsChartFieldMiscInfoUpdated))

namespace {

constexpr uintptr_t DistinctCountFetched = 1;
constexpr uintptr_t SpanUpdated = 2;

// A stop value as the core library receives it: the number the text reads as (0 when it reads
// as none), with up to 15 significant digits.
QString StopText(const QString& text)
{
  return QString::number(text.trimmed().toDouble(), 'g', 15);
}

} // namespace

TChartsChartFieldRangeForm::TChartsChartFieldRangeForm(QWidget* owner)
    : TBaseForm(owner), laFieldNameValue(new QLabel(this)), laFieldValueValue(new QLabel(this)),
      rbFixed(new QRadioButton(this)), rbCustom(new QRadioButton(this)), plFixed(new QWidget(this)),
      plCustom(new QWidget(this)), edBinSize(new QLineEdit(plFixed)), btCalculate(new QPushButton(plFixed)),
      ngCustomRangesNumber(new QTableWidget(0, 1, plCustom)), btAdd(new QToolButton(plCustom)),
      btDelete(new QToolButton(plCustom)), mePreview(new QPlainTextEdit(plCustom)), btOK(new QPushButton(this)),
      btCancel(new QPushButton(this)), acInsert(new QAction(this))
{
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setMinimumSize(520, 480);
  resize(520, 480);
  auto* top = new QGridLayout;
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

  ngCustomRangesNumber->verticalHeader()->hide();
  ngCustomRangesNumber->horizontalHeader()->setStretchLastSection(true);
  ngCustomRangesNumber->setSelectionBehavior(QAbstractItemView::SelectRows);
  ngCustomRangesNumber->setSelectionMode(QAbstractItemView::SingleSelection);
  ngCustomRangesNumber->setContextMenuPolicy(Qt::ActionsContextMenu);
  ngCustomRangesNumber->addAction(acInsert);
  ngCustomRangesNumber->installEventFilter(this);
  btAdd->setAutoRaise(true);
  btDelete->setAutoRaise(true);
  mePreview->setReadOnly(true);
  auto* rowButtons = new QHBoxLayout;
  rowButtons->addWidget(btAdd);
  rowButtons->addWidget(btDelete);
  rowButtons->addStretch();
  auto* custom = new QVBoxLayout(plCustom);
  custom->addWidget(new QLabel(plCustom));
  custom->addWidget(ngCustomRangesNumber, 2);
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
  // An edited value takes its place among the sorted rows once its editor has closed.
  connect(ngCustomRangesNumber, &QTableWidget::itemChanged, this, [this] {
    if (FRebuildQueued)
      return;
    FRebuildQueued = true;
    QMetaObject::invokeMethod(
      this,
      [this] {
        FRebuildQueued = false;
        RebuildCustomRanges();
      },
      Qt::QueuedConnection);
  });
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
  ngCustomRangesNumber->setHorizontalHeaderLabels({Translate(u"Value"_s)});
}

void TChartsChartFieldRangeForm::ApplyTheme()
{
  TBaseForm::ApplyTheme();
  const bool dark = IsDarkTheme();
  LoadImageFromResourceName(this, btAdd, DarkResourceName(u"BB2_ADD"_s, dark), false, true);
  LoadImageFromResourceName(this, btDelete, DarkResourceName(u"BB2_DELETE"_s, dark), false, true);
}

void TChartsChartFieldRangeForm::PrepareShow(TDeverirHandle WorkspaceDesignFormHandle, TDeverirHandle ChartHandle,
                                             TDeverirHandle DataSourceHandle, int MetricIndex, int FieldIndex,
                                             const QString& FieldName, bool IsAddRange)
{
  laFieldNameValue->setTextFormat(Qt::PlainText);
  laFieldNameValue->setText(FieldName);
  FWorkspaceDesignFormHandle = WorkspaceDesignFormHandle;
  FChartHandle = ChartHandle;
  FDataSourceHandle = DataSourceHandle;
  FMetricIndex = MetricIndex;
  FFieldIndex = FieldIndex;
  rbFixedClick();
  ngCustomRangesNumber->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + GetScaledValue(4));
  FIsAddRange = IsAddRange;
  FDisableCount = IsAddRange ? 2 : 1;
  UpdateCaption();
  DisableControls();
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
      TCMChartsChartField wrapper;
      wrapper.setCCHandle(field);
      const TCMReadAccess access(wrapper);
      fieldType = int32_t(wrapper.FieldType());
      aggregateType = int32_t(wrapper.AggregateType());
    }
    DeverirThreadCenter->Queue([this, formID, copy, fieldType, aggregateType] {
      if (IsFormIDAlive(formID))
        LoadStep(copy, fieldType, aggregateType);
    });
    CCDeverir->chartsWorkspaceFormChartUpdateRangeFieldMinMaxValues(service, chart, field);
    if (IsAddRange && !CCDeverir->chartsWorkspaceFormFetchChartFieldDistinctCount(service, chart, MetricIndex,
                                                                                   FieldIndex))
      DeverirThreadCenter->Synchronize([this, formID] {
        if (IsFormIDAlive(formID))
          AnswerArrived();
      });
  });
}

void TChartsChartFieldRangeForm::LoadStep(TDeverirHandle copy, int32_t fieldType, int32_t aggregateType)
{
  EnableControls();
  FChartFieldRangeInfoHandle = copy;
  FFieldType = fieldType;
  FFieldAggregateType = aggregateType;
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
  UpdatePreview(false);
  DisableControls();
}

void TChartsChartFieldRangeForm::OnChartsChartFieldMiscInfoUpdated(void*, const QString&, TDeverirHandle,
                                                                   void* ccUserInfo, void*)
{
  const auto info = reinterpret_cast<uintptr_t>(ccUserInfo);
  if (info == DistinctCountFetched)
    UpdateBinSize();
  else if (info == SpanUpdated)
    StartSpanWorker();
}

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

void TChartsChartFieldRangeForm::SpanStep(const QString& isoMinimum, const QString& isoMaximum,
                                          const QString& shownMinimum, const QString& shownMaximum)
{
  EnableControls();
  AnswerArrived();
  laFieldValueValue->setText(shownMinimum + u" - "_s + shownMaximum);
  if (ngCustomRangesNumber->rowCount() == 0) {
    LoadCustomRanges(CCDeverir->chartsWorkspaceFormObtainDefaultCustomRangeStopValues(
      FWorkspaceDesignFormHandle, TCMChartsFieldType(FFieldType), TCMChartsAggregateType(FFieldAggregateType),
      isoMinimum, isoMaximum));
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
      TCMChartsChartFieldRangeInfo wrapper;
      wrapper.setCCHandle(copy);
      const TCMReadWriteAccess access(wrapper);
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
  if (ngCustomRangesNumber->isEnabled())
    ngCustomRangesNumber->setFocus();
}

void TChartsChartFieldRangeForm::UpdateCaption()
{
  const QString caption = Translate(FIsAddRange ? u"Add Range"_s : u"Edit Range"_s);
  setWindowTitle(FDisableCount > 0 ? caption + u" ("_s + Translate(u"Preparing"_s) + u"...)"_s : caption);
}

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
  if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
    FLastActiveControl = focused;
  for (QWidget* control : QList<QWidget*>{btOK, btCancel, rbFixed, rbCustom, edBinSize, btCalculate,
                                          ngCustomRangesNumber, btAdd, btDelete, mePreview})
    control->setEnabled(false);
}

void TChartsChartFieldRangeForm::EnableControls()
{
  for (QWidget* control : QList<QWidget*>{btOK, btCancel, rbFixed, rbCustom, edBinSize, btCalculate,
                                          ngCustomRangesNumber, btAdd, btDelete, mePreview})
    control->setEnabled(true);
  if (FLastActiveControl && FLastActiveControl->isVisible() && FLastActiveControl->isEnabled())
    FLastActiveControl->setFocus();
}

void TChartsChartFieldRangeForm::LoadCustomRanges(const QStringList& stops)
{
  const QSignalBlocker blocker(ngCustomRangesNumber);
  ngCustomRangesNumber->setRowCount(0);
  for (const QString& stop : stops) {
    if (stop.isEmpty())
      continue;
    const int row = ngCustomRangesNumber->rowCount();
    ngCustomRangesNumber->insertRow(row);
    ngCustomRangesNumber->setItem(row, 0, new QTableWidgetItem(StopText(stop)));
  }
  if (ngCustomRangesNumber->rowCount() > 0)
    ngCustomRangesNumber->setCurrentCell(0, 0);
}

QStringList TChartsChartFieldRangeForm::StopValues() const
{
  QStringList stops;
  for (int row = 0; row < ngCustomRangesNumber->rowCount(); ++row)
    if (const QTableWidgetItem* item = ngCustomRangesNumber->item(row, 0); item && !item->text().trimmed().isEmpty())
      stops << StopText(item->text());
  return stops;
}

void TChartsChartFieldRangeForm::RebuildCustomRanges()
{
  QList<double> values;
  for (const QString& stop : StopValues())
    values << stop.toDouble();
  std::sort(values.begin(), values.end());
  // Rows still empty stay below the values, where they were added.
  int emptyRows = ngCustomRangesNumber->rowCount() - int(values.size());
  QStringList sorted;
  for (const double value : values)
    sorted << QString::number(value, 'g', 15);
  const int current = ngCustomRangesNumber->currentRow();
  LoadCustomRanges(sorted);
  {
    const QSignalBlocker blocker(ngCustomRangesNumber);
    while (emptyRows-- > 0)
      ngCustomRangesNumber->insertRow(ngCustomRangesNumber->rowCount());
  }
  if (current >= 0 && current < ngCustomRangesNumber->rowCount())
    ngCustomRangesNumber->setCurrentCell(current, 0);
  UpdatePreview(true);
}

void TChartsChartFieldRangeForm::UpdatePreview(bool rebuild)
{
  if (!FChartFieldRangeInfoHandle)
    return;
  if (rebuild) {
    TCMChartsChartFieldRangeInfo wrapper;
    wrapper.setCCHandle(FChartFieldRangeInfoHandle);
    const TCMReadWriteAccess access(wrapper);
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
  {
    const QSignalBlocker blocker(ngCustomRangesNumber);
    ngCustomRangesNumber->insertRow(at);
    ngCustomRangesNumber->setItem(at, 0, new QTableWidgetItem);
  }
  ngCustomRangesNumber->setCurrentCell(at, 0);
  ngCustomRangesNumber->setFocus();
}

void TChartsChartFieldRangeForm::btAddClick() { AppendRow(ngCustomRangesNumber->rowCount()); }

void TChartsChartFieldRangeForm::acInsertExecute() { AppendRow(std::max(0, ngCustomRangesNumber->currentRow())); }

void TChartsChartFieldRangeForm::btDeleteClick()
{
  const int row = ngCustomRangesNumber->currentRow();
  if (row >= 0) {
    {
      const QSignalBlocker blocker(ngCustomRangesNumber);
      ngCustomRangesNumber->removeRow(row);
    }
    UpdatePreview(true);
  }
  ngCustomRangesNumber->setFocus();
}

bool TChartsChartFieldRangeForm::eventFilter(QObject* watched, QEvent* event)
{
  // Enter on the last row appends one; on another row it moves down. While a value is edited its
  // editor has the keys.
  if (watched == ngCustomRangesNumber && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      const int row = ngCustomRangesNumber->currentRow();
      if (row == ngCustomRangesNumber->rowCount() - 1)
        btAddClick();
      else
        ngCustomRangesNumber->setCurrentCell(row + 1, 0);
      return true;
    }
  }
  return TBaseForm::eventFilter(watched, event);
}
