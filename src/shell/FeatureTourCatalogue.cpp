/*
 * Keeps the texts, colours and visibility rules of the tour cards in one constant table and turns
 * its rows into TFeatureCard objects. A tour type maps to an ordered list of card numbers, the
 * numbers are looked up in the table, and the resulting cards go into a new TFeatureTour.
 * Visibility is worked out when a card is built, for some rows by asking the core library; the AI
 * cards can be switched later on an existing tour. A separate routine draws a picture from a
 * card's colour and number. The installer at the end fills the FeatureTourServices hooks, so it
 * has to run before they are used.
 */
#include "shell/FeatureTourCatalogue.h"

#include "core/DeverirOptions.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "model/AIAssistantOptions.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <iterator>

namespace {

// Takes 0xRRGGBB, the order used throughout the table, and hands the parts to RGB one by one,
// since a TColor has red in its lowest byte. 0x42A5F5 becomes RGB(0x42, 0xA5, 0xF5), which is
// 0xF5A542. Red is not masked, so the input must stay within 24 bits.
constexpr TColor FromRgb(uint32_t rgb) { return RGB(int(rgb >> 16), int(rgb >> 8) & 0xFF, int(rgb & 0xFF)); }

// When a card takes part: always, never, or while the core library shows and supports a feature.
enum TCardShown { csAlways, csNever, csFeature };

// Only cpAnimated is tested when a card is built. cpStill and cpNone lead to the same
// ResourceIsGIF = false; what marks a card without a picture is the empty Picture name in its row.
enum TCardPicture { cpNone, cpStill, cpAnimated };

// Zero serves as a marker, so pure black cannot be asked for as an arrow colour: ObtainFeatureCard
// skips the assignment and ArrowColor keeps the value the TFeatureCard constructor left in it.
constexpr uint32_t ThemeArrow = 0; // the arrow keeps the theme's colour
// Leaves HeaderColor at clNone, which FeatureCardPicture replaces with grey. It does not hide the
// badge, which is up to BadgeVisible: the "Fill with AI" row has a picture, this value and
// BadgeVisible false.
constexpr uint32_t NoBadge = 0;    // no picture, so no badge to colour

// One card as plain constants. The rows are filled by position, so a new field must be added to
// every row at the same place, and two neighbours of compatible types can be swapped without the
// compiler noticing.
struct TCardRow {
  TFeatureCardType Type;
  TCardPicture PictureKind;
  const char* Picture;
  // -1 stands for no image index. No row sets both an index and a TitleResource, though several
  // set neither.
  int TitleImageIndex;
  const char* TitleResource;
  bool BadgeVisible;
  // Written as 0xRRGGBB, like ArrowColor, and converted by FromRgb only when it differs from its
  // zero marker.
  uint32_t HeaderColor;
  TFeatureCardHeaderPosition HeaderPosition;
  uint32_t ArrowColor;
  // Title and Description are decoded as UTF-8 and handed to Translate as the source text, so
  // rewording one here also changes what is looked up for translation.
  const char* Title;
  // Lines separated by '\n'; a text of several lines shows as a list of bullets.
  const char* Description;
  // Only says whether there is a link. The address is the same for all linked cards,
  // DeverirOptions.ProductWebPage.
  bool Link;
  TCardShown Shown;
  // Read only when Shown is csFeature; the other rows carry AppFeatureDefault to fill the place.
  TCMAppFeature Feature;
};

// The badge colours shared by the cards of an area. TableBadge also serves the automation history
// card, while the bulk editor and BI workspace rows write their own colour in place.
constexpr uint32_t MainBadge = 0x42A5F5;
constexpr uint32_t TableBadge = 0x0083A5;
constexpr uint32_t QueryBadge = 0xA1887F;
constexpr uint32_t ModelDiagramBadge = 0xBB4D00;
constexpr uint32_t BIDashboardBadge = 0xB852F3;

// Rows are found by Type and the first match wins, so a type may appear once only. The order of
// rows has no effect on a tour; that comes from the lists below. A csNever row stays in its list
// and still yields a card, but one with Visible false.
const TCardRow CardRows[] = {
  {FeatureCardTypeDeverirMain_1_DataMasking, cpAnimated, "TOUR_GIF_MAIN_1_DATA_MASKING", 159, "", true, MainBadge,
   fchpTopLeft, 0xE3F3FF, "Introducing Data Masking",
   "Replace sensitive values with fictitious, realistic-looking alternatives to safeguard your production data during "
   "testing or analysis. Quickly open this tool via Tools > Data Masking in the menu bar.",
   true, csFeature, AppFeatureDataMasking},
  {FeatureCardTypeDeverirMain_2_ImportWizard, cpStill, "TOUR_IMAGE_MAIN_2_IMPORT", 610, "", true, MainBadge,
   fchpTopLeft, 0xA9D7FF, "All-New Import Wizard",
   "Import multiple file types into a single table through a streamlined, single-step process with immediate visual "
   "feedback.",
   true, csFeature, AppFeatureImport},
  {FeatureCardTypeDeverirMain_3_PersonalProfile, cpStill, "TOUR_IMAGE_MAIN_3_PERSONAL_PROFILE", 373, "", true,
   MainBadge, fchpBottomCenter, 0xFFFFFF, "Personal Profile Sync",
   "Ensure your private workspace follows you everywhere. Sync your table profiles, connection profiles, stars, and "
   "colors - accessible only to you.",
   true, csAlways, AppFeatureDefault},
  {FeatureCardTypeDeverirMain_4_InfoAndAIPane, cpAnimated, "TOUR_GIF_MAIN_4_ICONS", -1, "", true, MainBadge,
   fchpTopLeft, 0xA9D7FF, "Streamlined Panel Access",
   "Now relocated for your convenience - easily show, hide, or switch between the Info Pane and AI Chat from this "
   "quick-access spot.",
   false, csFeature, AppFeatureAI},
  {FeatureCardTypeDeverirMain_5_NavigateActiveTab, cpAnimated, "TOUR_GIF_MAIN_5_NAVIGATE", -1, "REVEAL_ACTIVE_TAB",
   true, MainBadge, fchpBottomCenter, 0xFFFFFF, "Locate Active Tab in Tree",
   "Instantly find and highlight your current working object in the navigation tree.", false, csAlways,
   AppFeatureDefault},
  {FeatureCardTypeDeverirMain_6_DiscoverMore, cpStill, "TOUR_IMAGE_MAIN_6_DISCOVER", -1, "", true, MainBadge,
   fchpTopLeft, ThemeArrow, "Discover More in Deverir 18",
   "Explore powerful updates across Table Viewer, Table Designer, Query, Model, and BI.", true, csAlways,
   AppFeatureDefault},
  {FeatureCardTypeTableView_1_FillWithAI, cpAnimated, "TOUR_GIF_TABLEEDITOR_1_FILL_AI", 519, "", false, NoBadge,
   fchpTopLeft, 0x44D6D6, "Fill with AI",
   "Enrich multiple rows at once by analyzing, localizing, or generating data based on your reference columns and "
   "custom prompts.",
   true, csFeature, AppFeatureAI},
  {FeatureCardTypeTableView_2_BatchEdit, cpAnimated, "TOUR_GIF_TABLEEDITOR_2_MULTIPLE_EDIT", -1, "", true, TableBadge,
   fchpTopLeft, 0x3FD1D3, "Enhanced Batch Editing",
   "Modify multiple records across your table without instant saving, allowing you to review and commit your changes "
   "in a single batch.",
   true, csAlways, AppFeatureDefault},
  {FeatureCardTypeTableView_3_History, cpStill, "TOUR_IMAGE_TABLEEDITOR_3_HISTORY", 607, "", true, TableBadge,
   fchpTopLeft, 0x3FD1D3, "Session History",
   "Track all SQL queries executed within the active table view, providing a clear activity log of your recent "
   "database commands.",
   true, csAlways, AppFeatureDefault},
  {FeatureCardTypeTableView_4_JSONView, cpStill, "TOUR_IMAGE_TABLEEDITOR_4_JSON", -1, "", true, TableBadge, fchpTopLeft,
   0x3FD1D3, "New JSON View",
   "Inspect and edit complex JSON structures with built-in syntax highlighting and validation.", false, csAlways,
   AppFeatureDefault},
  {FeatureCardTypeTableView_5_Zoom, cpAnimated, "TOUR_GIF_TABLEEDITOR_5_ZOOM", 767, "", true, TableBadge,
   fchpBottomCenter, ThemeArrow, "Zoom In and Out",
   "Now supports zooming in and out on grid data for enhanced readability.", false, csAlways, AppFeatureDefault},
  {FeatureCardTypeTableView_6_FormView, cpStill, "TOUR_IMAGE_TABLEEDITOR_6_FORMVIEW", -1, "BB_Form_View_Selected", true,
   TableBadge, fchpTopLeft, ThemeArrow, "Record Navigation in Form View",
   "Introduce a new side panel to quickly jump to specific records, bypassing the need to click through them "
   "sequentially.",
   true, csFeature, AppFeatureFormView},
  {FeatureCardTypeTableDesign_1_AskAI, cpAnimated, "TOUR_GIF_TABLEDESIGNER_1_ASK_AI", 519, "", true, TableBadge,
   fchpTopLeft, 0x44D6D6, "Ask AI",
   "Build database schemas from simple descriptions, automatically mapping columns and data types with options for "
   "custom instructions.",
   true, csFeature, AppFeatureAI},
  {FeatureCardTypeTableDesign_2_FillCommentWithAI, cpAnimated, "TOUR_GIF_TABLEDESIGNER_2_COMMENT", -1, "", true,
   TableBadge, fchpTopLeft, 0x3FD1D3, "Fill Comment with AI",
   "Generate clear table descriptions directly from field definitions.", true, csFeature, AppFeatureAI},
  {FeatureCardTypeTableDesign_3_SQLPreview, cpStill, "TOUR_IMAGE_TABLEDESIGNER_3_SQL_PREVIEW", -1, "", true, TableBadge,
   fchpTopLeft, 0x3FD1D3, "SQL Preview & Comparison",
   "Display a clear before-and-after DDL view of database modifications to verify structural changes before applying "
   "them.",
   false, csAlways, AppFeatureDefault},
  {FeatureCardTypeQuery_1_RefactorRename, cpAnimated, "TOUR_GIF_QUERY_1_REFACTORING_RENAME", -1, "", true, QueryBadge,
   fchpTopLeft, ThemeArrow, "Refactoring (Rename Symbol)",
   "Safely rename aliases or object identifiers uniformly throughout your entire query.", true, csFeature,
   AppFeatureSQLRefactor},
  {FeatureCardTypeQuery_2_RefactorAlias, cpAnimated, "TOUR_GIF_QUERY_2_REFACTORING_ALIAS", -1, "", true, QueryBadge,
   fchpTopLeft, ThemeArrow, "Refactor to Alias",
   "Instantly substitute table references with an alias, automatically updating every corresponding column, join, "
   "and filter.",
   true, csNever, AppFeatureDefault},
  {FeatureCardTypeQuery_3_ErrorDetection, cpAnimated, "TOUR_GIF_QUERY_3_ERROR_DETECTION", -1, "", true, QueryBadge,
   fchpTopLeft, ThemeArrow, "Real-time Error Detection",
   "Pinpoint syntax flaws, invalid schema objects, and ambiguous column references during query editing.", true,
   csAlways, AppFeatureDefault},
  {FeatureCardTypeQuery_4_HoverInfo, cpAnimated, "TOUR_GIF_QUERY_4_HOVER_INFO", -1, "", true, QueryBadge, fchpTopLeft,
   ThemeArrow, "Hover Info",
   "View schemas, data types, and comments on hover, giving you instant access to critical metadata without "
   "switching tabs.",
   true, csAlways, AppFeatureDefault},
  {FeatureCardTypeQuery_5_HighlightUsages, cpAnimated, "TOUR_GIF_QUERY_5_HIGHLIGHT_USAGES", -1, "", true, QueryBadge,
   fchpTopLeft, ThemeArrow, "Highlight Usages",
   "Click on any identifier or alias to instantly illuminate every instance of that symbol, making complex joins "
   "easy to trace.",
   true, csAlways, AppFeatureDefault},
  {FeatureCardTypeQuery_6_GoToDeclaration, cpAnimated, "TOUR_GIF_QUERY_6_DECLARATION", -1, "", true, QueryBadge,
   fchpTopLeft, ThemeArrow, "Go to Declaration",
   "Ctrl + Click on any identifier to jump directly to its designer or data editor, or locate it instantly in the "
   "navigation tree.",
   true, csAlways, AppFeatureDefault},
  {FeatureCardTypeQuery_7_ContextAwareCompletion, cpAnimated, "TOUR_GIF_QUERY_7_CONTEXT_AWARE", -1, "", true,
   QueryBadge, fchpTopLeft, ThemeArrow, "Context-Aware Completion",
   "Enhance code completion by automatically suggesting ON clauses using foreign keys or matching column names "
   "across FROM and JOIN tables.",
   true, csNever, AppFeatureDefault},
  {FeatureCardTypeAutomation_1_History, cpStill, "TOUR_IMAGE_AUTOMATION_1_HISTORY", -1, "", true, TableBadge,
   fchpTopLeft, 0x3FD1D3, "Track Batch Job History",
   "Monitor your automation health by logging execution summaries, precise runtimes, and success statuses directly "
   "inside your session\u2019s History tab.",
   false, csAlways, AppFeatureDefault},
  {FeatureCardTypeAutomation_2_DataMasking, cpNone, "", 159, "", true, NoBadge, fchpTopLeft, ThemeArrow,
   "Mask Data in Automation", "Apply data masking to your automated tasks.", false, csFeature, AppFeatureDataMasking},
  {FeatureCardTypeModelDiagram_1_NamingStandards, cpAnimated, "TOUR_GIF_MODEL_DIAGRAM_1_NAMING_STANDARD", 648, "", true,
   ModelDiagramBadge, fchpTopLeft, 0xFAA33B, "Apply Naming Standards in Hybrid Models",
   "Standardize database object names with custom casing, separators, and prefixes for an organized, searchable "
   "schema.",
   true, csFeature, AppFeatureModelNamingStandard},
  {FeatureCardTypeModelDiagram_2_Glossary, cpAnimated, "TOUR_GIF_MODEL_DIAGRAM_2_GLOSSARY", 596, "", true,
   ModelDiagramBadge, fchpTopLeft, 0xFAA33B, "Define Glossary for Hybrid Modeling",
   "Establish a unified dictionary of data elements to align technical definitions across teams.", true, csFeature,
   AppFeatureModelGlossary},
  {FeatureCardTypeModelDiagram_3_SwitchModelTypesView, cpStill, "TOUR_IMAGE_MODEL_DIAGRAM_3_SWITCH", -1, "", true,
   ModelDiagramBadge, fchpTopLeft, 0xFAA33B, "Switch Model Types View",
   "Switch between Logical and Physical views to manage business concepts and database implementations in "
   "parallel.",
   true, csFeature, AppFeatureModelHybridModel},
  {FeatureCardTypeModelDiagram_4_TableFieldActions, cpAnimated, "TOUR_GIF_MODEL_DIAGRAM_4_TABLE_ACTIONS", -1, "", true,
   ModelDiagramBadge, fchpTopLeft, 0xFFFFFF, "New Table Field Actions",
   "Drag fields out of a table to instantly create a new one, or drop them directly into an existing table.\n"
   "Hold Control or Command while dragging to duplicate fields instead of moving them.",
   true, csAlways, AppFeatureDefault},
  {FeatureCardTypeModelDiagram_5_CanvasGuidelines, cpAnimated, "TOUR_GIF_MODEL_DIAGRAM_5_GUIDELINES", -1, "", true,
   ModelDiagramBadge, fchpBottomRight, 0xFFFFFF, "Canvas Guidelines",
   "Position elements accurately by snapping any item on your canvas perfectly into place.", true, csAlways,
   AppFeatureDefault},
  {FeatureCardTypeModelDiagram_6_SQLToModel, cpStill, "TOUR_IMAGE_MODEL_DIAGRAM_6_SQLTOMODEL", -1, "", true,
   ModelDiagramBadge, fchpTopLeft, 0xFAA33B, "Import SQL to Model",
   "Reverse engineer SQL scripts or raw text commands into visual database models.", true, csFeature,
   AppFeatureModelImportSQLToModel},
  {FeatureCardTypeModelModel_1_BulkEditor, cpAnimated, "TOUR_GIF_MODEL_MODEL_BULK_EDITOR", 537, "", true, 0x007A55,
   fchpTopLeft, 0x59C594, "Bulk Editor",
   "Manage and edit fields across multiple tables simultaneously from a single hierarchical view, eliminating the "
   "need to open tables individually for rapid structural modifications.",
   true, csFeature, AppFeatureModelBulkEditor},
  {FeatureCardTypeModelNewModel_1_HybridModel, cpNone, "", 290, "", true, NoBadge, fchpTopLeft, ThemeArrow,
   "Support Hybrid Modeling", "Maintain logical entities and physical constraints together in a single workspace.",
   true, csFeature, AppFeatureModelHybridModel},
  {FeatureCardTypeBIDashboard_1_Tile, cpAnimated, "TOUR_GIF_BI_DASHBOARD_1_TILE", -1, "ADD_TILE_LAYER", true,
   BIDashboardBadge, fchpTopLeft, 0xFFFFFF, "Auto Tile Layout",
   "Snap dashboard elements into a structured framework using simple drag-and-drop actions that automatically align "
   "and resize charts for a professional layout.",
   true, csNever, AppFeatureDefault},
  {FeatureCardTypeBIDashboard_2_AutoRefresh, cpStill, "TOUR_IMAGE_BI_DASHBOARD_2_AUTO_REFRESH", -1, "REFRESH_GREY",
   true, BIDashboardBadge, fchpTopLeft, 0xFFFFFF, "Auto Refresh",
   "Automatically fetch the latest data at specific intervals to eliminate manual reloading and keep dashboards "
   "dynamically current.",
   true, csAlways, AppFeatureDefault},
  {FeatureCardTypeBIDashboard_3_MaximizeChart, cpAnimated, "TOUR_GIF_BI_DASHBOARD_3_MAXIMIZE", 575, "", true,
   BIDashboardBadge, fchpTopLeft, 0xFFFFFF, "Maximize Chart",
   "Expand any single chart to full-screen mode, temporarily hiding the rest of the dashboard for focused data "
   "analysis.",
   false, csAlways, AppFeatureDefault},
  {FeatureCardTypeBIDashboard_4_PageNavigation, cpStill, "TOUR_IMAGE_BI_DASHBOARD_4_PAGE", 367, "", true,
   BIDashboardBadge, fchpTopLeft, 0xFFFFFF, "Page Navigation",
   "Link components like labels, shapes and images to specific pages, allowing users to jump directly to a chosen "
   "page index or the first page via a single click.",
   true, csNever, AppFeatureDefault},
  {FeatureCardTypeBIDashboard_5_CanvasGuidelines, cpAnimated, "TOUR_GIF_BI_DASHBOARD_5_GUIDELINES", -1, "", true,
   BIDashboardBadge, fchpTopLeft, 0xFFFFFF, "Canvas Guidelines",
   "Position elements accurately by snapping any item on your canvas perfectly into place.", true, csNever,
   AppFeatureDefault},
  {FeatureCardTypeBIWorkspace_1_Parameters, cpStill, "TOUR_IMAGE_BI_WORKSPACE_PARAMETER", 669, "", true, 0x5D0EC0,
   fchpTopLeft, 0xBC5FF5, "Parameters",
   "Define global variables to dynamically control your data display, allowing you to visualize and interact with key "
   "values across your entire workspace.",
   true, csAlways, AppFeatureDefault},
};

// The cards of each tour type, in tour order; the tours of a whole area show those of its parts.
const QList<TFeatureCardType> MainCards = {1, 2, 3, 4, 5, 6};
// The numbers have to equal the FeatureCardType constants in the Type column of CardRows. A
// renumbered constant must be changed here as well, as the compiler cannot link the two.
const QList<TFeatureCardType> TableViewCards = {7, 8, 9, 10, 11, 12};
const QList<TFeatureCardType> TableDesignCards = {13, 14, 15};
// Numbers 17 and 22 are csNever rows, so at most five of these seven cards start out visible.
const QList<TFeatureCardType> QueryCards = {16, 17, 18, 19, 20, 21, 22};
const QList<TFeatureCardType> AutomationCards = {23, 24};
const QList<TFeatureCardType> ModelDiagramCards = {25, 26, 27, 28, 29, 30};
const QList<TFeatureCardType> ModelModelCards = {31};
const QList<TFeatureCardType> ModelNewModelCards = {32};
const QList<TFeatureCardType> BIDashboardCards = {33, 34, 35, 36, 37};
const QList<TFeatureCardType> BIWorkspaceCards = {38};

// A feature counts only if the core library both shows and supports it. The null test comes first
// because the library object may not exist yet; until then all csFeature cards are built hidden.
bool EngineFeatureAvailable(TCMAppFeature feature)
{
  return CCDeverir && CCDeverir->featureIsVisible(feature) && CCDeverir->featureIsSupported(feature);
}

// Builds the CR LF separated text that TFeatureCard::Description expects from the '\n' separated
// text of a row. The lines are translated one at a time, so the bullets and line breaks are not
// part of the text to translate.
QString CardDescription(const char* text)
{
  // split returns at least one element even for an empty text, so lines.first() below is valid.
  const QStringList lines = QString::fromUtf8(text).split(u'\n');
  if (lines.size() == 1)
    return Translate(lines.first());
  QStringList bullets;
  for (const QString& line : lines)
    bullets << QStringLiteral("\u2022 ") + Translate(line);
  return bullets.join(QStringLiteral("\r\n"));
}

} // namespace

