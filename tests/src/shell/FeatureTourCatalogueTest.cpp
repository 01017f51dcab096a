// The card catalogue of the feature tours, asked directly: the cards of every tour type in order,
// which of them take part while the core library offers none of the features they present, what
// a card holds, where "Learn More" leads, and how a card of each kind of picture draws in both
// themes.
#include "FeatureTourFixture.h"

#include "core/DeverirOptions.h"
#include "icons/ImageControl.h"
#include "shell/FeatureTourCatalogue.h"
#include "theme/ThemedControls.h"
#include "widgets/MDLabel.h"

#include <QPointer>
#include <QScopeGuard>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Adds to the shared fixture a walk to a given card and two pixel measures. ShareOf compares an
// area with one colour, ShareShown compares a grabbed tour with a reference picture. Both return a
// fraction from 0 to 1, so their limits do not depend on the size of the card.
class FeatureTourCatalogue : public TFeatureTourFixture {
protected:
  // The tour shown on the card of the type, reached with "Next" as the user does.
  QPointer<TFeatureTour> ShowOnCard(TFeatureTour* tour, TFeatureCardType type)
  {
    // The two arguments skip the stored progress and restart the tour. The loop below only moves
    // forward, so a tour resumed past the wanted card would never reach it.
    tour->PrepareShow(true, true);
    tour->ApplyTheme();
    tour->Popup();
    // The work is in the condition, so the body stays empty. Passing false matters at the end of
    // the tour: the call then returns false and stops the loop, while true on the last card
    // finishes the tour.
    while (tour->CurrentCard()->CardType != type && tour->TryGoNextCard(false)) {
    }
    // Fails when the walk ran out of cards, for instance because the wanted one is not visible. It
    // is an EXPECT because the ASSERT macros can only be used in functions that return void.
    EXPECT_EQ(tour->CurrentCard()->CardType, type);
    return tour;
  }

  // The share of the rectangle's pixels that are within a small distance of the colour.
  static double ShareOf(const QImage& image, const QRect& rect, const QColor& colour)
  {
    // Counts the matches by adding the boolean result as 0 or 1. Each channel may differ by up to
    // 8: against (66, 165, 245) a pixel of (70, 160, 250) counts, but (75, 165, 245) does not,
    // since its red is 9 away.
    int near = 0;
    // QRect's right and bottom are the last pixels inside, hence the <= in both loops. A rectangle
    // 10 wide at left 5 covers x from 5 to 14, which matches the width used in the division below.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right(); ++x) {
        const QColor pixel = Pixel(image, x, y);
        near += std::abs(pixel.red() - colour.red()) <= 8 && std::abs(pixel.green() - colour.green()) <= 8 &&
                std::abs(pixel.blue() - colour.blue()) <= 8;
      }
    // The cast comes before the division, as dividing two integers would turn every partial share
    // into 0.
    return double(near) / (rect.width() * rect.height());
  }

  // The share of the picture's pixels that the grabbed tour shows as drawn.
  static double ShareShown(const QImage& shot, const QPoint& at, const QImage& picture)
  {
    int same = 0;
    // Runs in the picture's own coordinates and adds the offset only for the grabbed image, so
    // pixel (0, 0) of the picture is compared with the one at the given point. The picture must
    // therefore have the size at which the tour shows it.
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        const QColor drawn = picture.pixelColor(x, y);
        const QColor seen = Pixel(shot, at.x() + x, at.y() + y);
        same += std::abs(drawn.red() - seen.red()) <= 8 && std::abs(drawn.green() - seen.green()) <= 8 &&
                std::abs(drawn.blue() - seen.blue()) <= 8;
      }
    // The whole picture is the base, including pixels that something else covers in the tour. An
    // overlay such as the badge lowers the share, so callers must not expect 1.
    return double(same) / (picture.width() * picture.height());
  }
};

