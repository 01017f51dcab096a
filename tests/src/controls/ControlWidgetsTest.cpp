// The container and input widgets of a control frame over trees of the tests' own and the real
// engine, driven as a user drives them: side-by-side children standing at the top, in the middle
// or at the bottom of their row; a section's fold glyph (none where it cannot fold), title image
// and title; check boxes standing for differing values, their modified colour round the box, and
// radio buttons that leave the checking to the core library; the colour swatch's copy and paste
// with the texts it reads, its state for differing colours, its long caption and where its picker
// opens; the spin edit's empty state for differing values, and the slider stopping on its steps
// with its value above the thumb.
#include "controls/ControlFrame.h"
#include "controls/ControlWidgets.h"
#include "core/FormIdentities.h"
#include "theme/ThemePalette.h"
#include "widgets/ColorPicker.h"
#include "widgets/ColorTexts.h"

#include "store/EngineControls.h"

#include "support/FacadeContext.h"
#include "support/ImageCollectionsInUse.h"
#include "support/ThemePictures.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class TChangesPane : public Engine::TControlPane {
public:
  void Changed(TDeverirHandle node) override { ChangedNodes.push_back(node); }
  std::vector<TDeverirHandle> ChangedNodes;
};

// A frame over a tree the test builds under a scroll box; Show makes the frame and shows it.
class ControlWidgets : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FFacade.IsOpen());
    Root = Engine::CreateControlRoot(Engine::TControlKind::ScrollBox, 0, {});
    Engine::RegisterControlPane(0, Root, Pane);
  }
  void TearDown() override
  {
    Frame.reset();
    Engine::RegisterControlPane(0, Root, nullptr);
    Engine::DestroyControlTree(Root);
    RemoveFormID(FFormID);
  }
  void Show(QSize size = {400, 400})
  {
    Frame = std::make_unique<TControlFrame>();
    Frame->ParentFormID = FFormID;
    Frame->resize(size);
    Frame->prepareShow(Root);
    Frame->show();
    QCoreApplication::processEvents();
  }
  template <class T>
  T* Widget(TDeverirHandle node) const
  {
    return qobject_cast<T*>(Frame->findControl(node));
  }
  void Refresh(TDeverirHandle node) const { Frame->RefreshControl(node, Frame->findControl(node), true, false); }
  template <class T>
  T Read(TDeverirHandle node, int32_t property) const
  {
    const std::optional<Engine::TPropertyValue> value = Engine::ReadControl(node, property);
    return value && std::holds_alternative<T>(*value) ? std::get<T>(*value) : T();
  }

  TFacadeContext FFacade;
  const uint32_t FFormID = RegisterNewFormID();
  std::shared_ptr<TChangesPane> Pane = std::make_shared<TChangesPane>();
  TDeverirHandle Root = 0;
  std::unique_ptr<TControlFrame> Frame;
};

// The columns of an image that hold a pixel other than the background colour.
std::vector<int> InkedColumns(const QImage& image, const QRect& area, QRgb background)
{
  std::vector<int> columns;
  for (int x = area.left(); x <= area.right(); ++x)
    for (int y = area.top(); y <= area.bottom(); ++y)
      if (image.pixel(x, y) != background) {
        columns.push_back(x);
        break;
      }
  return columns;
}

// Containers ------------------------------------------------------------------------------------

TEST_F(ControlWidgets, SideBySideChildrenStandAtTheTopInTheMiddleOrAtTheBottomOfTheirRow)
{
  using namespace Engine;
  struct TCase {
    TControlKind Kind;
    int32_t Direction;
    TCMControlContainerVerticalAlignment Alignment;
  };
  const TCase cases[] = {
    {TControlKind::Panel, ControlContainerDirectionHorizontal, ControlContainerVerticalAlignmentTop},
    {TControlKind::Panel, ControlContainerDirectionHorizontal, ControlContainerVerticalAlignmentCenter},
    {TControlKind::Panel, ControlContainerDirectionHorizontal, ControlContainerVerticalAlignmentBottom},
    {TControlKind::Section, ControlContainerDirectionHorizontal, ControlContainerVerticalAlignmentCenter},
    {TControlKind::Section, ControlContainerDirectionHorizontal, ControlContainerVerticalAlignmentBottom},
    // Stacked children ignore the alignment.
    {TControlKind::Panel, ControlContainerDirectionVertical, ControlContainerVerticalAlignmentBottom},
  };
  std::vector<std::pair<TDeverirHandle, TDeverirHandle>> rows;
  for (const TCase& test : cases) {
    const TDeverirHandle row = AddControl(Root, test.Kind,
                                          {{ContainerProp::Direction, test.Direction},
                                           {ContainerProp::VerticalAlignment, int32_t(test.Alignment)},
                                           {ContainerProp::Expandable, true},
                                           {ContainerProp::Expanded, true}});
    const TDeverirHandle label = AddControl(row, TControlKind::Label, {{ControlProp::Description, u"Short"_s}});
    AddControl(row, TControlKind::Memo, {{MemoProp::VerticalSizeType, int32_t(ControlSizeTypeTiny)}});
    rows.emplace_back(label, row);
  }
  Show();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& test = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i);
    auto* label = Widget<TControlLabel>(rows[i].first);
    ASSERT_TRUE(label);
    auto* memo = qobject_cast<TControlMemo*>(label->parentWidget()->findChildren<TControlMemo*>().value(0));
    ASSERT_TRUE(memo);
    const QRect shortOne = label->geometry();
    const QRect tallOne = memo->geometry();
    ASSERT_LT(shortOne.height() + Frame->Scaled(8), tallOne.height());
    if (test.Direction == ControlContainerDirectionVertical) {
      EXPECT_LT(shortOne.bottom(), tallOne.top());
      continue;
    }
    switch (test.Alignment) {
    case ControlContainerVerticalAlignmentTop:
      EXPECT_EQ(shortOne.top(), tallOne.top());
      break;
    case ControlContainerVerticalAlignmentCenter:
      EXPECT_NEAR(shortOne.center().y(), tallOne.center().y(), 1);
      break;
    case ControlContainerVerticalAlignmentBottom:
      EXPECT_EQ(shortOne.bottom(), tallOne.bottom());
      break;
    }
    // A later refresh keeps them where the alignment puts them.
    const QRect before = label->geometry();
    Refresh(rows[i].second);
    EXPECT_EQ(label->geometry(), before);
  }
}

