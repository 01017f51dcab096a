// The start page's two activity logs as the user meets them, against the tests' cloud service on
// loopback through the real client: a project's members and its activities page by page to the
// end, a new activity sliding in while the log shows, another project's never, a workspace's own
// activities in the general pane, a late page for a project no longer shown dropped, and a
// workspace opened from an entry's link drawing its charts. Pictures of both logs in both themes
// at 1x and 2x are kept under test-output/cloud, each text standing out from its background.
#include "CloudStartPageFixture.h"

#include "ObjectTypes.h"
#include "ccrecords.h"

#include "cloud/CloudManagerForm.h"
#include "cloud/CloudMembersForm.h"
#include "cloud/CloudMembersView.h"
#include "cloud/CloudPanel.h"
#include "cloud/CloudSignInFrame.h"
#include "cloud/DeverirSyncActivityLog.h"
#include "cloud/DeverirSyncActivityLogActivityFrame.h"
#include "cloud/DeverirSyncActivityLogMemberFrame.h"
#include "cloud/DeverirSyncActivityLogObjectFrame.h"
#include "model/CMChartsWorkspace.h"
#include "model/CMCloudObjectTypeRows.h"
#include "model/CONotificationCenter.h"
#include "model/CMProject.h"
#include "model/CMServer.h"
#include "core/MessageBoxes.h"
#include "core/SizeDateTexts.h"
#include "shell/ManageConnectionsForm.h"
#include "shell/StartupScreenFrame.h"
#include "shell/URIShareDialog.h"
#include "forms/URIDialog.h"
#include "shell/VexmoreMainForm.h"
#include "workspace/WorkspaceWindowActions.h"
#include "widgets/ChartsObjectInfoFrame.h"
#include "widgets/InfoPageControlFrame.h"

#include "ai/EngineAIQueries.h"
#include "cloud/EngineCloudAccounts.h"
#include "cloud/EngineCloudActivities.h"
#include "cloud/EngineCloudObjects.h"
#include "model/EngineChartsWorkspace.h"
#include "sql/EngineConnectionStore.h"
#include "sql/EngineServers.h"
#include "store/EngineObjectStore.h"

#include "support/CloudTestService.h"
#include "theme/TextHintMemo.h"
#include "theme/ThemePalette.h"
#include "support/ContrastShots.h"
#include "support/ImageChecks.h"
#include "support/ModalDialogs.h"
#include "support/ThemePictures.h"
#include "support/UserInput.h"

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QDateTime>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

const QString LogUserId = u"user@example.com"_s;
const QString LogPassword = u"correct horse battery"_s;
constexpr int LogActivityCount = 120;

QString SentenceText(const QString& html)
{
  QTextDocument document;
  document.setHtml(html);
  return document.toPlainText();
}

