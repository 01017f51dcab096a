// The stage side of the pipeline designer: the panes of a stage (hidden and shown, maximised and
// restored, their width ratios following a resize and the user's splitter moves), the layout
// values kept per data source, and the stage's script editor (find and replace in the stage's
// text, the popup's commands enabled only when they can act, zoom of the stage's text and of the
// script preview, paste from the editor library's clipboard stack, Create Snippet opening the
// snippet designer with the selection, completion of operators and the collection's field names),
// the snippet pane beside the design area with Code Snippet, and the window's menu bar.
#include "core/DeverirOptions.h"
#include "core/ManualHelp.h"
#include "editor/EEAutoCompleteBox.h"
#include "editor/EEAutoCompleteMemo.h"
#include "editor/ScriptQueryTextEditor.h"
#include "editor/SnippetManagerFrame.h"
#include "engine/CCDeverirFetchObjects.h"
#include "model/CMBase.h"
#include "model/CMObjectType.h"
#include "model/CMProject.h"
#include "model/CMSnippet.h"
#include "model/CONotificationCenter.h"
#include "model/GroupObjectLists.h"
#include "editor/SnippetDesignForm.h"
#include "forms/WDialogForm.h"
#include "engine/CCDeverir.h"
#include "engine/LibStat.h"
#include "model/CMAggregationPipeline.h"
#include "engine/VFView.h"
#include "pipeline/PipelineDesignForm.h"
#include "pipeline/PipelineDesignFrame.h"
#include "pipeline/PipelinePreviewPane.h"
#include "pipeline/PipelineStagePanes.h"
#include "pipeline/PipelineSourceEditor.h"
#include "pipeline/PipelineStageScript.h"
#include "platform/DeverirRegistry.h"
#include "widgets/SearchBar2.h"
#include "icons/ResourceImages.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"
#include "../chart/ChartTabFixture.h"
#include "PipelineTestSupport.h"
#include "support/DesignerInfoPages.h"
#include "support/EditorLibrarySuite.h"
#include "support/ScopedEntry.h"
#include "support/MenuItems.h"
#include "support/ModalDialogs.h"
#include "support/SnippetPaneSteps.h"
#include "support/Waiting.h"

#include "sql/EngineSnippets.h"
#include "shell/VexmoreMainForm.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QToolBar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A splitter whose handle a test can move as a user's drag does.
class TMovableSplitter : public QSplitter {
public:
  using QSplitter::QSplitter;
  using QSplitter::moveSplitter;
};

// Three panes in a splitter 1,000 pixels wide, with the source's sample preview beside them.
class PipelineStagePanes : public testing::Test {
protected:
  // Builds the widgets without a layout, so the splitter keeps whatever size a test gives it. The
  // splitter, its three empty panes and the sample are children of FHost, which deletes them with
  // itself; the raw pointers below own nothing. Selecting stage 0 at the end starts each test with
  // all three panes shown.
  void SetUp() override
  {
    FHost.resize(1000, 400);
    FSplitter = new TMovableSplitter(Qt::Horizontal, &FHost);
    for (int pane = 0; pane < 3; ++pane)
      FSplitter->addWidget(new QWidget(FSplitter));
    // Pane widths in the tests are worked out from this width of 1,000 pixels: a third of it gives
    // the 333 that the first ratio test expects.
    FSplitter->setGeometry(0, 0, 1000, 300);
    FSample = new QWidget(&FHost);
    FPanes = new TPipelineStagePanes(FSplitter, FSample, &FHost);
    FHost.show();
    FPanes->UpdateForSelection(0);
  }
  // The enumerator's value doubles as the pane's index in the splitter, so the order of
  // TExpandPanel and the order of the panes must stay the same.
  int Width(TExpandPanel pane) const { return FSplitter->widget(int(pane))->width(); }
  // isVisibleTo asks whether the pane would show if FHost did, so the answer rests on what
  // TPipelineStagePanes hid or showed and not on the state of the window on the desktop.
  bool Shown(TExpandPanel pane) const { return FSplitter->widget(int(pane))->isVisibleTo(&FHost); }
  // Triggers the action as a click on the button or a menu item would, which flips a checkable
  // action's tick before its handler runs.
  void Press(TExpandPanel pane) const { FPanes->PaneAction(pane)->trigger(); }

  QWidget FHost;
  TMovableSplitter* FSplitter = nullptr;
  QWidget* FSample = nullptr;
  TPipelineStagePanes* FPanes = nullptr;
};

TEST(PipelineLayoutRounding, HalvesGoToTheEvenNeighbour)
{
  // A plain half goes to the even neighbour: 62.5 lies between 62 and 63 and gives 62, while 187.5
  // gives 188. Both come back in the layout test, where 0.0625 and 0.1875 are stored as
  // thousandths. The negative half gives 0, and 333.3333 shows that values off the half round as
  // usual.
  const std::vector<std::pair<double, int>> cases{{0.5, 0}, {1.5, 2}, {2.5, 2}, {62.5, 62}, {187.5, 188},
                                                  {333.3333, 333}, {-0.5, 0}, {499.5, 500}};
  for (const auto& [value, rounded] : cases)
    EXPECT_EQ(RoundHalfEven(value), rounded) << value;
}

// Each pipeline node of a data source keeps its own layout; names cannot run into each other's
// levels, and a pipeline that is no node yet keeps none.
TEST(PipelineLayoutKeys, EachNodeOfEachDataSourceHasAKeyOfItsOwn)
{
  const QString workspace = u"0123abcd"_s;
  const QString orders = PipelineLayoutKey(workspace, u"Sales"_s, u"orders"_s);
  EXPECT_EQ(orders, ProductKey + u"\\AggregationPipeline\\0123abcd\\Sales\\orders"_s);
  // The third and fourth keys are the hard pair: joined without care, "Sales\orders" with "x" and
  // "Sales" with "orders\x" would both end in Sales\orders\x, and two pipelines would share one
  // layout. The last key differs from the first in its workspace alone.
  const QStringList keys{orders,
                         PipelineLayoutKey(workspace, u"Sales"_s, u"returns"_s),
                         PipelineLayoutKey(workspace, u"Sales\\orders"_s, u"x"_s),
                         PipelineLayoutKey(workspace, u"Sales"_s, u"orders\\x"_s),
                         PipelineLayoutKey(u"4567ef01"_s, u"Sales"_s, u"orders"_s)};
  for (const QString& key : keys)
    EXPECT_EQ(keys.count(key), 1) << key.toStdString();
  // An empty node name gives an empty key, and the designer neither reads nor writes a layout
  // under an empty key.
  EXPECT_EQ(PipelineLayoutKey(workspace, u"Sales"_s, QString()), QString());
}

TEST_F(PipelineStagePanes, WidthsFollowTheRatiosOfTheArrangementShown)
{
  // 1000 / 3 is cut to 333 for each outer pane. The middle pane is left unchecked, since it takes
  // what remains after rounding.
  EXPECT_EQ(Width(epStageLeft), 333);
  EXPECT_EQ(Width(epStageRight), 333);

  FSplitter->resize(1500, 300);
  EXPECT_EQ(Width(epStageLeft), 500) << "a resize keeps the ratios";
  EXPECT_EQ(Width(epStageRight), 500);

  // Hiding C switches to the ratio kept for A and B, which starts at one half: 1500 * 0.5 = 750.
  // The three-pane ratios are left alone and serve again when C returns.
  Press(epStageRight);
  EXPECT_FALSE(Shown(epStageRight));
  EXPECT_EQ(Width(epStageLeft), 750) << "A and B share the width by their own ratio";

  // moveSplitter emits splitterMoved as a drag does, while setting sizes from code does not, so
  // this is what makes the panes take over a new ratio. Handle 1 stands before the second pane; at
  // 300 of 1,500 pixels it gives A and B the ratio 0.2.
  FSplitter->moveSplitter(300, 1);
  EXPECT_DOUBLE_EQ(FPanes->PanelStageInputRatioAB, 300.0 / 1500);
  EXPECT_DOUBLE_EQ(FPanes->PanelStageInputRatioABC, 1.0 / 3) << "the three-pane ratio is another arrangement's";

  Press(epStageRight);
  // With C back and B hidden, A and C are the arrangement shown. Handle 2 stands before C, so
  // moving it to 1000 leaves C roughly 500 of the 1,500 pixels, about a third and below the
  // starting half.
  Press(epStageBottom);
  ASSERT_FALSE(Shown(epStageBottom));
  FSplitter->moveSplitter(1000, 2);
  // Compared with the width C really got, within a tiny tolerance, because the handle may take
  // pixels of its own and 1000 is then not exactly where C begins.
  EXPECT_NEAR(FPanes->PanelStageOutputRatioAC, double(Width(epStageRight)) / 1500, 1e-9);
  EXPECT_LT(FPanes->PanelStageOutputRatioAC, 0.5);
  EXPECT_DOUBLE_EQ(FPanes->PanelStageOutputRatioBC, 0.5) << "only the A-and-C ratio moves";
  EXPECT_DOUBLE_EQ(FPanes->PanelStageOutputRatioABC, 1.0 / 3);
}

