// The control frame through the chart designer and the real engine: the chart's property pane
// built as themed widgets, each node in use exactly once while a widget shows it; typed text held
// until Enter, a pause or another widget's change; choices fetched on a worker and chosen by value;
// an edit changing the drawn chart and undo bringing it and the widget back; a refused value
// named in the pane's message. On trees of the tests' own: buttons, links, item pickers and speed
// buttons reporting their clicks and choices, a panel's menu or the frame's own, a panel's fading
// highlight, an advanced combo box's fetched entries, a password field that never holds a kept
// password, a list box adding and deleting texts, picture files read on a worker within limits,
// and the control images. A tabular view's rows with their cells, sorted, edited in place by value
// and read again a row at a time. A grid view following the core library's row notices and the
// refresh that follows a paste it took.
#include "controls/ControlFrame.h"
#include "controls/ControlGridView.h"
#include "controls/ControlTabularView.h"
#include "controls/ControlWidgets.h"
#include "engine/CCDeverir.h"
#include "engine/VFView.h"
#include "core/DeverirOptions.h"
#include "icons/ImageCollections.h"
#include "core/FormIdentities.h"
#include "model/CONotificationCenter.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "widgets/DeverirComboBox.h"
#include "widgets/ExEditor.h"
#include "widgets/HintPopover.h"
#include "workspace/ChartsDashboardDesign.h"

#include "services/EngineChartsFormService.h"
#include "store/EngineControls.h"
#include "scene/EngineDiagrams.h"

#include "../chart/ChartTabFixture.h"
#include "src/platform/TemporaryRegistry.h"
#include "support/ContrastShots.h"
#include "support/ImageCollectionsInUse.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QJsonDocument>
#include <QJsonObject>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QCalendarWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/file.h>

#include <functional>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Counts "ChartsObjectPropertyChanged": one per change the core library took.
class TPropertyChangeCounter : public TNotificationTarget {
public:
  const TNotificationHandlerTable& NotificationHandlers() const override { return Table(); }
  static const TNotificationHandlerTable& Table()
  {
    static const TNotificationHandlerTable table(
      &TNotificationTarget::HandlerTable(),
      {TNotificationHandlerTable::Entry<TPropertyChangeCounter, &TPropertyChangeCounter::OnChanged>("OnChanged")});
    return table;
  }
  void OnChanged(void*, const QString&, TDeverirHandle, void*, void*) { ++Count; }
  std::atomic<int> Count{0};
};

class ControlFrame : public TChartTabFixture {
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(SetUpOnSample());
    FChart = Charts().first();
    FForm = OpenChart(FChart);
    ASSERT_TRUE(FForm);
    ASSERT_TRUE(WaitUntil([&] { return FForm->ControlFrame() != nullptr; }));
    FFrame = FForm->ControlFrame();
    // The pane's panel stays hidden in the designer; the tests show it.
    FForm->RightPane()->show();
    FForm->ChartPropertiesPanel()->show();
    FForm->ChartPropertiesPanel()->resize(320, 700);
    CONotificationCenter->addObserver(&FCounter, &FCounter, u"OnChanged"_s, u"ChartsObjectPropertyChanged"_s, 0,
                                      nullptr);
    // The cases type once the chart has opened: until then its controls are disabled and take no
    // keys (a busy machine opens it well after the pane stands).
    ASSERT_TRUE(WaitUntil([&] {
      Settle();
      return FForm->ControlsEnabled() && FFrame->isEnabled();
    }));
  }
  void TearDown() override
  {
    if (CONotificationCenter)
      CONotificationCenter->removeAllObserver(&FCounter);
    TChartTabFixture::TearDown();
  }

  std::shared_ptr<Engine::TChartPropertiesPane> Pane() const
  {
    return Engine::FindChartsWorkspaceService(Service())->ChartPane(FChart);
  }
  template <class T>
  T* Widget(const QString& caption) const
  {
    return qobject_cast<T*>(FFrame->findControl(Pane()->NodeOf(caption)));
  }
  QJsonObject Scene() const { return QJsonDocument::fromJson(Engine::ChartSceneJson(Service(), FChart)).object(); }
  // Waits until the engine's notices have reached the main thread and run there.
  static void Settle()
  {
    Engine::WaitControlNotices(10000);
    DeverirThreadCenter->ServeSynchronize();
    QCoreApplication::processEvents();
  }

  TDeverirHandle FChart = 0;
  TChartsChartDesignForm* FForm = nullptr;
  TControlFrame* FFrame = nullptr;
  TPropertyChangeCounter FCounter;
};

TEST_F(ControlFrame, EveryNodeShownIsInUseOnceAndTheUsesEndWithTheFrame)
{
  // The chart's data has come and the pane has shown its series.
  ASSERT_TRUE(WaitUntil([&] { return Scene()[u"drawable"_s].toBool(); }));
  const TDeverirHandle service = FFrame->ControlService();
  const auto shownControls = [&] {
    std::vector<const TControlWidget*> controls;
    for (QWidget* widget : FFrame->findChildren<QWidget*>())
      if (const TControlWidget* control = TControlWidget::Of(widget))
        controls.push_back(control);
    return controls;
  };
  // The series' rows may still be on their way from the engine when the chart first draws:
  // compare once the pane has taken every refresh it was sent.
  int shown = 0;
  ASSERT_TRUE(WaitUntil([&] {
    Settle();
    shown = int(shownControls().size());
    return Engine::ControlUseCount(service) == shown;
  }))
    << Engine::ControlUseCount(service) << " uses for " << shown << " controls";
  for (const TControlWidget* control : shownControls())
    EXPECT_EQ(Engine::ControlUseCount(service, control->CCHandle()), 1);
  EXPECT_GT(shown, 20);
  EXPECT_EQ(Engine::ControlUseCount(service), shown);
  // A second tree in place of the first: the same uses, none twice.
  FFrame->prepareShow(qobject_cast<TControlScrollBox*>(FFrame->RootContainer())->CCHandle());
  EXPECT_TRUE(WaitUntil([&] {
    Settle();
    return Engine::ControlUseCount(service) == int(shownControls().size());
  }))
    << Engine::ControlUseCount(service) << " uses for " << shownControls().size() << " controls";
  for (const TControlWidget* control : shownControls())
    EXPECT_EQ(Engine::ControlUseCount(service, control->CCHandle()), 1);

  delete FFrame;
  EXPECT_FALSE(Engine::ControlServiceExists(service));
}

TEST_F(ControlFrame, TypedTextIsHeldUntilEnterAndThenChangesTheDrawnChartWhichUndoRestores)
{
  auto* edit = Widget<TControlEdit>(u"Title text"_s);
  ASSERT_TRUE(edit);
  const QString name = Scene()[u"title"_s].toString();
  const QImage before = FForm->VFView()->grab().toImage();
  edit->Edit()->setFocus();
  QTest::keyClicks(edit->Edit(), u"Sales by region"_s);
  // Held: nothing reached the chart yet.
  EXPECT_EQ(FFrame->PendingChangeControl(), edit);
  EXPECT_EQ(FCounter.Count, 0);
  QTest::keyClick(edit->Edit(), Qt::Key_Return);
  EXPECT_EQ(FFrame->PendingChangeControl(), nullptr);
  EXPECT_EQ(FCounter.Count, 1);
  EXPECT_EQ(Scene()[u"title"_s].toString(), u"Sales by region"_s);
  ASSERT_TRUE(WaitUntil([&] { return FForm->VFView()->grab().toImage() != before; }));

  ASSERT_TRUE(CCDeverir->chartsWorkspaceFormUndo(Service()));
  EXPECT_EQ(Scene()[u"title"_s].toString(), name);
  ASSERT_TRUE(WaitUntil([&] {
    Settle();
    return edit->Edit()->text().isEmpty();
  }));
}

TEST_F(ControlFrame, AChangeIsSentOnceAfterAPauseOnLeavingOrWhenAnotherWidgetChanges)
{
  auto* title = Widget<TControlEdit>(u"Title text"_s);
  auto* size = Widget<TControlSpinEdit>(u"Title size"_s);
  auto* axis = Widget<TControlEdit>(u"Horizontal axis title"_s);
  ASSERT_TRUE(title && size && axis);
  struct TCase {
    const char* Name;
    std::function<void()> Type;
    std::function<void()> Send;
  };
  const std::vector<TCase> cases = {
    {"a pause", [&] { QTest::keyClicks(title->Edit(), u"A"_s); },
     [&] { ASSERT_TRUE(WaitUntil([&] { return FFrame->PendingChangeControl() == nullptr; })); }},
    {"leaving the edit", [&] { QTest::keyClicks(axis->Edit(), u"B"_s); },
     [&] {
       QFocusEvent out(QEvent::FocusOut);
       QCoreApplication::sendEvent(axis->Edit(), &out);
     }},
    {"another widget's change", [&] { QTest::keyClicks(title->Edit(), u"C"_s); },
     [&] {
       size->SetValue(18);
       // The spin edit's own change is held now.
       EXPECT_EQ(FFrame->PendingChangeControl(), size);
     }},
    {"a flush before saving", [&] {}, [&] { FForm->PostPendingChanges(); }},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Name);
    const int before = FCounter.Count;
    test.Type();
    EXPECT_EQ(FCounter.Count, before);
    test.Send();
    // Sent once: the core library's notice of the change has come, and no second one follows.
    EXPECT_TRUE(WaitUntil([&] {
      Settle();
      return FCounter.Count > before;
    }));
    Settle();
    EXPECT_EQ(FCounter.Count, before + 1);
  }
  EXPECT_EQ(Scene()[u"title"_s].toString(), u"AC"_s);
  EXPECT_EQ(Scene()[u"titleSize"_s].toInt(), 18);
}

TEST_F(ControlFrame, ChoicesAreFetchedOnAWorkerAndAChoiceCountsAtOnceByItsValue)
{
  auto* legend = Widget<TControlComboBox>(u"Legend position"_s);
  ASSERT_TRUE(legend);
  ASSERT_TRUE(WaitUntil([&] { return legend->Combo()->count() == 4; }));
  EXPECT_GE(FFrame->FetchNumber(legend->CCHandle()), 1u);
  EXPECT_EQ(legend->Combo()->currentText(), u"Right"_s);
  legend->Combo()->setCurrentIndex(2);
  emit legend->Combo()->activated(2);
  EXPECT_EQ(FCounter.Count, 1);
  EXPECT_EQ(Scene()[u"legendPosition"_s].toInt(), 2);
}

TEST_F(ControlFrame, ARefusedValueIsNamedInThePaneAndTheWidgetShowsTheOldValueAgain)
{
  auto* maximum = Widget<TControlEdit>(u"Axis maximum"_s);
  ASSERT_TRUE(maximum);
  QTest::keyClicks(maximum->Edit(), u"lots"_s);
  QTest::keyClick(maximum->Edit(), Qt::Key_Return);
  EXPECT_EQ(FCounter.Count, 0);
  TControlLabel* message = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    Settle();
    for (auto* label : FFrame->findChildren<TControlLabel*>())
      if (label->ColorStyle() == ControlColorStyleError && label->text().startsWith(u"Axis maximum"_s))
        message = label;
    return message && maximum->Edit()->text().isEmpty();
  }));
  EXPECT_TRUE(message->isVisibleTo(FFrame));
}

TEST_F(ControlFrame, SectionsFoldAndTheSpinEditKeepsItsBounds)
{
  auto* size = Widget<TControlSpinEdit>(u"Title size"_s);
  ASSERT_TRUE(size);
  size->SetValue(500);
  EXPECT_EQ(size->Value(), 72);
  FForm->PostPendingChanges();
  EXPECT_EQ(Scene()[u"titleSize"_s].toInt(), 72);

  TControlSection* section = nullptr;
  for (QWidget* at = size->parentWidget(); at && !section; at = at->parentWidget())
    section = qobject_cast<TControlSection*>(at);
  ASSERT_TRUE(section);
  const int open = section->height();
  section->SetExpanded(false);
  EXPECT_LT(section->height(), open);
  EXPECT_FALSE(size->isVisibleTo(section));
  // Scrolling to a node inside unfolds its section again.
  FFrame->scrollToControl(size);
  EXPECT_TRUE(section->Expanded());
  EXPECT_EQ(section->height(), open);
}

// A tree of the test's own: two pages, a slider whose step is 0, a colour picker with opacity and
// a node of a kind the frame shows nothing for.
TEST_F(ControlFrame, BoundsOfPagesSlidersAndOpacityHold)
{
  using namespace Engine;
  const TDeverirHandle root =
    CreateControlRoot(TControlKind::ScrollBox, 0, {{ContainerProp::Pages, TTextList{u"One"_s, u"Two"_s}}});
  const TDeverirHandle first = AddControl(root, TControlKind::Panel, {});
  const TDeverirHandle second = AddControl(root, TControlKind::Panel, {});
  const TDeverirHandle slider =
    AddControl(first, TControlKind::Slider, {{SliderProp::Increment, int32_t(0)}, {SliderProp::MaxVal, int32_t(10)}});
  const TDeverirHandle unknown = AddControl(first, TControlKind::Button, {{ControlProp::Kind, int32_t(23)}});
  const TDeverirHandle picker = AddControl(second, TControlKind::ColorPicker, {{ColourProp::WithOpacity, true}});
  const uint32_t formID = RegisterNewFormID();
  {
    TControlFrame frame;
    frame.ParentFormID = formID;
    frame.resize(300, 400);
    frame.prepareShow(root);
    auto* box = qobject_cast<TControlScrollBox*>(frame.RootContainer());
    ASSERT_TRUE(box);
    EXPECT_EQ(box->PageCount(), 2);
    EXPECT_FALSE(frame.findControl(unknown));
    auto* track = qobject_cast<TControlSlider*>(frame.findControl(slider));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->Track()->singleStep(), 1);

    struct TPageCase {
      int Page;
      int32_t Written;
    };
    for (const TPageCase& test : {TPageCase{5, 0}, TPageCase{-1, 0}, TPageCase{1, 1}}) {
      SCOPED_TRACE(test.Page);
      box->switchPage(test.Page);
      EXPECT_EQ(ReadControl(root, ContainerProp::ActivePageIndex).value_or(int32_t(0)), TPropertyValue(test.Written));
      EXPECT_EQ(box->ActivePageIndex(), test.Written);
    }

    auto* colour = qobject_cast<TControlColorPicker*>(frame.findControl(picker));
    ASSERT_TRUE(colour);
    struct TOpacityCase {
      int Given;
      double Written;
    };
    for (const TOpacityCase& test : {TOpacityCase{150, 1.0}, TOpacityCase{-5, 0.0}, TOpacityCase{55, 0.55}}) {
      SCOPED_TRACE(test.Given);
      colour->ChooseColor(RGB(1, 2, 3), test.Given);
      const auto written = ReadControl(picker, ColourProp::A);
      ASSERT_TRUE(written && std::holds_alternative<double>(*written));
      EXPECT_DOUBLE_EQ(std::get<double>(*written), test.Written);
      EXPECT_EQ(ReadControl(picker, ColourProp::G), TPropertyValue(int32_t(2)));
    }
    // A's 0.555 reads as 55 percent: opacity travels in whole percent, rounded down.
    WriteControl(picker, {{ColourProp::A, 0.555}});
    frame.RefreshControl(picker, colour, false, false);
    EXPECT_EQ(colour->Opacity(), 55);
  }
  RemoveFormID(formID);
  DestroyControlTree(root);
}