// Every tour type lists its cards in tour order; while the core library offers none of the
// features the cards present, only the cards shown always take part.
TEST_F(FeatureTourCatalogue, EveryTourTypeListsItsCardsInOrderAndKeepsThoseAlwaysShown)
{
  // Cards is the full list in order, and Shown is the part of it that stays visible. Plain numbers
  // pin the values of the card types as well as their order. The combined tours put the single
  // new-model or workspace card first, so 38 comes before 33 to 37. The last row asks for a tour
  // number without cards and expects empty answers.
  const struct {
    TFeatureTourType Tour;
    QList<TFeatureCardType> Cards;
    QList<TFeatureCardType> Shown;
  } cases[] = {
    {FeatureTourTypeUnknown, {}, {}},
    {FeatureTourTypeDeverirMain, {1, 2, 3, 4, 5, 6}, {3, 5, 6}},
    {FeatureTourTypeTableView, {7, 8, 9, 10, 11, 12}, {8, 9, 10, 11}},
    {FeatureTourTypeTableDesign, {13, 14, 15}, {15}},
    {FeatureTourTypeQuery, {16, 17, 18, 19, 20, 21, 22}, {18, 19, 20, 21}},
    {FeatureTourTypeAutomation, {23, 24}, {23}},
    {FeatureTourTypeModelAll, {32, 25, 26, 27, 28, 29, 30, 31}, {28, 29}},
    {FeatureTourTypeModelDiagram, {25, 26, 27, 28, 29, 30}, {28, 29}},
    {FeatureTourTypeModelModel, {31}, {}},
    {FeatureTourTypeModelNewModel, {32}, {}},
    {FeatureTourTypeBIAll, {38, 33, 34, 35, 36, 37}, {38, 34, 35}},
    {FeatureTourTypeBIDashboard, {33, 34, 35, 36, 37}, {34, 35}},
    {FeatureTourTypeBIWorkspace, {38}, {38}},
    {13, {}, {}},
  };
  for (const auto& c : cases) {
    // All rows share the same checks, so the trace is what tells which tour a failure belongs to.
    SCOPED_TRACE(c.Tour);
    // List equality compares element by element, so a wrong order fails as well as a missing card.
    // The inner loop uses the expected list, which keeps the visibility check independent of this
    // result.
    EXPECT_EQ(ObtainFeatureCardTypes(c.Tour), c.Cards);
    QList<TFeatureCardType> shown;
    for (const TFeatureCardType type : c.Cards) {
      // Each card comes straight from the catalogue, so Visible has the value given there and not
      // one changed by a tour.
      const std::unique_ptr<TFeatureCard> card = ObtainFeatureCard(type);
      EXPECT_EQ(card->CardType, type);
      if (card->Visible)
        shown << type;
    }
    EXPECT_EQ(shown, c.Shown);
    // Having cards is not enough. The tour with only card 31 has a card, but its Shown list is
    // empty, so the expected answer is false.
    EXPECT_EQ(HasVisibleFeatureCard(c.Tour), !c.Shown.isEmpty());
  }
}

