/*
 * Runs whole tours through opening, stepping, resuming and finishing. A helper creates a tour,
 * prepares it and pops it up; the tests then step with calls or button handlers and read the
 * labels, buttons and current card. Tours of one type share their position in memory, while the
 * furthest card left is kept in the registry, so tests reset the first or write the second before
 * they open a tour. Preparing has to come before the popup, because that is where stored progress
 * is taken up or skipped and the tour is restarted or resumed.
 */
#include "FeatureTourFixture.h"

#include "core/DeverirOptions.h"
#include "icons/ImageControl.h"
#include "platform/DeverirRegistry.h"
#include "shell/FeatureTourCatalogue.h"
#include "theme/RoundedPanel.h"
#include "theme/ThemedControls.h"
#include "widgets/MDLabel.h"

#include <QPushButton>

namespace {

class FeatureTourTest : public TFeatureTourFixture {
protected:
  // The defaults give a fresh start that ignores the registry; tests of stored progress pass false
  // for skipRegistry. The result is a QPointer because a tour may be gone after it closes, and the
  // pointer then reads as null.
  QPointer<TFeatureTour> Open(TFeatureTourType type, bool skipRegistry = true, bool restart = true)
  {
    TFeatureTour* tour = CreateFeatureTour(FForm.get(), FForm.get(), type);
    UpdateFeatureTourAICards(tour);
    tour->PrepareShow(skipRegistry, restart);
    tour->Popup();
    return tour;
  }
  static QStringList VisibleTitles(const TFeatureTour& tour)
  {
    QStringList titles;
    for (const TFeatureCard* card : tour.VisibleCards())
      titles.append(card->Title);
    return titles;
  }
  // Puts a value where a tour looks for its stored progress. The value is the index of the
  // furthest card left, counted over all cards of the tour.
  static void StoreProgress(const QString& name, uint32_t value)
  {
    TDeverirRegistry registry;
    // A failure here leaves only this helper, as ASSERT returns from the function it stands in.
    // The calling test goes on.
    ASSERT_TRUE(registry.OpenKey(QStringLiteral("\\") + ProductKey + QStringLiteral("\\FeatureTour18"), true));
    registry.WriteDword(name, value);
  }
};

TEST_F(FeatureTourTest, WhatsNewTourShowsTheVisibleBICardsOneByOne)
{
  EXPECT_EQ(ObtainFeatureCardTypes(FeatureTourTypeBIAll), (QList<TFeatureCardType>{38, 33, 34, 35, 36, 37}));
  QPointer<TFeatureTour> tour = Open(FeatureTourTypeBIAll);
  ASSERT_TRUE(tour->isVisible());
  // Six card types are listed, but 33, 36 and 37 are hidden. The page label counts visible cards
  // only, hence three pages.
  EXPECT_EQ(VisibleTitles(*tour), (QStringList{QStringLiteral("Parameters"), QStringLiteral("Auto Refresh"),
                                               QStringLiteral("Maximize Chart")}));
  EXPECT_EQ(tour->PageLabel()->text(), QStringLiteral("1 of 3"));
  EXPECT_EQ(tour->TitleLabel()->text(), QStringLiteral("Parameters"));
  EXPECT_TRUE(tour->Header()->isVisible());
  EXPECT_EQ(tour->Header()->text(), QStringLiteral("What's New in Deverir Dravent 3"));
  EXPECT_FALSE(tour->PreviousButton()->isVisible());
  EXPECT_TRUE(tour->NextButton()->isVisible());
  // No product page is known: no card offers "Learn More".
  EXPECT_FALSE(tour->DescriptionLabel()->Caption().contains(QStringLiteral("Learn More")));

  EXPECT_TRUE(tour->TryGoNextCard(false));
  EXPECT_EQ(tour->PageLabel()->text(), QStringLiteral("2 of 3"));
  EXPECT_TRUE(tour->PreviousButton()->isVisible());
  EXPECT_TRUE(tour->TryGoNextCard(false));
  EXPECT_EQ(tour->TitleLabel()->text(), QStringLiteral("Maximize Chart"));
  EXPECT_FALSE(tour->NextButton()->isVisible());
  EXPECT_TRUE(tour->FinishButton()->isVisible());
  // On the last card a call with false refuses and stays, so the step back below lands on the
  // second card.
  EXPECT_FALSE(tour->TryGoNextCard(false));
  EXPECT_TRUE(tour->TryGoPreviousCard());
  EXPECT_EQ(tour->TitleLabel()->text(), QStringLiteral("Auto Refresh"));

  // The what's-new tour keeps no progress.
  EXPECT_EQ(TFeatureTour::ReadFeatureTourProgress(FeatureTourTypeBIAll), -1);
  // The tour is on the second of three cards, so this call moves to the last one. The next call
  // finds no further card and, because of the true, finishes the tour and still reports success.
  tour->TryGoNextCard(true);
  EXPECT_TRUE(tour->TryGoNextCard(true));
  // The null test comes first, since the tour may already be deleted when the condition is asked
  // again.
  EXPECT_TRUE(WaitUntil([&] { return tour.isNull() || !tour->isVisible(); }));
}

TEST_F(FeatureTourTest, ProgressResumesAfterTheFurthestCardAndFinishedStaysFinished)
{
  EXPECT_EQ(ObtainFeatureCardTypes(FeatureTourTypeBIDashboard).size(), 5);
  // Card 34 is at index 1 of the dashboard tour: the tour resumes with 35.
  StoreProgress(QStringLiteral("BIDashboard"), 1);
  QPointer<TFeatureTour> tour = Open(FeatureTourTypeBIDashboard, false, false);
  EXPECT_EQ(tour->TitleLabel()->text(), QStringLiteral("Maximize Chart"));
  tour->close();
  // Drops the position shared in memory, so the second tour does not depend on the first one.
  TFeatureTour::ResetSharedProgress();
  QPointer<TFeatureTour> restarted = Open(FeatureTourTypeBIDashboard, false, true);
  EXPECT_EQ(restarted->TitleLabel()->text(), QStringLiteral("Auto Refresh"));

  // Another window shows the same tour.
  QPointer<TFeatureTour> other = CreateFeatureTour(FForm.get(), FForm.get(), FeatureTourTypeBIDashboard);
  // Prepared but not popped up yet, so this tour has still to learn that the other one was
  // finished.
  other->PrepareShow(true, false);

  // "Next" records the card left; "Got it" marks the tour finished, which "Next" never undoes.
  restarted->btNextClick();
  // Auto Refresh is the first visible card but has index 1 in the full list, and that index is
  // what is stored.
  EXPECT_EQ(TFeatureTour::ReadFeatureTourProgress(FeatureTourTypeBIDashboard), 1);
  restarted->btFinishClick();
  // The value -2 stands for finished, unlike -1, which is read when there is no progress.
  EXPECT_EQ(TFeatureTour::ReadFeatureTourProgress(FeatureTourTypeBIDashboard), -2);
  EXPECT_TRUE(TFeatureTour::AlreadyFinish(FeatureTourTypeBIDashboard));
  // The other window's tour closes at its next popup.
  other->Popup();
  EXPECT_TRUE(other->Closed());
}

TEST_F(FeatureTourTest, TwoWindowsOfOneTourStayInStep)
{
  QPointer<TFeatureTour> first = Open(FeatureTourTypeBIAll);
  QPointer<TFeatureTour> second = Open(FeatureTourTypeBIAll);
  first->btNextClick();
  // The second tour catches up when it pops up again, so the check of its card has to come after
  // this call.
  second->Popup();
  EXPECT_EQ(second->CurrentCard()->CardType, FeatureCardTypeBIDashboard_2_AutoRefresh);
  EXPECT_EQ(second->PageLabel()->text(), QStringLiteral("2 of 3"));
}

TEST_F(FeatureTourTest, CatalogueAnswersForToursWithoutCards)
{
  EXPECT_FALSE(HasVisibleFeatureCard(FeatureTourTypeUnknown));
  EXPECT_TRUE(HasVisibleFeatureCard(FeatureTourTypeBIWorkspace));
  // A hidden card can still be obtained with all its details; hiding only keeps it out of the
  // tour.
  const std::unique_ptr<TFeatureCard> card = ObtainFeatureCard(FeatureCardTypeBIDashboard_5_CanvasGuidelines);
  EXPECT_FALSE(card->Visible);
  EXPECT_EQ(card->Title, QStringLiteral("Canvas Guidelines"));
  EXPECT_EQ(card->ArrowSize, poas40);
  EXPECT_EQ(card->FallbackIfTargetOutOfView, pofbShowFormCenter);
}

TEST_F(FeatureTourTest, AimedCardPointsAtItsTargetAndScreenshotsInBothThemes)
{
  for (TDeverirTheme theme : {themeWindows, themeDark}) {
    SwitchTo(theme);
    TFeatureTour::ResetSharedProgress();
    auto* button = new QPushButton(QStringLiteral("New Parameter"), FForm.get());
    button->setGeometry(300, 40, 120, 30);
    button->show();
    TFeatureTour* tour = CreateFeatureTour(FForm.get(), FForm.get(), FeatureTourTypeBIAll);
    // The target is set before the tour is prepared and shown, so the popup can place itself
    // against the button.
    tour->GetFeatureCard(FeatureCardTypeBIWorkspace_1_Parameters)->SetTargetInfo(popoBottom, button, nullptr);
    tour->PrepareShow(true, true);
    tour->ApplyTheme();
    tour->Popup();
    ASSERT_TRUE(tour->isVisible());
    EXPECT_TRUE(tour->Arrow()->isVisible());
    // The arrow starts exactly at the button's lower edge. With the button at y 40 and 30 high,
    // that is 70 pixels below the top of the form, in screen coordinates.
    EXPECT_EQ(tour->Arrow()->geometry().top(), button->mapToGlobal(QPoint(0, button->height())).y());
    const QImage shot = Grab(*tour);
    const bool dark = theme == themeDark;
    SaveWidgetScreenshot(shot, dark ? QStringLiteral("tour-dark.png") : QStringLiteral("tour-light.png"));
    // The picture at the top, the card's face below the description.
    EXPECT_FALSE(tour->MainImage()->Picture().isNull());
    // Near the lower left corner, where only the face's background is drawn.
    const QColor face = Pixel(shot, 3, shot.height() - 4);
    EXPECT_EQ(face.lightness() < 128, dark);
    tour->close();
    // Removed by hand because the form outlives the loop; otherwise the dark pass would have two
    // buttons at the same place.
    delete button;
  }
}

} // namespace
