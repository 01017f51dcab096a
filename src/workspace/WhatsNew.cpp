/*
 * Runs a frameless dialog of four steps (theme, cloud, usage data, finish) and keeps the registry
 * mark that it was shown. FCurrentStep is the central state: the step methods change it, then
 * UpdateTitle, UpdateStepContent and UpdateStepButtons bring the widgets in line. TWelcomeButton
 * reports mouse releases through Released, which FormCreate connects to the actions; Enter and
 * Space emit the same signal. The constructor only builds the widgets, so PrepareShow has to run
 * before the window is shown. The usage step keeps its buttons locked until a countdown ends.
 */
#include "workspace/WhatsNew.h"

#include "cloud/CloudManagerForm.h"
#include "core/DeverirOptions.h"
#include "core/Localization.h"
#include "icons/ImageControl.h"
#include "icons/ImageRoutines.h"
#include "platform/DeverirRegistry.h"
#include "shell/UsageDataTermsForm.h"
#include "theme/ThemeStyle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

// MarkWelcomeScreenShown writes this value and WelcomeScreenAlreadyShown reads it; under another
// name, users who have seen the window would count as new.
const QString WelcomeValueName = QStringLiteral("AlreadyShowDeverirOrvantaV2WelcomeScreen");

QString WelcomeText(const char* text) { return Translate(QString::fromUtf8(text)); }

// The texts stay untranslated here and go through WelcomeText on each use. Description holds two
// halves that are translated separately and joined by UpdateStepContent, so each half is a
// translation text of its own.
struct TWelcomePage {
  const char* Title;
  const char* Subtitle;
  const char* Description[2];
};

// Indexed directly by FCurrentStep, so the rows must keep the order of the step values. The last
// row needs no title because UpdateTitle hides the title bar on that step.
const TWelcomePage WelcomePages[] = {
  {"UI Theme", "UI Theme",
   {"Choose the mode for your default viewing preference. You can change the", "settings in Options later."}},
  {"Collaboration", "Collaboration",
   {"Our cloud service delivers sync and share solutions that are flexible and secure.",
    "Keeping your team productive and to collaborate effectively and efficiently."}},
  {"Improve Deverir", "Help us Improve Deverir",
   {"Send interaction and usage data to help us understand Deverir more so we",
    "can continue to improve it. You can turn this off in Options at any time."}},
  {"", "Welcome to Deverir Dravent 3!", {"", ""}},
};

// Takes 0xRRGGBB: 0x3AADDA is red 0x3A, green 0xAD, blue 0xDA. This fromRgb ignores the alpha
// byte, so the colour is opaque although that byte is zero.
QColor Rgb(int rgb) { return QColor::fromRgb(QRgb(rgb)); }

// Without autoFillBackground a plain child widget would not paint its Window colour, and the
// parent would show through.
void SetWelcomeBackground(QWidget* widget, const QColor& color)
{
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, color);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

void SetWelcomeTextColor(QWidget* widget, const QColor& color)
{
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::ButtonText, color);
  widget->setPalette(palette);
}

// A program window in the theme, as the theme page previews it.
void PaintWindowPreview(QPainter& painter, const QRect& area, bool dark)
{
  painter.fillRect(area, dark ? Rgb(0x282828) : Rgb(0xFFFFFF));
  // An eighth of the height is the unit of the drawing. For a height of 230 it is 28: the title
  // bar is 28 high, and the five text rows lie from 56 to 168 below the top.
  const int bar = area.height() / 8;
  painter.fillRect(QRect(area.topLeft(), QSize(area.width(), bar)), dark ? Rgb(0x3C3C3C) : Rgb(0xEBEBEB));
  const QRect side(area.left(), area.top() + bar, area.width() / 4, area.height() - bar);
  painter.fillRect(side, dark ? Rgb(0x333333) : Rgb(0xF4F4F4));
  painter.setPen(dark ? Rgb(0x9D9EA1) : Rgb(0x707070));
  for (int row = 0; row < 5; ++row) {
    const int y = area.top() + bar * 2 + row * bar;
    painter.drawLine(side.left() + 8, y, side.right() - 8, y);
    painter.drawLine(side.right() + 12, y, area.right() - 12 - row * 10, y);
  }
}

