// One list of cloud activities in the activity log: a title, the entries (the acting user's
// avatar, a sentence made from the cloud's template for the activity, its time relative to now)
// and a Load More row. The entries are the rows of a model; only those in view have a panel,
// taken from a few that are filled again as the list scrolls, so that a long list costs its
// texts, not its controls. An entry's sentence is rich text built here: every text from the service
// is escaped before it enters it, and its links do only what the entry's action allows.
#pragma once

#include "engine/CCDeverirCloud.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QFrame>
#include <QHash>
#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTimer>

class QLabel;
class QPushButton;
class QScrollArea;
class TDeverirSyncActivityLog;

enum class TActivityTime { atNew, atCurrent, atOld };

// What an activity object and its template make: the sentence as rich text, one action (JSON text,
// empty for a user) and one hint per link in link order, the acting user's avatar and hint, the
// time (invalid when the activity has none).
struct TActivityContent {
  QString Html;
  // The sentence as the user reads it; the list keeps only its length and line breaks, which guess
  // the height of a row not laid out yet.
  QString Text;
  qsizetype TextSize = 0;
  qsizetype TextBreaks = 0;
  QStringList ActionJsons;
  QStringList ActionHints;
  QString AvatarPath;
  // The acting user, whose avatar may arrive after the entry was read.
  QString AvatarUserUUID;
  QString AvatarHint;
  QDateTime Timestamp;
  // The activity's time in milliseconds since 1970 (-1 when it told none).
  int64_t Stamp = -1;
};
TActivityContent FillActivityTemplate(const QJsonObject& activity, const QString& templateContent);
// A template cut at its placeholders, so that the entries of one template share the cutting: the
// texts around the placeholders (one more than the names), as they are and escaped.
struct TActivityTemplate {
  QStringList Texts;
  QStringList Htmls;
  QStringList Names;
};
TActivityTemplate SplitActivityTemplate(const QString& templateContent);
TActivityContent FillActivityTemplate(const QJsonObject& activity, const TActivityTemplate& parts);
// A member's value as text: a number gives its decimal text, anything else but text is empty.
QString ReadJsonString(const QJsonObject& object, const QString& name);
// "Can View", "Can Edit" or "Can Manage & Edit" for the rights 1 to 3; empty for any other number.
QString ProjectRightsText(int rights);

// A page of activities read and filled, which may be done on any thread: its entries, newest
// first, and the stamps its activities tell.
struct TActivityPage {
  // False when the text was no array of activities or no template was given.
  bool Read = false;
  QList<TActivityContent> Entries;
  bool HasActivities = false;
  // The newest and oldest stamps of the last activity, and the newest of all (-1 for none).
  int64_t LastNewest = -1;
  int64_t LastOldest = -1;
  int64_t MostNewest = -1;
};
TActivityPage ReadActivityPage(const QString& json, const QList<STCloudActivityTemplate>& templates);
TActivityPage ReadActivityPage(const QJsonArray& activities, const QList<STCloudActivityTemplate>& templates);

// The activities of one list, newest first: a row per entry that LoadJson kept. Rows go in at the
// top (newer entries), at the bottom (older pages) or replace all (a first page).
class TActivityListModel : public QAbstractListModel {
  Q_OBJECT
public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // The sentence as rich text, and the acting user's hint as tool tip.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  const TActivityContent& Entry(int row) const { return FEntries.at(row); }
  void Replace(const QList<TActivityContent>& entries);
  void Prepend(const QList<TActivityContent>& entries);
  void Append(const QList<TActivityContent>& entries);

private:
  QList<TActivityContent> Shared(QList<TActivityContent> entries);

  QList<TActivityContent> FEntries;
  QSet<QString> FTexts;
  QSet<QStringList> FLists;
};

// One entry as the list shows it: the panels are few, each showing the row that lies in its place
// while the list is scrolled.
class TDeverirSyncActivityLogActivityPanel : public QFrame {
  Q_OBJECT
public:
  explicit TDeverirSyncActivityLogActivityPanel(TDeverirSyncActivityLog* log, QWidget* parent);

  void LoadContent(const TActivityContent& content);
  void RefreshElapsedTime();
  void ReloadAvatar();
  // How far left of its place the entry is drawn while it slides in (0 at rest).
  void SetDisplacement(int displacement);
  // How wide the sentence of an entry of that width is, and the sentence's font in bold: a
  // sentence that fits one line in bold fits it for certain.
  int SentenceWidth(int entryWidth) const;
  QFont BoldSentenceFont() const;

