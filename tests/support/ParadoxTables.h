// Paradox tables for the import tests, written with pxlib as a program of that kind writes them:
// the fields in order, each record's values by the field's type, a null QVariant an empty field.
// Texts are written in Windows-1252, the code page the table's header names.
#pragma once

// pxlib's header declares its C functions without C linkage of its own.
extern "C" {
#include <paradox.h>
}

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstdlib>
#include <cstring>

struct TParadoxColumn {
  const char* Name;
  char Type; // pxfAlpha, pxfShort, pxfLong, pxfNumber, pxfDate, pxfLogical
  int Length;
};

// False when pxlib cannot make the file.
inline bool WriteParadoxTable(const QString& path, const QList<TParadoxColumn>& columns,
                              const QList<QVariantList>& records)
{
  pxdoc_t* doc = PX_new();
  if (!doc)
    return false;
  // pxlib owns the field list and its names from here and frees them with the table.
  auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * size_t(columns.size()), "fields"));
  int width = 0;
  for (qsizetype i = 0; i < columns.size(); ++i) {
    fields[i].px_fname = strdup(columns[i].Name);
    fields[i].px_ftype = columns[i].Type;
    fields[i].px_flen = columns[i].Length;
    fields[i].px_fdc = 0;
    width += columns[i].Length;
  }
  if (PX_create_file(doc, fields, int(columns.size()), QFile::encodeName(path).constData(), pxfFileTypNonIndexDB) < 0) {
    PX_delete(doc);
    return false;
  }
  QByteArray record(width, '\0');
  bool written = true;
  for (const QVariantList& values : records) {
    record.fill('\0');
    char* at = record.data();
    for (qsizetype i = 0; i < columns.size(); ++i) {
      const QVariant value = values.value(i);
      const TParadoxColumn& column = columns[i];
      if (!value.isNull()) {
        switch (column.Type) {
        case pxfAlpha: {
          QByteArray text = value.toString().toLatin1();
          PX_put_data_alpha(doc, at, column.Length, text.data());
          break;
        }
        case pxfShort:
          PX_put_data_short(doc, at, column.Length, short(value.toInt()));
          break;
        case pxfLong:
          PX_put_data_long(doc, at, column.Length, value.toInt());
          break;
        case pxfNumber:
          PX_put_data_double(doc, at, column.Length, value.toDouble());
          break;
        case pxfDate: {
          const QDate date = value.toDate();
          PX_put_data_long(doc, at, column.Length,
                           int(PX_GregorianToSdn(date.year(), date.month(), date.day()) - 1721425));
          break;
        }
        case pxfLogical:
          PX_put_data_byte(doc, at, column.Length, value.toBool() ? 1 : 0);
          break;
        default:
          break;
        }
      }
      at += column.Length;
    }
    written = written && PX_put_record(doc, record.data()) >= 0;
  }
  PX_close(doc);
  PX_delete(doc);
  return written;
}
