/*
 * Builds a message strip out of child widgets and lays them out again when their content, their
 * visibility or the bar's width changes. The style picks the colours and the status image, and a
 * timer steps the image while the style is loading. Mouse events of the message and the link
 * arrive through an event filter, which shows the copy button and opens the link. The buffered
 * variant stores property changes while its timer runs and applies them once the time is up and
 * the caller has allowed it. The functions at the end build bars with a dismiss cross and a reload
 * button.
 */
#include "theme/NotificationBar.h"

#include "theme/CopyToClipboardButton.h"
#include "icons/ImageRoutines.h"
#include "theme/NotificationBarLinks.h"
#include "theme/ThemePalette.h"
#include "theme/ThemedButton.h"
#include "theme/ThemedControls.h"

#include "ThemeImages.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Colours are 0x00BBGGRR, so this one is red 3A, green AD, blue DA: a light blue.
constexpr TColor clLinkText = 0x00DAAD3A;

// What a style decides: the bar and title colours for both themes and the index of the status
// image. SetStyle uses all of it, ApplyTheme the colours alone.
struct TStyleColors {
  TColor barDark;
  TColor barLight;
  int image;
  TColor titleDark;
  TColor titleLight;
};

TStyleColors StyleColors(TNotificationBarStyle style)
{
  switch (style) {
  // Titles stand out from their bar by 4.5:1 at least, as text must.
  case nbsError:
    return {0x00504B66, 0x00E5E0FF, TNotificationBar::iiError, 0x00BEB3FF, 0x002A00C4};
  case nbsInfo:
    return {clDarkInfoBar, clLightInfoBar, TNotificationBar::iiInformation, 0x00FFDCB8, 0x00C85F0A};
  case nbsLoading:
    return {clDarkInfoBar, clLightInfoBar, TNotificationBar::iiLoadingFirst, 0x00FFDCB8, 0x00C85F0A};
  case nbsReady:
    return {0x00486048, 0x00D8FAD7, TNotificationBar::iiReady, 0x00B8F5B4, 0x001D6B17};
  case nbsWarning:
    return {clDarkWarningBar, clLightWarningBar, TNotificationBar::iiWarning, clDarkText, clWindowText};
  case nbsUnknown:
    // Leaves the switch for the return below, which also answers a value outside the enumeration.
    break;
  }
  return {clDarkWarningBar, clLightWarningBar, TNotificationBar::iiUnknown, clDarkText, clWindowText};
}

TColor ThemeTextColor() { return ThemeColor(TThemeColor::Text); }

// One frame of the loading indicator: a ring of twelve dots, brightest at the frame's angle.
QPixmap LoadingFrame(int frame, int size, qreal ratio)
{
  QPixmap pixmap = ClearPixmap(QSize(size, size), ratio);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(size / 2.0, size / 2.0);
  const qreal dot = size / 8.0;
  for (int i = 0; i < 12; ++i) {
    // The twenty frames are spread over twelve dots by integer division, so some neighbouring
    // frames look alike: frames 0 and 1 both give 0, frame 2 gives 1. At frame 5 the lead is 5 *
    // 12 / 20 = 3, so dot 3 has age 0, dot 2 age 1 and dot 4 age 11. Adding 12 keeps the left side
    // of the remainder from going negative.
    const int age = (frame * 12 / TNotificationBar::LoadingFrames - i + 12) % 12;
    QColor colour = ColorRefToQColor(0x00F9791C);
    // Age 0 is opaque; age 11 still keeps about 0.22, so no dot vanishes.
    colour.setAlphaF(1.0 - age / 12.0 * 0.85);
    // Each dot turns from the same unrotated state; without the save and restore the angles would
    // add up.
    painter.save();
    painter.rotate(i * 30.0);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    // The radius is also the distance from the edge, so a dot just touches the border of the
    // picture: at size 16 the radius is 2 and the centre lies 6 above the middle.
    painter.drawEllipse(QPointF(0, -size / 2.0 + dot), dot, dot);
    painter.restore();
  }
  return pixmap;
}

} // namespace

QPixmap TNotificationBar::CollectionImage(int imageIndex, const QWidget* widget)
{
  return CollectionImage(imageIndex, ScaleValue(widget, 16), widget ? widget->devicePixelRatioF() : 1.0);
}