// What the panes of the tests' own trees heard, in order.
class TRecordingPane : public Engine::TControlPane {
public:
  void Changed(TDeverirHandle node) override { ChangedNodes.push_back(node); }
  void Clicked(TDeverirHandle node) override { ClickedNodes.push_back(node); }
  std::vector<std::pair<QString, int64_t>> Choices(TDeverirHandle node) override
  {
    (void)node;
    return Offered;
  }
  void PrepareMenu(TDeverirHandle node) override
  {
    Prepared.push_back(node);
    if (FillMenu)
      FillMenu(node);
  }
  void MenuItemChosen(TDeverirHandle node, TDeverirHandle item) override { Chosen.emplace_back(node, item); }
  void RowFocusChanged(TDeverirHandle view, int32_t row) override { Focused.push_back({view, row, -1}); }
  void CellFocusChanged(TDeverirHandle view, int32_t row, int32_t column) override
  {
    Focused.push_back({view, row, column});
  }
  // What every node's fetch answers; set before the frame shows the tree.
  std::vector<std::pair<QString, int64_t>> Offered;
  std::function<void(TDeverirHandle node)> FillMenu;
  std::vector<TDeverirHandle> Prepared;
  std::vector<std::pair<TDeverirHandle, TDeverirHandle>> Chosen;
  std::vector<TDeverirHandle> ChangedNodes;
  std::vector<TDeverirHandle> ClickedNodes;
  // View, row and column (-1 for a row's focus).
  std::vector<std::tuple<TDeverirHandle, int32_t, int32_t>> Focused;
};

// A frame over a tree of the test's own, whose pane records what the widgets report.
class TOwnTreeFrame {
public:
  // setUp: what the host sets on the frame before it shows the tree.
  explicit TOwnTreeFrame(TDeverirHandle root, std::vector<std::pair<QString, int64_t>> offered = {},
                         const std::function<void(TControlFrame&)>& setUp = {})
      : FRoot(root), FPane(std::make_shared<TRecordingPane>()), FFormID(RegisterNewFormID())
  {
    FPane->Offered = std::move(offered);
    Engine::RegisterControlPane(0, root, FPane);
    Frame.ParentFormID = FFormID;
    Frame.resize(300, 400);
    if (setUp)
      setUp(Frame);
    Frame.prepareShow(root);
  }
  ~TOwnTreeFrame()
  {
    Engine::RegisterControlPane(0, FRoot, nullptr);
    RemoveFormID(FFormID);
  }
  TRecordingPane& Pane() const { return *FPane; }
  template <class T>
  T* Widget(TDeverirHandle node) const
  {
    return qobject_cast<T*>(Frame.findControl(node));
  }
  TControlFrame Frame;

private:
  const TDeverirHandle FRoot;
  const std::shared_ptr<TRecordingPane> FPane;
  const uint32_t FFormID;
};

TEST_F(ControlFrame, ButtonsLinksAndItemPickersReportTheirClicksAndChoices)
{
  using namespace Engine;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle button = AddControl(root, TControlKind::Button, {{ControlProp::Description, u"Apply"_s}});
  const TDeverirHandle link = AddControl(root, TControlKind::TextLink, {{ControlProp::Description, u"Learn more"_s}});
  const TDeverirHandle picker =
    AddControl(root, TControlKind::ItemPicker,
               {{ControlProp::Description, u"Alignment"_s},
                {ItemPickerProp::ImageTypes,
                 TIntList{ControlImageTypeAlignHorizonticalLeft, ControlImageTypeAlignHorizonticalCenter,
                          ControlImageTypeAlignHorizonticalRight}},
                {ItemPickerProp::Descriptions, TTextList{u"Left"_s, u"Centre"_s, u"Right"_s}},
                {ItemPickerProp::CheckedIndex, int32_t(1)}});
  {
    TOwnTreeFrame own(root);
    auto* apply = own.Widget<TControlButton>(button);
    ASSERT_TRUE(apply);
    EXPECT_EQ(apply->text(), u"Apply"_s);
    // A tiny button is as wide as its caption and room around it.
    EXPECT_EQ(apply->width(), own.Frame.Scaled(18) + apply->CaptionWidth());
    apply->click();
    EXPECT_EQ(own.Pane().ClickedNodes, std::vector<TDeverirHandle>{button});

    auto* more = own.Widget<TControlTextLink>(link);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->text(), u"Learn more"_s);
    QTest::mouseClick(more, Qt::LeftButton);
    EXPECT_EQ(own.Pane().ClickedNodes, (std::vector<TDeverirHandle>{button, link}));

    auto* tiles = own.Widget<TControlItemPicker>(picker);
    ASSERT_TRUE(tiles);
    ASSERT_EQ(tiles->Buttons().size(), 3);
    EXPECT_TRUE(tiles->Buttons().at(1)->isChecked());
    EXPECT_EQ(tiles->Buttons().at(2)->toolTip(), u"Right"_s);
    EXPECT_FALSE(tiles->Buttons().at(2)->icon().isNull());
    EXPECT_EQ(tiles->DescriptionLabel()->text(), u"Alignment"_s);
    // A tile reports once per click, also when it is down already, and stays down.
    for (int click = 0; click < 2; ++click)
      tiles->Buttons().at(2)->click();
    EXPECT_EQ(own.Pane().ChangedNodes, (std::vector<TDeverirHandle>{picker, picker}));
    EXPECT_EQ(ReadControl(picker, ItemPickerProp::CheckedIndex), TPropertyValue(int32_t(2)));
    EXPECT_TRUE(tiles->Buttons().at(2)->isChecked());
    EXPECT_FALSE(tiles->Buttons().at(1)->isChecked());

    // The row follows the node's count of tiles; a chosen index outside them leaves all up.
    struct TRowCase {
      TIntList Types;
      int32_t Checked;
      qsizetype Buttons;
    };
    const std::vector<TRowCase> rows = {{{ControlImageTypeAlignVerticalTop}, 0, 1},
                                        {{ControlImageTypeAlignVerticalTop, ControlImageTypeAlignVerticalCenter,
                                          ControlImageTypeAlignVerticalBottom, ControlImageTypeAlignVerticalTop},
                                         7,
                                         4}};
    for (const TRowCase& row : rows) {
      WriteControl(picker, {{ItemPickerProp::ImageTypes, row.Types}, {ItemPickerProp::CheckedIndex, row.Checked}});
      own.Frame.RefreshControl(picker, tiles, false, false);
      ASSERT_EQ(tiles->Buttons().size(), row.Buttons);
      for (qsizetype i = 0; i < row.Buttons; ++i)
        EXPECT_EQ(tiles->Buttons().at(i)->isChecked(), i == row.Checked);
    }
  }
  DestroyControlTree(root);
}

TEST_F(ControlFrame, AKeptPasswordIsNeverHeldOrShownAndTheFirstKeyEmptiesIt)
{
  using namespace Engine;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle kept = AddControl(
    root, TControlKind::PasswordEdit,
    {{PasswordProp::Text, u"hunter2"_s}, {PasswordProp::TextIsSavedPassword, true}, {InputProp::ChangeInterval, 200u}});
  const TDeverirHandle typed = AddControl(root, TControlKind::PasswordEdit, {{PasswordProp::Text, u"abc"_s}});
  // The node of a kept password never holds it, also when a later write offers it.
  EXPECT_EQ(ReadControl(kept, PasswordProp::Text), TPropertyValue(QString()));
  WriteControl(kept, {{PasswordProp::Text, u"hunter2"_s}});
  EXPECT_EQ(ReadControl(kept, PasswordProp::Text), TPropertyValue(QString()));
  {
    TOwnTreeFrame own(root);
    auto* field = own.Widget<TControlPasswordEdit>(kept);
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->TextIsSavedPassword());
    EXPECT_NE(field->Edit()->text(), u"hunter2"_s);
    EXPECT_FALSE(field->Edit()->text().isEmpty());
    EXPECT_EQ(field->Edit()->echoMode(), QLineEdit::Password);
    // The reveal button is the field's last action.
    ASSERT_FALSE(field->Edit()->actions().isEmpty());
    QAction* reveal = field->Edit()->actions().back();
    EXPECT_FALSE(reveal->isVisible());
    EXPECT_EQ(own.Widget<TControlPasswordEdit>(typed)->Edit()->text(), u"abc"_s);

    // The first key empties the mask and goes into the empty field; the reveal button appears.
    QTest::keyClick(field->Edit(), Qt::Key_X);
    EXPECT_EQ(field->Edit()->text(), u"x"_s);
    EXPECT_TRUE(reveal->isVisible());
    own.Frame.postPendingChanges();
    EXPECT_EQ(own.Pane().ChangedNodes, std::vector<TDeverirHandle>{kept});
    EXPECT_EQ(ReadControl(kept, PasswordProp::Text), TPropertyValue(u"x"_s));
    EXPECT_EQ(ReadControl(kept, PasswordProp::TextIsSavedPassword), TPropertyValue(false));
    reveal->trigger();
    EXPECT_EQ(field->Edit()->echoMode(), QLineEdit::Normal);

    // Kept again, the field shows the mask, masked.
    WriteControl(kept, {{PasswordProp::TextIsSavedPassword, true}, {PasswordProp::Text, u"hunter2"_s}});
    own.Frame.RefreshControl(kept, field, false, false);
    EXPECT_TRUE(field->TextIsSavedPassword());
    EXPECT_NE(field->Edit()->text(), u"hunter2"_s);
    EXPECT_EQ(field->Edit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(ReadControl(kept, PasswordProp::Text), TPropertyValue(QString()));
  }
  DestroyControlTree(root);
}

TEST_F(ControlFrame, APanelShowsTheMenuThePaneFillsAndReportsTheItemChosen)
{
  using namespace Engine;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle withMenu = AddControl(root, TControlKind::Panel, {});
  AddControl(withMenu, TControlKind::Label, {{ControlProp::Description, u"With a menu"_s}});
  const TDeverirHandle without = AddControl(root, TControlKind::Panel, {});
  AddControl(without, TControlKind::Label, {{ControlProp::Description, u"Without"_s}});
  TDeverirHandle deep = 0;
  {
    TOwnTreeFrame own(root);
    // The pane fills the menu when the program asks, anew each time.
    own.Pane().FillMenu = [&](TDeverirHandle node) {
      if (node != withMenu)
        return;
      ClearMenuItems(node);
      AddMenuItem(node, u"Copy"_s);
      const TDeverirHandle more = AddMenuItem(node, u"More"_s);
      deep = AddMenuItem(AddMenuItem(more, u"Deeper"_s), u"Deepest"_s);
      AddMenuItem(node, u"Paste"_s, false);
    };
    const auto rightClick = [](QWidget* widget) {
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
      QApplication::sendEvent(widget, &event);
      const QList<QMenu*> menus = widget->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
      return menus.isEmpty() ? nullptr : menus.last();
    };
    for (int shown = 0; shown < 2; ++shown) {
      QMenu* menu = rightClick(own.Frame.findControl(withMenu));
      ASSERT_TRUE(menu);
      ASSERT_EQ(menu->actions().size(), 3);
      EXPECT_EQ(menu->actions().at(0)->text(), u"Copy"_s);
      EXPECT_FALSE(menu->actions().at(2)->isEnabled());
      QMenu* more = menu->actions().at(1)->menu();
      ASSERT_TRUE(more);
      ASSERT_TRUE(more->actions().at(0)->menu());
      more->actions().at(0)->menu()->actions().at(0)->trigger();
      menu->close();
    }
    EXPECT_EQ(own.Pane().Chosen.size(), 2u);
    EXPECT_EQ(own.Pane().Chosen.back(), std::make_pair(withMenu, deep));
    // A node whose pane gives it no items shows no menu of its own, though it was asked; the
    // frame's own menu stands in for it when the host gave one.
    EXPECT_FALSE(rightClick(own.Frame.findControl(without)));
    EXPECT_EQ(own.Pane().Prepared, (std::vector<TDeverirHandle>{withMenu, withMenu, without}));
    auto* hostMenu = new QMenu(&own.Frame);
    hostMenu->addAction(u"Host"_s);
    own.Frame.PopupMenu = hostMenu;
    EXPECT_FALSE(rightClick(own.Frame.findControl(without)));
    EXPECT_TRUE(hostMenu->isVisible());
    hostMenu->close();
    // A node with a menu keeps showing its own.
    QMenu* nodeMenu = rightClick(own.Frame.findControl(withMenu));
    ASSERT_TRUE(nodeMenu);
    EXPECT_EQ(nodeMenu->actions().at(0)->text(), u"Copy"_s);
    EXPECT_FALSE(hostMenu->isVisible());
    nodeMenu->close();
  }
  DestroyControlTree(root);
}

TEST_F(ControlFrame, AHighlightTintsThePanelAndItsNestedPanelsAndFadesAway)
{
  using namespace Engine;
  // Half opacity at the start, full at a third, almost gone at the last frame.
  for (const auto& [frame, opacity] : std::vector<std::pair<int, int>>{{0, 128}, {50, 255}, {100, 128}, {149, 3}})
    EXPECT_EQ(TControlPanel::HighlightOpacity(frame), opacity) << frame;

  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle outer = AddControl(root, TControlKind::Panel, {});
  AddControl(outer, TControlKind::Space, {{SpaceProp::SpaceLevel, 10u}});
  const TDeverirHandle nested = AddControl(outer, TControlKind::Panel, {});
  AddControl(nested, TControlKind::Label, {{ControlProp::Description, u"Inside"_s}});
  const TDeverirHandle section = AddControl(outer, TControlKind::Section, {{ControlProp::Description, u"Part"_s}});
  AddControl(section, TControlKind::Label, {{ControlProp::Description, u"In the section"_s}});
  {
    TOwnTreeFrame own(root);
    auto* panel = own.Widget<TControlPanel>(outer);
    ASSERT_TRUE(panel);
    const QImage plain = panel->grab().toImage();
    const QPoint free(2, 2);
    // The notice comes from the engine's thread; the tint shows at once, from frame 0.
    own.Frame.OnCMControlHighlight(nullptr, u"CMControlHighlight"_s, root, reinterpret_cast<void*>(uintptr_t(outer)),
                                   nullptr);
    ASSERT_TRUE(WaitUntil([&] { return panel->HighlightRunning(); }));
    EXPECT_LT(panel->HighlightFrameIndex(), TControlPanel::HighlightFrameSize);
    EXPECT_EQ(own.Widget<TControlPanel>(nested)->HighlightFrameIndex(), panel->HighlightFrameIndex());
    EXPECT_EQ(own.Widget<TControlSection>(section)->HighlightFrameIndex(), TControlPanel::HighlightFrameSize);
    panel->highlight();
    EXPECT_NE(panel->grab().toImage().pixelColor(free), plain.pixelColor(free));
    // A highlight of a scroll box does nothing.
    own.Frame.OnCMControlHighlight(nullptr, u"CMControlHighlight"_s, root, reinterpret_cast<void*>(uintptr_t(root)),
                                   nullptr);
    // After its last frame the panel looks as before.
    ASSERT_TRUE(WaitUntil([&] { return !panel->HighlightRunning(); }));
    EXPECT_EQ(panel->HighlightFrameIndex(), TControlPanel::HighlightFrameSize);
    EXPECT_EQ(own.Widget<TControlPanel>(nested)->HighlightFrameIndex(), TControlPanel::HighlightFrameSize);
    EXPECT_EQ(panel->grab().toImage().pixelColor(free), plain.pixelColor(free));
  }
  DestroyControlTree(root);
}

