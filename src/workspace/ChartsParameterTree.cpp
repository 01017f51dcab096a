/*
 * Reads workspace parameters and chart fields from the core library and turns them into tree rows
 * and editor completion keywords. The two functions ending in InThread do their reading on the
 * calling worker, then enter the main thread through Synchronize and check the form identity
 * before touching a widget. A tree is prepared with SetupParameterTreeFilterFrame, wired with
 * AttachParameterTreeEvents and filled by SetupTreeForParameterInThread, while its delegate, drag
 * data and text filter all work from the roles set on each row. Every attach needs a matching
 * DetachParameterTreeEvents. The empty panel at the end opens the parameter dialog for a new
 * parameter.
 */
#include "workspace/ChartsParameterTree.h"

#include "core/DeverirThreadCenter.h"
#include "core/FormIdentities.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "forms/BaseForm.h"
#include "forms/VTFilterFrame.h"
#include "model/CMChartsChartField.h"
#include "model/CMChartsParameter.h"
#include "workspace/ChartsParameter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The roles of a parameter row.
enum TParameterRole : int {
  // Marks the rows that SetupTreeForParameterInThread makes. Painting, tooltips, dragging,
  // filtering and double-clicks all test it first, and an invalid index reads as false.
  IsParameterRole = Qt::UserRole + 1,
  CurrentValueRole,
  RemarksRole,
  DragValueRole,
  ImageIndexRole,
};

constexpr int RowHeight = 20; // one third of a row
const QColor EmptyTextColor(0xAC, 0xAC, 0xAC);

// Rows drag out as the parameter's identifier.
class TParameterTreeModel : public QStandardItemModel {
public:
  using QStandardItemModel::QStandardItemModel;

  QStringList mimeTypes() const override { return {u"text/plain"_s}; }
  QMimeData* mimeData(const QModelIndexList& indexes) const override
  {
    auto* mime = new QMimeData;
    // Only the first parameter row among the indexes supplies the text, so a drag carries one
    // identifier. Without such a row the data stays empty.
    for (const QModelIndex& index : indexes)
      if (index.data(IsParameterRole).toBool()) {
        mime->setText(index.data(DragValueRole).toString());
        break;
      }
    return mime;
  }
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
};

// Rows of two parts: the name and, greyed, the current value on the first line, the remarks (or
// "--") below it, wrapped between words onto as many lines as the row's width asks.
class TParameterRowDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // The base class is asked for the width only; the height is worked out from the wrapped
    // remarks.
    const int width = QStyledItemDelegate::sizeHint(option, index).width();
    if (!index.data(IsParameterRole).toBool())
      return {width, 3 * RowHeight};
    const int remarks = RemarksRect(option, index, RemarksWidth(option, index)).height();
    // The parts match paint: 30 pixels down to the remarks, the remarks, then 10 below. Remarks 45
    // high give 30 + 45 + 10 = 85, while a single line of 16 gives 56 and is raised to the minimum
    // of 60.
    return {width, std::max(3 * RowHeight, 3 * RowHeight / 2 + remarks + RowHeight / 2)};
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // initStyleOption has just filled in the text. Clearing it leaves the style to draw background
    // and selection, and keeps the name from being drawn twice.
    background.text.clear();
    const QWidget* widget = option.widget;
    (widget ? widget->style() : QApplication::style())
      ->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    if (!index.data(IsParameterRole).toBool())
      return;
    // The 4 pixels taken off the left are the same 4 that RemarksWidth subtracts. If they differ,
    // the remarks can wrap onto more lines here than sizeHint allowed for.
    const QRect r = option.rect.adjusted(4, 0, 0, 0);
    const QColor text =
      option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor shadow = option.palette.color(QPalette::Disabled, QPalette::Text);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // A name or value wider than the pane ends in "…"; the row's tooltip tells it whole.
    const QFontMetrics& metrics = option.fontMetrics;
    painter->save();
    QRect first(r.left(), r.top() + RowHeight / 2, r.width(), RowHeight);
    const QString name = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, first.width());
    painter->setPen(text);
    painter->drawText(first, flags, name);
    painter->setPen(shadow);
    // The value starts where the name, as elided, ends. A long name thus leaves the value less
    // room, and the value is elided to what remains.
    first.setLeft(first.left() + metrics.horizontalAdvance(name + u" "_s));
    painter->drawText(first, flags,
                      metrics.elidedText(u" "_s + index.data(CurrentValueRole).toString(), Qt::ElideRight, first.width()));
    // The remarks start 30 pixels down, right under the first line, which covers 10 to 30.
    const QRect remarks = RemarksRect(option, index, r.width()).translated(r.left(), r.top() + 3 * RowHeight / 2);
    painter->drawText(remarks, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, RemarksText(index));
    painter->restore();
  }
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override
  {
    if (event->type() != QEvent::ToolTip || !index.data(IsParameterRole).toBool())
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString value = index.data(CurrentValueRole).toString();
    // Passing the row's rectangle makes the tooltip go away once the mouse leaves the row.
    QToolTip::showText(event->globalPos(),
                       index.data(Qt::DisplayRole).toString() + (value.isEmpty() ? QString() : u" "_s + value) +
                         u"\n"_s + RemarksText(index),
                       view, option.rect);
    return true;
  }

