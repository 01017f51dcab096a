// The core library's UI responses in the workspace window: the icon and the presentation of each
// response type, a chart whose data cannot be read showing the engine's error in its designer's
// bar until a Retry reads it, and the dialogs of questions.
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "chart/ChartsChartDesign.h"
#include "datasource/ChartsDataSourceChangeLinkedFilePath.h"
#include "theme/NotificationBar.h"
#include "theme/ThemedButton.h"
#include "theme/ProgramTabStrip.h"
#include "dataeditor/DataEditFrame.h"
#include "datasource/ChartsDataSourceDesign.h"
#include "engine/VFView.h"
#include "forms/OverlayDialogPanel.h"
#include "theme/ColorButton.h"
#include "widgets/UIResponseErrorBar.h"
#include "workspace/ChartsDashboardDesign.h"
#include "workspace/ChartsDashboardPresent.h"
#include "workspace/ChartsWorkspacePrinting.h"
#include "workspace/ChartsDesignTabForm.h"
#include "workspace/CustomWDialogForm.h"

#include "services/EngineChartsFormService.h"
#include "services/EngineChartsUIResponses.h"
#include "model/EngineChartsWorkspace.h"
#include "store/EngineObjectStore.h"
#include "WorkspaceWindowFixture.h"
#include "support/ContrastShots.h"
#include "support/ModalDialogs.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using TPresentation = TChartsWorkspaceUIResponses::TPresentation;

TEST(ChartsWorkspaceUIResponseKinds, EachResponseTypeHasItsIconAndItsPresentation)
{
  struct TCase {
    int32_t Type;
    int Icon;
    TPresentation Presentation;
  };
  const TCase cases[] = {
    {0, StockIconInformation, TPresentation::Modeless}, {1, StockIconInformation, TPresentation::Overlay},
    {2, StockIconInformation, TPresentation::Modeless}, {3, StockIconQuestion, TPresentation::Modal},
    {4, StockIconInformation, TPresentation::Modeless}, {5, StockIconInformation, TPresentation::Overlay},
    {6, StockIconWarning, TPresentation::Modal},        {7, StockIconError, TPresentation::Overlay},
    {8, StockIconInformation, TPresentation::Modal},    {9, StockIconInformation, TPresentation::ErrorBar},
    {42, StockIconInformation, TPresentation::Modal},   {-1, StockIconInformation, TPresentation::Modal},
  };
  for (const TCase& item : cases) {
    EXPECT_EQ(TChartsWorkspaceUIResponses::Icon(item.Type), item.Icon) << item.Type;
    EXPECT_EQ(TChartsWorkspaceUIResponses::Presentation(item.Type), item.Presentation) << item.Type;
  }
}

class WorkspaceUIResponses : public TWorkspaceWindowFixture {
protected:
  // A response of the engine's kind with the given actions, as the core library hands it over.
  static TDeverirHandle MakeResponse(int32_t type, const QString& message, const QStringList& actions,
                                     int32_t defaultAction = -1, const QString& checkBox = QString(),
                                     TDeverirHandle about = 0)
  {
    using namespace Engine;
    RegisterUIResponseTypes();
    const TDeverirHandle response = CreateObject(Engine::TObjectType(ChartsUIResponseType::Response), 0);
    const TDeverirHandle accessor = BeginAccess(response, TAccessKind::ReadWrite);
    WriteProperty(accessor, UIResponseProp::ResponseType, type, -1);
    WriteProperty(accessor, UIResponseProp::Title, u"Question"_s, -1);
    WriteProperty(accessor, UIResponseProp::Message, message, -1);
    WriteProperty(accessor, UIResponseProp::CheckBoxMessage, checkBox, -1);
    WriteProperty(accessor, UIResponseProp::DefaultActionIndex, defaultAction, -1);
    WriteProperty(accessor, UIResponseProp::ChartObj, THandleRef{about}, -1);
    for (const QString& caption : actions) {
      const TDeverirHandle action = CreateObject(Engine::TObjectType(ChartsUIResponseType::Action), 0);
      WriteValue(action, UIResponseActionProp::Description, caption);
      InsertValue(accessor, UIResponseProp::Actions, THandleRef{action}, -1);
    }
    EndAccess(accessor);
    return response;
  }

