/*
 * Shows one of several pages under a centred row of tab buttons, with an optional title panel and
 * section header between them. FPages and FTabs run in parallel, and FActivePageIndex points into
 * both. Page switches go through Activate, which sets visibility and check marks, then refreshes
 * headers and tab pictures. The title panel shows either the standard title, subtitle, share link
 * and message or a pane supplied by the host, whose height it then follows. Picture names and the
 * message's icon index are stored, so that a theme change can draw them again.
 */
#include "widgets/InfoPageControlFrame.h"

#include "theme/CopyToClipboardButton.h"
#include "core/DeverirTheme.h"
#include "core/FormRoutines.h"
#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "icons/ImageCollections.h"
#include "icons/ResourceImages.h"
#include "theme/ElidedLabel.h"
#include "theme/ThemePalette.h"
#include "theme/ThemeStyle.h"
#include "widgets/InfoPage.h"

#include "ThemeImages.h"

#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Title pictures come from the charts library, the program's own ones from the program; each is
// drawn at its own size in logical pixels with the device pixels of the widget's screen, so that
// it stays sharp on a dense screen.
QImage NamedImage(const QString& name, qreal ratio)
{
  // A name found in both places gives the charts library's picture.
  QImage image = ThemeImages::ResourceImage(ThemeImages::TImageModule::ResCharts, name, ratio);
  if (image.isNull())
    image = ThemeImages::ResourceImage(ThemeImages::TImageModule::Program, name, ratio);
  return image;
}

QPixmap ProgramImage(const QString& name, const QWidget* shownOn)
{
  // An empty name gives a null pixmap, which clears the label it is set on.
  if (name.isEmpty())
    return {};
  const qreal ratio = shownOn->devicePixelRatioF();
  return PixmapAtRatio(NamedImage(name, ratio), ratio);
}

// A tab's picture in the variant of the theme the tab is drawn in, light glyphs on the dark
// theme's faces, at one and two device pixels per logical pixel and at the screen's own, so that
// it stays sharp wherever the window shows.
QIcon TabIcon(const QString& name, const QWidget* tab)
{
  QIcon icon;
  if (name.isEmpty())
    return icon;
  const QString variant = DarkResourceName(name, DrawsDark(tab));
  for (const qreal ratio : {1.0, 2.0, tab->devicePixelRatioF()})
    icon.addPixmap(PixmapAtRatio(NamedImage(variant, ratio), ratio));
  return icon;
}

void SetBoldFont(QWidget* widget)
{
  QFont font = widget->font();
  font.setBold(true);
  widget->setFont(font);
}

// Limits the height of the message box, not its text.
constexpr int MessageLines = 4;
// The width of the message icon's place, with and without an icon.
constexpr int IconPlaceWidth = 32;
constexpr int NoIconPlaceWidth = 13;

} // namespace

