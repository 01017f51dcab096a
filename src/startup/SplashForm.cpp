/*
 * Decides from the command line whether a splash is due, builds the window around its picture and
 * runs the scrolling credits. InitializeSplash creates the form and paints the picture alone,
 * ShowSplashTexts adds the text lines later, and FreeSplash deletes the form. The constructor
 * makes the child widgets first, then loads the picture, then lets FormCreate take the window
 * colour from it. imgCreditClick fills and places the credit lines and starts FTimer2, whose ticks
 * go through Timer2Timer to MoveCredits; FTailLeft and FHomeLeft carry the state of the icon row
 * between steps.
 */
#include "startup/SplashForm.h"

#include "core/ColorRoutines.h"
#include "core/KestrUtils.h"
#include "core/Localization.h"
#include "forms/WDialogs.h"
#include "forms/FormPlacement.h"
#include "icons/ImageControl.h"
#include "icons/ResourceImages.h"
#include "platform/DeverirRegistry.h"
#include "startup/QRCodeForm.h"
#include "theme/ThemePalette.h"

#include "ProductInfo.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Entries keep their dot and are in lower case, because IsOpenableFileParam lowers the argument's
// extension before comparing.
constexpr QStringView OpenableExtensions[] = {u".db",   u".db3",   u".sqlite", u".sqlite3", u".sql",    u".qmodel",
                                              u".qdm2", u".qdmc2", u".qdml2",  u".qbi",     u".qcharts"};

// The link icons in scrolling order, each with its picture and the page it opens; the chat
// picture opens no page but the window with the code to scan.
struct TLinkIcon {
  const char* Name;
  const char* Resource;
  const char* Address;
};
// The first entry leads the row: its x position is the home mark by which MoveCredits tells that
// the icons are back.
constexpr TLinkIcon LinkIcons[TSplashForm::LinkIconCount] = {
  {"imgDeverir", "SPLASH_WEBSITE", "https://www.example.com/"},
  {"imgSocial", "SPLASH_SOCIAL", "https://www.example.com/social"},
  {"imgMicroblog", "SPLASH_MICROBLOG", "https://www.example.com/posts"},
  {"imgNetwork", "SPLASH_NETWORK", "https://www.example.com/network"},
  {"imgVideo", "SPLASH_VIDEO", "https://www.example.com/videos"},
  {"imgFilm", "SPLASH_FILM", "https://www.example.com/films"},
  {"imgNews", "SPLASH_NEWS", "https://www.example.com/news"},
  {"imgTv", "SPLASH_TV", "https://www.example.com/shows"},
  {"imgPhotos", "SPLASH_PHOTOS", "https://www.example.com/photos"},
  {"imgChat", "SPLASH_CHAT", nullptr},
  {"imgStream", "SPLASH_STREAM", "https://www.example.com/live"},
  {"imgDevelopers", "SPLASH_DEVELOPERS", "https://www.example.com/developers"},
};

// The window's opacity while the chat code shows over it: 230 of 255.
constexpr qreal CodeWindowOpacity = 230.0 / 255.0;

constexpr QStringView CopyrightText = u"Copyright \u00A9 2026 Ambervale. All rights reserved.";
constexpr QStringView CreditsFirst = u"The Deverir Dravent team";
constexpr QStringView CreditsSecond = u"Ambervale";
constexpr QStringView CreditsNames[] = {u"Engine", u"Charts",        u"Dashboards", u"Workspaces",
                                        u"Design", u"Documentation", u"Testing",    u"Translations"};

// All three channels are equal, so the value reads the same in either channel order.
constexpr TColor LabelColor = 0xF0F0F0;

QFont MessageFont(int pointSize)
{
  QFont font = QApplication::font("QMessageBox");
  font.setPointSize(pointSize);
  return font;
}

QLabel* MakeLabel(QWidget* parent, const QRect& bounds, bool visible)
{
  auto* label = new QLabel(parent);
  label->setGeometry(bounds);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setVisible(visible);
  return label;
}

// The window's density as pixels per inch: 96 times its device-pixel ratio.
int PixelsPerInch(const QWidget* widget) { return qRound(96 * widget->devicePixelRatioF()); }

} // namespace

