#include "shell/FeatureTourCatalogue.h"

#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "model/AIAssistantOptions.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr TColor FromRgb(uint32_t rgb) { return RGB(int(rgb >> 16), int(rgb >> 8) & 0xFF, int(rgb & 0xFF)); }

// The address of the product's web page: none is known, so no card shows "Learn More".
const QString ProductWebPage;

enum TCardShown { csAlways, csNever };

struct TCardRow {
  TFeatureCardType Type;
  const char* Picture;
  int TitleImageIndex;
  const char* TitleResource;
  uint32_t HeaderColor;
  uint32_t ArrowColor; // 0: the theme's
  const char* Title;
  const char* Description;
  bool Link;
  TCardShown Shown;
};

constexpr uint32_t BIDashboardBadge = 0xB852F3;

const TCardRow CardRows[] = {
  {FeatureCardTypeBIDashboard_1_Tile, "TOUR_GIF_BI_DASHBOARD_1_TILE", -1, "ADD_TILE_LAYER", BIDashboardBadge, 0xFFFFFF,
   "Auto Tile Layout",
   "Snap dashboard elements into a structured framework using simple drag-and-drop actions that automatically align "
   "and resize charts for a professional layout.",
   true, csNever},
  {FeatureCardTypeBIDashboard_2_AutoRefresh, "TOUR_IMAGE_BI_DASHBOARD_2_AUTO_REFRESH", -1, "REFRESH_GREY",
   BIDashboardBadge, 0xFFFFFF, "Auto Refresh",
   "Automatically fetch the latest data at specific intervals to eliminate manual reloading and keep dashboards "
   "dynamically current.",
   true, csAlways},
  {FeatureCardTypeBIDashboard_3_MaximizeChart, "TOUR_GIF_BI_DASHBOARD_3_MAXIMIZE", 575, "", BIDashboardBadge, 0xFFFFFF,
   "Maximize Chart",
   "Expand any single chart to full-screen mode, temporarily hiding the rest of the dashboard for focused data "
   "analysis.",
   false, csAlways},
  {FeatureCardTypeBIDashboard_4_PageNavigation, "TOUR_IMAGE_BI_DASHBOARD_4_PAGE", 367, "", BIDashboardBadge, 0xFFFFFF,
   "Page Navigation",
   "Link components like labels, shapes and images to specific pages, allowing users to jump directly to a chosen "
   "page index or the first page via a single click.",
   true, csNever},
  {FeatureCardTypeBIDashboard_5_CanvasGuidelines, "TOUR_GIF_BI_DASHBOARD_5_GUIDELINES", -1, "", BIDashboardBadge,
   0xFFFFFF, "Canvas Guidelines",
   "Position elements accurately by snapping any item on your canvas perfectly into place.", true, csNever},
  {FeatureCardTypeBIWorkspace_1_Parameters, "TOUR_IMAGE_BI_WORKSPACE_PARAMETER", 669, "", 0x5D0EC0, 0xBC5FF5,
   "Parameters",
   "Define global variables to dynamically control your data display, allowing you to visualize and interact with key "
   "values across your entire workspace.",
   true, csAlways},
};

bool EngineFeatureAvailable(TCMAppFeature feature)
{
  return CCDeverir && CCDeverir->featureIsVisible(feature) && CCDeverir->featureIsSupported(feature);
}

} // namespace

QList<TFeatureCardType> ObtainFeatureCardTypes(TFeatureTourType ATourType)
{
  const QList<TFeatureCardType> dashboard = {33, 34, 35, 36, 37};
  switch (ATourType) {
  case FeatureTourTypeBIAll:
    return QList<TFeatureCardType>{FeatureCardTypeBIWorkspace_1_Parameters} + dashboard;
  case FeatureTourTypeBIDashboard:
    return dashboard;
  case FeatureTourTypeBIWorkspace:
    return {FeatureCardTypeBIWorkspace_1_Parameters};
  default:
    return {};
  }
}

std::unique_ptr<TFeatureCard> ObtainFeatureCard(TFeatureCardType ACardType)
{
  auto card = std::make_unique<TFeatureCard>();
  card->CardType = ACardType;
  for (const TCardRow& row : CardRows) {
    if (row.Type != ACardType)
      continue;
    card->ResourceName = QString::fromLatin1(row.Picture);
    // Animated pictures are shown as stills.
    card->ResourceIsGIF = false;
    card->TitleImageIndex = row.TitleImageIndex;
    card->TitleResourceName = QString::fromLatin1(row.TitleResource);
    card->HeaderColor = FromRgb(row.HeaderColor);
    if (row.ArrowColor != 0)
      card->ArrowColor = FromRgb(row.ArrowColor);
    card->Title = Translate(QString::fromUtf8(row.Title));
    card->Description = Translate(QString::fromUtf8(row.Description));
    card->LearnMoreLink = row.Link ? ProductWebPage : QString();
    card->Visible = row.Shown == csAlways;
  }
  return card;
}

TFeatureTour* CreateFeatureTour(QWidget* AOwner, QWidget* APopupParent, TFeatureTourType ATourType)
{
  auto* tour = new TFeatureTour(AOwner);
  tour->SetPopupParent(APopupParent);
  tour->SetTourType(ATourType);
  for (TFeatureCardType type : ObtainFeatureCardTypes(ATourType))
    tour->AddCard(ObtainFeatureCard(type));
  return tour;
}

bool HasVisibleFeatureCard(TFeatureTourType ATourType)
{
  const QList<TFeatureCardType> types = ObtainFeatureCardTypes(ATourType);
  return std::any_of(types.cbegin(), types.cend(),
                     [](TFeatureCardType type) { return ObtainFeatureCard(type)->Visible; });
}

void UpdateFeatureTourAICards(TFeatureTour* ATour)
{
  if (!ATour)
    return;
  const bool allowed = AIAssistantOptions.AIAssistantShow && EngineFeatureAvailable(AppFeatureAI);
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
  for (TFeatureCardType type : aiCards)
    if (TFeatureCard* card = ATour->GetFeatureCard(type))
      card->Visible = allowed;
}

QImage FeatureCardPicture(const TFeatureCard& card, const QSize& size)
{
  QImage picture(size, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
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
  const qreal barWidth = window.width() * 0.4 / (bars * 1.6);
  for (int i = 0; i < bars; ++i) {
    const qreal height = window.height() * (0.25 + 0.12 * ((i * 3 + card.CardType) % 5));
    painter.drawRect(QRectF(window.left() + window.width() * 0.06 + i * barWidth * 1.6,
                            window.bottom() - window.height() * 0.1 - height, barWidth, height));
  }
  painter.setPen(QPen(accent.darker(120), 2.5));
  QPolygonF line;
  for (int i = 0; i < 6; ++i)
    line << QPointF(window.left() + window.width() * (0.55 + i * 0.07),
                    window.top() + window.height() * (0.7 - 0.08 * ((i * 7 + card.CardType) % 6)));
  painter.drawPolyline(line);
  return picture;
}

void InstallFeatureTourServices()
{
  TFeatureTourServices& services = FeatureTourServices();
  services.HasVisibleFeatureCard = HasVisibleFeatureCard;
  services.AlreadyFinish = TFeatureTour::AlreadyFinish;
  services.CreateFeatureTour = [](TBaseForm* owner, QWidget* popupParent, TFeatureTourType type) -> TBaseForm* {
    return CreateFeatureTour(owner, popupParent, type);
  };
  services.UpdateFeatureTourAICards = [](TBaseForm* tour) {
    UpdateFeatureTourAICards(qobject_cast<TFeatureTour*>(tour));
  };
}