  // The designer in the tab of the object.
  template <class TDesign>
  static void DesignerInTabOf(TChartsWorkspaceDesignForm* window, TDeverirHandle object, TDesign*& design)
  {
    const int tab = window->FindTabIndexOfObject(object);
    ASSERT_GE(tab, 1);
    design = qobject_cast<TChartsDesignTabForm*>(window->Tabs()->Model().TabObject(tab))->findChild<TDesign*>();
    ASSERT_TRUE(design);
  }
  static void Require(TChartsWorkspaceDesignForm* window, TDeverirHandle response)
  {
    window->Notifications()->OnChartsUIResponseRequired(nullptr, u"ChartsUIResponseRequired"_s, 0,
                                                        reinterpret_cast<void*>(quintptr(response)), nullptr);
  }

  static void Complete(TChartsWorkspaceDesignForm* window, TDeverirHandle object, int32_t flags)
  {
    Engine::TChartsUIResponseCompletedInfo info{object, 0, flags};
    window->Notifications()->OnChartsUIResponseCompleted(nullptr, u"ChartsUIResponseCompleted"_s, 0, &info, nullptr);
  }

  // The sample with two chart tabs open, the second active; their designers.
  QList<TChartsChartDesignForm*> OpenTwoCharts(TChartsWorkspaceDesignForm* window, QList<TDeverirHandle>& charts)
  {
    for (int i = 0; i < 2; ++i) {
      charts.append(CCDeverir->chartsWorkspaceFormObtainChart(window->CSFormHandle(), i));
      window->OpenChartObject(charts.last());
    }
    QList<TChartsChartDesignForm*> designs;
    for (TDeverirHandle chart : charts)
      designs.append(
        qobject_cast<TChartsDesignTabForm*>(window->Tabs()->Model().TabObject(window->FindTabIndexOfObject(chart)))
          ->findChild<TChartsChartDesignForm*>());
    return designs;
  }

  static QStringList Captions(const TCustomWDialogForm& dialog)
  {
    QStringList captions;
    for (QPushButton* button : dialog.Buttons())
      captions << button->text();
    return captions;
  }
};

TEST_F(WorkspaceUIResponses, AChartWhoseDataCannotBeReadShowsTheErrorInItsBarUntilRetryReadsIt)
{
  // The sample without its database.
  LoadViewLibraries();
  QTemporaryDir folder;
  const QString path = WriteSampleCopy(folder, u"Broken.qbi"_s, {}, false);
  // The window asks once for the missing file, showing where it was looked for and saying that
  // it cannot be found; declined, the chart's error goes to its bar. The dialog is pictured in
  // both themes at one and two device pixels per logical pixel: the reason, the label, the path
  // in its box and the button captions stand out, and the reason shows whole.
  int asked = 0;
  QString shown;
  QString reason;
  OnModalDialog<TChartsDataSourceChangeLinkedFilePathForm>([&](TChartsDataSourceChangeLinkedFilePathForm& dialog) {
    ++asked;
    shown = dialog.FilePathEdit()->text();
    const QLabel* why = dialog.MissingFileLabel();
    reason = why->isVisible() ? why->text() : QString();
    ExpectContrastInShots(&dialog, u"change-file-path-missing-file"_s, [&dialog, why] {
      QList<TContrastPlace> places = LabelPlaces(&dialog, &dialog);
      EXPECT_TRUE(std::any_of(places.cbegin(), places.cend(), [why](const TContrastPlace& place) {
        return place.Name == "label \"" + why->text().toStdString() + '"';
      })) << "the reason is among the places";
      for (QWidget* control : std::initializer_list<QWidget*>{dialog.FilePathEdit(), dialog.BrowseButton(),
                                                              dialog.OKButton(), dialog.CancelButton()})
        places.append({control->objectName().toStdString(),
                       QRect(control->mapTo(&dialog, QPoint(0, 0)), control->size()).adjusted(3, 3, -3, -3)});
      return places;
    });
    const QRect needed = why->fontMetrics().boundingRect(why->contentsRect(), Qt::TextWordWrap, why->text());
    EXPECT_TRUE(why->contentsRect().contains(needed))
      << "the reason needs " << needed.width() << "x" << needed.height() << ", has " << why->contentsRect().width()
      << "x" << why->contentsRect().height();
    dialog.CancelButton()->click();
  });
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, path);
  const TDeverirHandle chart = CCDeverir->chartsWorkspaceFormObtainChart(window->CSFormHandle(), 0);
  window->OpenChartObject(chart);
  TChartsChartDesignForm* design = nullptr;
  ASSERT_NO_FATAL_FAILURE(DesignerInTabOf(window, chart, design));
  TNotificationBar* bar = design->NotificationBarError();
  ASSERT_TRUE(WaitUntil([bar] { return bar->parentWidget()->isVisible() && !bar->Message().isEmpty(); }));
  EXPECT_TRUE(bar->Message().contains(u"Sales.sqlite"_s)) << bar->Message().toStdString();
  EXPECT_EQ(bar->URLCaption(), u"Learn More"_s);
  ASSERT_EQ(bar->Buttons().size(), 1);
  EXPECT_EQ(bar->Buttons().first()->text(), u"Retry"_s);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(shown.endsWith(u"Sales.sqlite"_s)) << shown.toStdString();
  EXPECT_TRUE(reason.contains(u"cannot be found"_s) && reason.contains(QDir::toNativeSeparators(shown)))
    << reason.toStdString();
  // The error goes to the bar, not into a box.
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();

  // Exporting the chart while nothing is drawn says why and asks for no file.
  int fileAsked = 0;
  SetPrintFileNameChooser([&fileAsked](QWidget*, const TPrintSaveDialogSetup&) -> std::optional<QString> {
    ++fileAsked;
    return std::nullopt;
  });
  const auto chooser = qScopeGuard([] { SetPrintFileNameChooser({}); });
  InternalPrint(window, pfPDF);
  ASSERT_TRUE(WaitUntil([this] { return !FBoxes.isEmpty(); }));
  EXPECT_TRUE(FBoxes.first().contains(u"has nothing to print yet"_s)) << FBoxes.first().toStdString();
  EXPECT_EQ(fileAsked, 0);
  FBoxes.clear();

  // With the database in place, Retry reads the data and the core library takes the bar away.
  ASSERT_TRUE(
    QFile::copy(QFileInfo(SamplePath()).dir().filePath(u"Sales.sqlite"_s), folder.filePath(u"Sales.sqlite"_s)));
  bar->Buttons().first()->click();
  ASSERT_TRUE(WaitUntil([bar] { return !bar->parentWidget()->isVisible(); }));
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