// The pictures of the pages, drawn for the theme: "windows" and "dark" previews, "cloud",
// "usage" and "finish".
QImage WelcomePicture(const QString& name, bool dark, QSize size, qreal ratio)
{
  QImage picture = ClearImage(size, ratio);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect area(QPoint(0, 0), size);
  const QColor accent = Rgb(0x3AADDA);
  if (name == u"windows" || name == u"dark") {
    PaintWindowPreview(painter, area, name == u"dark");
  } else if (name == u"cloud") {
    QPainterPath cloud;
    // The cloud keeps to an inner box: in a picture of 400 by 200 it starts at (100, 60) and
    // measures 200 by 90.
    const QRectF box = QRectF(area).adjusted(size.width() * 0.25, size.height() * 0.3, -size.width() * 0.25,
                                             -size.height() * 0.25);
    cloud.addEllipse(box.left(), box.top() + box.height() * 0.35, box.width() * 0.45, box.height() * 0.6);
    cloud.addEllipse(box.left() + box.width() * 0.25, box.top(), box.width() * 0.5, box.height() * 0.8);
    cloud.addEllipse(box.left() + box.width() * 0.55, box.top() + box.height() * 0.3, box.width() * 0.45,
                     box.height() * 0.65);
    // The three ellipses overlap, and a path fills by the odd-even rule by default, which would
    // leave holes where two of them meet; simplified() merges them into one outline.
    painter.fillPath(cloud.simplified(), accent);
  } else if (name == u"usage") {
    const int bars = 5;
    // The width is divided into two steps more than there are bars, which leaves one free step at
    // each side: a width of 700 gives steps of 100, with bars 66 wide starting at 116, 216 and so
    // on.
    const int step = size.width() / (bars + 2);
    for (int bar = 0; bar < bars; ++bar) {
      // The remainder makes the heights uneven: bars 0 to 4 get 3, 5, 7, 4 and 6 tenths of the
      // picture's height.
      const int height = size.height() * (3 + (bar * 2) % 5) / 10;
      painter.fillRect(step * (bar + 1) + step / 6, size.height() - height - 10, step * 2 / 3, height, accent);
    }
  } else {
    // Every name not matched above lands here, "finish" included: a tick inside a circle.
    painter.fillRect(area, dark ? Rgb(0x282828) : Rgb(0xFFFFFF));
    painter.setPen(QPen(accent, 6));
    painter.drawEllipse(area.center(), size.height() / 4, size.height() / 4);
    // The two strokes of the tick share their lower point. With a height of 240 they run from
    // (-24, 0) over (-6, 20) to (30, -20), measured from the centre.
    painter.drawLine(area.center() + QPoint(-size.height() / 10, 0), area.center() + QPoint(-size.height() / 40, size.height() / 12));
    painter.drawLine(area.center() + QPoint(-size.height() / 40, size.height() / 12),
                     area.center() + QPoint(size.height() / 8, -size.height() / 12));
  }
  return picture;
}

// Draws for the size the image has now, so a picture must be shown again after its widget is
// resized or the theme changes. FitThemeChoices and ApplyTheme see to that.
void ShowPicture(TImage* image, const QString& name, bool dark)
{
  image->SetPicture(WelcomePicture(name, dark, image->size(), image->devicePixelRatioF()));
}

// The product key, made when missing; nothing is written when the store refuses it.
bool OpenProductKey(TDeverirRegistry& registry) { return registry.OpenKey(ProductKey, true); }

} // namespace

// --- Buttons ---------------------------------------------------------------------------------

TWelcomeButton::TWelcomeButton(const QString& name, bool blue, QWidget* parent)
  : QFrame(parent), FLabel(new QLabel(this)), FBlue(blue)
{
  // The button's edge is not a drawn line: this frame's background shows around the label, as wide
  // as the layout margins that Paint sets.
  setObjectName(QStringLiteral("pl%1ButtonContainer").arg(name));
  FLabel->setObjectName(QStringLiteral("la%1Button").arg(name));
  FLabel->setAlignment(Qt::AlignCenter);
  FLabel->setAutoFillBackground(true);
  FLabel->installEventFilter(this);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  // Paint sets the margins of this layout, so the layout has to exist before the first call.
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(FLabel);
  Paint(false, false);
}

// Works out all colours anew from the enabled state, FBlue, the theme and the two arguments. Press
// and focus are not remembered here, so a caller has to pass both as they are now; a theme change
// needs a new call as well.
void TWelcomeButton::Paint(bool pressed, bool focused)
{
  const bool enabled = isEnabled();
  QColor back, text, frame;
  int padding = 1;
  if (!enabled) {
    back = ThemeQColor(TThemeColor::WelcomePage);
    text = ThemeQColor(TThemeColor::WelcomeButtonDisabledText);
    frame = ThemeQColor(TThemeColor::WelcomeButtonDisabledEdge);
  } else {
    if (FBlue) {
      back = pressed ? Rgb(0x2A9DCA) : Rgb(0x3AADDA);
      text = Qt::white;
    } else {
      back = ThemeQColor(pressed ? TThemeColor::WelcomeButtonPressed : TThemeColor::WelcomePage);
      text = ThemeQColor(TThemeColor::WelcomeButtonText);
    }
    frame = FBlue ? Rgb(0x3AADDA) : Rgb(0x7D7D7D);
    if (focused) {
      frame = ThemeQColor(TThemeColor::WelcomeButtonFocusEdge);
      padding = 2;
    }
  }
  SetWelcomeBackground(FLabel, back);
  SetWelcomeTextColor(FLabel, text);
  SetWelcomeBackground(this, frame);
  // Rounds to the nearest whole number: at a ratio of 1.5 the plain edge of 1 becomes 2 and the
  // focused edge of 2 becomes 3.
  const int margin = int(padding * devicePixelRatioF() + 0.5);
  layout()->setContentsMargins(margin, margin, margin, margin);
}

