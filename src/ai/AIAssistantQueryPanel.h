// One run of a saved AI Action for its host: the run on a worker with the inputs the place hands
// over, its loading layout with Stop, its error layout with another configuration to choose and
// Retry, and the result kept until the panel goes. Each place derives its own panel, which
// supplies the inputs and lays the result out.
//
// Threads: the run and its cancel each take a worker; their answers come back queued to the main
// thread and find the panel only while its identity (NewAIQueryPanelID) lives, so a result that
// comes back for a panel that is gone is released and never shown.
#pragma once

#include "ai/AIAssistantQueryUserInfo.h"
#include "model/CMAIAssistantConfig.h"
#include "model/CMAIAssistantQuery.h"
#include "model/NotificationHandlers.h"

#include <QFrame>
#include <QSize>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QLabel;
class QPushButton;
class TAIAssistantComboBox;
class TAIAssistantQueryDesignForm;
class TAIAssistantQueryExpandCollapseButton;
class TCopyToClipboardButton;

enum TAIAssistantQueryState { aqsUnknown = 0, aqsError = 1, aqsLoading = 2, aqsQuery = 3, aqsResult = 4 };

// Before a run: stopNow set keeps it from starting.
using TAIAssistantQueryExecuteBeginEvent = std::function<void(TAIAssistantQueryUserInfo* userInfo, bool& stopNow)>;
// After a run: applyNow set on a success applies the answer and closes.
using TAIAssistantQueryExecuteEndEvent = std::function<void(bool success, const QString& error, bool& applyNow)>;

// Whether a run's worker has come back from the core library; shared by the run and its cancel.
class TAIQueryRunState {
public:
  void Finish();
  // True once finished; false when the bound passed first.
  bool WaitFinished(std::chrono::milliseconds bound);

private:
  std::mutex FLock;
  std::condition_variable FChanged;
  bool FFinished = false;
};

// The error text, the configuration to ask instead, Retry and Cancel.
class TAIAssistantQueryErrorPanel : public QFrame {
  Q_OBJECT
public:
  explicit TAIAssistantQueryErrorPanel(QWidget* parent);
  QLabel* imgError;
  QLabel* laError;
  TCopyToClipboardButton* btErrorCopy;
  QLabel* laErrorConfig;
  TAIAssistantComboBox* cbErrorConfig;
  QPushButton* btErrorRetry;
  QPushButton* btErrorCancel;
  // The configurations listed again.
  void SetupControls();
};

// "Asking AI..." with a turning indicator and Stop.
class TAIAssistantQueryLoadingPanel : public QFrame {
  Q_OBJECT
public:
  explicit TAIAssistantQueryLoadingPanel(QWidget* parent);
  QLabel* imgLoading;
  QLabel* laLoading;
  QPushButton* btLoadingStop;
  QTimer tiLoading;
  // The indicator's frame, 0 to 19.
  int Frame() const { return FTag % 20; }
  void Start();
  void Stop() { tiLoading.stop(); }

private:
  void Tick();
  int FTag = 0;
};

