/*
 * Builds an information pane as a column: a present button, a thin border, a title panel with a
 * refresh button or an archived-data label, and the object's info rows filling the rest. The
 * constructor makes the panels and labels; PrepareShow adds the present button and the info frame,
 * and has to run before UpdateInfo, which uses the info frame unchecked. UpdateInfo stores the
 * full title and chooses the controls, then UpdateControlPosition cuts the title to fit and sets
 * the title panel's height, as it does again on each later resize. Clicks reach the host through
 * callbacks that may be left unset.
 */
#include "widgets/OrvantaGeneralInfoFrame.h"

#include "core/ColorRoutines.h"
#include "core/FormRoutines.h"
#include "core/Localization.h"
#include "icons/ResourceImages.h"
#include "widgets/ChartsObjectInfoFrame.h"
#include "theme/ThemePalette.h"
#include "theme/ThemePictureBinding.h"
#include "theme/ThemedControls.h"

#include "ThemeImages.h"

#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// FitTitle stops shortening at this many characters, even if the text is still too wide.
constexpr int MinimumTitleLength = 10;

// A height of 0 leaves the panel free to stretch. Without WA_StyledBackground a plain QWidget may
// not draw a background set through a style sheet.
QWidget* MakePanel(QWidget* parent, int height)
{
  auto* panel = new QWidget(parent);
  panel->setAttribute(Qt::WA_StyledBackground);
  if (height > 0)
    panel->setFixedHeight(height);
  return panel;
}

} // namespace

TCustomPresentButton::TCustomPresentButton(QWidget* parent) : TDeverirColorButton(parent)
{
  SetBackgroundColor(ThemeColor(TThemeColor::ActionButton));
  SetMouseDownColor(ThemeColor(TThemeColor::ActionButtonPressed));
  SetFontColor(RGB(0xFF, 0xFF, 0xFF));
}

// Puts spaces before the caption until they are wider than the picture, leaving room for it. With
// 4-pixel spaces and a 16-pixel picture, four spaces measure 16 and still pass the test, so a
// fifth is added. The room is measured from the picture held at the time of the call.
void TCustomPresentButton::SetButtonCaption(const QString& caption)
{
  QString run;
  if (!FBitmap.isNull()) {
    const QFontMetrics metrics(Label()->font());
    while (metrics.horizontalAdvance(run) <= FBitmap.width())
      run += u' ';
  }
  TDeverirColorButton::SetButtonCaption(run + caption);
}

void TCustomPresentButton::paintEvent(QPaintEvent* event)
{
  TDeverirColorButton::paintEvent(event);
  if (FBitmap.isNull())
    return;
  QPainter painter(this);
  // The measured caption includes its leading spaces, so the picture starts where a centred
  // caption would start, over those spaces: in a 240-pixel button a 100-pixel caption puts it at x
  // = 70.
  const int textWidth = QFontMetrics(Label()->font()).horizontalAdvance(ButtonCaption());
  painter.drawPixmap((width() - textWidth) / 2, (height() - FBitmap.height()) / 2, FBitmap);
}

// The heights given to MakePanel here are unscaled; PrepareShow sets the scaled ones.
TOrvantaGeneralInfoFrame::TOrvantaGeneralInfoFrame(QWidget* parent)
    : QFrame(parent), plGeneralTop(MakePanel(this, 46)), plGeneralBorder(MakePanel(this, 2)),
      plGeneralTitle(MakePanel(this, 50)), laGeneralTitle(new QLabel(plGeneralTitle)),
      laGeneralRefreshData(new QLabel(plGeneralTitle)), laGeneralArchivedData(new QLabel(plGeneralTitle)),
      plGeneralClient(MakePanel(this, 0)), FGeneralRefreshDataButton(new QToolButton(plGeneralTitle))
{
  resize(280, 400);
  auto* layout = NewColumnLayout(this);
  plGeneralTop->setObjectName(u"plGeneralTop"_s);
  plGeneralBorder->setObjectName(u"plGeneralBorder"_s);
  plGeneralTitle->setObjectName(u"plGeneralTitle"_s);
  plGeneralClient->setObjectName(u"plGeneralClient"_s);
  for (QWidget* panel : {plGeneralTop, plGeneralBorder, plGeneralTitle})
    layout->addWidget(panel);
  layout->addWidget(plGeneralClient, 1);
  laGeneralRefreshData->hide();
  laGeneralArchivedData->hide();
  // Without tracking, move events would come only while a mouse button is held, and the hover
  // underline would not appear.
  laGeneralRefreshData->setMouseTracking(true);
  laGeneralRefreshData->installEventFilter(this);
  FGeneralRefreshDataButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  connect(FGeneralRefreshDataButton, &QToolButton::clicked, this, [this] {
    if (RefreshDataOnClickEvent)
      RefreshDataOnClickEvent(FGeneralRefreshDataButton);
  });
}

