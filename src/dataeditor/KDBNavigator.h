// The record navigator at the bottom of the data editor: eleven flat buttons that move the cursor
// (first, previous, next, last), add and delete records, apply or discard every cached change,
// refresh, and stop long work. Its data link answers the state the buttons follow and performs
// the built-in action of a button; BeforeAction may take a click over (answering false skips the
// built-in action and AfterAction), AfterAction follows a built-in action.
//
// In the grid layout (IsFormView false) the four movement buttons are hidden; the Insert button
// is never shown. Every visible button is a tenth of the bar wide, whatever their number.
//
// The bar takes the keyboard focus as one control (Tab, or a press on a button, which becomes its
// focused button): Right and Left move between the visible buttons, Space clicks the focused one,
// which shows a dotted focus frame while the bar has the focus.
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

  // A click on the button: BeforeAction, the built-in action, AfterAction. With ConfirmDelete on
  // (the default), the built-in delete asks "Delete record?" first.
  void BtnClick(TKNavigateBtn button);
  bool ConfirmDelete() const { return FConfirmDelete; }
  void SetConfirmDelete(bool confirm) { FConfirmDelete = confirm; }
  // The button that has the focus frame while the bar has the keyboard focus.
  TKNavigateBtn FocusedButton() const { return FFocusedButton; }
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
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  class TKNavButton;
  void SetFocusedButton(TKNavigateBtn button);
  void ButtonPressed(TKNavigateBtn button);
  void ApplyHints();
  void Layout();
  void SetEnabledButtons(const std::array<bool, KNavigateBtnCount>& enabled);
  void StartRepeat(TKNavigateBtn button);

  TNavigatorDataLink* FDataLink = nullptr;
  std::array<QToolButton*, KNavigateBtnCount> FButtons{};
  QStringList FHints;
  bool FIsFormView = true;
  bool FConfirmDelete = true;
  TKNavigateBtn FFocusedButton = nbFirst;
  QTimer* FRepeatTimer = nullptr;
  TKNavigateBtn FRepeating = nbFirst;
};
