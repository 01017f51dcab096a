// The column layout of a grid of the data editor: for every column it has seen, by field name
// (letter case ignored), the column's position among the grid's columns, its width and whether it
// shows. The layout outlives the grid's columns, which are rebuilt whenever the rows are fetched
// anew, and brings the user's widths, hidden columns and order back onto the new columns.
#pragma once

#include <QList>
#include <QString>

struct TColProp {
  // The position among the grid's columns (0-based); -1 when no position is kept.
  int ColIndex = 0;
  // The width in pixels at the grid's zoom.
  int Width = 0;
  bool Visible = true;
  // The dataset column the entry was bound to by the last restore; -1 when none.
  int Field = -1;
};

class TColProps {
public:
  struct TEntry {
    QString Name;
    TColProp Prop;
  };

  int Count() const { return int(FEntries.size()); }
  bool IsEmpty() const { return FEntries.isEmpty(); }
  const TEntry& At(int index) const { return FEntries.at(index); }
  TEntry& At(int index) { return FEntries[index]; }
  const QList<TEntry>& Entries() const { return FEntries; }

  // The entry of the name, letter case ignored; nil when there is none.
  TColProp* Find(const QString& name);
  const TColProp* Find(const QString& name) const;
  // Adds an entry under the name, in name order while the list is sorted; returns it.
  TColProp& Add(const QString& name, const TColProp& prop);
  // Inserts at a list position (the list is no longer in name order until it is sorted again).
  void Insert(int position, const QString& name, const TColProp& prop);
  void RemoveAt(int index) { FEntries.removeAt(index); }
  void Clear() { FEntries.clear(); }

  // Name order (letter case ignored), and position order (ColIndex ascending, stable).
  void SortByName();
  void SortByIndex();
  bool Sorted() const { return FSorted; }
  void SetSorted(bool sorted);

  // Brings a saved order onto the columns of the names given in column order: when some entry
  // keeps a position and the entries and columns differ in number, visible columns without an
  // entry are slotted in after the entry of the column before them, entries of names no column
  // has are dropped, and every entry is numbered by its place. The list is left in position
  // order (the caller switches name order back on).
  struct TColumnLook {
    QString Name;
    bool Visible = true;
    int Width = 0;
    int Field = -1;
  };
  void ReconcileWith(const QList<TColumnLook>& columns);

private:
  int IndexOf(const QString& name) const;

  QList<TEntry> FEntries;
  bool FSorted = true;
};

// The entries' order by position: ColIndex of the first minus that of the second.
int CompareColPropsByIndex(const TColProp& first, const TColProp& second);