// Meant to run once: each call would make another button and info frame and put a second layout on
// panels that already have one.
void TOrvantaGeneralInfoFrame::PrepareShow()
{
  FPresentButton = new TCustomPresentButton(plGeneralTop);
  auto* topLayout = new QVBoxLayout(plGeneralTop);
  topLayout->setContentsMargins(ScaleValue(this, 20), ScaleValue(this, 10), ScaleValue(this, 20), ScaleValue(this, 10));
  topLayout->addWidget(FPresentButton);
  connect(FPresentButton, &TDeverirColorButton::Click, this, [this] {
    if (PresentButtonOnClickEvent)
      PresentButtonOnClickEvent(FPresentButton);
  });
  // Has to come before SetButtonCaption below, which measures this picture for its spaces.
  FPresentButton->SetBitmap(ProgramPicture(u"CHARTS_EXECUTE_WHITE"_s));

  FInfoFrame = new TChartsObjectInfoFrame(plGeneralClient);
  auto* clientLayout = new QVBoxLayout(plGeneralClient);
  clientLayout->setContentsMargins(0, 0, 0, 0);
  clientLayout->addWidget(FInfoFrame);

  QFont titleFont = font();
  // QFontInfo gives the real pixel size; QFont::pixelSize() is -1 for a font set in points.
  titleFont.setPixelSize(QFontInfo(titleFont).pixelSize() + 1);
  titleFont.setBold(true);
  laGeneralTitle->setFont(titleFont);
  BindThemePicture(FGeneralRefreshDataButton, u"REFRESH_GREY"_s);
  FInfoFrame->PrepareShow();

  plGeneralTop->setFixedHeight(ScaleValue(this, 46));
  plGeneralBorder->setFixedHeight(ScaleValue(this, 2));
  plGeneralTitle->setFixedHeight(ScaleValue(this, 50));
  for (QLabel* label : {laGeneralTitle, laGeneralRefreshData, laGeneralArchivedData})
    label->setGeometry(ScaleValue(this, 16), ScaleValue(this, 8),
                       plGeneralTitle->width() - ScaleValue(this, 16) - ScaleValue(this, 16), ScaleValue(this, 18));

  FPresentButton->SetButtonCaption(Translate(u"Present"_s));
  laGeneralTitle->clear();
  laGeneralRefreshData->setText(Translate(u"Refresh Data"_s));
  laGeneralArchivedData->setText(Translate(u"Archived Data"_s));
  FGeneralRefreshDataButton->setText(Translate(u"Refresh Data"_s));
  ApplyTheme();
  // Comes last because it measures the fonts and captions set above.
  UpdateControlPosition();
}

void TOrvantaGeneralInfoFrame::ApplyTheme()
{
  // Each panel's own background only: the present button keeps its colours.
  for (QWidget* panel : {plGeneralTop, plGeneralBorder, plGeneralTitle, plGeneralClient})
    BindThemeColor(panel, QPalette::Window, TThemeColor::DesignerPane);
  BindThemeColor(laGeneralTitle, QPalette::WindowText, TThemeColor::InfoTitleText);
  laGeneralRefreshData->setStyleSheet(u"color: #3AADDA;"_s);
  BindThemeColor(laGeneralArchivedData, QPalette::WindowText, TThemeColor::InfoDetailText);
  if (FInfoFrame)
    FInfoFrame->ApplyTheme();
}

// Places the title panel's controls from top to bottom, each from the one above. Unscaled, with a
// client panel 280 wide, the width is 280 - 16 - 8 = 256, the title takes y 8 to 27 and the next
// control starts at 30. The panel becomes 30 + 23 + 8 = 61 high with the button, 56 without.
void TOrvantaGeneralInfoFrame::UpdateControlPosition()
{
  const int left = ScaleValue(this, 16);
  const int width = plGeneralClient->width() - left - ScaleValue(this, 8);
  laGeneralTitle->setGeometry(left, ScaleValue(this, 8), width, ScaleValue(this, 20));
  // The title is cut to the width it has now, so a wider pane shows more of it.
  laGeneralTitle->setText(FitTitle(FTitle, QFontMetrics(laGeneralTitle->font()), laGeneralTitle->width()));
  // QRect::bottom() is the last row inside the rectangle, hence the + 1.
  laGeneralRefreshData->setGeometry(left, laGeneralTitle->geometry().bottom() + 1 + ScaleValue(this, 2), width,
                                    ScaleValue(this, 18));
  laGeneralArchivedData->setGeometry(laGeneralRefreshData->geometry());
  // The picture, the caption and their margins, and with a menu the style's arrow part beside
  // them, so that the caption never runs into the arrow.
  QToolButton* button = FGeneralRefreshDataButton;
  const QFontMetrics metrics(button->font());
  const int arrow = button->popupMode() == QToolButton::MenuButtonPopup
                      ? button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, button)
                      : 0;
  button->setGeometry(laGeneralRefreshData->x(), laGeneralRefreshData->y(),
                      button->iconSize().width() + metrics.horizontalAdvance(button->text()) + ScaleValue(this, 20) +
                        arrow,
                      ScaleValue(this, 23));
  // isVisibleTo gives the right answer even while the pane itself is not shown yet.
  const QRect anchor = FGeneralRefreshDataButton->isVisibleTo(this) ? FGeneralRefreshDataButton->geometry()
                                                                    : laGeneralRefreshData->geometry();
  plGeneralTitle->setFixedHeight(anchor.y() + anchor.height() + ScaleValue(this, 8));
}

