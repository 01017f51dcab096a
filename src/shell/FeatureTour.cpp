/*
 * Leads the user through a series of cards in a popover and keeps track of how far they got.
 * FCardList owns the cards in tour order; PrepareShow gathers the visible ones in FCardVisibleList
 * and chooses where to start. The buttons change FCurrentCard, lay the popover out again through
 * ApplyBorderColor and call Popup. Progress lives in two places: a table shared by the tours of
 * this run holds the current card's type, and the registry holds the index of the furthest card
 * left or the mark of a finished tour. PrepareShow must follow a change of the cards or their
 * visibility and precede Popup.
 */
#include "shell/FeatureTour.h"

#include "core/CommandLineRoutines.h"
#include "core/DeverirOptions.h"
#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "icons/ImageControl.h"
#include "model/CONotificationCenter.h"
#include "platform/DeverirRegistry.h"
#include "shell/FeatureTourCatalogue.h"
#include "theme/RoundedPanel.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedControls.h"
#include "widgets/MDLabel.h"

#include <QDesktopServices>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include <algorithm>

DEVERIR_NOTIFICATION_TABLE(TFeatureTour, TNotificationTarget,
                           DEVERIR_NOTIFICATION_HANDLER(TFeatureTour, OnAIFeatureVisibleChanged))

namespace {

// Holds one DWORD per tour type, named by FeatureTourValueName: a card index, or
// TourFinishedProgress.
const QString FeatureTourRegistryKey = ProductKey + QStringLiteral("\\FeatureTour18");

// The card each tour type shows in this run; FeatureCardTypeUnknown once it was finished.
QHash<TFeatureTourType, TFeatureCardType>& FeatureTourCurrentCards()
{
  // One table for all tour objects of the process, so two windows with the same tour type stay on
  // the same card and close together.
  static QHash<TFeatureTourType, TFeatureCardType> cards;
  return cards;
}

// The lowest byte is red: 0xFB831B means red 0x1B, green 0x83 and blue 0xFB, a blue and not an
// orange.
constexpr TColor TourPrimaryColor = 0xFB831B;
constexpr TColor TourLinkColor = 0xCF7D17;
// Differs from -1, which ReadFeatureTourProgress returns when nothing is stored.
constexpr int TourFinishedProgress = -2;

// Takes 8 off each channel, so 0xFB831B becomes 0xF37B13. The stop at 0 keeps a dark channel from
// wrapping round to a bright one.
TColor Darker(TColor color)
{
  auto down = [](int channel) { return std::max(0, channel - 8); };
  return RGB(down(GetRValue(color)), down(GetGValue(color)), down(GetBValue(color)));
}

void SetTourPointSize(QWidget* label, int points, bool bold)
{
  QFont font = label->font();
  font.setPointSize(points);
  font.setBold(bold);
  label->setFont(font);
}

// The buttons' two looks: "Next" and "Got it" in the accent colour, "Previous" plain.
void StyleTourButton(TRoundedPanel* button, bool primary, int scaled1, int scaled3)
{
  // Set anew at every layout, so the plain button follows the theme in force at that moment.
  button->BackgroundColor = primary ? TourPrimaryColor : ThemeColor(TThemeColor::TourButton);
  button->BorderColor = primary ? TourPrimaryColor : 0x808080;
  button->BorderWidth = primary ? scaled1 : 1;
  button->MouseDownBackgroundColor = primary ? Darker(TourPrimaryColor) : ThemeColor(TThemeColor::TourButtonPressed);
  button->RoundedRadius = scaled3;
  SetTextColor(button, primary ? clWindow : ThemeColor(TThemeColor::Text));
  button->update();
}

} // namespace

TFeatureCard::TFeatureCard()
{
  ArrowSize = poas40;
  FallbackIfPopoverOutOfScreen = pofbStickToScreenEdge;
  FallbackIfTargetOutOfView = pofbShowFormCenter;
}