  QLabel* Sentence() const { return FActivity; }
  QLabel* ElapsedTime() const { return FElapsedTime; }
  QLabel* Avatar() const { return FAvatar; }
  const TActivityContent& Content() const { return FContent; }
  // What a click on link k (from 0) does.
  void ActivityLinkClicked(int link);

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ShowSentence();
  void ArrangeControls();

  TDeverirSyncActivityLog* FActivityLogMain;
  QLabel* FAvatar;
  QLabel* FActivity;
  QLabel* FElapsedTime;
  TActivityContent FContent;
  int FAnimationDisplacement = 0;
};

// The time of an activity relative to now ("Just now", "5 minutes ago", "Today 9:05", a date);
// empty for an activity without a time.
QString ActivityElapsedText(const QDateTime& timestamp, const QDateTime& now);

class TDeverirSyncActivityLogActivityFrame : public QFrame {
  Q_OBJECT
public:
  explicit TDeverirSyncActivityLogActivityFrame(TDeverirSyncActivityLog* log, QWidget* parent);
  ~TDeverirSyncActivityLogActivityFrame() override;

  void LoadJson(const QString& json, const QList<STCloudActivityTemplate>& templates, TActivityTime time);
  void LoadPage(const TActivityPage& page, TActivityTime time);
  // An older page arrived; a page not read: it failed, and the row offers to try again.
  void LoadMoreDone(const TActivityPage& page, bool noMore);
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
  TActivityListModel* Model() const { return FModel; }
  int EntryCount() const { return FModel->rowCount(); }
  const TActivityContent& Entry(int row) const { return FModel->Entry(row); }
  QString ElapsedTimeText(int row) const;
  // Tells the shown entries' times again while entries show, every 15 seconds.
  QTimer* ElapsedTimer() { return &FElapsedTimer; }
  bool IsSliding(int row) const { return FSliding.contains(row); }
  // The panel showing the row; nil while the row lies out of view.
  TDeverirSyncActivityLogActivityPanel* ShownEntry(int row) const { return FShown.value(row); }
  QPushButton* LoadMoreButton() const { return plLoadMoreButton; }
  QLabel* LoadingLabel() const { return plLoadMoreLoading; }
  QLabel* Title() const { return laTitle; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void RowsInserted(int first, int last);
  void ModelReset();
  void PlaceShownEntries();
  void ReleaseShownEntries();
  TDeverirSyncActivityLogActivityPanel* PanelFor(int row, int width);
  QRect ShownBand();
  int OneLineHeight(int width);
  int EstimatedHeight(int row, int width);
  void ElapsedTimerTimer();
  void LoadingTimerTimer();
  void SlideTimerTimer();

  TDeverirSyncActivityLog* FActivityLogMain;
  TActivityListModel* FModel;
  QLabel* laTitle;
  QWidget* plContent;
  QWidget* plLoadMore;
  QPushButton* plLoadMoreButton;
  QLabel* plLoadMoreLoading;
  int64_t FFirstTimeStamp = -1;
  int64_t FLastTimeStamp = -1;
  // Each row's height at the list's width (-1 until it is guessed; guessed until its panel showed
  // it), and the top of each row (one more: the bottom of the last).
  QList<int> FHeights;
  QList<int> FTops;
  int FOneLineHeight = 0;
  // How many characters of the bold font's average width one line of sentence holds (0 until
  // known at the list's width), and its line spacing.
  int FCharactersPerLine = 0;
  int FLineSpacing = 0;
  // Lays out the one-line entry, to learn its height; never shown.
  TDeverirSyncActivityLogActivityPanel* FMeasure = nullptr;
  int FLaidOutWidth = -1;
  QHash<int, TDeverirSyncActivityLogActivityPanel*> FShown;
  QList<TDeverirSyncActivityLogActivityPanel*> FSpare;
  // The rows sliding in, each with how far left of its place it is drawn.
  QHash<int, int> FSliding;
  QPointer<QScrollArea> FScrollArea;
  bool FPlacing = false;
  QTimer FElapsedTimer;
  QTimer FLoadingTimer;
  QTimer FSlideTimer;
  int FLoadingIndex = 0;
  bool FLoadMoreLoading = false;
};
