// A one-line find bar: a search box with Previous, Next and Close buttons. The searching belongs
// to a handler (TSearchBarMiniHandler subclasses); typing searches at once, Enter searches again
// (backwards with Shift), Escape and Close hide the bar. No form of the program places it yet.
//
// Main thread only.
#pragma once

#include <QFrame>
#include <QStringList>

class TEdit;
class TPanel;
class TSpeedButton;
class TSearchBarMiniHandler;

class TSearchBarMiniFrame : public QFrame {
  Q_OBJECT
public:
  explicit TSearchBarMiniFrame(QWidget* parent = nullptr);
  ~TSearchBarMiniFrame() override;

  TEdit* SearchBox() const { return edFindMini; }
  TSpeedButton* PreviousButton() const { return btFindPrevious; }
  TSpeedButton* NextButton() const { return btFindNext; }
  TSpeedButton* CloseButton() const { return btClose; }
  TSearchBarMiniHandler* Handler() const { return FSearchBarMini; }
  bool Focused() const;

  // Makes the handler the active one; a new one is told so once.
  void UpdateSearchBarHandler(TSearchBarMiniHandler* value);
  void EnableDisableControls(bool enable);
  // The search box fills the bar; the button images are loaded once the bar has a form.
  void UpdateLayout();
  // The bar's colours in the theme.
  void ApplyTheme(bool dark);

protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void edFindMiniChange();
  void LoadButtonImages();

  friend class TSearchBarMiniHandler;

  TPanel* PanelSeparator;
  TPanel* PanelFindMini;
  TPanel* PanelFindMiniClient;
  TEdit* edFindMini;
  TPanel* PanelFindMiniRight;
  TSpeedButton* btFindPrevious;
  TSpeedButton* btFindNext;
  TSpeedButton* btClose;
  TSearchBarMiniHandler* FSearchBarMini = nullptr;
  bool FEnterDown = false;
  bool FImagesLoaded = false;
};

class TSearchBarMiniHandler {
public:
  explicit TSearchBarMiniHandler(TSearchBarMiniFrame* SearchBarMiniFrame);
  virtual ~TSearchBarMiniHandler();

  bool Focused() const { return FSearchBarMiniFrame->Focused(); }
  bool Showing() const { return FSearchBarMiniFrame->isVisible(); }
  bool SetFocusToMainControl = true;
  bool ReplaceAllMode() const { return FReplaceAllMode; }

  virtual void DoSearch(bool IsSearchNext) {}
  virtual void InitControls() {}
  virtual bool UpdateResultState(bool Found) { return FSearchBarMiniFrame->isEnabled(); }
  virtual void SearchNext() { DoSearch(true); }
  virtual void SearchPrevious() { DoSearch(false); }
  virtual void BecomeActiveSearchBarHandler() {}
  virtual void ShowFind();
  virtual void CloseFind(bool CloseForm) { FSearchBarMiniFrame->hide(); }
  virtual void ReflectFindResult() {}

  void DisableControls() { FSearchBarMiniFrame->EnableDisableControls(false); }
  void EnableControls() { FSearchBarMiniFrame->EnableDisableControls(true); }

protected:
  TSearchBarMiniFrame* FSearchBarMiniFrame;
  QStringList FSearchHistoryList;
  QString FPreviousSearchString;

private:
  bool FReplaceAllMode = false;
};
