// The pictures of the chart-type strip: the charts resource library's image of each chart kind
// (ChartKinds.tbl), in the dark variant in the dark theme.
#pragma once

#include <QImage>
#include <QString>

// The resource name of the type's strip image ("CHARTTYPE_..."); empty for an unknown code.
QString ChartTypeStripImageName(int chartType);
// The strip image in the light or dark variant; null for an unknown code. With a logical size
// and a device pixel ratio it is drawn at that size's device pixels, so that it stays sharp on a
// screen of two device pixels per logical pixel.
QImage ChartTypeStripImage(int chartType, bool dark, int logicalSize = 0, qreal ratio = 1);
