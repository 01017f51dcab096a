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
  TListObject list;
  list.setCCHandle(listHandle);
  const TCMReadAccess access(list);
  const uint32_t total = (list.*count)();
  for (uint32_t i = 0; i < total; ++i) {
    TItemObject object;
    object.setCCHandle((list.*itemAt)(int32_t(i)));
    const TCMReadAccess itemAccess(object);
    items.append(read(object));
  }
  return items;
}

// The list object's items replaced by new objects, one per item, each filled by write.
template <class TListObject, class TItemObject, class TItem, class TWrite>
void WriteNestedItems(TDeverirHandle listHandle, const QList<TItem>& items, void (TListObject::*clear)(),
                      TDeverirHandle (TListObject::*append)(int32_t), TWrite write)
{
  TListObject list;
  list.setCCHandle(listHandle);
  const TCMReadWriteAccess access(list);
  (list.*clear)();
  for (const TItem& item : items) {
    TItemObject object;
    object.setCCHandle((list.*append)(-1));
    const TCMReadWriteAccess itemAccess(object);
    write(object, item);
  }
}