class CloudActivityLog : public TCloudStartPageFixture {
protected:
  void SetUp() override
  {
    TCloudStartPageFixture::SetUp();
    if (HasFatalFailure())
      return;
    Engine::SetCloudActivityPollMilliseconds(30);
    FUser = FService.AddAccount({LogUserId, LogPassword});
    FService.AddAccount({u"editor@example.com"_s, LogPassword, u"Eda"_s, u"Editor"_s});
    FService.AddAccount({u"viewer@example.com"_s, LogPassword, u"Vic"_s, u"Viewer"_s});
    FProject = FService.AddProject(LogUserId, u"Sales Team"_s);
    FService.AddMember(FProject, {FService.Account(u"viewer@example.com"_s).UserUuid, u"viewer@example.com"_s, 1});
    FService.AddMember(FProject, {FService.Account(u"editor@example.com"_s).UserUuid, u"editor@example.com"_s, 2});
    FOther = FService.AddProject(LogUserId, u"Elsewhere"_s);
    FWorkspace = FService.AddObject(FProject, {QString(), u"chartsWorkspace"_s, u"Regional Sales"_s, 1, CloudSample()});
    FService.SetActivityTemplates(
      u"en"_s, {QJsonObject{{u"templateId"_s, u"shared"_s}, {u"content"_s, u"[u] shared [w] with [m] as [r]"_s}},
                QJsonObject{{u"templateId"_s, u"edited"_s}, {u"content"_s, u"[u] edited [w]"_s}}});
    QList<QJsonObject> activities;
    for (int i = 0; i < LogActivityCount; ++i)
      activities.append(Shared(FNow - qint64(i + 1) * 60'000, i));
    FService.SetActivities(FProject, activities);
    UseCloudService();
  }
  void TearDown() override
  {
    TCloudStartPageFixture::TearDown();
    Engine::SetCloudActivityPollMilliseconds(15000);
  }

  QJsonObject UserTag(const QString& userId) const
  {
    const TCloudTestAccount account = FService.Account(userId);
    return {{u"type"_s, u"ui"_s},
            {u"name"_s, u"u"_s},
            {u"value"_s, account.UserUuid},
            {u"firstName"_s, account.FirstName},
            {u"lastName"_s, account.LastName},
            {u"userId"_s, account.UserId}};
  }
  QJsonObject WorkspaceTag() const
  {
    return {{u"type"_s, u"object"_s},
            {u"name"_s, u"w"_s},
            {u"value"_s, u"Regional Sales"_s},
            {u"action"_s, QJsonObject{{u"action_type"_s, 1}, {u"wi"_s, FWorkspace}}}};
  }
  // "<user> shared Regional Sales with Vic Viewer as Can Edit", number i told by the rights.
  QJsonObject Shared(qint64 time, int i) const
  {
    const QJsonObject viewer{{u"type"_s, u"text"_s}, {u"name"_s, u"m"_s}, {u"value"_s, u"Vic Viewer"_s}};
    return {{u"activityId"_s, QString::number(time)},
            {u"templateId"_s, u"shared"_s},
            {u"time"_s, time},
            {u"objectUuid"_s, FWorkspace},
            {u"tags"_s, QJsonArray{UserTag(i % 2 ? u"editor@example.com"_s : LogUserId), WorkspaceTag(), viewer,
                                   QJsonObject{{u"type"_s, u"rights"_s}, {u"name"_s, u"r"_s}, {u"value"_s, u""_s},
                                               {u"rights"_s, 1 + i % 3}}}}};
  }
  QJsonObject Edited(qint64 time, const QString& userId, const QString& objectUuid) const
  {
    return {{u"activityId"_s, QString::number(time)},
            {u"templateId"_s, u"edited"_s},
            {u"time"_s, time},
            {u"objectUuid"_s, objectUuid},
            {u"tags"_s, QJsonArray{UserTag(userId), WorkspaceTag()}}};
  }

  // Signs in through the cloud manager as the user does, then opens the start page's cloud view.
  // Renames the selected row through its menu's "Rename", typing the name into the row's editor.
  bool RenameSelectedRowInPlace(TStartupScreenFrame* page, const QString& name)
  {
    if (!page->RunPopupMenuItem(u"Rename"_s))
      return false;
    auto* view = qobject_cast<QAbstractItemView*>(page->VisibleListControl());
    QLineEdit* editor = nullptr;
    if (!view || !WaitUntil([&] {
          for (QLineEdit* child : view->viewport()->findChildren<QLineEdit*>())
            editor = child->isVisible() ? child : editor;
          return editor != nullptr;
        }))
      return false;
    editor->selectAll();
    editor->insert(name);
    QTest::keyClick(editor, Qt::Key_Return);
    return true;
  }
  // Opens the project's row and selects its workspace "Regional Sales" once the project lists it.
  bool SelectTheWorkspace(TStartupScreenFrame* page)
  {
    if (!WaitUntil([&] { return RowNamed(page, u"Sales Team"_s) >= 0; }))
      return false;
    ClickRow(page, RowNamed(page, u"Sales Team"_s), true);
    if (!WaitUntil([&] { return RowNamed(page, u"Regional Sales"_s) >= 0; }))
      return false;
    ClickRow(page, RowNamed(page, u"Regional Sales"_s));
    return true;
  }
  TStartupScreenFrame* SignInAndShowTheCloudView()
  {
    FWindow = OpenStartupWorkspaceForm();
    if (!FWindow)
      return nullptr;
    FWindow->resize(1200, 800);
    FWindow->show();
    QAction* open = FindWindowAction(FWindow, TWindowAction::acOpenCloudWorkspace);
    SignInInTheNextManager(LogUserId, LogPassword);
    open->trigger();
    open->trigger();
    TStartupScreenFrame* page = FWindow->StartPage();
    if (page)
      page->showListView();
    return page;
  }
  static QAbstractItemView* View(TStartupScreenFrame* page)
  {
    return qobject_cast<QAbstractItemView*>(page->VisibleListControl());
  }
  static int RowNamed(TStartupScreenFrame* page, const QString& name)
  {
    QAbstractItemView* view = View(page);
    for (int row = 0; view && view->model() && row < view->model()->rowCount(); ++row)
      if (view->model()->index(row, 0).data().toString() == name)
        return row;
    return -1;
  }
  static void ClickRow(TStartupScreenFrame* page, int row, bool twice = false)
  {
    QAbstractItemView* view = View(page);
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    if (twice)
      QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
  }
  static QStringList Sentences(TDeverirSyncActivityLogActivityFrame* list)
  {
    QStringList sentences;
    for (int row = 0; row < list->EntryCount(); ++row)
      sentences.append(SentenceText(list->Entry(row).Html));
    return sentences;
  }
  int Requests(const QString& pathEnd, const QString& bodyless = QString()) const
  {
    int count = 0;
    for (const TCloudTestRequest& request : FService.Requests())
      count += request.Path.endsWith(pathEnd) && (bodyless.isEmpty() || request.Path.contains(bodyless)) ? 1 : 0;
    return count;
  }
  // Selects the project in the cloud view and shows the pane's project tab.
  TDeverirSyncActivityLog* ShowProjectLog(TStartupScreenFrame* page)
  {
    if (!WaitUntil([&] { return RowNamed(page, u"Sales Team"_s) >= 0; }))
      return nullptr;
    ClickRow(page, RowNamed(page, u"Sales Team"_s));
    ClickMiddle(page->findChild<QToolButton*>(u"imInformationProject"_s));
    return page->ProjectActivityLog();
  }

  // The page, its project log and that log's list after signing in and showing the project's log;
  // all nil once a step failed (the failure is reported).
  struct TShownProjectLog {
    TStartupScreenFrame* Page = nullptr;
    TDeverirSyncActivityLog* Log = nullptr;
    TDeverirSyncActivityLogActivityFrame* List = nullptr;
  };
  TShownProjectLog OpenProjectLog()
  {
    TStartupScreenFrame* page = SignInAndShowTheCloudView();
    if (!page) {
      ADD_FAILURE() << "the start page did not show";
      return {};
    }
    TDeverirSyncActivityLog* log = ShowProjectLog(page);
    if (!log) {
      ADD_FAILURE() << "the project's log did not show";
      return {};
    }
    return {page, log, log->ProjectActivityFrame()};
  }

  // The labels the page shows, where it shows them: a label in a scrolled list only as far as the
  // list's viewport shows it.
  static QList<TContrastPlace> ShownLabelPlaces(const QWidget* page)
  {
    QList<TContrastPlace> places;
    for (const QLabel* label : page->findChildren<QLabel*>()) {
      if (!label->isVisibleTo(page) || !label->isEnabled() || label->text().trimmed().isEmpty())
        continue;
      QRect area = QRect(label->mapTo(page, QPoint(0, 0)), label->size()) & page->rect();
      for (const QWidget* up = label->parentWidget(); up && up != page; up = up->parentWidget())
        if (const auto* scroll = qobject_cast<const QScrollArea*>(up))
          area &= QRect(scroll->viewport()->mapTo(page, QPoint(0, 0)), scroll->viewport()->size());
      if (area.height() >= label->fontMetrics().height())
        places.append({"label \"" + label->text().toStdString() + '"', area});
    }
    return places;
  }

  // The links of the first entry's sentence are drawn in the palette's link colour, which stands
  // out from the entry's background.
  static void ExpectReadableLinks(const QImage& shot, TStartupScreenFrame* page, TDeverirSyncActivityLogActivityFrame* list)
  {
    ASSERT_TRUE(list->ShownEntry(0));
    const QLabel* sentence = list->ShownEntry(0)->Sentence();
    const QRect device = DeviceArea(shot, QRect(sentence->mapTo(page, QPoint(0, 0)), sentence->size()));
    const QColor link = sentence->palette().color(QPalette::Link);
    const QColor background = DominantColor(shot, device);
    EXPECT_GE(ContrastRatio(link, background), 4.5) << link.name().toStdString() << " on " << background.name().toStdString();
    int inked = 0;
    for (int y = device.top(); y <= device.bottom(); ++y)
      for (int x = device.left(); x <= device.right(); ++x) {
        const QColor pixel = shot.pixelColor(x, y);
        inked += std::abs(pixel.red() - link.red()) + std::abs(pixel.green() - link.green()) +
                     std::abs(pixel.blue() - link.blue()) < 40
                   ? 1
                   : 0;
      }
    EXPECT_GT(inked, 20);
  }

  // The list's title and the entries' times are drawn in the secondary grey.
  static void ExpectLogColours(const QImage& shot, TStartupScreenFrame* page,
                               TDeverirSyncActivityLogActivityFrame* list, bool dark)
  {
    const QColor secondary = ThemeQColor(TThemeColor::CloudSecondaryText, dark ? themeDark : themeWindows);
    // The log's name in its dark grey (light grey in the dark theme); the list's caption dimmer,
    // yet readable.
    const auto grey = [](int level) { return QColor(level, level, level); };
    for (TDeverirSyncActivityLog* log : {page->GeneralActivityLog(), page->ProjectActivityLog()})
      if (log->isVisibleTo(page))
        ExpectLabelInk(shot, page, log->TitleLabel(), dark ? grey(176) : grey(85));
    ExpectLabelInk(shot, page, list->Title(), dark ? grey(142) : grey(118));
    ASSERT_TRUE(list->ShownEntry(0));
    ExpectLabelInk(shot, page, list->ShownEntry(0)->ElapsedTime(), secondary);
    const TDeverirTheme theme = dark ? themeDark : themeWindows;
    const auto expectLine = [&](const QWidget* line, TThemeColor role) {
      SCOPED_TRACE(line->objectName().toStdString());
      ASSERT_TRUE(line->isVisibleTo(page));
      const QRect device = DeviceArea(shot, QRect(line->mapTo(page, QPoint(0, 0)), line->size()));
      EXPECT_EQ(shot.pixelColor(device.center()).name(), ThemeQColor(role, theme).name());
    };
    TDeverirSyncActivityLog* project = page->ProjectActivityLog();
    if (!project->isVisibleTo(page))
      return;
    // The project log's lines: under its title area, 4 pixels in from either side, and under
    // its members, across.
    const QWidget* title = project->findChild<QWidget*>(u"plTitle"_s);
    const QWidget* members = project->MemberFrame();
    const QWidget* titleLine = title->findChild<QWidget*>(u"plSeperatorTitle"_s);
    const QWidget* membersLine = members->findChild<QWidget*>(u"plSeperatorBottom"_s);
    ASSERT_TRUE(titleLine && membersLine);
    EXPECT_EQ(titleLine->geometry(), QRect(4, title->height() - 1, title->width() - 8, 1));
    EXPECT_EQ(membersLine->geometry(), QRect(0, members->height() - 1, members->width(), 1));
    expectLine(titleLine, TThemeColor::CloudLogSeparator);
    expectLine(membersLine, TThemeColor::CloudMemberSeparator);
  }

  void ShootAndCheck(TStartupScreenFrame* page, const QString& name, TDeverirSyncActivityLogActivityFrame* list)
  {
    const QString folder = TestOutputFolder(u"cloud"_s);
    TRunningThemeKept kept;
    for (const bool dark : {false, true}) {
      UseTheme(dark);
      QCoreApplication::processEvents();
      for (const qreal ratio : {1.0, 2.0}) {
        const QImage shot = GrabAtRatio(page, ratio);
        ASSERT_TRUE(
          shot.save(folder + u'/' + name + (dark ? u"-dark"_s : u"-light"_s) + (ratio > 1 ? u"@2x.png"_s : u".png"_s)));
        SCOPED_TRACE(name.toStdString() + (dark ? " dark " : " light ") + (ratio > 1 ? "2x" : "1x"));
        int sentences = 0;
        for (const TContrastPlace& place : ShownLabelPlaces(page)) {
          EXPECT_GE(PlaceContrast(shot, place), place.Minimum) << place.Name;
          sentences += place.Name.find("Regional Sales") != std::string::npos ? 1 : 0;
        }
        EXPECT_GT(sentences, 2);
        ExpectReadableLinks(shot, page, list);
        ExpectLogColours(shot, page, list, dark);
      }
    }
  }

  TCloudTestAccount FUser;
  QString FProject;
  QString FOther;
  QString FWorkspace;
  const qint64 FNow = QDateTime::currentMSecsSinceEpoch();
};

TEST_F(CloudActivityLog, TheProjectLogListsMembersAndPagesToTheEndThenNewActivitiesSlideIn)
{
  const auto [page, log, list] = OpenProjectLog();
  ASSERT_TRUE(list);
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 50; }))
    << list->EntryCount() << " entries, the log shows \"" << log->TitleLabel()->text().toStdString() << '"';
  EXPECT_EQ(log->TitleLabel()->text(), u"Sales Team"_s);
  EXPECT_EQ(log->SubtitleLabel()->text(), u"3 members"_s);
  EXPECT_EQ(list->Title()->text(), u"Project Activities"_s);
  EXPECT_EQ(Sentences(list).first(), u"Test User shared Regional Sales with Vic Viewer as Can View"_s);
  EXPECT_EQ(Sentences(list).at(1), u"Eda Editor shared Regional Sales with Vic Viewer as Can Edit"_s);
  ASSERT_TRUE(list->ShownEntry(0));
  EXPECT_EQ(list->ShownEntry(0)->ElapsedTime()->text(), u"1 minute ago"_s);
  EXPECT_EQ(list->Entry(0).ActionHints.at(1), u"Regional Sales\r\n\r\nBI Workspace"_s);
  // The owner, then the editor, then the viewer.
  ASSERT_TRUE(WaitUntil([&] { return log->MemberFrame()->Avatars().size() == 3; }));
  QStringList hints;
  for (QLabel* avatar : log->MemberFrame()->Avatars())
    hints.append(avatar->toolTip());
  EXPECT_EQ(hints, (QStringList{u"Test User (user@example.com)\r\nOwner"_s, u"Eda Editor (editor@example.com)\r\nCan Edit"_s,
                                u"Vic Viewer (viewer@example.com)\r\nCan View"_s}));

  // The add button opens the project's members dialog.
  bool membersOpened = false;
  OnModalDialog<TDeverirSyncManageProjectMembersForm>([&](TDeverirSyncManageProjectMembersForm& form) {
    membersOpened = form.windowTitle().contains(u"Sales Team"_s);
    // Closing leaves the add mode first.
    EXPECT_TRUE(QTest::qWaitFor([&] {
      form.reject();
      return !form.isVisible();
    }));
  });
  ClickMiddle(log->MemberFrame()->AddMemberButton());
  EXPECT_TRUE(membersOpened);

  // Load More clicked twice quickly asks once; the next page follows the last shown entry.
  FService.ClearRequests();
  ClickMiddle(list->LoadMoreButton());
  list->DoLoadMore();
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 100; })) << list->EntryCount();
  EXPECT_EQ(Requests(u"/activities"_s), 1);
  // Scrolling to the bottom pages on, to the end: no Load More any more.
  QScrollBar* bar = log->Content()->verticalScrollBar();
  ASSERT_TRUE(WaitUntil([&] { return bar->maximum() > 0; }));
  // The user keeps the bar at the bottom: a page laid out after the scroll moves the bottom down.
  ASSERT_TRUE(WaitUntil([&] {
    if (!list->IsLoadingMore())
      bar->setValue(bar->maximum());
    return list->EntryCount() == LogActivityCount && !list->IsLoadingMore();
  }))
    << list->EntryCount() << " value " << bar->value() << " max " << bar->maximum() << " loading "
    << list->IsLoadingMore();
  EXPECT_FALSE(list->LoadMoreButton()->isVisibleTo(list));

  // Another project's activity never shows; the project's own slides in at the top.
  FService.AddActivity(FOther, Edited(FNow, u"editor@example.com"_s, QString()), {u"chartsWorkspace"_s});
  FService.AddActivity(FProject, Edited(FNow + 1, u"editor@example.com"_s, FWorkspace), {u"chartsWorkspace"_s});
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == LogActivityCount + 1; }));
  EXPECT_EQ(Sentences(list).first(), u"Eda Editor edited Regional Sales"_s);
  EXPECT_EQ(Sentences(list).at(1), u"Test User shared Regional Sales with Vic Viewer as Can View"_s);
  EXPECT_EQ(list->ElapsedTimeText(0), u"Just now"_s);
  ASSERT_TRUE(WaitUntil([&] { return !list->IsSliding(0); }));
  // A member added on another device: the avatars follow.
  FService.AddMember(FProject, {FService.AddAccount({u"new@example.com"_s, LogPassword, u"Nia"_s, u"New"_s}).UserUuid,
                                u"new@example.com"_s, 3});
  FService.AddActivity(FProject, Edited(FNow + 2, u"new@example.com"_s, FWorkspace), {QString(), false, true});
  // The members and the newer entries are fetched side by side.
  ASSERT_TRUE(WaitUntil([&] { return log->MemberFrame()->Avatars().size() == 4; }));
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == LogActivityCount + 2; })) << list->EntryCount();
  EXPECT_EQ(Sentences(list).first(), u"Nia New edited Regional Sales"_s);
}