TInfoPageControlFrame::TInfoPageControlFrame(QWidget* parent)
    : QFrame(parent), PanelTop(new QWidget(this)), PanelTitle(new QWidget(this)), TitleImage(new QLabel(PanelTitle)),
      TitleImageOverlap(new QLabel(TitleImage)), edTitle(new QLineEdit(PanelTitle)), laSubtitle(new QLabel(PanelTitle)),
      laShare(new QLabel(PanelTitle)), FMessagePanel(new QWidget(PanelTitle)),
      FMessageImagePanel(new QWidget(FMessagePanel)), FMessageImage(new QLabel(FMessageImagePanel)),
      FMessageMemo(new QPlainTextEdit(FMessagePanel)), FTitleCopyButton(new TCopyToClipboardButton(PanelTitle)),
      FMessageCopyButton(new TCopyToClipboardButton(FMessagePanel)),
      PanelSectionHeader(new QWidget(this)), SectionHeaderLabel(new QLabel(PanelSectionHeader)),
      FPageHost(new QWidget(this))
{
  auto* layout = NewColumnLayout(this);
  auto* tabs = new QHBoxLayout(PanelTop);
  tabs->setContentsMargins(0, 4, 0, 4);
  // Stretches at both ends keep the tabs centred; addPage inserts between them.
  tabs->addStretch(1);
  tabs->addStretch(1);
  layout->addWidget(PanelTop);

  auto* title = new QGridLayout(PanelTitle);
  title->setContentsMargins(8, 8, 8, 0);
  TitleImage->setFixedSize(64, 64);
  TitleImage->setScaledContents(true);
  // A child of TitleImage with the same size, so it covers the title picture exactly.
  TitleImageOverlap->setFixedSize(64, 64);
  TitleImageOverlap->setScaledContents(true);
  // Spans three rows, beside the title, the subtitle and the share link.
  title->addWidget(TitleImage, 0, 0, 3, 1, Qt::AlignTop);
  edTitle->setObjectName(u"edTitle"_s);
  edTitle->setReadOnly(true);
  edTitle->setFrame(false);
  edTitle->installEventFilter(this);
  title->addWidget(edTitle, 0, 1);
  laSubtitle->setTextFormat(Qt::PlainText);
  title->addWidget(laSubtitle, 1, 1);
  laShare->setTextFormat(Qt::RichText);
  // The label is rich text, so the translated word is escaped before it goes into the link. The
  // target is just a marker: activating the link calls OnShare.
  laShare->setText(u"<a href=\"share\">"_s + Translate(u"Share"_s).toHtmlEscaped() + u"</a>"_s);
  laShare->setCursor(Qt::PointingHandCursor);
  laShare->hide();
  connect(laShare, &QLabel::linkActivated, this, [this] {
    if (OnShare)
      OnShare();
  });
  title->addWidget(laShare, 2, 1);
  // The message: its icon's place on the left, the text beside it.
  auto* message = new QHBoxLayout(FMessagePanel);
  message->setContentsMargins(0, 0, 0, 0);
  message->setSpacing(3);
  FMessageImagePanel->setFixedWidth(NoIconPlaceWidth);
  // The icon takes x 16 to 32, so it just fits the 32 wide place; in the 13 wide one it would lie
  // wholly outside.
  FMessageImage->setGeometry(16, 0, 16, 16);
  message->addWidget(FMessageImagePanel);
  FMessageMemo->setReadOnly(true);
  FMessageMemo->setFrameShape(QFrame::NoFrame);
  message->addWidget(FMessageMemo, 1);
  FMessagePanel->hide();
  title->addWidget(FMessagePanel, 3, 0, 1, 2);
  // The copy buttons show while the mouse is over their text.
  FTitleCopyButton->SetRefControl(edTitle, [this] { return FTitle; });
  FTitleCopyButton->hide();
  // The message is copied from its box, which holds the full text. The title box may hold a
  // shortened title, so its button copies FTitle instead.
  FMessageCopyButton->SetRefControl(FMessageMemo, [this] { return FMessageMemo->toPlainText(); });
  FMessageCopyButton->hide();
  FMessageMemo->installEventFilter(this);
  title->setColumnStretch(1, 1);
  PanelTitle->hide();
  // Watched so that a host's title pane can follow the panel's width.
  PanelTitle->installEventFilter(this);
  layout->addWidget(PanelTitle);

  auto* header = new QHBoxLayout(PanelSectionHeader);
  header->setContentsMargins(8, 3, 8, 3);
  SectionHeaderLabel->setTextFormat(Qt::PlainText);
  header->addWidget(SectionHeaderLabel);
  PanelSectionHeader->hide();
  layout->addWidget(PanelSectionHeader);

  (new QVBoxLayout(FPageHost))->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FPageHost, 1);
  BindColors();
}

// The pane and its texts take their colours from the theme's roles; the style gives them the
// colours of each theme it switches to.
void TInfoPageControlFrame::BindColors()
{
  BindThemeColor(this, QPalette::Window, TThemeColor::DesignerPane);
  SetBoldFont(edTitle);
  BindThemeColor(edTitle, QPalette::Base, TThemeColor::DesignerPane);
  BindThemeColor(edTitle, QPalette::Text, TThemeColor::InfoTitleText);
  BindThemeColor(laSubtitle, QPalette::WindowText, TThemeColor::InfoSubtitleText);
  BindThemeColor(laShare, QPalette::Link, TThemeColor::HoverLink);
  SetBoldFont(SectionHeaderLabel);
  BindThemeColor(SectionHeaderLabel, QPalette::WindowText, TThemeColor::InfoTitleText);
}

