// Which small image stands for a charts object of a workspace: by its kind, its chart type, its
// display status (normal, error, pending) and whether this version can read it at all. Indexes
// are positions in the shared 16-pixel image collection.
//
// Main thread; asks the core library for the display status and compatibility of the object.
#pragma once

#include "DeverirAbi.h"

#include <QImage>
#include <QSize>
#include <QString>

class TCMBase;
class TCMChartsChart;

// -1 for a wrapper of no charts kind or a chart of an unknown type.
int ObtainChartsObjectImageIndex(TCMBase* object, TDeverirHandle formService);
// The object lists' picture name of a chart type ("OV_Charts_…"); empty for an unknown type.
QString ChartTypeListImageName(int chartType);
// The index for a chart type and display status, without the core library; -1 for an unknown type.
int ChartTypeImageIndex(int chartType, int displayStatus);

// The image of a group of fields by their table's TCMChartsDataSourceDatasetType (a file's table
// as a table); -1 for none.
int ChartsFieldGroupImageIndex(int datasetType);
// The image of the group of a data source's custom fields.
int ChartsCustomFieldGroupImageIndex();

// The image of a charts field type: numeric (integers, floating point, bit, intervals), date and
// time, or text for every other type.
int ObtainChartsFieldTypeImageIndex(int fieldType);

// The placeholder picture of an empty chart of the type; empty for an unknown type.
QString ChartNoItemImageNameOfType(int chartType);
QString ObtainChartNoItemImageName(TCMChartsChart& chart);
// Through a wrapper of its own for the handle; empty for nil.
QString ObtainChartNoItemImageNameFromHandle(TDeverirHandle chart);

// The name of the icon grid's picture of an object when it is not its snapshot: the unknown or
// error picture, the parameter picture, or the kind's placeholder (a chart's by its type); with
// useSnapshot set, the object's snapshot file should be tried first.
struct TGridItemPicture {
  QString ImageName;
  bool FromChartsLibrary = true;
  QString SnapshotPath;
};
TGridItemPicture ObtainGridItemPicture(TCMBase* object, TDeverirHandle formService);
// The icon grid's picture, at most size logical pixels (the snapshot shrunk to fit, else the named
// picture), drawn at that many device pixels per logical pixel; null for an object of no charts
// kind.
QImage ObtainGridItemThumbnail(TCMBase* object, TDeverirHandle formService, QSize size, qreal ratio = 1);
