// The control frame through the chart designer and the real engine: the chart's property pane
// built as themed widgets, each node in use exactly once while a widget shows it; typed text held
// until Enter, a pause or another widget's change; choices fetched on a worker and chosen by value;
// an edit changing the drawn chart and undo bringing it and the widget back; a refused value
// named in the pane's message.
#include "controls/ControlFrame.h"
#include "controls/ControlWidgets.h"
#include "engine/CCDeverir.h"
#include "engine/VFView.h"
#include "core/FormIdentities.h"
#include "model/CONotificationCenter.h"
#include "theme/ThemeStyle.h"

#include "EngineChartsFormService.h"
#include "EngineControls.h"
#include "EngineDiagrams.h"

#include "../chart/ChartTabFixture.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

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
    TChartTabFixture::SetUp();
    if (HasFatalFailure())
      return;
    OpenWorkspace(SamplePath());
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

} // namespace