// Returns the title whole if it fits, else cuts characters off the end until it fits with the
// dots. At 10 pixels a character and a width of 200, a 25-character title keeps 17 characters plus
// three dots.
QString TOrvantaGeneralInfoFrame::FitTitle(const QString& title, const QFontMetrics& metrics, int width)
{
  if (metrics.horizontalAdvance(title) <= width)
    return title;
  const QString ellipsis = u"..."_s;
  QString text = title.chopped(1);
  while (metrics.horizontalAdvance(text + ellipsis) > width && text.size() > MinimumTitleLength)
    text.chop(1);
  return text + ellipsis;
}

void TOrvantaGeneralInfoFrame::UpdateInfo(const QString& title, bool isRefreshData, bool allowAutoRefresh,
                                          const TCMInfoLines& objectInfos)
{
  FTitle = title;
  laGeneralRefreshData->hide();
  laGeneralArchivedData->setVisible(!isRefreshData);
  FGeneralRefreshDataButton->setVisible(isRefreshData);
  FGeneralRefreshDataButton->setToolTip(allowAutoRefresh ? Translate(u"Refresh Data"_s) : QString());
  FGeneralRefreshDataButton->setPopupMode(allowAutoRefresh ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
  // Follows the visibility and popup mode changes, since both decide the button's width and the
  // panel's height.
  UpdateControlPosition();
  FInfoFrame->SetObject(QString(), QString(), QString(), objectInfos);
}

// The text as displayed, possibly cut; FTitle holds the whole title.
QString TOrvantaGeneralInfoFrame::TitleText() const { return laGeneralTitle->text(); }

bool TOrvantaGeneralInfoFrame::IsArchivedDataShown() const { return laGeneralArchivedData->isVisibleTo(this); }

bool TOrvantaGeneralInfoFrame::IsRefreshButtonShown() const { return FGeneralRefreshDataButton->isVisibleTo(this); }

int TOrvantaGeneralInfoFrame::TitlePanelHeight() const { return plGeneralTitle->height(); }

// The info rows count as 0 until PrepareShow has made their frame.
int TOrvantaGeneralInfoFrame::NeededHeight() const
{
  return plGeneralTop->height() + plGeneralBorder->height() + plGeneralTitle->height() +
         (FInfoFrame ? FInfoFrame->RowsHeight() : 0);
}

void TOrvantaGeneralInfoFrame::resizeEvent(QResizeEvent* event)
{
  QFrame::resizeEvent(event);
  // Resizes before PrepareShow are skipped, as the title has no final font or text to measure yet.
  if (FInfoFrame)
    UpdateControlPosition();
}

bool TOrvantaGeneralInfoFrame::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == laGeneralRefreshData) {
    if (event->type() == QEvent::MouseButtonRelease)
      laGeneralRefreshDataClick();
    else if (event->type() == QEvent::MouseMove)
      laGeneralRefreshDataMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
    else if (event->type() == QEvent::Leave)
      laGeneralRefreshDataMouseLeave();
  }
  // The label's events are passed on, so the label still handles them itself.
  return QFrame::eventFilter(watched, event);
}

void TOrvantaGeneralInfoFrame::laGeneralRefreshDataClick()
{
  // Passes the label, where the button passes itself, so the handler can tell which control was
  // used.
  if (RefreshDataOnClickEvent)
    RefreshDataOnClickEvent(laGeneralRefreshData);
}

// Only the text itself is the link, not the rest of the label.
void TOrvantaGeneralInfoFrame::laGeneralRefreshDataMouseMove(const QPoint& point)
{
  const QFontMetrics metrics(laGeneralRefreshData->font());
  // For a text 70 wide and 15 high, the point (69, 14) is over the link and (70, 5) is not.
  const bool overText =
    QRect(0, 0, metrics.horizontalAdvance(laGeneralRefreshData->text()), metrics.height()).contains(point);
  QFont font = laGeneralRefreshData->font();
  font.setUnderline(overText);
  laGeneralRefreshData->setFont(font);
  laGeneralRefreshData->setCursor(overText ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Once the pointer has left, no further move event comes to clear the underline and the hand
// cursor, so both are reset here.
void TOrvantaGeneralInfoFrame::laGeneralRefreshDataMouseLeave()
{
  QFont font = laGeneralRefreshData->font();
  font.setUnderline(false);
  laGeneralRefreshData->setFont(font);
  laGeneralRefreshData->unsetCursor();
}