void TWelcomeButton::SetButtonEnabled(bool enabled)
{
  setEnabled(enabled);
  // Comes after setEnabled because Paint reads isEnabled() to choose the disabled colours.
  Paint(false, false);
  FLabel->setEnabled(true);
}

bool TWelcomeButton::eventFilter(QObject* watched, QEvent* event)
{
  // A filter sees mouse events before the label's own handling could drop them as disabled, so the
  // enabled test is what keeps a locked button from emitting Released.
  if (watched == FLabel && isEnabled()) {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      // The focus has to be set before painting: setFocus runs focusInEvent, which paints the
      // button as not pressed, and the next line then puts the pressed look on top.
      setFocus(Qt::MouseFocusReason);
      Paint(true, true);
      emit Pressed();
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      Paint(false, hasFocus());
      // Qt sends the release to the label that got the press even when the pointer has left it.
      // The flag tells the two cases apart: on a label 108 by 34, a release at (120, 10) reports
      // false, and the receivers then do nothing.
      emit Released(FLabel->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()));
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

void TWelcomeButton::focusInEvent(QFocusEvent* event)
{
  QFrame::focusInEvent(event);
  Paint(false, true);
}

void TWelcomeButton::focusOutEvent(QFocusEvent* event)
{
  QFrame::focusOutEvent(event);
  Paint(false, false);
}

// --- The window ------------------------------------------------------------------------------

TWhatsNew::TWhatsNew(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(QStringLiteral("WhatsNew"));
  SetFitsScreenOnShow(true);
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  FormCreate();
}

TWelcomeButton* TWhatsNew::NewButton(const QString& name, const QString& text, bool blue, QWidget* parent)
{
  auto* button = new TWelcomeButton(name, blue, parent);
  button->Label()->setText(text);
  // The object name also decides the width: "GetStarted" gets 160, every other button 110, both
  // before scaling. Renaming that button would shrink it.
  button->setMinimumSize(GetScaledValue(name == u"GetStarted" ? 160 : 110), GetScaledValue(36));
  return button;
}

QWidget* TWhatsNew::CreateThemePage()
{
  // Created without a parent; FormCreate puts the page into the layout of plStep, which then owns
  // it.
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("plDarkTheme"));
  auto* row = new QHBoxLayout(page);
  // The pointers are passed by reference, so each call fills the members of one choice. The
  // container gets no layout: ScaleThemeChoices places the picture and the radio button by hand.
  const auto addChoice = [&](const QString& name, const QString& caption, QFrame*& container, TImage*& image,
                             QRadioButton*& radio) {
    container = new QFrame;
    container->setObjectName(QStringLiteral("pl%1ThemeContainer").arg(name));
    container->setAutoFillBackground(true);
    image = new TImage(container);
    image->setObjectName(QStringLiteral("img%1Theme").arg(name));
    // The picture acts as a larger click target: eventFilter turns a left release on it into
    // SelectTheme.
    image->installEventFilter(this);
    radio = new QRadioButton(caption, container);
    radio->setObjectName(QStringLiteral("rb%1Theme").arg(name));
    // Lets eventFilter catch the arrow keys before the radio button handles them itself.
    radio->installEventFilter(this);
    row->addWidget(container);
  };
  addChoice(QStringLiteral("Windows"), WelcomeText("Light"), plWindowsThemeContainer, imgWindowsTheme,
            rbWindowsTheme);
  addChoice(QStringLiteral("Dark"), WelcomeText("Dark"), plDarkThemeContainer, imgDarkTheme, rbDarkTheme);
  ScaleThemeChoices(1.0);
  rbWindowsTheme->setChecked(true);
  // clicked, unlike toggled, is not emitted by setChecked, so the setChecked calls in SelectTheme
  // and PrepareShow do not lead back into SelectTheme.
  connect(rbWindowsTheme, &QRadioButton::clicked, this, [this] { SelectTheme(themeWindows); });
  connect(rbDarkTheme, &QRadioButton::clicked, this, [this] { SelectTheme(themeDark); });
  return page;
}