TEST_F(PipelineStagePanes, TheLastPaneStaysAndHiddenPanesComeBackAsTheyWere)
{
  Press(epStageLeft);
  Press(epStageRight);
  ASSERT_TRUE(Shown(epStageBottom));
  // B is the last pane left here. The trigger unticks its action before the handler runs, so
  // refusing to hide the pane also means putting the tick back, on the action and on the button.
  Press(epStageBottom);
  EXPECT_TRUE(Shown(epStageBottom)) << "the only pane shown cannot be hidden";
  EXPECT_TRUE(FPanes->PaneAction(epStageBottom)->isChecked());
  EXPECT_TRUE(FPanes->PaneButton(epStageBottom)->isChecked());

  Press(epStageLeft);
  Press(epStageRight);
  // The widths are taken after both panes have returned, so the comparison below is between two
  // showings of the same three-pane arrangement, with one hide and one show of A in between.
  const int left = Width(epStageLeft), right = Width(epStageRight);
  Press(epStageLeft);
  EXPECT_FALSE(Shown(epStageLeft));
  Press(epStageLeft);
  EXPECT_TRUE(Shown(epStageLeft));
  EXPECT_EQ(Width(epStageLeft), left);
  EXPECT_EQ(Width(epStageRight), right);
}

TEST_F(PipelineStagePanes, AFocusButtonMaximisesItsPaneAndBringsBackWhatWasShown)
{
  // The same button maximises and restores; its tip tells which of the two the next click does, so
  // the tip must change together with the panes.
  QToolButton* focus = FPanes->FocusButton(epStageLeft);
  EXPECT_EQ(focus->toolTip(), u"Maximize Pane"_s);
  focus->click();
  EXPECT_TRUE(Shown(epStageLeft));
  EXPECT_FALSE(Shown(epStageBottom));
  EXPECT_FALSE(Shown(epStageRight));
  EXPECT_EQ(focus->toolTip(), u"Restore Pane"_s);
  focus->click();
  EXPECT_TRUE(Shown(epStageBottom));
  EXPECT_TRUE(Shown(epStageRight));

  // Only C beside A: only C returns.
  Press(epStageBottom);
  // B was hidden before this click, so the panes must remember which ones were shown at that
  // moment. Restoring simply everything would bring B back as well.
  focus->click();
  EXPECT_FALSE(Shown(epStageRight));
  focus->click();
  EXPECT_TRUE(Shown(epStageRight));
  EXPECT_FALSE(Shown(epStageBottom));
}

// A pane button shows the picture of the side its pane lies on, the selected one while the pane
// shows; a focus button maximises with one picture and brings the others back with another.
TEST_F(PipelineStagePanes, TheButtonsPicturesTellWhereTheirPanesLieWhetherTheyShowAndWhatFocusDoes)
{
  // The button carries the name of its theme picture in a dynamic property. Reading the name tells
  // the selected picture from the plain one without comparing pixels.
  const auto bound = [](const QToolButton* button) { return button->property("deverirThemePicture").toString(); };
  // Both sides of a comparison are brought to ARGB32 first, because two QImages with the same
  // pixels in different formats may compare unequal.
  const auto picture = [](const QToolButton* button) {
    return button->icon().pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32);
  };
  const auto named = [](const QString& name) {
    return ProgramPicture(name).toImage().convertToFormat(QImage::Format_ARGB32);
  };
  // Maximising shows the picture of bringing the others back, and the other way round.
  QToolButton* focus = FPanes->FocusButton(epStageRight);
  EXPECT_EQ(picture(focus), named(u"FULL_SCREEN"_s));
  focus->click();
  EXPECT_EQ(picture(focus), named(u"FULL_SCREEN_COLLAPSE"_s));
  // Without this the checks around it would also pass if both names led to one and the same
  // picture.
  EXPECT_NE(named(u"FULL_SCREEN"_s), named(u"FULL_SCREEN_COLLAPSE"_s));
  focus->click();
  EXPECT_EQ(picture(focus), named(u"FULL_SCREEN"_s));
  // One step of a running sequence: Act changes the panes as the step before left them, and
  // Pictures names what the left, bottom and right buttons then show, with an empty string for a
  // button that is hidden.
  struct TCase {
    const char* Step;
    std::function<void()> Act;
    QStringList Pictures;
  };
  // The steps build on each other. Hiding the editor turns the bottom picture plain; maximising
  // the input then hides the output too, so the right one turns plain as well. With the source
  // selected the right button speaks for the sample preview instead, which is still shown, and so
  // the first press hides it and the second brings it back.
  const TCase cases[] = {
    {"all shown", [] {}, {u"EXPAND_LEFT_SELECTED"_s, u"EXPAND_DOWN_SELECTED"_s, u"EXPAND_RIGHT_SELECTED"_s}},
    {"the editor hidden", [this] { Press(epStageBottom); },
     {u"EXPAND_LEFT_SELECTED"_s, u"EXPAND_DOWN"_s, u"EXPAND_RIGHT_SELECTED"_s}},
    {"the input maximised", [this] { FPanes->FocusButton(epStageLeft)->click(); },
     {u"EXPAND_LEFT_SELECTED"_s, u"EXPAND_DOWN"_s, u"EXPAND_RIGHT"_s}},
    // With the source selected only the right button shows, for the sample preview.
    {"the sample preview hidden", [this] {
       FPanes->UpdateForSelection(-1);
       Press(epStageRight);
     },
     {QString(), QString(), u"EXPAND_RIGHT"_s}},
    {"and shown again", [this] { Press(epStageRight); }, {QString(), QString(), u"EXPAND_RIGHT_SELECTED"_s}},
  };
  for (const TCase& c : cases) {
    c.Act();
    QStringList shown;
    for (const TExpandPanel pane : {epStageLeft, epStageBottom, epStageRight}) {
      const QToolButton* button = FPanes->PaneButton(pane);
      // A hidden button still has a picture bound to it, so its name is left out here; otherwise
      // the steps with the source selected could not tell hidden buttons from shown ones.
      shown << (button->isVisibleTo(&FHost) ? bound(button) : QString());
    }
    EXPECT_EQ(shown, c.Pictures) << c.Step;
  }
  // The three sides are three pictures, none the style's arrow.
  FPanes->UpdateForSelection(0);
  const QImage left = picture(FPanes->PaneButton(epStageLeft));
  const QImage down = picture(FPanes->PaneButton(epStageBottom));
  const QImage right = picture(FPanes->PaneButton(epStageRight));
  EXPECT_FALSE(left.isNull());
  EXPECT_NE(left, down);
  EXPECT_NE(down, right);
  EXPECT_NE(left, right);
  // A QToolButton with an arrow type draws the style's arrow in place of its icon, so the pictures
  // compared above would never be seen.
  EXPECT_EQ(FPanes->PaneButton(epStageLeft)->arrowType(), Qt::NoArrow);
}

TEST_F(PipelineStagePanes, TheButtonsFollowTheSelection)
{
  struct TCase {
    int Selection;
    bool Left, Bottom, Right;
  };
  // Selections from 0 up are stages and have all three buttons, whatever their index. At -1, the
  // source, there is just the sample preview to hide, so the right button stays alone; the other
  // negative selections have no panes to act on.
  const std::vector<TCase> cases{{0, true, true, true},    {3, true, true, true},     {-1, false, false, true},
                                 {-2, false, false, false}, {-3, false, false, false}, {-100, false, false, false}};
  for (const TCase& each : cases) {
    FPanes->UpdateForSelection(each.Selection);
    EXPECT_EQ(FPanes->PaneButton(epStageLeft)->isVisibleTo(&FHost), each.Left) << each.Selection;
    EXPECT_EQ(FPanes->PaneButton(epStageBottom)->isVisibleTo(&FHost), each.Bottom) << each.Selection;
    EXPECT_EQ(FPanes->PaneButton(epStageRight)->isVisibleTo(&FHost), each.Right) << each.Selection;
  }

  // Both ways in are tried while the guide is selected: the pane's action and a direct call to
  // FocusPane. Neither may leave a trace that would show up once a stage is selected again.
  FPanes->UpdateForSelection(-100);
  Press(epStageLeft);
  FPanes->FocusPane(epStageLeft);
  FPanes->UpdateForSelection(0);
  EXPECT_TRUE(Shown(epStageLeft) && Shown(epStageBottom) && Shown(epStageRight)) << "nothing acts on the guide";

  // One action serves two things, the sample preview while the source is selected and the stage's
  // output otherwise, and each keeps its own state. UpdateForSelection has to set the tick anew on
  // every change: off for the hidden sample, on for the output, off again back at the source.
  FPanes->UpdateForSelection(-1);
  Press(epStageRight);
  EXPECT_FALSE(FSample->isVisibleTo(&FHost)) << "the right button hides the sample preview";
  EXPECT_TRUE(Shown(epStageRight)) << "and leaves the stage's output preview";
  FPanes->UpdateForSelection(0);
  EXPECT_TRUE(FPanes->PaneAction(epStageRight)->isChecked());
  FPanes->UpdateForSelection(-1);
  EXPECT_FALSE(FPanes->PaneAction(epStageRight)->isChecked());
  Press(epStageRight);
  EXPECT_TRUE(FSample->isVisibleTo(&FHost));
}

