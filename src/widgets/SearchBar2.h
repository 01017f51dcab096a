// The find and replace bar that lies, hidden until asked for, along the bottom of an editing
// area. The bar owns only its controls: what is searched, how, and what is highlighted belongs to
// a handler (TSearchBar2Handler and its subclasses in SearchBar2Handlers.h), one per kind of
// target. A host creates one frame, one handler per target view, and calls UpdateSearchBarHandler
// when the view changes; every user action on the bar goes to the active handler.
//
// Main thread only.
#pragma once

#include "widgets/DeverirComboBox.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

#include <functional>

class QAction;
class QHBoxLayout;
class QMenu;
class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TPanel;
class TSpeedButton;
class TSearchBar2Handler;

// The find box with recent searches. Two marker items may stand among the recents: the heading
// row, kept first, and the clear row, kept last; the drop-down puts them in place.
class TSearchComboBox : public TDeverirComboBox {
  Q_OBJECT
public:
  static inline const QString TitleItem = QStringLiteral("[TITLE]");
  static inline const QString ClearItem = QStringLiteral("[CLEAR]");

  explicit TSearchComboBox(QWidget* parent = nullptr);

  QString HeaderCaption;
  QString ClearActionCaption;
  // The user emptied the list with the clear row.
  std::function<void(TSearchComboBox* sender)> OnClearAllItems;

  void showPopup() override;

protected:
  void Select(int index) override;
};

class TSearchBar2Frame : public QFrame {
  Q_OBJECT
public:
  explicit TSearchBar2Frame(QWidget* parent = nullptr);
  ~TSearchBar2Frame() override;

  TDeverirComboBox* FindBox() const { return cbFind; }
  QString FindText() const;
  TEdit* ReplaceEdit() const { return edReplace; }
  TCheckBox* ReplaceCheck() const { return ckReplace; }
  TSpeedButton* FindSettingButton() const { return btFindSetting; }
  TSpeedButton* FindPreviousButton() const { return btFindPrev; }
  TSpeedButton* FindNextButton() const { return btFindNext; }
  TSpeedButton* CloseButton() const { return btClose; }
  TButton* ReplaceButton() const { return btReplace; }
  TButton* ReplaceAllButton() const { return btReplaceAll; }
  TLabel* WarningLabel() const { return laWarning; }
  TLabel* MessageLabel() const { return laMessage; }
  TPanel* FindRow() const { return PanelFind; }
  TPanel* ReplaceRow() const { return PanelReplace; }
  QMenu* OptionsMenu() const { return PopupOptions; }

  QAction* miFindData;
  QAction* miFindColumn;
  QAction* miBar1;
  QAction* miHighlightAll;
  QAction* miIncrementalSearch;
  QAction* miBar2;
  QAction* miMatchCase;
  QAction* miRegex;
  QAction* miWholeWord;

  TSearchBar2Handler* Handler() const { return FSearchBar2; }
  // Makes the handler the active one and lets it set the shared controls up; the active handler
  // again does nothing.
  void UpdateSearchBarHandler(TSearchBar2Handler* Value);
  // The find box or the replace field has the keyboard focus.
  bool Focused() const;
  bool ShowingReplace() const;
  // Switches the find box between a recents box and a plain one; items and text start empty.
  void SetSupportFindWithRecents(bool Value);
  bool SupportFindWithRecents() const;

  void EnableDisableControls(bool Enable);
  // A warning (the red "Phrase not found") or a message on the right of the find row.
  void SetMessageText(bool ShowWarning, const QString& Msg);
  // The find box takes 40 % of the width, the replace field lies under it at the same width.
  void UpdateLayout();
  // Where the options menu opens for the button: below it, or above when it would not fit above
  // the bottom of the available area.
  static QPoint OptionsMenuPosition(const QRect& buttonOnScreen, const QRect& availableArea, int menuHeight);
  void ShowOptionsMenu();
  // The height of the find row, and of both rows.
  int FindRowHeight() const;
  int FindAndReplaceHeight() const;

signals:
  void VisibleChanged(bool visible);

protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void SetupCaptions();
  void SetupLayout();
  void SetupFindBox(TDeverirComboBox* box);
  void ApplyTheme();
  void BindImages();
  void UnbindImages();
  void cbFindChange();
  void cbFindKeyDown(QKeyEvent* key);
  void edReplaceKeyDown(QKeyEvent* key);
  // The close button and Escape: the handler's own close request when it has one, else CloseFind.
  void CloseRequested();