// The pictures and their frames shrink by the scale; the captions keep their size below them.
void TWhatsNew::ScaleThemeChoices(double scale)
{
  const auto scaled = [&](int value) { return int(GetScaledValue(value) * scale); };
  const std::tuple<QFrame*, TImage*, QRadioButton*> choices[] = {
    {plWindowsThemeContainer, imgWindowsTheme, rbWindowsTheme}, {plDarkThemeContainer, imgDarkTheme, rbDarkTheme}};
  for (const auto& [container, image, radio] : choices) {
    const int radioHeight = GetScaledValue(26);
    // Only the picture part shrinks; the caption's height is added unscaled. Where GetScaledValue
    // leaves numbers as they are, scale 1.0 gives 390 by 305 with the caption at 265, and scale
    // 0.5 gives 195 by 165 with the caption at 132, so it still fits inside.
    container->setFixedSize(scaled(390), scaled(279) + radioHeight);
    image->setGeometry(scaled(20), scaled(20), scaled(350), scaled(230));
    const int width = radio->fontMetrics().horizontalAdvance(radio->text()) + GetScaledValue(20) + GetScaledValue(16);
    radio->setGeometry((container->width() - width) / 2, scaled(265), width, radioHeight);
  }
}

// The theme choices take the room the step area has, down to a scale at which their pictures
// still read; below that the step area scrolls.
void TWhatsNew::FitThemeChoices(QSize room)
{
  const QMargins margins = plDarkTheme->layout()->contentsMargins();
  // What is left for the two containers side by side, after the page's margins and the gap between
  // them.
  const double across = room.width() - margins.left() - margins.right() - plDarkTheme->layout()->spacing();
  const double down = room.height() - margins.top() - margins.bottom() - GetScaledValue(26);
  // The tighter direction decides. Where GetScaledValue leaves numbers as they are, 600 across
  // gives 600 / 780 = 0.77 and 200 down gives 200 / 279 = 0.72, so 0.72 is used.
  const double scale = std::min(across / (2 * GetScaledValue(390)), down / GetScaledValue(279));
  ScaleThemeChoices(std::clamp(scale, 0.4, 1.0));
  // On another step the theme pictures are out of sight and need no drawing; UpdateStepContent
  // draws them when the user comes back.
  if (FCurrentStep == wsDarkTheme) {
    ShowPicture(imgWindowsTheme, QStringLiteral("windows"), IsDarkTheme());
    ShowPicture(imgDarkTheme, QStringLiteral("dark"), IsDarkTheme());
  }
}

QWidget* TWhatsNew::CreatePicturePage(const QString& name, TImage*& image)
{
  auto* page = new QWidget;
  page->setObjectName(name);
  auto* layout = new QVBoxLayout(page);
  image = new TImage;
  image->SetCenter(true);
  // The stretch gives the picture all spare height, so widgets added below it later, as on the
  // cloud page, take only what they need.
  layout->addWidget(image, 1);
  return page;
}