// The shown entries tell their times again at each tick of their 15-second timer, against the clock
// the log asks; between ticks they keep what they said.
// A member added through the log's add button, and one removed in Manage Members, show at once in
// the log's count and avatars and in the project's card picture, with no refresh and no news from
// the service.
TEST_F(CloudActivityLog, MembersAddedOrRemovedShowInTheCountAndTheListAtOnce)
{
  const auto [page, log, list] = OpenProjectLog();
  ASSERT_TRUE(list);
  ASSERT_TRUE(WaitUntil([&] { return log->MemberFrame()->Avatars().size() == 3; }));
  ASSERT_EQ(log->SubtitleLabel()->text(), u"3 members"_s);
  QStringList boxes;
  SetMessagePresenter([&boxes](const QString& message, int) { boxes.append(message); });
  const auto restore = qScopeGuard([] { SetMessagePresenter({}); });
  const auto project = [&] { return dynamic_cast<TCMProject*>(log->CMProject()); };

  OnModalDialog<TDeverirSyncManageProjectMembersForm>([&](TDeverirSyncManageProjectMembersForm& form) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.FEEMembersInfo->isVisible() && form.btApply->isEnabled(); }, 20000));
    QTest::keyClicks(form.FEEMembersInfo, u"new@example.com"_s);
    QTest::mouseClick(form.btApply, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.isEmpty(); }, 20000));
    form.reject();
  });
  ClickMiddle(log->MemberFrame()->AddMemberButton());
  EXPECT_EQ(boxes, QStringList{u"Added 1 member(s) to the project."_s});
  EXPECT_TRUE(WaitUntil([&] { return log->SubtitleLabel()->text() == u"4 members"_s; }))
    << log->SubtitleLabel()->text().toStdString();
  EXPECT_TRUE(WaitUntil([&] { return log->MemberFrame()->Avatars().size() == 4; }))
    << log->MemberFrame()->Avatars().size();

  // Manage Members from the project's menu: the new member marked for removal, then Apply.
  ClickRow(page, RowNamed(page, u"Sales Team"_s));
  OnModalDialog<TDeverirSyncManageProjectMembersForm>([&](TDeverirSyncManageProjectMembersForm& form) {
    TCloudMembersModel* members = form.Members();
    ASSERT_TRUE(QTest::qWaitFor([&] { return members->rowCount() == 4 && form.btAddMembers->isEnabled(); }, 20000));
    const QModelIndex last = members->index(3);
    ASSERT_EQ(last.data(TCloudMembersModel::UserIDRole).toString(), u"new@example.com"_s);
    form.MemberFormView->scrollTo(last);
    QTest::mouseClick(form.MemberFormView->viewport(), Qt::LeftButton, {},
                      form.Delegate()->RemoveRect(form.MemberFormView->visualRect(last)).center());
    QTest::mouseClick(form.btApply, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return members->rowCount() == 3 && form.btApply->isHidden(); }, 20000));
    form.reject();
  });
  ASSERT_TRUE(page->RunPopupMenuItem(u"Manage Members..."_s));
  EXPECT_TRUE(WaitUntil([&] { return log->SubtitleLabel()->text() == u"3 members"_s; }))
    << log->SubtitleLabel()->text().toStdString();
  EXPECT_TRUE(WaitUntil([&] { return log->MemberFrame()->Avatars().size() == 3; }));
  ASSERT_TRUE(project());
  EXPECT_EQ(project()->FCloudProjectMembersCount_Cache, 3);
}

TEST_F(CloudActivityLog, TheEntriesTimesAreToldAgainAtEachTickOfTheirTimer)
{
  const auto [page, log, list] = OpenProjectLog();
  ASSERT_TRUE(list);
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 50 && list->ShownEntry(0) && list->ShownEntry(1); }));
  QTimer* timer = list->ElapsedTimer();
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 15000);
  QDateTime now = QDateTime::fromMSecsSinceEpoch(FNow, Qt::UTC);
  log->SetClock([&now] { return now; });
  const auto shown = [&] {
    return QStringList{list->ShownEntry(0)->ElapsedTime()->text(), list->ShownEntry(1)->ElapsedTime()->text()};
  };
  const struct {
    qint64 Later; // ms after the entries' now
    QStringList Told;
  } ticks[] = {{0, {u"1 minute ago"_s, u"2 minutes ago"_s}},
               {60'000, {u"2 minutes ago"_s, u"3 minutes ago"_s}},
               {30 * 60'000, {u"31 minutes ago"_s, u"32 minutes ago"_s}}};
  for (const auto& tick : ticks) {
    SCOPED_TRACE(tick.Later);
    const QStringList before = shown();
    now = QDateTime::fromMSecsSinceEpoch(FNow + tick.Later, Qt::UTC);
    EXPECT_EQ(shown(), before) << "told again only at the tick";
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    EXPECT_EQ(shown(), tick.Told);
    EXPECT_EQ(list->ElapsedTimeText(0), tick.Told.first());
  }
}

// A member's avatar comes from the service only after the member list showed (the client had none
// cached); once it arrives, the member's avatar and that member's entry show it, with no reload.
TEST_F(CloudActivityLog, AnAvatarArrivingAfterTheListShowsOnTheMemberAndTheEntry)
{
  const QColor painted(200, 40, 40);
  QImage picture(48, 48, QImage::Format_RGB32);
  picture.fill(painted);
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
  TCloudTestAccount pia{u"pia@example.com"_s, LogPassword, u"Pia"_s, u"Painter"_s};
  pia.AvatarPng = png;
  pia = FService.AddAccount(pia);
  FService.AddMember(FProject, {pia.UserUuid, pia.UserId, 2});
  FService.AddActivity(FProject, Edited(FNow, pia.UserId, FWorkspace), {u"chartsWorkspace"_s});

  const auto [page, log, list] = OpenProjectLog();
  ASSERT_TRUE(list);
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 50 && list->ShownEntry(0); }));
  ASSERT_EQ(SentenceText(list->Entry(0).Html), u"Pia Painter edited Regional Sales"_s);
  const auto middle = [](const QLabel* avatar) {
    const QImage image = avatar->pixmap().toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
  };
  const auto isPainted = [&](const QColor& color) {
    return color.isValid() && std::abs(color.red() - painted.red()) + std::abs(color.green() - painted.green()) +
                                  std::abs(color.blue() - painted.blue()) < 30;
  };
  const auto piasAvatar = [&]() -> QLabel* {
    for (QLabel* avatar : log->MemberFrame()->Avatars())
      if (avatar->toolTip().contains(pia.UserId))
        return avatar;
    return nullptr;
  };
  ASSERT_TRUE(WaitUntil([&] { return piasAvatar() && isPainted(middle(piasAvatar())); }))
    << "the member's avatar stays " << middle(piasAvatar()).name().toStdString();
  EXPECT_TRUE(WaitUntil([&] { return list->ShownEntry(0) && isPainted(middle(list->ShownEntry(0)->Avatar())); }))
    << "the entry's avatar stays " << middle(list->ShownEntry(0)->Avatar()).name().toStdString();
  // The others have no avatar: they keep the default picture.
  ASSERT_TRUE(list->ShownEntry(1));
  EXPECT_FALSE(isPainted(middle(list->ShownEntry(1)->Avatar())));
}

