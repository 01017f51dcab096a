// The record navigator at the bottom of the data editor: eleven flat buttons that move the cursor
// (first, previous, next, last), add and delete records, apply or discard every cached change,
// refresh, and stop long work. Its data link answers the state the buttons follow and performs
// the built-in action of a button; BeforeAction may take a click over (answering false skips the
// built-in action and AfterAction), AfterAction follows a built-in action.
//
// In the grid layout (IsFormView false) the four movement buttons are hidden; the Insert button
// is never shown. Every visible button is a tenth of the bar wide, whatever their number.
#pragma once

#include "dataeditor/DataEditRules.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class QToolButton;
class QTimer;

// What the navigator is bound to.
class TNavigatorDataLink {
public:
  virtual ~TNavigatorDataLink() = default;
  virtual TNavigatorState NavigatorState() const = 0;
  // The built-in action of First … Refresh (Insert and Stop have none).
  virtual void NavigatorAction(TKNavigateBtn button) = 0;
};

class TKDBNavigator : public QWidget {
  Q_OBJECT

public:
  explicit TKDBNavigator(QWidget* parent = nullptr);

  void SetDataLink(TNavigatorDataLink* link);
  TNavigatorDataLink* DataLink() const { return FDataLink; }
  QToolButton* Button(TKNavigateBtn button) const { return FButtons[button]; }

  bool IsFormView() const { return FIsFormView; }
  void SetIsFormView(bool formView);
  // Hints set by the owner; an empty entry keeps the default hint of its button.
  QStringList Hints() const { return FHints; }
  void SetHints(const QStringList& hints);

  // A click on the button: BeforeAction, the built-in action, AfterAction.
  void BtnClick(TKNavigateBtn button);
  std::function<bool(TKNavigateBtn button)> BeforeAction;
  std::function<void(TKNavigateBtn button)> AfterAction;

  // The buttons follow the data link's state again.
  void EnableBtnsAll();
  // While background work runs: only Stop, or nothing at all.
  void DisableBtnsExceptStopBtn();
  void DisableBtnsAll();
  // Reloads the buttons' pictures for the theme.
  void SetupButtonsImage();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void ApplyHints();
  void Layout();
  void SetEnabledButtons(const std::array<bool, KNavigateBtnCount>& enabled);
  void StartRepeat(TKNavigateBtn button);

  TNavigatorDataLink* FDataLink = nullptr;
  std::array<QToolButton*, KNavigateBtnCount> FButtons{};
  QStringList FHints;
  bool FIsFormView = true;
  QTimer* FRepeatTimer = nullptr;
  TKNavigateBtn FRepeating = nbFirst;
};