// A card holds its picture, title icon, badge, arrow colour, title and text; "Learn More" leads
// to the product's web page on the cards that offer it, and nowhere while no page is known.
TEST_F(FeatureTourCatalogue, ACardHoldsItsPictureBadgeTitleTextAndLink)
{
  const QString page = DeverirOptions.ProductWebPage;
  // The options are global to the test program, so the address is put back however the test ends,
  // including an early return. The guard holds its own copy of the old value.
  const auto restore = qScopeGuard([page] { DeverirOptions.ProductWebPage = page; });
  // Taken from a default card, so rows that use it state that the card keeps the default arrow
  // colour, without fixing what that colour is.
  const TColor themeArrow = TFeatureCard().ArrowColor;
  // Icon and IconResource are alternatives: no row sets both, and a card without a title icon has
  // -1 and an empty name. Badge is only the card's own flag. It is true even in the rows without a
  // picture, although the drawing test expects no badge to appear on such a card. Link says
  // whether the card takes over the product's address.
  const struct {
    TFeatureCardType Type;
    QString Picture;
    bool Animated;
    int Icon;
    QString IconResource;
    bool Badge;
    TColor BadgeColor;
    TFeatureCardHeaderPosition Position;
    TColor Arrow;
    QString Title;
    QString Description;
    bool Link;
  } cases[] = {
    {FeatureCardTypeDeverirMain_1_DataMasking, u"TOUR_GIF_MAIN_1_DATA_MASKING"_s, true, 159, {}, true,
     RGB(0x42, 0xA5, 0xF5), fchpTopLeft, RGB(0xE3, 0xF3, 0xFF), u"Introducing Data Masking"_s,
     u"Replace sensitive values with fictitious, realistic-looking alternatives to safeguard your production data "
     "during testing or analysis. Quickly open this tool via Tools > Data Masking in the menu bar."_s,
     true},
    {FeatureCardTypeDeverirMain_3_PersonalProfile, u"TOUR_IMAGE_MAIN_3_PERSONAL_PROFILE"_s, false, 373, {}, true,
     RGB(0x42, 0xA5, 0xF5), fchpBottomCenter, RGB(0xFF, 0xFF, 0xFF), u"Personal Profile Sync"_s,
     u"Ensure your private workspace follows you everywhere. Sync your table profiles, connection profiles, stars, "
     "and colors - accessible only to you."_s,
     true},
    {FeatureCardTypeDeverirMain_5_NavigateActiveTab, u"TOUR_GIF_MAIN_5_NAVIGATE"_s, true, -1, u"REVEAL_ACTIVE_TAB"_s,
     true, RGB(0x42, 0xA5, 0xF5), fchpBottomCenter, RGB(0xFF, 0xFF, 0xFF), u"Locate Active Tab in Tree"_s,
     u"Instantly find and highlight your current working object in the navigation tree."_s, false},
    {FeatureCardTypeDeverirMain_6_DiscoverMore, u"TOUR_IMAGE_MAIN_6_DISCOVER"_s, false, -1, {}, true,
     RGB(0x42, 0xA5, 0xF5), fchpTopLeft, themeArrow, u"Discover More in Deverir 18"_s,
     u"Explore powerful updates across Table Viewer, Table Designer, Query, Model, and BI."_s, true},
    {FeatureCardTypeTableView_1_FillWithAI, u"TOUR_GIF_TABLEEDITOR_1_FILL_AI"_s, true, 519, {}, false, clNone,
     fchpTopLeft, RGB(0x44, 0xD6, 0xD6), u"Fill with AI"_s,
     u"Enrich multiple rows at once by analyzing, localizing, or generating data based on your reference columns and "
     "custom prompts."_s,
     true},
    {FeatureCardTypeTableView_6_FormView, u"TOUR_IMAGE_TABLEEDITOR_6_FORMVIEW"_s, false, -1, u"BB_Form_View_Selected"_s,
     true, RGB(0x00, 0x83, 0xA5), fchpTopLeft, themeArrow, u"Record Navigation in Form View"_s,
     u"Introduce a new side panel to quickly jump to specific records, bypassing the need to click through them "
     "sequentially."_s,
     true},
    {FeatureCardTypeTableDesign_3_SQLPreview, u"TOUR_IMAGE_TABLEDESIGNER_3_SQL_PREVIEW"_s, false, -1, {}, true,
     RGB(0x00, 0x83, 0xA5), fchpTopLeft, RGB(0x3F, 0xD1, 0xD3), u"SQL Preview & Comparison"_s,
     u"Display a clear before-and-after DDL view of database modifications to verify structural changes before "
     "applying them."_s,
     false},
    {FeatureCardTypeQuery_6_GoToDeclaration, u"TOUR_GIF_QUERY_6_DECLARATION"_s, true, -1, {}, true,
     RGB(0xA1, 0x88, 0x7F), fchpTopLeft, themeArrow, u"Go to Declaration"_s,
     u"Ctrl + Click on any identifier to jump directly to its designer or data editor, or locate it instantly in the "
     "navigation tree."_s,
     true},
    {FeatureCardTypeAutomation_1_History, u"TOUR_IMAGE_AUTOMATION_1_HISTORY"_s, false, -1, {}, true,
     RGB(0x00, 0x83, 0xA5), fchpTopLeft, RGB(0x3F, 0xD1, 0xD3), u"Track Batch Job History"_s,
     u"Monitor your automation health by logging execution summaries, precise runtimes, and success statuses "
     "directly inside your session\u2019s History tab."_s,
     false},
    {FeatureCardTypeAutomation_2_DataMasking, {}, false, 159, {}, true, clNone, fchpTopLeft, themeArrow,
     u"Mask Data in Automation"_s, u"Apply data masking to your automated tasks."_s, false},
    {FeatureCardTypeModelDiagram_4_TableFieldActions, u"TOUR_GIF_MODEL_DIAGRAM_4_TABLE_ACTIONS"_s, true, -1, {}, true,
     RGB(0xBB, 0x4D, 0x00), fchpTopLeft, RGB(0xFF, 0xFF, 0xFF), u"New Table Field Actions"_s,
     u"\u2022 Drag fields out of a table to instantly create a new one, or drop them directly into an existing "
     "table.\r\n\u2022 Hold Control or Command while dragging to duplicate fields instead of moving them."_s,
     true},
    {FeatureCardTypeModelDiagram_5_CanvasGuidelines, u"TOUR_GIF_MODEL_DIAGRAM_5_GUIDELINES"_s, true, -1, {}, true,
     RGB(0xBB, 0x4D, 0x00), fchpBottomRight, RGB(0xFF, 0xFF, 0xFF), u"Canvas Guidelines"_s,
     u"Position elements accurately by snapping any item on your canvas perfectly into place."_s, true},
    {FeatureCardTypeModelModel_1_BulkEditor, u"TOUR_GIF_MODEL_MODEL_BULK_EDITOR"_s, true, 537, {}, true,
     RGB(0x00, 0x7A, 0x55), fchpTopLeft, RGB(0x59, 0xC5, 0x94), u"Bulk Editor"_s,
     u"Manage and edit fields across multiple tables simultaneously from a single hierarchical view, eliminating the "
     "need to open tables individually for rapid structural modifications."_s,
     true},
    {FeatureCardTypeModelNewModel_1_HybridModel, {}, false, 290, {}, true, clNone, fchpTopLeft, themeArrow,
     u"Support Hybrid Modeling"_s,
     u"Maintain logical entities and physical constraints together in a single workspace."_s, true},
    {FeatureCardTypeUnknown, {}, false, -1, {}, true, clNone, fchpTopLeft, themeArrow, {}, {}, false},
  };
  for (const QString& address : {QString(), u"https://www.example.com/"_s}) {
    // Set before the cards are obtained, because each card is expected to carry the address that
    // is known when it is made.
    DeverirOptions.ProductWebPage = address;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Type);
      const std::unique_ptr<TFeatureCard> card = ObtainFeatureCard(c.Type);
      EXPECT_EQ(card->ResourceName, c.Picture);
      EXPECT_EQ(card->ResourceIsGIF, c.Animated);
      EXPECT_EQ(card->TitleImageIndex, c.Icon);
      EXPECT_EQ(card->TitleResourceName, c.IconResource);
      EXPECT_EQ(card->HeaderVisible, c.Badge);
      EXPECT_EQ(card->HeaderColor, c.BadgeColor);
      EXPECT_EQ(card->HeaderPosition, c.Position);
      EXPECT_EQ(card->ArrowColor, c.Arrow);
      EXPECT_EQ(card->Title, c.Title);
      EXPECT_EQ(card->Description, c.Description);
      // In the first pass the address is empty, so both branches expect an empty link. Only the
      // second pass tells cards with a link from those without.
      EXPECT_EQ(card->LearnMoreLink, c.Link ? address : QString());
    }
  }
}