// The sample's database moved away and two of its charts opened: the user declines to name the
// file once, and each chart's tab then says once, in one bar, that the file is missing; no second
// bar tells the same failure as "no data".
TEST_F(WorkspaceUIResponses, AMissingDatabaseFileIsToldOnceInEachChartsTab)
{
  LoadViewLibraries();
  QTemporaryDir folder;
  const QString path = WriteSampleCopy(folder, u"Moved.qbi"_s, {}, true);
  ASSERT_TRUE(QFile::rename(folder.filePath(u"Sales.sqlite"_s), folder.filePath(u"Sales-moved.sqlite"_s)));
  int asked = 0;
  OnModalDialog<TChartsDataSourceChangeLinkedFilePathForm>([&asked](TChartsDataSourceChangeLinkedFilePathForm& dialog) {
    ++asked;
    dialog.CancelButton()->click();
  });
  TChartsWorkspaceDesignForm* window = NewWindow();
  window->resize(1400, 900);
  window->show();
  OpenAndWait(window, path);
  QList<TDeverirHandle> charts;
  const QList<TChartsChartDesignForm*> designs = OpenTwoCharts(window, charts);
  ASSERT_EQ(designs.size(), 2);
  for (TChartsChartDesignForm* design : designs) {
    ASSERT_TRUE(design);
    TNotificationBar* bar = design->NotificationBarError();
    ASSERT_TRUE(WaitUntil([bar] { return !bar->Message().isEmpty(); }));
  }
  EXPECT_EQ(asked, 1);
  // What the user sees on each chart's tab: the bars shown there.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    window->Tabs()->SetActiveTab(window->FindTabIndexOfObject(charts[i]));
    QCoreApplication::processEvents();
    QStringList told;
    TNotificationBar* shown = nullptr;
    for (TNotificationBar* bar : window->findChildren<TNotificationBar*>())
      if (bar->isVisible() && !bar->Message().isEmpty()) {
        told << bar->Message();
        shown = bar;
      }
    ASSERT_EQ(told.size(), 1) << told.join(u"\n---\n"_s).toStdString();
    EXPECT_EQ(told.first().count(u"Sales.sqlite"_s), 1) << told.first().toStdString();
    // The tab as the user sees it in both themes at 1x and 2x, the window themed as a switch in the
    // program themes it: the bar's message and its buttons stand out from the bar.
    ExpectContrastInShots(window, u"missing-file-chart-"_s + QString::number(i + 1), [window, shown] {
      QList<TContrastPlace> places = LabelPlaces(shown, window) + ButtonPlaces(shown, window);
      const QLabel* message = shown->MessageLabel();
      EXPECT_TRUE(std::any_of(places.cbegin(), places.cend(), [message](const TContrastPlace& place) {
        return place.Name == "label \"" + message->text().toStdString() + '"';
      })) << "the message is among the places";
      return places;
    }, [window](bool) { static_cast<TBaseForm*>(window)->ApplyTheme(); });
  }
}