// Sections --------------------------------------------------------------------------------------

TEST_F(ControlWidgets, ASectionThatCannotFoldShowsNoGlyphAndIgnoresClicks)
{
  using namespace Engine;
  struct TCase {
    bool Expandable;
    bool Expanded;
    bool ShownOpen;
    bool Folds;
  };
  const TCase cases[] = {{false, false, true, false}, {true, true, true, true}, {true, false, false, true}};
  std::vector<TDeverirHandle> sections;
  for (const TCase& test : cases) {
    const TDeverirHandle section =
      AddControl(Root, TControlKind::Section,
                 {{ControlProp::Description, u"Axis"_s},
                  {ContainerProp::Expandable, test.Expandable},
                  {ContainerProp::Expanded, test.Expanded}});
    AddControl(section, TControlKind::Label, {{ControlProp::Description, u"Inside"_s}});
    sections.push_back(section);
  }
  Show();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& test = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i);
    auto* section = Widget<TControlSection>(sections[i]);
    ASSERT_TRUE(section);
    QWidget* header = section->Header();
    EXPECT_EQ(section->Expanded(), test.ShownOpen);
    EXPECT_EQ(header->cursor().shape(), test.Expandable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The glyph stands left of the title, which starts 17 pixels in.
    const QImage shot = header->grab().toImage();
    const QRgb background = shot.pixel(shot.width() - 1, 0);
    const std::vector<int> inked =
      InkedColumns(shot, QRect(0, 0, TControlSection::TitleLeft(1.0, 0), shot.height()), background);
    EXPECT_EQ(!inked.empty(), test.Expandable);

    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_EQ(section->Expanded(), test.Folds ? !test.ShownOpen : test.ShownOpen);
    EXPECT_EQ(Read<bool>(sections[i], ContainerProp::Expanded), test.Folds ? !test.Expanded : test.Expanded);
  }
}

TEST_F(ControlWidgets, TheFoldGlyphIsTheTreesAndTheTitleMakesWayForTheImage)
{
  using namespace Engine;
  const TImageCollectionsInUse images;
  constexpr int32_t image = ControlImageTypeNew;
  ASSERT_FALSE(CreateGlyphImage(image, false, 1.0).isNull());
  const QString title = u"A title wider than what the section holds"_s;
  const TDeverirHandle plain = AddControl(
    Root, TControlKind::Section,
    {{ControlProp::Description, title}, {ContainerProp::Expandable, true}, {ContainerProp::Expanded, false}});
  const TDeverirHandle pictured = AddControl(Root, TControlKind::Section,
                                             {{ControlProp::Description, title},
                                              {ContainerProp::Expandable, true},
                                              {ContainerProp::Expanded, true},
                                              {ContainerProp::ImageType, image}});
  AddControl(pictured, TControlKind::Label, {{ControlProp::Description, u"x"_s}});
  Show();
  auto* folded = Widget<TControlSection>(plain);
  auto* unfolded = Widget<TControlSection>(pictured);
  ASSERT_TRUE(folded && unfolded);

  // Where the title starts: 17 pixels scaled, then past an image and 4 pixels more.
  EXPECT_EQ(TControlSection::TitleLeft(1.0, 0), 17);
  EXPECT_EQ(TControlSection::TitleLeft(1.5, 0), 26);
  EXPECT_EQ(TControlSection::TitleLeft(1.5, 24), 56);

  const TRunningThemeKept kept;
  DrawInBothThemes([&](bool dark) {
    QCoreApplication::processEvents();
    const QImage plainShot = folded->Header()->grab().toImage();
    const QImage picturedShot = unfolded->Header()->grab().toImage();
    const QRgb background = plainShot.pixel(plainShot.width() - 1, 0);
    const std::string theme = dark ? "dark" : "light";
    const std::vector<int> plainInk = InkedColumns(plainShot, plainShot.rect(), background);
    const std::vector<int> picturedInk = InkedColumns(picturedShot, picturedShot.rect(), background);
    EXPECT_FALSE(plainInk.empty()) << theme;
    EXPECT_FALSE(picturedInk.empty()) << theme;
    if (plainInk.empty() || picturedInk.empty())
      return QImage();
    // The same title, moved right by the 16-pixel image and the gap after it.
    EXPECT_EQ(picturedInk.back() - plainInk.back(), 16 + 4) << theme;
    // The section is as wide as its title bar needs, though its child is narrower.
    EXPECT_GT(unfolded->width(), picturedInk.back()) << theme;
    if (dark) {
      // The tree's triangles: folded, the outline of one pointing right; unfolded, a filled one
      // in the lower right corner of its 16-pixel box, one pixel in from the left.
      const QPoint box(-1, (plainShot.height() - 16) / 2);
      EXPECT_EQ(QColor(plainShot.pixel(box + QPoint(7, 8))), ThemeQColor(TThemeColor::TreeExpandGlyph));
      EXPECT_EQ(plainShot.pixel(box + QPoint(8, 8)), background);
      EXPECT_EQ(QColor(picturedShot.pixel(box + QPoint(10, 9))), ThemeQColor(TThemeColor::TreeExpandGlyphFill));
    }
    return plainShot;
  });
}