// Once the product's page is known, a card that offers it shows "Learn More" after its text, and
// a card without a link does not.
TEST_F(FeatureTourCatalogue, ACardWithALinkShowsLearnMoreOnceTheProductPageIsKnown)
{
  const QString page = DeverirOptions.ProductWebPage;
  const auto restore = qScopeGuard([page] { DeverirOptions.ProductWebPage = page; });
  // The address is in place before the tour and its cards are created, in the same order as in the
  // test above.
  DeverirOptions.ProductWebPage = u"https://www.example.com/"_s;
  QPointer<TFeatureTour> tour = CreateFeatureTour(FForm.get(), FForm.get(), FeatureTourTypeDeverirMain);
  // With cards 3, 5 and 6 shown, this is the tour's first visible card, so the walk has no step to
  // make.
  ShowOnCard(tour, FeatureCardTypeDeverirMain_3_PersonalProfile);
  EXPECT_TRUE(tour->DescriptionLabel()->Caption().contains(u"Learn More"_s));
  // The step goes from card 3 straight to card 5, since card 4 is hidden. It has to succeed, or
  // the checks below would look at the wrong card.
  ASSERT_TRUE(tour->TryGoNextCard(false));
  EXPECT_EQ(tour->CurrentCard()->CardType, FeatureCardTypeDeverirMain_5_NavigateActiveTab);
  EXPECT_FALSE(tour->DescriptionLabel()->Caption().contains(u"Learn More"_s));
  tour->close();
}