// ---- Badge

TFeatureCardHeader::TFeatureCardHeader(QWidget* parent) : QLabel(parent)
{
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignCenter);
}

// Leaves 8 scaled pixels at either side of the centred text and 1 above and below. It measures
// with the current font, so text and font have to be set before the call.
void TFeatureCardHeader::AdjustToText()
{
  const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
  resize(text.width() + ScaleValue(this, 16), text.height() + ScaleValue(this, 2));
}

void TFeatureCardHeader::paintEvent(QPaintEvent* event)
{
  // With clNone the badge has no pill and shows its text alone.
  if (BackgroundColor != clNone) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal diameter = height();
    QPainterPath pill;
    // A radius of half the height makes the ends round. The inset of half a pixel keeps the
    // outline, 1 pixel wide, inside the widget and on whole pixels.
    pill.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), diameter / 2, diameter / 2);
    painter.setPen(QPen(ColorRefToQColor(BackgroundColor), 1.0));
    painter.setBrush(ColorRefToQColor(BackgroundColor));
    painter.drawPath(pill);
  }
  // The text is painted last, on top of the pill.
  QLabel::paintEvent(event);
}

// ---- Tour

TFeatureTour::TFeatureTour(QWidget* owner) : TPopover(owner)
{
  // The controls get no layout object: ApplyBorderColor and its helpers place them by hand for the
  // card shown.
  plMain = new TPanel(this);
  laHeader = new TFeatureCardHeader(plMain);
  imgClose = new TImage(plMain);
  imgClose->setCursor(Qt::PointingHandCursor);
  // The close image's clicks are picked up in eventFilter.
  imgClose->installEventFilter(this);
  imgMain = new TImage(plMain);
  plSeparator = new TPanel(plMain);
  imgTitle = new TImage(plMain);
  laTitle = new TLabel(plMain);
  laTitle->setTextFormat(Qt::PlainText);
  laDescription = new TMDLabel(plMain);
  connect(laDescription, &TMDLabel::LinkClicked, this, [this] { laDescriptionLinkClicked(); });
  laPage = new TLabel(plMain);
  btPrevious = new TRoundedPanel(plMain);
  btNext = new TRoundedPanel(plMain);
  btFinish = new TRoundedPanel(plMain);
  btPrevious->SetCaption(Translate(QStringLiteral("Previous")));
  btNext->SetCaption(Translate(QStringLiteral("Next")));
  btFinish->SetCaption(Translate(QStringLiteral("Got it")));
  connect(btPrevious, &TRoundedPanel::Clicked, this, &TFeatureTour::btPreviousClick);
  connect(btNext, &TRoundedPanel::Clicked, this, &TFeatureTour::btNextClick);
  connect(btFinish, &TRoundedPanel::Clicked, this, &TFeatureTour::btFinishClick);
  if (CONotificationCenter)
    CONotificationCenter->addObserver(this, this, QStringLiteral("OnAIFeatureVisibleChanged"),
                                      QStringLiteral("AIFeatureVisibleChanged"), 0, nullptr);
}

// Takes the observer out before the object goes, so that the notification center keeps no pointer
// to it.
TFeatureTour::~TFeatureTour()
{
  if (CONotificationCenter)
    CONotificationCenter->removeAllObserver(this);
}

// Takes ownership and ignores null. The order of the calls is the order of the tour, and the
// position is what the registry stores, so a card inserted in the middle shifts the meaning of
// progress already saved.
void TFeatureTour::AddCard(std::unique_ptr<TFeatureCard> ACard)
{
  if (ACard)
    FCardList.push_back(std::move(ACard));
}

TFeatureCard* TFeatureTour::GetFeatureCard(TFeatureCardType ACardType) const
{
  for (const auto& card : FCardList)
    if (card->CardType == ACardType)
      return card.get();
  return nullptr;
}

// ---- Progress