// Tries the sources in turn: a drawn frame for the loading indexes, the theme drawing, the
// desktop's icon theme and last the standard icon of the application style. An index that is
// neither a loading frame nor in the table gives a null pixmap.
QPixmap TNotificationBar::CollectionImage(int imageIndex, int size, qreal ratio)
{
  // The images of the collection that the bar uses, as names of the desktop's icon theme.
  static const QHash<int, QString> icons{
    {iiError, u"dialog-error"_s},          {iiInformation, u"dialog-information"_s}, {iiReady, u"emblem-ok-symbolic"_s},
    {iiUnknown, u"dialog-question"_s},     {iiWarning, u"dialog-warning"_s},         {iiSearchClose, u"window-close"_s},
    {iiSearchCloseDark, u"window-close"_s}};
  if (imageIndex >= iiLoadingFirst && imageIndex < iiLoadingFirst + LoadingFrames)
    return LoadingFrame(imageIndex - iiLoadingFirst, size, ratio);
  const QString name = icons.value(imageIndex);
  if (name.isEmpty())
    return {};
  // The theme's drawing rendered at the screen's device pixels, so that it stays sharp where a
  // logical pixel takes two.
  if (QImage drawn = ThemeImages::ThemeIcon(name, size, IsDarkTheme(), ratio); !drawn.isNull()) {
    drawn.setDevicePixelRatio(ratio);
    return QPixmap::fromImage(drawn);
  }
  QIcon icon = QIcon::fromTheme(name);
  // Both close indexes, having no case of their own, end at the title bar's close icon.
  if (icon.isNull())
    icon = QApplication::style()->standardIcon(imageIndex == iiError         ? QStyle::SP_MessageBoxCritical
                                               : imageIndex == iiInformation ? QStyle::SP_MessageBoxInformation
                                               : imageIndex == iiWarning     ? QStyle::SP_MessageBoxWarning
                                               : imageIndex == iiUnknown     ? QStyle::SP_MessageBoxQuestion
                                               : imageIndex == iiReady       ? QStyle::SP_DialogApplyButton
                                                                             : QStyle::SP_TitleBarCloseButton);
  return icon.pixmap(QSize(size, size), ratio);
}

TNotificationBar::TNotificationBar(QWidget* parent)
    : TOverlayPanel(parent), FMessageColor(ThemeTextColor()), FTitleColor(ThemeTextColor())
{
  SetBarColor(ThemeColor(TThemeColor::WarningBar));
  SetAlpha(255);
  // An interval of 0 fires as soon as the event loop gets to it, so a bar that should stay
  // readable needs SetAutoHideInterval before auto-hide is enabled.
  FAutoHideTimer.setInterval(0);
  connect(&FAutoHideTimer, &QTimer::timeout, this, &TNotificationBar::AutoHideTimerTimer);
  FDefaultImage = new QLabel(this);
  FDefaultImageTimer.setInterval(LoadingInterval);
  connect(&FDefaultImageTimer, &QTimer::timeout, this, &TNotificationBar::LoadingStep);
  FDefaultTitleLabel = new TLabel(this);
  SetTextColor(FDefaultTitleLabel, FTitleColor);
  FDefaultMessageLabel = new TLabel(this);
  SetTextColor(FDefaultMessageLabel, FMessageColor);
  // Plain text shows markup characters in a message as they are instead of reading them as rich
  // text.
  FDefaultMessageLabel->setTextFormat(Qt::PlainText);
  FDefaultMessageLabel->installEventFilter(this);
  FURLLinkLabel = new TLabel(this);
  FURLLinkLabel->setTextFormat(Qt::PlainText);
  SetTextColor(FURLLinkLabel, clLinkText);
  FURLLinkLabel->installEventFilter(this);
  FDefaultCopyButton = new TCopyToClipboardButton(this);
  FDefaultCopyButton->SetRefControl(FDefaultMessageLabel);
  FDefaultCopyButton->hide();
  FDefaultDismissButton = new TSpeedButton(this);
  FDefaultDismissButton->setAutoRaise(true);
  FDefaultDismissButton->setToolTip(u"Dismiss"_s);
  FDefaultDismissButton->hide();
  // OnDismiss is looked up at the click, not now, so it may be set or replaced after construction.
  // The bar does not hide itself here; that is up to the handler.
  connect(FDefaultDismissButton, &QToolButton::clicked, this, [this] {
    if (OnDismiss)
      OnDismiss();
  });
  // While the base constructor runs, virtual calls do not reach this class's event(), so a parent
  // passed in here has to be handled by an explicit call.
  if (parent)
    ParentChanged();
}