TEST_F(ControlFrame, AnAdvancedComboBoxShowsItsFetchedEntriesAndCommitsOnlyThoseThatMayBeChosen)
{
  using namespace Engine;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle node = AddControl(root, TControlKind::AdvancedComboBox,
                                         {{ControlProp::Description, u"Field"_s},
                                          {ComboProp::NeedFetch, true},
                                          {InputProp::MarkModifiedOnChange, true},
                                          {ComboProp::ValueType, int32_t(0)}});
  // Entries belong to advanced combo boxes only.
  EXPECT_EQ(AddAdvancedComboBoxItem(root, {}), 0u);
  const TDeverirHandle orders = AddAdvancedComboBoxItem(
    node, {{AdvancedComboItemProp::ItemHint, u"Orders (table)"_s}, {AdvancedComboItemProp::EditHint, u"The orders"_s}});
  const TDeverirHandle line = AddAdvancedComboBoxItem(
    node, {{AdvancedComboItemProp::IsSeparator, true}, {AdvancedComboItemProp::Selectable, false}});
  const TDeverirHandle amount = AddAdvancedComboBoxItem(node, {{AdvancedComboItemProp::IndentLevel, 1u}});
  const TDeverirHandle locked = AddAdvancedComboBoxItem(node, {{AdvancedComboItemProp::Selectable, false}});
  WriteControl(node, {{ComboProp::IntValue, int64_t(amount)}});
  {
    TOwnTreeFrame own(root, {{u"Orders"_s, int64_t(orders)},
                             {u"-"_s, int64_t(line)},
                             {u"Amount"_s, int64_t(amount)},
                             {u"Locked"_s, int64_t(locked)}});
    auto* box = own.Widget<TControlAdvancedComboBox>(node);
    ASSERT_TRUE(box);
    TDeverirComboBox* combo = box->Combo();
    ASSERT_TRUE(WaitUntil([&] { return combo->count() == 4; }));
    EXPECT_GE(own.Frame.FetchNumber(node), 1u);
    // The value names an entry by its handle; each entry was read once, as the pane made it.
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(combo->currentText(), u"Amount"_s);
    EXPECT_EQ(combo->toolTip(), QString());
    EXPECT_EQ(box->EntryAt(0)->ItemHint_Cache, u"Orders (table)"_s);
    EXPECT_EQ(box->EntryAt(0)->ImageIndex_Cache, -1);
    EXPECT_TRUE(box->EntryAt(1)->IsSeparator_Cache);
    EXPECT_EQ(box->EntryAt(2)->IndentLevel_Cache, 1u);
    EXPECT_FALSE(box->EntryAt(3)->Selectable_Cache);
    EXPECT_EQ(combo->OnGetIndentLevel(combo, combo->Items()->Object(2)), 1);
    EXPECT_EQ(combo->maxVisibleItems(), 16);

    // An entry that is not to be chosen goes back to the one before and reports nothing; a text
    // that is no entry of a fixed list the same.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(combo, &focusIn);
    combo->setCurrentIndex(3);
    emit combo->activated(3);
    EXPECT_EQ(combo->currentIndex(), 2);
    combo->lineEdit()->setText(u"Nothing like it"_s);
    combo->PostPendingChanges();
    EXPECT_EQ(combo->currentText(), u"Amount"_s);
    EXPECT_TRUE(own.Pane().ChangedNodes.empty());

    // A pick counts at once: the entry's text and handle, marked modified.
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_EQ(own.Pane().ChangedNodes, std::vector<TDeverirHandle>{node});
    EXPECT_EQ(ReadControl(node, ComboProp::IntValue), TPropertyValue(int64_t(orders)));
    EXPECT_EQ(ReadControl(node, ComboProp::StringValue), TPropertyValue(u"Orders"_s));
    EXPECT_EQ(ReadControl(node, InputProp::IsModified), TPropertyValue(true));

    // Refreshes: by text, a handle no entry has, free text allowed, several values at once.
    struct TValueCase {
      int32_t ValueType;
      int64_t IntValue;
      QString StringValue;
      int32_t SelectionsType;
      bool Multiple;
      int Index;
      QString Text;
    };
    const std::vector<TValueCase> values = {
      {1, 0, u"Amount"_s, 0, false, 2, u"Amount"_s},
      {0, int64_t(root), u"Stale"_s, 0, false, -1, u"Stale"_s},
      {0, int64_t(orders), u"Orders"_s, 1, true, 0, u"Orders"_s},
    };
    for (const TValueCase& value : values) {
      WriteControl(node, {{ComboProp::ValueType, value.ValueType},
                          {ComboProp::IntValue, value.IntValue},
                          {ComboProp::StringValue, value.StringValue},
                          {ComboProp::SelectionsType, value.SelectionsType},
                          {InputProp::IsMultiple, value.Multiple},
                          {ComboProp::NeedFetch, false}});
      own.Frame.RefreshControl(node, box, false, false);
      EXPECT_EQ(combo->currentIndex(), value.Index) << value.StringValue.toStdString();
      EXPECT_EQ(combo->currentText(), value.Text);
      EXPECT_EQ(combo->AllowCustomText, value.SelectionsType == 1);
      EXPECT_EQ(combo->lineEdit()->placeholderText().isEmpty(), !value.Multiple);
    }
    EXPECT_EQ(combo->toolTip(), u"The orders"_s);
    // Free text is taken with no entry's handle.
    QApplication::sendEvent(combo, &focusIn);
    combo->lineEdit()->setText(u"Discount"_s);
    combo->PostPendingChanges();
    EXPECT_EQ(ReadControl(node, ComboProp::StringValue), TPropertyValue(u"Discount"_s));
    EXPECT_EQ(ReadControl(node, ComboProp::IntValue), TPropertyValue(int64_t(0)));

    // The drop-down shows 16 rows below 32 entries and 24 from 32 on.
    for (const auto& [count, rows] : std::vector<std::pair<int, int>>{{31, 16}, {32, 24}}) {
      QList<QPair<QString, int64_t>> entries;
      for (int i = 0; i < count; ++i)
        entries.append({QString::number(i), int64_t(AddAdvancedComboBoxItem(node, {}))});
      box->SetEntries(entries);
      EXPECT_EQ(combo->count(), count);
      EXPECT_EQ(combo->maxVisibleItems(), rows) << count;
    }
  }
  DestroyControlTree(root);
}