  friend class TSearchBar2Handler;

  TPanel* PanelSeparator;
  TPanel* PanelFind;
  TSpeedButton* btFindSetting;
  TDeverirComboBox* cbFind = nullptr;
  TSpeedButton* btFindPrev;
  TSpeedButton* btFindNext;
  TCheckBox* ckReplace;
  TPanel* PanelFindClient;
  TLabel* laWarning;
  TLabel* laMessage;
  TSpeedButton* btClose;
  TPanel* PanelReplace;
  TEdit* edReplace;
  TButton* btReplace;
  TButton* btReplaceAll;
  QMenu* PopupOptions;
  QHBoxLayout* FFindRowLayout;
  QWidget* FReplaceIndent;

  TSearchBar2Handler* FSearchBar2 = nullptr;
  QWidget* FBaseFormForImageBinding = nullptr;
  bool FEnterDown = false;
};

// The handler protocol. A handler drives the frame it was created with; the frame's actions
// reach the active handler through these virtual operations. The constructor runs the base
// InitControls; a subclass constructor runs its own once its fields are set.
class TSearchBar2Handler {
public:
  static constexpr int MaxSearchHistory = 500;

  explicit TSearchBar2Handler(TSearchBar2Frame* SearchBar2Frame);
  virtual ~TSearchBar2Handler();
  TSearchBar2Handler(const TSearchBar2Handler&) = delete;
  TSearchBar2Handler& operator=(const TSearchBar2Handler&) = delete;

  TSearchBar2Frame* Frame() const { return FSearchBar2Frame; }
  bool Focused() const { return FSearchBar2Frame->Focused(); }
  bool Showing() const { return FSearchBar2Frame->isVisible(); }
  bool ShowingReplace() const { return FAllowReplace && FSearchBar2Frame->PanelReplace->isVisible(); }
  bool AllowReplace() const { return FAllowReplace; }
  void SetAllowReplace(bool Value);
  bool ReplaceAllMode() const { return FReplaceAllMode; }
  const QStringList& SearchHistory() const { return FSearchHistoryList; }

  // Set: the current search was asked for by the user, not by typing; it may move the focus to
  // the target and its text goes to the recents.
  bool SetFocusToMainControl = true;
  QString PreviousSearchString;
  // When set, the close button and Escape call it instead of CloseFind.
  std::function<void()> OnCustomCloseFind;

  virtual void DoSearch(bool IsSearchNext) {}
  virtual void InitControls();
  virtual void UpdateResultState(bool Found);
  virtual void UpdateFindList() {}
  virtual void ApplyHighlightAll() {}
  virtual bool SupportSearchHistory() const { return false; }
  virtual void HandleCbFindSelect() {}
  virtual void HandleCbFindSelectItem() {}
  virtual void HandleCbFindClearAllItems();
  virtual void HandleMiHighlightAllClick() { ApplyHighlightAll(); }
  virtual void HandleMiFindDataClick() {}
  virtual void HandleMiFindColumnClick() {}
  virtual void SearchNext();
  virtual void SearchPrevious();
  virtual void RecordSearchHistory();
  virtual void BecomeActiveSearchBarHandler() {}
  virtual void ShowFind();
  virtual void CloseFind(bool CloseForm);
  virtual void ReflectFindResult() {}
  virtual void ShowReplace();
  virtual void CloseReplace();
  virtual void Replace(bool ReplaceAll) {}
  virtual void Apply(bool Close);
  virtual void Cancel(bool ResetData);

  void DisableControls() { FSearchBar2Frame->EnableDisableControls(false); }
  void EnableControls();

protected:
  void SetReplaceAllMode(bool Value) { FReplaceAllMode = Value; }
  QString FindText() const { return FSearchBar2Frame->FindText(); }
  // The find box gets the focus when it can and its text is selected.
  void FocusFindBox();

  TSearchBar2Frame* FSearchBar2Frame;
  QStringList FSearchHistoryList;

private:
  QPointer<TSearchBar2Frame> FFrameGuard;
  bool FAllowReplace = true;
  bool FReplaceAllMode = false;
};