TNotificationBar::~TNotificationBar() = default;

int TNotificationBar::S(int value) const { return ScaleValue(this, value); }

QLabel* TNotificationBar::MessageLabel() const { return FDefaultMessageLabel; }

QLabel* TNotificationBar::TitleLabel() const { return FDefaultTitleLabel; }

QLabel* TNotificationBar::URLLabel() const { return FURLLinkLabel; }

QToolButton* TNotificationBar::DismissButton() const { return FDefaultDismissButton; }

// The colour is kept beside the panel's own because BarColor() returns it and the copy button
// takes it as its normal colour.
void TNotificationBar::SetBarColor(TColor color)
{
  FBarColor = color;
  SetColor(ColorRefToQColor(color));
}

bool TNotificationBar::event(QEvent* event)
{
  if (event->type() == QEvent::ParentChange)
    ParentChanged();
  return TOverlayPanel::event(event);
}

// Loads the first pictures once the bar has a parent. Index 0 means that none has been loaded, so
// a status image chosen earlier by SetStyle stays, and moving the bar to another parent loads
// nothing again.
void TNotificationBar::ParentChanged()
{
  if (!parentWidget())
    return;
  if (FStatusImageIndex == 0)
    LoadStatusImage(iiWarning);
  if (FDismissImageIndex == 0) {
    FDismissImageIndex = IsDarkTheme() ? iiSearchCloseDark : iiSearchClose;
    FDefaultDismissButton->setIcon(CollectionImage(FDismissImageIndex, this));
  }
}

void TNotificationBar::LoadStatusImage(int imageIndex)
{
  FStatusImageIndex = imageIndex;
  const QPixmap image = CollectionImage(imageIndex, this);
  FDefaultImage->setPixmap(image);
  FDefaultImage->resize(S(16), S(16));
}

// ---- Images and buttons ----------------------------------------------------------------------

int TNotificationBar::AddImage(const QPixmap& image)
{
  // The label is a child of the bar, which owns it. It is shown before UpdateLayout because the
  // layout passes over hidden images. The size is in logical pixels: a pixmap 32 pixels wide at
  // ratio 2 takes 16.
  auto* label = new QLabel(this);
  label->setPixmap(image);
  label->resize(image.isNull() ? QSize(0, 0) : image.deviceIndependentSize().toSize());
  label->show();
  FImageList.append(label);
  UpdateLayout();
  return int(FImageList.size()) - 1;
}

int TNotificationBar::AddImage(int imageIndex) { return AddImage(CollectionImage(imageIndex, this)); }

void TNotificationBar::SetImage(int index, const QPixmap& image)
{
  if (index < 0 || index >= FImageList.size())
    return;
  FImageList[index]->setPixmap(image);
  FImageList[index]->resize(image.isNull() ? QSize(0, 0) : image.deviceIndependentSize().toSize());
  UpdateLayout();
}

void TNotificationBar::SetImage(int index, int imageIndex) { SetImage(index, CollectionImage(imageIndex, this)); }

void TNotificationBar::SetImageVisible(int index, bool visible)
{
  if (index < 0 || index >= FImageList.size())
    return;
  FImageList[index]->setVisible(visible);
  UpdateLayout();
}

void TNotificationBar::ClearAllImages()
{
  // Deleting a label also takes it out of the bar's children. Indexes handed out earlier are void
  // after this, and the next AddImage returns 0 again.
  qDeleteAll(FImageList);
  FImageList.clear();
}

void TNotificationBar::SizeButton(TButton* button, const QString& caption)
{
  button->setText(caption);
  const int textWidth = button->fontMetrics().horizontalAdvance(caption);
  // Room for the caption plus a margin, but never below the minimum. Unscaled, a caption 40 wide
  // gives 64 and so becomes 75, while one 60 wide gives 84.
  button->resize(std::max(S(75), textWidth + S(24)), S(25));
}