// The designer over the sample's pipeline data source "Sales Lines", with the script editor of
// the program when asked for.
class PipelineStageEditing : public TEditorLibrarySuiteOf<TChartTabFixture> {
protected:
  void SetUp() override
  {
    // A fatal failure in the base's SetUp returns from that function alone, so it has to be asked
    // for here; going on would open the sample on a fixture that is half set up.
    TEditorLibrarySuiteOf<TChartTabFixture>::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_NO_FATAL_FAILURE(MarkParameterHintSeen());
    ASSERT_NO_FATAL_FAILURE(OpenDocumentsSampleCopy(FFolder, FSource));
  }
  void TearDown() override
  {
    // The designer works on the service handle it was opened with, so it goes before the base
    // fixture takes its own things down.
    FForm.reset();
    TEditorLibrarySuiteOf<TChartTabFixture>::TearDown();
    ForgetParameterHintSeen();
  }

  std::unique_ptr<TAggregationPipelineMONGODBForm> OpenDesigner(TDeverirHandle source, bool scriptEditor) const
  {
    // With the factory the stage's text sits in the editor library's memo, which tests find as a
    // TEEAutoCompleteMemo. Without it the text sits in a QPlainTextEdit, which has no snippets, no
    // completion and no clipboard stack.
    auto form = scriptEditor ? std::make_unique<TAggregationPipelineMONGODBForm>(nullptr, &CreateScriptQueryTextEditor)
                             : std::make_unique<TAggregationPipelineMONGODBForm>();
    form->resize(1200, 800);
    QString error;
    // EXPECT is used since an ASSERT needs a function returning void. The form is returned even
    // after a failure, and it is not shown yet: tests that need visible widgets or the keyboard
    // call show() themselves.
    EXPECT_TRUE(form->PrepareShowDataSource(Service(), source, u"orders"_s, error)) << error.toStdString();
    return form;
  }
  void Open(bool scriptEditor = false) { FForm = OpenDesigner(FSource, scriptEditor); }
  // Needs a call to Open first, as FForm is empty until then.
  TAggregationPipelineDesignFrame* Frame() const { return FForm->Frame(); }
  // The stage's text, shown in the script editor.
  void ShowStageText(int index) const
  {
    // The order matters: the selection decides whose text is meant, and ShowEditorExecute then
    // switches that stage from its builder to the script editor.
    Frame()->Select(index);
    Frame()->ShowEditorExecute();
  }

  QTemporaryDir FFolder;
  // Filled in by OpenDocumentsSampleCopy during SetUp; the handle belongs to the sample copy in
  // FFolder, so edits never reach the sample itself.
  TDeverirHandle FSource = 0;
  std::unique_ptr<TAggregationPipelineMONGODBForm> FForm;
};

TEST_F(PipelineStageEditing, LayoutValuesAreKeptUnderTheDataSourcesOwnKeyAndReadBack)
{
  Open();
  const QString key = FForm->RegKey();
  ASSERT_TRUE(key.startsWith(ProductKey + u"\\AggregationPipeline\\"_s)) << key.toStdString();
  ASSERT_TRUE(key.endsWith(u"\\Sales Lines\\orders"_s)) << key.toStdString();
  // Values left from an earlier run would otherwise be able to satisfy the checks below.
  TDeverirRegistry().DeleteKey(key);

  TPipelineStagePanes* panes = Frame()->StagePanes();
  // The ratios are stored as whole thousandths, rounded half to even: 0.0625 becomes 62.5 and is
  // written as 62, 0.1875 becomes 187.5 and is written as 188. The other three are whole
  // thousandths already and come back unchanged.
  panes->PanelStageInputRatioABC = 0.0625;
  panes->PanelStageOutputRatioABC = 0.1875;
  panes->PanelStageInputRatioAB = 0.25;
  panes->PanelStageOutputRatioBC = 0.7;
  panes->PanelStageOutputRatioAC = 0.4;
  FForm->SaveLayout();
  {
    TDeverirRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(key));
    const std::vector<std::pair<QString, uint32_t>> written{{u"PanelStageInputRatioABC"_s, 62},
                                                            {u"PanelStageOutputRatioABC"_s, 188},
                                                            {u"PanelStageInputRatioAB"_s, 250},
                                                            {u"PanelStageOutputRatioBC"_s, 700},
                                                            {u"PanelStageOutputRatioAC"_s, 400}};
    for (const auto& [name, value] : written)
      EXPECT_EQ(registry.ReadDword(name), value) << name.toStdString();
    // These two sizes follow from the window and its screen, so no exact number is expected of
    // them.
    EXPECT_TRUE(registry.ReadDword(u"DiagramHeightMilliPt"_s));
    EXPECT_TRUE(registry.ReadDword(u"SourcePreviewWidthMilliPt"_s));
  }

  // Opening the designer is enough to read the layout; no call to LoadLayout is made. What comes
  // back is the stored number divided by 1,000, so 0.0625 returns as 0.062.
  const std::unique_ptr<TAggregationPipelineMONGODBForm> again = OpenDesigner(FSource, false);
  const TPipelineStagePanes* read = again->Frame()->StagePanes();
  EXPECT_DOUBLE_EQ(read->PanelStageInputRatioABC, 0.062);
  EXPECT_DOUBLE_EQ(read->PanelStageOutputRatioABC, 0.188);
  EXPECT_DOUBLE_EQ(read->PanelStageInputRatioAB, 0.25);
  EXPECT_DOUBLE_EQ(read->PanelStageOutputRatioBC, 0.7);
  EXPECT_DOUBLE_EQ(read->PanelStageOutputRatioAC, 0.4);

  // A copy of the data source keeps its layout apart.
  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormDuplicateDataSource(Service(), FSource, false));
  TDeverirHandle copy = 0;
  // The copy's name is not given back by the call that makes it, so the copy is looked for as a
  // data source other than the original whose name begins in the same way.
  for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(Service(), true); ++i) {
    const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainDataSource(Service(), i, true);
    if (source != FSource && CCDeverir->chartsWorkspaceFormObtainDataSourceName(Service(), source).startsWith(u"Sales Lines"_s))
      copy = source;
  }
  ASSERT_TRUE(copy);
  const std::unique_ptr<TAggregationPipelineMONGODBForm> duplicate = OpenDesigner(copy, false);
  EXPECT_NE(duplicate->RegKey(), key);
  // One third is the starting ratio. Had the copy shared the original's key, 0.062 would appear
  // here.
  EXPECT_DOUBLE_EQ(duplicate->Frame()->StagePanes()->PanelStageInputRatioABC, 1.0 / 3) << "nothing read from the original";
  duplicate->Frame()->StagePanes()->PanelStageInputRatioABC = 0.5;
  duplicate->SaveLayout();
  TDeverirRegistry registry;
  ASSERT_TRUE(registry.OpenKeyReadOnly(key));
  EXPECT_EQ(registry.ReadDword(u"PanelStageInputRatioABC"_s), 62u) << "the copy wrote under its own key";
  registry.CloseKey();

  // Without a key nothing is read or written.
  duplicate->SetRegKey({});
  // The copy's own key still holds 500 for this ratio from the save above. If LoadLayout read
  // anything after the key was emptied, 0.9 would fall back to 0.5.
  duplicate->Frame()->StagePanes()->PanelStageInputRatioABC = 0.9;
  duplicate->SaveLayout();
  duplicate->LoadLayout();
  EXPECT_DOUBLE_EQ(duplicate->Frame()->StagePanes()->PanelStageInputRatioABC, 0.9);
}