private:
  // The width the remarks wrap in: the row's, or in a tree the viewport's beside the row's indent.
  static int RemarksWidth(const QStyleOptionViewItem& option, const QModelIndex& index)
  {
    // While a size hint is being worked out, option.rect need not hold the row's final width, so
    // the width is derived from the tree. A top-level row in a viewport of 300 with decorated
    // roots and an indentation of 10 gets 300 - 10 - 4 = 286.
    if (const auto* tree = qobject_cast<const QTreeView*>(option.widget)) {
      int depth = 0;
      for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        ++depth;
      return tree->viewport()->width() - (depth + (tree->rootIsDecorated() ? 1 : 0)) * tree->indentation() - 4;
    }
    return option.rect.width() - 4;
  }
  // The remarks' box at the origin: the width given, as tall as their wrapped lines.
  static QRect RemarksRect(const QStyleOptionViewItem& option, const QModelIndex& index, int width)
  {
    // The great height lets the text wrap without a limit on its lines. The width is kept at 1 or
    // more, since a very narrow tree can make the computed one zero or negative.
    const QRect lines = option.fontMetrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20),
                                                        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                                        RemarksText(index));
    return {0, 0, std::max(1, width), lines.height()};
  }
  static QString RemarksText(const QModelIndex& index)
  {
    const QString remarks = index.data(RemarksRole).toString();
    return remarks.isEmpty() ? u"--"_s : remarks;
  }
};

// Paints the tree's message while it has no rows.
class TEmptyTreeText : public QObject {
public:
  // The tree is the parent, so the object goes with it and callers needn't keep a pointer. Of
  // finds it again by its object name.
  TEmptyTreeText(QTreeView* tree, QString text) : QObject(tree), FTree(tree), FText(std::move(text))
  {
    setObjectName(Name());
    tree->viewport()->installEventFilter(this);
  }
  static QString Name() { return u"ParameterTreeEmptyText"_s; }
  static TEmptyTreeText* Of(const QTreeView* tree)
  {
    // The class has no Q_OBJECT, so findChild can't look for the type itself; it searches by name
    // and the cast confirms the type.
    return tree ? dynamic_cast<TEmptyTreeText*>(tree->findChild<QObject*>(Name(), Qt::FindDirectChildrenOnly))
                : nullptr;
  }
  QString Text() const { return FText; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // The row count is the model's, so the message stands for a tree without parameters, not for a
    // filter that hides every row.
    if (event->type() != QEvent::Paint || watched != FTree->viewport() || !FTree->model() ||
        FTree->model()->rowCount() > 0)
      return false;
    QPainter painter(FTree->viewport());
    painter.fillRect(FTree->viewport()->rect(), FTree->palette().color(QPalette::Base));
    QFont font = QApplication::font();
    font.setPointSize(10);
    painter.setFont(font);
    painter.setPen(EmptyTextColor);
    painter.drawText(FTree->viewport()->rect(), Qt::AlignCenter, FText);
    // Consumes the paint event; passed on, it would let the tree paint over the message.
    return true;
  }

private:
  QTreeView* FTree;
  QString FText;
};