// Returns the index that the other button methods take; it holds until ClearAllButtons. An empty
// onClick still adds the button, with nothing connected to it.
int TNotificationBar::AddButton(const QString& caption, TClick onClick)
{
  auto* button = new TButton(this);
  if (onClick)
    connect(button, &QPushButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
  FButtonList.append(button);
  SizeButton(button, caption);
  button->show();
  UpdateLayout();
  return int(FButtonList.size()) - 1;
}

void TNotificationBar::SetButtonCaption(int index, const QString& caption)
{
  if (index < 0 || index >= FButtonList.size())
    return;
  SizeButton(FButtonList[index], caption);
  UpdateLayout();
}

void TNotificationBar::SetButtonEnabled(int index, bool enabled)
{
  if (index < 0 || index >= FButtonList.size())
    return;
  FButtonList[index]->setEnabled(enabled);
  UpdateLayout();
}

void TNotificationBar::SetButtonVisible(int index, bool visible)
{
  if (index < 0 || index >= FButtonList.size())
    return;
  FButtonList[index]->setVisible(visible);
  UpdateLayout();
}

void TNotificationBar::ClearAllButtons()
{
  qDeleteAll(FButtonList);
  FButtonList.clear();
}

void TNotificationBar::ShowErrorWithActions(const QString& message, const QString& url, const QString& urlCaption,
                                            const QStringList& actionCaptions,
                                            const std::function<void(const QString&)>& onClick)
{
  SetMessage(message);
  // The address goes in before the caption: SetURL does not lay out the bar, whereas SetURLCaption
  // does, and the layout shows the link only when the address is set.
  SetURL(url);
  SetURLCaption(urlCaption);
  ClearAllButtons();
  // Every button gets its own copy of onClick and of its caption, so the caller's list and
  // function may go away after this call.
  for (const QString& caption : actionCaptions)
    AddButton(caption, [onClick, caption] { onClick(caption); });
}

// The button shows only an icon, so the hint is the one text that tells what it does. It is a
// square of 16 + 6 = 22 before scaling, the same as the dismiss cross.
int TNotificationBar::AddPngSpeedButton(int imageIndex, const QString& hint, TClick onClick)
{
  auto* button = new TSpeedButton(this);
  button->setAutoRaise(true);
  button->setToolTip(hint);
  if (onClick)
    connect(button, &QToolButton::clicked, this, [onClick = std::move(onClick)] { onClick(); });
  FPngSpeedButtonList.append(button);
  button->setIcon(CollectionImage(imageIndex, this));
  button->resize(S(16) + S(6), S(16) + S(6));
  button->show();
  UpdateLayout();
  return int(FPngSpeedButtonList.size()) - 1;
}

void TNotificationBar::SetPngSpeedButtonEnabled(int index, bool enabled)
{
  if (index < 0 || index >= FPngSpeedButtonList.size())
    return;
  FPngSpeedButtonList[index]->setEnabled(enabled);
  UpdateLayout();
}

void TNotificationBar::SetPngSpeedButtonVisible(int index, bool visible)
{
  if (index < 0 || index >= FPngSpeedButtonList.size())
    return;
  FPngSpeedButtonList[index]->setVisible(visible);
  UpdateLayout();
}

void TNotificationBar::ClearAllPngSpeedButtons()
{
  qDeleteAll(FPngSpeedButtonList);
  FPngSpeedButtonList.clear();
}

// ---- Properties ------------------------------------------------------------------------------

bool TNotificationBar::AutoHideEnabled() const { return FAutoHideTimer.isActive(); }

// Enabling it while it already runs starts the full delay again, since starting an active QTimer
// restarts it.
void TNotificationBar::SetAutoHideEnabled(bool enabled)
{
  if (enabled)
    FAutoHideTimer.start();
  else
    FAutoHideTimer.stop();
}

int TNotificationBar::AutoHideInterval() const { return FAutoHideTimer.interval(); }

void TNotificationBar::SetAutoHideInterval(int milliseconds) { FAutoHideTimer.setInterval(milliseconds); }

// The tool tip holds the whole message; the label's own text may have been cut to an ellipsis by
// UpdateLayout. Code that needs the message must read it here and not from the label.
QString TNotificationBar::Message() const { return FDefaultMessageLabel->toolTip(); }

void TNotificationBar::SetMessage(const QString& message)
{
  FDefaultMessageLabel->setText(message);
  // Has to come before UpdateLayout, which takes the message from the tool tip and writes the
  // label's text anew from it.
  FDefaultMessageLabel->setToolTip(message);
  UpdateLayout();
}

void TNotificationBar::SetMessageColor(TColor color)
{
  FMessageColor = color;
  SetTextColor(FDefaultMessageLabel, color);
}

void TNotificationBar::SetURL(const QString& url)
{
  FURL = url;
  FURLLinkLabel->setToolTip(url);
}

QString TNotificationBar::URLCaption() const { return FURLLinkLabel->text(); }

void TNotificationBar::SetURLCaption(const QString& caption)
{
  FURLLinkLabel->setText(caption);
  UpdateLayout();
}

// Turning it on shows nothing yet: the button appears when the pointer enters the message. Turning
// it off hides a button that is showing.
void TNotificationBar::SetShowCopyButton(bool show)
{
  FShowCopyButton = show;
  if (!show)
    FDefaultCopyButton->hide();
}

// Asks for isHidden and not isVisible, because a child of a bar that is not on screen is never
// visible, though its own setting may be to show.
bool TNotificationBar::ShowDismissButton() const { return !FDefaultDismissButton->isHidden(); }

void TNotificationBar::SetShowDismissButton(bool show)
{
  if (show == ShowDismissButton())
    return;
  FDefaultDismissButton->setVisible(show);
  UpdateLayout();
}

// Replaces the title and message colours too, so colours of the caller's own must be set after the
// style. Setting the present style again does nothing; a new bar starts as nbsWarning, with the
// colours given by the constructor.
void TNotificationBar::SetStyle(TNotificationBarStyle style)
{
  if (style == FStyle)
    return;
  // Stopped for every change, so that a bar leaving the loading style does not go on stepping its
  // image.
  FDefaultImageTimer.stop();
  FStyle = style;
  const TStyleColors colors = StyleColors(style);
  const bool dark = IsDarkTheme();
  SetBarColor(dark ? colors.barDark : colors.barLight);
  if (style == nbsLoading) {
    // LoadingStep counts up before it draws, so the first picture is iiLoadingFirst + 1; the
    // twentieth step comes back to iiLoadingFirst. With 40 ms a step, one round takes 800 ms.
    // FStyle must already be nbsLoading here, as the step returns at once for other styles.
    FLoadingTag = 0;
    FDefaultImageTimer.start();
    LoadingStep();
  } else {
    LoadStatusImage(colors.image);
  }
  SetTitleColor(dark ? colors.titleDark : colors.titleLight);
  SetMessageColor(ThemeTextColor());
  update();
}

void TNotificationBar::LoadingStep()
{
  if (FStyle != nbsLoading)
    return;
  ++FLoadingTag;
  LoadStatusImage(FLoadingTag % LoadingFrames + iiLoadingFirst);
}

QString TNotificationBar::Title() const { return FDefaultTitleLabel->text(); }

void TNotificationBar::SetTitle(const QString& title)
{
  FDefaultTitleLabel->setText(title);
  UpdateLayout();
}

void TNotificationBar::SetTitleColor(TColor color)
{
  FTitleColor = color;
  SetTextColor(FDefaultTitleLabel, color);
}

bool TNotificationBar::WordWrap() const { return FDefaultMessageLabel->wordWrap(); }

void TNotificationBar::SetWordWrap(bool wrap)
{
  if (wrap == WordWrap())
    return;
  FDefaultMessageLabel->setWordWrap(wrap);
  UpdateLayout();
}

void TNotificationBar::ApplyTheme(bool dark)
{
  // Every style takes the background and title colour it has in the new theme: an error or ready
  // bar left on the other theme's background would show the new theme's message colour unreadable.
  const TStyleColors colors = StyleColors(FStyle);
  // The theme comes from the argument, not from IsDarkTheme(). Colours set by the caller are
  // overwritten, and the status image stays as it is.
  SetBarColor(dark ? colors.barDark : colors.barLight);
  SetTitleColor(dark ? colors.titleDark : colors.titleLight);
  SetMessageColor(dark ? clDarkText : clWindowText);
}

// ---- Layout ----------------------------------------------------------------------------------

void TNotificationBar::resizeEvent(QResizeEvent* event)
{
  TOverlayPanel::resizeEvent(event);
  // UpdateLayout sets the bar's height and so causes a resize itself; reacting to the width alone
  // keeps the two from calling each other in a loop.
  if (event->oldSize().width() != event->size().width())
    UpdateLayout();
}

// Fills the row from both ends. The status image, the extra images and the title move the left
// edge inwards; the dismiss cross, image buttons, action buttons and link move the right edge
// inwards, and the message goes between them. A message of several lines then makes the bar
// taller.
void TNotificationBar::UpdateLayout()
{
  const int rowH = S(32);
  const int gap = S(8);
  // The top that centres a control in a row, rounded up: a button 25 high in a row of 32 gets 3.5,
  // so 4.
  auto centre = [rowH](const QWidget* control) { return int(std::ceil((rowH - control->height()) / 2.0)); };
  FDefaultImage->move(gap, centre(FDefaultImage));
  // QRect::right() is the last column inside the rectangle, so the free space starts one further:
  // an image 16 wide at 8 gives 23 + 1 = 24.
  int left = FDefaultImage->geometry().right() + 1;
  for (QLabel* image : FImageList) {
    if (image->isHidden())
      continue;
    image->move(left + gap, centre(image));
    left = image->x() + image->width();
  }
  int right = width();
  // Puts a control one gap left of the current right edge and makes its left side the new edge. In
  // a bar 400 wide, a control 22 wide with a gap of 8 lands at 370. Hidden controls take no room.
  auto placeRight = [&](QWidget* control) {
    if (control->isHidden())
      return;
    control->move(right - control->width() - gap, centre(control));
    right = control->x();
  };
  FDefaultDismissButton->resize(S(16) + S(6), S(16) + S(6));
  placeRight(FDefaultDismissButton);
  // Runs backwards because placing goes from right to left; the last button added thus ends up
  // rightmost.
  for (qsizetype i = FPngSpeedButtonList.size() - 1; i >= 0; --i)
    placeRight(FPngSpeedButtonList[i]);
  for (qsizetype i = FButtonList.size() - 1; i >= 0; --i)
    placeRight(FButtonList[i]);
  FURLLinkLabel->setVisible(!FURL.isEmpty());
  if (!FURL.isEmpty()) {
    FURLLinkLabel->adjustSize();
    placeRight(FURLLinkLabel);
  }
  FDefaultTitleLabel->setVisible(!Title().isEmpty());
  if (!Title().isEmpty()) {
    FDefaultTitleLabel->adjustSize();
    FDefaultTitleLabel->move(left + gap, centre(FDefaultTitleLabel));
    left = FDefaultTitleLabel->geometry().right() + 1;
  }
  QLabel* message = FDefaultMessageLabel;
  const bool leftJustified = FMessageAlignment & Qt::AlignLeft;
  // The width stops at 0 when the other controls leave no room.
  const int messageWidth = std::max(0, leftJustified ? right - message->x() - gap : right - left - gap);
  const QString text = Message();
  // The label gets the full text again in both cases, since an earlier pass may have left a
  // shortened one in it.
  if (message->wordWrap()) {
    message->setText(text);
    message->resize(messageWidth, message->heightForWidth(messageWidth));
  } else {
    // A message longer than the room ends in an ellipsis; its hint shows the whole text.
    message->setText(message->fontMetrics().elidedText(text, Qt::ElideRight, messageWidth));
    message->resize(messageWidth, message->fontMetrics().height());
  }
  message->move(leftJustified ? left + gap : right - message->width() - gap, centre(message));
  const int lineHeight = message->fontMetrics().height();
  // With more than one line the fixed row is too low: the bar becomes the message's height plus
  // 16, so 48 gives 64 before scaling, and each child widget moves to the same top margin of 8.
  // Only the vertical position changes here. An empty message or a bar without a parent keeps the
  // single row.
  if (parentWidget() && !text.isEmpty() && message->height() > lineHeight) {
    setFixedHeight(S(16) + message->height());
    for (QObject* child : children())
      if (auto* control = qobject_cast<QWidget*>(child))
        control->move(control->x(), S(8));
    return;
  }
  setFixedHeight(rowH);
}

// ---- Mouse, link, copy button, auto-hide -----------------------------------------------------

bool TNotificationBar::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == FDefaultMessageLabel) {
    if (event->type() == QEvent::Enter && FShowCopyButton && !Message().isEmpty()) {
      FDefaultCopyButton->SetNormalColor(ColorRefToQColor(FBarColor));
      FDefaultCopyButton->UpdatePosition();
      FDefaultCopyButton->show();
      FDefaultCopyButton->raise();
    } else if (event->type() == QEvent::Leave &&
               !FDefaultMessageLabel->rect().contains(FDefaultMessageLabel->mapFromGlobal(QCursor::pos()))) {
      FDefaultCopyButton->hide();
    }
  } else if (watched == FURLLinkLabel) {
    if (event->type() == QEvent::Enter) {
      QFont font = FURLLinkLabel->font();
      font.setUnderline(true);
      FURLLinkLabel->setFont(font);
      setCursor(Qt::PointingHandCursor);
      FURLLinkLabel->setCursor(Qt::PointingHandCursor);
    } else if (event->type() == QEvent::Leave) {
      QFont font = FURLLinkLabel->font();
      font.setUnderline(false);
      FURLLinkLabel->setFont(font);
      unsetCursor();
      FURLLinkLabel->unsetCursor();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      URLClick();
      // The release ends here and is not passed on to the label.
      return true;
    }
  }
  return TOverlayPanel::eventFilter(watched, event);
}

