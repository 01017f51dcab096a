// The feature tour: a popover that walks the user through the new features of one area, one
// card at a time (picture with a "What's New" badge, title, description with an optional
// "Learn More" link, page counter, "Previous", "Next" and "Got it"). How far the user got is kept
// per tour type in the settings store (product key + "\FeatureTour18") between runs and in memory
// while the program runs, so that windows showing the same tour stay in step.
//
// Main thread only; the notification "AIFeatureVisibleChanged" is passed on to it.
#pragma once

#include "forms/FeatureTourHooks.h"
#include "model/NotificationHandlers.h"
#include "theme/ThemePalette.h"
#include "widgets/Popover.h"

#include <QLabel>
#include <QList>

#include <memory>

class TImage;
class TLabel;
class TMDLabel;
class TPanel;
class TRoundedPanel;

using TFeatureCardType = int;
inline constexpr TFeatureCardType FeatureCardTypeUnknown = 0;

enum TFeatureCardHeaderPosition { fchpTopLeft, fchpBottomCenter, fchpBottomRight };

class TFeatureCard : public TPopoverInfo {
public:
  TFeatureCard();

  TFeatureCardType CardType = FeatureCardTypeUnknown;
  TColor HeaderColor = clNone;
  TColor HeaderFontColor = 0xFFFFFF;
  TFeatureCardHeaderPosition HeaderPosition = fchpTopLeft;
  bool HeaderVisible = true;
  // The card's picture; empty: none. Pictures are drawn stills of the program's own, the
  // animated ones (ResourceIsGIF) too.
  QString ResourceName;
  bool ResourceIsGIF = false;
  int TitleImageIndex = -1;
  QString TitleResourceName;
  QString Title;
  // Lines separated by CR LF.
  QString Description;
  QString LearnMoreLink;
  bool Visible = true;
};

// The "What's New" badge: its text on a pill of its background colour.
class TFeatureCardHeader : public QLabel {
  Q_OBJECT
public:
  explicit TFeatureCardHeader(QWidget* parent);
  TColor BackgroundColor = clNone;
  // Sized to the text with room for the pill's ends.
  void AdjustToText();

protected:
  void paintEvent(QPaintEvent* event) override;
};

class TFeatureTour : public TPopover, public TFeatureTourPopup, public TNotificationTarget {
  Q_OBJECT
  DEVERIR_NOTIFICATION_HANDLERS(TFeatureTour)
public:
  explicit TFeatureTour(QWidget* owner);
  ~TFeatureTour() override;

  // The tour owns the card.
  void AddCard(std::unique_ptr<TFeatureCard> ACard);
  TFeatureCard* GetFeatureCard(TFeatureCardType ACardType) const;
  const QList<TFeatureCard*>& VisibleCards() const { return FCardVisibleList; }
  TFeatureCard* CurrentCard() const { return FCurrentCard; }

  // Chooses the card to show and lays the bubble out.
  void PrepareShow(bool ASkipRegistryCheck, bool ARestart);
  void Popup() override;
  void PopupWithDelay(int milliseconds) override { TPopover::PopupWithDelay(unsigned(milliseconds)); }
  void PopupWithDelay(unsigned AMilliseconds) override { TPopover::PopupWithDelay(AMilliseconds); }
  void GoNextCard(bool ACanFinish) override;
  void GoPreviousCard() override;
  bool TryGoNextCard(bool ACanFinish);
  bool TryGoPreviousCard();
  TFeatureTourType TourType() const override { return FTourType; }
  void SetTourType(TFeatureTourType type) { FTourType = type; }

  TPopoverInfo* GetPopoverInfo() override { return FCurrentCard; }

  // Whether the stored progress says the tour was finished.
  static bool AlreadyFinish(TFeatureTourType ATourType);
  static int ReadFeatureTourProgress(TFeatureTourType ATourType);
  static void WriteFeatureTourProgress(TFeatureTourType ATourType, int AValue);
  // Forgets what the tours of this run showed (a new run).
  static void ResetSharedProgress();

  void btNextClick();
  void btPreviousClick();
  void btFinishClick();
  void imgCloseClick();

  TLabel* PageLabel() const { return laPage; }
  TLabel* TitleLabel() const { return laTitle; }
  TMDLabel* DescriptionLabel() const { return laDescription; }
  TFeatureCardHeader* Header() const { return laHeader; }
  TImage* MainImage() const { return imgMain; }
  TRoundedPanel* NextButton() const { return btNext; }
  TRoundedPanel* PreviousButton() const { return btPrevious; }
  TRoundedPanel* FinishButton() const { return btFinish; }

  void OnAIFeatureVisibleChanged(void* observer, const QString& notificationName, TDeverirHandle subject,
                                 void* ccUserInfo, void* uiUserInfo);

protected:
  void SetupArrow(TPopoverPosition position) override;
  void ApplyBorderColor() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TFeatureCard* NextVisibleCard(TFeatureCard* card) const;
  TFeatureCard* PreviousVisibleCard(TFeatureCard* card) const;
  void RememberCurrentCard(TFeatureCard* card);
  TFeatureCard* SharedCurrentCard() const;
  bool IsTourClosed() const;
  void MarkTourClosed();
  TFeatureCard* StoredProgressCard() const;
  void RecordProgress(TFeatureCard* card);
  void FinishTour();
  void LayoutPicture(int& width);
  int LayoutTitle(int separatorBottom);
  void LayoutButtons(int width, int top);
  void laDescriptionLinkClicked();

  TPanel* plMain;
  TFeatureCardHeader* laHeader;
  TImage* imgClose;
  TImage* imgMain;
  TPanel* plSeparator;
  TImage* imgTitle;
  TLabel* laTitle;
  TMDLabel* laDescription;
  TLabel* laPage;
  TRoundedPanel* btPrevious;
  TRoundedPanel* btNext;
  TRoundedPanel* btFinish;
  std::vector<std::unique_ptr<TFeatureCard>> FCardList;
  QList<TFeatureCard*> FCardVisibleList;
  TFeatureCard* FCurrentCard = nullptr;
  TFeatureTourType FTourType = FeatureTourTypeUnknown;
};
