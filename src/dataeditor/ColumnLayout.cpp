/*
 * Keeps a list of named column settings in name or position order and fits a saved order to a
 * changed set of columns. Lookups scan the whole list, so they work in either order, while Add
 * relies on name order whenever the sorted flag is on. ReconcileWith can leave position order
 * without touching that flag, so SetSorted(true) has to run before the next Add.
 */
#include "dataeditor/ColumnLayout.h"

#include <algorithm>

namespace {

bool NameBefore(const TColProps::TEntry& first, const TColProps::TEntry& second)
{
  return first.Name.compare(second.Name, Qt::CaseInsensitive) < 0;
}

} // namespace

int CompareColPropsByIndex(const TColProp& first, const TColProp& second) { return first.ColIndex - second.ColIndex; }

int TColProps::IndexOf(const QString& name) const
{
  for (int i = 0; i < FEntries.size(); ++i)
    if (FEntries.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// The pointer leads into the list itself, so use it before entries are added, removed or sorted.
TColProp* TColProps::Find(const QString& name)
{
  const int index = IndexOf(name);
  return index < 0 ? nullptr : &FEntries[index].Prop;
}

const TColProp* TColProps::Find(const QString& name) const
{
  const int index = IndexOf(name);
  return index < 0 ? nullptr : &FEntries.at(index).Prop;
}

// An entry of an equal name is not replaced: the new one goes in after it, and Find keeps
// returning the earlier one.
TColProp& TColProps::Add(const QString& name, const TColProp& prop)
{
  const TEntry entry{name, prop};
  auto place = FEntries.end();
  if (FSorted)
    place = std::upper_bound(FEntries.begin(), FEntries.end(), entry, NameBefore);
  return FEntries.insert(place, entry)->Prop;
}

void TColProps::Insert(int position, const QString& name, const TColProp& prop)
{
  FEntries.insert(std::clamp(position, 0, Count()), TEntry{name, prop});
}

void TColProps::SortByName() { std::stable_sort(FEntries.begin(), FEntries.end(), NameBefore); }

void TColProps::SortByIndex()
{
  std::stable_sort(FEntries.begin(), FEntries.end(), [](const TEntry& first, const TEntry& second) {
    return CompareColPropsByIndex(first.Prop, second.Prop) < 0;
  });
}

void TColProps::SetSorted(bool sorted)
{
  FSorted = sorted;
  if (sorted)
    SortByName();
}

void TColProps::ReconcileWith(const QList<TColumnLook>& columns)
{
  const bool keepsPositions =
    std::any_of(FEntries.cbegin(), FEntries.cend(), [](const TEntry& entry) { return entry.Prop.ColIndex != -1; });
  if (!keepsPositions)
    return;
  SortByIndex();
  if (FEntries.isEmpty() || FEntries.size() == columns.size())
    return;
  // With columns A, B, C, D and entries A at 0 and D at 1, B gets 1 and C gets 2, so the list
  // becomes A, B, C, D.
  for (int column = 0; column < columns.size(); ++column) {
    const TColumnLook& look = columns.at(column);
    if (!look.Visible || IndexOf(look.Name) >= 0)
      continue;
    // After the entry of the column before it; the first column goes in at place 1, as the saved
    // layouts expect, and a column whose neighbour has no entry keeps its own place.
    int position = 1;
    if (column > 0) {
      const TColProp* before = Find(columns.at(column - 1).Name);
      position = before ? before->ColIndex + 1 : column;
    }
    Insert(position, look.Name, TColProp{position, look.Width, true, look.Field});
  }
  // Runs backwards so that a removal does not shift entries still to be checked. Hidden columns
  // count too, so their entries survive.
  for (int i = Count() - 1; i >= 0; --i)
    if (std::none_of(columns.cbegin(), columns.cend(), [&](const TColumnLook& look) {
          return look.Name.compare(FEntries.at(i).Name, Qt::CaseInsensitive) == 0;
        }))
      FEntries.removeAt(i);
  // Slotting in leaves the ColIndex of later entries as it was, so positions can repeat or have
  // gaps until this numbering.
  for (int i = 0; i < Count(); ++i)
    FEntries[i].Prop.ColIndex = i;
}