void TNotificationBar::URLClick()
{
  // Override cursors form a stack, so each one set needs its matching restore.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  OpenLink(FURL);
  QApplication::restoreOverrideCursor();
}

void TNotificationBar::AutoHideTimerTimer()
{
  hide();
  // The callback runs with the bar already hidden. It must not delete the bar directly, because
  // AutoHideAndFree is read after it returns; it may still set that flag.
  if (OnAutoHide)
    OnAutoHide();
  // Freeing the bar inside its own timer's event would pull the timer from under the running
  // call; the event loop frees it once the call has returned.
  if (AutoHideAndFree)
    deleteLater();
}

// ---- Buffering -------------------------------------------------------------------------------

TBufferNotificationBar::TBufferNotificationBar(QWidget* parent)
    : TNotificationBar(parent), FPendingMessageColor(clWindowText), FPendingTitleColor(clWindowText)
{
  // The interval must be set before buffering is enabled, since 0 holds changes back for no
  // noticeable time. BufferEnabled() is simply whether this timer is running.
  FBufferTimer.setInterval(0);
  FBufferTimer.setSingleShot(true);
  connect(&FBufferTimer, &QTimer::timeout, this, &TBufferNotificationBar::BufferTimerTimer);
}

void TBufferNotificationBar::SetBufferEnabled(bool enabled)
{
  if (enabled == BufferEnabled())
    return;
  if (enabled) {
    // The caller has to allow the end anew for every buffering period. The snapshot taken next
    // fills the held values with the present ones, so a property that nobody sets in the meantime
    // is applied unchanged.
    FCanEndBuffer = false;
    SavePendingSettings();
    FBufferTimer.start();
  } else {
    FBufferTimer.stop();
    EndBuffer();
  }
}