// Looks at the first argument alone and takes the extension from its last dot, dot included:
// "Sales.DB3" gives ".db3" and matches. An empty list or a name without a dot gives False; whether
// the file exists is not checked.
bool IsOpenableFileParam(const QStringList& arguments)
{
  if (arguments.isEmpty())
    return false;
  const QString& file = arguments.first();
  const qsizetype dot = file.lastIndexOf(u'.');
  if (dot < 0)
    return false;
  const QString extension = file.mid(dot).toLower();
  return std::find(std::begin(OpenableExtensions), std::end(OpenableExtensions), extension) !=
         std::end(OpenableExtensions);
}

bool IsBIUriParam(const QStringList& arguments)
{
  if (arguments.size() != 2 || arguments.at(0).toLower() != u"-uri"_s)
    return false;
  const QString uri = arguments.at(1).toLower();
  if (!uri.startsWith(u"deverir://"_s))
    return true;
  const QString rest = uri.mid(10);
  return rest.left(rest.indexOf(u'@')) == u"bi"_s;
}

bool IsOpenTableParam(const QStringList& arguments)
{
  return !arguments.isEmpty() && arguments.first().toLower() == u"-opentable"_s;
}

// A file must be the only argument here, while "-opentable" may be followed by others.
bool ShouldShowSplash(const QStringList& arguments)
{
  return arguments.isEmpty() || (arguments.size() == 1 && IsOpenableFileParam(arguments)) || IsBIUriParam(arguments) ||
         IsOpenTableParam(arguments);
}

QString GetVersionText(bool withLanguage)
{
  QString text = QString::number(ProductVersionMajor) + u'.' + QString::number(ProductVersionMinor) + u'.' +
                 QString::number(ProductVersionRelease);
  if (withLanguage)
    text += u" (English)"_s;
  return text;
}

// A key that cannot be opened, a missing value or any text other than exactly "themeDark" gives
// the light theme.
bool SplashThemeIsDark()
{
  TDeverirRegistry registry;
  if (!registry.OpenKeyReadOnly(u"\\Software\\Ambervale\\DeverirOrvanta"_s))
    return false;
  return registry.ReadString(u"DeverirTheme"_s).value_or(QString()) == u"themeDark"_s;
}

QString SplashResourceName(bool dark, int pixelsPerInch)
{
  return DpiResourceName(DarkResourceName(u"SPLASH"_s, dark), pixelsPerInch);
}

// Samples two pixels in from the left and two up from the bottom, (2, 498) in a picture 500 high.
// The size test keeps that point inside the picture; a null image has width 0 and so takes the
// theme's colour.
QColor SplashFormColor(const QImage& picture, bool dark)
{
  if (picture.width() > 2 && picture.height() > 2)
    return picture.pixelColor(2, picture.height() - 2).toRgb();
  return ThemeQColor(TThemeColor::SplashForm, dark ? themeDark : themeWindows);
}

TSplashForm::TSplashForm(QWidget* owner) : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint)
{
  setObjectName(u"SplashForm"_s);
  setFixedSize(602, 502);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::black);
  setPalette(palette);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  CreateComponents();
  MoveToActiveMonitor();
  // On a screen lower or narrower than the picture the window is cut to the screen's available
  // area, centred there, rather than running off it.
  FitWindowToScreen(this);
  // Drawn by us: the window manager adds no frame, so the panel is inset by one pixel and the
  // form's colour shows around it as the border.
  FPanelBackground->setGeometry(1, 1, 600, 500);
  FImBackground->setGeometry(FPanelBackground->rect());
  // The theme is read from the settings store once for the picture and the form's colour.
  const bool dark = SplashThemeIsDark();
  // The picture must be in place before FormCreate, which samples it for the window's colour.
  LoadPictures(dark);
  FormCreate(dark);
}