namespace {

// These names are stored on the user's machine: a changed name makes the saved progress of that
// tour unreachable. An empty name, for any other type, makes reading return -1 and writing do
// nothing.
QString FeatureTourValueName(TFeatureTourType type)
{
  switch (type) {
  case FeatureTourTypeDeverirMain:
    return QStringLiteral("Main");
  case FeatureTourTypeTableView:
    return QStringLiteral("TableView");
  case FeatureTourTypeTableDesign:
    return QStringLiteral("TableDesign");
  case FeatureTourTypeQuery:
    return QStringLiteral("Query");
  case FeatureTourTypeAutomation:
    return QStringLiteral("Automation");
  case FeatureTourTypeModelDiagram:
    return QStringLiteral("ModelDiagram");
  case FeatureTourTypeModelModel:
    return QStringLiteral("ModelModel");
  case FeatureTourTypeModelNewModel:
    return QStringLiteral("ModelNewModel");
  case FeatureTourTypeBIDashboard:
    return QStringLiteral("BIDashboard");
  case FeatureTourTypeBIWorkspace:
    return QStringLiteral("BIWorkspace");
  default:
    return QString();
  }
}

} // namespace

int TFeatureTour::ReadFeatureTourProgress(TFeatureTourType ATourType)
{
  const QString name = FeatureTourValueName(ATourType);
  TDeverirRegistry registry;
  if (name.isEmpty() || !registry.KeyExists(QLatin1Char('\\') + FeatureTourRegistryKey) ||
      !registry.OpenKeyReadOnly(QLatin1Char('\\') + FeatureTourRegistryKey))
    return -1;
  // A missing value becomes -1 through the cast, the same answer as for a missing key.
  return int(registry.ReadDword(name).value_or(uint32_t(-1)));
}

void TFeatureTour::WriteFeatureTourProgress(TFeatureTourType ATourType, int AValue)
{
  const QString name = FeatureTourValueName(ATourType);
  TDeverirRegistry registry;
  // A negative value survives the unsigned storage: -2 is written as 0xFFFFFFFE and comes back as
  // -2 when read.
  if (!name.isEmpty() && registry.OpenKey(QLatin1Char('\\') + FeatureTourRegistryKey, true))
    registry.WriteDword(name, uint32_t(AValue));
}

bool TFeatureTour::AlreadyFinish(TFeatureTourType ATourType)
{
  const int progress = ReadFeatureTourProgress(ATourType);
  // With five card types a stored index of 4 or more counts as finished, as does the mark. The
  // size is cast before 1 is taken off, so a tour without card types compares with -1 and is
  // finished even with nothing stored.
  return progress == TourFinishedProgress || progress >= int(ObtainFeatureCardTypes(ATourType).size()) - 1;
}

// Forgets the current cards and the closed marks of this run; the registry is left as it is.
void TFeatureTour::ResetSharedProgress() { FeatureTourCurrentCards().clear(); }

void TFeatureTour::RememberCurrentCard(TFeatureCard* card)
{
  if (card)
    FeatureTourCurrentCards().insert(FTourType, card->CardType);
}

// The table holds a card type and not a pointer, because each tour object owns its own cards. The
// result is null when the type has no entry yet or this tour has no such card.
TFeatureCard* TFeatureTour::SharedCurrentCard() const
{
  const auto found = FeatureTourCurrentCards().constFind(FTourType);
  return found == FeatureTourCurrentCards().cend() ? nullptr : GetFeatureCard(*found);
}

bool TFeatureTour::IsTourClosed() const
{
  const auto found = FeatureTourCurrentCards().constFind(FTourType);
  return found != FeatureTourCurrentCards().cend() && *found == FeatureCardTypeUnknown;
}

// The mark stands until a card is remembered for the type again, as PrepareShow does, or the table
// is reset.
void TFeatureTour::MarkTourClosed() { FeatureTourCurrentCards().insert(FTourType, FeatureCardTypeUnknown); }