void TWhatsNew::FormCreate()
{
  setFixedSize(GetScaledValue(882), GetScaledValue(682));
  auto* layout = new QVBoxLayout(this);
  // The margin of one pixel leaves the window's own background visible as a thin edge around the
  // panels; ApplyTheme gives it a colour of its own.
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);

  plTitle = new QWidget;
  plTitle->setObjectName(QStringLiteral("plTitle"));
  plTitle->setFixedHeight(GetScaledValue(40));
  laTitle = new QLabel;
  laTitle->setObjectName(QStringLiteral("laTitle"));
  QFont titleFont = font();
  // Integer arithmetic that rounds down: 21 becomes 63 / 4 = 15 pixels when GetScaledValue leaves
  // it at 21.
  titleFont.setPixelSize(GetScaledValue(21) * 3 / 4);
  laTitle->setFont(titleFont);
  auto* titleLayout = new QHBoxLayout(plTitle);
  titleLayout->setContentsMargins(GetScaledValue(16), 0, GetScaledValue(16), 0);
  titleLayout->addWidget(laTitle);
  layout->addWidget(plTitle);

  plStep = new QWidget;
  plStep->setObjectName(QStringLiteral("plStep"));
  auto* stepLayout = new QVBoxLayout(plStep);
  stepLayout->setContentsMargins(0, 0, 0, 0);
  plDarkTheme = CreateThemePage();
  plCloud = CreatePicturePage(QStringLiteral("plCloud"), imgCloud);
  laCloudWelcome = new QLabel;
  laCloudWelcome->setObjectName(QStringLiteral("laCloudWelcome"));
  laCloudWelcome->setAlignment(Qt::AlignCenter);
  plCloud->layout()->addWidget(laCloudWelcome);
  plManageCloudButtonContainer = NewButton(QStringLiteral("ManageCloud"), WelcomeText("Manage Cloud"), true, plCloud);
  // The cast is needed because the general QLayout::addWidget takes neither a stretch nor an
  // alignment.
  static_cast<QVBoxLayout*>(plCloud->layout())->addWidget(plManageCloudButtonContainer, 0, Qt::AlignHCenter);
  plUsageData = CreatePicturePage(QStringLiteral("plUsageData"), imgUsage);
  plFinish = CreatePicturePage(QStringLiteral("plFinish"), imgFinish);
  // All pages share one column. UpdateStepContent keeps one of them visible, and that one gets the
  // whole room.
  for (QWidget* page : {plDarkTheme, plCloud, plUsageData, plFinish})
    stepLayout->addWidget(page, 1);

  plStepContent = new QWidget;
  plStepContent->setObjectName(QStringLiteral("plStepContent"));
  plStepContent->setFixedHeight(GetScaledValue(195));
  auto* content = new QVBoxLayout(plStepContent);
  content->setContentsMargins(GetScaledValue(16), 0, GetScaledValue(16), GetScaledValue(16));
  content->setSpacing(0);
  plLine = new QFrame;
  plLine->setObjectName(QStringLiteral("plLine"));
  plLine->setFixedHeight(2);
  plLine->setAutoFillBackground(true);
  content->addWidget(plLine);
  const auto newLabel = [&](const QString& name, int pixels) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    QFont labelFont = font();
    labelFont.setPixelSize(GetScaledValue(pixels) * 3 / 4);
    label->setFont(labelFont);
    return label;
  };
  laSubtitle = newLabel(QStringLiteral("laSubtitle"), 27);
  laDescription = newLabel(QStringLiteral("laDescription"), 17);
  laDescription->setFixedWidth(GetScaledValue(680));
  laLearnMore = newLabel(QStringLiteral("laLearnMore"), 17);
  laLearnMore->setText(WelcomeText("Learn More") + QStringLiteral("..."));
  laLearnMore->setCursor(Qt::PointingHandCursor);
  // A QLabel has no clicked signal, so eventFilter watches for the release and opens the terms.
  laLearnMore->installEventFilter(this);
  laRemark = newLabel(QStringLiteral("laRemark"), 14);
  content->addSpacing(GetScaledValue(12));
  content->addWidget(laSubtitle);
  content->addSpacing(GetScaledValue(10));
  content->addWidget(laDescription, 0, Qt::AlignHCenter);
  content->addSpacing(GetScaledValue(4));
  content->addWidget(laLearnMore, 0, Qt::AlignHCenter);
  content->addSpacing(GetScaledValue(12));
  content->addWidget(laRemark, 0, Qt::AlignHCenter);
  content->addStretch(1);

  auto* buttons = new QHBoxLayout;
  plPrevButtonContainer = NewButton(QStringLiteral("Prev"), WelcomeText("Back"), false, plStepContent);
  plDontShareButtonContainer = NewButton(QStringLiteral("DontShare"), WelcomeText("Don't Share"), false, plStepContent);
  plShareButtonContainer = NewButton(QStringLiteral("Share"), WelcomeText("Share"), true, plStepContent);
  plNextButtonContainer = NewButton(QStringLiteral("Next"), WelcomeText("Next"), true, plStepContent);
  plGetStartedButtonContainer = NewButton(QStringLiteral("GetStarted"), WelcomeText("Get Started"), true, plStepContent);
  plCloseButtonContainer = NewButton(QStringLiteral("Close"), WelcomeText("Close"), true, plStepContent);
  buttons->addWidget(plPrevButtonContainer);
  buttons->addStretch(1);
  // "Don't Share" takes the slot of Next, Share stands left of it where no earlier page has a
  // button: clicks meant for Next never give the consent.
  for (TWelcomeButton* button : {plShareButtonContainer, plDontShareButtonContainer, plNextButtonContainer,
                                 plGetStartedButtonContainer, plCloseButtonContainer})
    buttons->addWidget(button);
  content->addLayout(buttons);
  // Hidden until UpdateStepContent first fills it with the texts of a step.
  plStepContent->hide();
  // On a screen smaller than the window the pages scroll between the title and the texts and
  // buttons of the step, which stay in view.
  sbStep = new QScrollArea;
  sbStep->setObjectName(QStringLiteral("sbStep"));
  sbStep->setFrameShape(QFrame::NoFrame);
  // Makes plStep follow the size of the scroll area but never fall below its minimum, at which
  // point the scroll bars appear.
  sbStep->setWidgetResizable(true);
  sbStep->setWidget(plStep);
  // Each resize of the scroll area reaches FitThemeChoices through eventFilter.
  sbStep->installEventFilter(this);
  layout->addWidget(sbStep, 1);
  layout->addWidget(plStepContent);

  // Next and Back act on a release inside their label; the others on a click, which is the same.
  const auto onRelease = [this](TWelcomeButton* button, auto action) {
    // A release outside the label reports false, so pressing a button and dragging off it cancels
    // the action.
    connect(button, &TWelcomeButton::Released, this, [action](bool inside) {
      if (inside)
        action();
    });
  };
  onRelease(plNextButtonContainer, [this] { GoToNextStep(); });
  onRelease(plPrevButtonContainer, [this] { GoToPreviousStep(); });
  onRelease(plShareButtonContainer, [this] { ShareChosen(true); });
  onRelease(plDontShareButtonContainer, [this] { ShareChosen(false); });
  onRelease(plGetStartedButtonContainer, [this] { Finish(); });
  onRelease(plCloseButtonContainer, [this] { Finish(); });
  onRelease(plManageCloudButtonContainer, [this] { ManageCloud(); });

  tmUsageData = new QTimer(this);
  tmUsageData->setObjectName(QStringLiteral("tmUsageData"));
  // One tick is one second of the countdown. The timer is not started here but in GoToNextStep, on
  // entering the usage step.
  tmUsageData->setInterval(1000);
  connect(tmUsageData, &QTimer::timeout, this, [this] { tmUsageDataTimer(); });
  // Must stay last: ApplyTheme touches the panels, labels, radio buttons and buttons created
  // above.
  ApplyTheme();
}