TEST_F(PipelineStageEditing, FindAndReplaceWorkOnTheStageTextAndOnlyWhileItShows)
{
  Open();
  FForm->show();
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionSource);
  EXPECT_FALSE(FForm->FindAction()->isEnabled()) << "the source has no script";
  Frame()->Select(0);
  Frame()->ShowBuilderExecute();
  // StageEditor gives the editor on show, so this makes sure that the builder is the one in front
  // and the disabled actions below are due to it.
  ASSERT_NE(Frame()->StageEditor(), Frame()->ScriptEditor());
  EXPECT_FALSE(FForm->FindAction()->isEnabled()) << "the builder shows";
  EXPECT_FALSE(FForm->ReplaceAction()->isEnabled());

  ShowStageText(0);
  ASSERT_TRUE(FForm->FindAction()->isEnabled());
  // The stage's text is kept to work out the expected result, and it has to contain the phrase: a
  // replacement that finds nothing would prove nothing.
  const QString before = StageMQL(*Frame(), 0);
  ASSERT_TRUE(before.contains(u"status"_s)) << before.toStdString();
  FForm->ReplaceAction()->trigger();
  TSearchBar2Frame* bar = Frame()->ScriptEditor()->SearchBar();
  ASSERT_TRUE(bar->isVisibleTo(FForm.get()));
  ASSERT_TRUE(bar->ShowingReplace());
  // Both boxes are filled before Find Next runs, because Replace All becomes available through a
  // successful search and then uses the text of the replace box.
  bar->FindBox()->setEditText(u"status"_s);
  bar->ReplaceEdit()->setText(u"state"_s);
  FForm->FindNextAction()->trigger();
  ASSERT_TRUE(bar->ReplaceAllButton()->isEnabled()) << "Find Next found the phrase";
  bar->ReplaceAllButton()->click();
  // QString::replace changes the string it is called on, so the expected text is made from a copy
  // of the earlier one. Every occurrence has to be replaced, in the stage's own value and not just
  // in the editor.
  EXPECT_EQ(StageMQL(*Frame(), 0), QString(before).replace(u"status"_s, u"state"_s)) << "the stage follows its replaced text";
  EXPECT_EQ(Frame()->ScriptEditor()->Text(), StageMQL(*Frame(), 0));

  // The search bar was in use a moment ago, with a phrase that was found. That must not keep the
  // actions enabled once something without a script is selected.
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionOutput);
  EXPECT_FALSE(FForm->FindAction()->isEnabled());
  EXPECT_FALSE(FForm->FindNextAction()->isEnabled());
}

TEST_F(PipelineStageEditing, PopupCommandsAreEnabledOnlyWhenTheyCanAct)
{
  Open(true);
  ShowStageText(2);
  TPipelineStageScript* script = Frame()->ScriptEditor();
  auto* memo = script->findChild<TEEAutoCompleteMemo*>();
  ASSERT_TRUE(memo);
  // The commands that work on selected text. They are checked twice with the same list, first with
  // a bare caret and then with everything selected.
  const QStringList needSelection{u"acCutM"_s,          u"acCopyM"_s,         u"acCopyQuoted"_s,
                                  u"acCopyQuotedJava"_s, u"acCopyQuotedC"_s,   u"acCopyQuotedPHP"_s,
                                  u"acCopyQuotedDelphi"_s, u"acCopyQuotedObjC"_s, u"acCreateSnippet"_s};
  memo->SetCurrentPosition(0);
  // The enabled states are brought up to date by this call, so it comes before each reading of
  // them.
  script->UpdateEditorActions();
  for (const QString& name : needSelection)
    EXPECT_FALSE(script->EditorAction(name)->isEnabled()) << name.toStdString();
  EXPECT_FALSE(script->EditorAction(u"acUndoM"_s)->isEnabled()) << "a stage's text opens without history";
  EXPECT_TRUE(script->EditorAction(u"acSelectAllM"_s)->isEnabled());
  EXPECT_TRUE(script->EditorAction(u"acSQLFormatting"_s)->isEnabled());

  script->RunCommand(TQueryEditorCommand::SelectAll);
  script->UpdateEditorActions();
  for (const QString& name : needSelection)
    EXPECT_TRUE(script->EditorAction(name)->isEnabled()) << name.toStdString();


  // Cutting the whole text has to reach the stage's value at once, and so does the undo that
  // follows. The actions are refreshed in between because triggering a disabled action does
  // nothing.
  script->EditorAction(u"acCutM"_s)->trigger();
  EXPECT_TRUE(StageMQL(*Frame(), 2).isEmpty()) << "a cut is an edit of the stage";
  script->UpdateEditorActions();
  ASSERT_TRUE(script->EditorAction(u"acUndoM"_s)->isEnabled());
  script->EditorAction(u"acUndoM"_s)->trigger();
  EXPECT_FALSE(StageMQL(*Frame(), 2).isEmpty());
  EXPECT_EQ(StageMQL(*Frame(), 2), script->Text());
}

// The popup's "Select Current Statement" counts its use with the statistics library and selects
// the statement around the caret; the same command run otherwise counts nothing.
TEST_F(PipelineStageEditing, SelectCurrentStatementFromThePopupIsCountedOnce)
{
  // The recorder below is a lambda without captures, as a plain function pointer requires, so the
  // list it writes to has to be static. Being static it outlives one run of the test, hence the
  // clear.
  static QStringList events;
  events.clear();
  LoadLibStat();
  ASSERT_EQ(LibStatLoadState(), lsLoaded);
  const auto unload = qScopeGuard([] { UnloadLibStat(); });
  // Replaces the library's entry for sending events, so the calls land in the list. It is declared
  // after the unload guard and is therefore destroyed before it, while the library is still
  // loaded.
  const TScopedEntry<decltype(LibStat::statSendEvent)> record(
    LibStat::statSendEvent, [](void*, const char* event, int32_t, int32_t) { events.append(QString::fromUtf8(event)); });
  Open(true);
  ShowStageText(2);
  TPipelineStageScript* script = Frame()->ScriptEditor();
  auto* memo = script->findChild<TEEAutoCompleteMemo*>();
  ASSERT_TRUE(memo);
  memo->SetCurrentPosition(1);
  script->RunCommand(TQueryEditorCommand::SelectCurrentStatement);
  EXPECT_TRUE(events.isEmpty()) << events.join(u", "_s).toStdString();
  // The first command left a statement selected. Caret and both ends of the selection go back to
  // position 1, so that the selection checked below can come from the popup's action alone.
  memo->SetCurrentPosition(1);
  memo->SetSelectionStart(0, 1);
  memo->SetSelectionEnd(0, 1);
  script->EditorAction(u"acSelectCurrentStatementM"_s)->trigger();
  EXPECT_EQ(events, QStringList{u"Event:QueryForm:SelectCurrentStatement"_s});
  // Both sides are trimmed, so blanks or line ends around the statement make no difference.
  EXPECT_EQ(QString::fromUtf8(memo->GetSelectedText()).trimmed(), script->Text().trimmed());
}

TEST_F(PipelineStageEditing, ZoomActsOnTheStageTextWhileItShowsAndTheWindowsZoomOnTheScriptPreviewPage)
{
  Open(true);
  const TQueryTextEditor* editor = Frame()->ScriptEditor()->Editor();
  const auto frameZoom = [this](const QString& name) { Frame()->findChild<QAction*>(name)->trigger(); };
  // The window's own zoom actions, not the frame's of the same names.
  const auto windowZoom = [this](const QString& name) {
    // findChild searches the whole tree by default and could then return the frame's action of the
    // same name; the option limits it to the window's own children.
    FForm->findChild<QAction*>(name, Qt::FindDirectChildrenOnly)->trigger();
  };

  Frame()->Select(0);
  Frame()->ShowBuilderExecute();
  ASSERT_NE(Frame()->StageEditor(), Frame()->ScriptEditor());
  frameZoom(u"acZoomIn"_s);
  EXPECT_EQ(editor->Zoom(), 0) << "the builder shows";
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionSource);
  frameZoom(u"acZoomIn"_s);
  EXPECT_EQ(editor->Zoom(), 0) << "the source has no script";

  ShowStageText(0);
  // Each expected value includes the steps before it: in twice gives 2, out gives 1, reset gives
  // 0, and out again gives -1, so zooming out goes below the starting size.
  const std::vector<std::pair<QString, int>> steps{
    {u"acZoomIn"_s, 1}, {u"acZoomIn"_s, 2}, {u"acZoomOut"_s, 1}, {u"acZoomReset"_s, 0}, {u"acZoomOut"_s, -1}};
  for (const auto& [action, zoom] : steps) {
    frameZoom(action);
    EXPECT_EQ(editor->Zoom(), zoom) << action.toStdString();
  }
  // Puts the editor back to 0, which the check after the window's zoom relies on.
  frameZoom(u"acZoomReset"_s);

  QPlainTextEdit* preview = FForm->ScriptPreview();
  // The starting size is kept because the preview's font has no fixed size here; growth and
  // shrinkage are judged against it, and the reset has to return to exactly this value.
  const qreal size = preview->font().pointSizeF();
  windowZoom(u"acZoomIn"_s);
  EXPECT_EQ(preview->font().pointSizeF(), size) << "the Pipeline page shows";
  EXPECT_EQ(editor->Zoom(), 0) << "the window's zoom leaves the stage's text";
  // The window's zoom looks at the page in front, so the same action that did nothing on the
  // Pipeline page now changes the preview's font.
  FForm->Pages()->setCurrentWidget(preview);
  windowZoom(u"acZoomIn"_s);
  windowZoom(u"acZoomIn"_s);
  EXPECT_GT(preview->font().pointSizeF(), size);
  windowZoom(u"acZoomReset"_s);
  EXPECT_EQ(preview->font().pointSizeF(), size);
  windowZoom(u"acZoomOut"_s);
  EXPECT_LT(preview->font().pointSizeF(), size);
}