TFeatureCard* TFeatureTour::StoredProgressCard() const
{
  const int index = ReadFeatureTourProgress(FTourType);
  // The index counts hidden cards too, as RecordProgress wrote it. Both -1 and -2 give null, and
  // so does an index beyond a list that has become shorter.
  return index >= 0 && index < int(FCardList.size()) ? FCardList[index].get() : nullptr;
}

void TFeatureTour::RecordProgress(TFeatureCard* card)
{
  const auto found = std::find_if(FCardList.cbegin(), FCardList.cend(), [&](const auto& c) { return c.get() == card; });
  if (!card || found == FCardList.cend())
    return;
  const int index = int(found - FCardList.cbegin());
  const int stored = ReadFeatureTourProgress(FTourType);
  // Progress moves forward only: leaving card 1 with 3 stored writes nothing. The finished mark
  // needs its own test, since -2 is less than any index and would be overwritten.
  if (stored < index && stored != TourFinishedProgress)
    WriteFeatureTourProgress(FTourType, index);
}

// ---- Moving through the cards

TFeatureCard* TFeatureTour::NextVisibleCard(TFeatureCard* card) const
{
  if (!card)
    return nullptr;
  if (const qsizetype at = FCardVisibleList.indexOf(card); at >= 0)
    return at + 1 < FCardVisibleList.size() ? FCardVisibleList[at + 1] : nullptr;
  // A hidden card has no place in the visible list, so its place in the full list decides. With
  // cards A, B, C and B hidden, the card after B is C.
  bool after = false;
  for (const auto& candidate : FCardList) {
    if (after && FCardVisibleList.contains(candidate.get()))
      return candidate.get();
    after = after || candidate.get() == card;
  }
  return nullptr;
}

TFeatureCard* TFeatureTour::PreviousVisibleCard(TFeatureCard* card) const
{
  if (!card)
    return nullptr;
  if (const qsizetype at = FCardVisibleList.indexOf(card); at >= 0)
    return at > 0 ? FCardVisibleList[at - 1] : nullptr;
  // The same search from the back: with B hidden, the card before B is A.
  bool before = false;
  for (auto it = FCardList.crbegin(); it != FCardList.crend(); ++it) {
    if (before && FCardVisibleList.contains(it->get()))
      return it->get();
    before = before || it->get() == card;
  }
  return nullptr;
}

void TFeatureTour::PrepareShow(bool ASkipRegistryCheck, bool ARestart)
{
  FCardVisibleList.clear();
  for (const auto& card : FCardList)
    if (card->Visible)
      FCardVisibleList.append(card.get());
  // With nothing to show, the current card, the shared table and the base class are left
  // untouched.
  if (FCardVisibleList.isEmpty())
    return;
  if (TFeatureCard* shared = SharedCurrentCard())
    FCurrentCard = shared;
  // The registry overrules the shared card. It names the card last left with Next, so the tour
  // resumes at the one after it: 1 stored and four visible cards start the tour at index 2.
  if (!ASkipRegistryCheck) {
    FCurrentCard = nullptr;
    if (TFeatureCard* stored = StoredProgressCard())
      FCurrentCard = NextVisibleCard(stored);
  }
  // The chosen card may have been hidden meanwhile; if no visible card follows it, the result is
  // null and the next step starts from the first.
  if (FCurrentCard && !FCurrentCard->Visible)
    FCurrentCard = NextVisibleCard(FCurrentCard);
  if (ARestart || !FCurrentCard)
    FCurrentCard = FCardVisibleList.first();
  // Also replaces a closed mark, without which Popup would close the popover at once.
  RememberCurrentCard(FCurrentCard);
  TPopover::PrepareShow();
}