// Reads through a temporary wrapper of its own under read access.
template <typename TWrapper, typename TRead>
void ReadWrapper(TDeverirHandle handle, TRead read)
{
  TCMReading<TWrapper> wrapper(handle);
  // The wrapper ends with this function, so the callback has to copy out what it needs.
  read(wrapper);
}

TParameterTreeModel* ParameterModelOf(QTreeView* vtree)
{
  // Any model of another type is replaced. The new one belongs to the tree, and later calls return
  // it, so a refill keeps the same model.
  auto* model = dynamic_cast<TParameterTreeModel*>(vtree->model());
  if (!model) {
    model = new TParameterTreeModel(vtree);
    vtree->setModel(model);
  }
  return model;
}

// The events of one parameter tree: double-click inserts into the editor.
class TChartsParameterTreeEventObject : public QObject {
public:
  TChartsParameterTreeEventObject(TVTFilterFrame* VTFilter, TEEAutoCompleteMemo* EEMemo)
      : FVTFilter(VTFilter), FEEMemo(EEMemo)
  {
    SetupEvents();
  }
  ~TChartsParameterTreeEventObject() override
  {
    // The pointer is null if the frame has already been deleted, in which case the tree's
    // connection ended with it. Otherwise both hooks must be removed here, because the
    // double-click handler captures this object and the tree may live on.
    if (FVTFilter) {
      QObject::disconnect(FConnection);
      FVTFilter->OnTextFilterQueryVisible = nullptr;
    }
  }

private:
  void SetupEvents()
  {
    QTreeView* tree = FVTFilter->VTree;
    tree->setDragEnabled(true);
    // Rows can be dragged out, but the tree takes no drops, so its own rows can't be rearranged.
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    tree->setDefaultDropAction(Qt::CopyAction);
    FConnection = QObject::connect(tree, &QTreeView::doubleClicked, tree,
                                   [this](const QModelIndex& index) { ColumnDoubleClick(index); });
    // Matches on the name alone, not on the value or remarks. The search text must come in upper
    // case, since only the name is converted here: "GIO" finds "Region", "gio" would not.
    FVTFilter->OnTextFilterQueryVisible = [](TVTFilterFrame*, const QModelIndex& node, const QString& upper) {
      return node.data(IsParameterRole).toBool() && node.data(Qt::DisplayRole).toString().toUpper().contains(upper)
               ? tvfVisible
               : tvfNotVisible;
    };
  }
  void ColumnDoubleClick(const QModelIndex& index)
  {
    QTreeView* tree = FVTFilter->VTree;
    // A null or deleted editor turns insertion off, which lets a caller attach drags and filter
    // alone and handle the double-click itself.
    if (!FEEMemo || !tree->selectionModel()->isSelected(index) || !index.data(IsParameterRole).toBool())
      return;
    const QByteArray identifier = index.data(DragValueRole).toString().toUtf8();
    const int64_t caret = FEEMemo->GetCurrentPosition();
    FEEMemo->InsertText(caret, identifier);
    // The caret moves by the number of UTF-8 bytes, not characters: from 10, an identifier of 8
    // bytes takes it to 18, and an "é" within it counts as two.
    FEEMemo->SetCurrentPosition(caret + identifier.size());
    // Focus moves only to an editor that can take it, so the user can go on typing after the
    // inserted text.
    if (FEEMemo->isEnabled() && FEEMemo->isVisible())
      FEEMemo->EditorWidget()->setFocus();
  }

  QPointer<TVTFilterFrame> FVTFilter;
  QPointer<TEEAutoCompleteMemo> FEEMemo;
  QMetaObject::Connection FConnection;
};

// Owns the event objects by the address of their frame. An entry left after its frame is deleted
// would block attaching to a new frame at the same address.
QHash<TVTFilterFrame*, TChartsParameterTreeEventObject*>& EventObjects()
{
  static QHash<TVTFilterFrame*, TChartsParameterTreeEventObject*> objects;
  return objects;
}

} // namespace