// Builds the children in their starting state; Qt's parent ownership frees them with the form. The
// picture stays hidden until FormCreate has set the colour, and the icons and credit lines stay
// hidden here as well.
void TSplashForm::CreateComponents()
{
  FPanelBackground = new QWidget(this);
  FPanelBackground->setAutoFillBackground(true);
  QPalette white = FPanelBackground->palette();
  white.setColor(QPalette::Window, Qt::white);
  FPanelBackground->setPalette(white);
  FImBackground = new TImage(FPanelBackground);
  FImBackground->SetStretch(true);
  FImBackground->setVisible(false);
  FLaVersion = MakeLabel(FPanelBackground, QRect(50, 280, 500, 120), true);
  FLaVersion->setWordWrap(true);
  FLaVersion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FLaCopyright = MakeLabel(FPanelBackground, QRect(10, 465, 580, 20), true);
  for (int i = 0; i < LinkIconCount; ++i) {
    auto* icon = new TImage(FPanelBackground);
    icon->setObjectName(QString::fromLatin1(LinkIcons[i].Name));
    // Icons are 30 wide with a gap of 6: the last one stands at 50 + 11 * 36 = 446 and ends at
    // 476, clear of the credits button at 495.
    icon->setGeometry(50 + i * 36, 420, 30, 30);
    icon->SetStretch(true);
    icon->setCursor(Qt::PointingHandCursor);
    icon->setVisible(false);
    // Lets eventFilter see the icon's Show event and load its picture then.
    icon->installEventFilter(this);
    FLinkIcons[i] = icon;
  }
  FImgCredit = new TImage(FPanelBackground);
  FImgCredit->setGeometry(495, 420, 30, 30);
  FImgCredit->setVisible(false);
  // Label 0 is the caption and shares its row with label 1; labels 2 and 3 follow 15 pixels apart.
  // Only the tops last, since imgCreditClick sets the widths and left edges.
  const int creditTops[4] = {410, 410, 425, 440};
  for (int i = 0; i < 4; ++i)
    FLaCredits[i] = MakeLabel(FPanelBackground, QRect(500, creditTops[i], 10, 15), false);
  FTimer1 = new QTimer(this);
  FTimer1->setInterval(10000);
  connect(FTimer1, &QTimer::timeout, this, &TSplashForm::imgCreditClick);
  FTimer2 = new QTimer(this);
  FTimer2->setInterval(30);
  connect(FTimer2, &QTimer::timeout, this, &TSplashForm::Timer2Timer);
}

// Without an active window, or with one on this form's own screen, the centred position from the
// constructor stays.
void TSplashForm::MoveToActiveMonitor()
{
  const QWidget* active = QApplication::activeWindow();
  if (!active || !active->screen() || active->screen() == screen())
    return;
  move(active->screen()->availableGeometry().topLeft());
}

void TSplashForm::LoadPictures(bool dark)
{
  LoadPngResourceIntoImage(FImBackground, SplashResourceName(dark, PixelsPerInch(this)), true);
}

bool TSplashForm::eventFilter(QObject* watched, QEvent* event)
{
  // A link icon takes its picture when it is first shown: the splash itself never shows them.
  if (event->type() == QEvent::Show)
    for (int i = 0; i < LinkIconCount; ++i)
      if (watched == FLinkIcons[i] && FLinkIcons[i]->Picture().isNull())
        LoadPngResourceIntoImage(
          FLinkIcons[i], DpiResourceName(QString::fromLatin1(LinkIcons[i].Resource), PixelsPerInch(this)), true);
  // The event is passed on, so the icon still handles its own Show.
  return QWidget::eventFilter(watched, event);
}

void TSplashForm::FormCreate(bool dark)
{
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, SplashFormColor(FImBackground->Picture(), dark));
  setPalette(palette);
  FImBackground->setVisible(true);

  // -1 means that no icon has yet left on the left side; MoveCredits replaces it with the place
  // where the icons come in again.
  FTailLeft = -1;
  FHomeLeft = FLinkIcons[0]->x();
  FLongestCreditLabel = FLaCredits[1];
  FMoveInterval = 2;

  FLaVersion->setFont(MessageFont(10));
  SetTextColor(FLaVersion, LabelColor);
  FLaVersion->setText(u"Version %1"_s.arg(GetVersionText(false)));
  FLaVersion->move(FLaVersion->x(), FLaVersion->y() + 24);
  for (QLabel* label : FLaCredits)
    SetTextColor(label, LabelColor);
  FLaCopyright->setFont(MessageFont(10));
  SetTextColor(FLaCopyright, LabelColor);
  FLaCopyright->setText(CopyrightText.toString());
}