// The sample's database moved away and its dashboard opened: the user declines to name the file,
// and the dashboard's own bar says that it is missing and offers Retry. Refresh Data (Ctrl+R) and
// Retry both ask for the file again; once the user names the moved file, every chart of the
// dashboard reads it and the bar goes.
TEST_F(WorkspaceUIResponses, ADashboardWhoseDatabaseIsMissingAsksForItAgainOnRefreshAndRetry)
{
  LoadViewLibraries();
  QTemporaryDir folder;
  const QString path = WriteSampleCopy(folder, u"Moved.qbi"_s, {}, true);
  const QString moved = QFileInfo(folder.filePath(u"Sales-moved.sqlite"_s)).absoluteFilePath();
  ASSERT_TRUE(QFile::rename(folder.filePath(u"Sales.sqlite"_s), moved));
  int asked = 0;
  const auto decline = [&asked] {
    OnModalDialog<TChartsDataSourceChangeLinkedFilePathForm>([&asked](TChartsDataSourceChangeLinkedFilePathForm& dialog) {
      ++asked;
      dialog.CancelButton()->click();
    });
  };
  decline();
  TChartsWorkspaceDesignForm* window = NewWindow();
  window->resize(1400, 900);
  window->show();
  OpenAndWait(window, path);
  const TDeverirHandle service = window->CSFormHandle();
  const TDeverirHandle dashboard = CCDeverir->chartsWorkspaceFormObtainDashboard(service, 0);
  window->OpenDashboardObject(dashboard);
  TChartsDashboardDesignForm* design = nullptr;
  ASSERT_NO_FATAL_FAILURE(DesignerInTabOf(window, dashboard, design));
  ASSERT_TRUE(WaitUntil([design] { return !design->IsPreparing(); }));
  TNotificationBar* bar = design->NotificationBarError();
  const auto barShown = [design, bar] {
    return design->ErrorBarPanel()->isVisibleTo(design) && bar->Message().contains(u"Sales.sqlite"_s) &&
           bar->Buttons().size() == 1 && bar->Buttons().first()->text() == u"Retry"_s;
  };
  ASSERT_TRUE(WaitUntil(barShown)) << bar->Message().toStdString();
  EXPECT_EQ(asked, 1);
  // Each reason once, though several charts read the one file.
  EXPECT_EQ(bar->Message().count(u"Sales.sqlite"_s), 1) << bar->Message().toStdString();
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();

  // Refresh Data asks again; declined again, the bar is told anew once, with its Retry.
  decline();
  const QPointer<QAbstractButton> first = bar->Buttons().first();
  design->setFocus();
  QTest::keyClick(design, Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(WaitUntil([&asked] { return asked == 2; }));
  ASSERT_TRUE(WaitUntil([design] { return design->DesignControlsEnabled(); }));
  ASSERT_TRUE(WaitUntil([&] { return first.isNull() && barShown(); }));

  // Retry asks again; given the moved file, every chart of the dashboard reads its data.
  OnModalDialog<TChartsDataSourceChangeLinkedFilePathForm>([&](TChartsDataSourceChangeLinkedFilePathForm& dialog) {
    ++asked;
    dialog.FilePathEdit()->selectAll();
    QTest::keyClicks(dialog.FilePathEdit(), moved);
    dialog.OKButton()->click();
    ASSERT_TRUE(WaitUntil([&dialog] { return !dialog.isVisible(); }));
  });
  bar->Buttons().first()->click();
  ASSERT_TRUE(WaitUntil([&asked] { return asked == 3; }));
  const auto engine = Engine::FindChartsWorkspaceService(service);
  ASSERT_TRUE(engine);
  const auto allRead = [&] {
    const Engine::TObjectList charts = engine->DashboardSourceCharts(dashboard);
    return !charts.empty() && std::all_of(charts.begin(), charts.end(), [&](TDeverirHandle chart) {
      return engine->ChartDataTime(chart) > 0;
    });
  };
  ASSERT_TRUE(WaitUntil(allRead));
  ASSERT_TRUE(WaitUntil([design] { return !design->ErrorBarPanel()->isVisibleTo(design); }));
  for (const TDeverirHandle chart : engine->DashboardSourceCharts(dashboard))
    EXPECT_EQ(engine->ChartDataRequest(chart).Connection.DatabasePath, moved);
  EXPECT_TRUE(FBoxes.isEmpty()) << FBoxes.join(u'\n').toStdString();
}

TEST_F(WorkspaceUIResponses, AModelessQuestionDisablesTheWindowUntilItIsCompleted)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  Require(window, MakeResponse(0, u"Go on?"_s, {u"Go On"_s, u"Stop"_s}));
  ASSERT_TRUE(WaitUntil([window] { return window->CustomDialog() != nullptr; }));
  QPointer<TCustomWDialogForm> first = window->CustomDialog();
  EXPECT_FALSE(window->isEnabled());
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(first->isEnabled());
  EXPECT_EQ(Captions(*first), (QStringList{u"Go On"_s, u"Stop"_s}));
  EXPECT_EQ(first->laMessage->text(), u"Go on?"_s);
  // Only a button closes it; Escape presses the last one.
  first->close();
  EXPECT_TRUE(first->isVisible());

  // A second question replaces the first.
  Require(window, MakeResponse(2, u"Really?"_s, {u"Yes"_s}));
  ASSERT_TRUE(WaitUntil([window, &first] { return window->CustomDialog() && window->CustomDialog() != first; }));
  EXPECT_TRUE(first.isNull());
  QPointer<TCustomWDialogForm> second = window->CustomDialog();

  window->Notifications()->OnChartsUIResponseCompleted(nullptr, u"ChartsUIResponseCompleted"_s, 0, nullptr, nullptr);
  ASSERT_TRUE(WaitUntil([&second] { return second.isNull(); }));
  EXPECT_TRUE(window->isEnabled());
  EXPECT_EQ(window->CustomDialog(), nullptr);
}

