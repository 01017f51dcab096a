// The root of every window, dialog, popup and tab form.
//
// Identity: each form holds a form id, live from its construction to its destruction (and
// replaced by RenewFormID). Work that leaves the main thread captures the id (tmpFormID) and
// every step that comes back asks IsFormIDAlive (tmpFormID) first, doing nothing for a form
// that is gone.
//
// While a worker runs, DisableUI records each control's and action's Enabled and the focused
// control in a TEnableDisableBookmark, disables them and parks the focus in a hidden trap;
// EnableUI gives everything back. The form also offers the scaled-value and milli-point
// conversions, the row layout of property pages, the theme hook and the keyboard-shortcut
// overlay (Ctrl+Shift+/ on forms whose ShouldShowShortCutOverlay is true).
//
// Main thread only.
#pragma once

#include "core/FormIdentities.h"
#include "forms/EnableDisableBookmark.h"
#include "forms/FeatureTourHooks.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QLineEdit;
class QWheelEvent;
class TShortCutOverlay;

// A keyboard-shortcut sheet: its title and its sections, each a title and its rows of an action
// and its key.
using TShortCutSection = QPair<QString, QList<QPair<QString, QString>>>;
struct TShortCutSheet {
  QString Title;
  QList<TShortCutSection> Sections;
};

// What a form offers to attach to an AI chat; Init means nothing.
struct STAIChatAttachFormInfo {
  QString BubbleCaption;
  QString BubbleHintAttach;
  QString BubbleHintAttached;
  int BubbleImageIndex = -1;
  class TBaseForm* Form = nullptr;
  uint32_t FormID = 0;
  void* FormServiceHandle = nullptr;
  void Init() { *this = STAIChatAttachFormInfo(); }
};

struct STAICodeBlockAction {
  QString Caption;
  std::function<void(const QString& ACode)> Event;
  static STAICodeBlockAction New(const QString& ACaption, std::function<void(const QString&)> AEvent)
  {
    return {ACaption, std::move(AEvent)};
  }
};

class TBaseForm : public QDialog {
  Q_OBJECT
public:
  explicit TBaseForm(QWidget* owner = nullptr);
  ~TBaseForm() override;

  uint32_t FormID() const { return FFormID; }
  // A new id: work captured under the old one finds the form gone.
  uint32_t RenewFormID();
  virtual uint32_t RenewFormIDVirtual();

  double ScalingFactor() const { return FScalingFactor; }
  void SetScalingFactor(double value) { FScalingFactor = value; }
  // The scale of the screen the form is on now (its pixels per inch / 96).
  float CurrentScaleFactor() const;
  int GetScaledValue(int value) const;
  int PixelToMilliPt(int APixel) const;
  int MilliPtToPixel(int AMilliPt) const;
  // The pixels per inch the form was last scaled to (96 × the scale of its screen); a move to
  // a screen of another scale scales the form again. Subclasses rebuild what depends on the
  // density (images) and call the inherited step.
  int CurrentPPI() const { return FCurrentPPI; }
  virtual void ScaleForPPI(int NewPPI);

  // A wheel turn over an embedded form goes to it first; when it leaves the turn unhandled,
  // this form handles it.
  void ForwardMouseWheelToSubForm(QWidget* subForm, QWheelEvent* event);

  virtual void DisableUI(TEnableDisableBookmark& bookmark);
  virtual void DisableUIOwn();
  virtual void EnableUI(TEnableDisableBookmark& bookmark);
  virtual void EnableUIOwn();
  QLineEdit* FocusTrap() const { return FFocusTrap; }

  // One row of a property page: 28 high (scaled), taller for a tall control, each visible
  // control centred in it; top moves below the row and a container takes the new top as height.
  virtual void LayoutRow(int& top, const QList<QWidget*>& controls, QWidget* container);

  // The manual's keyword of the form: F1 opens the manual at its chapter (ManualHelp.h).
  const QString& HelpKeyword() const { return FHelpKeyword; }
  void SetHelpKeyword(const QString& keyword) { FHelpKeyword = keyword; }