// Showing the texts repaints at once instead of waiting for the event loop, which may not be
// running yet during start-up. A hidden window is left to its first paint.
void TSplashForm::SetTextsShown(bool shown)
{
  FLaVersion->setVisible(shown);
  FLaCopyright->setVisible(shown);
  if (shown && isVisible())
    repaint();
}

// childAt finds the visible child under the pointer, so hidden icons and credit lines take no
// clicks. The caption label is left out: only the three lines of names speed up the credits.
void TSplashForm::mousePressEvent(QMouseEvent* event)
{
  QWidget* target = childAt(event->position().toPoint());
  const auto icon = std::find(FLinkIcons.begin(), FLinkIcons.end(), target);
  if (target == FImgCredit && FImgCredit->isVisible())
    imgCreditClick();
  else if (target && icon != FLinkIcons.end())
    LinkIconClick(int(icon - FLinkIcons.begin()));
  else if (target && target != FLaCredits[0] &&
           std::find(FLaCredits.begin(), FLaCredits.end(), target) != FLaCredits.end())
    laCreditsClick();
  QWidget::mousePressEvent(event);
}

void TSplashForm::ShowQRCode()
{
  // The hourglass shows until the window has opened.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  auto* form = new TQRCodeForm(this);
  form->setWindowOpacity(CodeWindowOpacity);
  // The zero timer is queued before exec blocks and fires in the dialog's own event loop; a
  // restore placed after exec would leave the hourglass up until the window closed.
  QTimer::singleShot(0, form, [] { QGuiApplication::restoreOverrideCursor(); });
  form->exec();
  delete form;
}

void TSplashForm::LinkIconClick(int index)
{
  // The null address, not the index, selects the code window, so entries of LinkIcons can change
  // places.
  if (!LinkIcons[index].Address) {
    ShowQRCode();
    return;
  }
  const QString address = QString::fromLatin1(LinkIcons[index].Address);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const bool opened = QDesktopServices::openUrl(QUrl(address));
  // Restored before the question below, which would otherwise appear under the hourglass; each
  // override needs its own restore.
  QGuiApplication::restoreOverrideCursor();
  // Without a web browser the desktop opens nothing: the user gets the address instead.
  if (!opened && WConfirmQuestionEx(Translate(u"Open Web Page"_s), Translate(u"Copy Address"_s),
                                    Translate(u"The web page %1 could not be opened: no web browser was found. "
                                              u"Copy its address to open it in a browser yourself?"_s)
                                      .arg(address),
                                    false) == mrOk)
    QGuiApplication::clipboard()->setText(address);
}

// Starts a run of the credits: deals the names out over three lines, lines them up beyond the
// right edge and starts FTimer2. Both a click on the button and FTimer1's timeout lead here.
void TSplashForm::imgCreditClick()
{
  FImgCredit->setVisible(false);
  FHomeLeft = FLinkIcons[0]->x();
  FLaCredits[0]->setText(u"Credits: "_s);
  FLaCredits[1]->setText(CreditsFirst.toString());
  FLaCredits[2]->setText(CreditsSecond.toString());
  FLaCredits[3]->clear();
  // Seeded from the clock, so the order of the names changes from run to run.
  QRandomGenerator random(quint32(QDateTime::currentMSecsSinceEpoch()));
  QStringList remaining;
  for (const QStringView name : CreditsNames)
    remaining.append(name.toString());
  const auto width = [](QLabel* label) { return label->fontMetrics().horizontalAdvance(label->text()); };
  while (!remaining.isEmpty()) {
    // takeAt removes the name it returns, so each name appears once and the loop ends after as
    // many rounds as there are names.
    const QString name = remaining.takeAt(random.bounded(int(remaining.size())));
    QLabel* narrowest = *std::min_element(FLaCredits.begin() + 1, FLaCredits.end(),
                                          [&](QLabel* a, QLabel* b) { return width(a) < width(b); });
    narrowest->setText(narrowest->text().isEmpty() ? QString(25, u' ') + name
                                                   : narrowest->text() + QString(6 + random.bounded(2), u' ') + name);
  }
  // The labels must have their final widths before the longest is chosen and before the lines are
  // placed behind the caption.
  for (QLabel* label : FLaCredits)
    label->resize(width(label) + 2, label->height());
  // The three lines share one left edge, so the widest also ends furthest right and marks the end
  // of the credits for MoveCredits.
  FLongestCreditLabel = *std::max_element(FLaCredits.begin() + 1, FLaCredits.end(),
                                          [](QLabel* a, QLabel* b) { return a->width() < b->width(); });
  // The caption starts just outside the panel on the right, and the names 10 pixels behind it:
  // with a caption 52 wide in a panel of 600 they start at 662.
  FLaCredits[0]->move(FPanelBackground->width(), FLaCredits[0]->y());
  for (int i = 1; i < 4; ++i)
    FLaCredits[i]->move(FLaCredits[0]->x() + FLaCredits[0]->width() + 10, FLaCredits[i]->y());
  for (QLabel* label : FLaCredits)
    label->setVisible(true);
  FTimer2->setInterval(40);
  FTimer2->start();
  FMoveInterval = 2;
  // The first tick measures from here; an older time would make its step jump.
  FLastMoveTime = QDateTime::currentMSecsSinceEpoch();
}