// Gives card numbers only, including those of cards that will turn out hidden; the order of the
// result is the order in which CreateFeatureTour adds the cards.
QList<TFeatureCardType> ObtainFeatureCardTypes(TFeatureTourType ATourType)
{
  switch (ATourType) {
  case FeatureTourTypeDeverirMain:
    return MainCards;
  case FeatureTourTypeTableView:
    return TableViewCards;
  case FeatureTourTypeTableDesign:
    return TableDesignCards;
  case FeatureTourTypeQuery:
    return QueryCards;
  case FeatureTourTypeAutomation:
    return AutomationCards;
  case FeatureTourTypeModelAll:
    // Joined in this order the tour runs 32, then 25 to 30, then 31, so hybrid modelling comes
    // before the diagram cards.
    return ModelNewModelCards + ModelDiagramCards + ModelModelCards;
  case FeatureTourTypeModelDiagram:
    return ModelDiagramCards;
  case FeatureTourTypeModelModel:
    return ModelModelCards;
  case FeatureTourTypeModelNewModel:
    return ModelNewModelCards;
  case FeatureTourTypeBIAll:
    // The workspace card 38 comes first, followed by 33 to 37.
    return BIWorkspaceCards + BIDashboardCards;
  case FeatureTourTypeBIDashboard:
    return BIDashboardCards;
  case FeatureTourTypeBIWorkspace:
    return BIWorkspaceCards;
  // An unlisted type gives an empty list, which means a tour without cards and false from
  // HasVisibleFeatureCard.
  default:
    return {};
  }
}