TEST_F(PipelineStageEditing, PasteFromClipboardStackPastesTheEditorsEarlierCopiesInTurn)
{
  Open(true);
  ShowStageText(2);
  TPipelineStageScript* script = Frame()->ScriptEditor();
  auto* memo = script->findChild<TEEAutoCompleteMemo*>();
  ASSERT_TRUE(memo);
  QAction* stack = script->EditorAction(u"acPasteFromClipboardStack"_s);
  ASSERT_TRUE(stack);
  EXPECT_FALSE(script->PopupMenu()->actions().contains(stack)) << "the popup has no item for it";
  // Places the caret and then both ends of selection number 0, counted in bytes with the end
  // excluded. Equal values give a bare caret.
  const auto select = [memo](int64_t start, int64_t end) {
    memo->SetCurrentPosition(end);
    memo->SetSelectionStart(0, start);
    memo->SetSelectionEnd(0, end);
  };

  // The offsets used below belong to this text: bytes 2 to 7 are "first" and 12 to 18 are
  // "second". Copying them in this order makes "second" the latest copy.
  const QByteArray base = "{ first: 1, second: 2 }";
  memo->SetText(base);
  select(2, 7);
  script->RunCommand(TQueryEditorCommand::Copy);
  select(12, 18);
  script->RunCommand(TQueryEditorCommand::Copy);
  // A copy made elsewhere is no copy of the editors'.
  QGuiApplication::clipboard()->setText(u"outside"_s);
  script->UpdateEditorActions();
  ASSERT_TRUE(stack->isEnabled());

  // The caret goes behind the last character, so that the first paste is added and replaces
  // nothing.
  select(base.size(), base.size());
  stack->trigger();
  EXPECT_EQ(memo->GetText(), base + "second") << "the latest copy first";
  EXPECT_EQ(memo->GetSelectedText(), "second") << "and selected";
  // The pasted word is still selected, so this second paste takes its place instead of standing
  // behind it: the text ends in "first" and no longer in "second".
  stack->trigger();
  EXPECT_EQ(memo->GetText(), base + "first") << "again: the one before it in its place";
  EXPECT_EQ(StageMQL(*Frame(), 2), script->Text()) << "a paste is an edit of the stage";

  // Moving the caret ends the turn. The next paste therefore begins with the latest copy again,
  // and "second" lands in front while the pasted "first" stays at the end.
  select(0, 0);
  stack->trigger();
  EXPECT_EQ(memo->GetText(), "second" + base + "first") << "elsewhere it starts from the latest again";

  const auto plain = OpenDesigner(FSource, false);
  plain->Frame()->ScriptEditor()->UpdateEditorActions();
  EXPECT_FALSE(plain->Frame()->ScriptEditor()->EditorAction(u"acPasteFromClipboardStack"_s)->isEnabled())
    << "a plain text box has no clipboard stack";
}

TEST_F(PipelineStageEditing, TheSnippetPaneFollowsTheProjectsSnippetsAndInsertsOneIntoTheStage)
{
  const QString folder = Engine::SnippetFolder();
  ASSERT_TRUE(QDir().mkpath(folder));
  // One snippet for MongoDB and one for MySQL, both saved and fetched alike, so that just the
  // connection type can decide which of them the pane lists.
  const Engine::TSnippetValues snippets[] = {
    {u"Unwind lines"_s, int32_t(ccMONGODB), {}, {}, u"{ path: '$lines' }"_s, {}, false},
    {u"Recent rows"_s, int32_t(ccMYSQL), {}, {}, u"ORDER BY id DESC"_s, {}, false}};
  // Completion is switched on for the moment in which the designer opens and put back straight
  // after, so a failed check further down cannot leave the option changed for other tests.
  const bool completion = std::exchange(DeverirOptions.UseCodeCompletion, true);
  Open(true);
  DeverirOptions.UseCodeCompletion = completion;
  FForm->show();
  ShowStageText(2);
  auto* pane = qobject_cast<TSnippetManagerFrame*>(Frame()->SnippetManagerFrame());
  ASSERT_TRUE(pane);
  EXPECT_EQ(pane->parentWidget(), Frame()->SnippetPanel()) << "the pane stands in the frame's snippet panel";
  EXPECT_EQ(pane->ConnType(), ccMONGODB);

  // The snippets saved after the designer opened reach the pane as the program's main form
  // reports the project's list cached.
  for (const Engine::TSnippetValues& snippet : snippets) {
    // The file object ends with each round of the loop, which flushes and closes the file, so the
    // contents are complete on disk before the snippets are fetched.
    QFile file(folder + u'/' + snippet.Name + u".json"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Engine::SnippetFileText(snippet));
  }
  // The steps stand in the order in which the program has them: the project that owns the
  // workspace is found, its snippets are fetched, the cached group lists are rebuilt, and then the
  // notification goes out. The pane reads the cached list when told, so an earlier notification
  // would show it the old one.
  const TDeverirHandle project = CCDeverir->chartsWorkspaceFormObtainWorkspaceOwner(Service());
  auto* wrapper = dynamic_cast<TCMProject*>(ObtainCMBase(project, true));
  ASSERT_TRUE(wrapper);
  TCCDeverirFetchObjects fetch;
  fetch.FCCHandle = CCDeverir->FCCHandle;
  ASSERT_TRUE(fetch.fetchSnippets(project));
  UpdateGroupObjectLists(wrapper, gnSnippet);
  CONotificationCenter->postNotification(u"ProjectObjectListCached"_s, project,
                                         reinterpret_cast<void*>(intptr_t(TCMObjectType::Snippet)));
  // Names of the snippets the pane shows at this moment, asked for again on each try of the wait
  // below.
  const auto listed = [pane] {
    QStringList names;
    for (const TCMSnippet* snippet : pane->VisibleSnippets())
      names << snippet->FName_Cache;
    return names;
  };
  ASSERT_TRUE(WaitUntil([&] { return listed() == QStringList{u"Unwind lines"_s}; }))
    << listed().join(u", "_s).toStdString() << ": a MongoDB editor lists only MongoDB snippets";

  auto* memo = Frame()->ScriptEditor()->findChild<TEEAutoCompleteMemo*>();
  ASSERT_TRUE(memo);
  // The pane's snippets complete in the stage's text too.
  memo->SetText("");
  memo->EditorWidget()->setFocus();
  // Typed as single key events that carry their text, because the completion list opens as
  // characters are typed and not when text is set.
  for (const QChar character : u"Unwi"_s)
    QTest::sendKeyEvent(QTest::Click, memo->EditorWidget(), Qt::Key_unknown, QString(character), Qt::NoModifier);
  ASSERT_TRUE(memo->IsAutoCompleteWindowShowing());
  const QAbstractItemModel* offered = memo->AutoCompleteBox()->model();
  QStringList rows;
  for (int row = 0; row < offered->rowCount(); ++row)
    rows << offered->index(row, 0).data().toString();
  EXPECT_TRUE(rows.contains(u"Unwind lines"_s)) << rows.join(u", "_s).toStdString();
  // Closes the list, so it cannot take part in the insertion that follows.
  QTest::keyClick(memo->EditorWidget(), Qt::Key_Escape);

  // Removes the typed letters; the text must consist of the inserted snippet alone for the
  // comparisons below.
  memo->SetText("");
  pane->InsertIntoHost(pane->VisibleSnippets().constFirst());
  EXPECT_EQ(Frame()->ScriptEditor()->Text(), u"{ path: '$lines' }"_s);
  EXPECT_EQ(StageMQL(*Frame(), 2), u"{ path: '$lines' }"_s) << "an inserted snippet is an edit of the stage";
  QDir(folder).removeRecursively();
}

