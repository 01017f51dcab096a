#include "chart/ChartsFieldTree.h"

#include "chart/CollectionFrame.h"
#include "core/DeverirThreadCenter.h"
#include "core/Localization.h"
#include "engine/CCDeverir.h"
#include "widgets/ChartsFieldSortType.h"

#include <QLineEdit>
#include <QMimeData>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {
constexpr int FieldRole = Qt::UserRole + 1;
}

TChartsFieldTree::TChartsFieldTree(QWidget* parent, std::function<TDeverirCollectionFrame*()> frame,
                                   std::function<void(TDeverirHandle field)> insert)
    : QTreeWidget(parent), FFrame(std::move(frame)), FInsert(std::move(insert)), FSearch(new QLineEdit(parent)),
      FGeneration(std::make_shared<int>(0))
{
  setObjectName(u"vtFields"_s);
  setHeaderHidden(true);
  setRootIsDecorated(false);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setSelectionMode(QAbstractItemView::SingleSelection);
  FSearch->setPlaceholderText(Translate(u"Search"_s));
  FSearch->setClearButtonEnabled(true);
  connect(FSearch, &QLineEdit::textChanged, this, &TChartsFieldTree::Filter);
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (const TDeverirHandle field = FieldOf(item); field && FInsert)
      FInsert(field);
  });
}

TChartsFieldTree::~TChartsFieldTree()
{
  if (TDeverirCollectionFrame* frame = FFrame ? FFrame() : nullptr)
    frame->EndDrag();
}

TDeverirHandle TChartsFieldTree::FieldOf(const QTreeWidgetItem* item)
{
  return item ? item->data(0, FieldRole).value<TDeverirHandle>() : 0;
}

void TChartsFieldTree::Fetch(TDeverirHandle service, TDeverirHandle dataSource)
{
  const int generation = ++*FGeneration;
  clear();
  if (!dataSource)
    return;
  addTopLevelItem(new QTreeWidgetItem(QStringList{Translate(u"Loading"_s) + u"..."_s}));
  const int order = LoadChartsFieldSortTypeActions(nullptr, nullptr, nullptr);
  QPointer<TChartsFieldTree> tree(this);
  const std::weak_ptr<int> alive = FGeneration;
  DeverirThreadCenter->StartThread([tree, alive, generation, service, dataSource, order] {
    QList<TDeverirHandle> fields;
    const bool read = CCDeverir->chartsWorkspaceFormObtainAllDataSourceFields(
      service, dataSource, 0, TCMChartsFieldSortType(order), fields);
    QStringList names;
    for (const TDeverirHandle field : fields)
      names << CCDeverir->chartsWorkspaceFormObtainChartFieldFullDisplayName(service, dataSource, field);
    DeverirThreadCenter->Queue([tree, alive, generation, read, fields, names] {
      const std::shared_ptr<int> current = alive.lock();
      if (!tree || !current || *current != generation)
        return;
      tree->Show(read ? fields : QList<TDeverirHandle>(), names);
      emit tree->Fetched(read);
    });
  });
}

void TChartsFieldTree::Show(const QList<TDeverirHandle>& fields, const QStringList& names)
{
  clear();
  for (qsizetype i = 0; i < fields.size(); ++i) {
    auto* item = new QTreeWidgetItem(QStringList{names.value(i)});
    item->setData(0, FieldRole, QVariant::fromValue<TDeverirHandle>(fields.at(i)));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    addTopLevelItem(item);
  }
  Filter(FSearch->text());
}

void TChartsFieldTree::Filter(const QString& text)
{
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = topLevelItem(i);
    item->setHidden(!text.isEmpty() && FieldOf(item) && !item->text(0).contains(text, Qt::CaseInsensitive));
  }
}

QMimeData* TChartsFieldTree::mimeData(const QList<QTreeWidgetItem*>& items) const
{
  TDeverirCollectionFrame* frame = FFrame ? FFrame() : nullptr;
  const TDeverirHandle field = items.size() == 1 ? FieldOf(items.first()) : 0;
  if (!frame || !field)
    return nullptr;
  return frame->BeginDrag(reinterpret_cast<void*>(field));
}

void TChartsFieldTree::startDrag(Qt::DropActions supportedActions)
{
  QTreeWidget::startDrag(supportedActions | Qt::CopyAction);
  // The drag loop has returned: the data it carried names nothing any more.
  if (TDeverirCollectionFrame* frame = FFrame ? FFrame() : nullptr)
    frame->EndDrag();
}