// Told to show nothing, a log keeps what it shows; emptied, it says so and keeps the project it
// showed.
TEST_F(CloudActivityLog, ALogToldToShowNothingKeepsItsEntriesAndAnEmptiedOneKeepsItsProject)
{
  const auto [page, log, list] = OpenProjectLog();
  ASSERT_TRUE(list);
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 50; }));
  TCMProject* project = log->CMProject();
  ASSERT_TRUE(project);
  const QString title = log->TitleLabel()->text();
  const struct {
    const char* Told;
    std::function<void()> Tell;
  } nothings[] = {{"no project", [&] { log->SetProject(nullptr); }},
                  {"no object", [&] { log->SetObject(nullptr); }},
                  {"no objects", [&] { log->SetMultipleObject({}); }}};
  for (const auto& nothing : nothings) {
    SCOPED_TRACE(nothing.Told);
    nothing.Tell();
    EXPECT_TRUE(log->IsShowingProjectLog(project));
    EXPECT_EQ(log->TitleLabel()->text(), title);
    EXPECT_EQ(list->EntryCount(), 50);
    EXPECT_TRUE(list->isVisibleTo(log));
  }
  log->SetEmptyObject();
  EXPECT_TRUE(log->EmptyLabel()->isVisibleTo(log));
  EXPECT_EQ(log->EmptyLabel()->text(), u"No object information available."_s);
  EXPECT_FALSE(list->isVisibleTo(log));
  EXPECT_FALSE(log->IsShowingProjectLog(project));
  EXPECT_EQ(log->CMProject(), project);
}

// A workspace's own log fetches the avatars of the users its entries name, though none of them is a
// member of the project any more and no project log was shown to fetch its members' avatars.
TEST_F(CloudActivityLog, AnObjectsLogFetchesTheAvatarOfAFormerMember)
{
  const QColor painted(40, 160, 60);
  QImage picture(48, 48, QImage::Format_RGB32);
  picture.fill(painted);
  TCloudTestAccount former{u"former@example.com"_s, LogPassword, u"Fay"_s, u"Former"_s};
  QBuffer buffer(&former.AvatarPng);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
  FService.AddAccount(former);
  FService.AddActivity(FProject, Edited(FNow, former.UserId, FWorkspace), {u"chartsWorkspace"_s});

  TStartupScreenFrame* page = SignInAndShowTheCloudView();
  ASSERT_TRUE(page);
  ASSERT_TRUE(SelectTheWorkspace(page));
  ClickMiddle(page->findChild<QToolButton*>(u"imInformationGeneral"_s));
  TDeverirSyncActivityLogActivityFrame* list = page->GeneralActivityLog()->ObjectActivityFrame();
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() > 0 && list->ShownEntry(0); }));
  ASSERT_EQ(SentenceText(list->Entry(0).Html), u"Fay Former edited Regional Sales"_s);
  const auto middle = [&] {
    const QImage image = list->ShownEntry(0) ? list->ShownEntry(0)->Avatar()->pixmap().toImage() : QImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
  };
  const auto isPainted = [&](const QColor& color) {
    return color.isValid() && std::abs(color.red() - painted.red()) + std::abs(color.green() - painted.green()) +
                                  std::abs(color.blue() - painted.blue()) <
                                30;
  };
  EXPECT_TRUE(WaitUntil([&] { return isPainted(middle()); }))
    << "the entry's avatar stays " << middle().name().toStdString();
}

// A click on an entry's object link does what that kind of object allows: a connection of the
// project shows in the connection manager, selected; one no longer in the project, and the kinds
// this program does not open, say so; a snippet's link does nothing.
TEST_F(CloudActivityLog, EachKindOfObjectLinkOpensItOrSaysWhyNot)
{
  Engine::RegisterServerTypes();
  const TDeverirHandle scratch = Engine::CreateObject(Engine::TObjectType(ObjectTypeNumber::Project), 0);
  const TDeverirHandle draft = Engine::ConnectionFromJson(
    scratch, {{u"type"_s, Engine::ServerTypeOf(Engine::TServerKind(0))}, {u"name"_s, u"draft"_s}});
  const QByteArray content = QJsonDocument(Engine::ConnectionToJson(draft)).toJson();
  Engine::DestroyObject(scratch);
  const QString connection = FService.AddObject(FProject, {QString(), u"connection"_s, u"Team Warehouse"_s, 1, content});
  FService.SetActivityTemplates(u"en"_s, {QJsonObject{{u"templateId"_s, u"changed"_s}, {u"content"_s, u"[u] changed [o]"_s}}});
  struct TCase {
    const char* Kind;
    QJsonObject Action;
    QString Message; // empty: no message
    bool ShowsConnection = false;
  };
  const QString notOpened = u"; this program does not open them."_s;
  const QList<TCase> cases{
    {"connection", {{u"action_type"_s, 2}, {u"ci"_s, connection}}, QString(), true},
    {"connection gone", {{u"action_type"_s, 3}, {u"ci"_s, u"00000000-0000-0000-0000-000000000001"_s}},
     u"The connection is no longer in the project."_s},
    {"model", {{u"action_type"_s, 4}, {u"mi"_s, u"m-1"_s}}, u"Model workspaces open in the modeling program"_s + notOpened},
    {"pipeline", {{u"action_type"_s, 5}, {u"ci"_s, connection}, {u"sn"_s, u"sales"_s}, {u"pi"_s, u"p-1"_s}},
     u"Aggregation pipelines open in the database program"_s + notOpened},
    {"query",
     {{u"action_type"_s, 6}, {u"ci"_s, connection}, {u"dn"_s, u"main"_s}, {u"sn"_s, u"public"_s}, {u"qi"_s, u"q-1"_s}},
     u"Queries open in the database program"_s + notOpened},
    {"snippet", {{u"action_type"_s, 7}, {u"ni"_s, u"s-1"_s}},
     u"Snippets are used from the snippet list of the query and pipeline editors; this link does not open them."_s},
    {"table profile",
     {{u"action_type"_s, 8}, {u"ci"_s, connection}, {u"dn"_s, u"main"_s}, {u"sn"_s, u"public"_s}, {u"r1"_s, u"orders"_s}},
     u"Table profiles open in the database program"_s + notOpened},
  };
  QList<QJsonObject> activities;
  for (qsizetype i = 0; i < cases.size(); ++i) {
    const qint64 time = FNow - qint64(i + 1) * 60'000;
    const QJsonObject object{{u"type"_s, u"object"_s},
                             {u"name"_s, u"o"_s},
                             {u"value"_s, QString::fromLatin1(cases[i].Kind)},
                             {u"action"_s, cases[i].Action}};
    activities.append({{u"activityId"_s, QString::number(time)},
                       {u"templateId"_s, u"changed"_s},
                       {u"time"_s, time},
                       {u"tags"_s, QJsonArray{UserTag(LogUserId), object}}});
  }
  FService.SetActivities(FProject, activities);

  const auto [page, log, list] = OpenProjectLog();
  ASSERT_TRUE(list);
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == cases.size() && list->ShownEntry(int(cases.size()) - 1); }));
  QStringList messages;
  const TMessagePresenter kept = MessagePresenter();
  SetMessagePresenter([&](const QString& message, int) { messages.append(message); });
  for (qsizetype i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].Kind);
    TDeverirSyncActivityLogActivityPanel* entry = list->ShownEntry(int(i));
    ASSERT_TRUE(entry);
    ASSERT_EQ(SentenceText(entry->Sentence()->text()), u"Test User changed "_s + QString::fromLatin1(cases[i].Kind));
    QString shown;
    if (cases[i].ShowsConnection)
      OnModalDialog<TManageConnectionsForm>([&](TManageConnectionsForm& manager) {
        if (auto* server = dynamic_cast<TCMServer*>(ObtainCMBase(manager.SelectedServerHandle(), false)))
          shown = server->FCloudObjectUUID_Cache;
        manager.reject();
      });
    messages.clear();
    // The object is the sentence's second link. A refusal comes back from the jump's worker.
    emit entry->Sentence()->linkActivated(u"2"_s);
    if (!cases[i].Message.isEmpty())
      EXPECT_TRUE(WaitUntil([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, cases[i].Message.isEmpty() ? QStringList() : QStringList{cases[i].Message});
    if (cases[i].ShowsConnection)
      EXPECT_EQ(shown, connection);
  }
  SetMessagePresenter(kept);
}