int32_t WordTypeOfFieldType(TCMChartsFieldType fieldType)
{
  // The range tests depend on the order of the enum, so a field type added inside a range takes
  // that range's word type. Intervals count as numbers, and whatever no test matches, the default
  // type included, is text.
  if ((fieldType >= ChartsFieldTypeInt && fieldType <= ChartsFieldTypeFloat) || fieldType == ChartsFieldTypeBit ||
      (fieldType >= ChartsFieldTypeInterval && fieldType <= ChartsFieldTypeIntervalMinuteToSecond))
    return EEWordTypeNumber;
  if (fieldType >= ChartsFieldTypeDate && fieldType <= ChartsFieldTypeDateTimeWithTimeZone)
    return EEWordTypeDateTime;
  return EEWordTypeText;
}

void FillParameterTreeNodeObjects(TDeverirHandle hCMFormService, const QList<TDeverirHandle>& parameters,
                                  QList<TChartsParameterVTItemNodeObject>& nodes)
{
  for (const TDeverirHandle handle : parameters) {
    TChartsParameterVTItemNodeObject node;
    // The callback copies the three texts while the wrapper exists; the identifier is asked for by
    // name afterwards, when that wrapper has gone. Nodes are appended, so earlier contents of the
    // list stay.
    ReadWrapper<TCMChartsParameter>(handle, [&](TCMChartsParameter& parameter) {
      node.Name = parameter.GetName();
      node.CurrentValue = parameter.DisplayCurrentValue();
      node.Remarks = parameter.GetRemarks();
    });
    node.DragValue = CCDeverir->chartsWorkspaceFormObtainParameterIdentifier(hCMFormService, node.Name);
    nodes.append(node);
  }
}

void BuildParameterAutoCompleteKeywords(TDeverirHandle hCMFormService, const QList<TDeverirHandle>& parameters,
                                        QList<TEEAutoCompleteKeyword>& keywords)
{
  for (const TDeverirHandle handle : parameters) {
    QString name;
    TCMChartsFieldType dataType = ChartsFieldTypeDefault;
    ReadWrapper<TCMChartsParameter>(handle, [&](TCMChartsParameter& parameter) {
      name = parameter.GetName();
      dataType = parameter.DataType();
    });
    TEEAutoCompleteKeyword keyword;
    keyword.WordType = WordTypeOfFieldType(dataType);
    // Completion matches on the plain name, whereas InsertString holds the core library's
    // identifier, the same text that the tree drags out.
    keyword.Name = name.toUtf8();
    keyword.InsertString = CCDeverir->chartsWorkspaceFormObtainParameterIdentifier(hCMFormService, name).toUtf8();
    keywords.append(keyword);
  }
}

void BuildChartFieldAutoCompleteKeywords(TDeverirHandle hCMFormService, TDeverirHandle hChartsDataSource,
                                         const QList<TDeverirHandle>& fields, QList<TEEAutoCompleteKeyword>& keywords)
{
  for (const TDeverirHandle handle : fields) {
    TEEAutoCompleteKeyword keyword;
    ReadWrapper<TCMChartsChartField>(handle, [&](TCMChartsChartField& field) {
      keyword.WordType = WordTypeOfFieldType(field.FieldType());
      keyword.Name = field.GetName().toUtf8();
      // The table name goes along as parent information, which can tell apart fields of the same
      // name from different tables.
      keyword.ParentInfo = field.TableName().toUtf8();
    });
    // The identifier of a field is asked for by handle and data source, unlike that of a
    // parameter, which is looked up by name.
    keyword.InsertString =
      CCDeverir->chartsWorkspaceFormObtainChartFieldIdentifier(hCMFormService, hChartsDataSource, handle).toUtf8();
    keywords.append(keyword);
  }
}

// Appends after what target already holds and drops no duplicates. The two must be different
// lists, because appending to the list being walked would invalidate the loop.
void MergeAutoCompleteKeywords(const QList<TEEAutoCompleteKeyword>& source, QList<TEEAutoCompleteKeyword>& target)
{
  // Copies own their placeholder lists.
  for (const TEEAutoCompleteKeyword& keyword : source)
    target.append(keyword);
}

std::optional<TChartsParameterVTItemNodeObject> ParameterNodeOf(const QModelIndex& index)
{
  // Rows without the parameter mark, and an invalid index, give no node, so callers can pass on
  // whatever index a view hands them.
  if (!index.data(IsParameterRole).toBool())
    return std::nullopt;
  TChartsParameterVTItemNodeObject node;
  node.Name = index.data(Qt::DisplayRole).toString();
  node.CurrentValue = index.data(CurrentValueRole).toString();
  node.Remarks = index.data(RemarksRole).toString();
  node.DragValue = index.data(DragValueRole).toString();
  node.ImageIndex = index.data(ImageIndexRole).toInt();
  return node;
}

