// One-time hint bubbles: a popover with an optional icon, a one-line caption and a close glyph.
// Closing it by its glyph stores a shown-once flag in the settings store, after which the same
// hint is never created again. THintPopoverManager creates the hints of one form and shows,
// hides and closes them in groups: all hints of a form, the hints sharing a flag's value name,
// the hints of one control.
//
// Main thread only.
#pragma once

#include "widgets/Popover.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TImage;
class TLabel;

class THintPopoverInfo : public TPopoverInfo {
public:
  QString Caption;
  // An item of the 16-pixel icon collection; -1 for none.
  int ImageIndex = -1;
  // A named picture, used when ImageIndex is negative.
  QString ImageResourceName;
  // The settings key holding the shown-once flag; only keys under "Software\Ambervale\Deverir".
  QString RegistryKey;
  // The flag's value name, which is also the group of the hint.
  QString RegistryValueName;
  // The widget whose width the bubble keeps within, its caption wrapping onto more lines where one
  // line would be wider; none: the caption on one line.
  QPointer<QWidget> WidthLimit;
};

class THintPopover : public TPopover {
  Q_OBJECT
public:
  explicit THintPopover(QWidget* owner);

  THintPopoverInfo* HintInfo() const { return FHintInfo.get(); }
  void SetHintInfo(std::unique_ptr<THintPopoverInfo> info) { FHintInfo = std::move(info); }
  TPopoverInfo* GetPopoverInfo() override { return FHintInfo.get(); }

  // Whether the flag under that key and value name says the hint was shown.
  static bool AlreadyShow(const QString& ARegKey, const QString& ARegValueName);
  virtual void WriteAlreadyShow(bool AAlreadyShow);
  virtual void SetAlreadyShow(bool AAlreadyShow) { WriteAlreadyShow(AAlreadyShow); }
  // The close glyph: stores the flag and closes the bubble.
  void imgCloseClick();

  TImage* FeatureImage() const { return imgFeature; }
  TLabel* FeatureLabel() const { return laFeature; }
  TImage* CloseImage() const { return imgClose; }

protected:
  // Lays the icon, the caption and the close glyph out and sizes the bubble to them.
  void ApplyBorderColor() override;
  // Lays the bubble out again for the width it may take now, then places it.
  void PlacePopover(const QRect& targetScreenRect, TPopoverPosition position) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void LayOutContent();

  QWidget* plMain;
  TImage* imgFeature;
  TLabel* laFeature;
  TImage* imgClose;
  std::unique_ptr<THintPopoverInfo> FHintInfo;
};

struct THintPopoverCache {
  QPointer<QWidget> OwnerForm;
  QPointer<QWidget> OwnerControl;
  QPointer<THintPopover> HintPopoverForm;
  QString RegistryValueName;
  std::function<void(QWidget* control)> CloseEvent;
  // The hint's address, only compared: while the hint is being destroyed it is no longer a
  // THintPopover, so the guarded pointer above must not be read to find its entry.
  const QObject* HintIdentity = nullptr;
};

// The hints of one form. Hints are windows owned by their controls: the manager frees only its
// list.
class THintPopoverManager : public QObject {
  Q_OBJECT
public:
  using TCloseEvent = std::function<void(QWidget* control)>;

  // Takes the info in every case. False when there is no info or the hint was already shown;
  // true when the control already has a hint (nothing new is made) or a new one was made.
  bool TryCreateHint(std::unique_ptr<THintPopoverInfo> AHintInfo, QWidget* AOwnerForm, QWidget* AOwnerControl,
                     bool AShowAfterCreate, TCloseEvent ACloseEvent = {});
  bool CheckHintExistByOwnerControl(QWidget* AOwnerControl) const;
  void ShowHintsInOwnerForm(QWidget* AOwnerForm);
  void ShowHintsInOwnerForm(QWidget* AOwnerForm, const QString& ARegistryValueName);
  void HideHintsInOwnerForm(QWidget* AOwnerForm);
  void HideHintsInOwnerForm(QWidget* AOwnerForm, const QString& ARegistryValueName);
  // Closes every hint of the group; with update, the flag is written once, by the last made.
  void CloseHints(const QString& ARegistryValueName, bool AUpdateRegistry);
  void CloseHintByOwnerControl(QWidget* AOwnerControl, bool AUpdateRegistry);
  // The control's hint and the other hints of its group.
  void CloseHintsByOwnerControl(QWidget* AOwnerControl, bool AUpdateRegistry);

  const QList<THintPopoverCache>& Caches() const { return FHintPopoverCaches; }

private:
  void HintPopoverClose(TPopover* sender);
  void HintPopoverDestroy(QObject* sender);
  std::optional<THintPopoverCache> TakeFirst(const std::function<bool(const THintPopoverCache&)>& match);
  void CloseEntry(const THintPopoverCache& entry, bool AUpdateRegistry);
  void ForEachInForm(QWidget* form, const QString* valueName, const std::function<void(THintPopover*)>& step);

  QList<THintPopoverCache> FHintPopoverCaches;
};