// Page and tab are appended together, so FPages[i] and FTabs[i] belong to each other; code that
// adds or removes one must do the same with the other. The first page added becomes active without
// raising OnPageChanged.
TInfoPage* TInfoPageControlFrame::addPage(QWidget* control, const QString& tabHint,
                                          const QString& defaultTabImageResouceName,
                                          const QString& selectedTabImageResouceName, bool showTitle,
                                          bool showSectionHeader)
{
  auto* page = new TInfoPage(FPageHost, control, tabHint, showTitle, showSectionHeader);
  page->DefaultTabImageResouceName = defaultTabImageResouceName;
  page->SelectedTabImageResouceName = selectedTabImageResouceName;
  FPageHost->layout()->addWidget(page);
  page->show();
  auto* tab = new QToolButton(PanelTop);
  tab->setAutoRaise(true);
  tab->setCheckable(true);
  tab->setToolTip(tabHint);
  tab->setFixedSize(25, 25);
  tab->setIconSize(QSize(25, 25));
  // The tab's place in the list changes as pages before it are removed.
  connect(tab, &QToolButton::clicked, this, [this, tab] { setActivePage(int(FTabs.indexOf(tab))); });
  // Position 0 is the left stretch, so the new tab goes after the existing ones: with two pages it
  // lands at 3, pushing the right stretch on. The page must not be in FPages yet, or the count
  // would be one too high.
  static_cast<QHBoxLayout*>(PanelTop->layout())->insertWidget(1 + int(FPages.size()), tab);
  FPages.append(page);
  FTabs.append(tab);
  ReloadTabImages();
  UpdateTabRow();
  if (FActivePageIndex < 0)
    Activate(0, false);
  return page;
}

// A page that is not in this frame is ignored.
void TInfoPageControlFrame::setActivePage(TInfoPage* page)
{
  const qsizetype index = FPages.indexOf(page);
  if (index >= 0)
    setActivePage(int(index));
}

void TInfoPageControlFrame::setActivePage(int index)
{
  // isHidden() tells whether the tab itself was hidden; isVisible() would also be false while the
  // whole row or window is not shown.
  if (index < 0 || index >= FPages.size() || FTabs[index]->isHidden())
    return;
  // Runs for the page already active as well: the click has just unchecked its checkable tab, and
  // Activate checks it again. OnPageChanged is raised then too.
  Activate(index, true);
}

void TInfoPageControlFrame::removePage(TInfoPage* page)
{
  const qsizetype index = FPages.indexOf(page);
  if (index >= 0)
    removePage(int(index));
}

// Takes the page out of the lists and the layout but does not delete it: it stays a hidden child
// of the page host, along with its control. OnPageChanged is not raised.
void TInfoPageControlFrame::removePage(int index)
{
  if (index < 0 || index >= FPages.size())
    return;
  TInfoPage* page = FPages.takeAt(index);
  page->hide();
  FPageHost->layout()->removeWidget(page);
  QToolButton* tab = FTabs.takeAt(index);
  PanelTop->layout()->removeWidget(tab);
  // Deleted later, because the removal may run from this tab's own click.
  tab->deleteLater();
  // Keeps the same page active when an earlier one goes: active 2 becomes 1 after page 0 is
  // removed. Removing the active page falls back to the first, or to -1 when none is left.
  if (index < FActivePageIndex)
    --FActivePageIndex;
  else if (index == FActivePageIndex)
    FActivePageIndex = FPages.isEmpty() ? -1 : 0;
  UpdateTabRow();
  if (FActivePageIndex >= 0)
    Activate(FActivePageIndex, false);
  else
    RefreshHeaders();
}

void TInfoPageControlFrame::SetHideTabForSinglePage(bool hide)
{
  FHideTabForSinglePage = hide;
  UpdateTabRow();
}

// Counts the pages in the list, including those whose tab SetPageHidden has hidden. With no pages
// the row is hidden.
void TInfoPageControlFrame::UpdateTabRow()
{
  PanelTop->setVisible(FPages.size() > 1 || (FPages.size() == 1 && !FHideTabForSinglePage));
}