QString ParameterTreeEmptyText(const QTreeView* vtree)
{
  // Empty until the first fill has made the message object, and also for a null tree.
  const TEmptyTreeText* empty = TEmptyTreeText::Of(vtree);
  return empty ? empty->Text() : QString();
}

void SetupTreeForParameterInThread(TDeverirHandle hCMFormService, QTreeView* vtree, uint32_t FormID,
                                   bool includeDataSourceRetrievalParameter, bool includeClientAttributeParameter,
                                   std::function<void(bool empty)> emptiedOut)
{
  // Meant for a worker, as the core-library reads take place on the calling thread, before the
  // switch to the main one.
  const auto parameters = CCDeverir->chartsWorkspaceFormObtainParameters(
    hCMFormService, includeDataSourceRetrievalParameter, includeClientAttributeParameter);
  // A failed read leaves the tree as it was and doesn't call emptiedOut. An empty list is a
  // different case: it goes on, clears the tree and reports true.
  if (!parameters || !DeverirThreadCenter)
    return;
  QList<TChartsParameterVTItemNodeObject> nodes;
  FillParameterTreeNodeObjects(hCMFormService, *parameters, nodes);
  // The lambda captures locals by reference, so this depends on Synchronize returning only after
  // the lambda has run.
  DeverirThreadCenter->Synchronize([&] {
    // The form, its tree with it, may have gone while the worker waited.
    if (!IsFormIDAlive(FormID))
      return;
    TParameterTreeModel* model = ParameterModelOf(vtree);
    // Refilled from scratch, so a repeated read can't leave old rows or double them.
    model->clear();
    for (const TChartsParameterVTItemNodeObject& node : nodes) {
      auto* item = new QStandardItem(node.Name);
      item->setEditable(false);
      item->setData(true, IsParameterRole);
      item->setData(node.CurrentValue, CurrentValueRole);
      item->setData(node.Remarks, RemarksRole);
      item->setData(node.DragValue, DragValueRole);
      item->setData(node.ImageIndex, ImageIndexRole);
      model->appendRow(item);
    }
    // Made once, on the first fill, so a tree still waiting for its first read doesn't claim that
    // there are no parameters.
    if (!TEmptyTreeText::Of(vtree))
      new TEmptyTreeText(vtree, Translate(u"No parameters"_s));
    vtree->viewport()->update();
    // Comes last, when the row count is final, because the callback may hide the tree on the
    // strength of it.
    if (emptiedOut)
      emptiedOut(model->rowCount() == 0);
  });
}

void SetupAutoCompleteForParameterInThread(TDeverirHandle hCMFormService, TEEAutoCompleteMemo* eeMemo, uint32_t FormID,
                                           bool includeDataSourceRetrievalParameter,
                                           bool includeClientAttributeParameter, bool becomeLexer)
{
  const auto parameters = CCDeverir->chartsWorkspaceFormObtainParameters(
    hCMFormService, includeDataSourceRetrievalParameter, includeClientAttributeParameter);
  if (!parameters || !DeverirThreadCenter)
    return;
  QList<TEEAutoCompleteKeyword> keywords;
  BuildParameterAutoCompleteKeywords(hCMFormService, *parameters, keywords);
  DeverirThreadCenter->Synchronize([&] {
    // eeMemo is a plain pointer. It is valid only while the form with this identity lives, so
    // FormID must belong to the form or pane that owns the editor.
    if (!IsFormIDAlive(FormID))
      return;
    eeMemo->AddAutoCompleteKeywords(EEParameterList, keywords);
    if (becomeLexer)
      eeMemo->SetAutoCompleteKeywordsBecomeLexerKeyword(EEParameterList, 0);
  });
}