// However long the log grows, only the entries in view have a panel: a few panels are filled
// again as the user scrolls, each showing the entry that lies in its place, one below the other.
TEST_F(CloudActivityLog, AScrolledLogGivesPanelsToTheEntriesInViewOnly)
{
  const auto [page, log, list] = OpenProjectLog();
  ASSERT_TRUE(list);
  QAbstractItemModelTester tester(list->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 50; }));
  QScrollBar* bar = log->Content()->verticalScrollBar();
  ASSERT_TRUE(WaitUntil([&] {
    if (!list->IsLoadingMore() && list->LoadMoreButton()->isVisibleTo(list))
      list->DoLoadMore();
    return list->EntryCount() == LogActivityCount && !list->IsLoadingMore();
  }));
  const QWidget* viewport = log->Content()->viewport();
  const auto expectPanelsOfTheRowsInView = [&](const char* where) {
    SCOPED_TRACE(where);
    QList<int> rows;
    for (int row = 0; row < list->EntryCount(); ++row)
      if (list->ShownEntry(row))
        rows.append(row);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_LT(list->findChildren<TDeverirSyncActivityLogActivityPanel*>().size(), 30);
    const QRect view(QPoint(0, 0), viewport->size());
    for (const int row : rows) {
      TDeverirSyncActivityLogActivityPanel* panel = list->ShownEntry(row);
      EXPECT_EQ(SentenceText(panel->Sentence()->text()), SentenceText(list->Entry(row).Html)) << row;
      EXPECT_TRUE(panel->isVisible());
      const QRect shown(panel->mapTo(viewport, QPoint(0, 0)), panel->size());
      EXPECT_TRUE(shown.intersects(view)) << row;
      if (row > rows.first()) {
        EXPECT_EQ(rows[rows.indexOf(row) - 1], row - 1) << "the rows in view are one run";
        EXPECT_EQ(panel->y(), list->ShownEntry(row - 1)->geometry().bottom() + 1) << row;
      }
    }
    // The rows just past the panels lie out of view.
    if (rows.first() > 0)
      EXPECT_LE(list->ShownEntry(rows.first())->mapTo(viewport, QPoint(0, 0)).y(), 0);
    if (rows.last() < list->EntryCount() - 1)
      EXPECT_GE(list->ShownEntry(rows.last())->mapTo(viewport, QPoint(0, list->ShownEntry(rows.last())->height())).y(),
                viewport->height());
  };
  bar->setValue(0);
  expectPanelsOfTheRowsInView("at the top");
  EXPECT_TRUE(list->ShownEntry(0));
  bar->setValue(bar->maximum() / 2);
  expectPanelsOfTheRowsInView("half way");
  EXPECT_FALSE(list->ShownEntry(0));
  // The content grows with the last page once its layout ran; the user drags the bar down again.
  ASSERT_TRUE(WaitUntil([&] {
    bar->setValue(bar->maximum());
    return list->ShownEntry(LogActivityCount - 1) != nullptr;
  }));
  expectPanelsOfTheRowsInView("at the bottom");
  // A link of a recycled panel does what its own entry's link does.
  FService.AddActivity(FProject, Edited(FNow + 1, u"editor@example.com"_s, FWorkspace), {u"chartsWorkspace"_s});
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == LogActivityCount + 1; }));
  bar->setValue(0);
  ASSERT_TRUE(list->ShownEntry(0));
  EXPECT_EQ(SentenceText(list->ShownEntry(0)->Sentence()->text()), u"Eda Editor edited Regional Sales"_s);
  EXPECT_EQ(list->ShownEntry(0)->Content().ActionJsons, list->Entry(0).ActionJsons);
  expectPanelsOfTheRowsInView("after a new entry");
}

// One notch of the wheel over an entry moves the log one line, down and up again; a finer wheel
// moves it a line once its steps add up to a notch.
TEST_F(CloudActivityLog, OneWheelNotchOverTheLogMovesItOneLine)
{
  const auto [page, log, list] = OpenProjectLog();
  ASSERT_TRUE(list);
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 50 && list->ShownEntry(1); }));
  QScrollBar* bar = log->Content()->verticalScrollBar();
  ASSERT_TRUE(WaitUntil([&] { return bar->maximum() > 10 * bar->singleStep(); }));
  bar->setValue(0);
  // The wheel over an entry's sentence, as the scroll area's viewport gets it from the sentence,
  // which takes no wheel (Qt hands on only the wheel of a real device).
  QWidget* viewport = log->Content()->viewport();
  QWidget* sentence = list->ShownEntry(1)->Sentence();
  const auto turn = [&](int delta) {
    const QPointF at = sentence->mapTo(viewport, QPointF(sentence->width() / 2.0, sentence->height() / 2.0));
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  };
  const int line = bar->singleStep();
  turn(-120);
  EXPECT_EQ(bar->value(), line);
  turn(-120);
  EXPECT_EQ(bar->value(), 2 * line);
  turn(120);
  EXPECT_EQ(bar->value(), line);
  turn(60);
  EXPECT_EQ(bar->value(), line) << "half a notch moves nothing yet";
  turn(60);
  EXPECT_EQ(bar->value(), 0);
}

// An activity whose texts run to a megabyte each, sent by the service and read by the client: the
// log shows it at the top of the first page while the window goes on answering the user; a user
// known only by its long UUID shows that UUID's first 8 characters (the whole in the link's tip),
// the object its whole name.
TEST_F(CloudActivityLog, AnActivityOfMegabyteTextsShowsWithTheUserCutAndTheWindowAnswering)
{
  const QString longUser = u"e1"_s + QString(1024 * 1024, u'a');
  const QString longName = QString(1024 * 1024, u'w');
  QJsonObject activity = Edited(FNow, LogUserId, FWorkspace);
  QJsonObject workspace = WorkspaceTag();
  workspace.insert(u"value"_s, longName);
  activity.insert(
    u"tags"_s, QJsonArray{QJsonObject{{u"type"_s, u"ui"_s}, {u"name"_s, u"u"_s}, {u"value"_s, longUser}}, workspace});
  FService.AddActivity(FProject, activity);
  const auto [page, log, list] = OpenProjectLog();
  ASSERT_TRUE(list);
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 50 && list->ShownEntry(0); })) << list->EntryCount();
  EXPECT_EQ(Sentences(list).first(), u"e1aaaaaa edited "_s + longName);
  EXPECT_EQ(list->Entry(0).ActionHints.first(), longUser);
  EXPECT_EQ(Sentences(list).at(1), u"Test User shared Regional Sales with Vic Viewer as Can View"_s);
  // The window still answers: the general tab shows at a click, and the project tab again.
  ClickMiddle(page->findChild<QToolButton*>(u"imInformationGeneral"_s));
  EXPECT_TRUE(page->GeneralActivityLog()->isVisible());
  ClickMiddle(page->findChild<QToolButton*>(u"imInformationProject"_s));
  EXPECT_TRUE(log->isVisible());
  EXPECT_TRUE(list->ShownEntry(0)->isVisible());
}

// The Load More row turns into the Loading row and back at the same height, so the list's
// layouts see no change while an older page is asked for (a row that shrank and grew again had
// the entries in view painted again at every page).
TEST_F(CloudActivityLog, TheLoadingRowKeepsTheLoadMoreRowsHeight)
{
  const auto [page, log, list] = OpenProjectLog();
  ASSERT_TRUE(list);
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 50 && list->LoadMoreButton()->isVisibleTo(list); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  const QWidget* row = list->LoadMoreButton()->parentWidget();
  const auto* loading = row->findChild<QLabel*>(u"plLoadMoreLoading"_s);
  ASSERT_TRUE(loading);
  const int height = row->height();
  list->DoLoadMore();
  ASSERT_TRUE(list->IsLoadingMore());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_TRUE(loading->isVisibleTo(list));
  EXPECT_FALSE(list->LoadMoreButton()->isVisibleTo(list));
  EXPECT_EQ(row->height(), height);
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 100 && !list->IsLoadingMore(); }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_TRUE(list->LoadMoreButton()->isVisibleTo(list));
  EXPECT_EQ(row->height(), height);
}

// A saved AI Action of the project goes up to the project's service when it is saved, and the
// service's entry for it slides into the project log the user looks at.
TEST_F(CloudActivityLog, AnAIActionSavedInTheProjectGoesUpAndShowsInItsLog)
{
  FService.SetActivityTemplates(
    u"en"_s, {QJsonObject{{u"templateId"_s, u"shared"_s}, {u"content"_s, u"[u] shared [w] with [m] as [r]"_s}},
              QJsonObject{{u"templateId"_s, u"uploaded"_s}, {u"content"_s, u"[u] saved [o]"_s}}});
  FService.AddUploadActivities(u"uploaded"_s);
  const auto [page, log, list] = OpenProjectLog();
  ASSERT_TRUE(list);
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 50; }));
  ASSERT_TRUE(log->CMProject());

  Engine::TAIQueryValues values;
  values.Name = u"Weekly <summary>"_s;
  values.Request = u"Sum up the week"_s;
  QString error;
  ASSERT_NE(Engine::AddAIQuery(CCDeverir->getContext(), log->CMProject()->CCHandle(), values, error), 0u)
    << error.toStdString();
  // At once, or with the watch's next poll when an upload of the account was under way.
  EXPECT_TRUE(WaitUntil([&] {
    bool uploaded = false;
    for (const TCloudTestObject& object : FService.Project(FProject).Objects)
      uploaded = uploaded || (object.Kind == u"aiAction"_s && object.Name == values.Name);
    return uploaded;
  }));
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 51; })) << list->EntryCount();
  EXPECT_EQ(Sentences(list).first(), u"Test User saved Weekly <summary>"_s) << "the name shown as text";
  EXPECT_EQ(Sentences(list).at(1), u"Test User shared Regional Sales with Vic Viewer as Can View"_s);
}

