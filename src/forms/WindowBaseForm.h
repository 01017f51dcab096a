// The base of every window the user switches between: workspace windows, tab forms and the
// stand-alone windows of other subsystems. It keeps the program-wide list of such windows,
// through which the core library's dirty-object callback finds the form of a form service,
// and brings a window to the front.
//
// Threads: the lists change on the main thread only; FindWindowFormOfService may be called
// from any thread (the core library reports dirty objects on whatever thread makes them).
#pragma once

#include "forms/LibccBaseForm.h"

#include <optional>

class TWindowBaseForm;

// A form found by its form service, with the id its steps must test.
struct TWindowFormRef {
  TLibccBaseForm* Form;
  uint32_t FormID;
};

class TWindowBaseForm : public TLibccBaseForm {
  Q_OBJECT
public:
  explicit TWindowBaseForm(QWidget* owner = nullptr);
  ~TWindowBaseForm() override;

  int IconIndex() const { return FIconIndex; }
  // A window of its own is shown normal, raised and activated.
  static void BringWindowToFront(QWidget* window);

protected:
  int FIconIndex = 0;
};

// Every TWindowBaseForm that exists, in the order of creation.
QList<TWindowBaseForm*> WindowFormList();
std::optional<TWindowFormRef> FindWindowFormOfService(TDeverirHandle service);