class TAIAssistantQueryPanel : public QFrame, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TAIAssistantQueryPanel)
public:
  explicit TAIAssistantQueryPanel(QWidget* parent = nullptr);
  ~TAIAssistantQueryPanel() override;

  TAIAssistantQueryExpandCollapseButton* btExpandCollapse;
  TAIAssistantQueryErrorPanel* plError;
  TAIAssistantQueryLoadingPanel* plLoading;

  virtual QSize GetDefaultSize();
  virtual QSize GetMaximumSize();
  virtual QSize GetMinimumSize();
  bool IsHistory() const { return FIsHistory; }
  void SetIsHistory(bool value);
  TAIAssistantQueryState State() const { return FState; }
  TCMAIAssistantQuery* Query() const { return FQuery; }
  void SetQuery(TCMAIAssistantQuery* query) { FQuery = query; }
  TAIAssistantQueryDesignForm* QueryDesign() const { return FQueryDesign; }
  void SetQueryDesign(TAIAssistantQueryDesignForm* form) { FQueryDesign = form; }
  TAIAssistantQueryDesignForm* QueryDesignHidden() const { return FQueryDesignHidden; }
  void SetQueryDesignHidden(TAIAssistantQueryDesignForm* form) { FQueryDesignHidden = form; }
  TDeverirHandle QueryExecutingHandle() const { return FQueryExecutingHandle; }
  TDeverirHandle QueryResultHandle() const { return FQueryResult ? FQueryResult->FCCHandle : 0; }
  TCMAIAssistantQueryResult* QueryResult() const { return FQueryResult.get(); }
  // The configuration the last run used, as it was then.
  const TCMAIAssistantConfig* QueryResultConfig() const { return FQueryResultConfig.get(); }
  QString QueryResultError() const { return FQueryResultError; }
  QString ProgressLoadingTitle() const { return FProgressLoadingTitle; }
  QString ProgressLoadingMessage() const { return FProgressLoadingMessage; }
  TAIAssistantQueryUserInfo* UserInfo() const { return FUserInfo.get(); }
  // Keeps a copy; nil drops it.
  void SetUserInfo(const TAIAssistantQueryUserInfo* value);
  uint32_t PanelID() const { return FPanelID; }

  TAIAssistantQueryExecuteBeginEvent OnExecuteBegin;
  TAIAssistantQueryExecuteEndEvent OnExecuteEnd;

  // Runs the action with the configuration of the user info; without one the error page asks
  // for a configuration (and says how to make one when there is none).
  void Execute();
  // Cancels a run under way; closes too when andClose.
  void Stop(bool andClose);
  void StopExecution() { Stop(false); }
  void ShowLoading() { SetState(aqsLoading); }
  // Watches for the run's failure; a place's panel then lays itself out and usually runs.
  virtual void PrepareShow();
  // Applies first when asked to; stops a run under way; Closed tells the host.
  void Close();
  // The design form's answer when there is one (it may ask to save).
  bool CloseQuery();
  virtual void SetDefaultFocus() {}
  void ApplyAndClose();
  void SaveQuery();
  void SaveQueryAs();
  // The screen's focus is in the panel.
  bool IsFocusWithin() const;

  void OnCSAIAssistantCenterExecuteQueryFailed(void* observer, const QString& notificationName, TDeverirHandle subject,
                                               void* ccUserInfo, void* uiUserInfo);

signals:
  void Applied();
  void Closed();
  void EditRequested();
  void StateChanged();
  void ProgressUpdated();

protected:
  void SetState(TAIAssistantQueryState value);
  virtual void IsHistoryChanged() {}
  // The base runs the indicator while loading; a place's panel then shows the state's layout.
  virtual void StateChangedEvent();
  virtual void UserInfoChanged() {}
  virtual void ShowErrorLayout();
  virtual void ShowLoadingLayout();
  TCMAIAssistantConfig* ObtainConfig();
  // The inputs of the run, by kind; the run releases them.
  virtual TAIQueryInputs ObtainInputs() { return {}; }
  virtual void ApplyIfClosingWithApply();
  void DoApply() { emit Applied(); }
  void DoEdit() { emit EditRequested(); }
  void SetProgress(const QString& title, const QString& message);
  bool event(QEvent* event) override;

  bool FCloseWithApply = false;

private:
  void ResultArrived(TDeverirHandle result, const QString& configUUID);
  void FailureArrived(const QString& error);
  void cbErrorConfigChange();
  void btErrorRetryClick();

  uint32_t FPanelID;
  bool FClosing = false;
  bool FIsHistory = false;
  TCMAIAssistantQuery* FQuery = nullptr;
  TAIAssistantQueryDesignForm* FQueryDesign = nullptr;
  TAIAssistantQueryDesignForm* FQueryDesignHidden = nullptr;
  TDeverirHandle FQueryExecutingHandle = 0;
  TDeverirHandle FObservedQuery = 0;
  std::shared_ptr<TAIQueryRunState> FRun;
  std::unique_ptr<TCMAIAssistantQueryResult> FQueryResult;
  std::unique_ptr<TCMAIAssistantConfig> FQueryResultConfig;
  QString FQueryResultError;
  TAIAssistantQueryState FState = aqsUnknown;
  bool FStopped = false;
  std::unique_ptr<TAIAssistantQueryUserInfo> FUserInfo;
  QString FProgressLoadingTitle, FProgressLoadingMessage;
};