void TFeatureTour::Popup()
{
  // Another tour object of the same type may have finished the tour since this one was prepared.
  if (IsTourClosed()) {
    close();
    return;
  }
  // Follows the card another tour object of this type has moved to, and lays out again since size
  // and content belong to the card.
  if (TFeatureCard* shared = SharedCurrentCard(); shared && shared != FCurrentCard) {
    FCurrentCard = shared;
    ApplyBorderColor();
  }
  TPopover::Popup();
}

void TFeatureTour::btNextClick()
{
  TFeatureCard* next = NextVisibleCard(FCurrentCard);
  if (!next)
    return;
  // Records the card being left, not the one that comes next, so a card still on show is offered
  // again in a later run.
  RecordProgress(FCurrentCard);
  FCurrentCard = next;
  // Must come before Popup, which would otherwise find the old card in the shared table and go
  // back to it.
  RememberCurrentCard(next);
  ApplyBorderColor();
  Popup();
}

// Writes nothing to the registry: going back does not reduce the progress.
void TFeatureTour::btPreviousClick()
{
  TFeatureCard* previous = PreviousVisibleCard(FCurrentCard);
  if (!previous)
    return;
  FCurrentCard = previous;
  RememberCurrentCard(previous);
  ApplyBorderColor();
  Popup();
}

// Serves "Got it" and the close image alike, so closing a tour early also counts as finishing it.
// The registry keeps that for later runs, the shared table for the other tour objects of this one.
void TFeatureTour::FinishTour()
{
  WriteFeatureTourProgress(FTourType, TourFinishedProgress);
  MarkTourClosed();
  close();
}

void TFeatureTour::btFinishClick() { FinishTour(); }

void TFeatureTour::imgCloseClick() { FinishTour(); }

bool TFeatureTour::TryGoNextCard(bool ACanFinish)
{
  // LayoutButtons has decided which button the card shows, and that visibility is asked here.
  // isVisibleTo gives the answer even while the popover itself is not on screen.
  if (btNext->isVisibleTo(plMain)) {
    btNextClick();
    return true;
  }
  if (ACanFinish && btFinish->isVisibleTo(plMain)) {
    btFinishClick();
    return true;
  }
  return false;
}

bool TFeatureTour::TryGoPreviousCard()
{
  if (!btPrevious->isVisibleTo(plMain))
    return false;
  btPreviousClick();
  return true;
}

void TFeatureTour::GoNextCard(bool ACanFinish) { TryGoNextCard(ACanFinish); }

void TFeatureTour::GoPreviousCard() { TryGoPreviousCard(); }

void TFeatureTour::laDescriptionLinkClicked()
{
  // Only web addresses leave the program.
  if (FCurrentCard && IsShellOpenableUri(FCurrentCard->LearnMoreLink))
    QDesktopServices::openUrl(QUrl(FCurrentCard->LearnMoreLink));
}

void TFeatureTour::OnAIFeatureVisibleChanged(void*, const QString&, TDeverirHandle, void*, void*)
{
  if (!DeverirThreadCenter)
    return;
  // The queued work may run after the popover was destroyed, so the ID is copied now and checked
  // before the object is touched.
  const uint32_t formID = FormID();
  DeverirThreadCenter->Queue([this, formID] {
    if (!IsFormIDAlive(formID))
      return;
    UpdateFeatureTourAICards(this);
    // The visible list has to be rebuilt after the cards changed. The arguments skip the registry
    // and do not restart, so the user stays on the current card, or moves to the next visible one
    // if it was hidden.
    PrepareShow(true, false);
    if (!Closed())
      Popup();
  });
}

bool TFeatureTour::eventFilter(QObject* watched, QEvent* event)
{
  // The release of the left button counts as the click; other buttons and events go on to the base
  // class.
  if (watched == imgClose && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    imgCloseClick();
    return true;
  }
  return TPopover::eventFilter(watched, event);
}

// ---- Layout