// Buffering ends when two things have happened, the time running out and this permission, and
// whichever comes second ends it. With an interval of 500 ms, permission at 200 ms takes effect at
// 500, and permission at 800 ms at once.
void TBufferNotificationBar::SetCanEndBuffer(bool canEnd)
{
  if (canEnd == FCanEndBuffer)
    return;
  FCanEndBuffer = canEnd;
  if (canEnd && !FBufferTimer.isActive())
    EndBuffer();
}

void TBufferNotificationBar::BufferTimerTimer()
{
  FBufferTimer.stop();
  // Without permission the held values wait for SetCanEndBuffer(true).
  if (FCanEndBuffer)
    EndBuffer();
}

void TBufferNotificationBar::EndBuffer()
{
  ApplyPendingSettings();
  // Called last, so that changes made by the handler are not overwritten by the held values.
  if (OnBufferEnded)
    OnBufferEnded();
}

// Only these properties are held back. The link, the images, the buttons and the message alignment
// have no buffered setter, and changes to them take effect immediately.
void TBufferNotificationBar::SavePendingSettings()
{
  FPendingAlpha = Alpha();
  FPendingAutoHideEnabled = TNotificationBar::AutoHideEnabled();
  FPendingMessage = Message();
  FPendingMessageColor = MessageColor();
  FPendingShowCopyButton = ShowCopyButton();
  FPendingShowDismissButton = ShowDismissButton();
  FPendingStyle = Style();
  FPendingTitle = Title();
  FPendingTitleColor = TitleColor();
  FPendingWordWrap = WordWrap();
}