void SetupParameterTreeFilterFrame(TVTFilterFrame* filterFrame)
{
  filterFrame->beTextFilter->setPlaceholderText(Translate(u"Search"_s));
  QTreeView* tree = filterFrame->VTree;
  tree->setIndentation(10);
  tree->setHeaderHidden(true);
  // A view doesn't take ownership of its delegate, so the tree is made its parent.
  tree->setItemDelegate(new TParameterRowDelegate(tree));
  // The rows' heights follow their wrapped remarks, anew when the tree's width changes.
  tree->setUniformRowHeights(false);
  tree->setWordWrap(true);
  // A width change alters how the remarks wrap and so the row heights, which must be measured
  // again. The connection is queued so that the new layout runs after the resize has finished, not
  // in the middle of it.
  QObject::connect(tree->header(), &QHeaderView::sectionResized, tree, [tree] { tree->doItemsLayout(); },
          Qt::QueuedConnection);
  ParameterModelOf(tree);
}

bool AttachParameterTreeEvents(TVTFilterFrame* VTFilter, TEEAutoCompleteMemo* EEMemo)
{
  // A second attach to the same frame is refused and the first editor stays in use. To change
  // editors, detach first.
  if (!VTFilter || EventObjects().contains(VTFilter))
    return false;
  EventObjects().insert(VTFilter, new TChartsParameterTreeEventObject(VTFilter, EEMemo));
  return true;
}

// take removes the entry and gives null for a frame that was not attached, so an extra detach does
// nothing.
void DetachParameterTreeEvents(TVTFilterFrame* VTFilter) { delete EventObjects().take(VTFilter); }

// --- Empty panel -----------------------------------------------------------------------------

TChartsParameterEmptyPanel::TChartsParameterEmptyPanel(QWidget* owner, TBaseForm* form,
                                                       TDeverirHandle CSWorkspaceDesignFormHandle)
    : QFrame(owner), FParentForm(form), FCSWorkspaceDesignFormHandle(CSWorkspaceDesignFormHandle)
{
  setObjectName(u"ChartsParameterEmptyPanel"_s);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 1, 16, 1);
  layout->setSpacing(8);
  // This stretch and the equal one at the end keep the texts and the button centred vertically.
  layout->addStretch(1);
  FParameterLabel = new QLabel(Translate(u"Parameters"_s), this);
  QFont title(u"Segoe UI"_s, 11);
  title.setBold(true);
  FParameterLabel->setFont(title);
  FParameterLabel->setAlignment(Qt::AlignCenter);
  FParameterMsgLabel =
    new QLabel(Translate(u"Parameters let you define variables for dynamic control your data display."_s), this);
  FParameterMsgLabel->setFont(QFont(u"Segoe UI"_s, 11));
  FParameterMsgLabel->setAlignment(Qt::AlignCenter);
  FParameterMsgLabel->setWordWrap(true);
  FNewParameterButton = new QPushButton(Translate(u"New Parameter"_s), this);
  // The width follows the translated caption plus 20 pixels, so longer translations are not cut
  // off.
  FNewParameterButton->setFixedWidth(FNewParameterButton->fontMetrics().horizontalAdvance(FNewParameterButton->text()) +
                                     20);
  connect(FNewParameterButton, &QPushButton::clicked, this, [this] { NewParameterClick(); });
  layout->addWidget(FParameterLabel);
  layout->addWidget(FParameterMsgLabel);
  layout->addWidget(FNewParameterButton, 0, Qt::AlignHCenter);
  layout->addStretch(1);
}

void TChartsParameterEmptyPanel::NewParameterClick()
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto* form = new TChartsParameterForm(FParentForm ? static_cast<QWidget*>(FParentForm) : this);
  // The zero handle asks for a new parameter. The wait cursor covers the core-library calls made
  // here and is taken back before exec, or it would stay on for as long as the dialog is open.
  form->PrepareShow(FCSWorkspaceDesignFormHandle, 0, false);
  QApplication::restoreOverrideCursor();
  form->exec();
  // The destructor discards the copy unless it was committed, so cancelling needs no step of its
  // own here.
  delete form;
}

TChartsParameterEmptyPanel* CreateParameterEmptyPanel(TBaseForm* form, QWidget* owner,
                                                      TDeverirHandle CSWorkspaceDesignFormHandle)
{
  auto* panel = new TChartsParameterEmptyPanel(owner, form, CSWorkspaceDesignFormHandle);
  // An owner without a layout still becomes the parent, but the caller then has to place the panel
  // itself.
  if (owner && owner->layout())
    owner->layout()->addWidget(panel);
  return panel;
}