// A plain combo box's lists of its own, used with the keys: the system's font names with
// "Default" first (stored as "Default", whatever the entry reads), the font sizes with free text
// typed and held until Enter; a value no entry holds shows as the hint of a fixed list and as the
// text of a free one; a change marked as modified paints the box in the modified colour.
TEST_F(ControlFrame, AComboBoxListsFontsAndSizesOfItsOwnAndHoldsTypedTextUntilEnter)
{
  using namespace Engine;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle fonts = AddControl(root, TControlKind::ComboBox,
                                          {{ControlProp::Description, u"Font"_s},
                                           {ComboProp::FetchType, int32_t(ControlComboBoxFetchTypeFontNameWithDefault)},
                                           {ComboProp::ValueType, int32_t(ControlComboBoxValueTypeString)},
                                           {ComboProp::StringValue, u"Default"_s},
                                           {InputProp::MarkModifiedOnChange, true},
                                           {InputProp::ChangeInterval, 0u}});
  const TDeverirHandle sizes = AddControl(root, TControlKind::ComboBox,
                                          {{ControlProp::Description, u"Size"_s},
                                           {ComboProp::FetchType, int32_t(ControlComboBoxFetchTypeFontSize)},
                                           {ComboProp::SelectionsType, int32_t(1)},
                                           {ComboProp::ValueType, int32_t(ControlComboBoxValueTypeString)},
                                           {ComboProp::StringValue, u"13"_s},
                                           {InputProp::ChangeInterval, ControlChangeIntervalFlush}});
  const TDeverirHandle fixed = AddControl(root, TControlKind::ComboBox,
                                          {{ControlProp::Description, u"Position"_s},
                                           {ComboProp::ValueType, int32_t(ControlComboBoxValueTypeString)},
                                           {ComboProp::StringValue, u"Middle"_s},
                                           {ComboProp::NeedFetch, true}});
  {
    TOwnTreeFrame own(root, {{u"Top"_s, 1}, {u"Bottom"_s, 2}});
    auto* fontBox = own.Widget<TControlComboBox>(fonts);
    auto* sizeBox = own.Widget<TControlComboBox>(sizes);
    auto* fixedBox = own.Widget<TControlComboBox>(fixed);
    ASSERT_TRUE(fontBox && sizeBox && fixedBox);
    QComboBox* font = fontBox->Combo();
    QStringList families = QFontDatabase::families();
    families.removeAll(u"Default"_s);
    ASSERT_EQ(font->count(), families.size() + 1);
    EXPECT_EQ(font->itemText(0), u"Default"_s);
    EXPECT_EQ(font->currentIndex(), 0) << "a stored \"Default\" is the first entry";
    const QColor plain = font->palette().color(QPalette::Button);

    // Down picks the next font at once: its name, no value, marked modified and painted so.
    if (font->count() > 1) {
      QTest::keyClick(font, Qt::Key_Down);
      EXPECT_EQ(ReadControl(fonts, ComboProp::StringValue), TPropertyValue(font->itemText(1)));
      EXPECT_EQ(ReadControl(fonts, ComboProp::IntValue), TPropertyValue(int64_t(0)));
      EXPECT_EQ(ReadControl(fonts, InputProp::IsModified), TPropertyValue(true));
      EXPECT_NE(font->palette().color(QPalette::Button), plain);
      QTest::keyClick(font, Qt::Key_Home);
      EXPECT_EQ(ReadControl(fonts, ComboProp::StringValue), TPropertyValue(u"Default"_s));
    }
    // A refresh that clears the mark paints the box in its own colour again.
    WriteControl(fonts, {{InputProp::IsModified, false}});
    own.Frame.RefreshControl(fonts, fontBox, false, false);
    EXPECT_EQ(font->palette().color(QPalette::Button), plain);

    // Sizes: thirteen entries, a stored size that is none of them as the text; typing waits.
    QComboBox* size = sizeBox->Combo();
    QStringList texts;
    for (int i = 0; i < size->count(); ++i)
      texts << size->itemText(i);
    EXPECT_EQ(texts.join(u','), u"10,12,14,16,18,20,24,28,36,48,72,96,120"_s);
    EXPECT_EQ(size->currentIndex(), -1);
    EXPECT_EQ(size->currentText(), u"13"_s);
    own.Pane().ChangedNodes.clear();
    size->lineEdit()->setFocus();
    QTest::keyClick(size->lineEdit(), Qt::Key_End);
    QTest::keyClicks(size->lineEdit(), u"5"_s);
    EXPECT_TRUE(own.Pane().ChangedNodes.empty()) << "typed text waits";
    QTest::keyClick(size->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(own.Pane().ChangedNodes, std::vector<TDeverirHandle>{sizes});
    EXPECT_EQ(ReadControl(sizes, ComboProp::StringValue), TPropertyValue(u"135"_s));
    EXPECT_EQ(size->count(), 13) << "typed text is no new entry";

    // A fixed list shows a value none of its entries holds as its hint, with nothing chosen.
    QComboBox* positions = fixedBox->Combo();
    ASSERT_TRUE(WaitUntil([&] { return positions->count() == 2; }));
    EXPECT_EQ(positions->currentIndex(), -1);
    EXPECT_EQ(positions->placeholderText(), u"Middle"_s);
    WriteControl(fixed, {{ComboProp::StringValue, u"bottom"_s}, {ComboProp::NeedFetch, false}});
    own.Frame.RefreshControl(fixed, fixedBox, false, false);
    EXPECT_EQ(positions->currentIndex(), 1) << "found in any case";
    EXPECT_TRUE(positions->placeholderText().isEmpty());
  }
  DestroyControlTree(root);
}

// An edit's tool button beside it, clicked as a user clicks it: a read-only file edit's clear
// button empties the text and keeps the path, so the file dialog still opens in the old folder and
// Memos: an editable one has its frame and its own colour, a read-only one reads as a text on the
// panel; a read-only one of automatic height grows to all its lines unwrapped, or to at most as
// many shown lines as the node allows; a hint-coloured one writes in the hint colour; a custom
// tool is a "..." button that asks the control service. Enter adds a line without sending it; the
// change goes when the memo is left, marked modified only where the node asks for it.
TEST_F(ControlFrame, AMemoReadsAsATextWhenReadOnlyGrowsToItsLinesAndSendsItsTextWhenLeft)
{
  using namespace Engine;
  const QString fourLines = u"one\ntwo\nthree\nfour"_s;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const auto memo = [root](TValueMap values) {
    values[ControlProp::Description] = u"Remarks"_s;
    values[InputProp::ChangeInterval] = 600000u;
    return AddControl(root, TControlKind::Memo, values);
  };
  const TDeverirHandle editable = memo({{MemoProp::Text, u"typed"_s}, {InputProp::MarkModifiedOnChange, true}});
  const TDeverirHandle plain = memo({{MemoProp::Text, u"plain"_s}});
  const TDeverirHandle whole = memo({{MemoProp::Text, fourLines},
                                     {MemoProp::ReadOnly, true},
                                     {MemoProp::VerticalSizeType, int32_t(ControlSizeTypeAuto)},
                                     {MemoProp::AutoSizeMaxNumOfLines, int32_t(-1)}});
  const TDeverirHandle two = memo({{MemoProp::Text, fourLines},
                                   {MemoProp::ReadOnly, true},
                                   {MemoProp::VerticalSizeType, int32_t(ControlSizeTypeAuto)},
                                   {MemoProp::AutoSizeMaxNumOfLines, int32_t(2)}});
  const TDeverirHandle hint = memo({{MemoProp::Text, u"a hint"_s}, {MemoProp::ColorStyle, Engine::ControlColorStyleHint}});
  const TDeverirHandle tool = memo({{MemoProp::Tool, int32_t(::ControlMemoToolCustom)}, {MemoProp::ToolHint, u"Pick"_s}});
  TOwnTreeFrame own(root);
  own.Frame.resize(400, 900);
  own.Frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&own.Frame));
  auto* editableMemo = own.Widget<TControlMemo>(editable);
  auto* plainMemo = own.Widget<TControlMemo>(plain);
  auto* wholeMemo = own.Widget<TControlMemo>(whole);
  auto* twoMemo = own.Widget<TControlMemo>(two);
  auto* hintMemo = own.Widget<TControlMemo>(hint);
  auto* toolMemo = own.Widget<TControlMemo>(tool);
  ASSERT_TRUE(editableMemo && plainMemo && wholeMemo && twoMemo && hintMemo && toolMemo);

  // The look in both themes: a frame and the memo's own colour, or the panel showing through; the
  // hint colour of the theme.
  DrawInBothThemes([&](bool dark) {
    QCoreApplication::processEvents();
    const QImage shot = own.Frame.grab().toImage();
    shot.save(TestOutputFolder(u"completion"_s) + (dark ? u"/memos-dark.png"_s : u"/memos-light.png"_s));
    const auto inside = [&](const TControlMemo* widget) {
      const QRect memoRect(widget->Memo()->mapTo(&own.Frame, QPoint(0, 0)), widget->Memo()->size());
      return shot.pixelColor(QPoint(memoRect.right() - 4, memoRect.bottom() - 3) * shot.devicePixelRatio());
    };
    const QColor panel = shot.pixelColor(QPoint(2, 2) * shot.devicePixelRatio());
    EXPECT_EQ(inside(wholeMemo), panel) << "a read-only memo shows the panel " << dark;
    EXPECT_NE(inside(editableMemo), panel) << "an editable memo has its own colour " << dark;
    const TDeverirTheme theme = dark ? themeDark : themeWindows;
    EXPECT_EQ(hintMemo->Memo()->palette().color(QPalette::Text), ThemeQColor(TThemeColor::ControlHintText, theme))
      << dark;
    return shot;
  });
  EXPECT_EQ(editableMemo->Memo()->frameShape(), QFrame::StyledPanel);
  EXPECT_EQ(wholeMemo->Memo()->frameShape(), QFrame::NoFrame);
  // Showing the nodes reported nothing: no memo is modified and no text was written.
  for (const TControlMemo* each : {editableMemo, plainMemo, wholeMemo, twoMemo, hintMemo, toolMemo})
    EXPECT_FALSE(each->IsModified());
  EXPECT_TRUE(own.Pane().ChangedNodes.empty());

  // Automatic heights: all four lines unwrapped, or two shown lines.
  const int line = QFontMetrics(wholeMemo->Memo()->font()).height();
  EXPECT_EQ(wholeMemo->Memo()->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_GE(wholeMemo->Memo()->height(), 4 * line);
  EXPECT_LT(wholeMemo->Memo()->height(), 5 * line);
  EXPECT_EQ(twoMemo->Memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_GE(twoMemo->Memo()->height(), 2 * line);
  EXPECT_LT(twoMemo->Memo()->height(), 3 * line);
  EXPECT_FALSE(wholeMemo->geometry().intersects(twoMemo->geometry())) << "the frame places the grown memos";

  EXPECT_NE(plainMemo->Memo()->palette().color(QPalette::Text), ThemeQColor(TThemeColor::ControlHintText));

  EXPECT_FALSE(plainMemo->ToolButton()->isVisible());
  ASSERT_TRUE(toolMemo->ToolButton()->isVisible());
  EXPECT_EQ(toolMemo->ToolButton()->text(), u"..."_s);
  EXPECT_EQ(toolMemo->ToolButton()->toolTip(), u"Pick"_s);
  EXPECT_TRUE(toolMemo->rect().contains(toolMemo->ToolButton()->geometry()));
  EXPECT_LT(toolMemo->Memo()->geometry().right(), toolMemo->ToolButton()->geometry().left());
  QTest::mouseClick(toolMemo->ToolButton(), Qt::LeftButton);
  EXPECT_EQ(own.Pane().ClickedNodes, std::vector<TDeverirHandle>{tool});

  // Typing: Enter adds a line and sends nothing; leaving sends the text, modified where asked.
  for (const auto& [widget, node, marked] : {std::tuple{editableMemo, editable, true}, std::tuple{plainMemo, plain, false}}) {
    widget->Memo()->setFocus();
    widget->Memo()->moveCursor(QTextCursor::End);
    QTest::keyClick(widget->Memo(), Qt::Key_Return);
    QTest::keyClicks(widget->Memo(), u"more"_s);
    EXPECT_EQ(ReadControl(node, MemoProp::Text), TPropertyValue(node == editable ? u"typed"_s : u"plain"_s));
    widget->Memo()->clearFocus();
    ASSERT_TRUE(WaitUntil([&] {
      const auto text = ReadControl(node, MemoProp::Text);
      return text && std::get<QString>(*text).endsWith(u"\nmore"_s);
    }));
    EXPECT_EQ(ReadControl(node, InputProp::IsModified).value_or(false), TPropertyValue(marked));
    EXPECT_EQ(widget->IsModified(), marked);
  }
}

// Where the host's own undo takes the edits, a memo keeps no undo step of its own, so that its
// menu's Undo is the host's; elsewhere typing can be undone in the memo.
TEST_F(ControlFrame, AMemoKeepsUndoStepsOnlyWhereTheHostDoesNotUndoItsEdits)
{
  using namespace Engine;
  for (const bool hostUndoes : {false, true}) {
    const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
    const TDeverirHandle node = AddControl(root, TControlKind::Memo, {{MemoProp::Text, u"text"_s}});
    TOwnTreeFrame own(root, {}, [hostUndoes](TControlFrame& frame) { frame.EnableTextUndo = !hostUndoes; });
    own.Frame.show();
    auto* memo = own.Widget<TControlMemo>(node);
    ASSERT_TRUE(memo);
    memo->Memo()->setFocus();
    QTest::keyClicks(memo->Memo(), u"more"_s);
    EXPECT_EQ(memo->Memo()->document()->isUndoAvailable(), !hostUndoes) << hostUndoes;
  }
}

// A memo whose custom tool is a picture inside its top right corner: the picture stands in a
// frame of the theme's blue around a plain ground, shows while the mouse is over the memo or the
// picture, while the memo has the focus or while a tour hint points at it, and a click on it asks
// the control service. A memo without a tool, or with the tool placed beside it, has no picture.
TEST_F(ControlFrame, AMemosInsideToolPictureShowsInItsFrameWhileInUseAndAsksTheService)
{
  using namespace Engine;
  const TImageCollectionsInUse images;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const auto memo = [root](int32_t tool, int32_t position) {
    return AddControl(root, TControlKind::Memo,
                      {{ControlProp::Description, u"Remarks"_s},
                       {MemoProp::Text, u"one\ntwo"_s},
                       {MemoProp::Tool, tool},
                       {MemoProp::ToolPosition, position},
                       {MemoProp::ToolImageType, int32_t(ControlImageTypeNew)},
                       {MemoProp::ToolHint, u"Pick remarks"_s}});
  };
  const TDeverirHandle node = memo(ControlMemoToolCustom, ControlMemoToolPositionInside);
  const TDeverirHandle none = memo(ControlMemoToolNone, ControlMemoToolPositionInside);
  const TDeverirHandle beside = memo(ControlMemoToolCustom, ControlMemoToolPositionRight);
  {
    TOwnTreeFrame own(root);
    own.Frame.resize(420, 600);
    own.Frame.show();
    own.Frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&own.Frame));
    auto* widget = own.Widget<TControlMemo>(node);
    auto* noTool = own.Widget<TControlMemo>(none);
    auto* besideTool = own.Widget<TControlMemo>(beside);
    ASSERT_TRUE(widget && noTool && besideTool);
    EXPECT_FALSE(noTool->UseInsideToolButtonPanel());
    EXPECT_FALSE(noTool->ToolButton()->isVisible());
    EXPECT_FALSE(besideTool->UseInsideToolButtonPanel()) << "a picture beside the memo is not one inside it";
    ASSERT_TRUE(widget->UseInsideToolButtonPanel());
    QWidget* panel = widget->InsideToolButtonPanelOuter();
    QLabel* picture = widget->InsideToolButtonImage();
    ASSERT_TRUE(panel && picture && !picture->pixmap().isNull());
    EXPECT_FALSE(widget->ToolButton()->isVisible()) << "the picture stands for the button";
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(picture->toolTip(), u"Pick remarks"_s);

    // The mouse over the memo, then away; the focus; a tour hint.
    QWidget* viewport = widget->Memo();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(viewport->mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(panel->isVisible());
    const QRect memoRect = widget->Memo()->geometry();
    const QRect over(panel->mapTo(widget, QPoint(0, 0)), panel->size());
    EXPECT_TRUE(memoRect.contains(over)) << "inside the memo";
    EXPECT_LE(memoRect.right() - over.right(), 2) << "at its right end";
    EXPECT_LE(over.top() - memoRect.top(), 2) << "at its top";
    QCursor::setPos(widget->mapToGlobal(QPoint(widget->width() + 300, widget->height() + 300)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport, &leave);
    EXPECT_FALSE(panel->isVisible());
    widget->Memo()->setFocus();
    EXPECT_TRUE(WaitUntil([&] { return panel->isVisible(); }));
    noTool->Memo()->setFocus();
    EXPECT_TRUE(WaitUntil([&] { return !panel->isVisible(); }));
    widget->SetIsShowingTourHint(true);
    EXPECT_TRUE(widget->IsShowingTourHint());
    EXPECT_TRUE(panel->isVisible());

    // The frame and the ground in each theme, the picture on the ground.
    DrawInBothThemes([&](bool dark) {
      QCoreApplication::processEvents();
      const QImage shot = own.Frame.grab().toImage();
      shot.save(TestOutputFolder(u"completion"_s) +
                (dark ? u"/memo-inside-tool-dark.png"_s : u"/memo-inside-tool-light.png"_s));
      const TDeverirTheme theme = dark ? themeDark : themeWindows;
      const QRect place(panel->mapTo(&own.Frame, QPoint(0, 0)), panel->size());
      const qreal ratio = shot.devicePixelRatio();
      const auto at = [&](QPoint point) { return shot.pixelColor(point * ratio); };
      EXPECT_EQ(at(QPoint(place.left(), place.center().y())), ThemeQColor(TThemeColor::ControlMemoToolFrame, theme))
        << dark;
      EXPECT_EQ(at(QPoint(place.center().x(), place.top())), ThemeQColor(TThemeColor::ControlMemoToolFrame, theme))
        << dark;
      EXPECT_EQ(at(place.topLeft() + QPoint(1, 1)), ThemeQColor(TThemeColor::ControlMemoToolFace, theme)) << dark;
      const QColor ground = ThemeQColor(TThemeColor::ControlMemoToolFace, theme);
      EXPECT_GE(InkContrast(shot, QRect(place.topLeft() * ratio, place.size() * ratio).adjusted(2, 2, -2, -2), ground),
                MarkContrastMinimum)
        << dark << ": the picture on its ground";
      return shot;
    });
    widget->SetIsShowingTourHint(false);
    EXPECT_FALSE(panel->isVisible());

    // A click on the picture is the tool's; the one beside asks the same way.
    QApplication::sendEvent(viewport, &enter);
    QTest::mouseClick(picture, Qt::LeftButton);
    EXPECT_EQ(own.Pane().ClickedNodes, std::vector<TDeverirHandle>{node});

    // The tool taken away hides the picture; it comes back, made once.
    WriteControl(node, {{MemoProp::Tool, int32_t(ControlMemoToolNone)}});
    own.Frame.RefreshControl(node, widget, true, false);
    EXPECT_FALSE(widget->UseInsideToolButtonPanel());
    EXPECT_FALSE(panel->isVisible());
    WriteControl(node, {{MemoProp::Tool, int32_t(ControlMemoToolCustom)}});
    own.Frame.RefreshControl(node, widget, true, false);
    EXPECT_TRUE(widget->UseInsideToolButtonPanel());
    EXPECT_EQ(widget->InsideToolButtonImage(), picture) << "made once";
  }
  DestroyControlTree(root);
}

// An empty editable memo shows its hint in grey while it has not the focus; the focus takes the
// hint away so that the caret stands alone; a read-only memo never shows it.
TEST_F(ControlFrame, AnEmptyMemoShowsItsHintOnlyWhileEditableAndUnfocused)
{
  using namespace Engine;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle editable = AddControl(root, TControlKind::Memo, {{MemoProp::PlaceHolder, u"Type remarks"_s}});
  const TDeverirHandle readOnly =
    AddControl(root, TControlKind::Memo, {{MemoProp::PlaceHolder, u"Type remarks"_s}, {MemoProp::ReadOnly, true}});
  const TDeverirHandle other = AddControl(root, TControlKind::Edit, {{ControlProp::Description, u"Other"_s}});
  {
    TOwnTreeFrame own(root);
    own.Frame.resize(420, 500);
    own.Frame.show();
    own.Frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&own.Frame));
    auto* memo = own.Widget<TControlMemo>(editable);
    auto* fixed = own.Widget<TControlMemo>(readOnly);
    auto* edit = own.Widget<TControlEdit>(other);
    ASSERT_TRUE(memo && fixed && edit);
    EXPECT_EQ(memo->ShownPlaceholder(), u"Type remarks"_s);
    EXPECT_TRUE(fixed->ShownPlaceholder().isEmpty());
    const auto hintInk = [&](bool dark) {
      const QImage shot = own.Frame.grab().toImage();
      const QRect area(memo->Memo()->mapTo(&own.Frame, QPoint(0, 0)) * shot.devicePixelRatio(),
                       memo->Memo()->size() * shot.devicePixelRatio());
      const QColor grey = ThemeQColor(TThemeColor::ControlMemoPlaceholder, dark ? themeDark : themeWindows);
      int inked = 0;
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
          const QColor pixel = shot.pixelColor(x, y);
          inked += std::abs(pixel.red() - grey.red()) + std::abs(pixel.green() - grey.green()) +
                     std::abs(pixel.blue() - grey.blue()) <=
                   24;
        }
      return inked;
    };
    DrawInBothThemes([&](bool dark) {
      QCoreApplication::processEvents();
      EXPECT_GT(hintInk(dark), 10) << dark << ": the hint in its grey";
      return own.Frame.grab().toImage();
    });
    memo->Memo()->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return memo->Memo()->hasFocus(); }));
    EXPECT_TRUE(memo->ShownPlaceholder().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_LE(hintInk(false), 2) << "no hint under the caret";
    edit->Edit()->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return !memo->Memo()->hasFocus(); }));
    EXPECT_EQ(memo->ShownPlaceholder(), u"Type remarks"_s);
  }
  DestroyControlTree(root);
}

// The wheel over a memo whose text runs past it scrolls the text one line; one whose text fits
// declines it, so that it goes on to the panel around it.
TEST_F(ControlFrame, TheWheelScrollsAMemosTextByALineAndOtherwiseThePanel)
{
  using namespace Engine;
  QStringList lines;
  for (int index = 1; index <= 40; ++index)
    lines << u"line %1"_s.arg(index);
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle longMemo = AddControl(root, TControlKind::Memo,
                                             {{MemoProp::Text, lines.join(u'\n')},
                                              {MemoProp::VerticalSizeType, int32_t(ControlSizeTypeTiny)}});
  const TDeverirHandle shortMemo = AddControl(root, TControlKind::Memo,
                                              {{MemoProp::Text, u"short"_s},
                                               {MemoProp::VerticalSizeType, int32_t(ControlSizeTypeLarge)}});
  TOwnTreeFrame own(root);
  own.Frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&own.Frame));
  auto* scrolled = own.Widget<TControlMemo>(longMemo);
  auto* fitting = own.Widget<TControlMemo>(shortMemo);
  ASSERT_TRUE(scrolled && fitting);
  const auto wheel = [](QWidget* viewport, int delta) {
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
    // Declined, the window system's wheel goes on to the panel.
    return event.isAccepted();
  };
  QScrollBar* bar = scrolled->Memo()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 1);
  EXPECT_TRUE(wheel(scrolled->Memo()->viewport(), -120));
  EXPECT_EQ(bar->value(), 1);
  EXPECT_TRUE(wheel(scrolled->Memo()->viewport(), -120));
  EXPECT_EQ(bar->value(), 2);
  EXPECT_TRUE(wheel(scrolled->Memo()->viewport(), 120));
  EXPECT_EQ(bar->value(), 1);
  EXPECT_FALSE(wheel(fitting->Memo()->viewport(), -120));
  EXPECT_EQ(fitting->Memo()->verticalScrollBar()->value(), 0);
}

