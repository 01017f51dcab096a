// The import wizard's custom field format dialog: the value formatting of one field (its dates,
// times, numbers and binary values as texts) edited in the core library's pane on a working copy
// of the format the import reads the field with (its own, else its source's).
// OK gives the field a copy of the working formatting of its own (the working one goes with the
// dialog, whatever the button), and the field's previous custom formatting goes; Cancel
// and the close button leave the field as it was.
//
// The caller sets the form service, the field mapping, the table mapping and its form identity,
// calls prepareShow, shows the dialog modally and reads FSaved. Main thread only.
#pragma once

#include "forms/BaseForm.h"

#include "engine/CCDeverirConventions.h"

#include <QPointer>

class QFrame;
class QPushButton;
class TControlFrame;

class TImportCustomField : public TBaseForm {
  Q_OBJECT
public:
  explicit TImportCustomField(QWidget* owner = nullptr);
  ~TImportCustomField() override;

  void prepareShow();

  TDeverirHandle FImportFormHandle = 0;
  TDeverirHandle FCMImportFieldMappingHandle = 0;
  TDeverirHandle FCMImportTableMappingHandle = 0;
  // The working formatting the pane edits while the dialog is open.
  TDeverirHandle FCMImportFieldDataFormattingHandle = 0;
  uint32_t FParentFormID = 0;
  bool FSaved = false;

  QFrame* plSeparator;
  QPushButton* btOK;
  QPushButton* btCancel;

  TControlFrame* ControlFrame() const { return FControlFrame.data(); }

private:
  void btOKClick();
  void DeleteWorkingFormatting();

  QPointer<TControlFrame> FControlFrame;
};
