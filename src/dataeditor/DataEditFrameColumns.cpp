// The frame's column widths in the settings store.
#include "dataeditor/DataEditFrame.h"

#include "dataset/CCDataset.h"
#include "grid/DeverirGrid.h"
#include "platform/DeverirRegistry.h"

#include <QHeaderView>

#include <cmath>

namespace {

QString ColumnsGroupKey(const QString& regKey) { return regKey + QStringLiteral("\\Columns"); }

double FrameScale(const QWidget* widget) { return widget->logicalDpiX() / 96.0; }

} // namespace

void TDataEditFrame::SaveColumns(const QString& regKey)
{
  if (!FDataset)
    return;
  const double zoom = FGrid->ZoomRatio() > 0 ? FGrid->ZoomRatio() : 1.0;
  TDeverirRegistryUpdate update(TRegRoot::CurrentUser);
  for (int column = 0; column < FDataset->FieldCount(); ++column) {
    if (FGrid->isColumnHidden(column))
      continue;
    TDeverirRegistry reg;
    const QString name = FDataset->FieldInfos().at(column).FieldName;
    if (!reg.OpenKey(ColumnsGroupKey(regKey) + u'\\' + ColumnSettingsKey(name), true))
      continue;
    const int width = int(std::floor(FGrid->columnWidth(column) / zoom));
    reg.WriteDword(QStringLiteral("Width"), uint32_t(width));
    reg.WriteDword(QStringLiteral("WidthMilliPt"), uint32_t(ColumnWidthToMilliPt(width, FrameScale(this))));
  }
}

void TDataEditFrame::RestoreColumns(const QString& regKey)
{
  if (!FDataset)
    return;
  const double zoom = FGrid->ZoomRatio() > 0 ? FGrid->ZoomRatio() : 1.0;
  for (int column = 0; column < FDataset->FieldCount(); ++column) {
    TDeverirRegistry reg;
    const QString name = FDataset->FieldInfos().at(column).FieldName;
    if (!reg.OpenKeyReadOnly(ColumnsGroupKey(regKey) + u'\\' + ColumnSettingsKey(name)))
      continue;
    int width = int(reg.ReadDword(QStringLiteral("Width")).value_or(0));
    if (const std::optional<uint32_t> milliPt = reg.ReadDword(QStringLiteral("WidthMilliPt")))
      width = MilliPtToColumnWidth(int(*milliPt), FrameScale(this));
    if (width > 0)
      FGrid->setColumnWidth(column, int(std::ceil(width * zoom)));
  }
}