// the file chosen there becomes text and path; a date and time edit opens the picker on its value
// (today for a text that is none) and OK writes the picked day and time back without fractions;
// a custom tool asks the control service; a cancelled dialog changes nothing.
TEST_F(ControlFrame, AnEditsToolOpensItsPickerAndAReadOnlyPathEditIsClearedKeepingItsPath)
{
  using namespace Engine;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString old = folder.filePath(u"old.csv"_s);
  const QString chosen = folder.filePath(u"new.csv"_s);
  for (const QString& name : {old, chosen}) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle path = AddControl(root, TControlKind::Edit,
                                         {{ControlProp::Description, u"File"_s},
                                          {EditProp::ReadOnly, true},
                                          {EditProp::Tool, int32_t(ControlEditToolFilePath)},
                                          {EditProp::Text, old},
                                          {EditProp::Path, old},
                                          {InputProp::ChangeInterval, 0u}});
  const TDeverirHandle when = AddControl(root, TControlKind::Edit,
                                         {{ControlProp::Description, u"When"_s},
                                          {EditProp::Tool, int32_t(ControlEditToolDateTime)},
                                          {EditProp::Text, u"2024-03-05 06:07:08.250"_s},
                                          {InputProp::ChangeInterval, 0u}});
  const TDeverirHandle custom = AddControl(root, TControlKind::Edit,
                                           {{ControlProp::Description, u"Custom"_s},
                                            {EditProp::Tool, int32_t(ControlEditToolCustom)},
                                            {EditProp::ToolCaption, u"Pick"_s}});
  const TDeverirHandle plain = AddControl(root, TControlKind::Edit, {{ControlProp::Description, u"Plain"_s}});
  {
    TOwnTreeFrame own(root);
    own.Frame.show();
    auto* pathEdit = own.Widget<TControlEdit>(path);
    auto* whenEdit = own.Widget<TControlEdit>(when);
    auto* customEdit = own.Widget<TControlEdit>(custom);
    auto* plainEdit = own.Widget<TControlEdit>(plain);
    ASSERT_TRUE(pathEdit && whenEdit && customEdit && plainEdit);
    EXPECT_TRUE(pathEdit->ToolButton()->isVisible());
    EXPECT_EQ(pathEdit->ToolButton()->text(), u"..."_s);
    EXPECT_EQ(customEdit->ToolButton()->text(), u"Pick..."_s);
    EXPECT_FALSE(plainEdit->ToolButton()->isVisible());
    EXPECT_TRUE(pathEdit->ClearButton()->isVisible()) << "read-only, with a tool and a text";
    EXPECT_FALSE(whenEdit->ClearButton()->isVisible()) << "an editable edit is cleared by typing";
    // The clear button and then the tool button stand right of the edit, in the room the frame
    // gives it.
    EXPECT_LT(pathEdit->Edit()->geometry().right(), pathEdit->ClearButton()->geometry().left());
    EXPECT_LT(pathEdit->ClearButton()->geometry().right(), pathEdit->ToolButton()->geometry().left());
    EXPECT_TRUE(pathEdit->rect().contains(pathEdit->ToolButton()->geometry()));
    // Laid out again, the edit keeps its width.
    const int width = pathEdit->Edit()->width();
    own.Frame.RequestParentLayout(pathEdit);
    QCoreApplication::processEvents();
    EXPECT_EQ(pathEdit->Edit()->width(), width);

    QTest::mouseClick(pathEdit->ClearButton(), Qt::LeftButton);
    EXPECT_EQ(ReadControl(path, EditProp::Text), TPropertyValue(QString()));
    EXPECT_EQ(ReadControl(path, EditProp::Path), TPropertyValue(old));
    EXPECT_FALSE(pathEdit->ClearButton()->isVisible());

    QTest::mouseClick(pathEdit->ToolButton(), Qt::LeftButton);
    QFileDialog* dialog = pathEdit->ToolDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    dialog->reject();
    EXPECT_EQ(ReadControl(path, EditProp::Text), TPropertyValue(QString())) << "cancel changes nothing";
    QTest::mouseClick(pathEdit->ToolButton(), Qt::LeftButton);
    dialog = pathEdit->ToolDialog();
    ASSERT_TRUE(dialog);
    dialog->selectFile(chosen);
    static_cast<QDialog*>(dialog)->accept(); // as the dialog's Open button does
    EXPECT_EQ(ReadControl(path, EditProp::Text), TPropertyValue(chosen));
    EXPECT_EQ(ReadControl(path, EditProp::Path), TPropertyValue(chosen));
    EXPECT_TRUE(pathEdit->ClearButton()->isVisible());

    // The date and time picker opens on the edit's value; OK writes it back without fractions.
    for (const auto& [text, day] : std::vector<std::pair<QString, QDate>>{
           {u"2024-03-05 06:07:08.250"_s, QDate(2024, 3, 5)}, {u"no date"_s, QDate::currentDate()}}) {
      whenEdit->Edit()->setText(text);
      QTest::mouseClick(whenEdit->ToolButton(), Qt::LeftButton);
      auto* picker = whenEdit->findChild<TExEditorForm*>(u"ControlEditDateTimePicker"_s);
      ASSERT_TRUE(picker);
      EXPECT_EQ(picker->MonthCalendar()->selectedDate(), day) << text.toStdString();
      if (day != QDate::currentDate())
        EXPECT_EQ(picker->DateTimePicker()->time().toString(u"hh:mm:ss"_s), u"06:07:08"_s);
      picker->MonthCalendar()->setSelectedDate(QDate(2024, 4, 1));
      picker->DateTimePicker()->setTime(QTime(9, 30, 15));
      picker->btOKClick();
      delete picker;
      EXPECT_EQ(ReadControl(when, EditProp::Text), TPropertyValue(u"2024-04-01 09:30:15"_s));
    }

    QTest::mouseClick(customEdit->ToolButton(), Qt::LeftButton);
    EXPECT_EQ(own.Pane().ClickedNodes, std::vector<TDeverirHandle>{custom});
  }
  DestroyControlTree(root);
}

// A read-only file edit with its clear and "..." buttons and a modified combo box, shot in both
// themes: the button's caption reads on its face, the clear picture stands out as a mark, and the
// modified box is filled in a colour of its own, apart from the box beside it.
TEST_F(ControlFrame, EditToolsAndTheModifiedColourAreDrawnInBothThemes)
{
  using namespace Engine;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle path = AddControl(root, TControlKind::Edit,
                                         {{ControlProp::Description, u"File"_s},
                                          {EditProp::ReadOnly, true},
                                          {EditProp::Tool, int32_t(ControlEditToolFilePath)},
                                          {EditProp::Text, u"/home/user/orders.csv"_s}});
  const TDeverirHandle modified = AddControl(root, TControlKind::ComboBox,
                                             {{ControlProp::Description, u"Size"_s},
                                              {ComboProp::FetchType, int32_t(ControlComboBoxFetchTypeFontSize)},
                                              {ComboProp::ValueType, int32_t(ControlComboBoxValueTypeString)},
                                              {ComboProp::StringValue, u"12"_s},
                                              {InputProp::IsModified, true}});
  const TDeverirHandle plain = AddControl(root, TControlKind::ComboBox,
                                          {{ControlProp::Description, u"Size"_s},
                                           {ComboProp::FetchType, int32_t(ControlComboBoxFetchTypeFontSize)},
                                           {ComboProp::ValueType, int32_t(ControlComboBoxValueTypeString)},
                                           {ComboProp::StringValue, u"14"_s}});
  {
    TOwnTreeFrame own(root);
    own.Frame.resize(360, 160);
    own.Frame.show();
    auto* edit = own.Widget<TControlEdit>(path);
    auto* changed = own.Widget<TControlComboBox>(modified);
    auto* unchanged = own.Widget<TControlComboBox>(plain);
    ASSERT_TRUE(edit && changed && unchanged);
    QWidget* host = &own.Frame;
    const QString folder = TestOutputFolder(u"completion"_s);
    DrawInBothThemes([&](bool dark) {
      QCoreApplication::processEvents();
      const QImage shot = host->grab().toImage();
      shot.save(folder + (dark ? u"/control-edit-tools-dark.png"_s : u"/control-edit-tools-light.png"_s));
      const std::string theme = dark ? "dark" : "light";
      for (const TContrastPlace& place : ButtonPlaces(host, host))
        EXPECT_GE(PlaceContrast(shot, place), TextContrastMinimum) << theme << ": " << place.Name;
      const QList<TContrastPlace> clear = ToolButtonIconPlaces({edit->ClearButton()}, host);
      EXPECT_EQ(clear.size(), 1) << theme;
      for (const TContrastPlace& place : clear)
        EXPECT_GE(PlaceContrast(shot, place), MarkContrastMinimum) << theme << ": the clear picture";
      // The fill of each box, a little in from its left edge, away from the text.
      const auto fill = [&](const QWidget* box) {
        return shot.pixelColor(box->mapTo(host, QPoint(3, box->height() / 2)));
      };
      EXPECT_NE(fill(changed->Combo()), fill(unchanged->Combo())) << theme;
      return shot;
    });
  }
  DestroyControlTree(root);
}

// Whether a pixel of the area is within a few steps of the colour: the core of a glyph's stroke
// drawn in it.
bool DrawnIn(const QImage& image, const QRect& area, const QColor& colour)
{
  const QRect inside = area & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
            std::abs(pixel.blue() - colour.blue()) <=
          12)
        return true;
    }
  return false;
}

// A title label is set in 11 points in the title colour of each theme (a light blue on the dark
// pane, the selection colour on the light one) and reads on the pane; switched to another style
// it keeps the size and takes that style's colour.
TEST_F(ControlFrame, ATitleLabelIsSetInElevenPointsInTheTitleColourAndKeepsItsSizeUnderAnotherStyle)
{
  using namespace Engine;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle title = AddControl(
    root, TControlKind::Label,
    {{ControlProp::Description, u"Axis Settings"_s}, {LabelProp::ColorStyle, Engine::ControlColorStyleTitle}});
  {
    TOwnTreeFrame own(root);
    own.Frame.resize(300, 80);
    own.Frame.show();
    auto* label = own.Widget<TControlLabel>(title);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->font().pointSizeF(), TControlLabel::TitlePointSize);
    const QString folder = TestOutputFolder(u"completion"_s);
    DrawInBothThemes([&](bool dark) {
      QCoreApplication::processEvents();
      const QImage shot = own.Frame.grab().toImage();
      shot.save(folder + (dark ? u"/control-title-label-dark.png"_s : u"/control-title-label-light.png"_s));
      const QRect area = DeviceArea(shot, QRect(label->mapTo(&own.Frame, QPoint(0, 0)), label->size()));
      // Light: the selection colour a fifth darker, so that the title reads on the panel.
      const QColor expected = dark ? QColor(58, 173, 218) : qApp->palette().color(QPalette::Highlight).darker(120);
      EXPECT_TRUE(DrawnIn(shot, area, expected)) << (dark ? "dark" : "light");
      EXPECT_GE(AreaContrast(shot, QRect(label->mapTo(&own.Frame, QPoint(0, 0)), label->size())), TextContrastMinimum)
        << (dark ? "dark" : "light");
      return shot;
    });
    WriteControl(title, {{LabelProp::ColorStyle, Engine::ControlColorStyleDefault}});
    own.Frame.RefreshControl(title, label, true, false);
    EXPECT_EQ(label->font().pointSizeF(), TControlLabel::TitlePointSize);
    const QImage shot = own.Frame.grab().toImage();
    EXPECT_FALSE(DrawnIn(shot, DeviceArea(shot, QRect(label->mapTo(&own.Frame, QPoint(0, 0)), label->size())),
                         qApp->palette().color(QPalette::Highlight)));
  }
  DestroyControlTree(root);
}

// A warning and an error label read as any label, in the label's own colour in either theme,
// where a hint takes its own quieter grey of each theme.
TEST_F(ControlFrame, WarningAndErrorLabelsAreDrawnInTheLabelsOwnColourAndAHintInItsOwn)
{
  using namespace Engine;
  struct TCase {
    const char* Text;
    int32_t Style;
    bool OwnColour;
  };
  const TCase cases[] = {{"Axis Settings", Engine::ControlColorStyleDefault, true},
                         {"Only the first 1000 points are drawn", Engine::ControlColorStyleWarning, true},
                         {"Axis maximum is not a number", Engine::ControlColorStyleError, true},
                         {"Leave empty for automatic", Engine::ControlColorStyleHint, false}};
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  std::vector<TDeverirHandle> labels;
  for (const TCase& c : cases)
    labels.push_back(AddControl(root, TControlKind::Label,
                                {{ControlProp::Description, QString::fromLatin1(c.Text)}, {LabelProp::ColorStyle, c.Style}}));
  {
    TOwnTreeFrame own(root);
    own.Frame.resize(400, 200);
    own.Frame.show();
    const QString folder = TestOutputFolder(u"completion"_s);
    DrawInBothThemes([&](bool dark) -> QImage {
      QCoreApplication::processEvents();
      const QImage shot = own.Frame.grab().toImage();
      shot.save(folder + (dark ? u"/control-label-styles-dark.png"_s : u"/control-label-styles-light.png"_s));
      for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i].Text) + (dark ? ", dark" : ", light"));
        auto* label = own.Widget<TControlLabel>(labels[i]);
        if (!label) {
          ADD_FAILURE() << "no label";
          continue;
        }
        const QRect place(label->mapTo(&own.Frame, QPoint(0, 0)), label->size());
        const QRect area = DeviceArea(shot, place);
        EXPECT_EQ(DrawnIn(shot, area, label->palette().color(QPalette::WindowText)), cases[i].OwnColour);
        if (!cases[i].OwnColour)
          EXPECT_TRUE(DrawnIn(shot, area, dark ? QColor(0xB0, 0xB0, 0xB0) : QColor(0x60, 0x60, 0x60)));
        EXPECT_FALSE(DrawnIn(shot, area, ThemeQColor(TThemeColor::ControlErrorText, dark ? themeDark : themeWindows)));
        EXPECT_GE(AreaContrast(shot, place), cases[i].OwnColour ? TextContrastMinimum : MarkContrastMinimum);
      }
      return shot;
    });
  }
  DestroyControlTree(root);
}

// Where the host undoes edits itself (a property pane), the edit and the free-text combo box keep
// no undo steps of their own: Ctrl+Z leaves the typed text, and the cursor stays where the user
// typed. Elsewhere Ctrl+Z takes the typing back.
TEST_F(ControlFrame, WithTheHostsUndoTheBoxesKeepNoUndoStepsOfTheirOwn)
{
  using namespace Engine;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle edit = AddControl(root, TControlKind::Edit, {{ControlProp::Description, u"Name"_s}});
  const TDeverirHandle combo = AddControl(root, TControlKind::ComboBox,
                                          {{ControlProp::Description, u"Size"_s},
                                           {ComboProp::SelectionsType, int32_t(1)},
                                           {ComboProp::FetchType, int32_t(ControlComboBoxFetchTypeFontSize)},
                                           {ComboProp::ValueType, int32_t(ControlComboBoxValueTypeString)}});
  for (const bool undo : {true, false}) {
    SCOPED_TRACE(undo ? "the boxes' own undo" : "the host's undo");
    TOwnTreeFrame own(root, {}, [undo](TControlFrame& frame) { frame.EnableTextUndo = undo; });
    own.Frame.show();
    auto* editWidget = own.Widget<TControlEdit>(edit);
    auto* comboWidget = own.Widget<TControlComboBox>(combo);
    ASSERT_TRUE(editWidget && comboWidget);
    EXPECT_EQ(editWidget->EnableUndo, undo);
    EXPECT_EQ(comboWidget->EnableUndo, undo);
    ASSERT_TRUE(comboWidget->Combo()->lineEdit());
    for (QLineEdit* box : {static_cast<QLineEdit*>(editWidget->Edit()), comboWidget->Combo()->lineEdit()}) {
      box->clear();
      box->setFocus();
      QTest::keyClicks(box, u"ac"_s);
      QTest::keyClick(box, Qt::Key_Left);
      QTest::keyClicks(box, u"b"_s);
      EXPECT_EQ(box->text(), u"abc"_s);
      EXPECT_EQ(box->cursorPosition(), 2) << "the cursor stays after the typed letter";
      EXPECT_EQ(box->isUndoAvailable(), undo);
      QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
      EXPECT_EQ(box->text() == u"abc"_s, !undo) << box->text().toStdString();
    }
  }
  DestroyControlTree(root);
}