// The program's main form turns the core library's report of a changed list into the cached list
// a pane follows, beside the stage and on the data source designer's "Snippet" page alike.
TEST_F(PipelineStageEditing, ASnippetSavedFromThePaneShowsInItsListAtOnce)
{
  QDir(Engine::SnippetFolder()).removeRecursively();
  // Runs on every way out of the test, including the early return of a failed ASSERT, so saved
  // snippets do not reach the next test.
  const auto clean = qScopeGuard([] { QDir(Engine::SnippetFolder()).removeRecursively(); });
  // The main form has to exist before a snippet is saved, since it passes the report of the
  // changed list on. The test before this one has no such form and posts the notification itself.
  TVexmoreMainForm main;
  Open(true);
  FForm->show();
  ShowStageText(2);
  auto* pane = qobject_cast<TSnippetManagerFrame*>(Frame()->SnippetManagerFrame());
  ASSERT_TRUE(pane);
  SaveSnippetThroughThePane(*pane, u"beside the stage"_s);

  FWindow->OpenDataSourceObject(FSource);
  TChartsDataSourceDesignForm* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(designer->OpenPipelineEditor(u"orders"_s));
  ASSERT_NO_FATAL_FAILURE(ClickInfoPageTab(*designer, designer->SnippetPage()));
  // The pane is fetched through the embedded designer's frame, although it stands on the Snippet
  // page: the frame still knows the list that it has lent out.
  auto* lent = qobject_cast<TSnippetManagerFrame*>(designer->PipelineEditor()->Designer()->Frame()->SnippetManagerFrame());
  ASSERT_TRUE(lent);
  ASSERT_TRUE(lent->isVisible());
  SaveSnippetThroughThePane(*lent, u"shipped only"_s);
}

// The window's View menu, as the user opens it from the menu bar.
QMenu* ViewMenu(const TAggregationPipelineMONGODBForm& form)
{
  // Captions are compared with their ampersand. If no top menu matches, the result is null, which
  // callers check or rely on not happening.
  for (QAction* top : form.MainMenuBar()->actions())
    if (top->text() == u"&View"_s)
      return top->menu();
  return nullptr;
}

std::optional<uint32_t> StoredShowSnippet()
{
  // A registry object of its own for each call reads the value as it is stored now. It lies
  // directly under the product's key, not under a pipeline's layout key, so it applies to all
  // windows. No value is returned if the key cannot be opened.
  TDeverirRegistry registry;
  if (!registry.OpenKeyReadOnly(ProductKey))
    return std::nullopt;
  return registry.ReadDword(u"ShowSnippet"_s);
}

TEST_F(PipelineStageEditing, CodeSnippetShowsAndHidesTheSnippetPaneBesideTheStageAndKeepsTheChoice)
{
  // Switched off before the designer opens, so the hidden pane and the unticked item show that the
  // window took its start from the option.
  const bool shown = std::exchange(DeverirOptions.ShowSnippet, false);
  Open(true);
  FForm->show();
  ShowStageText(2);
  QWidget* panel = Frame()->SnippetPanel();
  ASSERT_TRUE(Frame()->SnippetManagerFrame());
  EXPECT_FALSE(panel->isVisible()) << "the option is off";
  QMenu* view = ViewMenu(*FForm);
  ASSERT_TRUE(view);
  QAction* codeSnippet = MenuItem(*view, u"Code Snippet"_s);
  ASSERT_EQ(codeSnippet, FForm->CodeSnippetAction());
  EXPECT_FALSE(codeSnippet->isChecked());

  struct TStep {
    bool Shown;
    uint32_t Stored;
  };
  // Three triggers go on, off and on. Tick, option, panel and stored value must agree after each
  // one, and the odd number leaves the pane shown for the checks of its width.
  for (const TStep& step : {TStep{true, 1}, TStep{false, 0}, TStep{true, 1}}) {
    codeSnippet->trigger();
    EXPECT_EQ(codeSnippet->isChecked(), step.Shown);
    EXPECT_EQ(DeverirOptions.ShowSnippet, step.Shown);
    EXPECT_EQ(panel->isVisible(), step.Shown);
    EXPECT_EQ(StoredShowSnippet(), step.Stored) << "the choice is kept for the next window";
  }
  EXPECT_TRUE(Frame()->SnippetManagerFrame()->isVisible());
  // The width of 250 is scaled for the panel's screen in the same way as in the program, and two
  // pixels are allowed for rounding.
  EXPECT_NEAR(panel->width(), ScaleValue(panel, 250), 2) << "the pane opens at its own width";
  EXPECT_GT(Frame()->StageEditor()->width(), panel->width()) << "beside the stage, not over it";

  // An embedding host hides the pane; a stage's text brings it back while the option is on.
  FForm->HidePanelSnippet();
  EXPECT_FALSE(panel->isVisible());
  // Hiding the panel did not touch the option. Selecting the source must not bring the pane back,
  // because there is no script to insert into; showing the text of a stage does.
  Frame()->Select(TAggregationPipelineDesignFrame::SelectionSource);
  EXPECT_FALSE(panel->isVisible());
  ShowStageText(1);
  EXPECT_TRUE(panel->isVisible());

  // A plain text box has no snippets: its window shows no empty pane.
  const auto plain = OpenDesigner(FSource, false);
  plain->show();
  plain->Frame()->Select(2);
  plain->Frame()->ShowEditorExecute();
  EXPECT_FALSE(plain->Frame()->SnippetManagerFrame());
  // The tick follows the option, which is still on, while the panel follows whether there is a
  // list to show. Here the two differ on purpose.
  EXPECT_TRUE(plain->CodeSnippetAction()->isChecked());
  EXPECT_FALSE(plain->Frame()->SnippetPanel()->isVisible());
  DeverirOptions.ShowSnippet = shown;
}

// Embedded in the data source designer, the pipeline's snippet list stands on the designer's
// "Snippet" page: the panel beside the stage stays hidden whatever Code Snippet and a stage's text
// ask, and the list goes with the editor.
TEST_F(PipelineStageEditing, InTheDataSourceDesignerTheSnippetListStandsOnTheDesignersSnippetPage)
{
  const bool shown = std::exchange(DeverirOptions.ShowSnippet, true);
  const auto restore = qScopeGuard([shown] { DeverirOptions.ShowSnippet = shown; });
  FWindow->OpenDataSourceObject(FSource);
  TChartsDataSourceDesignForm* designer = DataSourceDesignerInTab(FSource);
  ASSERT_TRUE(designer);
  ASSERT_TRUE(designer->OpenPipelineEditor(u"orders"_s));
  TChartsDataSourceAggregationPipelineMONGODBForm* editor = designer->PipelineEditor();
  ASSERT_TRUE(editor);
  TAggregationPipelineMONGODBForm* form = editor->Designer();
  TAggregationPipelineDesignFrame* frame = form->Frame();
  // Held in a QPointer, because the list is expected to be destroyed while the test still looks at
  // it; the pointer then turns null and does not dangle.
  QPointer<QWidget> snippets = frame->SnippetManagerFrame();
  ASSERT_TRUE(snippets);
  EXPECT_TRUE(designer->SnippetPage()->isAncestorOf(snippets));
  EXPECT_FALSE(editor->isAncestorOf(snippets));
  frame->Select(2);
  frame->ShowEditorExecute();
  EXPECT_FALSE(frame->SnippetPanel()->isVisible()) << "an empty panel beside the stage";
  // The first round switches the option off and the second switches it on, so the panel is checked
  // in both states and the option ends as it began.
  for (int toggle = 0; toggle < 2; ++toggle) {
    form->CodeSnippetAction()->trigger();
    EXPECT_FALSE(frame->SnippetPanel()->isVisible()) << "an empty panel beside the stage";
  }
  EXPECT_TRUE(designer->SnippetPage()->isAncestorOf(snippets)) << "the list went back beside the stage";
  ASSERT_NO_FATAL_FAILURE(ClickInfoPageTab(*designer, designer->SnippetPage()));
  EXPECT_TRUE(snippets->isVisible());

  ASSERT_EQ(editor->CancelButton()->text(), u"Back"_s);
  QTest::mouseClick(editor->CancelButton(), Qt::LeftButton);
  // The editor need not be gone when the click returns, so the test waits for it, and then for the
  // list, whose end shows in the QPointer turning null.
  ASSERT_TRUE(WaitUntil([designer] { return !designer->PipelineEditor(); }));
  EXPECT_TRUE(designer->InfoPages()->IsPageHidden(designer->SnippetPage()));
  EXPECT_TRUE(WaitUntil([&snippets] { return snippets.isNull(); })) << "the list outlives its editor";
}

