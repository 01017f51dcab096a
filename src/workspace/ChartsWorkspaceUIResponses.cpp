// The workspace window: the core library's requests for the user's attention. A response is
// copied on the posting thread and shown on the main thread in the designer tab of its object:
// an error bar below the chart, or an overlay over a chart designer. Responses that ask for a
// dialog of their own are not shown in this build.
#include "workspace/ChartsWorkspaceDesignForm.h"

#include "chart/ChartsChartDesign.h"
#include "chart/ChartsChartPresentation.h"
#include "engine/CCDeverir.h"
#include "model/CMChartsUIResponse.h"
#include "startup/DeverirThreadCenter.h"
#include "startup/Localization.h"
#include "theme/ProgramTabStrip.h"
#include "workspace/ChartsDesignTabForm.h"

#include <QApplication>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr int32_t ResponseTypeErrorBar = 9;
constexpr int32_t ResponseTypeOverlayActiveTab = 7;
constexpr int32_t CompletedCloseOverlay = 1;
constexpr int32_t CompletedCloseErrorBar = 2;
// Without user information the completion closes everything.
constexpr int32_t CompletedAllFlags = 0xFFFFFF;

struct TUIResponseRecord {
  int32_t ResponseType = 0;
  QString Title;
  QString Message;
  QString URL;
  TDeverirHandle ChartObj = 0;
  int IconName = 32516;
  QList<TChartsChartDesignForm::TErrorBarAction> Actions;
};

// The stock icon of a response type: question, warning, error, else information.
int IconOf(int32_t responseType)
{
  switch (responseType) {
  case 3:
    return 32514;
  case 6:
    return 32515;
  case 7:
    return 32513;
  default:
    return 32516;
  }
}

TUIResponseRecord ReadResponse(TDeverirHandle handle)
{
  TUIResponseRecord record;
  if (!handle)
    return record;
  TCMChartsUIResponse response;
  response.setCCHandle(handle);
  const TCMReadAccess access(response);
  record.ResponseType = response.ResponseType();
  record.ChartObj = response.ChartObj();
  record.Title = response.Title();
  record.Message = response.Message();
  record.URL = response.URL();
  TCMChartsUIResponseAction action;
  for (uint32_t i = 0; i < response.ActionsCount(); ++i) {
    action.setCCHandle(response.GetAction(i));
    const TCMReadAccess actionAccess(action);
    record.Actions.append({action.Description(), action.CCHandle()});
  }
  record.IconName = IconOf(record.ResponseType);
  return record;
}

TChartsChartDesignForm* ChartDesignerOfTab(TDeverirRkSmartTabs* tabs, int index)
{
  if (index < 1)
    return nullptr;
  auto* tab = qobject_cast<TChartsDesignTabForm*>(tabs->Model().TabObject(index));
  return tab ? tab->findChild<TChartsChartDesignForm*>() : nullptr;
}

} // namespace

void TChartsWorkspaceDesignForm::OnChartsUIResponseRequired(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                            void*)
{
  TUIResponseRecord record = ReadResponse(TDeverirHandle(reinterpret_cast<uintptr_t>(ccUserInfo)));
  QueueIfAlive([record = std::move(record)](TChartsWorkspaceDesignForm* form) {
    const int index = form->FindTabIndexOfObject(record.ChartObj);
    TChartsChartDesignForm* designer = ChartDesignerOfTab(form->DeverirRkSmartTabs, index);
    if (record.ResponseType == ResponseTypeErrorBar) {
      if (designer)
        designer->UpdateNotificationBarError(record.Message, record.URL, Translate(u"Learn More"_s), &record.Actions);
      return;
    }
    const bool overlay = record.ResponseType == 1 || record.ResponseType == 5 ||
                         record.ResponseType == ResponseTypeOverlayActiveTab;
    if (!overlay || form->plLoading->isVisible() || !designer)
      return;
    QWidget* focused = QApplication::focusWidget();
    if (focused && designer->isAncestorOf(focused))
      designer->FLastActiveControl = focused;
    if (record.ResponseType == ResponseTypeOverlayActiveTab && form->DeverirRkSmartTabs->ActiveTab() != index)
      return;
    const TDeverirHandle action = record.Actions.isEmpty() ? 0 : record.Actions.first().second;
    const QString caption = record.Actions.isEmpty() ? QString() : record.Actions.first().first;
    designer->ShowOverlayDialog(QString(), record.Message, record.IconName, caption, [form, action] {
      // The form service is read when the button is pressed.
      const TDeverirHandle service = form->CSFormHandle();
      DeverirThreadCenter->StartThread(
        [service, action] { CCDeverir->chartsWorkspaceFormRunUIResponseAction(service, action); });
    });
  });
}

void TChartsWorkspaceDesignForm::OnChartsUIResponseCompleted(void*, const QString&, TDeverirHandle, void* ccUserInfo,
                                                             void*)
{
  TDeverirHandle object = 0;
  int32_t flags = CompletedAllFlags;
  if (ccUserInfo) {
    const auto* bytes = static_cast<const std::byte*>(ccUserInfo);
    std::memcpy(&object, bytes, sizeof(object));
    std::memcpy(&flags, bytes + 12, sizeof(flags));
  }
  if (!object)
    return;
  QueueIfAlive([object, flags](TChartsWorkspaceDesignForm* form) {
    const int index = form->FindTabIndexOfObject(object);
    TChartsChartDesignForm* designer = ChartDesignerOfTab(form->DeverirRkSmartTabs, index);
    if (!designer)
      return;
    QWidget* refocus = nullptr;
    if ((flags & CompletedCloseOverlay) && designer->IsShowingOverlayDialog()) {
      designer->CloseOverlayDialog();
      refocus = designer->FLastActiveControl;
    }
    if (flags & CompletedCloseErrorBar)
      designer->CloseNotificationBarError();
    if (refocus && !IsPresentationShown() && form->DeverirRkSmartTabs->ActiveTab() == index &&
        QApplication::focusWidget() != refocus && refocus->isVisible() && refocus->isEnabled() &&
        designer->isAncestorOf(refocus) && refocus->window() == form)
      refocus->setFocus();
  });
}