// Builds a fresh card on every call and passes ownership to the caller. Translation, link and
// visibility are taken at this moment; a later change of language, options or core library does
// not reach a card already built.
std::unique_ptr<TFeatureCard> ObtainFeatureCard(TFeatureCardType ACardType)
{
  auto card = std::make_unique<TFeatureCard>();
  card->CardType = ACardType;
  const auto row = std::find_if(std::begin(CardRows), std::end(CardRows),
                                [ACardType](const TCardRow& candidate) { return candidate.Type == ACardType; });
  // For a type without a row the card has just its CardType set, and Visible keeps its default
  // true. Every number in the lists above therefore needs a row, or the tour gains a blank card.
  if (row == std::end(CardRows))
    return card;
  card->ResourceName = QString::fromLatin1(row->Picture);
  // The row's picture kind survives only as this flag.
  card->ResourceIsGIF = row->PictureKind == cpAnimated;
  card->TitleImageIndex = row->TitleImageIndex;
  card->TitleResourceName = QString::fromLatin1(row->TitleResource);
  card->HeaderVisible = row->BadgeVisible;
  // The marker must be tested before converting, because FromRgb(0) would give black instead of
  // leaving clNone in place.
  if (row->HeaderColor != NoBadge)
    card->HeaderColor = FromRgb(row->HeaderColor);
  card->HeaderPosition = row->HeaderPosition;
  if (row->ArrowColor != ThemeArrow)
    card->ArrowColor = FromRgb(row->ArrowColor);
  card->Title = Translate(QString::fromUtf8(row->Title));
  card->Description = CardDescription(row->Description);
  // An empty string stands for a card without "Learn More".
  card->LearnMoreLink = row->Link ? DeverirOptions.ProductWebPage : QString();
  // csNever matches neither part and gives false. "Session History" is csAlways and gives true
  // without asking the core library; "Data Masking" depends on AppFeatureDataMasking.
  card->Visible = row->Shown == csAlways || (row->Shown == csFeature && EngineFeatureAvailable(row->Feature));
  return card;
}

