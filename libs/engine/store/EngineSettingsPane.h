// What the engine's property panes share: a root scroll box whose first child is a label for the
// message of a refused edit, writes that touch a node only when its values differ, and the
// notices that ask the program to refresh or scroll to a node. A pane of an object derives from
// it and binds its nodes to the object's settings.
#pragma once

#include "store/EngineCallbacks.h"
#include "store/EngineControls.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <utility>
#include <vector>

namespace Engine {

// A node's value of one type, else fallback.
template <class T>
T NodeValue(TDeverirHandle node, int32_t property, T fallback)
{
  const std::optional<TPropertyValue> value = ReadControl(node, property);
  const T* held = value ? std::get_if<T>(&*value) : nullptr;
  return held ? *held : fallback;
}

// A colour picker's values for an opaque colour, and the colour a picker holds: nothing when one
// of red, green and blue lies outside 0 to 255.
TValueMap ColourNodeValues(QRgb colour);
std::optional<QRgb> ColourNodeValue(TDeverirHandle node);

// The properties a setting's node keeps: its caption, its width (texts take the pane's, others
// a normal one), when its change counts (typed text after a pause, a choice at once) and what
// its kind needs: a placeholder, a spin edit's range, a fixed list of choices valued from 0.
TValueMap SettingNodeValues(TControlKind kind, const QString& caption, const QString& placeholder, int32_t minimum,
                            int32_t maximum);

class TSettingsPane : public TControlPane {
public:
  ~TSettingsPane() override;

  // The root scroll box.
  TDeverirHandle Root() const { return FRoot; }
  // Unregisters the pane, waits for the calls under way and forgets the host: the host calls it
  // before it goes. The tree goes with it.
  void Detach();
  // The message of the edit refused last; empty after a sound one.
  QString Message();

protected:
  explicit TSettingsPane(TDeverirHandle context) : FContext(context) {}

  // Drops the pane's pointer to its host; Detach calls it with FHostLock held alone.
  virtual void ForgetHost() {}

  // Makes the root below owner, captioned, with the message label as its first child.
  void BuildRoot(TDeverirHandle owner, const QString& caption);
  // A folding section of the root, unfolded.
  TDeverirHandle AddSection(const QString& caption);
  // Writes the values into the node when they differ; true when it wrote. Called under FLock.
  static bool Show(TDeverirHandle node, const TValueMap& values);
  void Notice(const char* name, TDeverirHandle node);
  // Shows the message (empty: none) and scrolls to it.
  void ShowMessage(const QString& message);
  // After a refused edit: the node shows values again (the setting as it stands) and is no
  // longer marked modified, and the program refreshes it.
  void PutBack(TDeverirHandle node, const TValueMap& values);
  // The row of the pane's table a setting's node shows; none for other nodes. Takes FLock.
  std::optional<size_t> RowOf(TDeverirHandle node);
  // The node of the first row whose caption (captionOf(row)) is caption; nil when none. Called
  // under FLock.
  template <class CaptionOf>
  TDeverirHandle RowNodeWithCaption(const QString& caption, CaptionOf captionOf) const
  {
    for (const auto& [node, row] : FRows)
      if (captionOf(row) == caption)
        return node;
    return 0;
  }
  // A fixed list of choice texts, localised and valued from 0.
  static std::vector<std::pair<QString, int64_t>> LocalisedChoices(const QStringList& texts);