void TFeatureTour::SetupArrow(TPopoverPosition position)
{
  TPopover::SetupArrow(position);
  if (!FCurrentCard)
    return;
  // At this position the arrow meets the top edge, where the picture lies, so it takes the card's
  // colour for it. Otherwise it takes the panel's background.
  const bool touchesPicture = position == popoBottom && FCurrentCard->ArrowColor != clNone;
  Arrow()->BackgroundColor =
    touchesPicture ? FCurrentCard->ArrowColor : QColorToColorRef(plMain->palette().color(QPalette::Window));
  Arrow()->SetupControls();
}

void TFeatureTour::LayoutPicture(int& width)
{
  const bool hasPicture = !FCurrentCard->ResourceName.isEmpty();
  imgMain->setVisible(hasPicture);
  if (hasPicture) {
    imgMain->SetPicture(FeatureCardPicture(*FCurrentCard, QSize(GetScaledValue(400), GetScaledValue(200))));
    imgMain->setGeometry(QRect(QPoint(0, 0), imgMain->Picture().size()));
    // The width of the picture sets the width of the whole popover; without a picture it is 400
    // scaled pixels.
    width = imgMain->width();
  } else {
    imgMain->ClearPicture();
    width = GetScaledValue(400);
  }

  laHeader->setVisible(hasPicture && FCurrentCard->HeaderVisible);
  // isVisibleTo and not isVisible, which would be false while the popover is not shown yet.
  if (laHeader->isVisibleTo(plMain)) {
    laHeader->BackgroundColor = FCurrentCard->HeaderColor;
    laHeader->setText(Translate(QStringLiteral("What's New in Deverir Dravent 3")));
    SetTextColor(laHeader, FCurrentCard->HeaderFontColor);
    SetTourPointSize(laHeader, 10, false);
    laHeader->AdjustToText();
    // The top of a badge at the lower edge: at a scale of 1, a picture 200 high and a badge 20
    // high give 200 - 20 - 8 = 172.
    const int bottomTop = imgMain->height() - laHeader->height() - GetScaledValue(8);
    switch (FCurrentCard->HeaderPosition) {
    case fchpTopLeft:
      laHeader->move(GetScaledValue(8), GetScaledValue(8));
      break;
    case fchpBottomCenter:
      laHeader->move((imgMain->width() - laHeader->width()) / 2, bottomTop);
      break;
    case fchpBottomRight:
      laHeader->move(imgMain->width() - laHeader->width() - GetScaledValue(8), bottomTop);
      break;
    }
    laHeader->raise();
  }

  SetPanelColor(plSeparator, FCurrentCard->BorderColor);
  plSeparator->setGeometry(0, imgMain->height(), imgMain->width(), 1);
  plSeparator->setVisible(hasPicture);
}

int TFeatureTour::LayoutTitle(int separatorBottom)
{
  const int margin = GetScaledValue(24);
  // Without a picture the separator is hidden and its position is ignored, so the title starts one
  // margin below the top.
  const int top = plSeparator->isVisibleTo(plMain) ? separatorBottom + margin : margin;
  const bool hasIcon = LoadIcon(imgTitle, FCurrentCard->TitleImageIndex, FCurrentCard->TitleResourceName);
  imgTitle->move(margin, top);
  laTitle->setText(FCurrentCard->Title);
  SetTourPointSize(laTitle, 10, true);
  laTitle->adjustSize();
  laTitle->move(hasIcon ? imgTitle->geometry().right() + 1 + GetScaledValue(8) : margin, top - GetScaledValue(2));
  // QRect's bottom() is the last row inside the rectangle, so 1 is added to get the first free row
  // below the title.
  return laTitle->geometry().bottom() + 1;
}