// Creates the tour with its cards but does not choose one or show anything; PrepareShow and Popup
// are left to the caller, who receives the raw pointer.
TFeatureTour* CreateFeatureTour(QWidget* AOwner, QWidget* APopupParent, TFeatureTourType ATourType)
{
  auto* tour = new TFeatureTour(AOwner);
  tour->SetPopupParent(APopupParent);
  tour->SetTourType(ATourType);
  // Hidden cards are added too, so that UpdateFeatureTourAICards can find them later with
  // GetFeatureCard and switch them on.
  for (TFeatureCardType type : ObtainFeatureCardTypes(ATourType))
    tour->AddCard(ObtainFeatureCard(type));
  return tour;
}

// Answers from the catalogue alone, without creating a tour or reading the stored progress.
// AIAssistantShow plays no part here either.
bool HasVisibleFeatureCard(TFeatureTourType ATourType)
{
  const QList<TFeatureCardType> types = ObtainFeatureCardTypes(ATourType);
  // Builds complete cards just to read Visible and drops them at once; any_of stops at the first
  // visible one and returns false for an empty list.
  return std::any_of(types.cbegin(), types.cend(),
                     [](TFeatureCardType type) { return ObtainFeatureCard(type)->Visible; });
}

// Sets Visible of the AI cards in an existing tour, in both directions. ObtainFeatureCard looks
// only at the core library, so this is where the user's AIAssistantShow option comes in. It
// changes the flag and nothing else: it neither picks another card nor lays the tour out again.
void UpdateFeatureTourAICards(TFeatureTour* ATour)
{
  // Also covers the hook in InstallFeatureTourServices, whose cast gives null for a form that is
  // not a feature tour.
  if (!ATour)
    return;
  const bool allowed = AIAssistantOptions.AIAssistantShow && EngineFeatureAvailable(AppFeatureAI);
  // Must list the same cards as the rows with AppFeatureAI in CardRows. A new AI card left out
  // here would follow the core library but not the AIAssistantShow option.
  QList<TFeatureCardType> aiCards;
  switch (ATour->TourType()) {
  case FeatureTourTypeDeverirMain:
    aiCards = {FeatureCardTypeDeverirMain_4_InfoAndAIPane};
    break;
  case FeatureTourTypeTableView:
    aiCards = {FeatureCardTypeTableView_1_FillWithAI};
    break;
  case FeatureTourTypeTableDesign:
    aiCards = {FeatureCardTypeTableDesign_1_AskAI, FeatureCardTypeTableDesign_2_FillCommentWithAI};
    break;
  default:
    break;
  }
  // GetFeatureCard may find nothing if the tour was filled differently, hence the test.
  for (TFeatureCardType type : aiCards)
    if (TFeatureCard* card = ATour->GetFeatureCard(type))
      card->Visible = allowed;
}