TEST_F(WorkspaceUIResponses, AModalQuestionShowsItsIconAndItsDefaultButton)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  bool shown = false;
  OnModalDialog<TCustomWDialogForm>([&shown](TCustomWDialogForm& dialog) {
    shown = true;
    EXPECT_EQ(dialog.windowTitle(), u"Question"_s);
    EXPECT_EQ(Captions(dialog), (QStringList{u"One"_s, u"Two"_s, u"Three"_s}));
    EXPECT_EQ(dialog.DefaultButton(), dialog.Buttons().value(1));
    EXPECT_FALSE(dialog.Image1->pixmap().isNull());
    EXPECT_TRUE(dialog.ckMessage->isVisible());
    EXPECT_EQ(dialog.ckMessage->text(), u"Remember"_s);
    dialog.reject(); // Escape: the last button
    EXPECT_FALSE(dialog.isVisible());
  });
  Require(window, MakeResponse(3, u"Which one?"_s, {u"One"_s, u"Two"_s, u"Three"_s}, 1, u"Remember"_s));
  ASSERT_TRUE(WaitUntil([&shown, window] { return shown && !window->CustomDialog(); }));
  EXPECT_TRUE(window->isEnabled());
}

TEST_F(WorkspaceUIResponses, ADefaultIndexOutsideTheActionsLeavesEveryButtonPlain)
{
  TChartsWorkspaceDesignForm* window = NewWindow();
  OpenAndWait(window, SamplePath());
  Require(window, MakeResponse(4, u"Message"_s, {u"OK"_s, u"Cancel"_s}, 2));
  ASSERT_TRUE(WaitUntil([window] { return window->CustomDialog() != nullptr; }));
  EXPECT_EQ(window->CustomDialog()->DefaultButton(), nullptr);
  for (QPushButton* button : window->CustomDialog()->Buttons())
    EXPECT_FALSE(button->isDefault());
}