// An edit whose tool is a picture inside its right end: the picture shows while the mouse is over
// the edit or the picture, while the edit has the focus or while a tour hint points at it; its
// tooltip is the node's tool hint; a click on it is the tool's click; another image type draws
// another picture; the tool placed right again brings the button back and hides the picture.
TEST_F(ControlFrame, AnInsideToolPictureShowsWhileTheEditIsInUseAndIsTheToolsButton)
{
  using namespace Engine;
  const TImageCollectionsInUse images;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle node = AddControl(root, TControlKind::Edit,
                                         {{ControlProp::Description, u"Value"_s},
                                          {EditProp::Tool, int32_t(ControlEditToolCustom)},
                                          {EditProp::ToolPosition, int32_t(ControlEditToolPositionInside)},
                                          {EditProp::ToolImageType, int32_t(ControlImageTypeNew)},
                                          {EditProp::ToolHint, u"Pick a value"_s}});
  const TDeverirHandle other = AddControl(root, TControlKind::Edit, {{ControlProp::Description, u"Other"_s}});
  {
    TOwnTreeFrame own(root);
    own.Frame.show();
    own.Frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&own.Frame));
    auto* edit = own.Widget<TControlEdit>(node);
    auto* otherEdit = own.Widget<TControlEdit>(other);
    ASSERT_TRUE(edit && otherEdit);
    ASSERT_TRUE(edit->UseInsideToolButtonPanel());
    QWidget* panel = edit->InsideToolButtonPanelOuter();
    QLabel* picture = edit->InsideToolButtonImage();
    ASSERT_TRUE(panel && picture);
    EXPECT_FALSE(edit->ToolButton()->isVisible()) << "the picture stands for the button";
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(picture->toolTip(), u"Pick a value"_s);
    EXPECT_EQ(panel->toolTip(), u"Pick a value"_s);
    ASSERT_FALSE(picture->pixmap().isNull());
    const QImage newPicture = picture->pixmap().toImage();

    // The mouse comes over the edit, moves onto the picture over its right end, then away.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(edit->Edit()->mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(edit->Edit(), &enter);
    EXPECT_TRUE(panel->isVisible());
    const QRect over = QRect(panel->mapTo(edit, QPoint(0, 0)), panel->size());
    EXPECT_TRUE(edit->Edit()->geometry().contains(over)) << "inside the edit";
    EXPECT_GE(over.right(), edit->Edit()->geometry().right() - 2) << "at its right end";
    QCursor::setPos(panel->mapToGlobal(panel->rect().center()));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(edit->Edit(), &leave);
    EXPECT_TRUE(panel->isVisible()) << "on the picture the mouse is still over the edit";
    QCursor::setPos(edit->mapToGlobal(QPoint(edit->width() + 200, edit->height() + 200)));
    QApplication::sendEvent(panel, &leave);
    EXPECT_FALSE(panel->isVisible());

    // The focus shows it too, and a tour hint pointing at it.
    edit->Edit()->setFocus();
    EXPECT_TRUE(WaitUntil([&] { return panel->isVisible(); }));
    otherEdit->Edit()->setFocus();
    EXPECT_TRUE(WaitUntil([&] { return !panel->isVisible(); }));
    edit->SetIsShowingTourHint(true);
    EXPECT_TRUE(panel->isVisible());
    edit->SetIsShowingTourHint(false);
    EXPECT_FALSE(panel->isVisible());

    // A click on the picture is the tool's.
    QApplication::sendEvent(edit->Edit(), &enter);
    QTest::mouseClick(picture, Qt::LeftButton);
    EXPECT_EQ(own.Pane().ClickedNodes, std::vector<TDeverirHandle>{node});

    // Another picture; then the tool beside the edit again.
    WriteControl(node, {{EditProp::ToolImageType, int32_t(ControlImageTypeRotateRight)}, {EditProp::ToolHint, QString()}});
    own.Frame.RefreshControl(node, edit, true, false);
    EXPECT_EQ(edit->InsideToolButtonImage(), picture) << "made once";
    EXPECT_NE(picture->pixmap().toImage(), newPicture);
    EXPECT_TRUE(picture->toolTip().isEmpty());
    WriteControl(node, {{EditProp::ToolPosition, int32_t(ControlEditToolPositionRight)},
                        {EditProp::ToolImageType, int32_t(ControlImageTypeNone)}});
    own.Frame.RefreshControl(node, edit, true, false);
    EXPECT_FALSE(edit->UseInsideToolButtonPanel());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(edit->ToolButton()->isVisible());
  }
  DestroyControlTree(root);
}

// A tour hint pointing at an edit's or a memo's inside picture keeps the picture shown; a click
// on the picture closes the hint, and the picture goes with the mouse.
TEST_F(ControlFrame, ATourHintAtAnInputsPictureShowsItUntilAClickOnThePictureClosesTheHint)
{
  using namespace Engine;
  const TImageCollectionsInUse images;
  struct TInside {
    QWidget* Panel;
    QLabel* Picture;
  };
  const struct {
    const char* Kind;
    std::function<TDeverirHandle(TDeverirHandle)> Add;
    std::function<TInside(QWidget*)> Inside;
  } cases[] = {
    {"edit",
     [](TDeverirHandle root) {
       return AddControl(root, TControlKind::Edit,
                         {{ControlProp::Description, u"Parameters"_s},
                          {ControlProp::TourHintID, u"parameter_property_pane"_s},
                          {EditProp::Tool, int32_t(ControlEditToolCustom)},
                          {EditProp::ToolPosition, int32_t(ControlEditToolPositionInside)},
                          {EditProp::ToolImageType, int32_t(ControlImageTypeNew)}});
     },
     [](QWidget* widget) {
       auto* edit = qobject_cast<TControlEdit*>(widget);
       return edit ? TInside{edit->InsideToolButtonPanelOuter(), edit->InsideToolButtonImage()} : TInside{};
     }},
    {"memo",
     [](TDeverirHandle root) {
       return AddControl(root, TControlKind::Memo,
                         {{ControlProp::Description, u"Parameters"_s},
                          {ControlProp::TourHintID, u"parameter_property_pane"_s},
                          {MemoProp::Tool, int32_t(ControlMemoToolCustom)},
                          {MemoProp::ToolPosition, int32_t(ControlMemoToolPositionInside)},
                          {MemoProp::ToolImageType, int32_t(ControlImageTypeNew)}});
     },
     [](QWidget* widget) {
       auto* memo = qobject_cast<TControlMemo*>(widget);
       return memo ? TInside{memo->InsideToolButtonPanelOuter(), memo->InsideToolButtonImage()} : TInside{};
     }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    // Each kind's hint is new to the user.
    const TTemporaryRegistry registry;
    const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
    const TDeverirHandle node = c.Add(root);
    THintPopoverManager manager;
    {
      TOwnTreeFrame own(root, {}, [&](TControlFrame& frame) {
        frame.HintPopoverManager = &manager;
        frame.OnTourHintObtainInfo = &TChartsDashboardDesignForm::ObtainTourHintInfo;
      });
      own.Frame.show();
      auto* input = own.Widget<TControlInputWidget>(node);
      ASSERT_TRUE(input);
      const TInside inside = c.Inside(input);
      ASSERT_TRUE(inside.Panel && inside.Picture);
      ASSERT_TRUE(WaitUntil([&] { return manager.Caches().size() == 1; }));
      EXPECT_TRUE(input->IsShowingTourHint());
      EXPECT_TRUE(inside.Panel->isVisible());
      QTest::mouseClick(inside.Picture, Qt::LeftButton);
      EXPECT_TRUE(manager.Caches().isEmpty());
      EXPECT_FALSE(input->IsShowingTourHint());
      EXPECT_EQ(own.Pane().ClickedNodes, std::vector<TDeverirHandle>{node});
    }
    DestroyControlTree(root);
  }
}

// A read-only edit of automatic size shows its whole text where the pane has room for it, and its
// first and last 16 characters around "..." with the whole text as its tooltip where it has not;
// a short text is never shortened and an editable edit never is. A new screen density scales the
// widths it measured.
TEST_F(ControlFrame, AnAutomaticReadOnlyEditShortensAWholeTextThatDoesNotFit)
{
  using namespace Engine;
  const QString path = u"/home/user/reports/quarterly/sales-by-region-and-month.csv"_s;
  const QString shortened = path.left(16) + u"..."_s + path.right(16);
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  // A panel hands its rows the room the pane has beyond them.
  const TDeverirHandle panel = AddControl(root, TControlKind::Panel, {});
  const auto add = [&](const QString& text, bool readOnly) {
    return AddControl(panel, TControlKind::Edit,
                      {{ControlProp::SizeType, int32_t(ControlSizeTypeAuto)},
                       {EditProp::ReadOnly, readOnly},
                       {EditProp::Tool, int32_t(ControlEditToolFilePath)},
                       {EditProp::Text, text}});
  };
  const TDeverirHandle longPath = add(path, true);
  const TDeverirHandle shortPath = add(u"/home/user/a.csv"_s, true);
  const TDeverirHandle editable = add(path, false);
  {
    TOwnTreeFrame own(root);
    own.Frame.show();
    auto* longEdit = own.Widget<TControlEdit>(longPath);
    auto* shortEdit = own.Widget<TControlEdit>(shortPath);
    auto* editableEdit = own.Widget<TControlEdit>(editable);
    ASSERT_TRUE(longEdit && shortEdit && editableEdit);
    // The user widens the pane, then narrows it again.
    const struct {
      const char* Name;
      int FrameWidth;
      bool Shortened;
    } rooms[] = {{"a narrow pane", 260, true}, {"a wide pane", 1400, false}, {"narrowed again", 260, true}};
    for (const auto& room : rooms) {
      SCOPED_TRACE(room.Name);
      own.Frame.resize(room.FrameWidth, 300);
      QCoreApplication::processEvents();
      EXPECT_EQ(longEdit->Edit()->text(), room.Shortened ? shortened : path);
      EXPECT_EQ(longEdit->Edit()->toolTip(), room.Shortened ? path : QString());
      EXPECT_EQ(shortEdit->Edit()->text(), u"/home/user/a.csv"_s);
      EXPECT_EQ(editableEdit->Edit()->text(), path);
      // The shown text fits its edit.
      for (const TControlEdit* each : {longEdit, shortEdit})
        EXPECT_LE(each->Edit()->fontMetrics().horizontalAdvance(each->Edit()->text()), each->Edit()->width())
          << each->Edit()->text().toStdString();
      // The text kept in the node is the whole path whatever is shown.
      EXPECT_EQ(ReadControl(longPath, EditProp::Text), TPropertyValue(path));
    }
    const int caption = longEdit->CaptionWidth();
    const int tool = longEdit->ToolCaptionWidth();
    ASSERT_GT(caption, 0);
    ASSERT_GT(tool, 0);
    longEdit->ChangeScale(192, 96);
    EXPECT_EQ(longEdit->CaptionWidth(), 2 * caption);
    EXPECT_EQ(longEdit->ToolCaptionWidth(), 2 * tool);
  }
  DestroyControlTree(root);
}

// An edit's inside tool picture and a shortened read-only text, shot in both themes: the picture
// stands out from the edit as a mark, and the shortened text reads on the pane.
TEST_F(ControlFrame, AnEditsInsidePictureAndShortenedTextAreDrawnInBothThemes)
{
  using namespace Engine;
  const TImageCollectionsInUse images;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle panel = AddControl(root, TControlKind::Panel, {});
  const TDeverirHandle inside = AddControl(panel, TControlKind::Edit,
                                           {{ControlProp::Description, u"Value"_s},
                                            {EditProp::Text, u"2024-03-05"_s},
                                            {EditProp::Tool, int32_t(ControlEditToolCustom)},
                                            {EditProp::ToolPosition, int32_t(ControlEditToolPositionInside)},
                                            {EditProp::ToolImageType, int32_t(ControlImageTypeNew)}});
  const TDeverirHandle path = AddControl(panel, TControlKind::Edit,
                                         {{ControlProp::SizeType, int32_t(ControlSizeTypeAuto)},
                                          {EditProp::ReadOnly, true},
                                          {EditProp::Text, u"/home/user/reports/2024/quarterly/by-region/"
                                                            u"sales-by-region-and-month-with-returns.csv"_s}});
  {
    TOwnTreeFrame own(root);
    own.Frame.show();
    own.Frame.resize(420, 120);
    auto* edit = own.Widget<TControlEdit>(inside);
    auto* shortened = own.Widget<TControlEdit>(path);
    ASSERT_TRUE(edit && shortened && edit->InsideToolButtonPanelOuter());
    edit->SetIsShowingTourHint(true);
    ASSERT_TRUE(shortened->Edit()->text().contains(u"..."_s));
    const QString folder = TestOutputFolder(u"completion"_s);
    DrawInBothThemes([&](bool dark) {
      QCoreApplication::processEvents();
      const QImage shot = own.Frame.grab().toImage();
      shot.save(folder + (dark ? u"/control-edit-inside-picture-dark.png"_s : u"/control-edit-inside-picture-light.png"_s));
      const std::string theme = dark ? "dark" : "light";
      const QList<TContrastPlace> pictures = PictureLabelPlaces(edit->InsideToolButtonPanelOuter(), &own.Frame);
      EXPECT_EQ(pictures.size(), 1) << theme;
      for (const TContrastPlace& place : pictures)
        EXPECT_GE(PlaceContrast(shot, place), MarkContrastMinimum) << theme << ": the tool picture";
      const QRect text(shortened->Edit()->mapTo(&own.Frame, QPoint(0, 0)), shortened->Edit()->size());
      EXPECT_GE(AreaContrast(shot, text), TextContrastMinimum) << theme << ": the shortened text";
      return shot;
    });
  }
  DestroyControlTree(root);
}

TEST_F(ControlFrame, SpeedButtonsToggleReportOrOpenTheirMenuByTheirImageType)
{
  using namespace Engine;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle align = AddControl(root, TControlKind::SpeedButton,
                                          {{ControlProp::Description, u"Top"_s},
                                           {SpeedButtonProp::ImageType, int32_t(ControlImageTypeAlignVerticalTop)},
                                           {SpeedButtonProp::Checked, true}});
  const TDeverirHandle interaction =
    AddControl(root, TControlKind::SpeedButton,
               {{SpeedButtonProp::ImageType, int32_t(ControlImageTypeInteractionHighlight)},
                {SpeedButtonProp::UseDropDownMenu, true}});
  const TDeverirHandle style =
    AddControl(root, TControlKind::PngSpeedButton, {{SpeedButtonProp::ImageType, int32_t(ControlImageTypeTextStyle)}});
  {
    TOwnTreeFrame own(root);
    own.Pane().FillMenu = [&](TDeverirHandle node) {
      ClearMenuItems(node);
      AddMenuItem(node, u"Highlight"_s);
    };
    auto* toggle = own.Widget<TControlSpeedButton>(align);
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isCheckable());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(toggle->toolTip(), u"Top"_s);
    EXPECT_FALSE(toggle->icon().isNull());
    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(own.Pane().ClickedNodes, std::vector<TDeverirHandle>{align});

    // With its arrow the button opens the node's menu instead of reporting; without, it reports.
    auto* dropDown = own.Widget<TControlSpeedButton>(interaction);
    ASSERT_TRUE(dropDown);
    EXPECT_TRUE(dropDown->HasArrow());
    dropDown->click();
    EXPECT_EQ(own.Pane().Prepared, std::vector<TDeverirHandle>{interaction});
    EXPECT_EQ(dropDown->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(own.Pane().ClickedNodes.size(), 1u);
    WriteControl(interaction, {{SpeedButtonProp::UseDropDownMenu, false}});
    own.Frame.RefreshControl(interaction, dropDown, false, false);
    EXPECT_FALSE(dropDown->HasArrow());
    dropDown->click();
    EXPECT_EQ(own.Pane().ClickedNodes, (std::vector<TDeverirHandle>{align, interaction}));

    // The text style shows its new state at once, and the node's again at the next refresh.
    auto* textStyle = own.Widget<TControlPngSpeedButton>(style);
    ASSERT_TRUE(textStyle);
    EXPECT_FALSE(textStyle->IsChecked());
    textStyle->click();
    EXPECT_TRUE(textStyle->IsChecked());
    EXPECT_EQ(own.Pane().ClickedNodes.back(), style);
    own.Frame.RefreshControl(style, textStyle, false, false);
    EXPECT_FALSE(textStyle->IsChecked());
  }
  DestroyControlTree(root);
}

TEST_F(ControlFrame, AListBoxAddsTheTickedTextsAndDeletesTheSelectedOnes)
{
  using namespace Engine;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle node = AddControl(root, TControlKind::ListBox,
                                         {{ControlProp::Description, u"Columns"_s},
                                          {ListBoxProp::Items, TTextList{u"alpha"_s, u"beta"_s, u"gamma"_s}},
                                          {ListBoxProp::NeedFetch, true}});
  const auto items = [&] {
    const auto value = ReadControl(node, ListBoxProp::Items);
    return value ? std::get<TTextList>(*value) : TTextList();
  };
  {
    TOwnTreeFrame own(root, {{u"delta"_s, 0}, {u"epsilon"_s, 1}});
    auto* list = own.Widget<TControlListBox>(node);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->DescriptionLabel()->text(), u"Columns"_s);
    ASSERT_EQ(list->List()->count(), 3);
    // The addable texts come from a worker; Add waits for them, Delete for a selection.
    ASSERT_TRUE(WaitUntil([&] { return list->AddItems() == QStringList{u"delta"_s, u"epsilon"_s}; }));
    EXPECT_TRUE(list->AddButton()->isEnabled());
    EXPECT_FALSE(list->DeleteButton()->isEnabled());

    list->List()->item(0)->setSelected(true);
    list->List()->item(2)->setSelected(true);
    EXPECT_TRUE(list->DeleteButton()->isEnabled());
    QTest::keyClick(list->List(), Qt::Key_Delete);
    EXPECT_EQ(items(), TTextList{u"beta"_s});
    EXPECT_EQ(own.Pane().ChangedNodes, std::vector<TDeverirHandle>{node});

    list->AddButton()->click();
    TExEditorForm* editor = list->AddEditor();
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->CheckListBox()->count(), 2);
    editor->CheckListBox()->item(1)->setCheckState(Qt::Checked);
    editor->btOKClick();
    EXPECT_EQ(items(), (TTextList{u"beta"_s, u"epsilon"_s}));
    EXPECT_EQ(own.Pane().ChangedNodes, (std::vector<TDeverirHandle>{node, node}));

    // The list shows the node's texts at the next refresh, nothing selected.
    own.Frame.RefreshControl(node, list, false, false);
    ASSERT_EQ(list->List()->count(), 2);
    EXPECT_EQ(list->List()->item(1)->text(), u"epsilon"_s);
    EXPECT_FALSE(list->DeleteButton()->isEnabled());
  }
  DestroyControlTree(root);
}

