// The splash window shown while the program starts: the product picture in the current theme and
// density, the version and the notice line. It is also the base of the about window, which shows
// its hidden link icons and the credits button; the credits then scroll across the window.
#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <array>

class QLabel;
class QTimer;
class TImage;

// Whether a command line (the arguments after the program) deserves a splash.
bool IsOpenableFileParam(const QStringList& arguments);
bool IsBIUriParam(const QStringList& arguments);
bool IsOpenTableParam(const QStringList& arguments);
bool ShouldShowSplash(const QStringList& arguments);

// "3.0.8", with " (English)" when withLanguage is set.
QString GetVersionText(bool withLanguage);

// Whether the theme stored in the settings store is the dark one; the options are not loaded yet
// when the splash appears.
bool SplashThemeIsDark();

// The splash picture's resource name for the theme and density.
QString SplashResourceName(bool dark, int pixelsPerInch);
// The form's colour: the picture's near its lower left corner, so that the border blends in, or
// the theme's when the picture is 2 by 2 pixels or smaller.
QColor SplashFormColor(const QImage& picture, bool dark);

class TSplashForm : public QWidget {
  Q_OBJECT

public:
  explicit TSplashForm(QWidget* owner = nullptr);

  TImage* imBackground() const { return FImBackground; }
  QLabel* laVersion() const { return FLaVersion; }
  QLabel* laCopyright() const { return FLaCopyright; }
  TImage* imgCredit() const { return FImgCredit; }
  QTimer* Timer2() const { return FTimer2; }
  const std::array<QLabel*, 4>& laCredits() const { return FLaCredits; }
  static constexpr int LinkIconCount = 12;
  // The link icons in scrolling order.
  const std::array<TImage*, LinkIconCount>& ButtonList() const { return FLinkIcons; }
  // The version and notice lines; without them the window paints its picture only.
  void SetTextsShown(bool shown);
  // One step of the running credits, step pixels to the left: what the timer does each time,
  // by the time gone since the step before.
  void MoveCredits(int step);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateComponents();
  void MoveToActiveMonitor();
  void LoadPictures(bool dark);
  void FormCreate(bool dark);
  // Opens the icon's web page with the desktop's handler, or for the chat icon the window with
  // the code to scan, modally.
  void LinkIconClick(int index);
  void ShowQRCode();
  void imgCreditClick();
  void laCreditsClick();
  void Timer2Timer();

  QWidget* FPanelBackground = nullptr;
  TImage* FImBackground = nullptr;
  QLabel* FLaVersion = nullptr;
  QLabel* FLaCopyright = nullptr;
  std::array<TImage*, LinkIconCount> FLinkIcons{};
  TImage* FImgCredit = nullptr;
  std::array<QLabel*, 4> FLaCredits{};
  QTimer* FTimer1 = nullptr;
  QTimer* FTimer2 = nullptr;

  int FTailLeft = -1;
  int FHomeLeft = 0;
  QLabel* FLongestCreditLabel = nullptr;
  int FMoveInterval = 0;
  qint64 FLastMoveTime = 0;
};

// The splash created at start-up, or nil.
inline TSplashForm* SplashForm = nullptr;

// Shows the splash when the command line deserves one: its picture at once, its texts with
// ShowSplashTexts, so that its first paint does not wait for the font database.
void InitializeSplash();
void ShowSplashTexts();
// Frees the splash; the main block calls it once the first window has appeared.
void FreeSplash();
