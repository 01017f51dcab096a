// Data profiling in the data source designer: the bottom bar's "Data Profiling" button, the
// settings strip above the preview (Start or Apply, the sampling mode, value and unit, which
// show the data source's own sampling, the quality and statistics toggles, "Exit Profiling"),
// and the preview frame bound to the core library's profiling object of the data source.
//
// Start and Exit first save the preview's pending edits (asking about cached changes); a refused
// save starts or leaves nothing. The sampling chosen in the strip is written into the data source
// and profiling started on a worker, with the frame's controls off meanwhile. The core library's
// notifications then drive the controls: "DataProfilingWillStart" binds the frame to the new
// profiling object, "DataProfilingStarted" and "DataProfilingCompleted" show and hide the
// analysing overlay, "DataProfilingExited" returns the controls to the start and keeps the
// quality and statistics choices for the next start.
//
// Spotlights: while profiling, the preview grid's menu offers "Spotlight This Value", "Add
// Spotlight", "Remove Spotlight", "Invert Spotlights" and "Remove All Spotlights" for the value of
// the current cell, each only where the core library says it changes something; the core library
// answers with the spotlighted rows, which the frame flags. While a spotlight is on, the strip
// shows "Spotlighted Value:" with Previous (Alt+Up) and Next (Alt+Down), which move between the
// spotlighted records.
//
// Threads: the main thread. Workers capture the handles and the strip's values on the main
// thread; notification bodies run queued and only while the designer's form identity lives.
#pragma once

#include "DeverirAbi.h"
#include "engine/CMChartsTypes.h"
#include "model/NotificationHandlers.h"

#include <QObject>

#include <QHash>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QToolButton;
class QWidget;
class TDataEditFrame;
class TElidedLabel;

class TDataSourceProfiling : public QObject, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TDataSourceProfiling)
public:
  // The toggle and the strip are made as children of parent; the designer places them. The toggle
  // is made at once; the strip, which stays hidden until the toggle opens it or a run starts, when
  // it or one of its controls is first shown or asked for, and PlaceStrip (when set) places it then.
  TDataSourceProfiling(QWidget* parent, TDataEditFrame* frame, TDeverirHandle formService, TDeverirHandle dataSource,
                       uint32_t formID);
  ~TDataSourceProfiling() override;

  std::function<void(QWidget* strip)> PlaceStrip;

  QToolButton* ToggleButton() const { return FToggle; }
  QWidget* SettingStrip();
  QToolButton* StartButton();
  QComboBox* SampleModeBox();
  QComboBox* SampleUnitBox();
  QLineEdit* SampleValueEdit();
  QWidget* SubToolBar();
  QToolButton* QualityButton();
  QToolButton* StatisticButton();
  QToolButton* ExitButton();
  // The spotlight navigation: its panel (label and buttons), shown while a spotlight is on.
  QWidget* SpotlightPanel();
  QToolButton* SpotlightPreviousButton();
  QToolButton* SpotlightNextButton();
  // The grid menu's spotlight items in their order, then the separator after them.
  QList<QAction*> SpotlightMenuActions() const;
  // Shows the items the core library's mask allows for the grid's current cell while profiling;
  // none otherwise.
  void UpdateSpotlightMenu();
  QAction* SpotlightNextAction() const { return FSpotlightGoNext; }
  QAction* SpotlightPreviousAction() const { return FSpotlightGoPrevious; }

  bool ProfilingMode() const { return FProfilingMode; }
  TDeverirHandle CSDataProfiling() const { return FCSDataProfiling; }
  bool ShowQuality() const { return FShowQuality; }
  bool ShowStatistic() const { return FShowStatistic; }
  // The sample size and rate the strip holds.
  int64_t SampleDocument() const { return FSampleDocument; }
  double SampleRate() const { return FSampleRate; }

  // Opening the strip shows the data source's sampling, unless the strip holds the user's own
  // choice made since the data source last changed it.
  void ToggleSettingStrip();
  // The strip takes the data source's sampling when it changed since the strip last took it.
  void FollowSourceSampling();
  void StartProfiling();
  void ExitProfiling();
  void ToggleQuality();
  void ToggleStatistic();
  // The spotlight commands on the grid's current cell; nothing without one or without rows.
  enum class TSpotlightCommand { This, Add, Remove, Invert, RemoveAll };
  void Spotlight(TSpotlightCommand command);
  // Moves to the next (previous) spotlighted record from the current one.
  void GoToSpotlightedValue(bool previous);

  void OnDataProfilingWillStart(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                void* uiUserInfo);
  void OnDataProfilingStarted(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                              void* uiUserInfo);
  void OnDataProfilingCompleted(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                                void* uiUserInfo);
  void OnDataProfilingExited(void* observer, const QString& name, TDeverirHandle subject, void* ccUserInfo,
                             void* uiUserInfo);