void TWhatsNew::PrepareShow()
{
  // Remembered once at the start, so the route through the steps follows the setting as it was on
  // opening, not the choice made on the way.
  FUsageDataAlreadyShared = DeverirOptions.ShareUsageData;
  // The radio buttons are set before ApplyTheme, which colours the two frames by which one is
  // checked.
  rbWindowsTheme->setChecked(AppTheme() == themeWindows);
  rbDarkTheme->setChecked(AppTheme() == themeDark);
  FCurrentStep = wsDarkTheme;
  ApplyTheme();
  UpdateTitle();
  UpdateStepContent();
  UpdateStepButtons();
}

void TWhatsNew::GoToNextStep()
{
  // One step forward. The usage step is left out when sharing was already on, so the cloud step
  // then leads straight to the last one. On the last step nothing changes.
  if (FCurrentStep == wsDarkTheme)
    FCurrentStep = wsCloud;
  else if (FCurrentStep == wsCloud)
    FCurrentStep = FUsageDataAlreadyShared ? wsFinish : wsUsageData;
  else if (FCurrentStep == wsUsageData)
    FCurrentStep = wsFinish;
  UpdateTitle();
  UpdateStepContent();
  UpdateStepButtons();
  // Started after the buttons were updated, so the full number of seconds is on them before the
  // first tick. Back stays locked while the seconds run, so on a second visit the countdown is at
  // 0 and no timer is needed.
  if (FCurrentStep == wsUsageData && FUsageDataStepCountdown > 0)
    tmUsageData->start();
}

void TWhatsNew::GoToPreviousStep()
{
  // The last step has no way back: with neither case matching, the step stays as it is.
  if (FCurrentStep == wsCloud)
    FCurrentStep = wsDarkTheme;
  else if (FCurrentStep == wsUsageData)
    FCurrentStep = wsCloud;
  tmUsageData->stop();
  UpdateTitle();
  UpdateStepContent();
  UpdateStepButtons();
}

void TWhatsNew::tmUsageDataTimer()
{
  // Starting from 3, the ticks give 2, 1 and 0, and the buttons unlock with the third. The lower
  // bound matters because UpdateStepButtons tests for exactly 0.
  FUsageDataStepCountdown = std::max(0, FUsageDataStepCountdown - 1);
  UpdateStepButtons();
  if (FUsageDataStepCountdown == 0)
    tmUsageData->stop();
}

void TWhatsNew::UpdateTitle()
{
  plTitle->setVisible(FCurrentStep != wsFinish);
  laTitle->setText(WelcomeText(WelcomePages[FCurrentStep].Title));
}

void TWhatsNew::UpdateStepContent()
{
  // Indexed by step like WelcomePages; a new step needs its entry at the same place in both.
  QWidget* const pages[] = {plDarkTheme, plCloud, plUsageData, plFinish};
  for (int step = wsDarkTheme; step <= wsFinish; ++step)
    pages[step]->setVisible(step == FCurrentStep);
  plStepContent->show();
  const TWelcomePage& page = WelcomePages[FCurrentStep];
  laSubtitle->setText(WelcomeText(page.Subtitle));
  const QString first = WelcomeText(page.Description[0]);
  // An empty first half drops the whole description, so no lone blank remains.
  laDescription->setText(first.isEmpty() ? QString() : first + u' ' + WelcomeText(page.Description[1]));
  laRemark->clear();
  const bool usage = FCurrentStep == wsUsageData;
  laLearnMore->setVisible(usage);
  laRemark->setVisible(usage);
  // Only the pictures of the current step are drawn, in the colours of the present theme. That is
  // why ApplyTheme calls this method again after a change.
  const bool dark = IsDarkTheme();
  if (FCurrentStep == wsDarkTheme) {
    ShowPicture(imgWindowsTheme, QStringLiteral("windows"), dark);
    ShowPicture(imgDarkTheme, QStringLiteral("dark"), dark);
  } else if (FCurrentStep == wsCloud) {
    ShowPicture(imgCloud, QStringLiteral("cloud"), dark);
  } else if (FCurrentStep == wsUsageData) {
    ShowPicture(imgUsage, QStringLiteral("usage"), dark);
  } else {
    ShowPicture(imgFinish, QStringLiteral("finish"), dark);
  }
}