// Check boxes and radio buttons -------------------------------------------------------------------

TEST_F(ControlWidgets, ACheckBoxForDifferingValuesIsGrayedUntilAClickChecksIt)
{
  using namespace Engine;
  const TDeverirHandle node = AddControl(Root, TControlKind::CheckBox,
                                         {{ControlProp::Description, u"Show labels"_s}, {InputProp::IsMultiple, true}});
  Show();
  auto* box = Widget<TControlCheckBox>(node);
  ASSERT_TRUE(box);
  auto* button = qobject_cast<QCheckBox*>(box->Button());
  ASSERT_TRUE(button);
  EXPECT_EQ(button->checkState(), Qt::PartiallyChecked);
  EXPECT_TRUE(Pane->ChangedNodes.empty());

  const struct {
    Qt::CheckState Shown;
    bool Written;
  } clicks[] = {{Qt::Checked, true}, {Qt::Unchecked, false}, {Qt::Checked, true}};
  for (const auto& click : clicks) {
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->checkState(), click.Shown);
    EXPECT_EQ(Read<bool>(node, CheckProp::Checked), click.Written);
  }
  EXPECT_EQ(Pane->ChangedNodes.size(), std::size(clicks));

  // A refresh that changes the state reports nothing; one with differing values grays it again.
  Pane->ChangedNodes.clear();
  WriteControl(node, {{InputProp::IsMultiple, false}, {CheckProp::Checked, false}});
  Refresh(node);
  EXPECT_EQ(button->checkState(), Qt::Unchecked);
  WriteControl(node, {{InputProp::IsMultiple, true}});
  Refresh(node);
  EXPECT_EQ(button->checkState(), Qt::PartiallyChecked);
  EXPECT_TRUE(Pane->ChangedNodes.empty());
}

TEST_F(ControlWidgets, AModifiedCheckBoxStandsOnTheModifiedColourAndTheBoxKeepsItsOwn)
{
  using namespace Engine;
  const TDeverirHandle marking = AddControl(
    Root, TControlKind::CheckBox, {{ControlProp::Description, u"Marks"_s}, {InputProp::MarkModifiedOnChange, true}});
  const TDeverirHandle plain = AddControl(Root, TControlKind::CheckBox, {{ControlProp::Description, u"Plain"_s}});
  Show();
  auto* marks = Widget<TControlCheckBox>(marking);
  auto* stays = Widget<TControlCheckBox>(plain);
  ASSERT_TRUE(marks && stays);
  // A spot of the panel beside the caption, and the inside of the box.
  const auto panelAt = [](TControlCheckBox* box) {
    const QImage shot = box->grab().toImage();
    return shot.pixel(shot.width() - 1, 0);
  };
  const auto boxAt = [](TControlCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box->Button());
    const QRect indicator = box->Button()->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box->Button());
    return box->grab().toImage().pixel(box->Button()->mapTo(box, indicator.topLeft() + QPoint(3, 3)));
  };
  const QRgb panelBefore = panelAt(marks);

  for (TControlCheckBox* box : {marks, stays})
    QTest::mouseClick(box->Button(), Qt::LeftButton);
  EXPECT_TRUE(Read<bool>(marking, InputProp::IsModified));
  EXPECT_FALSE(Read<bool>(plain, InputProp::IsModified));
  EXPECT_TRUE(marks->IsModified());
  EXPECT_NE(panelAt(marks), panelBefore);
  EXPECT_EQ(panelAt(stays), panelBefore);
  // Both boxes are checked; the modified one keeps the box's own fill.
  EXPECT_EQ(boxAt(marks), boxAt(stays));

  // No longer modified, the panel takes its parent's colour again.
  WriteControl(marking, {{InputProp::IsModified, false}});
  Refresh(marking);
  EXPECT_EQ(panelAt(marks), panelBefore);
}