// The index must be valid; callers check it. Painting is held back until pages, tabs and headers
// agree, so no half-switched state shows.
void TInfoPageControlFrame::Activate(int index, bool raiseEvent)
{
  setUpdatesEnabled(false);
  FActivePageIndex = index;
  for (qsizetype i = 0; i < FPages.size(); ++i) {
    FPages[i]->setVisible(i == index);
    FTabs[i]->setChecked(i == index);
  }
  RefreshHeaders();
  // Comes after the check marks are set, since a tab's picture is chosen by isChecked().
  ReloadTabImages();
  setUpdatesEnabled(true);
  // Raised last, so the handler finds the new page fully active.
  if (raiseEvent && OnPageChanged)
    OnPageChanged(FPages[index]);
}

// Without an active page the header text is empty and both panels are hidden. ForceHideHeader
// overrides the page's own two settings.
void TInfoPageControlFrame::RefreshHeaders()
{
  TInfoPage* page = ActivePage();
  SectionHeaderLabel->setText(page ? page->Caption() : QString());
  PanelTitle->setVisible(page && page->ShowTitle() && !page->ForceHideHeader);
  PanelSectionHeader->setVisible(page && page->ShowSectionHeader() && !page->ForceHideHeader);
}

void TInfoPageControlFrame::ReloadTabImages()
{
  for (qsizetype i = 0; i < FPages.size(); ++i)
    FTabs[i]->setIcon(TabIcon(FTabs[i]->isChecked() ? FPages[i]->SelectedTabImageResouceName
                                                    : FPages[i]->DefaultTabImageResouceName,
                              FTabs[i]));
}

void TInfoPageControlFrame::changeEvent(QEvent* event)
{
  QFrame::changeEvent(event);
  // The tab pictures depend on the theme the tab is drawn in, so a new style needs new ones.
  if (event->type() == QEvent::StyleChange)
    ReloadTabImages();
}

// Hides the tab and keeps the page in the lists, so indexes do not shift.
void TInfoPageControlFrame::SetPageHidden(TInfoPage* page, bool hidden)
{
  const qsizetype index = FPages.indexOf(page);
  if (index < 0)
    return;
  FTabs[index]->setVisible(!hidden);
  ReloadTabImages();
  // Switches without raising the event, because it is raised once below.
  if (hidden && index == FActivePageIndex)
    Activate(0, false);
  if (OnPageChanged)
    OnPageChanged(FPages.first());
}

bool TInfoPageControlFrame::IsPageHidden(TInfoPage* page) const
{
  const qsizetype index = FPages.indexOf(page);
  // A page that is not in this frame counts as hidden.
  return index < 0 || FTabs[index]->isHidden();
}

void TInfoPageControlFrame::SetPageHeaderHidden(TInfoPage* page, bool hidden)
{
  if (!FPages.contains(page))
    return;
  // Kept on the page, so for an inactive one it takes effect when that page is activated.
  page->ForceHideHeader = hidden;
  if (page == ActivePage())
    RefreshHeaders();
}

void TInfoPageControlFrame::UpdateTabInfo(TInfoPage* page, const QString& tabHint,
                                          const QString& defaultTabImageResouceName,
                                          const QString& selectedTabImageResouceName)
{
  const qsizetype index = FPages.indexOf(page);
  if (index < 0)
    return;
  page->SetCaption(tabHint);
  page->DefaultTabImageResouceName = defaultTabImageResouceName;
  page->SelectedTabImageResouceName = selectedTabImageResouceName;
  FTabs[index]->setToolTip(tabHint);
  ReloadTabImages();
  // The caption is also the section header's text, which shows the active page's.
  if (page == ActivePage())
    RefreshHeaders();
}

