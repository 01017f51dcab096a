#include "forms/WindowBaseForm.h"

#include <mutex>

namespace {

struct TWindowForms {
  std::mutex Lock;
  QList<TWindowBaseForm*> Forms;
};

TWindowForms& WindowForms()
{
  static TWindowForms forms;
  return forms;
}

} // namespace

TWindowBaseForm::TWindowBaseForm(QWidget* owner)
  : TLibccBaseForm(owner)
{
  FCCConnType = ccUnknown;
  const std::lock_guard lock(WindowForms().Lock);
  WindowForms().Forms.append(this);
}

TWindowBaseForm::~TWindowBaseForm()
{
  const std::lock_guard lock(WindowForms().Lock);
  WindowForms().Forms.removeOne(this);
}

void TWindowBaseForm::BringWindowToFront(QWidget* window)
{
  if (!window)
    return;
  window = window->window();
  if (window->isMinimized())
    window->showNormal();
  window->raise();
  window->activateWindow();
}

QList<TWindowBaseForm*> WindowFormList()
{
  const std::lock_guard lock(WindowForms().Lock);
  return WindowForms().Forms;
}

// The form id is read under the lock that its destructor takes, so the reference is of a
// form that existed at that moment; its steps test the id on the main thread.
std::optional<TWindowFormRef> FindWindowFormOfService(TDeverirHandle service)
{
  const std::lock_guard lock(WindowForms().Lock);
  for (TWindowBaseForm* form : WindowForms().Forms)
    if (form->CSFormHandle() == service)
      return TWindowFormRef{form, form->FormID()};
  return std::nullopt;
}