void TWhatsNew::UpdateStepButtons()
{
  const bool usage = FCurrentStep == wsUsageData;
  plNextButtonContainer->setVisible(FCurrentStep == wsDarkTheme || FCurrentStep == wsCloud);
  plPrevButtonContainer->setVisible(FCurrentStep == wsCloud || usage);
  plShareButtonContainer->setVisible(usage);
  plDontShareButtonContainer->setVisible(usage);
  plGetStartedButtonContainer->setVisible(FCurrentStep == wsFinish);
  plCloseButtonContainer->setVisible(false);
  if (usage) {
    // Takes the focus off whatever has it, so that ClickFocusedButton finds no button and an Enter
    // or Space carried over from the step before cannot answer the question. This runs again on
    // each tick.
    if (QWidget* focused = focusWidget())
      focused->clearFocus();
    const bool unlocked = FUsageDataStepCountdown == 0;
    for (TWelcomeButton* button : {plPrevButtonContainer, plShareButtonContainer, plDontShareButtonContainer})
      button->SetButtonEnabled(unlocked);
    // While locked, both choices show the seconds left, as in "Share (3)"; at 0 the suffix is
    // gone.
    const QString seconds = unlocked ? QString() : QStringLiteral(" (%1)").arg(FUsageDataStepCountdown);
    plShareButtonContainer->Label()->setText(WelcomeText("Share") + seconds);
    plDontShareButtonContainer->Label()->setText(WelcomeText("Don't Share") + seconds);
  } else {
    // Back is the same button on the cloud and usage steps, so a lock set on the usage step has to
    // be lifted here.
    plPrevButtonContainer->SetButtonEnabled(true);
  }
  // Enter or Space then finishes at once.
  if (FCurrentStep == wsFinish)
    plGetStartedButtonContainer->setFocus();
  plManageCloudButtonContainer->SetButtonEnabled(FCMContext != nullptr);
}

void TWhatsNew::SelectTheme(TDeverirTheme theme)
{
  QRadioButton* checked = theme == themeDark ? rbDarkTheme : rbWindowsTheme;
  // The radio buttons sit in different containers, so Qt does not make them exclude each other;
  // the other one is unchecked by hand. Both are set before ApplyTheme, which reads them for the
  // frame colours.
  checked->setChecked(true);
  (theme == themeDark ? rbWindowsTheme : rbDarkTheme)->setChecked(false);
  checked->setFocus();
  DeverirOptions.DeverirTheme = theme;
  ApplyTheme();
  if (FThemeChangedCallback)
    FThemeChangedCallback(theme);
}

// Marks the window as shown already here, so the mark is stored even if the last step is never
// finished. GoToNextStep then leads to that step.
void TWhatsNew::ShareChosen(bool share)
{
  SaveShareUsageData(share);
  MarkWelcomeScreenShown();
  GoToNextStep();
}

void TWhatsNew::Finish()
{
  MarkWelcomeScreenShown();
  // Set before accept(), so that a close event arriving from here on gets through closeEvent.
  FMayClose = true;
  accept();
}

// Without a context nothing opens, and the button stays disabled.
void TWhatsNew::ManageCloud()
{
  if (!FCMContext)
    return;
  // The wait cursor covers only the preparation. It is taken back before exec(), or it would stay
  // for as long as the cloud window is open.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TCloudManagerForm manager(this);
  manager.SetCMContext(FCMContext);
  manager.PrepareShow();
  QApplication::restoreOverrideCursor();
  manager.exec();
}