// A workspace renamed from the page goes up; the service's entry for it slides into the project
// log with the workspace's new name as a link, which opens it.
TEST_F(CloudActivityLog, AnEntryThatSlidesInAfterARenameLinksItsWorkspace)
{
  FService.SetActivityTemplates(
    u"en"_s, {QJsonObject{{u"templateId"_s, u"shared"_s}, {u"content"_s, u"[u] shared [w] with [m] as [r]"_s}},
              QJsonObject{{u"templateId"_s, u"uploaded"_s}, {u"content"_s, u"[u] updated [o]"_s}}});
  FService.AddUploadActivities(u"uploaded"_s);
  TStartupScreenFrame* page = SignInAndShowTheCloudView();
  ASSERT_TRUE(page);
  ASSERT_TRUE(SelectTheWorkspace(page));
  ClickMiddle(page->findChild<QToolButton*>(u"imInformationProject"_s));
  TDeverirSyncActivityLogActivityFrame* list = page->ProjectActivityLog()->ProjectActivityFrame();
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 50; })) << list->EntryCount();

  ASSERT_TRUE(RenameSelectedRowInPlace(page, u"North Sales"_s));

  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 51; })) << list->EntryCount();
  EXPECT_EQ(Sentences(list).first(), u"Test User updated North Sales"_s);
  const TActivityContent entry = list->Entry(0);
  ASSERT_EQ(entry.ActionJsons.size(), 2);
  EXPECT_TRUE(entry.ActionJsons.at(1).contains(FWorkspace)) << entry.ActionJsons.at(1).toStdString();
  EXPECT_TRUE(entry.ActionHints.at(1).endsWith(u"BI Workspace"_s)) << entry.ActionHints.at(1).toStdString();
  ASSERT_TRUE(WaitUntil([&] { return list->ShownEntry(0) != nullptr; }));
  list->ShownEntry(0)->ActivityLinkClicked(1);
  ASSERT_TRUE(WaitUntil([&] { return !FWindow->IsStartPageShown() && !FWindow->IsPreparingWorkspace(); }));
  EXPECT_TRUE(FWindow->windowTitle().startsWith(u"North Sales"_s)) << FWindow->windowTitle().toStdString();
}

TEST_F(CloudActivityLog, BothLogsFillForAWorkspaceWhoseLinkOpensItAndDraws)
{
  FService.AddActivity(FProject, Edited(FNow, u"editor@example.com"_s, FWorkspace));
  TStartupScreenFrame* page = SignInAndShowTheCloudView();
  ASSERT_TRUE(page);
  TDeverirSyncActivityLog* project = ShowProjectLog(page);
  ASSERT_TRUE(project);
  ASSERT_TRUE(WaitUntil([&] { return project->ProjectActivityFrame()->EntryCount() == 50; }));
  ASSERT_TRUE(SelectTheWorkspace(page));
  ClickMiddle(page->findChild<QToolButton*>(u"imInformationGeneral"_s));
  TDeverirSyncActivityLog* general = page->GeneralActivityLog();
  TDeverirSyncActivityLogActivityFrame* list = general->ObjectActivityFrame();
  // The workspace's own activities: only those naming it.
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 50; })) << list->EntryCount();
  EXPECT_TRUE(general->isVisible());
  EXPECT_EQ(list->Title()->text(), u"BI Workspace Activities"_s);
  EXPECT_EQ(Sentences(list).first(), u"Eda Editor edited Regional Sales"_s);
  // The project log keeps its project: the same entries, not fetched again.
  EXPECT_TRUE(project->IsShowingProjectLog(FProject));
  ShootAndCheck(page, u"start-page-object-activity"_s, list);
  ClickMiddle(page->findChild<QToolButton*>(u"imInformationProject"_s));
  ShootAndCheck(page, u"start-page-project-activity"_s, project->ProjectActivityFrame());

  // The entry's link to the workspace opens it; it draws its charts.
  ASSERT_TRUE(list->ShownEntry(0));
  list->ShownEntry(0)->ActivityLinkClicked(1);
  ASSERT_TRUE(WaitUntil([&] { return !FWindow->IsStartPageShown() && !FWindow->IsPreparingWorkspace(); }));
  EXPECT_TRUE(FWindow->windowTitle().startsWith(u"Regional Sales"_s)) << FWindow->windowTitle().toStdString();
  TChartsChartDesignForm* designer = OpenChart(ChartNamed(u"Amount by Region"_s));
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] {
    const auto scene = DiagramScene(DiagramOf(designer));
    return scene && !scene->Marks.empty();
  }));
}

// The general pane of a cloud workspace is the workspace's log: its title (picture, name, kind),
// where it lives (the cloud account and the project, each with its picture and kind), its
// properties, then its own activities.
TEST_F(CloudActivityLog, AWorkspacesDetailsTellWhereItLivesAndItsProperties)
{
  TStartupScreenFrame* page = SignInAndShowTheCloudView();
  ASSERT_TRUE(page);
  ASSERT_TRUE(SelectTheWorkspace(page));
  TDeverirSyncActivityLog* general = page->GeneralActivityLog();
  ASSERT_TRUE(general->isVisible());
  EXPECT_TRUE(general->TitleLabel()->isVisible());
  EXPECT_EQ(general->TitleLabel()->text(), u"Regional Sales"_s);
  EXPECT_EQ(general->SubtitleLabel()->text(), u"BI Workspace"_s);
  TDeverirSyncActivityLogObjectFrame* details = general->ObjectFrame();
  ASSERT_TRUE(details->isVisible());
  QStringList places;
  for (const QLabel* label : details->RevealLabels())
    if (label->isVisible())
      places.append(label->text());
  EXPECT_EQ(places, (QStringList{u"Deverir Cloud"_s, u"Sales Team"_s}));
  // Each place shows its kind's picture, the kind told on hover.
  QStringList kinds;
  for (const QLabel* label : details->findChildren<QLabel*>())
    if (label->isVisible() && !label->pixmap().isNull() && !label->toolTip().isEmpty() &&
        label->geometry().right() < details->RevealLabels().first()->x())
      kinds.append(QTextDocument(label->toolTip()).toPlainText());
  EXPECT_EQ(kinds, (QStringList{u"Deverir Cloud"_s, u"Project"_s}));
  EXPECT_EQ(details->Captions(),
            (QStringList{u"Created Date"_s, u"Modified Date"_s, u"Modified User"_s, u"File Size"_s}));
  // The time the list tells of the workspace's last change.
  QAbstractItemModel* rows = View(page)->model();
  QString modified;
  for (int column = 0; column < rows->columnCount(); ++column)
    if (rows->headerData(column, Qt::Horizontal).toString() == u"Modified Date"_s)
      modified = rows->index(RowNamed(page, u"Regional Sales"_s), column).data().toString().simplified();
  ASSERT_FALSE(modified.isEmpty());
  EXPECT_EQ(details->Values().value(1), modified) << details->Values().join(u", "_s).toStdString();
  // What the service told of it besides: when it was made, who changed it last, its size.
  const QString created =
    QDateTime::fromSecsSinceEpoch(1690000000).toLocalTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
  ASSERT_GT(CloudSample().size(), 0);
  EXPECT_EQ(details->Values().value(0), created);
  EXPECT_EQ(details->Values().value(2), LogUserId);
  EXPECT_EQ(details->Values().value(3), FormatByteSizeWithBytes(CloudSample().size()));
  // The workspace's own activities follow under the details.
  TDeverirSyncActivityLogActivityFrame* list = general->ObjectActivityFrame();
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 50; })) << list->EntryCount();
  EXPECT_GT(list->mapTo(general, QPoint(0, 0)).y(), details->mapTo(general, QPoint(0, details->height() - 1)).y());

  // An incompatible workspace's status line shows its icon in place of a caption, and its text.
  auto* workspace = dynamic_cast<TCMChartsWorkspace*>(general->CMObject());
  ASSERT_TRUE(workspace);
  workspace->FCompatibleState_Cache = JsonForwardCompatibleStatePartiallyIncompatible;
  workspace->FIncompatibleError_Cache = u"Made by a newer version"_s;
  general->RefreshObject();
  ASSERT_FALSE(details->Captions().isEmpty());
  EXPECT_EQ(details->Captions().first(), QString());
  EXPECT_FALSE(details->Captions().contains(u"229"_s));
  EXPECT_EQ(details->Values().value(0), u"Made by a newer version"_s);
}

// A service that tells only when a workspace last changed: its other details read as unknown, "--",
// never a size of 0 bytes or a date of its own.
TEST_F(CloudActivityLog, AWorkspaceWhoseServiceToldNoDetailsShowsThemAsUnknown)
{
  TCloudTestObject plain{QString(), u"chartsWorkspace"_s, u"Plain Numbers"_s, 1, CloudSample()};
  plain.TellsDetails = false;
  FService.AddObject(FProject, plain);
  TStartupScreenFrame* page = SignInAndShowTheCloudView();
  ASSERT_TRUE(page);
  ASSERT_TRUE(WaitUntil([&] { return RowNamed(page, u"Sales Team"_s) >= 0; }));
  ClickRow(page, RowNamed(page, u"Sales Team"_s), true);
  ASSERT_TRUE(WaitUntil([&] { return RowNamed(page, u"Plain Numbers"_s) >= 0; }));
  ClickRow(page, RowNamed(page, u"Plain Numbers"_s));
  TDeverirSyncActivityLogObjectFrame* details = page->GeneralActivityLog()->ObjectFrame();
  ASSERT_EQ(details->Captions(), (QStringList{u"Created Date"_s, u"Modified Date"_s, u"Modified User"_s, u"File Size"_s}));
  const QStringList values = details->Values();
  EXPECT_EQ(values.value(0), u"--"_s);
  EXPECT_EQ(values.value(1), QDateTime::fromSecsSinceEpoch(1700000000).toLocalTime().toString(u"yyyy-MM-dd hh:mm:ss"_s));
  EXPECT_EQ(values.value(2), u"--"_s);
  EXPECT_EQ(values.value(3), u"--"_s);
}