  // Whether the form, shown as a window of its own, opens within the available area of its screen,
  // centred on its owner or the screen (FitWindowToScreen, FormPlacement.h); off unless turned on.
  bool FitsScreenOnShow() const { return FFitsScreenOnShow; }
  void SetFitsScreenOnShow(bool value) { FFitsScreenOnShow = value; }

  // The keyboard-shortcut sheet: the one the form was given (SetShortCutSheet), empty until then.
  virtual QString GetShortCutSheetTitle();
  virtual int GetShortCutSectionCount();
  virtual QString GetShortCutSectionTitle(int section);
  virtual int GetShortCutItemCount(int section);
  virtual QString GetShortCutItemKey(int section, int item);
  virtual QString GetShortCutItemValue(int section, int item);
  virtual void SetShortCutPrevFocusControl(QWidget* control);
  virtual bool ShouldShowShortCutOverlay();
  void ShowShortCutOverlay();
  void HideShortCutOverlay();
  TShortCutOverlay* ShortCutOverlay() const { return FShortCutOverlay; }
  void SetShortCutSheet(TShortCutSheet sheet) { FShortCutSheet = std::move(sheet); }

  // The colours a form keeps of its own (the program's style themes its controls); runs once
  // before the form is first shown (ThemeApplied), and again whenever a subclass asks. A plain
  // form has none.
  virtual void ApplyTheme();
  bool ThemeApplied() const { return FThemeApplied; }

  // The feature tour this form hosts (FeatureTourHooks.h); none for the unknown type.
  TBaseForm* FeatureTour() const { return FFeatureTour; }
  TFeatureTourType FeatureTourType() { return GetFeatureTourType(); }
  virtual TFeatureTourType GetFeatureTourType();
  virtual void ShowFeatureTour(bool skipFinished, bool restart);
  virtual void PopupFeatureTour(bool withDelay);
  virtual void HideFeatureTour();
  virtual void CloseFeatureTour();
  virtual void RepopupFeatureTour();
  virtual void ShowHelpFeatureTour(TBaseForm* AFeatureTour);

  virtual STAIChatAttachFormInfo ObtainAIChatAttachmentInfo(bool AForDisplayOnly);
  virtual std::unique_ptr<QList<STAICodeBlockAction>> ObtainAICodeBlockActions();

protected:
  bool event(QEvent* event) override;
  // While a tour shows, Enter, Escape and the arrow keys typed in the form's controls move
  // through its cards.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // A form that goes away with its close takes its tour with it.
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // No control of a form carries a what's-this text: a right click where no control has a menu
  // of its own opens none (the dialog's would offer a "What's This?" that explains nothing).
  void contextMenuEvent(QContextMenuEvent* event) override;
  // After the platform's showing: the place of DoShow.
  virtual void DoShow() {}

private:
  void DisableControls(QWidget* control, TEnableDisableBookmark& bookmark, QWidget* focused);
  bool EnableControls(QWidget* control, TEnableDisableBookmark& bookmark, QWidget*& refocus);
  void SetFeatureTour(TBaseForm* tour);
  bool RouteKeyToFeatureTour(QObject* watched, QKeyEvent* event);

  uint32_t FFormID = 0;
  double FScalingFactor = 1.0;
  TEnableDisableBookmark FEnableDisableBookmark;
  bool FThemeApplied = false;
  bool FFitsScreenOnShow = false;
  QLineEdit* FFocusTrap = nullptr;
  TShortCutOverlay* FShortCutOverlay = nullptr;
  QPointer<QWidget> FShortCutPrevFocusControl;
  TShortCutSheet FShortCutSheet;
  int FCurrentPPI = 96;
  bool FForwardingToSubForm = false;
  QPointer<TBaseForm> FFeatureTour;
  QString FHelpKeyword;
};

// Whether object is one of the program's forms: the tab objects that a tab strip lets float
// (TDeverirRkSmartTabs::IsForm).
bool IsBaseForm(QObject* object);