void TWhatsNew::ApplyTheme()
{
  SetWelcomeBackground(this, ThemeQColor(TThemeColor::WelcomeWindow));
  const QColor back = ThemeQColor(TThemeColor::WelcomePage);
  for (QWidget* panel : {plTitle, plStep, plStepContent})
    SetWelcomeBackground(panel, back);
  for (QWidget* page : {plDarkTheme, plCloud, plUsageData, plFinish})
    SetWelcomeBackground(page, back);
  SetWelcomeBackground(plLine, ThemeQColor(TThemeColor::WelcomeLine));
  SetWelcomeTextColor(laTitle, ThemeQColor(TThemeColor::WelcomeTitleText));
  SetWelcomeTextColor(laSubtitle, ThemeQColor(TThemeColor::WelcomeSubtitleText));
  for (QLabel* label : {laDescription, laRemark, laLearnMore, laCloudWelcome})
    SetWelcomeTextColor(label, ThemeQColor(TThemeColor::WelcomeDescriptionText));
  for (QRadioButton* radio : {rbWindowsTheme, rbDarkTheme})
    SetWelcomeTextColor(radio, ThemeQColor(TThemeColor::WelcomeChoiceText));
  // The checked theme's frame is coloured; the other shows the page.
  SetWelcomeBackground(plWindowsThemeContainer, rbWindowsTheme->isChecked() ? Rgb(0x99D8EA) : back);
  SetWelcomeBackground(plDarkThemeContainer,
                rbDarkTheme->isChecked() ? QApplication::palette().color(QPalette::Highlight) : back);
  // Searches all levels below the window because the buttons sit in different panels. Passing the
  // present focus keeps the focus edge through a theme change.
  for (TWelcomeButton* button : findChildren<TWelcomeButton*>())
    button->Paint(false, button->hasFocus());
  // The pictures hold fixed colours from when they were drawn, so a visible step is drawn again.
  // Before the window is on screen this is skipped, and PrepareShow updates the content itself.
  if (plStepContent->isVisible())
    UpdateStepContent();
}

void TWhatsNew::ClickFocusedButton()
{
  // Emits the signal a mouse release inside the label would give, so keyboard and mouse run the
  // same action. Another focused widget, such as a radio button, or a locked button does nothing.
  auto* button = qobject_cast<TWelcomeButton*>(focusWidget());
  if (button && button->isVisible() && button->IsButtonEnabled())
    emit button->Released(true);
}

void TWhatsNew::keyPressEvent(QKeyEvent* event)
{
  switch (event->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
  case Qt::Key_Space:
    ClickFocusedButton();
    break;
  // Esc moves forward instead of closing: like Next on the first two steps, like "Don't Share" on
  // the usage step and like "Get Started" on the last. While the countdown runs it does nothing,
  // but the key is still accepted below, so it goes no further.
  case Qt::Key_Escape:
    if (FCurrentStep == wsDarkTheme || FCurrentStep == wsCloud)
      GoToNextStep();
    else if (FCurrentStep == wsUsageData && !tmUsageData->isActive())
      ShareChosen(false);
    else if (FCurrentStep == wsFinish)
      Finish();
    break;
  default:
    TBaseForm::keyPressEvent(event);
    return;
  }
  event->accept();
}

// The window is left only through its buttons or Esc; a close asked by the window manager
// (Alt+F4) is refused.
void TWhatsNew::closeEvent(QCloseEvent* event)
{
  if (!FMayClose) {
    event->ignore();
    return;
  }
  TBaseForm::closeEvent(event);
}

bool TWhatsNew::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == sbStep && event->type() == QEvent::Resize)
    FitThemeChoices(static_cast<QResizeEvent*>(event)->size());
  else if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == imgWindowsTheme)
      SelectTheme(themeWindows);
    else if (watched == imgDarkTheme)
      SelectTheme(themeDark);
    else if (watched == laLearnMore && FCurrentStep == wsUsageData) {
      // exec() blocks here until the terms are closed; the usage step stays as it was.
      TUsageDataTermsForm terms(this);
      terms.exec();
    }
  } else if (event->type() == QEvent::KeyPress) {
    // The arrows move between the two themes and choose the one they land on.
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Returning true keeps the key from the radio button, which would otherwise handle the arrow
    // as well. SelectTheme moves the focus to the chosen radio button, so the opposite arrow leads
    // back from there.
    if (watched == rbWindowsTheme && key == Qt::Key_Right) {
      SelectTheme(themeDark);
      return true;
    }
    if (watched == rbDarkTheme && key == Qt::Key_Left) {
      SelectTheme(themeWindows);
      return true;
    }
  }
  return TBaseForm::eventFilter(watched, event);
}

// --- Settings --------------------------------------------------------------------------------

bool WelcomeScreenAlreadyShown()
{
  TDeverirRegistry registry;
  if (!registry.OpenKeyReadOnly(ProductKey))
    return false;
  // A missing value counts as 0, so as not shown. The number is read as signed: 1 or more means
  // shown, while 0xFFFFFFFF becomes -1 and does not.
  return int32_t(registry.ReadDword(WelcomeValueName).value_or(0)) >= 1;
}

void MarkWelcomeScreenShown()
{
  // A failure is not reported: if the key cannot be opened, nothing is marked and
  // WelcomeScreenAlreadyShown finds no new value.
  TDeverirRegistry registry;
  if (OpenProductKey(registry))
    registry.WriteDword(WelcomeValueName, 1);
}

void SaveShareUsageData(bool share)
{
  // The option is changed in memory first, because StoreOption is handed a pointer to this very
  // field.
  DeverirOptions.ShareUsageData = share;
  StoreOption(&DeverirOptions.ShareUsageData);
}
