// The modal save dialog of the object designers. For a new object it asks for the name and
// shows, live, the script that saving under that name would run; for an existing object it
// shows the script of the pending changes. Its check box turns the preview on save off.
//
// Main thread only; created, set up, shown and freed by the designer's save.
#pragma once

#include "forms/BaseForm.h"

class TButton;
class TCheckBox;
class TEdit;
class TLabel;
class TLibccBaseForm;
class TPanel;
class TSQLPreviewView;

class TSaveDialogWithSQLPreviewForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TSaveDialogWithSQLPreviewForm(QWidget* owner = nullptr);

  TButton* btCancel;
  TButton* btOK;
  TLabel* laObjectName;
  TEdit* edObjectName;
  TLabel* laSQLPreview;
  TCheckBox* ckPreviewOption;
  TPanel* plClient;
  TPanel* plClientTop;
  TPanel* plClientSQLPreView;
  TPanel* plClientSQLPreViewTop;
  TPanel* plClientSQLPreViewTopRight;
  TPanel* plClientSQLPreViewClient;
  TPanel* plClientBottom;

  void SetParentBaseForm(TLibccBaseForm* value) { FParentBaseForm = value; }
  void SetAskNameTitle(const QString& value) { FAskNameTitle = value; }
  void SetAskNameMessage(const QString& value) { FAskNameMessage = value; }
  void SetAsNew(bool value) { FAsNew = value; }
  bool AsNew() const { return FAsNew; }
  QString EnteredObjectName() const { return FEnteredObjectName; }
  void SetObjectName(const QString& name);
  void FocusObjectName();
  // The read-only script view; nil when the program has no script views.
  TSQLPreviewView* SQLPreview() const { return FEESQLPreview; }

  // Texts, the script view, the first script and the focus.
  virtual void SetupControls();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void RefreshSQL();
  void OKClick();

  TLibccBaseForm* FParentBaseForm = nullptr;
  TSQLPreviewView* FEESQLPreview = nullptr;
  QString FAskNameTitle;
  QString FAskNameMessage;
  QString FEnteredObjectName;
  bool FAsNew = false;
  int FOriginalClientHeight = 0;
};
