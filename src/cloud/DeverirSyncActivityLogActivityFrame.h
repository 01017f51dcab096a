// One list of cloud activities in the activity log: a title, the entries (the acting user's
// avatar, a sentence made from the cloud's template for the activity, its time relative to now)
// and a Load More row. An entry's sentence is rich text built here: every text from the service
// is escaped before it enters it, and its links do only what the entry's action allows.
#pragma once

#include "engine/CCDeverirCloud.h"

#include <QDateTime>
#include <QFrame>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTimer>

class QLabel;
class QPushButton;
class QVBoxLayout;
class TDeverirSyncActivityLog;

enum class TActivityTime { atNew, atCurrent, atOld };

// What an activity object and its template make: the sentence as rich text, one action (JSON text,
// empty for a user) and one hint per link in link order, the acting user's avatar and hint, the
// time (invalid when the activity has none).
struct TActivityContent {
  QString Html;
  QStringList ActionJsons;
  QStringList ActionHints;
  QString AvatarPath;
  QString AvatarHint;
  QDateTime Timestamp;
};
TActivityContent FillActivityTemplate(const QJsonObject& activity, const QString& templateContent);
// A member's value as text: a number gives its decimal text, anything else but text is empty.
QString ReadJsonString(const QJsonObject& object, const QString& name);
QString ProjectRightsText(int rights);

class TDeverirSyncActivityLogActivityPanel : public QFrame {
  Q_OBJECT
public:
  explicit TDeverirSyncActivityLogActivityPanel(TDeverirSyncActivityLog* log, QWidget* parent);

  void LoadJson(const QJsonObject& activity, const QString& templateContent);
  void RefreshElapsedTime();
  void ReloadAvatar();
  void AnimatedShow();
  bool IsSliding() const { return FAnimationTimer.isActive(); }

  QLabel* Sentence() const { return FActivity; }
  QLabel* ElapsedTime() const { return FElapsedTime; }
  QLabel* Avatar() const { return FAvatar; }
  const QStringList& ActionJsons() const { return FContent.ActionJsons; }
  const QStringList& ActionHints() const { return FContent.ActionHints; }
  const QString& AvatarPath() const { return FContent.AvatarPath; }
  // What a click on link k (from 0) does.
  void ActivityLinkClicked(int link);

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowSentence();
  void ArrangeControls();
  void AnimationTimerTimer();

  TDeverirSyncActivityLog* FActivityLogMain;
  QLabel* FAvatar;
  QLabel* FActivity;
  QLabel* FElapsedTime;
  TActivityContent FContent;
  QTimer FAnimationTimer;
  int FAnimationDisplacement = 0;
};

class TDeverirSyncActivityLogActivityFrame : public QFrame {
  Q_OBJECT
public:
  explicit TDeverirSyncActivityLogActivityFrame(TDeverirSyncActivityLog* log, QWidget* parent);
  ~TDeverirSyncActivityLogActivityFrame() override;

  void LoadJson(const QString& json, const QList<STCloudActivityTemplate>& templates, TActivityTime time);
  // An older page arrived; empty text and no templates: it failed, and the row offers to try again.
  void LoadMoreDone(const QString& json, const QList<STCloudActivityTemplate>& templates, bool noMore);
  void DoLoadMore();
  void EnableLoadMore();
  void DisableLoadMore();
  void Clear();
  void RefreshTitle();
  void ReloadAvatar();
  // Ends a loading state that no request answers (not signed in any more, nothing shown).
  void CancelLoading();

  int64_t FirstTimeStamp() const { return FFirstTimeStamp; }
  int64_t LastTimeStamp() const { return FLastTimeStamp; }
  bool IsLoadingMore() const { return FLoadMoreLoading; }
  const QList<TDeverirSyncActivityLogActivityPanel*>& Entries() const { return FActivityPanels; }
  QPushButton* LoadMoreButton() const { return plLoadMoreButton; }
  QLabel* LoadingLabel() const { return plLoadMoreLoading; }
  QLabel* Title() const { return laTitle; }

private:
  void AddEntry(const QJsonObject& activity, const QString& content, TActivityTime time, qsizetype& newAt);
  void ElapsedTimerTimer();
  void LoadingTimerTimer();

  TDeverirSyncActivityLog* FActivityLogMain;
  QLabel* laTitle;
  QWidget* plContent;
  QVBoxLayout* FContentLayout;
  QWidget* plLoadMore;
  QPushButton* plLoadMoreButton;
  QLabel* plLoadMoreLoading;
  int64_t FFirstTimeStamp = -1;
  int64_t FLastTimeStamp = -1;
  QList<TDeverirSyncActivityLogActivityPanel*> FActivityPanels;
  QTimer FElapsedTimer;
  QTimer FLoadingTimer;
  int FLoadingIndex = 0;
  bool FLoadMoreLoading = false;
};