TEST_F(ControlWidgets, ARadioButtonLeavesItsSiblingsToTheCoreLibraryAndAClickOnACheckedOneReportsNothing)
{
  using namespace Engine;
  const TDeverirHandle first = AddControl(
    Root, TControlKind::RadioButton, {{ControlProp::Description, u"Lines"_s}, {CheckProp::Checked, true}});
  const TDeverirHandle second = AddControl(Root, TControlKind::RadioButton, {{ControlProp::Description, u"Bars"_s}});
  Show();
  auto* lines = Widget<TControlCheckBox>(first);
  auto* bars = Widget<TControlCheckBox>(second);
  ASSERT_TRUE(lines && bars);

  QTest::mouseClick(bars->Button(), Qt::LeftButton);
  EXPECT_TRUE(bars->Button()->isChecked());
  EXPECT_TRUE(lines->Button()->isChecked());
  EXPECT_TRUE(Read<bool>(second, CheckProp::Checked));
  EXPECT_EQ(Pane->ChangedNodes, std::vector<TDeverirHandle>{second});

  // Both checked ones report nothing more, whether clicked or refreshed.
  for (TControlCheckBox* radio : {bars, lines})
    QTest::mouseClick(radio->Button(), Qt::LeftButton);
  WriteControl(first, {{CheckProp::Checked, false}});
  Refresh(first);
  EXPECT_FALSE(lines->Button()->isChecked());
  EXPECT_EQ(Pane->ChangedNodes, std::vector<TDeverirHandle>{second});
  // Unchecked by the refresh, the first reports its next click.
  QTest::mouseClick(lines->Button(), Qt::LeftButton);
  EXPECT_EQ(Pane->ChangedNodes, (std::vector<TDeverirHandle>{second, first}));
}

// Colour pickers --------------------------------------------------------------------------------

TEST(SwatchColorTexts, TheThreeFormsAreReadAndAnythingElseIsIgnored)
{
  struct TCase {
    QString Text;
    std::optional<TColor> Colour;
    int Opacity;
  };
  const TCase cases[] = {
    {u"255, 0, 0"_s, RGB(255, 0, 0), 100},
    {u"10 20 30 0.25"_s, RGB(10, 20, 30), 25},
    {u"10,20,30,25%"_s, RGB(10, 20, 30), 25},
    {u"10,20,30,1"_s, RGB(10, 20, 30), 100},
    // A fourth part above 1 is an alpha, rounded up to its opacity.
    {u"10,20,30,64"_s, RGB(10, 20, 30), 26},
    {u"10,20,30,0,7"_s, RGB(10, 20, 30), 0},
    {u"#1E90FF"_s, RGB(0x1E, 0x90, 0xFF), 100},
    {u"1E90FF"_s, RGB(0x1E, 0x90, 0xFF), 100},
    {u"#1E90FF80"_s, RGB(0x1E, 0x90, 0xFF), 51},
    // Past full opacity is full opacity.
    {u"10,20,30,150%"_s, RGB(10, 20, 30), 100},
    {u"#FFF"_s, std::nullopt, 0},
    {u"#"_s, std::nullopt, 0},
    {QString(), std::nullopt, 0},
    {u"1,2"_s, std::nullopt, 0},
    {u"-1,0,0"_s, std::nullopt, 0},
    {u"red, green, blue"_s, std::nullopt, 0},
    {u"10,20,30,much"_s, std::nullopt, 0},
    {u"#1E90GG"_s, std::nullopt, 0},
    // Out of range names no colour.
    {u"300,0,0"_s, std::nullopt, 0},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Text.toStdString());
    const TPastedColor pasted = ParseSwatchColorText(test.Text, u'.');
    ASSERT_EQ(pasted.Kind == TPastedColor::Applied, test.Colour.has_value());
    if (!test.Colour)
      continue;
    EXPECT_EQ(pasted.Color, *test.Colour);
    EXPECT_EQ(pasted.Opacity, test.Opacity);
  }
  // What is copied pastes back as the same colour and opacity, at every opacity.
  for (int opacity = 0; opacity <= 100; ++opacity) {
    const QString copied = ColorToCopyText(RGB(255, 128, 0), true, opacity);
    const TPastedColor pasted = ParseSwatchColorText(copied, u'.');
    EXPECT_EQ(pasted.Color, RGB(255, 128, 0)) << opacity;
    EXPECT_EQ(pasted.Opacity, opacity) << copied.toStdString();
  }
  EXPECT_EQ(ColorToCopyText(RGB(255, 128, 0), true, 50), u"FF80007F"_s);
}