// Draws the still from HeaderColor and CardType alone, with all measures as fractions of the size,
// so the same card and size give the same picture and no image resource is loaded.
QImage FeatureCardPicture(const TFeatureCard& card, const QSize& size)
{
  // The pixels of a new QImage are uninitialised, so the gradient has to cover the whole rectangle
  // before anything else is drawn.
  QImage picture(size, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // Grey stands in when the card has no badge colour. 0x808080 has equal parts, so it reads the
  // same in either byte order.
  const QColor accent = ColorRefToQColor(card.HeaderColor == clNone ? 0x808080 : card.HeaderColor);
  QLinearGradient ground(0, 0, size.width(), size.height());
  ground.setColorAt(0, accent.lighter(185));
  ground.setColorAt(1, QColor(Qt::white));
  painter.fillRect(picture.rect(), ground);
  // A small dashboard: a window with a tile of bars and a tile of lines in the card's colour.
  const QRectF window(size.width() * 0.12, size.height() * 0.24, size.width() * 0.76, size.height() * 0.62);
  painter.setPen(QPen(accent.darker(130), 1.5));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(window, 6, 6);
  painter.setPen(Qt::NoPen);
  painter.setBrush(accent);
  const int bars = 5;
  // The five bars and their gaps, a step of 1.6 bar widths, take up 0.4 of the window: a bar is
  // 0.05 wide and a step 0.08. From 0.06 on, the last bar ends at 0.43, clear of the line that
  // starts at 0.55.
  const qreal barWidth = window.width() * 0.4 / (bars * 1.6);
  for (int i = 0; i < bars; ++i) {
    // As 3 and 5 share no factor, the remainders 0 to 4 occur once each, and CardType shifts them
    // so that neighbouring cards differ. Card 1 gives 1, 4, 2, 0, 3, hence heights of 0.37, 0.73,
    // 0.49, 0.25 and 0.61 of the window. The tallest bar stops 0.17 below the window's top.
    const qreal height = window.height() * (0.25 + 0.12 * ((i * 3 + card.CardType) % 5));
    painter.drawRect(QRectF(window.left() + window.width() * 0.06 + i * barWidth * 1.6,
                            window.bottom() - window.height() * 0.1 - height, barWidth, height));
  }
  // The bars were drawn without an outline, so a pen must be set again for the line.
  painter.setPen(QPen(accent.darker(120), 2.5));
  // Six points from 0.55 to 0.90 of the window's width. The remainder by 6 again takes each value
  // once, keeping the height between 0.70 and 0.30 from the top. For card 1 the line climbs from
  // 0.62 to 0.30 over five points and then drops to 0.70.
  QPolygonF line;
  for (int i = 0; i < 6; ++i)
    line << QPointF(window.left() + window.width() * (0.55 + i * 0.07),
                    window.top() + window.height() * (0.7 - 0.08 * ((i * 7 + card.CardType) % 6)));
  // A polyline is neither closed nor filled, so the accent brush still set from the bars has no
  // effect.
  painter.drawPolyline(line);
  return picture;
}

// Connects the hooks to the functions here, so that code knowing only TBaseForm can use tours.
// Running it again merely assigns the same functions.
void InstallFeatureTourServices()
{
  TFeatureTourServices& services = FeatureTourServices();
  services.HasVisibleFeatureCard = HasVisibleFeatureCard;
  services.AlreadyFinish = TFeatureTour::AlreadyFinish;
  // The lambda is needed for the types: it takes the owner as a TBaseForm and returns the new tour
  // as one.
  services.CreateFeatureTour = [](TBaseForm* owner, QWidget* popupParent, TFeatureTourType type) -> TBaseForm* {
    return CreateFeatureTour(owner, popupParent, type);
  };
  // qobject_cast checks the real class of the form, so a form that is not a TFeatureTour becomes
  // null and is ignored.
  services.UpdateFeatureTourAICards = [](TBaseForm* tour) {
    UpdateFeatureTourAICards(qobject_cast<TFeatureTour*>(tour));
  };
}
