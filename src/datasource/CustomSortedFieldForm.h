// The modal editor of a data source's custom-sorted field ("New Custom-Sorted Field"): the
// values of one source field with an order of their own, either a list the author builds
// ("Custom": values taken from the suggested values the core library offers, or typed in) or
// the order of another field ("Reference Field"). The source field is written into the working
// field as soon as it is picked, and the suggested values are read again; OK writes the name,
// the mode, the reference field and the sorted values and commits. All work runs on the
// editor's serial queue (CustomFieldEditing.h), so no write lands after OK's.
//
// The data source designer opens it: create, PrepareShow, exec, delete.
//
// Main thread only.
#pragma once

#include "datasource/CustomFieldEditorForm.h"

#include <QStringList>

#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMimeData;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;
class TCustomDropSource;
class TImage;

class TChartsDataSourceCustomSortedFieldForm final : public TCustomFieldEditorForm {
  Q_OBJECT
public:
  explicit TChartsDataSourceCustomSortedFieldForm(QWidget* owner, std::shared_ptr<TCustomFieldCalls> calls = {});
  ~TChartsDataSourceCustomSortedFieldForm() override;

  // Starts editing field of the data source (0: a new field sorting dependingField). Whether a
  // source is broken comes from the working field.
  void PrepareShow(TDeverirHandle workspaceDesignForm, TDeverirHandle dataSource, TDeverirHandle field,
                   const QString& dependingField);

  // A search box's rule: the text is contained in the value, the letters a-z compared without
  // case, every other character as it stands.
  static bool PassesSearch(const QString& value, const QString& search);

  // The moves between and within the lists (">", "<", ">>", "<<", up, down), as the buttons do.
  void MoveSelectedToSorted();
  void MoveSelectedToSuggested();
  void MoveAllToSorted();
  void MoveAllToSuggested();
  void MoveUp();
  void MoveDown();
  // Adds a value by hand, asked for with an input box.
  void AddValue();
  // What a drag of the list's selected rows carries, as a press and move of the left button
  // starts one; nil when the list has no selected row.
  TCustomDropSource* PrepareDrag(QListWidget* list);
  // The list's row that carries the drop mark while a drag is over it; -1 for none.
  int DropMarkRow(const QListWidget* list) const;

  const QStringList& SuggestedValues() const { return FSuggested; }
  const QStringList& SortedValues() const { return FSorted; }
  QComboBox* SourceFieldBox() const { return FSourceField; }
  QComboBox* SortByFieldBox() const { return FSortByField; }
  QRadioButton* ReferenceFieldButton() const { return FReferenceMode; }
  QRadioButton* CustomButton() const { return FCustomMode; }
  QListWidget* SuggestedList() const { return FSuggestedList; }
  QListWidget* SortedList() const { return FSortedList; }
  QLineEdit* SuggestedSearch() const { return FSuggestedSearch; }
  QLineEdit* SortedSearch() const { return FSortedSearch; }
  QTimer* SuggestedSearchTimer() const { return FSuggestedTimer; }
  QTimer* SortedSearchTimer() const { return FSortedTimer; }
  QToolButton* UpButton() const { return FUp; }
  QToolButton* DownButton() const { return FDown; }
  TImage* ErrorImage() const { return FErrorImage; }
  TImage* SortByErrorImage() const { return FSortByErrorImage; }

  struct TLoaded;

  void ApplyTheme() override;

signals:
  // The suggested values were read again.
  void SuggestionsShown();

private:
  // One of the two lists with its values and search box.
  struct TSide {
    QListWidget* List = nullptr;
    QStringList* Values = nullptr;
    QLineEdit* Search = nullptr;
    QTimer* Timer = nullptr;
    QAction* SearchImage = nullptr; // the picture at the box's left
    QAction* ClearButton = nullptr; // shown while the box holds text
  };

  bool eventFilter(QObject* watched, QEvent* event) override;

  void CreateControls();
  QWidget* CreateListSide(QWidget* parent, const QString& name, QListWidget*& list, QLineEdit*& search,
                          QTimer*& timer, QAction*& image, QAction*& clear);
  void SetLocalization();
  void SetEditing(bool enabled) override;
  void ApplyMode();
  void Opened(TDeverirHandle working) override;
  void Load(const TLoaded& loaded);
  void UpdateErrorImages();
  void SourceFieldPicked();
  void UpdateSourcePickList();
  void Commit() override;

  TSide Suggested();
  TSide Sorted();
  // Rebuilds the rows of a side from its values: the values its search passes, in order.
  void RefreshList(const TSide& side, bool ensureSelection, const QStringList& added = {}, bool selectByName = false,
                   const QString& selectName = {});
  // Offers > and < while values are selected on their side.
  void OfferMoves();
  void MoveSelected(const TSide& from, const TSide& to);
  void MoveAll(const TSide& from, const TSide& to);
  void SearchEdited(const TSide& side);
  // The search box's pictures for its text and the theme.
  static void ShowSearchImages(const TSide& side);
  // The clear button or Escape: a box with text is emptied and its list shows every value at
  // once; an empty box hands the focus to its list.
  void ClearSearch(const TSide& side);
  // Drag and drop: the list a drag of this editor came from (nil for anything else), the action
  // a drag over a list is offered, and the drops. Rows dropped on the other list go before the
  // row under the drop; rows dropped on their own sorted list move there as one block.
  QListWidget* DraggedList(const QMimeData* data) const;
  Qt::DropAction DropActionOver(const QListWidget* list, const QMimeData* data) const;
  void StartDrag(QListWidget* list);
  void Dropped(QListWidget* list, const QMimeData* data, const QPoint& at);
  void DropFrom(const TSide& from, const TSide& to, const QListWidgetItem* under);
  void ReorderSorted(const QListWidgetItem* under);
  bool BrokenEntrySelected(const QComboBox* box, bool broken) const;

  QStringList FSuggested;
  QStringList FSorted;
  bool FIsSrcFieldBroken = false;
  bool FIsSortByFieldBroken = false;
  bool FLoading = false;
  QString FOrigSourceFieldName;
  QString FOrigSortByFieldName;
  QString FLastAdded;
  QComboBox* FSourceField = nullptr;
  TImage* FErrorImage = nullptr;
  QRadioButton* FReferenceMode = nullptr;
  QComboBox* FSortByField = nullptr;
  TImage* FSortByErrorImage = nullptr;
  QRadioButton* FCustomMode = nullptr;
  QWidget* FCustomControls = nullptr;
  QListWidget* FSuggestedList = nullptr;
  QListWidget* FSortedList = nullptr;
  QLineEdit* FSuggestedSearch = nullptr;
  QLineEdit* FSortedSearch = nullptr;
  QTimer* FSuggestedTimer = nullptr;
  QTimer* FSortedTimer = nullptr;
  QAction* FSuggestedSearchImage = nullptr;
  QAction* FSortedSearchImage = nullptr;
  QAction* FSuggestedClear = nullptr;
  QAction* FSortedClear = nullptr;
  QToolButton* FAdd = nullptr;
  QToolButton* FDelete = nullptr;
  QPushButton* FToSorted = nullptr;
  QPushButton* FToSuggested = nullptr;
  QToolButton* FUp = nullptr;
  QToolButton* FDown = nullptr;
  std::unique_ptr<TCustomDropSource> FDropSource;
};
