/*
 * Gives the answers a designer gets when its window overrides nothing: dialogs report that they
 * are not available, factories for optional widgets return null, and lists are empty. The used-by
 * list choice and the dialogs' session memory are held in the host object itself, so they last as
 * long as it does.
 */
#include "widgets/ChartsDesignerHost.h"

#include "widgets/QueryTextEditor.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMetaEnum>
#include <QUrl>

QString WindowActionName(TWindowAction action)
{
  // An enumerator renamed in the header changes the name returned here too. A value outside the
  // enum has no key and gives a null string.
  return QString::fromLatin1(QMetaEnum::fromType<TWindowAction>().valueToKey(int(action)));
}

bool TChartsDesignerHost::OpenContainingFolder(const QString& file)
{
  // Only the path is used, so "/data/a/report.txt" opens "/data/a"; a relative path is resolved
  // against the current directory.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
}

std::unique_ptr<TQueryTextEditor> TChartsDesignerHost::CreateQueryTextEditor(QWidget* parent)
{
  return CreatePlainQueryTextEditor(parent);
}

QWidget* TChartsDesignerHost::CreateParameterPane(QWidget*, TQueryTextEditor&) { return nullptr; }

THintPopoverManager* TChartsDesignerHost::HintPopoverManager() { return nullptr; }

bool TChartsDesignerHost::IsFlattenTree() const { return FIsFlattenTree; }

void TChartsDesignerHost::SetIsFlattenTree(bool value) { FIsFlattenTree = value; }

QList<QPair<QString, TDeverirHandle>> TChartsDesignerHost::ObtainDashboardList() const { return {}; }

TChartsFormSessionInfoSaveLoadManager& TChartsDesignerHost::ChartsFormSessionInfoSaveLoadManager()
{
  return FFormSessionInfo;
}

bool TChartsDesignerHost::AddDataSourceConnections(QWidget*, TDeverirHandle, TDeverirHandle, const QList<TDeverirHandle>&)
{
  return false;
}

bool TChartsDesignerHost::EditDuplicatedConnection(QWidget*, TDeverirHandle) { return false; }

bool TChartsDesignerHost::EditDataSourceConnection(QWidget*, TDeverirHandle, TDeverirHandle,
                                                   const QList<TDeverirHandle>&, bool& edited)
{
  // The out parameter is set even on refusal, so the caller never reads an uninitialised value.
  edited = false;
  return false;
}

void TChartsDesignerHost::CloseConnectionInAllDataSourceForms(TDeverirHandle) {}

bool TChartsDesignerHost::SelectAnotherConnection(QWidget*, TDeverirHandle, TDeverirHandle, TDeverirHandle& chosen)
{
  chosen = 0;
  return false;
}

QWidget* TChartsDesignerHost::CreateChartPresentation(QWidget*, const TChartDashboardPresentation&) { return nullptr; }

TDVDashboardObjectListSortBy TChartsDesignerHost::DashboardObjectListSortBy() const
{
  // The setter below ignores its value, so without an override this stays the z-order whatever the
  // user chose.
  return dvDashboardObjectListSortByZOrder;
}

void TChartsDesignerHost::SetDashboardObjectListSortBy(TDVDashboardObjectListSortBy) {}