TEST_F(WorkspaceUIResponses, AnOverlayComesOverItsChartTabAndGoesWithItsFlag)
{
  TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
  QList<TDeverirHandle> charts;
  const QList<TChartsChartDesignForm*> designs = OpenTwoCharts(window, charts);
  ASSERT_TRUE(designs[0] && designs[1]);
  ASSERT_EQ(window->Tabs()->ActiveTab(), window->FindTabIndexOfObject(charts[1]));

  // Type 7 only over the active tab; type 1 over any tab of a chart.
  Require(window, MakeResponse(7, u"Broken"_s, {u"Fix"_s}, -1, QString(), charts[0]));
  Require(window, MakeResponse(7, u"Broken too"_s, {u"Fix"_s}, -1, QString(), charts[1]));
  ASSERT_TRUE(WaitUntil([&] { return designs[1]->IsShowingOverlayDialog(); }));
  EXPECT_FALSE(designs[0]->IsShowingOverlayDialog());
  Require(window, MakeResponse(1, u"Waiting"_s, {u"Cancel"_s}, -1, QString(), charts[0]));
  QCoreApplication::processEvents();
  window->OpenChartObject(charts[0]);
  ASSERT_TRUE(WaitUntil([&] { return designs[0]->IsShowingOverlayDialog(); }));
  // The overlay over the tab now in the back still counts as shown, so its completion finds it.
  EXPECT_TRUE(designs[1]->IsShowingOverlayDialog());
  window->OpenChartObject(charts[1]);
  EXPECT_TRUE(designs[1]->IsShowingOverlayDialog());
  Complete(window, charts[1], 1);
  ASSERT_TRUE(WaitUntil([&] { return !designs[1]->IsShowingOverlayDialog(); }));
  window->OpenChartObject(charts[0]);

  // An error bar beside the overlay: the bar's flag takes only the bar away.
  Require(window, MakeResponse(9, u"No data"_s, {u"Retry"_s, u"Edit"_s}, -1, QString(), charts[0]));
  ASSERT_TRUE(WaitUntil([&] { return designs[0]->NotificationBarError()->Message() == u"No data"_s; }));
  EXPECT_EQ(designs[0]->NotificationBarError()->Buttons().size(), 2);
  Complete(window, charts[0], 2);
  ASSERT_TRUE(WaitUntil([&] { return !designs[0]->ErrorBarPanel()->isVisibleTo(designs[0]); }));
  EXPECT_TRUE(designs[0]->IsShowingOverlayDialog());
  Complete(window, charts[0], 1);
  ASSERT_TRUE(WaitUntil([&] { return !designs[0]->IsShowingOverlayDialog(); }));
  // Without user information every presentation ends, here none is left to end.
  window->Notifications()->OnChartsUIResponseCompleted(nullptr, u"ChartsUIResponseCompleted"_s, 0, nullptr, nullptr);
  EXPECT_TRUE(window->isEnabled());
}

// The focus that the user had in a chart's designer when an overlay came over it goes back there
// when the core library takes the overlay away, wherever the user moved it meanwhile.
TEST_F(WorkspaceUIResponses, ClosingAnOverlayGivesTheFocusBackToTheControlThatHadIt)
{
  TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
  window->resize(1400, 900);
  ASSERT_NO_FATAL_FAILURE(Activate(window));
  QList<TDeverirHandle> charts;
  const QList<TChartsChartDesignForm*> designs = OpenTwoCharts(window, charts);
  TChartsChartDesignForm* design = designs[1];
  ASSERT_TRUE(design);
  // A control of the designer's that the user clicked into, not the chart's view that has the
  // focus at first.
  QWidget* list = nullptr;
  for (QWidget* control : design->findChildren<QWidget*>())
    if (!list && control != design->VFView() && control->isVisible() && control->isEnabled() &&
        (control->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus)
      list = control;
  ASSERT_TRUE(list);
  list->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(WaitUntil([list] { return list->hasFocus(); }));

  Require(window, MakeResponse(1, u"Reading the data"_s, {u"Cancel"_s}, -1, QString(), charts[1]));
  ASSERT_TRUE(WaitUntil([design] { return design->IsShowingOverlayDialog(); }));
  design->OverlayDialog()->Button()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(WaitUntil([list] { return !list->hasFocus(); }));
  Complete(window, charts[1], 1);
  ASSERT_TRUE(WaitUntil([design] { return !design->IsShowingOverlayDialog(); }));
  EXPECT_TRUE(WaitUntil([list] { return list->hasFocus(); }));
}

// A dashboard's tab shows no overlay, yet its designer remembers the control that had the focus.
TEST_F(WorkspaceUIResponses, AnOverlayForADashboardShowsNothingButItsDesignerRemembersTheFocus)
{
  TChartsWorkspaceDesignForm* window = nullptr;
  TChartsDashboardDesignForm* design = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSampleDashboard(window, design));
  ASSERT_EQ(design->LastActiveControl(), design->PageList());
  QWidget* view = design->VFView();
  ASSERT_TRUE(view);
  view->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(WaitUntil([view] { return view->hasFocus(); }));

  Require(window, MakeResponse(1, u"Reading the data"_s, {u"Cancel"_s}, -1, QString(), design->DashboardHandle()));
  ASSERT_TRUE(WaitUntil([design, view] { return design->LastActiveControl() == view; }));
  EXPECT_TRUE(design->findChildren<TOverlayDialogPanel*>().isEmpty());
  EXPECT_TRUE(view->hasFocus());
}

