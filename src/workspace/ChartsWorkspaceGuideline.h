// The getting-started panel of a new workspace's object list: the three steps from a data source
// to a presented dashboard, and the sample workspace to open instead.
#pragma once

#include <QFrame>

class QLabel;
class TDeverirColorButton;

class TChartsWorkspaceGuideline : public QFrame {
  Q_OBJECT
public:
  explicit TChartsWorkspaceGuideline(QWidget* parent);

  TDeverirColorButton* OpenSampleWorkspaceButton() const { return FOpenSampleWorkspaceButton; }
  // Over the middle of the parent's height, as wide as the parent.
  void Centre();

signals:
  void OpenSampleWorkspace();

protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* CreateSteps();
  QWidget* CreateSample();
  void ApplyButtonColors();

  QLabel* FSampleWorkspace = nullptr;
  TDeverirColorButton* FOpenSampleWorkspaceButton = nullptr;
};