// A still and an animated picture draw at the top of the card with the badge where the card puts
// it; a card without a picture starts with its face and shows no badge; in both themes.
TEST_F(FeatureTourCatalogue, ACardOfEachKindDrawsItsPictureInBothThemes)
{
  // The personal profile is a still picture with its badge at the bottom centre, the guidelines an
  // animated one with its badge at the bottom right, and the hybrid model has no picture at all.
  // The badge's place is not repeated here, as the switch below reads it from the card.
  const struct {
    TFeatureTourType Tour;
    TFeatureCardType Card;
  } cases[] = {
    {FeatureTourTypeDeverirMain, FeatureCardTypeDeverirMain_3_PersonalProfile},
    {FeatureTourTypeModelDiagram, FeatureCardTypeModelDiagram_5_CanvasGuidelines},
    {FeatureTourTypeTableView, FeatureCardTypeTableView_2_BatchEdit},
    {FeatureTourTypeModelNewModel, FeatureCardTypeModelNewModel_1_HybridModel},
  };
  for (const TDeverirTheme theme : {themeWindows, themeDark}) {
    // The theme is switched before the tour is created, so each pass builds its tours under the
    // theme it checks.
    SwitchTo(theme);
    const bool dark = theme == themeDark;
    for (const auto& c : cases) {
      SCOPED_TRACE(u"card %1, %2"_s.arg(c.Card).arg(dark ? u"dark"_s : u"light"_s).toStdString());
      // Tours of one type share their position, so without the reset the place reached in the
      // light pass could carry over into the dark one.
      TFeatureTour::ResetSharedProgress();
      QPointer<TFeatureTour> tour = CreateFeatureTour(FForm.get(), FForm.get(), c.Tour);
      // The core library offers no hybrid models: the card is shown as if it did.
      if (TFeatureCard* card = tour->GetFeatureCard(c.Card); !card->Visible)
        card->Visible = true;
      // Has to follow the change to Visible: the walk goes through visible cards only, so a card
      // still hidden would not be reached.
      ShowOnCard(tour, c.Card);
      ASSERT_TRUE(tour->isVisible());
      // One grab of the whole tour serves all the checks below, which is why every widget position
      // is first mapped to the tour's coordinates.
      const QImage shot = Grab(*tour);
      const TFeatureCard& card = *tour->CurrentCard();
      TImage* image = tour->MainImage();
      if (card.ResourceName.isEmpty()) {
        EXPECT_FALSE(image->isVisible());
        // The hybrid model card has its badge flag set, so this shows that a missing picture
        // overrides the flag.
        EXPECT_FALSE(tour->Header()->isVisible());
        const QWidget* face = tour->TitleLabel()->parentWidget();
        // Samples halfway across and 4 pixels below the upper edge, away from the corners. On a
        // face 360 wide that is (180, 4).
        const QPoint top = face->mapTo(tour.data(), QPoint(face->width() / 2, 4));
        // Lightness runs from 0 to 255. Comparing the two booleans covers both themes at once: the
        // dark one needs a value below 128, the light one 128 or more.
        EXPECT_EQ(Pixel(shot, top.x(), top.y()).lightness() < 128, dark);
        tour->close();
        continue;
      }
      ASSERT_TRUE(image->isVisible());
      const QPoint at = image->mapTo(tour.data(), QPoint(0, 0));
      // The reference is rendered from the same card at the size of the image widget, so the two
      // can be compared pixel by pixel without scaling.
      const QImage picture = FeatureCardPicture(card, image->size());
      // The badge lies over part of the picture, so a full match is impossible. For a picture of
      // 400 by 200, more than 68000 of the 80000 pixels have to match.
      EXPECT_GT(ShareShown(shot, at, picture), 0.85);
      ASSERT_TRUE(tour->Header()->isVisible());
      const QRect badge(tour->Header()->mapTo(tour.data(), QPoint(0, 0)), tour->Header()->size());
      // The badge's text takes pixels of other colours, so well under half in the badge's own
      // colour is enough. The card's colour has red in the lowest byte and is converted to a
      // QColor first.
      EXPECT_GT(ShareOf(shot, badge, ColorRefToQColor(card.HeaderColor)), 0.4);
      const QRect shown(at, image->size());
      // Only the centres are compared, so the margins around the badge may change without breaking
      // the test.
      switch (card.HeaderPosition) {
      case fchpTopLeft:
        EXPECT_LT(badge.center().x(), shown.center().x());
        EXPECT_LT(badge.center().y(), shown.center().y());
        break;
      case fchpBottomCenter:
        // Integer centres can differ by one when the widths are not both even or both odd. A
        // picture 401 wide at 0 has its centre at 200, a badge 100 wide at 150 has its centre at
        // 199.
        EXPECT_LE(std::abs(badge.center().x() - shown.center().x()), 1);
        EXPECT_GT(badge.center().y(), shown.center().y());
        break;
      case fchpBottomRight:
        EXPECT_GT(badge.center().x(), shown.center().x());
        EXPECT_GT(badge.center().y(), shown.center().y());
        break;
      }
      SaveWidgetScreenshot(shot, u"tour-card-%1-%2.png"_s.arg(c.Card).arg(dark ? u"dark"_s : u"light"_s));
      tour->close();
    }
  }
}

} // namespace