// An overlay asked for while the window still shows its loading panel is dropped: here the core
// library opens a chart's tab and asks for an overlay over it between reading the workspace and
// listing it, and the chart's tab shows none once the workspace is shown; asked for again then, it
// shows.
TEST_F(WorkspaceUIResponses, AnOverlayAskedForWhileTheWorkspaceLoadsIsDropped)
{
  LoadViewLibraries();
  TChartsWorkspaceDesignForm* window = NewWindow();
  TDeverirHandle chart = 0;
  bool loading = false;
  QObject::connect(window->Opening(), &TChartsWorkspaceOpening::WorkspaceFetched, window,
                   [&](TDeverirHandle service, TDeverirHandle charts) {
                     chart = CCDeverir->chartsWorkspaceFormObtainChart(service, 0);
                     loading = window->LoadingPanel()->isVisible();
                     struct {
                       TDeverirHandle Object;
                       int32_t Kind;
                     } record{chart, 1};
                     CONotificationCenter->postNotification(u"ChartsObjectNewContentUpdated"_s, charts, &record);
                     Require(window, MakeResponse(1, u"Early"_s, {u"Cancel"_s}, -1, QString(), chart));
                   });
  OpenAndWait(window, SamplePath());
  ASSERT_TRUE(chart);
  EXPECT_TRUE(loading);
  TChartsChartDesignForm* design = nullptr;
  ASSERT_NO_FATAL_FAILURE(DesignerInTabOf(window, chart, design));
  QCoreApplication::processEvents();
  EXPECT_FALSE(design->IsShowingOverlayDialog());

  Require(window, MakeResponse(1, u"Later"_s, {u"Cancel"_s}, -1, QString(), chart));
  ASSERT_TRUE(WaitUntil([design] { return design->IsShowingOverlayDialog(); }));
  EXPECT_EQ(design->OverlayDialog()->Msg()->text(), u"Later"_s);
}