TEST_F(ControlWidgets, TheSwatchsMenuCopiesAndPastesItsColourKeepingTheOpacityOfAPickerWithout)
{
  using namespace Engine;
  const TDeverirHandle withOpacity =
    AddControl(Root, TControlKind::ColorPicker,
               {{ColourProp::WithOpacity, true}, {ColourProp::G, int32_t(128)}, {ColourProp::A, 0.5}});
  const TDeverirHandle without = AddControl(Root, TControlKind::ColorPicker, {{ColourProp::A, 0.4}});
  Show();
  auto* faded = Widget<TControlColorPicker>(withOpacity);
  auto* solid = Widget<TControlColorPicker>(without);
  ASSERT_TRUE(faded && solid);
  const auto choose = [](TControlColorPicker* picker, const QString& caption) {
    // A right click on the swatch opens the menu; the entry is chosen in it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), picker->Content()->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(picker->Content(), &event);
    QMenu* menu = picker->Menu();
    EXPECT_TRUE(menu->isVisible());
    for (QAction* action : menu->actions())
      if (action->text() == caption && action->isEnabled())
        action->trigger();
    menu->hide();
  };
  choose(faded, u"Copy"_s);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), u"0080007F"_s);

  struct TCase {
    QString Text;
    TControlColorPicker* Picker;
    TDeverirHandle Node;
    TColor Colour;
    double Opacity;
  };
  const TCase cases[] = {{u"255, 0, 0"_s, faded, withOpacity, RGB(255, 0, 0), 1.0},
                         {u"255, 0, 0"_s, solid, without, RGB(255, 0, 0), 0.4},
                         {u"#1E90FF80"_s, faded, withOpacity, RGB(0x1E, 0x90, 0xFF), 0.51}};
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.Text.toStdString());
    Pane->ChangedNodes.clear();
    QGuiApplication::clipboard()->setText(test.Text);
    choose(test.Picker, u"Paste"_s);
    EXPECT_EQ(test.Picker->Color(), test.Colour);
    EXPECT_EQ(Read<int32_t>(test.Node, ColourProp::R), int32_t(GetRValue(test.Colour)));
    EXPECT_EQ(Read<int32_t>(test.Node, ColourProp::B), int32_t(GetBValue(test.Colour)));
    EXPECT_DOUBLE_EQ(Read<double>(test.Node, ColourProp::A), test.Opacity);
    EXPECT_EQ(Pane->ChangedNodes, std::vector<TDeverirHandle>{test.Node});
  }
  // A text that names no colour changes nothing and reports nothing.
  Pane->ChangedNodes.clear();
  QGuiApplication::clipboard()->setText(u"#FFF"_s);
  choose(faded, u"Paste"_s);
  EXPECT_EQ(faded->Color(), RGB(0x1E, 0x90, 0xFF));
  EXPECT_TRUE(Pane->ChangedNodes.empty());
}

TEST_F(ControlWidgets, ASwatchForDifferingColoursShowsItsOwnGroundWithDotsAndCopiesNothing)
{
  using namespace Engine;
  const TDeverirHandle node = AddControl(
    Root, TControlKind::ColorPicker, {{InputProp::IsMultiple, true}, {ColourProp::R, int32_t(200)}});
  const TDeverirHandle circle =
    AddControl(Root, TControlKind::ColorPicker,
               {{InputProp::IsMultiple, true}, {ColourProp::ShapeType, int32_t(ControlColorPickerShapeTypeCircle)}});
  Show();
  auto* picker = Widget<TControlColorPicker>(node);
  auto* round = Widget<TControlColorPicker>(circle);
  ASSERT_TRUE(picker && round);
  EXPECT_EQ(picker->Content()->toolTip(), u"Multiple"_s);

  const TRunningThemeKept kept;
  DrawInBothThemes([&](bool dark) {
    QCoreApplication::processEvents();
    const QImage shot = picker->Content()->grab().toImage();
    const QColor ground = ThemeQColor(TThemeColor::ControlMultipleSwatch);
    const QColor dots = ThemeQColor(TThemeColor::ControlMultipleDots);
    const int y = shot.height() / 2;
    int dotColumns = 0;
    for (int x = 1; x < shot.width() - 1; ++x)
      dotColumns += QColor(shot.pixel(x, y)) == dots;
    EXPECT_EQ(QColor(shot.pixel(2, 2)), ground) << (dark ? "dark" : "light");
    EXPECT_GE(dotColumns, 3 * 2) << (dark ? "dark" : "light");
    // A circle shows the ground without dots.
    const QImage roundShot = round->Content()->grab().toImage();
    for (int x = 0; x < roundShot.width(); ++x)
      EXPECT_NE(QColor(roundShot.pixel(x, roundShot.height() / 2)), dots) << x;
    return shot;
  });

  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), picker->Content()->mapToGlobal(QPoint(2, 2)));
  QCoreApplication::sendEvent(picker->Content(), &event);
  ASSERT_EQ(picker->Menu()->actions().size(), 2);
  EXPECT_FALSE(picker->Menu()->actions().at(0)->isEnabled());
  EXPECT_TRUE(picker->Menu()->actions().at(1)->isEnabled());
  picker->Menu()->hide();

  // A paste ends the state: the swatch shows the colour, its hint names it, and Copy is back.
  QGuiApplication::clipboard()->setText(u"1, 2, 3"_s);
  picker->pasteColor();
  EXPECT_FALSE(picker->IsMultiple());
  EXPECT_TRUE(picker->Content()->toolTip().startsWith(u"#010203"_s));
  QCoreApplication::sendEvent(picker->Content(), &event);
  EXPECT_TRUE(picker->Menu()->actions().at(0)->isEnabled());
  picker->Menu()->hide();
}

