// The base of the tabs that show the data of one object (a table or a view) instead of designing
// it. The tab names that object as its context object, so that what asks a form for its context
// object (the open-tab records, the form services) treats a data tab like a designer.
#pragma once

#include "forms/DockableBaseForm.h"

class TCMBase;

class TDataDockableBaseForm : public TDockableBaseForm {
  Q_OBJECT
public:
  using TDockableBaseForm::TDockableBaseForm;

  // The object the tab works on; nil until a subclass sets it. Not owned: wrappers live until
  // the program ends.
  TCMBase* ContextObject() const { return FContextObject; }
  void SetContextObject(TCMBase* object) { FContextObject = object; }

  // The context object's handle, nil without one.
  TDeverirHandle GetContextObjectHandle() override;

private:
  TCMBase* FContextObject = nullptr;
};