TEST_F(ControlFrame, PictureFilesAreReadAwayFromTheMainThreadShrunkWithinLimitsAndKept)
{
  using namespace Engine;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const auto picture = [&](const QString& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = folder.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
  };
  const QString wide = picture(u"wide.png"_s, {1000, 500});
  const QString tall = picture(u"tall.png"_s, {500, 1000});
  const QString small = picture(u"small.png"_s, {60, 40});
  QFile text(folder.filePath(u"notes.png"_s));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("no picture at all");
  text.close();

  struct TReadCase {
    QString Path;
    qint64 MaxBytes;
    QSize Shown; // empty: not shown
  };
  const std::vector<TReadCase> reads = {
    {wide, TControlImage::MaxPictureBytes, {100, 50}},
    {tall, TControlImage::MaxPictureBytes, {50, 100}},
    {small, TControlImage::MaxPictureBytes, {60, 40}}, // never enlarged
    {wide, 16, {}},                                    // the file exceeds the byte limit
    {text.fileName(), TControlImage::MaxPictureBytes, {}},
    {folder.filePath(u"missing.png"_s), TControlImage::MaxPictureBytes, {}},
  };
  for (const TReadCase& read : reads) {
    SCOPED_TRACE(read.Path.toStdString());
    const QImage shown = TControlImage::ReadPicture(read.Path, 100, read.MaxBytes);
    EXPECT_EQ(shown.isNull() ? QSize() : shown.size(), read.Shown);
  }

  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle file =
    AddControl(root, TControlKind::Image,
               {{ImageProp::ImageType, int32_t(ControlImageTypeFilePath)}, {ImageProp::ImagePath, wide}});
  const TDeverirHandle none =
    AddControl(root, TControlKind::Image, {{ImageProp::ImageType, int32_t(ControlImageTypeNone)}});
  {
    TOwnTreeFrame own(root);
    auto* image = own.Widget<TControlImage>(file);
    ASSERT_TRUE(image);
    EXPECT_TRUE(QTest::qWaitFor([&] { return image->ShownPath() == wide; }, 20000));
    const int largest = image->width() - 4;
    EXPECT_EQ(image->Picture()->pixmap().deviceIndependentSize().toSize(), QSize(largest, largest / 2));
    EXPECT_EQ(own.Widget<TControlImage>(none)->size(), QSize(0, 0));

    // Another file is read; the first comes back from the frame's cache at once.
    WriteControl(file, {{ImageProp::ImagePath, small}});
    own.Frame.RefreshControl(file, image, false, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return image->ShownPath() == small; }, 20000));
    WriteControl(file, {{ImageProp::ImagePath, wide}});
    own.Frame.RefreshControl(file, image, false, false);
    EXPECT_EQ(image->ShownPath(), wide);
  }
  DestroyControlTree(root);

  // The cache keeps the pictures shown last.
  TControlImageCache cache;
  for (qsizetype i = 0; i <= TControlImageCache::Capacity; ++i)
    cache.Add(QString::number(i), 1, QImage(1, 1, QImage::Format_RGB32));
  EXPECT_EQ(cache.Count(), TControlImageCache::Capacity);
  EXPECT_TRUE(cache.Find(u"0"_s, 1).isNull());
  EXPECT_FALSE(cache.Find(u"1"_s, 1).isNull());
  EXPECT_TRUE(cache.Find(u"1"_s, 2).isNull());
}

// A picture file shows in a single-line border; the node's first control image takes the border
// away for good. A refresh with the same path never reads the file again, even when the file
// changed; a file locked by another holder is not shown; a link is followed to its file.
TEST_F(ControlFrame, PictureFilesShowInABorderAndAreReadOnlyWhenFree)
{
  using namespace Engine;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const auto picture = [&](const QString& name, const QColor& colour) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
  };
  const QString red = picture(u"red.png"_s, Qt::red);
  const QString blue = picture(u"blue.png"_s, Qt::blue);
  const QString locked = picture(u"locked.png"_s, Qt::green);
  const QString link = folder.filePath(u"link.png"_s);
  ASSERT_TRUE(QFile::link(blue, link));

  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle node =
    AddControl(root, TControlKind::Image, {{ImageProp::ImageType, int32_t(ControlImageTypeFilePath)}, {ImageProp::ImagePath, red}});
  {
    TOwnTreeFrame own(root);
    own.Frame.show();
    auto* image = own.Widget<TControlImage>(node);
    ASSERT_TRUE(image);
    const auto shownColour = [&] { return image->Picture()->pixmap().toImage().pixelColor(0, 0); };
    const auto showPath = [&](const QString& path) {
      WriteControl(node, {{ImageProp::ImagePath, path}});
      own.Frame.RefreshControl(node, image, false, false);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return image->ShownPath() == red; }, 20000));
    EXPECT_TRUE(image->HasBorder());
    // The border in the frame colour of each theme, in shots of both themes at 1x and 2x.
    const std::vector<TMendShot> shots = ShootMend(image, u"control-image-file-border"_s, {}, true, {}, u"completion"_s);
    for (const TMendShot& shot : shots) {
      const QColor border = ThemeQColor(TThemeColor::Border, shot.Dark ? themeDark : themeWindows);
      EXPECT_EQ(shot.Image.pixelColor(0, shot.Image.height() / 2), border) << ShotName(shot);
    }

    // The same path again: the changed file is not read.
    QImage green(40, 20, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(red));
    own.Frame.RefreshControl(node, image, false, false);
    EXPECT_EQ(shownColour(), QColor(Qt::red));

    // A file another holder keeps locked is not read; the picture stays.
    QFile holder(locked);
    ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
    showPath(locked);
    EXPECT_EQ(image->ShownPath(), red);
    EXPECT_EQ(shownColour(), QColor(Qt::red));
    ::flock(holder.handle(), LOCK_UN);

    // A link is followed to its file.
    showPath(link);
    ASSERT_TRUE(QTest::qWaitFor([&] { return image->ShownPath() == link; }, 20000));
    EXPECT_EQ(shownColour(), QColor(Qt::blue));

    // A control image takes the border away, and a file shown afterwards stays without one.
    WriteControl(node, {{ImageProp::ImageType, int32_t(ControlImageTypeNew)}});
    own.Frame.RefreshControl(node, image, false, false);
    EXPECT_FALSE(image->HasBorder());
    WriteControl(node, {{ImageProp::ImageType, int32_t(ControlImageTypeFilePath)}, {ImageProp::ImagePath, red}});
    own.Frame.RefreshControl(node, image, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return image->ShownPath() == red; }, 20000));
    EXPECT_FALSE(image->HasBorder());
  }
  DestroyControlTree(root);
}

TEST(ControlImages, ScaleSuffixesAndWhereEachTypesPictureComesFrom)
{
  const std::pair<double, QString> suffixes[] = {{0.75, u""_s},    {1.0, u""_s},      {1.25, u"_150"_s},
                                                 {1.5, u"_150"_s}, {1.75, u"_200"_s}, {2.0, u"_200"_s}};
  for (const auto& [scale, suffix] : suffixes)
    EXPECT_EQ(AddScaleSuffix(u"GLYPH"_s, scale), u"GLYPH"_s + suffix) << scale;

  const TImageCollectionsInUse images;
  const TImageCollection& collection = ImageCollection16x16Module->ImageCollection16x16;
  // Types whose picture comes from elsewhere, or that have none, have no place in the collection.
  for (const int32_t kind : {0, 1, 29, 34, 38, 57, 58, 76, 92, 98, 101, -1})
    EXPECT_EQ(GlyphKindToImageIndex(kind, false), -1) << kind;
  EXPECT_EQ(GlyphKindToImageIndex(ControlImageTypeNew, false), collection.IndexOf(u"TB_New"_s));
  EXPECT_EQ(GlyphKindToImageIndex(100, false), collection.IndexOf(u"TB_Rotate_Right"_s));
  // The text style: switched on alike in both themes, else by the theme.
  const TDeverirTheme saved = DeverirOptions.DeverirTheme;
  const auto restore = qScopeGuard([saved] { DeverirOptions.DeverirTheme = saved; });
  const std::pair<TDeverirTheme, QString> themes[] = {{themeWindows, u"TB_Text_Style"_s},
                                                      {themeDark, u"TB_Text_Style_DM"_s}};
  for (const auto& [theme, off] : themes) {
    DeverirOptions.DeverirTheme = theme;
    EXPECT_EQ(GlyphKindToImageIndex(ControlImageTypeTextStyle, true), collection.IndexOf(u"TB_Text_Style_On"_s));
    EXPECT_EQ(GlyphKindToImageIndex(ControlImageTypeTextStyle, false), collection.IndexOf(off));
  }
  DeverirOptions.DeverirTheme = themeWindows;

  for (const int32_t kind : {0, 1, 29, 34, 57, 58, 101})
    EXPECT_TRUE(CreateGlyphImage(kind, false, 1).isNull()) << kind;
  EXPECT_EQ(CreateGlyphImage(ControlImageTypeNew, false, 1).size(), QSize(16, 16));
  EXPECT_EQ(CreateGlyphImage(ControlImageTypeNew, false, 2).size(), QSize(32, 32));
  // Alignment glyphs are drawn when the charts library has none.
  EXPECT_FALSE(LoadAlignGlyph(ControlImageTypeAlignVerticalTop, 1, Qt::black).isNull());
  EXPECT_TRUE(LoadAlignGlyph(ControlImageTypeNew, 1, Qt::black).isNull());
}

TEST_F(ControlFrame, ThePaneIsDrawnInBothThemes)
{
  const QString folder = QCoreApplication::applicationDirPath() + u"/../test-output/control-panels"_s;
  ASSERT_TRUE(QDir().mkpath(folder));
  QWidget* panel = FForm->ChartPropertiesPanel();
  panel->resize(320, 700);
  const auto shoot = [&](const QString& name) {
    QCoreApplication::processEvents();
    const QImage image = panel->grab().toImage();
    EXPECT_TRUE(image.save(folder + u'/' + name));
    return image;
  };
  ApplyDarkStyle(false);
  const QImage dark = shoot(u"chart-pane-dark.png"_s);
  ApplyLightStyle(false);
  const QImage light = shoot(u"chart-pane-light.png"_s);
  ASSERT_FALSE(dark.isNull());
  // The background follows the theme: dark is dark, light is light, and text is drawn on both.
  const auto lightness = [](const QImage& image) {
    return QColor(image.pixel(image.width() - 5, image.height() - 5)).lightness();
  };
  EXPECT_LT(lightness(dark), 100);
  EXPECT_GT(lightness(light), 180);
  const auto inked = [](const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3)
      for (int x = 0; x < image.width(); x += 3)
        colours.insert(image.pixel(x, y));
    return colours.size();
  };
  EXPECT_GT(inked(dark), 8);
  EXPECT_GT(inked(light), 8);
}

// A table of the test's own: names (labels), a tick, a note (edit) and a kind (a combo box whose
// value is a number), whose column takes its choices from a node of its own.
struct TOwnTable {
  TOwnTable()
  {
    using namespace Engine;
    Root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
    View = AddControl(Root, TControlKind::TabularView,
                      {{ControlProp::Description, u"Fields"_s}, {TableProp::SelectionType, int32_t(1)}});
    Kinds = CreateControlRoot(TControlKind::ComboBox, 0, {{ComboProp::NeedFetch, true}});
    ChoicesPane->Offered = {{u"Ten"_s, 10}, {u"Twenty"_s, 20}, {u"Thirty"_s, 30}};
    RegisterControlPane(0, Kinds, ChoicesPane);
    for (const QString& title : {u"Name"_s, u"Shown"_s, u"Note"_s})
      AddTableColumn(View, {{ControlProp::Description, title}});
    AddTableColumn(
      View, {{ControlProp::Description, u"Kind"_s}, {ColumnHeaderProp::AdditionalCellInfoControl, THandleRef{Kinds}}});
    const struct {
      QString Name;
      bool Shown;
      int64_t Kind;
    } rows[] = {{u"a10"_s, true, 20}, {u"b1"_s, false, 2}, {u"a2"_s, false, 30}};
    for (const auto& row : rows) {
      const TDeverirHandle node = AddTableRow(View);
      Rows.push_back(node);
      AddTableCell(node, TControlKind::Label, {{ControlProp::Description, row.Name}});
      AddTableCell(node, TControlKind::CheckBox, {{CheckProp::Checked, row.Shown}});
      AddTableCell(node, TControlKind::Edit, {{EditProp::Text, u"note "_s + row.Name}});
      AddTableCell(node, TControlKind::ComboBox, {{ComboProp::ValueType, int32_t(0)}, {ComboProp::IntValue, row.Kind}});
    }
  }
  ~TOwnTable()
  {
    Engine::RegisterControlPane(0, Kinds, nullptr);
    Engine::DestroyControlTree(Kinds);
    Engine::DestroyControlTree(Root);
  }
  TDeverirHandle Cell(int row, int column) const
  {
    TCMControlTabularViewRow node;
    node.setCCHandle(Rows.at(size_t(row)));
    const TCMReadAccess access(node);
    return node.GetCell(column);
  }
  TDeverirHandle Root = 0;
  TDeverirHandle View = 0;
  TDeverirHandle Kinds = 0;
  std::vector<TDeverirHandle> Rows;
  std::shared_ptr<TRecordingPane> ChoicesPane = std::make_shared<TRecordingPane>();
};

