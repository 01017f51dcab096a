// The view context over a workspace's dashboard-library workspace: the handle is borrowed from
// the core library (chartsWorkspaceObtainDVContext), never created or freed here, and the
// library's workspace events reach the program through the four event properties. Main thread
// only: the dashboard library calls back on it.
#pragma once

#include "dv.h"
#include "engine/VFContext.h"

#include <QString>

#include <functional>

class TDVWorkspace : public TVFContext {
public:
  using TEditDiagramObjectProperty = std::function<void(const TDVEditObjectPropertyInfo& info)>;
  using TEndEditDiagramObjectProperty = std::function<void()>;
  using TDiagramModeEnd = std::function<void(int32_t mode, void* VFPoint)>;
  using TOpenURL = std::function<void(const char* url)>;

  TDVWorkspace(QObject* owner, TDeverirHandle DVWorkspaceHandle);
  ~TDVWorkspace() override;

  TEditDiagramObjectProperty OnEditDiagramObjectProperty;
  TEndEditDiagramObjectProperty OnEndEditDiagramObjectProperty;
  TDiagramModeEnd OnDiagramModeEnd;
  TOpenURL OnOpenURL;

  void HandleDVCallback(int32_t message, uint64_t param1, void* param2);

  // Whether user is a live dashboard workspace.
  static bool IsLiveWorkspace(const void* user);
};

// Given to the dashboard library: hands the message to the workspace that userData is, when it
// is a live one.
void DVWorkspaceCallback(void* userData, int32_t message, uint64_t param1, void* param2);

// Links in dashboard objects open only when they are web addresses (http or https); anything
// else (files, other schemes) is refused, so a workspace file cannot make the program run a
// local file. Opens with the desktop's handler; false when refused or not opened.
bool IsOpenableDashboardURL(const QString& url);
bool OpenDashboardURL(const char* url);
