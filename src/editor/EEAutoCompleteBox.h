// The completion list that the auto-complete editor shows under the caret. The editor library
// keeps the rows, filters them as the user types and handles the keys; through its events the
// list shows itself with new rows, hides, moves its choice and reports the chosen row. The list
// only places itself, draws the rows and follows the mouse.
#pragma once

#include "DeverirAbi.h"

#include <QAbstractListModel>
#include <QFrame>
#include <QListView>

#include <functional>

class QLabel;

// Gives the image of an entry kind; leaves -1 for none.
using TAutoCompleteGetImageIndexEvent = std::function<void(int32_t wordType, int32_t& imageIndex)>;

// The rows of the library's open list; a new list is a reset.
class TEEAutoCompleteEntryModel : public QAbstractListModel {
  Q_OBJECT

public:
  using QAbstractListModel::QAbstractListModel;

  void SetList(int64_t count, TDeverirHandle entryList, TDeverirHandle extraInfo);
  TDeverirHandle EntryList() const { return FEntryList; }
  TDeverirHandle ExtraInfo() const { return FExtraInfo; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

private:
  int FCount = 0;
  TDeverirHandle FEntryList = 0;
  TDeverirHandle FExtraInfo = 0;
};

// The floating panel that holds the list and the comment pane.
class TEEAutoCompleteBoxPopup : public QFrame {
  Q_OBJECT

public:
  explicit TEEAutoCompleteBoxPopup(QWidget* owner);
  bool DarkTheme() const { return FDarkTheme; }
  void SetDarkTheme(bool value);

private:
  bool FDarkTheme = false;
};

// The comment of the chosen entry, under the list.
class TEEAutoCompleteBoxComment : public QFrame {
  Q_OBJECT

public:
  explicit TEEAutoCompleteBoxComment(QWidget* parent);
  QString Comment() const;
  void SetComment(const QString& comment);

private:
  QLabel* FCommentLabel;
};

class TEEAutoCompleteBox : public QListView {
  Q_OBJECT

public:
  explicit TEEAutoCompleteBox(QWidget* parent);

  // The editor object of the owning memo; the memo sets it when it makes its editor.
  void SetEEHandle(TDeverirHandle handle) { FEEHandle = handle; }
  // The widget whose client origin the library's caret positions are measured from.
  void SetCaretOrigin(QWidget* widget) { FCaretOrigin = widget; }

  bool DarkTheme() const { return FDarkTheme; }
  void SetDarkTheme(bool value);
  void SetOnGetImageIndex(TAutoCompleteGetImageIndexEvent handler) { FGetImageIndex = std::move(handler); }
  const TAutoCompleteGetImageIndexEvent& OnGetImageIndex() const { return FGetImageIndex; }
  bool AutoCompleteSelected() const { return FAutoCompleteSelected; }
  int ItemIndex() const;

  // The chosen entry; false while no list is open.
  bool GetSelectedEntry(struct TEEAutoCompleteEntry& entry) const;
  // Events 2 to 6 of the library; other numbers are ignored.
  void HandleAutoCompleteEvent(int eventType, void* data);

signals:
  // After every change of the current row.
  void Changed();

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
  void Show(const struct TEEAutoCompleteShowData& show);
  void Hide();
  void Step(int delta);
  void SetItemIndex(int row);

  TEEAutoCompleteEntryModel* FModel;
  TDeverirHandle FEEHandle = 0;
  QWidget* FCaretOrigin = nullptr;
  TAutoCompleteGetImageIndexEvent FGetImageIndex;
  bool FAutoCompleteSelected = false;
  bool FDarkTheme = false;
};