void TBufferNotificationBar::ApplyPendingSettings()
{
  if (!FCanEndBuffer)
    return;
  // These calls go to the buffered setters, which reach the bar only while the timer is stopped;
  // with it running they would merely store the values again. Callers therefore stop the timer
  // first.
  SetAlpha(FPendingAlpha);
  SetAutoHideEnabled(FPendingAutoHideEnabled);
  SetMessage(FPendingMessage);
  SetMessageColor(FPendingMessageColor);
  SetShowCopyButton(FPendingShowCopyButton);
  SetShowDismissButton(FPendingShowDismissButton);
  SetStyle(FPendingStyle);
  SetTitle(FPendingTitle);
  SetTitleColor(FPendingTitleColor);
  SetWordWrap(FPendingWordWrap);
}

// Defines a setter that stores the value while the timer runs and otherwise hands it to the base
// class. Of several values set during one period, the last one counts.
#define DEVERIR_BUFFERED_SETTER(Setter, Type, Pending)                                                                 \
  void TBufferNotificationBar::Setter(Type value)                                                                      \
  {                                                                                                                    \
    if (FBufferTimer.isActive())                                                                                       \
      Pending = value;                                                                                                 \
    else                                                                                                               \
      TNotificationBar::Setter(value);                                                                                 \
  }