  const TDeverirHandle FContext;
  std::shared_mutex FHostLock;            // the host's calls share it; Detach takes it alone
  std::mutex FLock;                       // the panes' maps and the message
  std::map<TDeverirHandle, size_t> FRows; // node to its row of the pane's table

private:
  TDeverirHandle FRoot = 0;
  TDeverirHandle FMessage = 0;
  QString FMessageText;
};

// The texts of a setting's row as every pane's table gives them: its caption (which also names it
// in messages), its choices ("|" between them, valued from 0) and its placeholder.
template <class Row>
QString RowCaption(const Row& row)
{
  return LocaliseText(QString::fromUtf16(row.Caption));
}
template <class Row>
QStringList RowChoices(const Row& row)
{
  return row.Choices ? QString::fromUtf16(row.Choices).split(u'|') : QStringList();
}
// The message of a number outside its range, naming the row.
template <class Row>
QString RowRangeMessage(const Row& row, int64_t minimum, int64_t maximum)
{
  return LocaliseText(QStringLiteral("%1 must be from %2 to %3.")).arg(RowCaption(row)).arg(minimum).arg(maximum);
}

// A pane whose settings are the rows of one table (each with a Caption, a Kind, Choices, a
// Placeholder and, where it has a range, a Minimum and a Maximum), shown for one object and
// changed through that object's host.
template <class Row, class Host>
class TTableSettingsPane : public TSettingsPane {
public:
  // The node of a setting by its caption (tests, and the program's scroll requests).
  virtual TDeverirHandle NodeOf(const QString& caption)
  {
    const std::lock_guard lock(FLock);
    return RowNodeWithCaption(caption, [this](size_t row) { return RowCaption(FTable[row]); });
  }

  std::vector<std::pair<QString, int64_t>> Choices(TDeverirHandle node) override
  {
    const std::optional<size_t> row = RowOf(node);
    return row ? LocalisedChoices(RowChoices(FTable[*row])) : std::vector<std::pair<QString, int64_t>>{};
  }
  TDeverirHandle DefaultFocusNode() override { return NodeOf(RowCaption(FTable[0])); }

protected:
  TTableSettingsPane(TDeverirHandle context, TDeverirHandle object, Host& host, std::span<const Row> table)
      : TSettingsPane(context), FObject(object), FHost(&host), FTable(table)
  {}

  void ForgetHost() override { FHost = nullptr; }

  // The values a row's node is made with, before those that follow the object.
  static TValueMap FixedValuesOf(const Row& row)
  {
    int32_t minimum = 0;
    int32_t maximum = 0;
    if constexpr (requires { row.Minimum; }) {
      minimum = row.Minimum;
      maximum = row.Maximum;
    }
    return SettingNodeValues(row.Kind, RowCaption(row),
                             row.Placeholder ? LocaliseText(QString::fromUtf16(row.Placeholder)) : QString(), minimum,
                             maximum);
  }
  // Makes the node of the table's row index below section, with the row's fixed values and then
  // shown, the values that follow the object.
  void AddRowNode(TDeverirHandle section, size_t index, TValueMap shown)
  {
    TValueMap values = FixedValuesOf(FTable[index]);
    values.merge(shown);
    FRows.emplace(AddControl(section, FTable[index].Kind, values), index);
  }
  // Makes every row's node in the table's order, below a section for each run of rows with one
  // Section; valueOf(row) gives the values that follow the object. leaving(section) runs as each
  // run ends, before the next run's section is made (first with an empty name).
  template <class ValueOf, class Leaving>
  void BuildRowsBySection(ValueOf valueOf, Leaving leaving)
  {
    QString section;
    TDeverirHandle sectionNode = 0;
    for (size_t i = 0; i < FTable.size(); ++i) {
      const QString name = QString::fromUtf16(FTable[i].Section);
      if (name != section) {
        leaving(section);
        section = name;
        sectionNode = AddSection(LocaliseText(section));
      }
      AddRowNode(sectionNode, i, valueOf(FTable[i]));
    }
  }
  // Writes valueOf(row) into each row's node that shows another value (an empty map leaves the
  // node alone); the nodes written. Called under FLock.
  template <class ValueOf>
  std::vector<TDeverirHandle> ShowRows(ValueOf valueOf)
  {
    std::vector<TDeverirHandle> changed;
    for (const auto& [node, row] : FRows)
      if (Show(node, valueOf(FTable[row])))
        changed.push_back(node);
    return changed;
  }
  // Asks the program to refresh the nodes.
  void NoticeRefreshed(const std::vector<TDeverirHandle>& nodes)
  {
    for (const TDeverirHandle node : nodes)
      Notice("CMControlRefresh", node);
  }

  const TDeverirHandle FObject;
  Host* FHost;
  const std::span<const Row> FTable;
};

} // namespace Engine