TEST_F(WorkspaceUIResponses, AnErrorAboutADashboardShowsInItsTabsBarUntilItsCompletion)
{
  TChartsWorkspaceDesignForm* window = OpenSampleWithViews();
  const TDeverirHandle dashboard = CCDeverir->chartsWorkspaceFormObtainDashboard(window->CSFormHandle(), 0);
  ASSERT_TRUE(dashboard);
  window->OpenDashboardObject(dashboard);
  TChartsDashboardDesignForm* design = nullptr;
  ASSERT_NO_FATAL_FAILURE(DesignerInTabOf(window, dashboard, design));

  Require(window, MakeResponse(9, u"A chart of this dashboard has no data"_s, {u"Retry"_s}, -1, QString(), dashboard));
  ASSERT_TRUE(
    WaitUntil([&] { return design->NotificationBarError()->Message() == u"A chart of this dashboard has no data"_s; }));
  EXPECT_EQ(design->NotificationBarError()->URLCaption(), u"Learn More"_s);
  EXPECT_TRUE(design->ErrorBarPanel()->isVisibleTo(design));
  // The overlay's flag leaves the bar; the bar's flag takes it away.
  Complete(window, dashboard, 1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(design->ErrorBarPanel()->isVisibleTo(design));
  Complete(window, dashboard, 2);
  ASSERT_TRUE(WaitUntil([&] { return !design->ErrorBarPanel()->isVisibleTo(design); }));
}

TEST_F(WorkspaceUIResponses, ADataSourceTabTakesTheOverlayAndTheErrorBarAsAChartTabDoes)
{
  TDeverirHandle source = 0;
  TChartsWorkspaceDesignForm* window = OpenSampleFirstDataSource(source);
  TChartsDataSourceDesignForm* design = nullptr;
  ASSERT_NO_FATAL_FAILURE(DesignerInTabOf(window, source, design));
  ASSERT_TRUE(WaitUntil([design] { return design->DataEditFrame()->CCDatasetForDisplay() != nullptr; }));

  // Type 7 over the active tab: the overlay with the first action's button.
  Require(window, MakeResponse(7, u"The connection failed"_s, {u"Reconnect"_s, u"Other"_s}, -1, QString(), source));
  ASSERT_TRUE(WaitUntil([design] { return design->IsShowingOverlayDialog(); }));
  EXPECT_EQ(design->OverlayDialog()->Msg()->text(), u"The connection failed"_s);
  EXPECT_EQ(design->OverlayDialog()->Button()->ButtonCaption(), u"Reconnect"_s);
  EXPECT_TRUE(design->OverlayDialog()->isVisible());

  // Type 9: the bar with its link and a button per action, beside the overlay.
  Require(window, MakeResponse(9, u"The data cannot be read"_s, {u"Retry"_s, u"Edit"_s}, -1, QString(), source));
  TUIResponseErrorBar* bar = design->ResponseErrorBar();
  ASSERT_TRUE(WaitUntil([bar] { return bar->isVisible(); }));
  EXPECT_EQ(bar->Bar()->Message(), u"The data cannot be read"_s);
  EXPECT_EQ(bar->Bar()->URLCaption(), u"Learn More"_s);
  QStringList captions;
  for (const auto* button : bar->Bar()->Buttons())
    captions << button->text();
  EXPECT_EQ(captions, (QStringList{u"Retry"_s, u"Edit"_s}));

  // Each flag ends its own presentation.
  Complete(window, source, 2);
  ASSERT_TRUE(WaitUntil([bar] { return !bar->isVisible(); }));
  EXPECT_TRUE(design->IsShowingOverlayDialog());
  Complete(window, source, 1);
  ASSERT_TRUE(WaitUntil([design] { return !design->IsShowingOverlayDialog(); }));

  // Type 7 for the tab in the back shows nothing, type 5 does.
  window->OpenChartObject(CCDeverir->chartsWorkspaceFormObtainChart(window->CSFormHandle(), 0));
  Require(window, MakeResponse(7, u"In the back"_s, {u"Fix"_s}, -1, QString(), source));
  Require(window, MakeResponse(5, u"Waiting for the server"_s, {u"Cancel"_s}, -1, QString(), source));
  ASSERT_TRUE(WaitUntil([design] { return design->IsShowingOverlayDialog(); }));
  EXPECT_EQ(design->OverlayDialog()->Msg()->text(), u"Waiting for the server"_s);
}

TEST_F(WorkspaceUIResponses, AnErrorAboutThePresentedDashboardShowsInThePresentationUntilItsCompletion)
{
  TChartsWorkspaceDesignForm* window = nullptr;
  TChartsDashboardDesignForm* designer = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSampleDashboard(window, designer));
  designer->PresentFromFirstPage();
  TChartsDashboardPresentForm* present = ChartsDashboardPresentForm;
  ASSERT_TRUE(present);
  const QPointer<TChartsDashboardPresentForm> presentation(present);
  const auto closePresentation = qScopeGuard([&presentation] { delete presentation.data(); });
  ASSERT_TRUE(WaitUntil([present] { return present->PresentationDashboardHandle() != 0; }));
  const TDeverirHandle presented = present->PresentationDashboardHandle();
  TUIResponseErrorBar* bar = present->NotificationBarError();
  EXPECT_FALSE(bar->isVisible());

  // The presentation's copy of the dashboard is the core library's own; its responses name it.
  const auto require = [window, presented](const QString& message, const QStringList& captions) {
    TChartsUIResponseRecord record;
    record.responseType = 9;
    record.msg = message;
    record.chartObj = presented;
    for (const QString& caption : captions)
      record.actions.append({caption, 0});
    window->UIResponses()->Show(record);
  };
  require(u"A chart has no data"_s, {u"Retry"_s});
  ASSERT_TRUE(WaitUntil([bar] { return bar->isVisible(); }));
  EXPECT_EQ(bar->Bar()->Message(), u"A chart has no data"_s);
  ASSERT_EQ(bar->Bar()->Buttons().size(), 1);
  EXPECT_EQ(bar->Bar()->Buttons().first()->text(), u"Retry"_s);
  // The designer's own bar stays empty: the error is the presentation's.
  EXPECT_FALSE(designer->ErrorBarPanel()->isVisibleTo(designer));
  // At the foot of the window, across it.
  EXPECT_TRUE(WaitUntil([bar, present] {
    return bar->width() == present->width() && bar->geometry().bottom() == present->rect().bottom();
  })) << bar->geometry().x() << "," << bar->geometry().y() << " " << bar->width() << "x" << bar->height();

  // A second error replaces the buttons of the first.
  require(u"Still no data"_s, {u"Retry"_s, u"Edit"_s});
  ASSERT_TRUE(WaitUntil([bar] { return bar->Bar()->Message() == u"Still no data"_s; }));
  EXPECT_EQ(bar->Bar()->Buttons().size(), 2);

  Complete(window, presented, 2);
  ASSERT_TRUE(WaitUntil([bar] { return !bar->isVisible(); }));
}

} // namespace