// Doubles the speed from 2 to 4 to 8 pixels per timer interval and then leaves it there.
void TSplashForm::laCreditsClick()
{
  if (FMoveInterval < 4 * 2)
    FMoveInterval *= 2;
}

void TSplashForm::Timer2Timer()
{
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // The step follows the time really gone, so late ticks do not slow the credits: 100 ms at 2
  // pixels per 40 ms gives 5 pixels.
  const int step = qRound(double(now - FLastMoveTime) * FMoveInterval / FTimer2->interval());
  FLastMoveTime = now;
  MoveCredits(step);
}

void TSplashForm::MoveCredits(int step)
{
  // Holds back painting while the widgets move one by one, so that a step appears as a whole.
  setUpdatesEnabled(false);
  // The icons move until the first of them has left on the left, which sets FTailLeft, and after
  // that for as long as it stands right of its home.
  if (FTailLeft <= 0 || FHomeLeft < FLinkIcons[0]->x()) {
    for (TImage* icon : FLinkIcons) {
      icon->move(icon->x() - step, icon->y());
      // True once the icon is wholly past the left edge. The first one to get there fixes
      // FTailLeft, 150 pixels behind the longest line, and the later icons come in at that same
      // place.
      if (icon->x() < -icon->width()) {
        if (FTailLeft <= 0)
          FTailLeft = FLongestCreditLabel->x() + FLongestCreditLabel->width() + 150;
        // The way it went past the edge in this step it has gone behind the credits too: the
        // icons keep their spacing however long a step was.
        icon->move(FTailLeft + icon->x() + icon->width(), icon->y());
      }
    }
    // Back home, the row stands where it stood before the credits, not a step's part further.
    if (FTailLeft > 0 && FLinkIcons[0]->x() <= FHomeLeft) {
      // With home at 50 and the first icon at 48, back is 2 and the whole row shifts right by 2.
      const int back = FHomeLeft - FLinkIcons[0]->x();
      for (TImage* icon : FLinkIcons)
        icon->move(icon->x() + back, icon->y());
    }
  }
  for (QLabel* label : FLaCredits)
    label->move(label->x() - step, label->y());
  // The first icon follows about 150 pixels behind the longest line, so at ordinary steps it
  // reaches home before this sum falls below 0 and the timer stops.
  if (FLongestCreditLabel->x() + FLongestCreditLabel->width() + 150 < 0) {
    FTimer2->stop();
    FImgCredit->setVisible(false);
  }
  setUpdatesEnabled(true);
  update();
}

void InitializeSplash()
{
  // mid(1) drops the program's own name, which the argument tests do not expect.
  if (!ShouldShowSplash(QCoreApplication::arguments().mid(1)))
    return;
  SplashForm = new TSplashForm;
  SplashForm->SetTextsShown(false);
  SplashForm->show();
  SplashForm->repaint();
}

void ShowSplashTexts()
{
  if (SplashForm)
    SplashForm->SetTextsShown(true);
}

void FreeSplash()
{
  // Deleting nil does nothing, so this also works when no splash was made; clearing the pointer
  // turns a later ShowSplashTexts into a no-op.
  delete SplashForm;
  SplashForm = nullptr;
}
