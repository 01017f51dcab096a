// The pictures the frames ask for by name: every name of their tables has a picture, and the
// pictures of the tool strip, the general information page, the information pane's title and the
// hover panels' links take the variant of the theme switched to while they show, standing out
// from their background in both themes.
#include "controls/ControlWidgets.h"
#include "editor/EEHoverPanels.h"
#include "model/CMChartsParameter.h"
#include "model/CMChartsWorkspace.h"
#include "model/CMCloud.h"
#include "model/ConnectionKinds.h"
#include "theme/ColorButton.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"
#include "widgets/ChartsInfoStatusPanel.h"
#include "widgets/ChartsObjectInfoFrame.h"
#include "widgets/OrvantaGeneralInfoFrame.h"

#include "ThemeImages.h"
#include "support/ContrastShots.h"
#include "support/ImageCollectionsInUse.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;
using ThemeImages::TImageModule;

namespace {

// Whether any module of the image table draws a picture of that name.
bool HasPicture(const QString& name)
{
  // The modules are tried in turn and the first picture found settles it, so a name needs to be in
  // just one of them.
  for (const TImageModule module : {TImageModule::Program, TImageModule::ResXL, TImageModule::ResCharts})
    if (!ThemeImages::ResourceImage(module, name).isNull())
      return true;
  return false;
}

// The picture a widget shows: a label's pixmap or a button's icon.
bool ShowsPicture(const QWidget* widget)
{
  // A widget that is neither a label nor a button counts as showing nothing.
  if (const auto* label = qobject_cast<const QLabel*>(widget))
    return !label->pixmap().isNull();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
    return !button->icon().isNull();
  return false;
}

// Every control of the strip that names a picture shows it.
void ExpectStripPictures(const TChartsInfoStatusPanel& strip, const std::string& when)
{
  // Counts the controls that name a picture. Without the check at the end, a strip in which no
  // control names one would pass with nothing tested.
  int named = 0;
  for (const QWidget* control : strip.findChildren<QWidget*>()) {
    const QString name = TChartsInfoStatusPanel::ImageNameOf(control);
    if (name.isEmpty())
      continue;
    ++named;
    EXPECT_TRUE(ShowsPicture(control)) << when << ": " << name.toStdString();
  }
  EXPECT_GT(named, 0) << when;
}

// Joins single states into the flag set that UpdateToolBarStates takes; an empty list gives 0, the
// set without any state.
TChartsInfoToolBarStates AllOf(std::initializer_list<TChartsInfoToolBarState> states)
{
  TChartsInfoToolBarStates all = 0;
  for (const TChartsInfoToolBarState state : states)
    all |= ToolBarState(state);
  return all;
}

TEST(ThemePictureNames, EveryPictureOfTheToolStripIsDrawnInEachToolState)
{
  TChartsInfoStatusPanel strip(nullptr);
  strip.SetupControls();
  strip.UpdateImage();
  ExpectStripPictures(strip, "no state");
  // Each row puts the filter, data filter, display filter, sort and projection into the same
  // condition at once, so one pass checks the pictures of all five for it.
  const std::pair<const char*, TChartsInfoToolBarStates> states[] = {
    {"invalid",
     AllOf({tbsInvalidFilter, tbsInvalidDataFilter, tbsInvalidDisplayFilter, tbsInvalidSort, tbsInvalidProjection})},
    {"applied",
     AllOf({tbsAppliedFilter, tbsAppliedDataFilter, tbsAppliedDisplayFilter, tbsAppliedSort, tbsAppliedProjection})},
    {"edited",
     AllOf({tbsEditedFilter, tbsEditedDataFilter, tbsEditedDisplayFilter, tbsEditedSort, tbsEditedProjection})},
  };
  // One strip goes through the states in turn, so the pictures are checked after a change of state
  // and not just on a fresh strip.
  for (const auto& [when, state] : states) {
    strip.UpdateToolBarStates(state);
    ExpectStripPictures(strip, when);
  }
  strip.UpdateFocusModeButtonState(true);
  ExpectStripPictures(strip, "focus mode");
}

// The strip's tools, shown by their events, stand out from the strip in the theme switched to.
TEST(ThemePictureNames, TheToolStripsPicturesFollowTheTheme)
{
  TChartsInfoStatusPanel strip(nullptr);
  strip.SetupControls();
  // A handler that does nothing is enough: it is there so that the tools count as having an event
  // and are shown.
  const auto none = [](QObject*) {};
  strip.OnToggleFilter = strip.OnToggleSort = strip.OnToggleProjection = strip.OnToggleObjectList = none;
  strip.OnToggleAddChart = strip.OnToggleAddLabel = strip.OnRefresh = strip.OnPresent = none;
  strip.UpdateImage();
  strip.UpdateToolBarStates(AllOf({tbsAppliedFilter, tbsInvalidSort}));
  strip.resize(900, 30);
  strip.show();
  // The pictures are read from the strip as drawn, so it has to be on the screen first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
  const QList<QToolButton*> tools = {strip.ToggleFilterButton(),     strip.ToggleSortButton(),
                                     strip.ToggleProjectionButton(), strip.ToggleObjectListButton(),
                                     strip.ToggleAddChartButton(),   strip.ToggleAddLabelButton(),
                                     strip.RefreshButton(),          strip.PresentButton()};
  ExpectContrastInShots(&strip, u"tool-strip-pictures"_s, [&] {
    const QList<TContrastPlace> places = ToolButtonIconPlaces(tools, &strip);
    // There must be one place for each listed tool; a tool left out would otherwise go unchecked
    // without notice.
    EXPECT_EQ(places.size(), tools.size());
    return places;
  });
}

TEST(ThemePictureNames, EveryConnectionKindHasItsOpenedAndClosedPicture)
{
  // The provider list is extended by every connection type with provider 0, so that the plain
  // kinds are checked along with those of a service provider.
  QList<TServiceProviderInfo> providers = ServiceProviderList();
  for (const TCCConnType type : ConnTypeList())
    providers.append({type, 0, svDefault});
  for (const TServiceProviderInfo& provider : providers)
    for (const bool opened : {false, true}) {
      const QString name = GetServerImage64Str(provider.ConnType, provider.ServiceProvider, opened);
      // An empty name is refused before the lookup, so a kind without a name fails here too, and
      // the message shows the empty quotes.
      EXPECT_TRUE(!name.isEmpty() && HasPicture(name))
        << GetServerTypeName(provider.ConnType, provider.ServiceProvider).toStdString()
        << (opened ? " opened" : " closed") << ": \"" << name.toStdString() << '"';
    }
}

TEST(ThemePictureNames, EveryConnectionsInformationPanePictureIsDrawn)
{
  QList<TServiceProviderInfo> providers = ServiceProviderList();
  for (const TCCConnType type : ConnTypeList())
    providers.append({type, 0, svDefault});
  for (const TServiceProviderInfo& provider : providers) {
    const QString name = GetServerImagePaneStr(provider.ConnType, provider.ServiceProvider);
    // ODBC is left out of this check: whatever name it gives, nothing is expected of it.
    if (provider.ConnType != ccODBC)
      EXPECT_TRUE(!name.isEmpty() && HasPicture(name))
        << GetServerTypeName(provider.ConnType, provider.ServiceProvider).toStdString() << ": \"" << name.toStdString()
        << '"';
  }
}

// The outlined connection and model glyphs of the chart controls come from the program's pictures.
TEST(ThemePictureNames, EveryOutlinedControlGlyphIsDrawn)
{
  // A named object, so it lives until the test ends and covers each of the glyphs drawn in the
  // loop.
  const TImageCollectionsInUse images;
  constexpr int32_t FirstOutline = 76;
  constexpr int32_t LastOutline = 92;
  // Both ends belong to the range: 76 to 92 makes 17 glyphs, each drawn at two scales, 34 images
  // in all.
  for (int32_t kind = FirstOutline; kind <= LastOutline; ++kind)
    for (const double scale : {1.0, 2.0})
      EXPECT_FALSE(CreateGlyphImage(kind, false, scale).isNull()) << kind << " at " << scale;
}

// A picture bound to a widget shows the variant of the theme switched to, without the widget
// loading it again.
void ExpectBoundVariant(const QLabel* label, TImageModule module, const QString& name, bool dark)
{
  // The dark variant goes by the same name with "_DARK" added, so "DATASOURCE_64" is compared with
  // "DATASOURCE_64_DARK" in the dark theme.
  const QImage expected = ThemeImages::ResourceImage(module, dark ? name + u"_DARK"_s : name);
  // A missing picture ends this helper but not the test that called it, which goes on after the
  // call.
  ASSERT_FALSE(expected.isNull()) << name.toStdString();
  // Both sides are brought to one format first, because images of different formats do not compare
  // equal even when they look the same.
  EXPECT_EQ(label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
            expected.convertToFormat(QImage::Format_ARGB32))
    << name.toStdString() << (dark ? " dark" : " light");
}

// Where the present button draws its picture, left of the caption, in host's pixels.
QRect PresentPictureArea(const TCustomPresentButton* button, const QWidget* host)
{
  // The left edge is that of a centred caption: a button 100 wide with a caption of 60 puts the
  // picture at 20. The size is taken in device-independent pixels, so a 32 pixel picture at a
  // ratio of 2 counts as 16, the measure the widget's own coordinates use.
  const int textWidth = QFontMetrics(button->Label()->font()).horizontalAdvance(button->ButtonCaption());
  const QSize size = button->Bitmap().deviceIndependentSize().toSize();
  const QPoint at((button->width() - textWidth) / 2, (button->height() - size.height()) / 2);
  return QRect(button->mapTo(host, at), size);
}

TEST(ThemePictureNames, TheGeneralPagesButtonsShowTheirPicturesReadablyInBothThemes)
{
  TOrvantaGeneralInfoFrame frame;
  frame.resize(280, 400);
  frame.PrepareShow();
  frame.UpdateInfo(u"Sales"_s, true, false, {});
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  QToolButton* refresh = frame.GeneralRefreshDataButton();
  // PresentPictureArea takes its size from this bitmap; a null one would give an empty area with
  // nothing to measure.
  ASSERT_FALSE(frame.PresentButton()->Bitmap().isNull());
  ExpectContrastInShots(&frame, u"general-page-pictures"_s, [&] {
    EXPECT_FALSE(refresh->icon().isNull());
    QList<TContrastPlace> places = ToolButtonIconPlaces({refresh}, &frame);
    // The place carries two rectangles, both in the frame's coordinates: the picture itself and
    // the whole button around it.
    places.append({"present button's picture", PresentPictureArea(frame.PresentButton(), &frame), MarkContrastMinimum,
                   QRect(frame.PresentButton()->mapTo(&frame, QPoint(0, 0)), frame.PresentButton()->size())});
    return places;
  });
}

TEST(ThemePictureNames, TheInformationPanesTitlePictureFollowsTheTheme)
{
  TChartsObjectInfoFrame pane;
  pane.resize(300, 300);
  pane.SetShowTitlePanel(true);
  pane.PrepareShow();
  // A data source's picture, which the charts library holds.
  pane.SetObject(u"Orders"_s, u"DATASOURCE_64"_s, u"Data Source"_s, {});
  pane.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
  QLabel* title = nullptr;
  // The title label is recognised by its pixmap. Should several labels have one, the last found is
  // taken; if none has, the assertion below stops the test.
  for (QLabel* label : pane.findChildren<QLabel*>())
    if (!label->pixmap().isNull())
      title = label;
  ASSERT_NE(title, nullptr);
  ExpectContrastInShots(&pane, u"information-pane-title-picture"_s, [&] {
    // The theme is read inside the callback, so the pixmap is compared with the variant for the
    // theme in force at that moment and not the one the test began with.
    ExpectBoundVariant(title, TImageModule::ResCharts, u"DATASOURCE_64"_s, AppTheme() == themeDark);
    const QRect area(title->mapTo(&pane, QPoint(0, 0)), title->size());
    return QList<TContrastPlace>{{"title picture", area, MarkContrastMinimum}};
  });
}

// The title of a selection shows the picture of its first object's kind, wherever the picture
// table keeps it.
TEST(ThemePictureNames, TheInformationPanesTitleShowsThePictureOfEachObjectKind)
{
  TChartsObjectInfoFrame pane;
  pane.SetShowTitlePanel(true);
  pane.PrepareShow();
  TCMChartsWorkspace workspace;
  TCMChartsParameter parameter;
  TCMPublicCloud publicCloud;
  TCMPrivateCloud privateCloud;
  // One pane is given the objects one after another, each as a selection of its own.
  for (TCMBase* object : std::initializer_list<TCMBase*>{&workspace, &parameter, &publicCloud, &privateCloud}) {
    pane.SetMultipleObject({object});
    // The labels are collected anew for each object, after the selection is set, so labels made or
    // replaced by it are seen.
    const QList<QLabel*> labels = pane.findChildren<QLabel*>();
    EXPECT_TRUE(
      std::any_of(labels.cbegin(), labels.cend(), [](const QLabel* label) { return !label->pixmap().isNull(); }))
      << object->GetImage64Str().toStdString();
  }
}

TEST(ThemePictureNames, AHoverLinksPictureFollowsTheTheme)
{
  QWidget host;
  // The host paints its own background in a colour bound to the theme, so the link's picture is
  // measured against a ground that changes with it.
  host.setAutoFillBackground(true);
  BindThemeColor(&host, QPalette::Window, TThemeColor::DesignerPane);
  // Owned by the host as its Qt child and destroyed with it.
  auto* link = new TImageLabel(&host);
  link->move(8, 8);
  link->SetImageFromResource(u"BTN_COPY_TO_CLIPBOARD"_s);
  host.resize(40, 32);
  host.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
  // The link keeps its picture in a child label, and it is that label's pixmap which has to change
  // with the theme.
  const QLabel* picture = link->findChild<QLabel*>();
  ASSERT_NE(picture, nullptr);
  ExpectContrastInShots(&host, u"hover-link-picture"_s, [&] {
    ExpectBoundVariant(picture, TImageModule::Program, u"BTN_COPY_TO_CLIPBOARD"_s, AppTheme() == themeDark);
    return PictureLabelPlaces(link, &host);
  });
}

} // namespace