// Opened in its window, a cloud workspace's own pane tells what the service told of it, as the start
// page's details do: when it was made and last changed, who changed it last, and its size.
TEST_F(CloudActivityLog, AWorkspaceOpenInItsWindowShowsWhatTheServiceToldOfIt)
{
  TStartupScreenFrame* page = SignInAndShowTheCloudView();
  ASSERT_TRUE(page);
  ASSERT_TRUE(SelectTheWorkspace(page));
  ASSERT_TRUE(page->RunPopupMenuItem(u"Open Workspace"_s));
  ASSERT_TRUE(WaitUntil([&] { return !FWindow->IsStartPageShown() && !FWindow->IsPreparingWorkspace(); }));
  TChartsObjectInfoFrame* info = FWindow->ObjectInfoFrame();
  ASSERT_TRUE(info);
  const auto paneValue = [info](const QString& caption) {
    return info->Values().value(info->Captions().indexOf(caption));
  };
  const auto local = [](qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds).toLocalTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
  };
  ASSERT_TRUE(WaitUntil([&] { return FWindow->InfoPageControl()->SubtitleText() == u"BI Workspace"_s; }));
  EXPECT_EQ(paneValue(u"Created Date"_s), local(1690000000)) << info->Values().join(u'|').toStdString();
  EXPECT_EQ(paneValue(u"Modified Date"_s), local(1700000000));
  EXPECT_EQ(paneValue(u"Modified User"_s), LogUserId);
  EXPECT_EQ(paneValue(u"File Size"_s), FormatByteSizeWithBytes(CloudSample().size()));
}

// A new name that waits for its upload makes the workspace's copy here the one the details show:
// its size is that of the content the service gave, which a rename leaves as it was.
TEST_F(CloudActivityLog, AWorkspaceWhoseRenameWaitsShowsTheSizeOfItsCopyHere)
{
  // Every upload fails, also those the watch's polls retry.
  FService.FailCall(TCloudFault::ServerError, u"POST"_s, u"/projects/%1/objects/upload"_s.arg(FProject), 1'000'000);
  TStartupScreenFrame* page = SignInAndShowTheCloudView();
  ASSERT_TRUE(page);
  ASSERT_TRUE(SelectTheWorkspace(page));
  ASSERT_TRUE(RenameSelectedRowInPlace(page, u"North Sales"_s));
  // The row's menu offers the upload once the service refused to take the name.
  ASSERT_TRUE(WaitUntil([&] {
    const int row = RowNamed(page, u"North Sales"_s);
    if (row < 0)
      return false;
    ClickRow(page, row);
    return page->PopupMenuItems().value(0).first == u"Upload Pending Workspace"_s;
  })) << page->PopupMenuItems().value(0).first.toStdString();
  TDeverirSyncActivityLogObjectFrame* details = page->GeneralActivityLog()->ObjectFrame();
  ASSERT_TRUE(WaitUntil([&] { return details->Captions().contains(u"File Size"_s); }));
  EXPECT_EQ(details->Values().value(details->Captions().indexOf(u"File Size"_s)),
            FormatByteSizeWithBytes(CloudSample().size()))
    << details->Values().join(u'|').toStdString();
}

// A cloud workspace is shared by a URI that names its project and cloud: its menu's "Share..." and
// its log's Share link show it. Pasted into "Open with Deverir URI", the URI opens the workspace
// from the user's own account, and it draws its charts; one of a cloud that is not set up here
// says so and opens nothing.
TEST_F(CloudActivityLog, ACloudWorkspacesShareURIOpensIt)
{
  TStartupScreenFrame* page = SignInAndShowTheCloudView();
  ASSERT_TRUE(page);
  ASSERT_TRUE(SelectTheWorkspace(page));
  TDeverirSyncActivityLog* general = page->GeneralActivityLog();
  EXPECT_TRUE(general->ShareLink()->isVisibleTo(general));
  QString uri;
  OnModalDialog<TURIShareDialogForm>([&](TURIShareDialogForm& dialog) {
    uri = dialog.FURIMemo->toPlainText();
    EXPECT_EQ(dialog.laObjectName->text(), u"Regional Sales"_s);
    EXPECT_FALSE(dialog.imgObject->pixmap().isNull()) << "the workspace's picture";
    dialog.reject();
  });
  ASSERT_TRUE(page->RunPopupMenuItem(u"Share..."_s));
  EXPECT_EQ(uri, u"deverir://bi@workspace/%1/%2?cloud=public&name=Regional%20Sales"_s.arg(FProject, FWorkspace));

  QStringList messages;
  const TMessagePresenter kept = MessagePresenter();
  const auto restore = qScopeGuard([&] { SetMessagePresenter(kept); });
  SetMessagePresenter([&](const QString& message, int) { messages.append(message); });
  const auto openWithUri = [&](const QString& text) {
    OnModalDialog<TURIDialogForm>([&](TURIDialogForm& dialog) {
      dialog.meURI->setPlainText(text);
      dialog.btOK->click();
      ASSERT_TRUE(WaitUntil([&] { return !dialog.isVisible() || (!messages.isEmpty() && dialog.btOK->isEnabled()); }));
      // A refused URI leaves the dialog open for another.
      if (dialog.isVisible())
        dialog.reject();
    });
    FindWindowAction(FWindow, TWindowAction::acOpenURI)->trigger();
  };
  QString elsewhere = uri;
  elsewhere.replace(u"cloud=public"_s, u"cloud=https%3A%2F%2Fclouds.example.com%3A8443"_s);
  openWithUri(elsewhere);
  EXPECT_EQ(messages, QStringList{u"The BI workspace is in the cloud \"https://clouds.example.com:8443\", which is not "
                                  u"one of your cloud accounts. Add it in Manage Cloud and sign in to open the workspace."_s});
  EXPECT_TRUE(FWindow->IsStartPageShown());

  messages.clear();
  openWithUri(uri);
  ASSERT_TRUE(WaitUntil([&] { return !FWindow->IsStartPageShown() && !FWindow->IsPreparingWorkspace(); }));
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u" | "_s).toStdString();
  EXPECT_TRUE(FWindow->windowTitle().startsWith(u"Regional Sales"_s)) << FWindow->windowTitle().toStdString();
  TChartsChartDesignForm* designer = OpenChart(ChartNamed(u"Amount by Region"_s));
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] {
    const auto scene = DiagramScene(DiagramOf(designer));
    return scene && !scene->Marks.empty();
  }));
}

// A workspace link opens one added on another device after the sign-in's sync, which the lists
// here do not hold yet: it is read from the service, downloaded and drawn. One the service removed
// meanwhile, though still listed here, says so, opens nothing and leaves the lists.
TEST_F(CloudActivityLog, AWorkspaceLinkOpensOneAddedSinceTheSyncAndSaysSoOfOneRemoved)
{
  const QString removed =
    FService.AddObject(FProject, {QString(), u"chartsWorkspace"_s, u"Old Numbers"_s, 1, CloudSample()});
  const auto [page, log, list] = OpenProjectLog();
  ASSERT_TRUE(list);
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 50; }));
  // The sign-in's sync has listed the project's workspaces.
  const auto listed = [&](const QString& uuid) {
    for (const TDeverirHandle project : Engine::ReadChildren(Engine::CloudObjectOf(u"public"_s), Engine::CloudProp::Children))
      if (Engine::ReadText(project, Engine::ProjectProp::CloudProjectUUID) == FProject)
        for (const TDeverirHandle workspace : Engine::ReadChildren(project, Engine::ProjectProp::ChartsWorkspaces))
          if (Engine::ReadText(workspace, Engine::WorkspaceProp::CloudObjectUUID) == uuid)
            return true;
    return false;
  };
  ASSERT_TRUE(WaitUntil([&] { return listed(removed); }));

  const QString added = FService.AddObject(FProject, {QString(), u"chartsWorkspace"_s, u"Added Later"_s, 1, CloudSample()});
  FService.RemoveObject(FProject, removed);
  ASSERT_FALSE(listed(added));
  const auto linkTo = [&](const QString& uuid, const QString& name, qint64 time) {
    QJsonObject tag = WorkspaceTag();
    tag[u"value"_s] = name;
    tag[u"action"_s] = QJsonObject{{u"action_type"_s, 1}, {u"wi"_s, uuid}};
    return QJsonObject{{u"activityId"_s, QString::number(time)},
                       {u"templateId"_s, u"edited"_s},
                       {u"time"_s, time},
                       {u"objectUuid"_s, uuid},
                       {u"tags"_s, QJsonArray{UserTag(u"editor@example.com"_s), tag}}};
  };
  FService.AddActivity(FProject, linkTo(removed, u"Old Numbers"_s, FNow), {u"chartsWorkspace"_s});
  FService.AddActivity(FProject, linkTo(added, u"Added Later"_s, FNow + 1), {u"chartsWorkspace"_s});
  ASSERT_TRUE(WaitUntil([&] {
    return list->EntryCount() == 52 && list->ShownEntry(1) &&
           SentenceText(list->ShownEntry(1)->Sentence()->text()) == u"Eda Editor edited Old Numbers"_s;
  })) << list->EntryCount() << ' ' << Sentences(list).mid(0, 3).join(u" | "_s).toStdString();

  QStringList messages;
  const TMessagePresenter kept = MessagePresenter();
  SetMessagePresenter([&](const QString& message, int) { messages.append(message); });
  emit list->ShownEntry(1)->Sentence()->linkActivated(u"2"_s);
  EXPECT_TRUE(WaitUntil([&] { return !messages.isEmpty(); }));
  EXPECT_EQ(messages, QStringList{u"The BI workspace is no longer in the project."_s});
  EXPECT_TRUE(FWindow->IsStartPageShown());
  EXPECT_FALSE(listed(removed));

  messages.clear();
  ASSERT_EQ(SentenceText(list->ShownEntry(0)->Sentence()->text()), u"Eda Editor edited Added Later"_s);
  emit list->ShownEntry(0)->Sentence()->linkActivated(u"2"_s);
  ASSERT_TRUE(WaitUntil([&] { return !FWindow->IsStartPageShown() && !FWindow->IsPreparingWorkspace(); }));
  SetMessagePresenter(kept);
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u" | "_s).toStdString();
  EXPECT_TRUE(listed(added));
  EXPECT_TRUE(FWindow->windowTitle().startsWith(u"Added Later"_s)) << FWindow->windowTitle().toStdString();
  TChartsChartDesignForm* designer = OpenChart(ChartNamed(u"Amount by Region"_s));
  ASSERT_TRUE(designer);
  ASSERT_TRUE(WaitUntil([&] {
    const auto scene = DiagramScene(DiagramOf(designer));
    return scene && !scene->Marks.empty();
  }));
}

