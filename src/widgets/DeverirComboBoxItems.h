// The items of the program's combo box (DeverirComboBox.h) and the search list that typing
// filters from them.
//
// TDeverirComboBoxItems holds every item: a text and an optional object, so that items with equal
// texts are told apart. TDeverirComboSearchModel shows the items whose text contains the filter
// (compared after lower-casing A to Z only), each with its ancestors and descendants when the host
// gives items indent levels; an ancestor that matches itself is listed only as the context of its
// matching descendant.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class TCMBase;

// A to Z lowered; every other character stays.
QString AsciiLowerCase(const QString& text);

class TDeverirComboBoxItems : public QAbstractListModel {
  Q_OBJECT
public:
  static constexpr int ObjectRole = Qt::UserRole + 1;

  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
  bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  int Add(const QString& text, QObject* object = nullptr);
  // An item standing for an object wrapper of the core library (a cloud, project or connection);
  // its object is a holder the items own, so that items with equal texts stay apart.
  int AddCMObject(const QString& text, TCMBase* object);
  void Insert(int index, const QString& text, QObject* object = nullptr);
  void Clear();
  int Count() const { return int(FTexts.size()); }
  QString Text(int index) const { return FTexts.value(index); }
  const QString& LowerText(int index) const { return FLowerTexts[index]; }
  QObject* Object(int index) const { return FObjects.value(index); }
  // The wrapper of an item added with AddCMObject; nil for any other item.
  TCMBase* CMObject(int index) const;
  // The first item of that text and, unless object is nil, that object; without exact, failing
  // that, the first item of that text ignoring case.
  int IndexOfTextAndObject(const QString& text, QObject* object, bool exact) const;
  // The first item of that text ignoring case.
  int IndexOf(const QString& text) const;

private:
  void ReleaseCMHolders(int row, int count);

  QList<QString> FTexts;
  QList<QString> FLowerTexts;
  QList<QObject*> FObjects;
};

class TDeverirComboSearchModel : public QAbstractListModel {
  Q_OBJECT
public:
  explicit TDeverirComboSearchModel(TDeverirComboBoxItems* items, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Lists the items that match the filter; an empty filter lists all. indentLevel gives an
  // object's nesting level (none: every level is 0).
  void SetFilter(const QString& filter, const std::function<int(QObject*)>& indentLevel = {});
  // The item shown at row.
  int ItemIndex(int row) const { return FShown.value(row, -1); }
  const QList<int>& Shown() const { return FShown; }

private:
  void AddContextItems(QList<int>& shown, QList<bool>& listed, int position, int level, const QList<int>& levels) const;

  TDeverirComboBoxItems* FItems;
  QList<int> FShown;
};