signals:
  // The frame was bound to a new profiling object.
  void Bound();
  // Every column of the run has ended.
  void Completed();
  void Exited();
  // The core library refused to start: why.
  void Refused(const QString& reason);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FitStripToItsWidth();
  // The data source's sampling settings.
  struct TSampling {
    TCMDatasetSamplingMode Mode = DatasetSamplingModeAll;
    TCMDatasetSamplingUnit Unit = DatasetSamplingUnitSize;
    int64_t Size = 0;
    double Rate = 0;
    bool operator==(const TSampling&) const = default;
  };
  // Makes the strip once, showing the state kept meanwhile.
  void CreateStrip();
  TSampling SourceSampling() const;
  void LoadSampling();
  // The strip's sampling controls show the values kept.
  void ShowSampling();
  void SampleModeChanged();
  void SampleUnitChanged();
  void SampleValueEdited(const QString& text);
  QStringList ColumnNames() const;
  QHash<QString, int> ColumnWidths() const;
  void RestoreColumnWidths(const QHash<QString, int>& widths) const;
  void StartAfterSave(bool success);
  void ExitAfterSave(bool success);
  void BindDataProfiling(TDeverirHandle profiling);
  bool AllColumnsEnded() const;
  void ProfilingCompleted();
  void ApplyProfilerLayout();
  void ShowModeControls();
  void CreateSpotlightActions();
  void CreateSpotlightPanel(QWidget* parent);
  // The navigation shows exactly while the frame's spotlight is on.
  void SetSpotlightMode();
  void UpdateToggleImages();
  // Runs body on the main thread while the designer lives.
  void Queue(std::function<void()> body);
  // Starts and exits reach the core library one at a time, in the order asked: call runs on a
  // worker once the call before it is back, then back runs on the main thread, so that an exit
  // on its way never ends the profiling started after it.
  void CallInTurn(std::function<void()> call, std::function<void()> back);
  void StartNextCall();

  TDataEditFrame* const FFrame;
  const TDeverirHandle FFormService;
  const TDeverirHandle FDataSource;
  const uint32_t FFormID;
  // The parent of the strip made later.
  QWidget* const FParent;
  QToolButton* FToggle = nullptr;
  QWidget* FStrip = nullptr;
  QToolButton* FStart = nullptr;
  TElidedLabel* FCaption = nullptr;
  // The caption's least width: its first word and an ellipsis.
  int FCaptionLeast = 0;
  // The Quality and Statistics toggles' widths as they last showed their captions.
  int FCaptionedWidths[2] = {};
  QComboBox* FSampleMode = nullptr;
  QLineEdit* FSampleValue = nullptr;
  QComboBox* FSampleUnit = nullptr;
  QWidget* FSubToolBar = nullptr;
  QToolButton* FQuality = nullptr;
  QToolButton* FStatistic = nullptr;
  QToolButton* FExit = nullptr;
  QWidget* FSpotlightPanel = nullptr;
  QWidget* FSpotlightSeparator = nullptr;
  QToolButton* FSpotlightPrevious = nullptr;
  QToolButton* FSpotlightNext = nullptr;
  QAction* FSpotlightActions[5] = {};
  QAction* FSpotlightMenuSeparator = nullptr;
  QAction* FSpotlightGoNext = nullptr;
  QAction* FSpotlightGoPrevious = nullptr;
  bool FProfilingMode = false;
  TDeverirHandle FCSDataProfiling = 0;
  // The starts and exits waiting for the one on a worker.
  std::deque<std::function<void()>> FCallsInTurn;
  bool FCallRunning = false;
  // The columns' widths, by field name, before a run widened them to its diagrams.
  QHash<QString, int> FWidthsBeforeProfiling;
  bool FShowQuality = true;
  bool FPreviousShowQuality = true;
  bool FShowStatistic = true;
  bool FPreviousShowStatistic = true;
  // The data source's sampling as the strip last took it.
  TSampling FLoadedSampling;
  int64_t FSampleDocument = 0;
  int64_t FDefaultSampleDocument = 0;
  double FSampleRate = 0;
  double FDefaultSampleRate = 0;
};