// Templates kept on disk from an earlier session stand in only until the cloud's own arrive: an
// activity of a template the kept ones lack still reads as its sentence.
TEST_F(CloudActivityLog, TemplatesKeptFromAnEarlierSessionGiveWayToTheCloudsOwn)
{
  const QString folder = Engine::CloudCacheFolder(u"public"_s);
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile kept(folder + u"/templates.json"_s);
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
  kept.write(R"([{"templateId":"renamed","content":"[u] renamed [w]"}])");
  kept.close();
  const auto [page, log, list] = OpenProjectLog();
  ASSERT_TRUE(list);
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 50; })) << list->EntryCount();
  EXPECT_EQ(Sentences(list).first(), u"Test User shared Regional Sales with Vic Viewer as Can View"_s);
}

TEST_F(CloudActivityLog, APageForAProjectNoLongerShownIsDroppedAndAFailedPageOffersARetry)
{
  const auto [page, log, list] = OpenProjectLog();
  ASSERT_TRUE(list);
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 50; }));

  // The next page meets a service error: the row offers to try again, which pages on.
  FService.FailCall(TCloudFault::ServerError, u"GET"_s, u"/projects/"_s + FProject + u"/activities"_s);
  ClickMiddle(list->LoadMoreButton());
  ASSERT_TRUE(WaitUntil([&] { return !list->IsLoadingMore(); }));
  EXPECT_EQ(list->EntryCount(), 50);
  EXPECT_EQ(list->LoadMoreButton()->text(), u"Retry"_s);
  EXPECT_TRUE(list->LoadMoreButton()->isVisibleTo(list));
  ClickMiddle(list->LoadMoreButton());
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 100; }));

  // A page asked for while the project showed, answered after the log moved to another project,
  // is dropped: the other project's list stays empty.
  FService.HoldCall(u"GET"_s, u"/projects/"_s + FProject + u"/activities"_s);
  FService.ClearRequests();
  ClickMiddle(list->LoadMoreButton());
  ASSERT_TRUE(WaitUntil([&] { return Requests(u"/activities"_s, FProject) == 1; }));
  ClickRow(page, RowNamed(page, u"Elsewhere"_s));
  ASSERT_TRUE(WaitUntil([&] { return log->IsShowingProjectLog(FOther) && Requests(u"/activities"_s, FOther) == 1; }));
  FService.ReleaseHeld();
  FThreads->WaitThreadsTerminate();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(log->TitleLabel()->text(), u"Elsewhere"_s);
  EXPECT_EQ(list->EntryCount(), 0) << Sentences(list).join(u'|').toStdString();
  EXPECT_FALSE(list->IsLoadingMore());
}

// A change the core library tells refreshes the logs it concerns and no other: the project log by
// the project's UUID, the workspace's log by its object UUID or, when the change names no object,
// by the kind flags of its project's objects; a change of another cloud account concerns none.
TEST_F(CloudActivityLog, AToldChangeRefreshesOnlyTheLogsItConcerns)
{
  TStartupScreenFrame* page = SignInAndShowTheCloudView();
  ASSERT_TRUE(page);
  TDeverirSyncActivityLog* project = ShowProjectLog(page);
  ASSERT_TRUE(project);
  ASSERT_TRUE(WaitUntil([&] { return project->ProjectActivityFrame()->EntryCount() == 50; }));
  ASSERT_TRUE(SelectTheWorkspace(page));
  ClickMiddle(page->findChild<QToolButton*>(u"imInformationGeneral"_s));
  TDeverirSyncActivityLog* general = page->GeneralActivityLog();
  ASSERT_TRUE(WaitUntil([&] { return general->ObjectActivityFrame()->EntryCount() == 50; }));
  ASSERT_TRUE(project->IsShowingProjectLog(FProject));
  const TDeverirHandle cloud = Engine::CloudObjectOf(u"public"_s);
  const QString objectLog = u"/objects/%1/activities"_s.arg(FWorkspace);
  const QString projectLog = u"/projects/%1/activities"_s.arg(FProject);
  const auto settle = [&] {
    QCoreApplication::sendPostedEvents();
    FThreads->WaitThreadsTerminate();
    QCoreApplication::sendPostedEvents();
  };

  enum TFlag { fNone, fWorkspace, fConnection };
  const struct {
    const char* Name;
    QString Project;
    QString Object;
    TFlag Flag;
    bool OtherCloud;
    bool ProjectLogFetches;
    bool ObjectLogFetches;
  } cases[] = {
    {"the workspace by its UUID", FProject, FWorkspace, fWorkspace, false, true, true},
    {"another object of the project", FProject, u"another-object"_s, fWorkspace, false, true, false},
    {"the workspace's UUID in another project", FOther, FWorkspace, fWorkspace, false, false, false},
    {"the project's workspaces", FProject, QString(), fWorkspace, false, true, true},
    {"the project's connections", FProject, QString(), fConnection, false, true, false},
    {"the project with no kind", FProject, QString(), fNone, false, true, false},
    {"another project's workspaces", FOther, QString(), fWorkspace, false, false, false},
    {"another cloud account", FProject, FWorkspace, fWorkspace, true, false, false},
  };
  const TDeverirHandle otherCloud =
    CCDeverir->deverirSyncDefineCloudInstance(u"other-instance"_s, FService.Address(), true);
  ASSERT_NE(otherCloud, 0u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    settle();
    FService.ClearRequests();
    const QByteArray projectUuid = c.Project.toUtf8();
    const QByteArray objectUuid = c.Object.toUtf8();
    STCloudActivityLogChangedInfo info{};
    info.projectUUID = projectUuid.constData();
    info.objectUUID = objectUuid.constData();
    info.affectedChartsWorkspace = c.Flag == fWorkspace;
    info.affectedServer = c.Flag == fConnection;
    CONotificationCenter->postNotification(u"DeverirCloudActivityLogChanged"_s, c.OtherCloud ? otherCloud : cloud,
                                           &info);
    settle();
    EXPECT_EQ(Requests(u"/activities"_s, projectLog) > 0, c.ProjectLogFetches);
    EXPECT_EQ(Requests(objectLog) > 0, c.ObjectLogFetches);
  }
  CCDeverir->deverirSyncRemovePrivateCloud(otherCloud);
}

// An object's log that asked for newer entries and moved on to another object before the answer
// came drops the late answer.
TEST_F(CloudActivityLog, ALateAnswerForAnObjectNoLongerShownIsDropped)
{
  FService.AddActivity(FProject, Edited(FNow, u"editor@example.com"_s, FWorkspace));
  const QString archive =
    FService.AddObject(FProject, {QString(), u"chartsWorkspace"_s, u"Archive"_s, 1, CloudSample()});
  TStartupScreenFrame* page = SignInAndShowTheCloudView();
  ASSERT_TRUE(page);
  TDeverirSyncActivityLog* project = ShowProjectLog(page);
  ASSERT_TRUE(project);
  ClickRow(page, RowNamed(page, u"Sales Team"_s), true);
  ASSERT_TRUE(WaitUntil([&] { return RowNamed(page, u"Regional Sales"_s) >= 0 && RowNamed(page, u"Archive"_s) >= 0; }));
  ClickRow(page, RowNamed(page, u"Regional Sales"_s));
  ClickMiddle(page->findChild<QToolButton*>(u"imInformationGeneral"_s));
  TDeverirSyncActivityLog* general = page->GeneralActivityLog();
  TDeverirSyncActivityLogActivityFrame* list = general->ObjectActivityFrame();
  ASSERT_TRUE(WaitUntil([&] { return list->EntryCount() == 50; }));

  // Newer entries are asked for; the answer waits while the user picks the other workspace.
  const QString objectLog = u"/projects/%1/objects/%2/activities"_s.arg(FProject, FWorkspace);
  FService.HoldCall(u"GET"_s, objectLog);
  FService.ClearRequests();
  FService.AddActivity(FProject, Edited(FNow + 1, u"editor@example.com"_s, FWorkspace), {u"chartsWorkspace"_s});
  ASSERT_TRUE(WaitUntil([&] { return FService.HeldRequests() == 1; }));
  ClickRow(page, RowNamed(page, u"Archive"_s));
  ASSERT_TRUE(WaitUntil([&] { return Requests(u"/objects/%1/activities"_s.arg(archive)) > 0; }));
  FService.ReleaseHeld();
  FThreads->WaitThreadsTerminate();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(list->EntryCount(), 0) << Sentences(list).join(u'|').toStdString();
}

} // namespace