TEST_F(PipelineStageEditing, TheWindowsMenuBarHoldsItsCommandsAndTheDataSourceDesignerHidesIt)
{
  Open();
  QStringList tops;
  for (QAction* top : FForm->MainMenuBar()->actions())
    tops << top->text();
  EXPECT_EQ(tops, (QStringList{u"&File"_s, u"&Edit"_s, u"&View"_s, u"&Pipeline"_s, u"&Window"_s, u"&Help"_s}));
  // Separators have no text of their own to tell them by, so they are written as a dash and the
  // grouping of a menu is compared along with its captions.
  const auto captions = [](const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions())
      texts << (action->isSeparator() ? u"-"_s : action->text());
    return texts;
  };
  // Each entry is the position in the menu bar with the expected captions. Position 4, the Window
  // menu, is left out because its contents depend on the open windows and are checked further
  // down.
  const std::vector<std::pair<int, QStringList>> menus{
    {0, {u"New"_s, u"Save"_s, u"Save As..."_s, u"-"_s, u"Export Result"_s, u"-"_s, u"Close"_s}},
    {1, {u"Copy"_s, u"Paste"_s, u"-"_s, u"Find"_s, u"Find Next"_s, u"Replace"_s}},
    {2, {u"Code Snippet"_s, u"-"_s, u"Zoom"_s}},
    {3, {u"Preview All"_s, u"-"_s, u"Run"_s, u"Explain"_s, u"Stop"_s}},
    {5, {u"Deverir Dravent Help"_s, u"Online Documentation"_s}}};
  for (const auto& [index, expected] : menus)
    EXPECT_EQ(captions(FForm->MainMenuBar()->actions().at(index)->menu()), expected) << index;
  QMenu* zoom = MenuItem(*ViewMenu(*FForm), u"Zoom"_s)->menu();
  ASSERT_TRUE(zoom);
  EXPECT_EQ(captions(zoom), (QStringList{u"Zoom In"_s, u"Zoom Out"_s, u"Reset"_s}));
  EXPECT_EQ(zoom->actions().at(0), FForm->findChild<QAction*>(u"acZoomIn"_s, Qt::FindDirectChildrenOnly))
    << "the window's zoom of the script preview";

  // The Window menu lists the open windows, this one ticked, as it opens.
  FForm->setWindowTitle(u"orders pipeline"_s);
  QMenu* window = FForm->MainMenuBar()->actions().at(4)->menu();
  // The signal is emitted directly, which fills the list as opening the menu would, without a
  // popup that takes over the input.
  emit window->aboutToShow();
  QAction* own = MenuItem(*window, u"orders pipeline"_s);
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->isChecked());
  EXPECT_TRUE(MenuItem(*window, u"Next Window"_s));

  // Export Result acts on the pipeline the window edits: enabled as the File menu opens.
  QMenu* file = FForm->MainMenuBar()->actions().at(0)->menu();
  // Disabled first, so that the enabled state below can come from nothing but the File menu's
  // opening.
  FForm->ExportResultAction()->setEnabled(false);
  emit file->aboutToShow();
  EXPECT_TRUE(FForm->ExportResultAction()->isEnabled());

  TChartsDataSourceAggregationPipelineMONGODBForm embedded;
  embedded.show();
  EXPECT_FALSE(embedded.Designer()->MainMenuBar()->isVisible());
  EXPECT_FALSE(embedded.Designer()->Frame()->SnippetPanel()->isVisible());
  // The host saves with its own button: the window's Save, Run, Explain and Export Result stay
  // out of sight.
  for (QAction* hidden : {embedded.Designer()->SaveAction(), embedded.Designer()->RunAction(),
                          embedded.Designer()->ExplainAction(), embedded.Designer()->ExportResultAction()})
    EXPECT_FALSE(hidden->isVisible()) << hidden->text().toStdString();
}

// The tool bar's items in their order, as the user sees them on each page; Import Aggregation
// Pipeline shows only for a host that takes it. Each command answers its key.
TEST_F(PipelineStageEditing, TheToolBarShowsItsCommandsInOrderAndEachCommandHasItsKey)
{
  Open();
  FForm->show();
  auto* bar = FForm->findChild<QToolBar*>(u"ToolBar"_s);
  ASSERT_TRUE(bar);
  // Collects what the tool bar shows at the moment of the call. The button's own text is preferred
  // to the action's, as that is what the user reads; an action without a tool button falls back to
  // its own text.
  const auto shown = [bar] {
    QStringList items;
    for (QAction* action : bar->actions()) {
      auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
      if (action->isVisible())
        items << (action->isSeparator() ? u"-"_s : button ? button->text() : action->text());
    }
    return items;
  };
  // The commands that stay the same on both pages; the page in front decides which commands stand
  // between Save and these.
  const QStringList tail{u"-"_s, u"Preview All"_s, u"Run"_s, u"Explain"_s, u"Stop"_s};
  EXPECT_EQ(shown(), QStringList({u"Save"_s, u"Import Query"_s}) + tail);
  FForm->Pages()->setCurrentWidget(FForm->ScriptPreview());
  EXPECT_EQ(shown(), QStringList({u"Save"_s, u"Export Query"_s}) + tail);
  FForm->Pages()->setCurrentWidget(Frame());
  int imports = 0;
  // Setting a callback is what makes the item appear. The counter then shows that one trigger
  // calls the host exactly once.
  FForm->SetImportAggregationPipelineCallback([&imports] { ++imports; });
  EXPECT_EQ(shown(), QStringList({u"Save"_s, u"Import Query"_s, u"Import Aggregation Pipeline"_s}) + tail);
  FForm->ImportAggregationPipelineAction()->trigger();
  EXPECT_EQ(imports, 1);

  const std::pair<QAction*, QKeySequence> keys[] = {
    {FForm->NewAction(), QKeySequence(u"Ctrl+N"_s)},          {FForm->SaveAction(), QKeySequence(u"Ctrl+S"_s)},
    {FForm->SaveAsAction(), QKeySequence(u"Ctrl+Shift+S"_s)}, {FForm->RunAction(), QKeySequence(u"Ctrl+R"_s)},
    {FForm->StopAction(), QKeySequence(u"Ctrl+T"_s)},         {FForm->HelpAction(), QKeySequence(u"F1"_s)},
    {FForm->OfficialDocAction(), QKeySequence(u"Ctrl+F1"_s)}, {FForm->FindAction(), QKeySequence(u"Ctrl+F"_s)}};
  for (const auto& [action, key] : keys)
    EXPECT_EQ(action->shortcut(), key) << action->text().toStdString();

  // Run and Explain change nothing and leave no busy cursor behind.
  const QStringList before{StageMQL(*Frame(), 0), StageMQL(*Frame(), 1), StageMQL(*Frame(), 2)};
  for (QAction* action : {FForm->RunAction(), FForm->ExplainAction()}) {
    // Triggering a disabled action does nothing, and the checks after it would then pass without
    // Run or Explain having been tried.
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << action->text().toStdString();
  }
  EXPECT_EQ((QStringList{StageMQL(*Frame(), 0), StageMQL(*Frame(), 1), StageMQL(*Frame(), 2)}), before);
  EXPECT_TRUE(FForm->CanClose());
}

