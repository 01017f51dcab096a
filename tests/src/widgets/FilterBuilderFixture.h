// What the filter builder tests share: the core library, a thread center and a notification
// center, a filter list object, a list of choices, a tree written as short text and the rows as
// the user reads them.
#pragma once

#include "core/DeverirThreadCenter.h"
#include "core/MessageBoxes.h"
#include "model/CMFilters.h"
#include "model/CONotificationCenter.h"
#include "widgets/FilterBuilderHost.h"
#include "widgets/FilterNestedList.h"

#include "support/FacadeContext.h"
#include "support/Waiting.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

class FilterBuilderFixture : public testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FContext.IsOpen());
    DeverirThreadCenter = &FThreads;
    FCenter = std::make_unique<TCONotificationCenter>(FContext.Handle());
    CONotificationCenter = FCenter.get();
    FFilters = CCDeverir->createInstanceForLoadingExistingFilterSort(int32_t(TCMObjectType::Filters));
    ASSERT_NE(FFilters, 0u);
    SetMessagePresenter([this](const QString& message, int) { FMessages << message; });
  }
  void TearDown() override
  {
    SetMessagePresenter(nullptr);
    FThreads.WaitThreadsTerminate();
    CCDeverir->freeFilterSortInstance(FFilters);
    CONotificationCenter = nullptr;
    FCenter.reset();
    DeverirThreadCenter = nullptr;
  }

  static TFilterChoices Fields()
  {
    return {{QStringLiteral("city"), DatasetFieldTypeString},
            {QStringLiteral("score"), DatasetFieldTypeInt},
            {QStringLiteral("born"), DatasetFieldTypeDate}};
  }
  static TFilterChoices Criteria()
  {
    return {{QStringLiteral("is in the range"), 0}, {QStringLiteral("="), 1},      {QStringLiteral("<>"), 2},
            {QStringLiteral(">"), 5},               {QStringLiteral("contains"), 7}, {QStringLiteral("does not contain"), 9},
            {QStringLiteral("is between"), 19},     {QStringLiteral("is in list"), 24},
            {QStringLiteral("is not in list"), 25}, {QStringLiteral("custom expression"), 102}};
  }

  // A list of choices as the core library gives it to the builders.
  static TFilterChoices MiscChoices(TCMMiscInfo key)
  {
    TStringItems items;
    EXPECT_TRUE(CCDeverir->obtainMiscList(0, key, nullptr, true, false, &items));
    TFilterChoices choices;
    for (const TStringItem& item : items)
      choices.append({item.Text, int32_t(item.Object)});
    return choices;
  }

  // A list set up as a host sets it up, wide enough that no label shortens.
  void Prepare(TFilterNestedList& list)
  {
    list.resize(900, 400);
    list.SetFieldNameList(Fields(), true);
    list.UpdateFilterCriteriaList(Criteria());
    list.CMFiltersHandle = FFilters;
    list.LoadListData();
  }

  // Fills the filter list object from a tree written as text: conditions are field names
  // (criteria "=", value "1"), "(…)" a group, a leading "!" switched off, "~" negated, "|" joins
  // with "or" instead of "and".
  void Store(const QString& text)
  {
    TCMFilters filters;
    filters.setCCHandle(FFilters);
    const TCMReadWriteAccess access(filters);
    filters.removeAllFilters();
    qsizetype at = 0;
    for (const std::unique_ptr<TFilterItem>& item : Parse(text, at))
      item->SaveToHandle(filters.addNewFilter());
  }

  static std::vector<std::unique_ptr<TFilterItem>> Parse(const QString& text, qsizetype& at)
  {
    std::vector<std::unique_ptr<TFilterItem>> items;
    while (at < text.size()) {
      const QChar c = text[at];
      if (c == u' ' || c == u',') {
        ++at;
        continue;
      }
      if (c == u')') {
        ++at;
        break;
      }
      auto item = std::make_unique<TFilterItem>();
      for (; at < text.size() && QStringLiteral("!~|").contains(text[at]); ++at) {
        if (text[at] == u'!')
          item->Enable = false;
        if (text[at] == u'~')
          item->Negate = true;
        if (text[at] == u'|')
          item->FilterOperator = foOr;
      }
      if (text[at] == u'(') {
        ++at;
        item->FilterCriteria = FilterCriteria::Group;
        item->ChildItems = Parse(text, at);
        if (!item->Enable)
          for (auto& child : item->ChildItems)
            child->Enable = false;
      } else {
        qsizetype end = at;
        while (end < text.size() && text[end].isLetterOrNumber())
          ++end;
        item->FieldName = text.mid(at, end - at);
        item->FieldType = DatasetFieldTypeInt;
        item->Value1 = QStringLiteral("1");
        at = end;
      }
      items.push_back(std::move(item));
    }
    return items;
  }

  // The tree in the same notation (every operator shown as "|" only when it is "or").
  static QString Tree(const TNestedListDataNode* parent)
  {
    QStringList parts;
    for (int i = 0; i < parent->ChildNodesCount(); ++i) {
      const auto* node = static_cast<const TFilterNestedListDataNode*>(parent->GetChildNodeAtIndex(i));
      QString part = QString(node->Enable() ? QString() : QStringLiteral("!")) +
                     (node->FilterOperator == foOr ? QStringLiteral("|") : QString()) +
                     (node->Negate ? QStringLiteral("~") : QString());
      part += node->FilterCriteria == FilterCriteria::Group ? u'(' + Tree(node) + u')' : node->FieldName;
      parts << part;
    }
    return parts.join(u' ');
  }

  // Each row as the user reads it: its shown texts from left to right.
  static QStringList Shown(const TFilterNestedList& list)
  {
    QStringList rows;
    for (TNestedListRow* row : list.DisplayRows()) {
      QList<QLabel*> labels = row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
      labels.removeIf([](const QLabel* label) { return label->isHidden() || label->text().trimmed().isEmpty(); });
      std::sort(labels.begin(), labels.end(), [](const QLabel* a, const QLabel* b) { return a->x() < b->x(); });
      QStringList texts;
      for (const QLabel* label : std::as_const(labels))
        texts << label->text().trimmed();
      rows << texts.join(u' ');
    }
    return rows;
  }

  // Selects the rows whose index is given.
  static void Select(TFilterNestedList& list, const QList<int>& indexes)
  {
    QList<TNestedListRow*> rows;
    for (const int index : indexes)
      rows << list.DisplayRows()[index];
    list.SelectRows(rows);
  }

  TFacadeContext FContext;
  TDeverirThreadCenter FThreads;
  std::unique_ptr<TCONotificationCenter> FCenter;
  TDeverirHandle FFilters = 0;
  QStringList FMessages;
};
