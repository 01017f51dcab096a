#include "workspace/ChartsWorkspaceDesignForm.h"

#include <QGuiApplication>

TChartsWorkspaceDesignForm::TChartsWorkspaceDesignForm(QWidget* parent) : QMainWindow(parent)
{
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QGuiApplication::applicationDisplayName());
}

void OpenStartupWorkspaceForm()
{
  (new TChartsWorkspaceDesignForm)->show();
}
