// The dialog that groups the values of one chip of a chart into ranges: fixed bins of one size
// ("Fixed") or custom ranges between sorted stop values ("Custom"). It edits a copy of the chip's
// range settings that the core library hands out, and on OK writes the choices into the copy and
// asks the core library to commit it; closed any other way, the copy is discarded. The value
// span, the suggested bin size, the default stop values and the preview all come from the core
// library, on workers; while answers are awaited the caption ends in " (Preparing...)" and the
// controls stay disabled.
//
// Main thread only, except the notification handler, which runs on the posting thread and only
// starts workers. Every closure that comes back checks the form id first.
#pragma once

#include "forms/BaseForm.h"
#include "model/NotificationHandlers.h"

#include "DeverirAbi.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStyledItemDelegate;
class QTableWidget;
class QToolButton;
class TChartsFormSessionInfoSaveLoadManager;
class TExEditorForm;

class TChartsChartFieldRangeForm : public TBaseForm, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TChartsChartFieldRangeForm)
public:
  explicit TChartsChartFieldRangeForm(QWidget* owner = nullptr);
  ~TChartsChartFieldRangeForm() override;

  // The memory of the dialog's size and stop list column, set by the caller before PrepareShow;
  // nil remembers nothing.
  TChartsFormSessionInfoSaveLoadManager* FChartsFormSessionInfoSaveLoadManager = nullptr;

  // Fills the dialog for the chip at the place and starts its preparation; the remembered size
  // and column width come back.
  void PrepareShow(TDeverirHandle WorkspaceDesignFormHandle, TDeverirHandle ChartHandle,
                   TDeverirHandle DataSourceHandle, int MetricIndex, int FieldIndex, const QString& FieldName,
                   bool IsAddRange);
  void OnChartsChartFieldMiscInfoUpdated(void* observer, const QString& notificationName, TDeverirHandle subject,
                                         void* ccUserInfo, void* uiUserInfo);

  QLabel* laFieldNameValue;
  QLabel* laFieldValueValue;
  QRadioButton* rbFixed;
  QRadioButton* rbCustom;
  QWidget* plFixed;
  QWidget* plCustom;
  QLineEdit* edBinSize;
  QPushButton* btCalculate;
  // The stop value lists, one per kind of value: numbers, dates ("yyyy-mm-dd"), date-times and
  // times (as typed or picked). Exactly one shows, chosen by the chip's field type; its rows are
  // kept in rising order.
  QTableWidget* ngCustomRangesNumber;
  QTableWidget* ngCustomRangesDate;
  QTableWidget* ngCustomRangesDateTime;
  QTableWidget* ngCustomRangesTime;
  QToolButton* btAdd;
  QToolButton* btDelete;
  QPlainTextEdit* mePreview;
  QPushButton* btOK;
  QPushButton* btCancel;
  QAction* acInsert;

  // Answers still awaited; the plain caption shows once none is.
  int DisableCount() const { return FDisableCount; }
  TDeverirHandle RangeInfoHandle() const { return FChartFieldRangeInfoHandle; }
  // The stop values of the list as the core library receives them, in the list's order.
  QStringList StopValues() const;
  // The list that shows; the number list until the chip's field type is known.
  QTableWidget* CurrentGrid() const;
  // Takes the chip's field type and aggregate and shows the stop list that fits them, as the
  // loading step does with the types the core library reports.
  void ChooseRangeList(int32_t fieldType, int32_t aggregateType);
  // Opens the date and time editor under the current row of the date, date-time or time list,
  // starting from the row's value, else the row above's, else the last listed, else now; nil for
  // the number list or without a current row.
  TExEditorForm* PopupDateTimeEditor();

  void btOKClick();
  void btCalculateClick();
  void btAddClick();
  void btDeleteClick();
  void acInsertExecute();

  // Closed in any way: the size and the shown list's column width are remembered.
  void done(int result) override;

protected:
  void ApplyTheme() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void SetLocalization();
  void LoadLayout();
  void rbFixedClick();
  void rbCustomClick();
  void UpdateCaption();
  // One awaited answer arrived: the count drops and, at zero, the plain caption shows.
  void AnswerArrived();
  void EnableControls();
  void DisableControls();
  void UpdateBinSize();
  void StartSpanWorker();
  void LoadStep(TDeverirHandle copy, int32_t fieldType, int32_t aggregateType);
  void SpanStep(const QString& isoMinimum, const QString& isoMaximum, const QString& shownMinimum,
                const QString& shownMaximum);
  void LoadCustomRanges(const QStringList& stops);
  // Sorts the rows by value, writes the copy's stop values from them and refreshes the preview.
  void RebuildCustomRanges();
  void UpdatePreview(bool rebuild);
  void AppendRow(int at);
  QList<QTableWidget*> Grids() const;
  // The date parts the number list holds: 1 years, 4 quarters, 12 months; 0 for plain numbers.
  int DateParts() const;
  bool ListsDateParts() const;
  // The number list's columns and editors for the chip's aggregate.
  void ShowDatePartColumns();
  // A date-part stop read into its year and quarter or month through the core library's time
  // structure; false when it reads as none.
  bool ReadDatePartStop(const QString& stop, QString& year, QString& part) const;
  // The row's year and quarter or month as the core library's ISO stop; empty when incomplete or
  // out of bounds.
  QString DatePartStop(int row) const;
  // A row's value as a date and time; invalid when it has none the editor can start from.
  QDateTime RowDateTime(int row) const;

  QStyledItemDelegate* FNumberStopDelegate = nullptr;
  TDeverirHandle FWorkspaceDesignFormHandle = 0;
  TDeverirHandle FChartHandle = 0;
  TDeverirHandle FDataSourceHandle = 0;
  TDeverirHandle FChartFieldRangeInfoHandle = 0;
  int32_t FMetricIndex = -1;
  int32_t FFieldIndex = -1;
  int32_t FFieldType = 0;
  int32_t FFieldAggregateType = 0;
  bool FIsAddRange = false;
  int FDisableCount = 0;
  bool FObserving = false;
  bool FRebuildQueued = false;
  QWidget* FLastActiveControl = nullptr;
};
