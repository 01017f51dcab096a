// The details block of the cloud activity log for one object: where it lives (cloud, project,
// connection, ... each with its picture, as a name that reveals it when the host can), the avatar
// line of a private cloud, then the object's properties as caption and value pairs whose values
// can be copied with a button shown on hover. A cloud's "Pending File Upload" and "Conflict
// Files" rows carry its live actions: "Upload Now" and "Last Upload Result", or "Uploading..."
// while its upload runs, and "Details" of its conflicts; each raises the host's event. The rows
// come from the object's wrapper; the frame changes no data. A load takes the controls of the one
// before again, kind by kind in the order they were made, and frees only those left over (a hidden
// reveal label stays for a later load). Main thread only.
#pragma once

#include <QFrame>
#include <QHash>
#include <QList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TCMBase;
class TCMCloud;
class TCopyToClipboardButton;
class TDeverirSyncActivityLog;

class TDeverirSyncActivityLogObjectFrame : public QFrame {
  Q_OBJECT
public:
  TDeverirSyncActivityLogObjectFrame(TDeverirSyncActivityLog* log, QWidget* parent);

  void LoadObject(TCMBase* object);
  void Clear();
  TCMBase* CMObject() const { return FObject; }

  // What the rows show, for the host and its tests.
  QStringList Captions() const;
  QStringList Values() const;
  QList<QLabel*> Links() const { return FLinks; }
  QList<QLabel*> StatusIcons() const { return FLabelImages; }
  QList<QLabel*> RevealLabels() const { return FRevealLabels; }
  QList<QWidget*> ValueBoxes() const { return FValues; }
  QToolButton* CopyButtonOf(QWidget* valueBox) const;
  // The "Uploading..." label while the cloud's upload runs; nil otherwise.
  QLabel* UploadingLabel() const { return FUploading; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // The controls of the last load, by kind, ready to be taken again in the order they were made.
  struct TSpareControls {
    QList<QLabel*> Images, Labels, StatusIcons, Links, Reveals;
    QList<QLineEdit*> Edits;
    QList<QPlainTextEdit*> Memos;
    QList<TCopyToClipboardButton*> CopyButtons;
  };
  // The shown rows' controls become spare, hidden.
  void RecycleRows();
  // The spare controls no row took go, but for the reveal labels.
  void FreeSpareControls(bool revealsToo);
  QLabel* TakeLabel(QList<QLabel*>& spare);
  void RaiseLink(QLabel* link);
  int AddHeaderRow(int y, const QString& imagePath, const QString& iconLine, const QString& text, int64_t object,
                   bool avatar);
  int AddPropertyRow(int y, const QString& caption, const QString& value);
  int AddCloudLinks(int y, QLineEdit* edit, QLabel* caption, bool pendingRow);
  QLabel* AddStatusIcon(QLabel* caption, int imageIndex);
  QLabel* AddLink(int x, int y, const QString& text, void (TDeverirSyncActivityLogObjectFrame::*raise)());
  void AddCopyButton(QWidget* valueBox, std::function<QString()> text);
  QLineEdit* NewValueEdit(const QString& text);
  void Stretch(QWidget* control);
  void RaisePendingSyncNow();
  void RaiseShowLastUploadResult();
  void RaiseShowConflictDetails();

  TDeverirSyncActivityLog* FLog;
  QWidget* plContent;
  QWidget* plSeperatorBottom;
  TCMBase* FObject = nullptr;
  QList<QLabel*> FImages;
  QList<QLabel*> FLabels;
  QList<QLabel*> FLabelImages;
  QList<QWidget*> FValues;
  QList<QLabel*> FLinks;
  QList<QLabel*> FRevealLabels;
  QList<TCopyToClipboardButton*> FCopyPanels;
  QHash<QWidget*, TCopyToClipboardButton*> FCopyButtonOf;
  // The controls that reach to the right edge, stretched on a resize.
  QList<QWidget*> FStretched;
  QLabel* FUploading = nullptr;
  TSpareControls FSpare;
  // What each link shown now raises.
  QHash<QLabel*, void (TDeverirSyncActivityLogObjectFrame::*)()> FLinkActions;
  bool FHasMemo = false;
  // A cloud's links, which take a line of their own when the row is too narrow for them.
  bool FHasCloudLinks = false;
  int FLaidOutWidth = -1;
};