// The swatch is the program's swatch panel: its colour inside a frame in its mark colour, lighter
// while the mouse is over it; a circle is that colour, lighter under the mouse too.
TEST_F(ControlWidgets, TheSwatchShowsItsColourAndALighterOneUnderTheMouse)
{
  using namespace Engine;
  const TDeverirHandle rectangle = AddControl(Root, TControlKind::ColorPicker, {{ColourProp::R, int32_t(200)}});
  const TDeverirHandle circle =
    AddControl(Root, TControlKind::ColorPicker,
               {{ColourProp::R, int32_t(200)}, {ColourProp::ShapeType, int32_t(ControlColorPickerShapeTypeCircle)}});
  Show();
  const QColor red(200, 0, 0);
  const QColor lighter = ColorRefToQColor(MouseOverColor(RGB(200, 0, 0)));
  ASSERT_NE(lighter, red);
  for (const TDeverirHandle node : {rectangle, circle}) {
    auto* picker = Widget<TControlColorPicker>(node);
    ASSERT_TRUE(picker);
    QWidget* swatch = picker->Content();
    const QPoint middle = swatch->rect().center();
    EXPECT_EQ(swatch->grab().toImage().pixelColor(middle), red);
    QEnterEvent enter(QPointF(middle), swatch->mapTo(swatch->window(), QPointF(middle)),
                      swatch->mapToGlobal(QPointF(middle)));
    QCoreApplication::sendEvent(swatch, &enter);
    EXPECT_EQ(swatch->grab().toImage().pixelColor(middle), lighter);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(swatch, &leave);
    EXPECT_EQ(swatch->grab().toImage().pixelColor(middle), red);
  }
  auto* framed = Widget<TControlColorPicker>(rectangle);
  EXPECT_EQ(framed->Content()->grab().toImage().pixelColor(1, framed->Content()->height() / 2),
            ColorRefToQColor(static_cast<TColorPanel*>(framed->Content())->GetMarkColor()));
}

TEST_F(ControlWidgets, ALongCaptionOnTheRightHasItsHintAndAClickOnItOpensThePickerBesideTheSwatch)
{
  using namespace Engine;
  struct TCase {
    int Length;
    int32_t Position;
    bool Hint;
  };
  const TCase cases[] = {{33, ControlInputDescriptionPositionRight, true},
                         {32, ControlInputDescriptionPositionRight, false},
                         {40, ControlInputDescriptionPositionLeft, false}};
  std::vector<TDeverirHandle> nodes;
  for (const TCase& test : cases)
    nodes.push_back(AddControl(Root, TControlKind::ColorPicker,
                               {{ControlProp::Description, QString(test.Length, u'c')},
                                {InputProp::DescriptionPosition, test.Position}}));
  Show({600, 400});
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto* picker = Widget<TControlColorPicker>(nodes[i]);
    ASSERT_TRUE(picker);
    EXPECT_EQ(!picker->DescriptionLabel()->toolTip().isEmpty(), cases[i].Hint) << cases[i].Length;
  }

  // A click on the caption on the right opens the picker form; cancelling it changes nothing.
  auto* picker = Widget<TControlColorPicker>(nodes[0]);
  QPoint opened;
  bool wasOpen = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* form = QApplication::activeModalWidget()) {
      wasOpen = true;
      opened = form->pos();
      form->close();
    }
  });
  QTest::mouseClick(picker->DescriptionLabel(), Qt::LeftButton);
  // Without a form the closing step runs here, while what it writes still exists.
  QCoreApplication::processEvents();
  EXPECT_TRUE(wasOpen);
  EXPECT_TRUE(Pane->ChangedNodes.empty());
  EXPECT_FALSE(opened.isNull());

  // The form stands left of the swatch while twice its width fits there, else right of it; it is
  // centred on the swatch's height, but never passes the work area's bottom.
  const QRect work(0, 0, 1000, 800);
  const QSize form(300, 200);
  struct TPlace {
    QRect Swatch;
    QPoint At;
  };
  const TPlace places[] = {{QRect(600, 300, 34, 17), QPoint(300, 209)},
                           {QRect(599, 300, 34, 17), QPoint(633, 209)},
                           {QRect(700, 780, 34, 17), QPoint(400, 600)}};
  for (const TPlace& place : places)
    EXPECT_EQ(TControlColorPicker::PickerPlace(place.Swatch, form, work), place.At) << place.Swatch.x();
}

// Spin edits and sliders --------------------------------------------------------------------------

TEST_F(ControlWidgets, ASpinEditForDifferingValuesIsEmptyWithItsPlaceholderOrMultiple)
{
  using namespace Engine;
  struct TCase {
    bool Multiple;
    QString Placeholder;
    QString Text;
    QString Hint;
  };
  const TCase cases[] = {{true, QString(), QString(), u"Multiple"_s},
                         {true, u"Auto"_s, QString(), u"Auto"_s},
                         {false, u"Auto"_s, u"7"_s, u"Auto"_s},
                         {false, QString(), u"7"_s, QString()}};
  std::vector<TDeverirHandle> nodes;
  for (const TCase& test : cases)
    nodes.push_back(AddControl(Root, TControlKind::SpinEdit,
                               {{InputProp::IsMultiple, test.Multiple},
                                {SpinProp::Placeholder, test.Placeholder},
                                {SpinProp::MaxVal, int32_t(10)},
                                {SpinProp::Val, int32_t(7)}}));
  Show();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(testing::Message() << "case " << i);
    auto* spin = Widget<TControlSpinEdit>(nodes[i]);
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->Spin()->text(), cases[i].Text);
    EXPECT_EQ(spin->Hint(), cases[i].Hint);
  }
  EXPECT_TRUE(Pane->ChangedNodes.empty());

  // A typed number replaces the empty text and is reported; without MarkModifiedOnChange it is not
  // marked modified.
  auto* spin = Widget<TControlSpinEdit>(nodes[0]);
  spin->Spin()->setFocus();
  QTest::keyClicks(spin->Spin(), u"4"_s);
  QTest::keyClick(spin->Spin(), Qt::Key_Return);
  EXPECT_EQ(Read<int32_t>(nodes[0], SpinProp::Val), 4);
  EXPECT_FALSE(Read<bool>(nodes[0], InputProp::IsModified));
  EXPECT_EQ(Pane->ChangedNodes, std::vector<TDeverirHandle>{nodes[0]});
}

