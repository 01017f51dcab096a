// Reading and writing a builder's items (a sort's or a projection's rows) through the list object
// that holds one object per item, each read or written under its own access.
#pragma once

#include "model/CMObject.h"

#include <QList>

// The items of the list object behind the handle, each read from its object by read; none for nil.
template <class TListObject, class TItemObject, class TItem, class TRead>
QList<TItem> ReadNestedItems(TDeverirHandle listHandle, uint32_t (TListObject::*count)(),
                             TDeverirHandle (TListObject::*itemAt)(int32_t), TRead read)
{
  QList<TItem> items;
  if (!listHandle)
    return items;
  TCMReading<TListObject> list(listHandle);
  const uint32_t total = (list.*count)();
  for (uint32_t i = 0; i < total; ++i) {
    TCMReading<TItemObject> object((list.*itemAt)(int32_t(i)));
    items.append(read(object));
  }
  return items;
}

// The list object's items replaced by new objects, one per item, each filled by write.
template <class TListObject, class TItemObject, class TItem, class TWrite>
void WriteNestedItems(TDeverirHandle listHandle, const QList<TItem>& items, void (TListObject::*clear)(),
                      TDeverirHandle (TListObject::*append)(int32_t), TWrite write)
{
  TCMWriting<TListObject> list(listHandle);
  (list.*clear)();
  for (const TItem& item : items) {
    TCMWriting<TItemObject> object((list.*append)(-1));
    write(object, item);
  }
}
