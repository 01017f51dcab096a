/*
 * Keeps one geometry entry per form class and writes a form's position, size, pane sizes and
 * column widths into it in milli-points, turning them back into pixels for the form that loads
 * them. Saves and loads alike reach the entry through EntryOf, which makes an empty one on first
 * use, so a class that has only been loaded is also found by Find. A load with nothing remembered
 * leaves the form as it is.
 */
#include "forms/ChartsFormSessionInfo.h"

#include "forms/BaseForm.h"

#include <QHeaderView>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

// True from poScreenCenter (4) upwards; a form without the property, or with a value of 0 to 3,
// takes the remembered position.
bool KeepsOwnPosition(const TBaseForm* form)
{
  const QVariant position = form->property("Position");
  return position.isValid() && position.toInt() > poDefaultSizeOnly;
}

void SaveValue(QHash<QString, int>& values, const QString& key, int value) { values.insert(key, value); }

} // namespace

TChartsFormSessionInfoSaveLoad& TChartsFormSessionInfoSaveLoadManager::EntryOf(TBaseForm* form)
{
  // The class name comes from the meta-object, so a subclass that lacks Q_OBJECT shares the entry
  // of its nearest base that has it.
  const QString name = QString::fromLatin1(form->metaObject()->className());
  auto found = FFormInfos.find(name);
  if (found == FFormInfos.end())
    found = FFormInfos.insert(name, std::make_shared<TChartsFormSessionInfoSaveLoad>());
  // The hash holds shared pointers, so this reference stays good when later inserts make the hash
  // grow.
  return *found.value();
}

const TChartsFormSessionInfoSaveLoad* TChartsFormSessionInfoSaveLoadManager::Find(const QString& className) const
{
  const auto found = FFormInfos.find(className);
  return found == FFormInfos.end() ? nullptr : found.value().get();
}

void TChartsFormSessionInfoSaveLoadManager::SaveRect(TBaseForm* form)
{
  TChartsFormSessionInfoSaveLoad& info = EntryOf(form);
  // With left 100 and width 300 the right corner is stored as 399; QRect counts both corners, so
  // LoadRect reads a width of 300 again.
  const int left = form->PixelToMilliPt(form->x());
  const int top = form->PixelToMilliPt(form->y());
  // Right and bottom are kept exclusive, as the rectangle's own edges.
  info.Rect = QRect(QPoint(left, top), QPoint(left + form->PixelToMilliPt(form->width()) - 1,
                                              top + form->PixelToMilliPt(form->height()) - 1));
}

void TChartsFormSessionInfoSaveLoadManager::LoadRect(TBaseForm* form)
{
  const QRect rect = EntryOf(form).Rect;
  // This is the initial value of Rect; a form saved at (0, 0) with a real size differs in its
  // second corner and is still restored.
  if (rect == QRect(QPoint(0, 0), QPoint(-1, -1)))
    return;
  // Only the move is skipped for a form that places itself; its size is restored either way.
  if (!KeepsOwnPosition(form))
    form->move(form->MilliPtToPixel(rect.left()), form->MilliPtToPixel(rect.top()));
  form->resize(form->MilliPtToPixel(rect.width()), form->MilliPtToPixel(rect.height()));
}

void TChartsFormSessionInfoSaveLoadManager::SaveGridColumnWidth(TBaseForm* form, const QString& key,
                                                                QHeaderView* header, int section)
{
  TChartsFormSessionInfoSaveLoad& info = EntryOf(form);
  if (header)
    SaveValue(info.GridColumnWidths, key, form->PixelToMilliPt(header->sectionSize(section)));
}

void TChartsFormSessionInfoSaveLoadManager::LoadGridColumnWidth(TBaseForm* form, const QString& key,
                                                                QHeaderView* header, int section)
{
  const TChartsFormSessionInfoSaveLoad& info = EntryOf(form);
  // The key is tested first because value() gives 0 for a missing key, which would shrink the
  // column to nothing.
  if (header && info.GridColumnWidths.contains(key))
    header->resizeSection(section, form->MilliPtToPixel(info.GridColumnWidths.value(key)));
}

void TChartsFormSessionInfoSaveLoadManager::SaveControlWidth(TBaseForm* form, const QString& key, QWidget* control)
{
  TChartsFormSessionInfoSaveLoad& info = EntryOf(form);
  if (control)
    SaveValue(info.ControlWidths, key, form->PixelToMilliPt(control->width()));
}

void TChartsFormSessionInfoSaveLoadManager::LoadControlWidth(TBaseForm* form, const QString& key, QWidget* control)
{
  const TChartsFormSessionInfoSaveLoad& info = EntryOf(form);
  // Only the width is remembered here, so the control's present height is passed back unchanged.
  if (control && info.ControlWidths.contains(key))
    control->resize(form->MilliPtToPixel(info.ControlWidths.value(key)), control->height());
}

void TChartsFormSessionInfoSaveLoadManager::SaveControlHeight(TBaseForm* form, const QString& key, QWidget* control)
{
  TChartsFormSessionInfoSaveLoad& info = EntryOf(form);
  if (control)
    SaveValue(info.ControlHeights, key, form->PixelToMilliPt(control->height()));
}

void TChartsFormSessionInfoSaveLoadManager::LoadControlHeight(TBaseForm* form, const QString& key, QWidget* control)
{
  const TChartsFormSessionInfoSaveLoad& info = EntryOf(form);
  if (control && info.ControlHeights.contains(key))
    control->resize(control->width(), form->MilliPtToPixel(info.ControlHeights.value(key)));
}