// Stop's key ends a running preview; F1 asks the manual, here on a desktop that has no program
// for it, which a box then says.
TEST_F(PipelineStageEditing, CtrlTStopsARunningPreviewAndF1AsksForTheManual)
{
  Open();
  FForm->show();
  // Shortcuts act in the active window, so the test has to wait until the desktop has really
  // activated this one before it presses a key.
  FForm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
  // Both spies are set up before the preview starts, so neither signal can come too early to be
  // counted.
  QSignalSpy stopped(FForm->StopAction(), &QAction::triggered);
  QSignalSpy finished(Frame(), &TAggregationPipelineDesignFrame::PreviewFinished);
  FForm->PreviewAllAction()->trigger();
  ASSERT_TRUE(Frame()->IsProcessing());
  // The controls the keyboard was in are disabled while the preview runs: the key still acts.
  QTest::keyClick(FForm.get(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(stopped.count(), 1);
  // The signal may already have come during the key press. wait() looks for a new one and would
  // then run into its 30 seconds, so the count is asked first.
  ASSERT_TRUE(finished.count() > 0 || finished.wait(30000));

  QTemporaryDir nothing;
  const QByteArray searchPath = qgetenv("PATH");
  // The search path is pointed at an empty folder, where no program to open the manual can be
  // found. The guard puts the old path back on every way out.
  qputenv("PATH", QFile::encodeName(nothing.path()));
  const auto restore = qScopeGuard([&searchPath] { qputenv("PATH", searchPath); });
  // Messages gathered earlier are dropped, so the first one in the list has to be the answer to
  // F1.
  FBoxes.clear();
  // The key is pressed in the diagram and not on the window itself, which shows that the shortcut
  // reaches the window from a widget inside it.
  Frame()->DiagramView()->setFocus();
  QTest::keyClick(Frame()->DiagramView(), Qt::Key_F1);
  ASSERT_TRUE(WaitUntil([this] { return !FBoxes.isEmpty(); }));
  const QString told = FBoxes.constFirst();
  EXPECT_TRUE(told.startsWith(u"The manual could not be opened"_s)) << told.toStdString();
  EXPECT_TRUE(told.contains(QDir::toNativeSeparators(ManualPath()))) << told.toStdString();
}

// Copy and Paste act on the text box that has the keyboard: here the stage's text.
TEST_F(PipelineStageEditing, CopyAndPasteActOnTheStagesTextThatHasTheKeyboard)
{
  Open();
  FForm->show();
  FForm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
  ShowStageText(2);
  auto* text = qobject_cast<QPlainTextEdit*>(Frame()->ScriptEditor()->Editor()->Widget());
  ASSERT_TRUE(text);
  // The commands look for the text box with the keyboard, so without this focus there would be
  // nothing for them to act on.
  text->setFocus();
  text->selectAll();
  // Emptied, so the text found afterwards must have been put there by the Copy action.
  QGuiApplication::clipboard()->clear();
  FForm->CopyAction()->trigger();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), StageMQL(*Frame(), 2));
  const QString pasted = u"{ path: '$lines', preserveNullAndEmptyArrays: true }"_s;
  // If the stage already held this text, the paste could not be told from doing nothing.
  ASSERT_NE(StageMQL(*Frame(), 2), pasted);
  QGuiApplication::clipboard()->setText(pasted);
  // With everything selected the paste replaces the whole text, which allows an exact comparison
  // with the stage's value.
  text->selectAll();
  FForm->PasteAction()->trigger();
  EXPECT_EQ(StageMQL(*Frame(), 2), pasted);
}

TEST_F(PipelineStageEditing, CreateSnippetOpensTheSnippetDesignerWithTheSelectedText)
{
  Open(true);
  ShowStageText(2);
  TPipelineStageScript* script = Frame()->ScriptEditor();
  script->RunCommand(TQueryEditorCommand::SelectAll);
  script->UpdateEditorActions();
  QAction* create = script->EditorAction(u"acCreateSnippet"_s);
  ASSERT_TRUE(create->isEnabled());
  QByteArray shown;
  QString caption;
  // Registered before the action is triggered, because the trigger does not return until the modal
  // designer closes. The text and the caption are copied out, since the designer may no longer
  // exist when they are compared.
  OnModalDialog<TSnippetDesignForm>([&](TSnippetDesignForm& designer) {
    // The designer is still loading when it first appears; its code is read once it is no longer
    // busy.
    EXPECT_TRUE(ServeMainThreadUntil([&] { return !designer.IsBusy(); }));
    shown = designer.EEMemo_Code()->GetText();
    caption = designer.windowTitle();
    // Leaving a new snippet unsaved asks whether to save it: No.
    OnModalDialog<TWDialogForm>([](TWDialogForm& box) { box.btNo->click(); });
    designer.btCancel->click();
  });
  create->trigger();
  EXPECT_EQ(QString::fromUtf8(shown), StageMQL(*Frame(), 2));
  EXPECT_EQ(caption, u"* New Snippet"_s);
}

TEST_F(PipelineStageEditing, CompletionOffersTheOperatorsAndTheCollectionsFields)
{
  const bool completion = std::exchange(DeverirOptions.UseCodeCompletion, true);
  Open(true);
  DeverirOptions.UseCodeCompletion = completion;
  FForm->show();
  // Has to stand before the stage's text is shown: that starts the reading of the fields, and a
  // signal sent before the spy exists would be lost.
  QSignalSpy fields(Frame(), &TAggregationPipelineDesignFrame::BuilderFieldsLoaded);
  ShowStageText(2);
  ASSERT_TRUE(fields.wait(30000)) << "the fields are read on a worker";
  auto* memo = Frame()->ScriptEditor()->findChild<TEEAutoCompleteMemo*>();
  ASSERT_TRUE(memo);
  // Starts from an empty text each time, types the characters one by one and returns the rows
  // offered. If no list opens the result is empty, so the check fails with the typed text as its
  // message. Escape closes the list before the next case begins.
  const auto rowsAfterTyping = [memo](const QString& text) {
    memo->SetText("");
    memo->EditorWidget()->setFocus();
    for (const QChar character : text)
      QTest::sendKeyEvent(QTest::Click, memo->EditorWidget(), Qt::Key_unknown, QString(character), Qt::NoModifier);
    QStringList rows;
    if (!memo->IsAutoCompleteWindowShowing())
      return rows;
    const QAbstractItemModel* model = memo->AutoCompleteBox()->model();
    for (int row = 0; row < model->rowCount(); ++row)
      rows << model->index(row, 0).data().toString();
    QTest::keyClick(memo->EditorWidget(), Qt::Key_Escape);
    return rows;
  };
  // Part of a word is typed and the full one must be among the rows. The last two cases concern
  // one field: "stat" offers the bare name "status", and "$stat" offers it as the path "$status".
  const std::vector<std::pair<QString, QString>> cases{
    {u"$unw"_s, u"$unwind"_s}, {u"$elemM"_s, u"$elemMatch"_s}, {u"$addTo"_s, u"$addToSet"_s},
    {u"stat"_s, u"status"_s},  {u"$stat"_s, u"$status"_s}};
  for (const auto& [typed, offered] : cases)
    EXPECT_TRUE(rowsAfterTyping(typed).contains(offered)) << typed.toStdString();
}

TEST_F(PipelineStageEditing, WhileAPreviewRunsOnlyStopActs)
{
  Open();
  QSignalSpy finished(Frame(), &TAggregationPipelineDesignFrame::PreviewFinished);
  FForm->PreviewAllAction()->trigger();
  // The preview is already marked as running when the trigger returns, so the states below are
  // read while it runs and without waiting.
  ASSERT_TRUE(Frame()->IsProcessing());
  EXPECT_TRUE(FForm->StopAction()->isEnabled());
  for (QAction* action : {FForm->PreviewAllAction(), FForm->ImportQueryAction(), FForm->SaveAction(),
                          FForm->RunAction(), FForm->ExplainAction()})
    EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
  // Export Query stands on the Script Preview page only.
  FForm->Pages()->setCurrentWidget(FForm->ScriptPreview());
  EXPECT_FALSE(FForm->ExportQueryAction()->isEnabled());
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_FALSE(FForm->StopAction()->isEnabled());
  // The same commands must come back after the preview has finished. Import Query is missing here
  // because the Script Preview page is in front; it is checked after the change back to the
  // Pipeline page.
  for (QAction* action : {FForm->PreviewAllAction(), FForm->SaveAction(), FForm->RunAction(), FForm->ExplainAction()})
    EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
  EXPECT_TRUE(FForm->ExportQueryAction()->isEnabled());
  FForm->Pages()->setCurrentWidget(Frame());
  EXPECT_TRUE(FForm->ImportQueryAction()->isEnabled());
}

TEST(PipelinePreviewMessages, AMessageIsCutAtItsFirst4096Characters)
{
  TPipelinePreviewPane pane(u"Output Preview"_s, 0);
  // Lengths on both sides of the limit: 4,096 characters are kept whole, 4,097 lose exactly one,
  // and a much longer message is cut to the same size.
  const std::vector<std::pair<qsizetype, qsizetype>> cases{{10, 10}, {4096, 4096}, {4097, 4096}, {100000, 4096}};
  for (const auto& [length, shown] : cases) {
    QString message(length, u'x');
    // Marks the beginning, so a cut that kept the last 4,096 characters instead of the first would
    // be noticed in spite of its right length.
    message[0] = u'!';
    pane.ShowMessage(message);
    EXPECT_EQ(pane.Message().size(), shown) << length;
    EXPECT_TRUE(pane.Message().startsWith(u'!'));
  }
}

} // namespace