TEST(ControlTables, PartsOfATableGoOnlyWhereTheyBelong)
{
  using namespace Engine;
  const TDeverirHandle root = CreateControlRoot(TControlKind::Panel, 0, {});
  const TDeverirHandle grid = AddControl(root, TControlKind::GridView, {});
  const TDeverirHandle label = AddControl(root, TControlKind::Label, {});
  EXPECT_EQ(AddTableColumn(label, {}), 0u);
  EXPECT_EQ(AddTableRow(root), 0u);
  const TDeverirHandle header = AddTableColumn(grid, {{ControlProp::Description, u"Name"_s}});
  EXPECT_EQ(ControlKindOf(header), TControlKind::Label);
  const TDeverirHandle row = AddTableRow(grid);
  // Cells go into rows only, and only of the kinds a cell may have.
  EXPECT_EQ(AddTableCell(header, TControlKind::Edit, {}), 0u);
  EXPECT_EQ(AddTableCell(row, TControlKind::Memo, {}), 0u);
  const TDeverirHandle cell = AddTableCell(row, TControlKind::Edit, {{EditProp::Text, u"x"_s}});
  EXPECT_NE(cell, 0u);
  EXPECT_EQ(TableViewOf(cell), grid);
  EXPECT_EQ(TableViewOf(row), grid);
  EXPECT_EQ(TableViewOf(header), 0u);
  EXPECT_EQ(ControlRootOf(cell), root);
  // A row inserted before the first comes first.
  const TDeverirHandle first = AddTableRow(grid, 0);
  EXPECT_EQ(std::get<TObjectList>(*ReadControl(grid, TableProp::Rows)), (TObjectList{first, row}));
  DestroyControlTree(root);
}

TEST_F(ControlFrame, ATabularViewShowsItsRowsOnceTheColumnChoicesCameAndSortsByHeaderClicks)
{
  TOwnTable table;
  TOwnTreeFrame own(table.Root);
  auto* view = own.Widget<TControlTabularView>(table.View);
  ASSERT_TRUE(view);
  QAbstractItemModelTester sourceTester(view->Table(), QAbstractItemModelTester::FailureReportingMode::Warning);
  QAbstractItemModelTester sortedTester(view->Sorted(), QAbstractItemModelTester::FailureReportingMode::Warning);
  ASSERT_TRUE(WaitUntil([&] {
    Settle();
    return view->PendingFetches() == 0 && view->Table()->rowCount() == 3;
  }));
  EXPECT_TRUE(view->Tree()->isEnabled());
  EXPECT_EQ(view->DescriptionLabel()->text(), u"Fields"_s);
  // Every header, row and cell shown is in use once, beside the root and the view.
  const TDeverirHandle service = own.Frame.ControlService();
  EXPECT_EQ(Engine::ControlUseCount(service), 2 + 4 + 3 * 5);
  EXPECT_EQ(own.Frame.findControl(table.Cell(2, 3)), view);

  const auto column = [&](int at) {
    QStringList texts;
    for (int row = 0; row < view->Sorted()->rowCount(); ++row)
      texts.append(view->Sorted()->index(row, at).data(TControlTabularModel::SortTextRole).toString());
    return texts;
  };
  // A number's choice is found by its value: 2 is no value of the column, though it is a position.
  QStringList kinds;
  for (int row = 0; row < 3; ++row)
    kinds.append(view->Table()->index(row, 3).data().toString());
  EXPECT_EQ(kinds, (QStringList{u"Twenty"_s, QString(), u"Thirty"_s}));

  struct TCase {
    int Column;
    QStringList Names;
    int SortColumn;
  };
  const TCase clicks[] = {
    {0, {u"a2"_s, u"a10"_s, u"b1"_s}, 0},
    {0, {u"b1"_s, u"a10"_s, u"a2"_s}, 0},
    {0, {u"a10"_s, u"b1"_s, u"a2"_s}, -1},
    {1, {u"b1"_s, u"a2"_s, u"a10"_s}, 1},
  };
  for (const TCase& click : clicks) {
    view->ClickHeader(click.Column);
    EXPECT_EQ(column(0), click.Names) << click.Column;
    EXPECT_EQ(view->SortColumn(), click.SortColumn);
  }
  // Rows picked in the sorted view report their place in the node's order.
  view->ClickHeader(1);
  view->ClickHeader(1);
  view->Tree()->setCurrentIndex(view->Sorted()->index(2, 0));
  ASSERT_FALSE(own.Pane().Focused.empty());
  EXPECT_TRUE(own.Pane().Focused.back() == std::make_tuple(table.View, 2, -1));
}

// An image cell shows its description beside the picture of a user or a role; any other image
// kind shows the text alone. The picture is the one the view draws in the cell.
TEST_F(ControlFrame, ATabularViewsImageCellsShowAUserOrARolePicture)
{
  using namespace Engine;
  const TImageCollectionsInUse images;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle table = AddControl(root, TControlKind::TabularView, {});
  AddTableColumn(table, {{ControlProp::Description, u"Grantee"_s}});
  const struct {
    QString Name;
    int32_t ImageType;
    int Image;
  } cells[] = {
    {u"user"_s, ControlImageTypeUser, ImageIndex16x16::OV_User},
    {u"readers"_s, ControlImageTypeRole, ImageIndex16x16::OV_Role_Server},
    {u"report.png"_s, ControlImageTypeFilePath, -1},
    {u"plain"_s, ControlImageTypeNone, -1},
  };
  for (const auto& cell : cells)
    AddTableCell(AddTableRow(table), TControlKind::Image,
                 {{ControlProp::Description, cell.Name}, {ImageProp::ImageType, cell.ImageType}});
  const auto cleanup = qScopeGuard([&] { DestroyControlTree(root); });
  TOwnTreeFrame own(root);
  auto* view = own.Widget<TControlTabularView>(table);
  ASSERT_TRUE(view);
  ASSERT_TRUE(WaitUntil([&] {
    Settle();
    return view->Table()->rowCount() == int(std::size(cells));
  }));
  QAbstractItemModelTester tester(view->Table(), QAbstractItemModelTester::FailureReportingMode::Warning);
  own.Frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&own.Frame));
  for (int row = 0; row < int(std::size(cells)); ++row) {
    const auto& cell = cells[row];
    const QModelIndex index = view->Sorted()->index(row, 0);
    EXPECT_EQ(index.data().toString(), cell.Name);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(icon.isNull(), cell.Image < 0) << cell.Name.toStdString();
    if (cell.Image < 0)
      continue;
    EXPECT_EQ(icon.cacheKey(), ImageCollection16x16->Icon(cell.Image, IsDarkTheme()).cacheKey());
    // The cell's left end, where the picture goes, holds more than the row's background.
    const QRect rect = view->Tree()->visualRect(index);
    const QImage shot =
      view->Tree()->viewport()->grab(QRect(rect.left(), rect.top(), rect.height(), rect.height())).toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 2) << cell.Name.toStdString();
  }
}

TEST_F(ControlFrame, ATabularViewWritesEachCellIntoItsNodeAndReportsOnlyRealChanges)
{
  using namespace Engine;
  TOwnTable table;
  TOwnTreeFrame own(table.Root);
  auto* view = own.Widget<TControlTabularView>(table.View);
  ASSERT_TRUE(view);
  QAbstractItemModelTester tester(view->Table(), QAbstractItemModelTester::FailureReportingMode::Warning);
  ASSERT_TRUE(WaitUntil([&] {
    Settle();
    return view->Table()->rowCount() == 3;
  }));
  TControlTabularModel& model = *view->Table();
  std::vector<TDeverirHandle>& changed = own.Pane().ChangedNodes;
  struct TCase {
    const char* What;
    int Row;
    int Column;
    QVariant Value;
    int Role;
    int Property;
    TPropertyValue Expected;
    bool Reported;
  };
  const TCase cases[] = {
    {"a tick inverts the node's", 1, 1, Qt::Checked, Qt::CheckStateRole, CheckProp::Checked, true, true},
    {"the same text is written unreported", 0, 2, u"note a10"_s, Qt::EditRole, EditProp::Text, u"note a10"_s, false},
    {"a new text", 0, 2, u"first"_s, Qt::EditRole, EditProp::Text, u"first"_s, true},
    {"a choice by its value", 2, 3, QVariant::fromValue<qlonglong>(10), TControlTabularModel::ChoiceValueRole,
     ComboProp::IntValue, int64_t(10), true},
    {"with the choice's text", 2, 3, QVariant::fromValue<qlonglong>(10), TControlTabularModel::ChoiceValueRole,
     ComboProp::StringValue, u"Ten"_s, false},
    {"no choice", 0, 3, QVariant::fromValue<qlonglong>(-1), TControlTabularModel::ChoiceValueRole, ComboProp::IntValue,
     int64_t(-1), true},
  };
  for (const TCase& c : cases) {
    const size_t before = changed.size();
    EXPECT_TRUE(model.setData(model.index(c.Row, c.Column), c.Value, c.Role)) << c.What;
    EXPECT_TRUE(ReadControl(table.Cell(c.Row, c.Column), c.Property) == std::optional(c.Expected)) << c.What;
    EXPECT_EQ(changed.size(), before + (c.Reported ? 1 : 0)) << c.What;
    if (c.Reported) {
      EXPECT_EQ(changed.back(), table.Cell(c.Row, c.Column)) << c.What;
    }
  }
  EXPECT_EQ(model.index(2, 3).data().toString(), u"Ten"_s);
  EXPECT_EQ(model.index(0, 3).data().toString(), QString());
  // Labels take no edits.
  EXPECT_FALSE(model.setData(model.index(0, 0), u"x"_s, Qt::EditRole));
  EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);

  // The row of a refreshed cell is read again, and only that row forgets the choices it kept.
  model.KeepChoices(0, 3, {{u"Own"_s, 5}});
  model.KeepChoices(1, 3, {{u"Own"_s, 5}});
  WriteControl(table.Cell(0, 0), {{ControlProp::Description, u"renamed"_s}});
  WriteControl(table.Cell(0, 3), {{ComboProp::IntValue, int64_t(30)}});
  own.Frame.RefreshControl(table.Cell(0, 3), own.Frame.findControl(table.Cell(0, 3)), true, true);
  EXPECT_EQ(model.index(0, 0).data().toString(), u"renamed"_s);
  EXPECT_EQ(model.index(0, 3).data().toString(), u"Thirty"_s);
  EXPECT_TRUE(model.Choices(1, 3) == (TControlChoices{{u"Own"_s, 5}}));

  // A combo cell edited in place: its editor offers the column's choices, shows the value's and
  // commits the one picked at once, by its value.
  const QModelIndex kind = view->Sorted()->index(2, 3);
  view->Tree()->setCurrentIndex(kind);
  view->Tree()->edit(kind);
  auto* editor = view->Tree()->findChild<QComboBox*>(u"TabularComboEditor"_s);
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->count(), 3);
  EXPECT_EQ(editor->currentIndex(), 0);
  editor->setCurrentIndex(2);
  emit editor->activated(2);
  EXPECT_TRUE(ReadControl(table.Cell(2, 3), ComboProp::IntValue) == std::optional<TPropertyValue>(int64_t(30)));
}

TEST_F(ControlFrame, AGridViewFollowsTheCoreLibrarysRowNoticesAndReadsBackAPasteItTook)
{
  using namespace Engine;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle view = AddControl(root, TControlKind::GridView, {{TableProp::SupportCopyAndPasteRow, true}});
  AddTableColumn(view, {{ControlProp::Description, u"Name"_s}});
  for (const QString& name : {u"a"_s, u"b"_s})
    AddTableCell(AddTableRow(view), TControlKind::Edit, {{EditProp::Text, name}});
  const auto rows = [view] { return std::get<TObjectList>(*ReadControl(view, TableProp::Rows)).size(); };
  {
    TOwnTreeFrame own(root);
    // Registered in the program's context, whose notices reach the frame.
    RegisterControlPane(CCDeverir->FCCHandle, root, std::make_shared<TRecordingPane>());
    auto* grid = own.Widget<TControlGridView>(view);
    ASSERT_TRUE(grid);
    PostControlNotice(CCDeverir->FCCHandle, "CMControlGridViewAdd", root, view);
    ASSERT_TRUE(WaitUntil([&] {
      Settle();
      return rows() == 3u && grid->Records()->rowCount() == 3;
    }));
    EXPECT_EQ(grid->Records()->Record(2).Status, RowStatusInserted);

    grid->Grid()->setCurrentIndex(grid->Records()->index(0, 0));
    grid->Grid()->selectRow(0);
    QApplication::clipboard()->setText(u"pasted\r\n"_s);
    grid->PasteInsert();
    ASSERT_TRUE(WaitUntil([&] {
      Settle();
      return grid->Records()->rowCount() == 4;
    }));
    EXPECT_EQ(grid->Records()->FieldText(0, 0), u"pasted"_s);
  }
  DestroyControlTree(root);
}

// A node that names a tour hint gets its one-time bubble once the program is idle; using the
// widget closes it for good, so that the same tree shown again gets none.
TEST_F(ControlFrame, ATourHintShowsOnceAtItsWidgetUntilTheWidgetIsUsed)
{
  using namespace Engine;
  const TTemporaryRegistry registry;
  const TDeverirHandle root = CreateControlRoot(TControlKind::ScrollBox, 0, {});
  const TDeverirHandle hinted = AddControl(
    root, TControlKind::Button,
    {{ControlProp::Description, u"Parameters"_s}, {ControlProp::TourHintID, u"parameter_property_pane"_s}});
  const TDeverirHandle other = AddControl(
    root, TControlKind::Button, {{ControlProp::Description, u"Other"_s}, {ControlProp::TourHintID, u"unknown"_s}});
  const auto pane = std::make_shared<TRecordingPane>();
  RegisterControlPane(0, root, pane);
  const uint32_t formID = RegisterNewFormID();
  THintPopoverManager manager;
  const auto show = [&](TControlFrame& frame) {
    frame.ParentFormID = formID;
    frame.HintPopoverManager = &manager;
    frame.OnTourHintObtainInfo = &TChartsDashboardDesignForm::ObtainTourHintInfo;
    frame.resize(300, 400);
    frame.show();
    frame.prepareShow(root);
  };
  {
    TControlFrame frame;
    show(frame);
    // Queued for the idle moment: only the id the host knows.
    EXPECT_EQ(frame.PendingTourHintCount(), 1);
    ASSERT_TRUE(WaitUntil([&] { return frame.PendingTourHintCount() == 0 && manager.Caches().size() == 1; }));
    const THintPopoverCache& hint = manager.Caches().first();
    EXPECT_EQ(hint.OwnerControl, frame.findControl(hinted));
    EXPECT_EQ(hint.RegistryValueName, u"ParameterPropertyPaneTourHint"_s);
    ASSERT_TRUE(hint.HintPopoverForm);
    EXPECT_TRUE(WaitUntil([&] { return hint.HintPopoverForm && hint.HintPopoverForm->isVisible(); }));
    EXPECT_EQ(hint.HintPopoverForm->HintInfo()->Caption, u"Parameters can be used here"_s);
    EXPECT_FALSE(manager.CheckHintExistByOwnerControl(frame.findControl(other)));
    // The user clicks the widget: the bubble goes and is remembered.
    QTest::mouseClick(frame.findControl(hinted), Qt::LeftButton);
    EXPECT_TRUE(manager.Caches().isEmpty());
    EXPECT_TRUE(THintPopover::AlreadyShow(u"Software\\Ambervale\\DeverirOrvanta\\ChartsWorkspace"_s,
                                          u"ParameterPropertyPaneTourHint"_s));
  }
  {
    TControlFrame frame;
    show(frame);
    ASSERT_TRUE(WaitUntil([&] { return frame.PendingTourHintCount() == 0; }));
    Settle();
    EXPECT_TRUE(manager.Caches().isEmpty());
  }
  // Without a manager nothing is queued.
  {
    TControlFrame frame;
    frame.ParentFormID = formID;
    frame.OnTourHintObtainInfo = &TChartsDashboardDesignForm::ObtainTourHintInfo;
    frame.prepareShow(root);
    EXPECT_EQ(frame.PendingTourHintCount(), 0);
  }
  RemoveFormID(formID);
  RegisterControlPane(0, root, nullptr);
  DestroyControlTree(root);
}

} // namespace