// Swaps the standard title parts for the host's pane, or back. Share link and message return only
// if there is a share handler and a message text.
void TInfoPageControlFrame::setCustomizeTitle(bool customize, QWidget* newTitlePane)
{
  for (QWidget* standard : std::initializer_list<QWidget*>{TitleImage, edTitle, laSubtitle})
    standard->setVisible(!customize);
  laShare->setVisible(!customize && bool(OnShare));
  FMessagePanel->setVisible(!customize && !FMessageMemo->toPlainText().isEmpty());
  // A replaced pane is detached completely. The filter goes first, so that hiding the pane does
  // not reach FollowCustomizedTitle, and without a parent it is no longer deleted with the panel.
  if (FCustomizedTitle && FCustomizedTitle != newTitlePane) {
    FCustomizedTitle->removeEventFilter(this);
    FCustomizedTitle->hide();
    FCustomizedTitle->setParent(nullptr);
  }
  FCustomizedTitle = newTitlePane;
  if (!FCustomizedTitle) {
    // Lifts the fixed height set by FollowCustomizedTitle, so the panel sizes to its own layout
    // again.
    PanelTitle->setMinimumHeight(0);
    PanelTitle->setMaximumHeight(QWIDGETSIZE_MAX);
    return;
  }
  FCustomizedTitle->setParent(PanelTitle);
  FCustomizedTitle->setGeometry(0, 0, PanelTitle->width(), FCustomizedTitle->height());
  FCustomizedTitle->installEventFilter(this);
  // Needed because setParent hides a widget.
  FCustomizedTitle->show();
  // Called directly as well, since the pane gets no show event while the panel itself is not
  // visible.
  FollowCustomizedTitle();
}

// The host's pane alone sets the title panel's height: none while it is hidden.
void TInfoPageControlFrame::FollowCustomizedTitle()
{
  // isHidden() looks at the pane's own state, so a pane inside a panel that is not shown still
  // gives its height.
  PanelTitle->setFixedHeight(FCustomizedTitle->isHidden() ? 0 : FCustomizedTitle->height());
}

void TInfoPageControlFrame::setTitlePanelDetails(const QString& title, const QString& subtitle,
                                                 const QString& titleResourceName, const QString& overlapResourceName,
                                                 const QString& msg, int msgImgIndex)
{
  // While a host's pane is in place the call has no effect, and the details are not kept for
  // later.
  if (FCustomizedTitle)
    return;
  FTitleResourceName = titleResourceName;
  FOverlapResourceName = overlapResourceName;
  ShowTitlePictures();
  FMessageImageIndex = msgImgIndex;
  ShowMessagePicture();
  // Goes by the index alone: the wide place is kept even when the icon collection has no such
  // picture.
  FMessageImagePanel->setFixedWidth(msgImgIndex >= 0 ? IconPlaceWidth : NoIconPlaceWidth);
  FMessageMemo->setPlainText(msg);
  FMessagePanel->setVisible(!msg.isEmpty());
  // The text must be set before its lines are counted. Six lines count as 4, so with a line
  // spacing of 15 the box is 4 * 15 + 8 = 68 high.
  const int lines = std::min(FMessageMemo->document()->lineCount(), MessageLines);
  FMessageMemo->setFixedHeight(msg.isEmpty() ? 0 : lines * FMessageMemo->fontMetrics().lineSpacing() + 8);
  // The link's visibility is settled here and in setCustomizeTitle, so a handler set afterwards
  // does not show it by itself.
  laShare->setVisible(bool(OnShare));
  // FTitle keeps the full title; the box gets a version shortened to its width.
  FTitle = title;
  ShowElidedFromStart(edTitle, FTitle);
  laSubtitle->setText(subtitle);
}

void TInfoPageControlFrame::ShowTitlePictures()
{
  // The dark variant of the title picture draws in a light colour that stands out on the dark pane.
  const bool darkPicture = IsDarkTheme() && !FTitleResourceName.isEmpty();
  TitleImage->setPixmap(ProgramImage(DarkResourceName(FTitleResourceName, darkPicture), TitleImage));
  // The overlay has no dark variant: its name is used as it is in both themes.
  TitleImageOverlap->setPixmap(ProgramImage(FOverlapResourceName, TitleImageOverlap));
}

void TInfoPageControlFrame::ShowMessagePicture()
{
  // Without a collection, or with an index outside it, the label gets an empty pixmap, which
  // removes the previous icon.
  const bool shown = ImageCollection16x16 && FMessageImageIndex >= 0 &&
                     FMessageImageIndex < ImageCollection16x16->Count();
  FMessageImage->setPixmap(shown ? ImageCollection16x16->Icon(FMessageImageIndex, IsDarkTheme())
                                     .pixmap(QSize(16, 16), FMessageImage->devicePixelRatioF())
                                 : QPixmap());
}

