// The feature tours' card catalogue: which cards each tour type shows and what each card holds.
// Cards are built afresh each time they are asked for. The program's windows host the BI tours;
// the other tour types have no cards here.
//
// Main thread only.
#pragma once

#include "shell/FeatureTour.h"

#include <QImage>
#include <QList>
#include <QSize>

#include <memory>

inline constexpr TFeatureTourType FeatureTourTypeDeverirMain = 1;
inline constexpr TFeatureTourType FeatureTourTypeTableView = 2;
inline constexpr TFeatureTourType FeatureTourTypeTableDesign = 3;
inline constexpr TFeatureTourType FeatureTourTypeQuery = 4;
inline constexpr TFeatureTourType FeatureTourTypeAutomation = 5;
inline constexpr TFeatureTourType FeatureTourTypeModelAll = 6;
inline constexpr TFeatureTourType FeatureTourTypeModelDiagram = 7;
inline constexpr TFeatureTourType FeatureTourTypeModelModel = 8;
inline constexpr TFeatureTourType FeatureTourTypeModelNewModel = 9;
inline constexpr TFeatureTourType FeatureTourTypeBIAll = 10;
inline constexpr TFeatureTourType FeatureTourTypeBIDashboard = 11;
inline constexpr TFeatureTourType FeatureTourTypeBIWorkspace = 12;

inline constexpr TFeatureCardType FeatureCardTypeDeverirMain_4_InfoAndAIPane = 4;
inline constexpr TFeatureCardType FeatureCardTypeTableView_1_FillWithAI = 7;
inline constexpr TFeatureCardType FeatureCardTypeTableDesign_1_AskAI = 13;
inline constexpr TFeatureCardType FeatureCardTypeTableDesign_2_FillCommentWithAI = 14;
inline constexpr TFeatureCardType FeatureCardTypeBIDashboard_1_Tile = 33;
inline constexpr TFeatureCardType FeatureCardTypeBIDashboard_2_AutoRefresh = 34;
inline constexpr TFeatureCardType FeatureCardTypeBIDashboard_3_MaximizeChart = 35;
inline constexpr TFeatureCardType FeatureCardTypeBIDashboard_4_PageNavigation = 36;
inline constexpr TFeatureCardType FeatureCardTypeBIDashboard_5_CanvasGuidelines = 37;
inline constexpr TFeatureCardType FeatureCardTypeBIWorkspace_1_Parameters = 38;

std::unique_ptr<TFeatureCard> ObtainFeatureCard(TFeatureCardType ACardType);
QList<TFeatureCardType> ObtainFeatureCardTypes(TFeatureTourType ATourType);
TFeatureTour* CreateFeatureTour(QWidget* AOwner, QWidget* APopupParent, TFeatureTourType ATourType);
bool HasVisibleFeatureCard(TFeatureTourType ATourType);
// Shows or hides the AI cards of the tour by the AI assistant option and the engine's feature.
void UpdateFeatureTourAICards(TFeatureTour* ATour);
// The card's picture: a still of the program's own, drawn in the card's colours.
QImage FeatureCardPicture(const TFeatureCard& card, const QSize& size);

// Hands the base forms the tour (FeatureTourHooks.h).
void InstallFeatureTourServices();