// A further buffered property needs a line here, an override and a pending field in the class, and
// its entry in both SavePendingSettings and ApplyPendingSettings.
DEVERIR_BUFFERED_SETTER(SetAlpha, int, FPendingAlpha)
DEVERIR_BUFFERED_SETTER(SetAutoHideEnabled, bool, FPendingAutoHideEnabled)
DEVERIR_BUFFERED_SETTER(SetMessage, const QString&, FPendingMessage)
DEVERIR_BUFFERED_SETTER(SetMessageColor, TColor, FPendingMessageColor)
DEVERIR_BUFFERED_SETTER(SetShowCopyButton, bool, FPendingShowCopyButton)
DEVERIR_BUFFERED_SETTER(SetShowDismissButton, bool, FPendingShowDismissButton)
DEVERIR_BUFFERED_SETTER(SetStyle, TNotificationBarStyle, FPendingStyle)
DEVERIR_BUFFERED_SETTER(SetTitle, const QString&, FPendingTitle)
DEVERIR_BUFFERED_SETTER(SetTitleColor, TColor, FPendingTitleColor)
DEVERIR_BUFFERED_SETTER(SetWordWrap, bool, FPendingWordWrap)

#undef DEVERIR_BUFFERED_SETTER

// ---- Ready-made bars -------------------------------------------------------------------------

TNotificationBar* CreateNotificationBar(QWidget* parent) { return new TNotificationBar(parent); }

// The parent, when there is one, owns the bar; without a parent the caller must free it. The
// handler has to hide the bar, as the click does nothing else.
TNotificationBar* CreateDismissibleNotificationBar(QWidget* parent, TNotificationBar::TClick onDismiss)
{
  TNotificationBar* bar = CreateNotificationBar(parent);
  bar->SetShowDismissButton(true);
  bar->OnDismiss = std::move(onDismiss);
  return bar;
}

// The reload button is the first one added, so its index is 0 for SetButtonEnabled and the like.
TNotificationBar* CreateReloadNotificationBar(QWidget* parent, TNotificationBar::TClick onReload,
                                              TNotificationBar::TClick onDismiss)
{
  TNotificationBar* bar = CreateDismissibleNotificationBar(parent, std::move(onDismiss));
  bar->AddButton(u"Reload"_s, std::move(onReload));
  return bar;
}