// Standing for differing values, a number typed is an edit even when it is the value the node
// holds hidden; a shown value typed again is none.
TEST_F(ControlWidgets, ASpinEditForDifferingValuesReportsATypedNumberEqualToTheHiddenOne)
{
  using namespace Engine;
  struct TCase {
    const char* Name;
    bool Multiple;
    QString Typed;
    bool Reported;
  };
  const TCase cases[] = {{"the hidden value typed", true, u"7"_s, true},
                         {"another value typed", true, u"4"_s, true},
                         {"the shown value typed again", false, u"7"_s, false}};
  std::vector<TDeverirHandle> nodes;
  for (const TCase& test : cases)
    nodes.push_back(AddControl(Root, TControlKind::SpinEdit,
                               {{InputProp::IsMultiple, test.Multiple},
                                {InputProp::MarkModifiedOnChange, true},
                                {SpinProp::MaxVal, int32_t(10)},
                                {SpinProp::Val, int32_t(7)}}));
  Show();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Name);
    Pane->ChangedNodes.clear();
    auto* spin = Widget<TControlSpinEdit>(nodes[i]);
    ASSERT_TRUE(spin);
    spin->Spin()->setFocus();
    spin->Spin()->selectAll();
    QTest::keyClicks(spin->Spin(), cases[i].Typed);
    QTest::keyClick(spin->Spin(), Qt::Key_Return);
    EXPECT_EQ(spin->Spin()->text(), cases[i].Typed);
    EXPECT_EQ(Read<int32_t>(nodes[i], SpinProp::Val), cases[i].Typed.toInt());
    EXPECT_EQ(Read<bool>(nodes[i], InputProp::IsModified), cases[i].Reported);
    EXPECT_EQ(Pane->ChangedNodes,
              cases[i].Reported ? std::vector<TDeverirHandle>{nodes[i]} : std::vector<TDeverirHandle>{});
  }
}

