// The "SQL Preview" page that a form-service form adds to its page control: the script of the
// pending changes, or, on its "DDL" tab, the object's definition before and after the changes
// side by side with the differing lines marked. Simple mode (the form's UseSimpleSQLPreview)
// shows the script of the changes alone, with line numbers.
//
// The page asks its form for every script (ObtainSQLForPreviewType) and refreshes whenever it
// is shown, when its tab switch changes and through RefreshControls while it is visible, so it
// always reflects the form's current pending changes.
//
// The script views come from the factory the program sets (SQLPreviewView.h).
//
// Main thread only.
#pragma once

#include "theme/ThemedControls.h"

class TUnderlineTabControl;
class TLibccBaseForm;
class TSQLPreviewView;

class TSQLPreviewTabSheet : public TTabSheet {
  Q_OBJECT
public:
  // The owner is the form-service form whose scripts the page shows; any other owner gives a
  // page without scripts.
  explicit TSQLPreviewTabSheet(QWidget* owner);

  QString Caption() const { return FCaption; }
  // The caption, also on the page control's tab when the page stands in one.
  void SetCaption(const QString& caption);
  int ImageIndex() const { return -1; }

  virtual void SetupControls();
  // Refreshes the scripts, only while the page is visible.
  virtual void RefreshControls();
  // Shows the scripts of the form's current pending changes.
  void RefreshSQL();

  TLibccBaseForm* ParentBaseForm() const { return FParentBaseForm; }
  TPanel* MainPanel() const { return FEEMainPanel; }
  TPanel* LeftPanel() const { return FEELeftPanel; }
  TPanel* RightPanel() const { return FEERightPanel; }
  TSQLPreviewView* LeftMemo() const { return FEELeftMemo; }
  TSQLPreviewView* RightMemo() const { return FEERightMemo; }
  TUnderlineTabControl* TabSwitch() const { return FUnderlineTabControl; }
  TPanel* LeftNoChangePanel() const { return FLeftNoChangePanel; }
  TPanel* LeftTitlePanel() const { return FLeftTitlePanel; }
  TPanel* RightTitlePanel() const { return FRightTitlePanel; }
  bool IsComparingText() const { return FIsComparingText; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  QByteArray ScriptOf(int previewType) const;
  bool IsSimpleMode() const;
  TSQLPreviewView* CreateMemo(TPanel* panel);
  void SetMemoVisible(TSQLPreviewView* memo, bool visible);
  TPanel* CreateTitlePanel(TPanel* side, const QString& title);
  void ShowSingleText(const QString& text);
  void ShowComparedTexts(const QString& before, const QString& after);

  TLibccBaseForm* FParentBaseForm = nullptr;
  TPanel* FEEMainPanel = nullptr;
  TPanel* FEELeftPanel = nullptr;
  TPanel* FEERightPanel = nullptr;
  TSQLPreviewView* FEELeftMemo = nullptr;
  TSQLPreviewView* FEERightMemo = nullptr;
  TUnderlineTabControl* FUnderlineTabControl = nullptr;
  TPanel* FLeftNoChangePanel = nullptr;
  TPanel* FLeftTitlePanel = nullptr;
  TPanel* FRightTitlePanel = nullptr;
  bool FIsComparingText = false;
  QString FCaption;
};