void TFeatureTour::LayoutButtons(int width, int top)
{
  const int margin = GetScaledValue(24);
  const qsizetype position = FCardVisibleList.indexOf(FCurrentCard);
  const bool last = position == FCardVisibleList.size() - 1;
  const bool first = position == 0;
  for (auto [button, primary] : {std::pair{btPrevious, false}, std::pair{btNext, true}, std::pair{btFinish, true}}) {
    StyleTourButton(button, primary, GetScaledValue(1), GetScaledValue(3));
    // Switched off before resize, so that the buttons keep one common size whatever their
    // captions.
    button->FitWidth = false;
    button->FitHeight = false;
    button->resize(GetScaledValue(75), GetScaledValue(25));
  }
  btNext->move(width - btNext->width() - margin, top);
  btNext->setVisible(!last);
  // "Next" and "Got it" share one place, and the last visible card decides which of them shows.
  btFinish->move(btNext->pos());
  btFinish->setVisible(last);
  // At a scale of 1 and a width of 400, "Next" starts at 400 - 75 - 24 = 301 and "Previous" at 301
  // - 75 - 8 = 218. It is placed even when hidden, because ApplyBorderColor takes the popover's
  // height from it.
  btPrevious->move(btNext->x() - btPrevious->width() - GetScaledValue(8), top);
  btPrevious->setVisible(!first && FCardVisibleList.size() > 1);
}

// Does the full layout of the current card and not just the border, so it has to run whenever
// FCurrentCard changes. It works from top to bottom, each part starting from the lower edge of the
// one above, which fixes the order of the steps.
void TFeatureTour::ApplyBorderColor()
{
  TPopover::ApplyBorderColor();
  if (!FCurrentCard)
    return;
  const int margin = GetScaledValue(24);
  SetPanelColor(plMain, FCurrentCard->BackgroundColor);

  int width = 0;
  LayoutPicture(width);
  const int titleBottom = LayoutTitle(plSeparator->geometry().bottom() + 1);

  QString description = FCurrentCard->Description;
  description.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
  // The anchor carries no address; a click on it arrives in laDescriptionLinkClicked, which takes
  // the address from the card.
  if (!FCurrentCard->LearnMoreLink.isEmpty())
    description +=
      QStringLiteral(" <a>") + Translate(QStringLiteral("Learn More")) + QStringLiteral("...") + QStringLiteral("</a>");
  laDescription->SetAutoSizeHeight(true);
  laDescription->SetAutoSizeWidth(false);
  laDescription->SetColor(FCurrentCard->BackgroundColor);
  laDescription->SetFontColor(ThemeColor(TThemeColor::Text));
  laDescription->SetLinkFontNormal(laDescription->font(), TourLinkColor);
  laDescription->SetLinkFontHover(laDescription->font(), TourLinkColor);
  laDescription->WordWrap = true;
  // The width is fixed before the caption is set, since the wrapped text's height depends on it
  // and the page number below is placed by that height.
  laDescription->setGeometry(margin, titleBottom + GetScaledValue(12), width - 2 * margin, laDescription->height());
  laDescription->SetCaption(description);

  // Counts visible cards, so with one of five hidden the third visible one reads "3 of 4".
  laPage->setText(
    QStringLiteral("%1 of %2").arg(FCardVisibleList.indexOf(FCurrentCard) + 1).arg(FCardVisibleList.size()));
  SetTextColor(laPage, clGray);
  laPage->adjustSize();
  laPage->move(margin, laDescription->geometry().bottom() + 1 + GetScaledValue(20));
  // A single card needs no number, but the label is still placed, because the buttons take their
  // top from it.
  laPage->setVisible(FCardVisibleList.size() > 1);
  LayoutButtons(width, laPage->y());

  LoadCloseGlyph(imgClose);
  imgClose->move(width - imgClose->width() - GetScaledValue(8), GetScaledValue(8));
  // Raised after the picture and the badge, which would otherwise cover it and take its clicks.
  imgClose->raise();

  const QMargins padding = contentsMargins();
  resize(width + padding.left() + padding.right(),
         btPrevious->geometry().bottom() + 1 + margin + padding.top() + padding.bottom());
  // Comes after resize, because contentsRect() follows the new size.
  plMain->setGeometry(contentsRect());
}