int ColourDistance(const QColor& a, const QColor& b)
{
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// The colour of a picture's pixel that stands out most from the ground: the ink of a text.
QColor InkOf(const QImage& image, const QColor& ground)
{
  QColor ink = ground;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (ColourDistance(image.pixelColor(x, y), ground) > ColourDistance(ink, ground))
        ink = image.pixelColor(x, y);
  return ink;
}

// The grayed states as the user sees them, in both themes: a check box for differing values
// carries the partial mark; one whose node is disabled and one inside a disabled panel draw their
// box in the disabled border; a spin edit for differing values shows "Multiple" in the hint's
// colour, a disabled one its number in the disabled text colour; a disabled slider takes no input.
TEST_F(ControlWidgets, ChoicesAndNumbersShowTheirMixedAndGrayedStatesInBothThemes)
{
  using namespace Engine;
  const TDeverirHandle mixed =
    AddControl(Root, TControlKind::CheckBox, {{ControlProp::Description, u"Mixed"_s}, {InputProp::IsMultiple, true}});
  const TDeverirHandle off =
    AddControl(Root, TControlKind::CheckBox,
               {{ControlProp::Description, u"Off"_s}, {ControlProp::Enabled, false}, {CheckProp::Checked, true}});
  const TDeverirHandle panel = AddControl(Root, TControlKind::Panel, {{ControlProp::Enabled, false}});
  const TDeverirHandle inside =
    AddControl(panel, TControlKind::CheckBox, {{ControlProp::Description, u"Inside"_s}, {CheckProp::Checked, true}});
  const TDeverirHandle spinMixed =
    AddControl(Root, TControlKind::SpinEdit,
               {{InputProp::IsMultiple, true}, {SpinProp::MaxVal, int32_t(10)}, {SpinProp::Val, int32_t(7)}});
  const TDeverirHandle spinOff =
    AddControl(Root, TControlKind::SpinEdit,
               {{ControlProp::Enabled, false}, {SpinProp::MaxVal, int32_t(10)}, {SpinProp::Val, int32_t(7)}});
  const TDeverirHandle slider = AddControl(Root, TControlKind::Slider, {{SliderProp::MaxVal, int32_t(10)}});
  const TDeverirHandle sliderOff =
    AddControl(Root, TControlKind::Slider, {{ControlProp::Enabled, false}, {SliderProp::MaxVal, int32_t(10)}});
  Show({400, 520});
  auto* mixedBox = Widget<TControlCheckBox>(mixed);
  auto* offBox = Widget<TControlCheckBox>(off);
  auto* insideBox = Widget<TControlCheckBox>(inside);
  auto* mixedSpin = Widget<TControlSpinEdit>(spinMixed);
  auto* offSpin = Widget<TControlSpinEdit>(spinOff);
  auto* track = Widget<TControlSlider>(slider);
  auto* offTrack = Widget<TControlSlider>(sliderOff);
  ASSERT_TRUE(mixedBox && offBox && insideBox && mixedSpin && offSpin && track && offTrack);
  EXPECT_FALSE(offBox->Button()->isEnabled());
  EXPECT_FALSE(insideBox->Button()->isEnabled()) << "the panel's state reaches the box";
  EXPECT_TRUE(track->Track()->isEnabled());
  EXPECT_FALSE(offTrack->Track()->isEnabled());

  // The box of a check box as its picture shows it.
  const auto indicator = [](TControlCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box->Button());
    const QRect rect = box->Button()->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box->Button());
    return std::pair{box->Button()->grab().toImage(), rect};
  };
  const QString folder = TestOutputFolder(u"completion"_s);
  const TRunningThemeKept kept;
  DrawInBothThemes([&](bool dark) {
    SCOPED_TRACE(dark ? "dark" : "light");
    QCoreApplication::processEvents();
    const QImage shot = Frame->grab().toImage();
    shot.save(folder + u"/control-inputs-grayed-"_s + (dark ? u"dark"_s : u"light"_s) + u".png"_s);

    const auto [mixedShot, mixedRect] = indicator(mixedBox);
    EXPECT_EQ(mixedShot.pixelColor(mixedRect.center()), ThemeQColor(TThemeColor::Text)) << "the partial mark";
    for (TControlCheckBox* box : {offBox, insideBox}) {
      const auto [boxShot, boxRect] = indicator(box);
      EXPECT_EQ(boxShot.pixelColor(boxRect.left(), boxRect.center().y()), ThemeQColor(TThemeColor::BorderDisabled));
    }

    // The ink of the edit's text, against the ground at the edit's empty right end.
    const auto inkOfEdit = [](TControlSpinEdit* spin) {
      auto* edit = spin->Spin()->findChild<QLineEdit*>();
      const QImage picture = spin->Spin()->grab().toImage().copy(edit->geometry());
      const QColor ground = picture.pixelColor(picture.width() - 2, picture.height() / 2);
      return std::pair{InkOf(picture, ground), edit->palette()};
    };
    const auto [hintInk, hintPalette] = inkOfEdit(mixedSpin);
    EXPECT_LT(ColourDistance(hintInk, hintPalette.color(QPalette::PlaceholderText)),
              ColourDistance(hintInk, hintPalette.color(QPalette::Active, QPalette::Text)))
      << "the hint, not a value";
    const auto [offInk, offPalette] = inkOfEdit(offSpin);
    EXPECT_LT(ColourDistance(offInk, offPalette.color(QPalette::Disabled, QPalette::Text)),
              ColourDistance(offInk, offPalette.color(QPalette::Active, QPalette::Text)))
      << "the disabled number";
    return shot;
  });
  EXPECT_EQ(mixedSpin->Spin()->text(), QString());
  EXPECT_EQ(mixedSpin->Hint(), u"Multiple"_s);
}

TEST_F(ControlWidgets, ADraggedSliderStopsOnItsStepsAndShowsItsValueAboveTheThumb)
{
  using namespace Engine;
  const TDeverirHandle steps = AddControl(
    Root, TControlKind::Slider, {{SliderProp::MaxVal, int32_t(10)}, {SliderProp::Increment, int32_t(3)}});
  const TDeverirHandle tenths = AddControl(Root, TControlKind::Slider,
                                           {{SliderProp::MaxVal, int32_t(100)},
                                            {SliderProp::Val, int32_t(25)},
                                            {SliderProp::NumOfDecimal, int32_t(1)}});
  Show();
  auto* stepped = Widget<TControlSlider>(steps);
  auto* decimal = Widget<TControlSlider>(tenths);
  ASSERT_TRUE(stepped && decimal);

  // Where a value stands on the track: the thumb's centre at that value.
  const auto xOf = [](TTrackBar* track, int value) {
    const QRect thumb = track->ThumbRect();
    const int span = track->width() - thumb.width();
    return QStyle::sliderPositionFromValue(track->minimum(), track->maximum(), value, span) + thumb.width() / 2;
  };
  struct TDrag {
    int To;
    int Stops;
  };
  for (const TDrag& drag : {TDrag{5, 3}, TDrag{10, 10}, TDrag{9, 9}, TDrag{2, 0}}) {
    SCOPED_TRACE(drag.To);
    TTrackBar* track = stepped->Track();
    const int y = track->height() / 2;
    QTest::mousePress(track, Qt::LeftButton, {}, track->ThumbRect().center());
    QTest::mouseMove(track, QPoint(xOf(track, drag.To), y));
    QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(xOf(track, drag.To), y));
    EXPECT_EQ(track->value(), drag.Stops);
    EXPECT_EQ(Read<int32_t>(steps, SliderProp::Val), drag.Stops);
  }

  TTrackBar* track = decimal->Track();
  QTest::mousePress(track, Qt::LeftButton, {}, track->ThumbRect().center());
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), u"2.5"_s);
  QTest::mouseRelease(track, Qt::LeftButton, {}, track->ThumbRect().center());
  // Without decimals the tip shows the position itself.
  EXPECT_EQ(stepped->ValueText(), u"0"_s);
}

} // namespace
