// The feature tours' card catalogue: which cards each tour type shows and what each card holds.
// Cards are built afresh each time they are asked for. The program's windows host the BI tours;
// the cards of the other tour types are built as well, for tours no window asks for yet.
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

inline constexpr TFeatureCardType FeatureCardTypeDeverirMain_1_DataMasking = 1;
inline constexpr TFeatureCardType FeatureCardTypeDeverirMain_2_ImportWizard = 2;
inline constexpr TFeatureCardType FeatureCardTypeDeverirMain_3_PersonalProfile = 3;
inline constexpr TFeatureCardType FeatureCardTypeDeverirMain_4_InfoAndAIPane = 4;
inline constexpr TFeatureCardType FeatureCardTypeDeverirMain_5_NavigateActiveTab = 5;
inline constexpr TFeatureCardType FeatureCardTypeDeverirMain_6_DiscoverMore = 6;
inline constexpr TFeatureCardType FeatureCardTypeTableView_1_FillWithAI = 7;
inline constexpr TFeatureCardType FeatureCardTypeTableView_2_BatchEdit = 8;
inline constexpr TFeatureCardType FeatureCardTypeTableView_3_History = 9;
inline constexpr TFeatureCardType FeatureCardTypeTableView_4_JSONView = 10;
inline constexpr TFeatureCardType FeatureCardTypeTableView_5_Zoom = 11;
inline constexpr TFeatureCardType FeatureCardTypeTableView_6_FormView = 12;
inline constexpr TFeatureCardType FeatureCardTypeTableDesign_1_AskAI = 13;
inline constexpr TFeatureCardType FeatureCardTypeTableDesign_2_FillCommentWithAI = 14;
inline constexpr TFeatureCardType FeatureCardTypeTableDesign_3_SQLPreview = 15;
inline constexpr TFeatureCardType FeatureCardTypeQuery_1_RefactorRename = 16;
inline constexpr TFeatureCardType FeatureCardTypeQuery_2_RefactorAlias = 17;
inline constexpr TFeatureCardType FeatureCardTypeQuery_3_ErrorDetection = 18;
inline constexpr TFeatureCardType FeatureCardTypeQuery_4_HoverInfo = 19;
inline constexpr TFeatureCardType FeatureCardTypeQuery_5_HighlightUsages = 20;
inline constexpr TFeatureCardType FeatureCardTypeQuery_6_GoToDeclaration = 21;
inline constexpr TFeatureCardType FeatureCardTypeQuery_7_ContextAwareCompletion = 22;
inline constexpr TFeatureCardType FeatureCardTypeAutomation_1_History = 23;
inline constexpr TFeatureCardType FeatureCardTypeAutomation_2_DataMasking = 24;
inline constexpr TFeatureCardType FeatureCardTypeModelDiagram_1_NamingStandards = 25;
inline constexpr TFeatureCardType FeatureCardTypeModelDiagram_2_Glossary = 26;
inline constexpr TFeatureCardType FeatureCardTypeModelDiagram_3_SwitchModelTypesView = 27;
inline constexpr TFeatureCardType FeatureCardTypeModelDiagram_4_TableFieldActions = 28;
inline constexpr TFeatureCardType FeatureCardTypeModelDiagram_5_CanvasGuidelines = 29;
inline constexpr TFeatureCardType FeatureCardTypeModelDiagram_6_SQLToModel = 30;
inline constexpr TFeatureCardType FeatureCardTypeModelModel_1_BulkEditor = 31;
inline constexpr TFeatureCardType FeatureCardTypeModelNewModel_1_HybridModel = 32;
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
