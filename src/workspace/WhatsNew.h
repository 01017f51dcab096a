// The welcome window a new installation shows at its first workspace window: four pages that let
// the user choose the program's theme, point to the cloud service, ask whether usage data may be
// shared (its buttons unlock after a three-second countdown) and greet with a finish picture.
// Answering the usage question or leaving by Get Started marks the window as shown in the
// settings, so that it does not come back. Borderless and modal; it can be left only through its
// buttons or Esc. Main thread.
#pragma once

#include "forms/BaseForm.h"

#include "core/DeverirTheme.h"

#include <QLabel>

#include <functional>

class QFrame;
class QRadioButton;
class QScrollArea;
class QTimer;
class TCMContext;
class TImage;

enum TWhatsNewStep { wsDarkTheme = 0, wsCloud = 1, wsUsageData = 2, wsFinish = 3 };

// A button of the welcome window: a label in a frame whose colour draws the border. The frame
// takes the focus; the label reports presses and releases (inside: the release point lies in it).
class TWelcomeButton : public QFrame {
  Q_OBJECT
public:
  TWelcomeButton(const QString& name, bool blue, QWidget* parent);

  QLabel* Label() const { return FLabel; }
  bool IsBlue() const { return FBlue; }
  // Paints label and frame: pressed or not, focused or not, in the enabled or disabled look.
  void Paint(bool pressed, bool focused);
  // Enables or disables the frame (which then blocks input) and repaints in that state's
  // unpressed, unfocused look; the label stays enabled so that it keeps its own colours.
  void SetButtonEnabled(bool enabled);
  bool IsButtonEnabled() const { return isEnabled(); }

signals:
  void Pressed();
  void Released(bool inside);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  QLabel* FLabel;
  bool FBlue;
};

class TWhatsNew : public TBaseForm {
  Q_OBJECT
public:
  explicit TWhatsNew(QWidget* owner = nullptr);

  TCMContext* CMContext() const { return FCMContext; }
  void SetCMContext(TCMContext* context) { FCMContext = context; }
  // Reads the usage-data option and the theme, shows the first page and keeps the window on the
  // desktop.
  void PrepareShow();
  // Called after every theme choice, with the chosen theme.
  void SetThemeChangedCallback(std::function<void(TDeverirTheme)> callback) { FThemeChangedCallback = std::move(callback); }
  void ApplyTheme() override;

  TWhatsNewStep CurrentStep() const { return FCurrentStep; }
  int UsageDataStepCountdown() const { return FUsageDataStepCountdown; }

  QWidget* plTitle;
  QLabel* laTitle;
  QWidget* plStep;
  QWidget* plDarkTheme;
  QWidget* plCloud;
  QWidget* plUsageData;
  QWidget* plFinish;
  QWidget* plStepContent;
  QFrame* plLine;
  QLabel* laSubtitle;
  QLabel* laDescription;
  QLabel* laLearnMore;
  QLabel* laRemark;
  QFrame* plWindowsThemeContainer;
  QFrame* plDarkThemeContainer;
  TImage* imgWindowsTheme;
  TImage* imgDarkTheme;
  QRadioButton* rbWindowsTheme;
  QRadioButton* rbDarkTheme;
  TImage* imgCloud;
  QLabel* laCloudWelcome;
  TImage* imgUsage;
  TImage* imgFinish;
  TWelcomeButton* plNextButtonContainer;
  TWelcomeButton* plPrevButtonContainer;
  TWelcomeButton* plShareButtonContainer;
  TWelcomeButton* plDontShareButtonContainer;
  TWelcomeButton* plGetStartedButtonContainer;
  TWelcomeButton* plCloseButtonContainer;
  TWelcomeButton* plManageCloudButtonContainer;
  QTimer* tmUsageData;
  QScrollArea* sbStep = nullptr;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FormCreate();
  QWidget* CreateThemePage();
  void ScaleThemeChoices(double scale);
  void FitThemeChoices(QSize room);
  QWidget* CreatePicturePage(const QString& name, TImage*& image);
  TWelcomeButton* NewButton(const QString& name, const QString& text, bool blue, QWidget* parent);
  void GoToNextStep();
  void GoToPreviousStep();
  void UpdateTitle();
  void UpdateStepContent();
  void UpdateStepButtons();
  void SelectTheme(TDeverirTheme theme);
  void ShareChosen(bool share);
  void Finish();
  void ManageCloud();
  void tmUsageDataTimer();
  void ClickFocusedButton();

  TCMContext* FCMContext = nullptr;
  TWhatsNewStep FCurrentStep = wsDarkTheme;
  int FUsageDataStepCountdown = 3;
  bool FUsageDataAlreadyShared = false;
  bool FMayClose = false;
  std::function<void(TDeverirTheme)> FThemeChangedCallback;
};

// Whether the settings say that the welcome window was shown (its value is positive).
bool WelcomeScreenAlreadyShown();
// Writes the settings' mark that the welcome window was shown.
void MarkWelcomeScreenShown();
// Writes the usage-data option and stores it.
void SaveShareUsageData(bool share);