// The argument is unused, as the helpers look up the theme themselves. Colours need nothing here,
// since BindColors tied them to theme roles.
void TInfoPageControlFrame::applyTheme(bool)
{
  ShowTitlePictures();
  ShowMessagePicture();
  ReloadTabImages();
}

TInfoPage* TInfoPageControlFrame::ActivePage() const
{
  return FActivePageIndex >= 0 && FActivePageIndex < FPages.size() ? FPages[FActivePageIndex] : nullptr;
}

QPixmap TInfoPageControlFrame::TitlePicture() const { return TitleImage->pixmap(); }

QPixmap TInfoPageControlFrame::TitleOverlayPicture() const { return TitleImageOverlap->pixmap(); }

QString TInfoPageControlFrame::TitleText() const { return FTitle; }

// Watches without consuming: each event goes on to the base class. The panel takes its height from
// the host's pane and the pane its width from the panel. As each resize leaves the other dimension
// alone, the two settle instead of resizing each other endlessly.
bool TInfoPageControlFrame::eventFilter(QObject* watched, QEvent* event)
{
  // The title is shortened again for the box's new width.
  if (watched == edTitle && event->type() == QEvent::Resize)
    ShowElidedFromStart(edTitle, FTitle);
  if (watched == edTitle || watched == FMessageMemo)
    FollowCopyButton(watched, event);
  const QEvent::Type type = event->type();
  if (FCustomizedTitle && watched == FCustomizedTitle &&
      (type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize))
    FollowCustomizedTitle();
  // The host's pane is as wide as the panel.
  if (FCustomizedTitle && watched == PanelTitle && type == QEvent::Resize)
    FCustomizedTitle->resize(PanelTitle->width(), FCustomizedTitle->height());
  return QFrame::eventFilter(watched, event);
}

// A text's copy button shows over its end while the mouse is over the text, also while it moves
// onto the button; the title's selection goes when the mouse leaves it.
void TInfoPageControlFrame::FollowCopyButton(QObject* watched, QEvent* event)
{
  auto* control = static_cast<QWidget*>(watched);
  TCopyToClipboardButton* button = watched == edTitle ? FTitleCopyButton : FMessageCopyButton;
  if (event->type() == QEvent::Enter) {
    // Placed before it is shown, so it does not appear at its old position first.
    button->UpdatePosition();
    if (watched == edTitle)
      button->move(button->pos() - QPoint(0, 1));
    button->show();
    button->raise();
  } else if (event->type() == QEvent::Leave) {
    // Moving onto the button also sends the text a leave event. The pointer is then still inside
    // the text's rectangle, so the button stays; hiding it would make it impossible to click.
    if (!control->rect().contains(control->mapFromGlobal(QCursor::pos())))
      button->hide();
    if (watched == edTitle)
      edTitle->deselect();
  }
}

QString TInfoPageControlFrame::SubtitleText() const { return laSubtitle->text(); }

QString TInfoPageControlFrame::MessageText() const { return FMessageMemo->toPlainText(); }

QPixmap TInfoPageControlFrame::MessagePicture() const { return FMessageImage->pixmap(); }

int TInfoPageControlFrame::MessageImageWidth() const { return FMessageImagePanel->width(); }

int TInfoPageControlFrame::TitlePanelHeight() const { return PanelTitle->height(); }

QToolButton* TInfoPageControlFrame::TitleCopyButton() const { return FTitleCopyButton; }

QToolButton* TInfoPageControlFrame::MessageCopyButton() const { return FMessageCopyButton; }

// Answers whether the link itself is hidden, so the result holds even while the window is not on
// screen.
bool TInfoPageControlFrame::IsShareShown() const { return !laShare->isHidden(); }

bool TInfoPageControlFrame::IsTitlePanelShown() const { return !PanelTitle->isHidden(); }

QString TInfoPageControlFrame::SectionHeaderText() const { return SectionHeaderLabel->text(); }

// Null for a page that is not in this frame.
QToolButton* TInfoPageControlFrame::TabOf(TInfoPage* page) const
{
  const qsizetype index = FPages.indexOf(page);
  return index < 0 ? nullptr : FTabs[index];
}
