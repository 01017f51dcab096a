/*
 * Checks the reader of workspace files: JSON documents whose connections, parameters, data
 * sources, charts and dashboards refer to one another by name. Many tests take ValidDocument, let
 * Changed swap some of its top-level members and hand the bytes to ReadWorkspaceDocument together
 * with DocumentPath. The others go through ReadWorkspaceFile to real paths: the sample workspace,
 * a missing file, a file past the size limit, a folder and a pipe. A test looks at the result's
 * Document when the reading should succeed and compares its Error, word for word, when the reader
 * should refuse.
 */
#include "model/EngineWorkspaceFile.h"
#include "query/EngineFilterApply.h"

#include "support/QtPrinters.h"
#include "support/SampleWorkspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <tuple>

using namespace Qt::StringLiterals;
namespace Engine {
namespace {

// Works for any item type with a Name. The names come in the order of the vector, so comparing the
// list checks the order in which the file was read as well as the names.
template <class T>
QStringList ItemNames(const std::vector<T>& items)
{
  QStringList names;
  for (const T& item : items)
    names << item.Name;
  return names;
}

// Returns a reference into the given vector, which has to outlive it; the callers pass members of
// a document held in a local result. A missing name throws, which GoogleTest reports as a failure
// of that one test, where dereferencing the end iterator would be undefined.
template <class T>
const T& ItemNamed(const std::vector<T>& items, const QString& name)
{
  const auto found = std::find_if(items.begin(), items.end(), [&](const T& item) { return item.Name == name; });
  if (found == items.end())
    throw std::runtime_error("no item named " + name.toStdString());
  return *found;
}

// Reads the sample workspace from disk and pins what it holds: names in file order, resolved
// paths, chart kinds and a few members picked from each part. A change to the sample file has to
// be followed here.
TEST(EngineWorkspaceFile, TheSampleWorkspaceReadsWhole)
{
  const TWorkspaceReadResult result = ReadWorkspaceFile(SamplePath());
  // Document is dereferenced below, so a failed read has to end the test here; the reader's own
  // message is printed with the failure.
  ASSERT_TRUE(result.Document) << result.Error.toStdString();
  EXPECT_TRUE(result.Error.isEmpty());
  // A reference into the result: result has to stay in scope for as long as document, or anything
  // taken from it, is used.
  const TWorkspaceDocument& document = *result.Document;
  // The folder of the sample file is the base against which the expected database, document and
  // image paths below are built.
  const QDir folder = QFileInfo(SamplePath()).absoluteDir();

  // ASSERT rather than EXPECT, because operator[] on the vector checks no bounds: with fewer than
  // two connections the next lines would read past the end.
  ASSERT_EQ(document.Connections.size(), 2u);
  EXPECT_EQ(document.Connections[0].Kind, TWorkspaceConnectionKind::SQLITE);
  EXPECT_EQ(document.Connections[0].DatabasePath, folder.absoluteFilePath(u"Sales.sqlite"_s));
  EXPECT_EQ(ItemNames(document.Parameters), (QStringList{u"Minimum Amount"_s, u"Region"_s}));
  EXPECT_EQ(ItemNames(document.DataSources),
            (QStringList{u"Orders"_s, u"Orders with Customers"_s, u"Product Sales"_s, u"Sales Lines"_s}));
  EXPECT_EQ(document.Connections[1].FolderPath, folder.absoluteFilePath(u"documents"_s));
  EXPECT_TRUE(QFileInfo::exists(document.Connections[1].FolderPath + u"/orders.json"_s));
  // A pipeline node that lists no fields reads with an empty Fields, which is not an error.
  EXPECT_EQ(ItemNamed(document.DataSources, u"Sales Lines"_s).Nodes[0].Type, TJoinTreeNodeType::AggregationPipeline);
  EXPECT_TRUE(ItemNamed(document.DataSources, u"Sales Lines"_s).Nodes[0].Fields.empty());
  // The order of these twelve names is also the order of the chart kinds checked further down: the
  // fifth name, Share by Category, goes with the fifth kind, the pie.
  EXPECT_EQ(ItemNames(document.Charts),
            (QStringList{u"Amount by Region"_s, u"Amount by Region and Category"_s, u"Monthly Amount"_s,
                         u"Quantity by Quarter"_s, u"Share by Category"_s, u"Orders by Segment"_s,
                         u"Quantity and Amount by Product"_s, u"Revenue in Region"_s, u"Amount by Country"_s,
                         u"Top Products"_s, u"Net Amount by Order Size"_s, u"Shipped Amount by Category"_s}));
  ASSERT_EQ(ItemNames(document.Dashboards), (QStringList{u"Sales Overview"_s}));

  // The kinds are gathered in a vector of their own so that one comparison covers their number,
  // their order and their values, and a failure shows both lists.
  std::vector<TChartKind> types;
  for (const TChart& chart : document.Charts)
    types.push_back(chart.Type);
  EXPECT_EQ(types, (std::vector{ChartsChartVerticalBar, ChartsChartVerticalStackedBar, ChartsChartLine,
                                ChartsChartArea, ChartsChartPie, ChartsChartDonut, ChartsChartScatter,
                                ChartsChartKpi, ChartsChartHorizontalBar, ChartsChartTable,
                                ChartsChartVerticalBar, ChartsChartVerticalBar}));
  // The pie gives its look: labelled slices, the legend below.
  const TChartAppearance& pie = ItemNamed(document.Charts, u"Share by Category"_s).Look;
  EXPECT_TRUE(pie.DataLabels);
  // The position is held as a number; 2 is what the reader makes of "bottom", as the appearance
  // test below shows with a written document.
  EXPECT_EQ(pie.LegendPosition, 2);
  // A chart that keeps the standard look has to compare equal to a default-constructed one, so a
  // member of TChartAppearance whose default differs between reader and struct shows up here.
  EXPECT_EQ(ItemNamed(document.Charts, u"Amount by Region"_s).Look, TChartAppearance());

  const TDataSource& joined = ItemNamed(document.DataSources, u"Orders with Customers"_s);
  // The join is indexed below without a bounds check, hence the ASSERT. Left and Right hold the
  // names of nodes of the same data source, not of tables or connections.
  ASSERT_EQ(joined.Joins.size(), 1u);
  EXPECT_EQ(joined.Joins[0].Left, u"orders"_s);
  EXPECT_EQ(joined.Joins[0].Right, u"customers"_s);
  EXPECT_EQ(joined.Joins[0].Type, TJoinType::Inner);
  EXPECT_EQ(ItemNamed(document.DataSources, u"Product Sales"_s).Nodes[0].Type, TJoinTreeNodeType::Query);
  // The reference stays valid after this statement because ItemNamed returns a reference into the
  // document and not a copy. The at() calls throw on a missing item, which fails the test instead
  // of reading past the end.
  const TCustomField& orderSize = ItemNamed(document.DataSources, u"Orders"_s).CustomFields.at(0);
  EXPECT_EQ(orderSize.Kind, TCustomFieldKind::Mapped);
  // Source values of a rule are held as texts, here "5" and "15", even though they look like
  // numbers.
  EXPECT_EQ(orderSize.Rules.at(1).SourceValues, (std::vector{u"5"_s, u"15"_s}));
  EXPECT_EQ(orderSize.DefaultValue, u"Large"_s);

  const TChart& bar = ItemNamed(document.Charts, u"Amount by Region"_s);
  EXPECT_EQ(bar.Dimensions.at(0).Field, u"region"_s);
  EXPECT_EQ(bar.Measures.at(0).Aggregation, TChartsAggregateType::Sum);
  // With the size assured, Sorts[0] can be read. The sort points at a measure of the chart, told
  // apart from a dimension by IsMeasure.
  ASSERT_EQ(bar.Sorts.size(), 1u);
  EXPECT_TRUE(bar.Sorts[0].IsMeasure);
  EXPECT_EQ(bar.Sorts[0].Order, TSortOrder::Descending);

  const TChart& top = ItemNamed(document.Charts, u"Top Products"_s);
  EXPECT_EQ(top.Limit, 10);
  ASSERT_EQ(top.HavingFilters.size(), 1u);
  // The file names the measure of a having filter; the document holds a number in its place.
  EXPECT_EQ(top.HavingFilters[0].Measure, 1);
  const TChart& kpi = ItemNamed(document.Charts, u"Revenue in Region"_s);
  // A filter may take its value from a parameter. What is kept is the parameter's name, which has
  // to be one of the document's own: a name without a parameter is refused, as the "dangling
  // parameter" case shows.
  EXPECT_EQ(kpi.Filters.at(0).Parameter, u"Region"_s);
  // The column is written node.column, the form in which the columns of a joined data source are
  // named; a bare id would not say which node it belongs to.
  EXPECT_EQ(ItemNamed(document.Charts, u"Orders by Segment"_s).Measures.at(0).Field, u"orders.id"_s);

  const TDashboard& dashboard = document.Dashboards[0];
  ASSERT_EQ(dashboard.Pages.size(), 2u);
  // The items are counted by kind rather than compared one by one, so rearranging them in the
  // sample file does not break the test while adding a chart, text or image to the first page
  // does.
  std::vector<TDashboardItemKind> kinds;
  for (const TDashboardItem& item : dashboard.Pages[0].Items)
    kinds.push_back(item.Kind);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), TDashboardItemKind::Text), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), TDashboardItemKind::Image), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), TDashboardItemKind::Chart), 5);
  const auto image = std::find_if(dashboard.Pages[0].Items.begin(), dashboard.Pages[0].Items.end(),
                                  [](const TDashboardItem& item) { return item.Kind == TDashboardItemKind::Image; });
  EXPECT_EQ(image->ImagePath, folder.absoluteFilePath(u"Logo.svg"_s));
  // The comparison before this only proves how the path was put together; asking the file system
  // shows that it also leads to the file shipped with the sample. The same goes for the database
  // on the next line.
  EXPECT_TRUE(QFileInfo::exists(image->ImagePath));
  EXPECT_TRUE(QFileInfo::exists(document.Connections[0].DatabasePath));
}

// A small document that reads; each case below replaces some of its top-level members (null
// removes one) and must be refused with the exact text.
const char* const ValidDocument = R"({
  "format": "deverir-charts-workspace", "version": 1,
  "connections": [ { "name": "Db", "kind": "sqlite", "database": "Sales.sqlite" } ],
  "parameters": [ { "name": "Region", "dataType": "string", "value": "Europe" } ],
  "dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "orders", "type": "table", "object": "orders" } ] } ],
  "charts": [ { "name": "Bar", "type": "verticalBar", "dataSource": "Orders",
                "dimensions": [ { "shelf": "category", "field": "region" } ],
                "measures": [ { "shelf": "value", "field": "amount" } ] } ],
  "dashboards": [ { "name": "Board", "pages": [ { "width": 800, "height": 600,
                    "items": [ { "kind": "chart", "x": 0, "y": 0, "width": 400, "height": 300, "chart": "Bar" } ] } ] } ]
})";

// Used as a text: the contents come from the caller, so neither file nor folder has to exist. The
// reader takes two things from it, the file name that starts its messages ("Sales.qbi: ...") and
// the folder that relative paths start from: "../data/Sales.sqlite" becomes
// /workspaces/data/Sales.sqlite.
const QString DocumentPath = u"/workspaces/sales/Sales.qbi"_s;

// Gives ValidDocument with some of its top-level members exchanged. The exchange is not a merge:
// {"charts": [ ... ]} drops the chart Bar altogether, and a case that removes a chart, connection
// or data source has to see to the parts that still name it. Changes that do not parse count as an
// empty object and would yield ValidDocument as it is.
QByteArray Changed(const char* changes)
{
  // Going through QJsonObject loses what the text looked like: a repeated member collapses into
  // one and the members are ordered by name. Cases about repeated members or about places in the
  // text therefore write their contents out by hand.
  QJsonObject document = QJsonDocument::fromJson(ValidDocument).object();
  const QJsonObject replaced = QJsonDocument::fromJson(changes).object();
  for (auto it = replaced.begin(); it != replaced.end(); ++it) {
    // A null here is an instruction to remove the member, so this function cannot produce a
    // document in which a top-level member is null.
    if (it.value().isNull())
      document.remove(it.key());
    else
      document.insert(it.key(), it.value());
  }
  return QJsonDocument(document).toJson();
}

// Pins what the reader fills in when the optional members of a chart are left out, using the
// smallest document the other tests build on.
TEST(EngineWorkspaceFile, TheSmallDocumentReadsWithItsDefaults)
{
  const TWorkspaceReadResult result = ReadWorkspaceDocument(ValidDocument, DocumentPath);
  ASSERT_TRUE(result.Document) << result.Error.toStdString();
  const TChart& chart = result.Document->Charts.at(0);
  EXPECT_EQ(chart.Measures.at(0).Aggregation, TChartsAggregateType::Sum);
  // No name and no aggregation are given in the file. The measure is summed and named after that,
  // aggregation and field together, while a dimension without aggregation is named by its field
  // alone. Sorts and filters refer to these names, and the "duplicate chart field names" case
  // collides with "sum(amount)" on purpose.
  EXPECT_EQ(chart.Measures.at(0).Name, u"sum(amount)"_s);
  EXPECT_EQ(chart.Dimensions.at(0).Name, u"region"_s);
  // A chart that states no limit reads as 0; the sample's Top Products has 10.
  EXPECT_EQ(chart.Limit, 0);
  // The path is stored as it was passed in.
  EXPECT_EQ(result.Document->FilePath, DocumentPath);
}

// Appearance members are optional in the page, in its items and in the chart. Each part is read
// once with them and once without, and those without have to equal a default-constructed look.
TEST(EngineWorkspaceFile, AppearanceMembersReadAndDefaultToTodaysLook)
{
  const TWorkspaceReadResult plain = ReadWorkspaceDocument(ValidDocument, DocumentPath);
  ASSERT_TRUE(plain.Document) << plain.Error.toStdString();
  // Background is optional: a page that gives none reads as no value, which differs from a page
  // that asks for black or white.
  EXPECT_FALSE(plain.Document->Dashboards.at(0).Pages.at(0).Background);
  const TWorkspaceReadResult styled = ReadWorkspaceDocument(
    Changed(R"({"dashboards": [ { "name": "Board", "pages": [ { "width": 800, "height": 600, "background": "#F0F4FA",
      "items": [ { "kind": "text", "x": 0, "y": 0, "width": 400, "height": 30, "text": "Hi", "font": "Serif",
                   "fontSize": 24, "colour": "#1f3a5f", "alignment": "centre" },
                 { "kind": "text", "x": 0, "y": 40, "width": 400, "height": 30, "text": "Plain" } ] } ] } ]})"),
    DocumentPath);
  ASSERT_TRUE(styled.Document) << styled.Error.toStdString();
  const TDashboardPage& page = styled.Document->Dashboards.at(0).Pages.at(0);
  // The colour is written #rrggbb without alpha, and qRgb supplies an opaque one: #F0F4FA gives
  // 0xFFF0F4FA. A reader that left alpha at zero would fail this comparison.
  EXPECT_EQ(page.Background, qRgb(0xF0, 0xF4, 0xFA));
  // The members are font, size, colour and alignment, where 1 stands for "centre". The file writes
  // this colour with small hex letters and the background with capitals, so both spellings are
  // covered.
  const TDashboardTextLook expected{u"Serif"_s, 24, qRgb(0x1F, 0x3A, 0x5F), 1};
  EXPECT_EQ(page.Items.at(0).TextLook, expected);
  // The second text item gives no look of its own. It follows a styled one, so this also shows
  // that nothing is carried over from item to item.
  EXPECT_EQ(page.Items.at(1).TextLook, TDashboardTextLook());

  // A shape item: its figure, and its colours when given, else none (the theme's).
  const TWorkspaceReadResult shapes = ReadWorkspaceDocument(
    Changed(R"({"dashboards": [ { "name": "Board", "pages": [ { "width": 800, "height": 600,
      "items": [ { "kind": "shape", "x": 10, "y": 20, "width": 160, "height": 100, "shape": "rightTriangle",
                   "outline": "#102030", "fill": "#a0b0c0" },
                 { "kind": "shape", "x": 0, "y": 200, "width": 160, "height": 40, "shape": "arrow" } ] } ] } ]})"),
    DocumentPath);
  ASSERT_TRUE(shapes.Document) << shapes.Error.toStdString();
  const std::vector<TDashboardItem>& items = shapes.Document->Dashboards.at(0).Pages.at(0).Items;
  // Both items are needed below. A refused document has already ended the test, so a failure here
  // would mean that an item was dropped silently.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items.at(0).Kind, TDashboardItemKind::Shape);
  // Four different numbers compared as one tuple: two members mixed up by the reader, such as
  // width and height, cannot pass.
  EXPECT_EQ(std::tuple(items.at(0).X, items.at(0).Y, items.at(0).Width, items.at(0).Height),
            std::tuple(10, 20, 160, 100));
  EXPECT_EQ(items.at(0).ShapeLook,
            (TDashboardShapeLook{TDashboardShape::RightTriangle, qRgb(0x10, 0x20, 0x30), qRgb(0xA0, 0xB0, 0xC0)}));
  // Both colours are optional values, so an arrow without them is distinct from one drawn in
  // black, whose value would be qRgb(0, 0, 0).
  EXPECT_EQ(items.at(1).ShapeLook, (TDashboardShapeLook{TDashboardShape::Arrow, std::nullopt, std::nullopt}));

  // A chart's look: the members given, the others as a chart without any.
  EXPECT_EQ(plain.Document->Charts.at(0).Look, TChartAppearance());
  // Replacing "charts" as a whole means that the chart has to repeat its name, Bar, which the
  // dashboard of the small document still places on its page.
  const TWorkspaceReadResult chart =
    ReadWorkspaceDocument(Changed(R"({"charts": [ { "name": "Bar", "type": "verticalBar", "dataSource": "Orders",
      "dimensions": [ { "shelf": "category", "field": "region" } ], "measures": [ { "shelf": "value", "field": "amount" } ],
      "appearance": { "title": "Sales", "titleSize": 18, "titleAlignment": "left", "colourTemplate": "soft",
                      "showVerticalAxis": false, "axisMinimum": 0, "axisMaximum": 2.5, "axisDecimals": 2,
                      "dataLabels": true, "legendPosition": "bottom" } } ]})"),
                          DocumentPath);
  ASSERT_TRUE(chart.Document) << chart.Error.toStdString();
  // Starts from the default look and sets the members named in the file, so the comparison at the
  // end also fails when the reader touches a member the file did not give.
  TChartAppearance look;
  look.TitleText = u"Sales"_s;
  look.TitleSize = 18;
  // Alignments are numbers in the document: "left" reads as 0 and, as in the text look above,
  // "centre" as 1.
  look.TitleAlignment = 0;
  // Colour templates are held as numbers too; "soft" is 2.
  look.ColourTemplate = 2;
  look.YAxisShown = false;
  // The bounds are JSON numbers in the file but texts in the document: 0 becomes "0" and 2.5
  // becomes "2.5", without padding or trailing zeros. In the file they have to be numbers, as the
  // "axis bound as text" case shows.
  look.AxisMinimum = u"0"_s;
  look.AxisMaximum = u"2.5"_s;
  look.Decimals = 2;
  look.DataLabels = true;
  look.LegendPosition = 2;
  EXPECT_EQ(chart.Document->Charts.at(0).Look, look);
}

// Covers what the reader derives for a connection: absolute paths from relative ones, and the
// usual port of a server kind that names none. The connection Db has to remain in the list because
// the data source of the small document uses it.
TEST(EngineWorkspaceFile, PathsAndPortsResolve)
{
  const TWorkspaceReadResult result = ReadWorkspaceDocument(Changed(R"({"connections": [
      { "name": "Near", "kind": "sqlite", "database": "../data/Sales.sqlite" },
      { "name": "Far", "kind": "sqlite", "database": "/srv/Sales.sqlite" },
      { "name": "Pg", "kind": "pgsql", "host": "localhost", "database": "sales", "user": "viewer" },
      { "name": "My", "kind": "mariadb", "host": "db.local", "port": 3307, "database": "sales" },
      { "name": "Db", "kind": "mysql", "host": "db.local", "database": "sales" },
      { "name": "Dsn", "kind": "odbc", "dsn": "Sales DSN", "database": "Sales.sqlite" },
      { "name": "Drv", "kind": "odbc", "driver": "PostgreSQL Unicode", "host": "db.local", "database": "sales" } ]})"),
                                                            DocumentPath);
  ASSERT_TRUE(result.Document) << result.Error.toStdString();
  const auto& connections = result.Document->Connections;
  // A relative path may leave the workspace's folder: it is the author's own database.
  EXPECT_EQ(connections[0].DatabasePath, u"/workspaces/data/Sales.sqlite"_s);
  // An absolute path is taken as it stands; the folder of the workspace plays no part.
  EXPECT_EQ(connections[1].DatabasePath, u"/srv/Sales.sqlite"_s);
  // No port is given for Pg, so the usual one of PostgreSQL is filled in. The connection My below
  // gives 3307 and keeps it, while Db gives none and gets 3306, the usual one of MySQL.
  EXPECT_EQ(connections[2].Port, 5432);
  EXPECT_EQ(connections[2].User, u"viewer"_s);
  EXPECT_EQ(connections[3].Port, 3307);
  EXPECT_EQ(connections[4].Port, 3306);
  // The user may be left out; the connection reads with an empty one.
  EXPECT_TRUE(connections[4].User.isEmpty());
  // An ODBC database is what its driver makes of the text: no path is resolved, no port assumed.
  EXPECT_EQ(connections[5].DataSourceName, u"Sales DSN"_s);
  // The same text in an SQLite connection would have become /workspaces/sales/Sales.sqlite.
  EXPECT_EQ(connections[5].Database, u"Sales.sqlite"_s);
  EXPECT_EQ(connections[6].Driver, u"PostgreSQL Unicode"_s);
  // An ODBC connection that gives no port has 0, even though this one names a host and a
  // PostgreSQL driver.
  EXPECT_EQ(connections[6].Port, 0);
}

// Two pipeline nodes of one MongoDB data source are joined with the same "joins" member that
// tables use. The charts are removed because the small document's chart names its columns without
// a node, and the dashboards because their page shows that chart.
TEST(EngineWorkspaceFile, PipelineNodesOfAMongoDbDataSourceAreJoinedLikeTables)
{
  const TWorkspaceReadResult result = ReadWorkspaceDocument(Changed(R"({"connections": [
      { "name": "Docs", "kind": "mongodb", "folder": "../documents" } ],
    "dataSources": [ { "name": "Orders", "connection": "Docs", "nodes": [
      { "name": "orders", "type": "pipeline", "collection": "orders" },
      { "name": "customers", "type": "pipeline", "collection": "customers" } ],
      "joins": [ { "left": "orders", "right": "customers", "type": "left",
                   "conditions": [ { "leftField": "customer", "operator": "=", "rightField": "_id" } ] } ] } ],
    "charts": null, "dashboards": null})"),
                                                            DocumentPath);
  ASSERT_TRUE(result.Document) << result.Error.toStdString();
  // A data source can be indexed here because the document given above holds exactly one, and the
  // reader has accepted it.
  const TDataSource& source = result.Document->DataSources[0];
  ASSERT_EQ(source.Nodes.size(), 2u);
  ASSERT_EQ(source.Joins.size(), 1u);
  EXPECT_EQ(source.Joins[0].Right, u"customers"_s);
  // The type is spelled out in the file as "left". The test guards against the reader falling back
  // to another type of join for nodes that are not tables.
  EXPECT_EQ(source.Joins[0].Type, TJoinType::Left);
}

// A node of type "table" may name a collection instead of an object. The test reads such a node,
// writes the nodes out again from what was read and expects the second reading to equal the first.
TEST(EngineWorkspaceFile, ACollectionNodeIsATableNodeNamingACollectionWithItsArrayActions)
{
  // The file as an author writes it, read, then written again from what was read and read back.
  const auto read = [](const QByteArray& text) {
    // The result is local to this lambda, so the data source is returned by copy. A refused
    // document records a failure and gives an empty data source, and the ASSERT on the number of
    // nodes at the call site then ends the test before anything is indexed.
    const TWorkspaceReadResult result = ReadWorkspaceDocument(text, DocumentPath);
    EXPECT_TRUE(result.Document) << result.Error.toStdString();
    return result.Document ? result.Document->DataSources[0] : TDataSource();
  };
  // Static, so that the lambda below can use it without capturing it. The join leaves out its type
  // and the operator of its condition, both of which are optional.
  static const QJsonObject Join{
    {"left"_L1, u"orders"_s},
    {"right"_L1, u"lines"_s},
    {"conditions"_L1, QJsonArray{QJsonObject{{"leftField"_L1, u"_id"_s}, {"rightField"_L1, u"_id"_s}}}}};
  // Wraps a list of nodes into a whole document with one MongoDB connection, one data source and
  // the join above. The nodes therefore have to include one named orders and one named lines, or
  // the join would be refused.
  const auto document = [](const QJsonArray& nodes) {
    // Changed takes a C string. The temporary byte array behind constData() lives until the end of
    // the full expression, which is long enough because Changed has returned by then.
    return Changed(QJsonDocument(QJsonObject{
                                   {"connections"_L1, QJsonArray{QJsonObject{{"name"_L1, u"Docs"_s},
                                                                             {"kind"_L1, u"mongodb"_s},
                                                                             {"folder"_L1, u"documents"_s}}}},
                                   {"charts"_L1, QJsonValue::Null},
                                   {"dashboards"_L1, QJsonValue::Null},
                                   {"dataSources"_L1, QJsonArray{QJsonObject{{"name"_L1, u"Orders"_s},
                                                                             {"connection"_L1, u"Docs"_s},
                                                                             {"nodes"_L1, nodes},
                                                                             {"joins"_L1, QJsonArray{Join}}}}}})
                     .toJson()
                     .constData());
  };
  // Both nodes read the collection orders: the first as a pipeline, the second as a table node
  // that unwinds the array lines. The field notes is listed but switched off.
  const TDataSource first = read(document(QJsonArray{
    QJsonObject{{"name"_L1, u"orders"_s}, {"type"_L1, u"pipeline"_s}, {"collection"_L1, u"orders"_s}},
    QJsonObject{{"name"_L1, u"lines"_s},
                {"type"_L1, u"table"_s},
                {"collection"_L1, u"orders"_s},
                {"fields"_L1, QJsonArray{QJsonObject{{"name"_L1, u"lines"_s}, {"action"_L1, u"unwind"_s}},
                                         QJsonObject{{"name"_L1, u"notes"_s}, {"enabled"_L1, false}}}}}}));
  ASSERT_EQ(first.Nodes.size(), 2u);
  // A reference into first, which is kept until the end of the test because the second reading is
  // compared with it.
  const TDataSourceNode& node = first.Nodes[1];
  // The type stays Table although a collection is read. What tells this node from an ordinary
  // table is that Collection is filled while Object and Stages are empty.
  EXPECT_EQ(node.Type, TJoinTreeNodeType::Table);
  EXPECT_EQ(node.Collection, u"orders"_s);
  EXPECT_TRUE(node.Object.isEmpty());
  EXPECT_TRUE(node.Stages.isEmpty());
  EXPECT_TRUE(ReadsDocuments(node));
  // The type alone does not decide: a table node without a collection is not one that reads
  // documents.
  EXPECT_FALSE(ReadsDocuments(TDataSourceNode{u"t"_s, TJoinTreeNodeType::Table, {}, u"orders"_s}));
  ASSERT_EQ(node.Fields.size(), 2u);
  EXPECT_EQ(node.Fields[0].Action, TFieldAction::UnwindArray);
  // The field is kept in the list with Enabled false rather than dropped, so it can be written
  // back and switched on again.
  EXPECT_FALSE(node.Fields[1].Enabled);

  // The array is indexed with the number of a TFieldAction, so its order has to follow that
  // enumeration: UnwindArray finds "unwind" at index 1. An action added to the enumeration needs
  // its word here at the same place.
  static const char* const actions[] = {"default", "unwind", "size", "index", "first", "last"};
  QJsonArray written;
  // Writes the nodes by hand in the form of the file. The node orders lists no fields and gets an
  // empty "fields" array, which has to read back the same as a node without that member.
  for (const TDataSourceNode& each : first.Nodes) {
    QJsonArray fields;
    for (const TNodeField& field : each.Fields)
      fields.append(QJsonObject{{"name"_L1, field.Name},
                                {"enabled"_L1, field.Enabled},
                                {"action"_L1, QString::fromLatin1(actions[int(field.Action)])}});
    // The type word is derived from two facts: a node that reads documents and is of type Table
    // becomes "table", anything else here becomes "pipeline". Object is not written, since both
    // nodes name a collection, and a wrong word would show as a changed type in the loop at the
    // end.
    written.append(QJsonObject{{"name"_L1, each.Name},
                               {"type"_L1, ReadsDocuments(each) && each.Type == TJoinTreeNodeType::Table
                                             ? u"table"_s
                                             : u"pipeline"_s},
                               {"collection"_L1, each.Collection},
                               {"fields"_L1, fields}});
  }
  const TDataSource again = read(document(written));
  // Equal sizes are assured first, because the loop below uses one index for both lists.
  ASSERT_EQ(again.Nodes.size(), first.Nodes.size());
  ASSERT_EQ(again.Joins.size(), 1u);
  EXPECT_EQ(again.Joins[0].Right, u"lines"_s);
  for (size_t i = 0; i < first.Nodes.size(); ++i) {
    EXPECT_EQ(again.Nodes[i].Type, first.Nodes[i].Type);
    EXPECT_EQ(again.Nodes[i].Collection, first.Nodes[i].Collection);
    // Compares the whole lists, so name, action and the enabled switch of each field have to
    // survive writing and reading.
    EXPECT_EQ(again.Nodes[i].Fields, first.Nodes[i].Fields);
  }
}

// Reads two forms of a MongoDB connection, a folder of files and a server, and a pipeline node
// with stages and one field for each kind of array action.
TEST(EngineWorkspaceFile, PipelineDataSourcesReadTheirCollectionStagesAndArrayActions)
{
  const TWorkspaceReadResult result = ReadWorkspaceDocument(Changed(R"({"connections": [
      { "name": "Docs", "kind": "mongodb", "folder": "../documents" },
      { "name": "Server", "kind": "mongodb", "host": "db.local", "database": "shop" } ],
    "dataSources": [ { "name": "Orders", "connection": "Docs", "nodes": [ { "name": "orders", "type": "pipeline",
      "collection": "orders", "stages": [ { "$match": { "qty": { "$gt": 1 } } }, { "$unwind": "$lines" } ],
      "fields": [ { "name": "lines.tags", "action": "unwind" }, { "name": "notes", "action": "size" },
                  { "name": "a", "action": "index" }, { "name": "b", "action": "first" },
                  { "name": "c", "action": "last" }, { "name": "d", "enabled": false } ] } ] } ]})"),
                                                            DocumentPath);
  ASSERT_TRUE(result.Document) << result.Error.toStdString();
  const auto& connections = result.Document->Connections;
  EXPECT_EQ(connections[0].Kind, TWorkspaceConnectionKind::MONGODB);
  // Resolved like a database path: "../documents" seen from /workspaces/sales is
  // /workspaces/documents.
  EXPECT_EQ(connections[0].FolderPath, u"/workspaces/documents"_s);
  // The server names no port and gets 27017, the usual one of MongoDB. Its FolderPath stays empty;
  // a connection that gives both a folder and a host is refused.
  EXPECT_EQ(connections[1].Port, 27017);
  EXPECT_TRUE(connections[1].FolderPath.isEmpty());
  const TDataSourceNode& node = result.Document->DataSources[0].Nodes[0];
  EXPECT_EQ(node.Type, TJoinTreeNodeType::AggregationPipeline);
  EXPECT_EQ(node.Collection, u"orders"_s);
  // The stages are kept as one compact JSON text with the spaces of the file gone, and not as a
  // structure. The array brackets belong to the text, and the order of the stages is that of the
  // file, which matters because a pipeline runs them in order.
  EXPECT_EQ(node.Stages, R"([{"$match":{"qty":{"$gt":1}}},{"$unwind":"$lines"}])");
  // In the order of the file. The field d names no action and reads as None; a dotted name such as
  // lines.tags is a path and stays in one piece.
  const std::vector<std::pair<QString, TFieldAction>> expected{
    {u"lines.tags"_s, TFieldAction::UnwindArray},      {u"notes"_s, TFieldAction::ArrayToSize},
    {u"a"_s, TFieldAction::ArrayToIndex},              {u"b"_s, TFieldAction::FirstElementInArray},
    {u"c"_s, TFieldAction::LastElementInArray},        {u"d"_s, TFieldAction::None}};
  std::vector<std::pair<QString, TFieldAction>> read;
  // Collected apart from the actions because being left out is a switch of its own: d is listed in
  // both, with its action None and its Enabled false. The other fields do not mention "enabled"
  // and count as taken.
  QStringList leftOut;
  for (const TNodeField& field : node.Fields) {
    read.emplace_back(field.Name, field.Action);
    if (!field.Enabled)
      leftOut << field.Name;
  }
  EXPECT_EQ(read, expected);
  EXPECT_EQ(leftOut, QStringList{u"d"_s});
}

// A node whose join was removed is kept with the node hung below it; charts name the columns of
// the one node still read without a node, as for a source of one node.
TEST(EngineWorkspaceFile, ANodeWithoutAJoinIsKeptWithWhatHangsBelowItAndNotRead)
{
  // The first node, orders, has no join to customers, while regions is joined to customers. The
  // chart asks for "segment" without a node and is accepted; the same chart over two joined nodes
  // is refused, as JoinedSource shows.
  const TWorkspaceReadResult result = ReadWorkspaceDocument(Changed(R"({"dataSources": [ { "name": "Orders",
      "connection": "Db", "nodes": [ { "name": "orders", "type": "table", "object": "orders" },
        { "name": "customers", "type": "table", "object": "customers" }, { "name": "regions", "type": "table", "object": "regions" } ],
      "joins": [ { "left": "customers", "right": "regions", "conditions": [ { "leftField": "region_id", "rightField": "id" } ] } ] } ],
    "charts": [ { "name": "Bar", "type": "verticalBar", "dataSource": "Orders", "dimensions": [ { "shelf": "category", "field": "segment" } ] } ]})"),
                                                            DocumentPath);
  ASSERT_TRUE(result.Document) << result.Error.toStdString();
  const TDataSource& source = result.Document->DataSources[0];
  // Keeping the unconnected nodes in the document is what allows them to be joined again later;
  // dropping them would lose them at the next save.
  EXPECT_EQ(ItemNames(source.Nodes), (QStringList{u"orders"_s, u"customers"_s, u"regions"_s}));
  ASSERT_EQ(source.Joins.size(), 1);
  // The names of the nodes reached from the first one. The join between customers and regions
  // starts at a node that is not reached, so neither of the two is in the set.
  EXPECT_EQ(source.ReadNodeNames(), std::set<QString>{u"orders"_s});
}

// A node can list the columns it takes, with details about each, and filter rows over them.
// Filters without such a list are refused, which is why the two members appear together here.
TEST(EngineWorkspaceFile, TableNodesReadTheFieldsTheyTakeAndTheirFilter)
{
  const TWorkspaceReadResult result = ReadWorkspaceDocument(Changed(R"({"dataSources": [ { "name": "Orders",
      "connection": "Db", "nodes": [ { "name": "o", "type": "table", "object": "orders",
      "fields": [ { "name": "id" }, { "name": "note", "enabled": false, "valueType": 2, "originalValueType": 2,
                    "chartFieldType": "string", "description": "free text" } ],
      "filters": [ { "criteria": 5, "fieldName": "id", "value1": "3", "enable": true } ] } ] } ]})"),
                                                            DocumentPath);
  ASSERT_TRUE(result.Document) << result.Error.toStdString();
  const TDataSourceNode& node = result.Document->DataSources[0].Nodes[0];
  // The field id gives nothing but its name and has to equal a TNodeField built from the name
  // alone; note spells out the members after it: switched off, both value types 2, string, and its
  // description.
  const std::vector<TNodeField> fields{
    {u"id"_s},
    {u"note"_s, false, 2, 2, TChartsFieldType::String, u"free text"_s},
  };
  EXPECT_EQ(node.Fields, fields);
  // Filters holds the rows in the form they were read. Turning them into conditions may fail,
  // hence the check before the result is dereferenced, and succeeding shows that the rows are
  // usable and not merely stored.
  const auto filters = FilterConditionsOfRows(node.Filters);
  ASSERT_TRUE(filters);
  ASSERT_EQ(filters->size(), 1);
  EXPECT_EQ(filters->front().FieldName, u"id"_s);
  // The value is a text in the row and stays one, although it is compared with a field named id.
  EXPECT_EQ(filters->front().Value1, u"3"_s);
  // A node without them takes every column, unfiltered, as before.
  const auto read = ReadWorkspaceDocument(ValidDocument, DocumentPath);
  // Refers into read, which therefore has to stay in scope up to the last check.
  const TDataSourceNode& plain = read.Document->DataSources[0].Nodes[0];
  EXPECT_TRUE(plain.Fields.empty());
  EXPECT_TRUE(plain.Filters.isEmpty());
}

// One document the reader has to refuse. The table below is walked by a single test, so a new rule
// of the reader needs a new row and no new code.
struct TBrokenCase {
  const char* What;
  // A byte array and not a C string: it takes the result of Changed directly, and contents with a
  // given length, such as the binary case, can be stored as they are.
  QByteArray Contents;
  // The whole message as the user sees it: file name, then the path of the member with zero-based
  // indices, as in charts[3].dataSource, then the fault. It is compared in full, so a reworded
  // message has to be changed here too.
  const char* Error;
};

// Replaces data source and chart so that the chart reads from two joined nodes but names its
// column "segment" without saying of which node. It would have to be customers.segment.
const char* const JoinedSource = R"({"dataSources": [ { "name": "Orders", "connection": "Db",
    "nodes": [ { "name": "orders", "type": "table", "object": "orders" }, { "name": "customers", "type": "table", "object": "customers" } ],
    "joins": [ { "left": "orders", "right": "customers", "conditions": [ { "leftField": "customer_id", "rightField": "id" } ] } ] } ],
  "charts": [ { "name": "Bar", "type": "verticalBar", "dataSource": "Orders", "dimensions": [ { "shelf": "category", "field": "segment" } ] } ]})";

// The reader stops at its first fault, so each document should hold one, or the expected one must
// come first: the case with a bad createTime also has no nodes, and the time is what is reported.
// Faults of syntax give a line and column, or a byte count when the text ends early: {"format": is
// 11 bytes with its space, hence "byte 11 of 11". Repeated members are written out in full because
// Changed would merge them. One raw string uses the delimiter ~ since its text contains
// sum(amount) followed by a quote.
const TBrokenCase BrokenCases[] = {
  {"cut short inside an object", "{\"format\": ", "Sales.qbi: the file ends inside an object (byte 11 of 11): it may have been cut short"},
  {"cut short inside a text", "{\"format\": \"deverir", "Sales.qbi: the file ends in the middle of a text (byte 20 of 19): it may have been cut short"},
  {"comma missing", "{\"format\": 1\n \"version\": 1}", "Sales.qbi: line 2, near column 3: a ',' between two members, or the '}' that closes the object, is missing"},
  {"name not in quotes", "{ format: 1}", "Sales.qbi: line 1, near column 4: a member's name is not in double quotes"},
  {"name not in quotes after a comma", "{\"format\": 1, version: 1}", "Sales.qbi: line 1, near column 16: a member's name is not in double quotes"},
  {"no value", "{\"format\": nope}", "Sales.qbi: line 1, near column 14: a value was expected: a number, a text in double quotes, true, false, null, an object or a list"},
  {"binary", QByteArray("\x89PNG\r\n\x1a\n", 8), "Sales.qbi: line 1, near column 1: a value was expected: a number, a text in double quotes, true, false, null, an object or a list"},
  {"not an object", "[1, 2]", "Sales.qbi: the document is not a JSON object"},
  {"no format", Changed(R"({"format": null})"), "Sales.qbi: format: required member is missing"},
  {"wrong format name", Changed(R"({"format": "spreadsheet"})"),
   "Sales.qbi: format: expected 'deverir-charts-workspace', found 'spreadsheet'"},
  {"future version", Changed(R"({"version": 2})"),
   "Sales.qbi: version: version 2 is newer than this program reads (1)"},
  {"version zero", Changed(R"({"version": 0})"), "Sales.qbi: version: must be at least 1"},
  {"fractional version", Changed(R"({"version": 1.5})"), "Sales.qbi: version: expected an integer"},
  {"unknown member", Changed(R"({"sheets": []})"), "Sales.qbi: sheets: unknown member"},
  {"list of the wrong type", Changed(R"({"charts": {}})"), "Sales.qbi: charts: expected an array"},
  {"item of the wrong type", Changed(R"({"charts": [ 7 ]})"), "Sales.qbi: charts[0]: expected an object"},
  {"name of the wrong type", Changed(R"({"charts": [ { "name": 5 } ]})"),
   "Sales.qbi: charts[0].name: expected a string"},
  {"empty name", Changed(R"({"charts": [ { "name": "" } ]})"), "Sales.qbi: charts[0].name: must not be empty"},
  {"missing member", Changed(R"({"charts": [ { "name": "Bar", "type": "pie" } ]})"),
   "Sales.qbi: charts[0].dataSource: required member is missing"},
  {"unknown chart type", Changed(R"({"charts": [ { "name": "Bar", "type": "radar", "dataSource": "Orders" } ]})"),
   "Sales.qbi: charts[0].type: unknown chart type 'radar'"},
  {"dangling data source",
   Changed(
     R"({"dataSources": [ { "name": "Sales", "connection": "Db", "nodes": [ { "name": "orders", "type": "table", "object": "orders" } ] } ],
      "charts": [ { "name": "A", "type": "pie", "dataSource": "Sales" }, { "name": "B", "type": "pie", "dataSource": "Sales" },
                  { "name": "C", "type": "pie", "dataSource": "Sales" }, { "name": "D", "type": "pie", "dataSource": "Orders" } ],
      "dashboards": null})"),
   "Sales.qbi: charts[3].dataSource: no data source named 'Orders'"},
  {"duplicate chart names",
   Changed(
     R"({"charts": [ { "name": "Bar", "type": "pie", "dataSource": "Orders" }, { "name": "Bar", "type": "line", "dataSource": "Orders" } ]})"),
   "Sales.qbi: charts[1].name: the name 'Bar' is already used by charts[0]"},
  {"control characters in names (two names that would show alike)",
   Changed(R"({"charts": [ { "name": "Dup\u0000one", "type": "pie", "dataSource": "Orders" },
      { "name": "Dup\u0000two", "type": "pie", "dataSource": "Orders" } ]})"),
   "Sales.qbi: charts[0].name: the name contains the control character U+0000"},
  {"a tab in a connection's name",
   Changed(R"({"connections": [ { "name": "D\tb", "kind": "sqlite", "database": "x.db" } ]})"),
   "Sales.qbi: connections[0].name: the name contains the control character U+0009"},
  {"duplicate chart field names", Changed(R"~({"charts": [ { "name": "Bar", "type": "table", "dataSource": "Orders",
      "measures": [ { "shelf": "value", "field": "amount" }, { "shelf": "value", "name": "sum(amount)", "field": "total" } ] } ]})~"),
   "Sales.qbi: charts[0].measures[1].name: the name 'sum(amount)' is already used by charts[0].measures[0]"},
  {"password in clear",
   Changed(
     R"({"connections": [ { "name": "Db", "kind": "pgsql", "host": "h", "database": "d", "password": "secret" } ]})"),
   "Sales.qbi: connections[0].password: passwords are not kept in workspace files; they are asked when connecting"},
  {"unknown connection kind", Changed(R"({"connections": [ { "name": "Db", "kind": "db2", "database": "d" } ]})"),
   "Sales.qbi: connections[0].kind: unknown connection kind 'db2'"},
  {"server kind without a host", Changed(R"({"connections": [ { "name": "Db", "kind": "oracle", "database": "d" } ]})"),
   "Sales.qbi: connections[0].host: required member is missing"},
  {"ODBC source named twice",
   Changed(R"({"connections": [ { "name": "Db", "kind": "odbc", "dsn": "Sales", "driver": "SQLite3" } ]})"),
   "Sales.qbi: connections[0]: an ODBC connection names either a data source ('dsn') or a driver ('driver')"},
  {"ODBC source not named", Changed(R"({"connections": [ { "name": "Db", "kind": "odbc", "database": "d" } ]})"),
   "Sales.qbi: connections[0]: an ODBC connection names either a data source ('dsn') or a driver ('driver')"},
  {"ODBC password inside a member",
   Changed(R"({"connections": [ { "name": "Db", "kind": "odbc", "dsn": "Sales;PWD=secret" } ]})"),
   "Sales.qbi: connections[0].dsn: carries a password; passwords are not kept in workspace files, they are asked "
   "when connecting"},
  {"ODBC keyword inside a member",
   Changed(R"({"connections": [ { "name": "Db", "kind": "odbc", "driver": "SQLite3", "database": "d; Trace=Yes" } ]})"),
   "Sales.qbi: connections[0].database: carries further connection keywords; give its own value only"},
  {"MongoDB folder and server",
   Changed(R"({"connections": [ { "name": "Db", "kind": "mongodb", "folder": "f", "host": "h" } ]})"),
   "Sales.qbi: connections[0]: a MongoDB connection names either a folder of collection files ('folder') or a "
   "server ('host')"},
  {"MongoDB folder with a port",
   Changed(R"({"connections": [ { "name": "Db", "kind": "mongodb", "folder": "f", "port": 1 } ]})"),
   "Sales.qbi: connections[0].port: unknown member"},
  {"table node on MongoDB",
   Changed(
     R"({"connections": [ { "name": "Db", "kind": "mongodb", "folder": "f" } ], "charts": null, "dashboards": null})"),
   "Sales.qbi: dataSources[0].nodes[0]: a data source of a MongoDB connection reads through pipeline or collection "
   "nodes"},
  {"collection node on SQLite",
   Changed(
     R"({"dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "o", "type": "table", "collection": "orders" } ] } ]})"),
   "Sales.qbi: dataSources[0].nodes[0]: only a data source of a MongoDB connection has pipeline or collection nodes"},
  {"collection node with stages",
   Changed(R"({"connections": [ { "name": "Db", "kind": "mongodb", "folder": "f" } ], "charts": null,
      "dashboards": null, "dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "o",
      "type": "table", "collection": "orders", "stages": [] } ] } ]})"),
   "Sales.qbi: dataSources[0].nodes[0].stages: unknown member"},
  {"collection node in a folder",
   Changed(R"({"connections": [ { "name": "Db", "kind": "mongodb", "folder": "f" } ], "charts": null,
      "dashboards": null, "dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "o",
      "type": "table", "collection": "../orders" } ] } ]})"),
   "Sales.qbi: dataSources[0].nodes[0].collection: a collection is named without a folder"},
  {"pipeline node on SQLite",
   Changed(
     R"({"dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "o", "type": "pipeline", "collection": "orders" } ] } ]})"),
   "Sales.qbi: dataSources[0].nodes[0]: only a data source of a MongoDB connection has pipeline or collection nodes"},
  {"collection with a folder",
   Changed(
     R"({"dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "o", "type": "pipeline", "collection": "../orders" } ] } ]})"),
   "Sales.qbi: dataSources[0].nodes[0].collection: a collection is named without a folder"},
  {"stage of two members",
   Changed(
     R"({"dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "o", "type": "pipeline", "collection": "orders",
      "stages": [ { "$match": {}, "$limit": 1 } ] } ] } ]})"),
   "Sales.qbi: dataSources[0].nodes[0].stages[0]: a stage is an object of one member, the stage's name such as "
   "\"$match\""},
  {"pipeline node named with a dot",
   Changed(R"({"connections": [ { "name": "Db", "kind": "mongodb", "folder": "f" } ], "charts": null,
      "dashboards": null, "dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "open.orders",
      "type": "pipeline", "collection": "orders" } ] } ]})"),
   "Sales.qbi: dataSources[0].nodes[0].name: a pipeline or collection node's name holds no \".\": its fields are "
   "named \"node.field\""},
  {"unknown array action",
   Changed(R"({"connections": [ { "name": "Db", "kind": "mongodb", "folder": "f" } ], "charts": null,
      "dashboards": null, "dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "o",
      "type": "pipeline", "collection": "orders", "fields": [ { "name": "lines", "action": "explode" } ] } ] } ]})"),
   "Sales.qbi: dataSources[0].nodes[0].fields[0].action: unknown array action 'explode'"},
  {"array action named by an expression",
   Changed(R"({"connections": [ { "name": "Db", "kind": "mongodb", "folder": "f" } ], "charts": null,
      "dashboards": null, "dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "o",
      "type": "pipeline", "collection": "orders", "fields": [ { "name": "$lines", "action": "unwind" } ] } ] } ]})"),
   "Sales.qbi: dataSources[0].nodes[0].fields[0].name: a field is named by its path, such as \"lines\" or "
   "\"customer.tags\""},
  {"array action on a table node",
   Changed(R"({"dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "o", "type": "table",
      "object": "orders", "fields": [ { "name": "id", "action": "unwind" } ] } ] } ]})"),
   "Sales.qbi: dataSources[0].nodes[0].fields[0].action: unknown member"},
  {"server member on SQLite",
   Changed(R"({"connections": [ { "name": "Db", "kind": "sqlite", "database": "d", "host": "h" } ]})"),
   "Sales.qbi: connections[0].host: unknown member"},
  {"port out of range",
   Changed(R"({"connections": [ { "name": "Db", "kind": "mysql", "host": "h", "database": "d", "port": 70000 } ]})"),
   "Sales.qbi: connections[0].port: must be at most 65535"},
  {"data source without nodes",
   Changed(R"({"dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [] } ]})"),
   "Sales.qbi: dataSources[0].nodes: must hold at least one node"},
  {"fields of a query node",
   Changed(R"({"dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "q", "type": "query",
      "sql": "SELECT 1", "fields": [] } ] } ]})"),
   "Sales.qbi: dataSources[0].nodes[0].fields: unknown member"},
  {"a field named twice",
   Changed(R"({"dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "o", "type": "table",
      "object": "orders", "fields": [ { "name": "id" }, { "name": "id" } ] } ] } ]})"),
   "Sales.qbi: dataSources[0].nodes[0].fields[1].name: the name 'id' is already used by "
   "dataSources[0].nodes[0].fields[0]"},
  {"no field taken",
   Changed(R"({"dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "o", "type": "table",
      "object": "orders", "fields": [ { "name": "id", "enabled": false } ] } ] } ]})"),
   "Sales.qbi: dataSources[0].nodes[0].fields: a node takes at least one of its fields"},
  {"filters without fields",
   Changed(R"({"dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "o", "type": "table",
      "object": "orders", "filters": [ { "criteria": 1, "fieldName": "id", "value1": "1" } ] } ] } ]})"),
   "Sales.qbi: dataSources[0].nodes[0].filters: a node's filters name its fields: list them in 'fields'"},
  {"a filter row of the wrong kind",
   Changed(R"({"dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "o", "type": "table",
      "object": "orders", "fields": [ { "name": "id" } ], "filters": [ { "criteria": "equal" } ] } ] } ]})"),
   "Sales.qbi: dataSources[0].nodes[0].filters: not a list of filter rows as docs/filters.md describes them"},
  {"query without SQL",
   Changed(
     R"({"dataSources": [ { "name": "Orders", "connection": "Db", "nodes": [ { "name": "q", "type": "query" } ] } ]})"),
   "Sales.qbi: dataSources[0].nodes[0].sql: required member is missing"},
  {"node joined after nodes hang below it", Changed(R"({"dataSources": [ { "name": "Orders", "connection": "Db",
      "nodes": [ { "name": "orders", "type": "table", "object": "orders" }, { "name": "customers", "type": "table", "object": "customers" },
        { "name": "countries", "type": "table", "object": "countries" } ],
      "joins": [ { "left": "customers", "right": "countries", "conditions": [ { "leftField": "a", "rightField": "b" } ] },
        { "left": "orders", "right": "customers", "conditions": [ { "leftField": "a", "rightField": "b" } ] } ] } ]})"),
   "Sales.qbi: dataSources[0].joins[1].right: the node 'customers' has nodes joined to it before its own join"},
  {"join to an unknown node", Changed(R"({"dataSources": [ { "name": "Orders", "connection": "Db",
      "nodes": [ { "name": "orders", "type": "table", "object": "orders" } ],
      "joins": [ { "left": "orders", "right": "people", "conditions": [ { "leftField": "a", "rightField": "b" } ] } ] } ]})"),
   "Sales.qbi: dataSources[0].joins[0].right: no node named 'people'"},
  {"unknown compare operator", Changed(R"({"dataSources": [ { "name": "Orders", "connection": "Db",
      "nodes": [ { "name": "orders", "type": "table", "object": "orders" }, { "name": "c", "type": "view", "object": "c" } ],
      "joins": [ { "left": "orders", "right": "c", "conditions": [ { "leftField": "a", "operator": "; DROP", "rightField": "b" } ] } ] } ]})"),
   "Sales.qbi: dataSources[0].joins[0].conditions[0].operator: unknown compare operator '; DROP'"},
  {"column of a joined source without its node", Changed(JoinedSource),
   "Sales.qbi: charts[0].dimensions[0].field: no field named 'segment' in data source 'Orders' (the columns of its "
   "nodes are named node.column)"},
  {"shelf the type lacks", Changed(R"({"charts": [ { "name": "Bar", "type": "pie", "dataSource": "Orders",
      "dimensions": [ { "shelf": "series", "field": "region" } ] } ]})"),
   "Sales.qbi: charts[0].dimensions[0].shelf: 'pie' charts have no 'series' shelf"},
  {"shelf of the other kind", Changed(R"({"charts": [ { "name": "Bar", "type": "pie", "dataSource": "Orders",
      "measures": [ { "shelf": "category", "field": "region" } ] } ]})"),
   "Sales.qbi: charts[0].measures[0].shelf: 'category' is a shelf of dimensions"},
  {"full shelf", Changed(R"({"charts": [ { "name": "Bar", "type": "pie", "dataSource": "Orders",
      "dimensions": [ { "shelf": "category", "field": "region" }, { "shelf": "category", "field": "country" } ] } ]})"),
   "Sales.qbi: charts[0].dimensions[1]: the 'category' shelf of 'pie' charts takes at most 1 field"},
  {"date part on a measure", Changed(R"({"charts": [ { "name": "Bar", "type": "line", "dataSource": "Orders",
      "measures": [ { "shelf": "value", "field": "order_date", "aggregation": "month" } ] } ]})"),
   "Sales.qbi: charts[0].measures[0].aggregation: 'month' is not an aggregation of measures"},
  {"unknown aggregation", Changed(R"({"charts": [ { "name": "Bar", "type": "line", "dataSource": "Orders",
      "measures": [ { "shelf": "value", "field": "amount", "aggregation": "none2" } ] } ]})"),
   "Sales.qbi: charts[0].measures[0].aggregation: unknown aggregation 'none2'"},
  {"zero bin size", Changed(R"({"charts": [ { "name": "Bar", "type": "verticalBar", "dataSource": "Orders",
      "dimensions": [ { "shelf": "category", "field": "amount", "range": { "binSize": 0 } } ] } ]})"),
   "Sales.qbi: charts[0].dimensions[0].range.binSize: must be greater than 0"},
  {"sort by an unknown field",
   Changed(
     R"({"charts": [ { "name": "Bar", "type": "pie", "dataSource": "Orders", "sorts": [ { "field": "Total" } ] } ]})"),
   "Sales.qbi: charts[0].sorts[0].field: no field named 'Total' in this chart"},
  {"having filter on a dimension", Changed(R"({"charts": [ { "name": "Bar", "type": "pie", "dataSource": "Orders",
      "dimensions": [ { "shelf": "category", "field": "region" } ],
      "havingFilters": [ { "field": "region", "criteria": "equal", "value": "x" } ] } ]})"),
   "Sales.qbi: charts[0].havingFilters[0].field: no measure named 'region' in this chart"},
  {"dangling parameter", Changed(R"({"charts": [ { "name": "Bar", "type": "pie", "dataSource": "Orders",
      "filters": [ { "field": "country", "criteria": "equal", "parameter": "Country" } ] } ]})"),
   "Sales.qbi: charts[0].filters[0].parameter: no parameter named 'Country'"},
  {"between with one value", Changed(R"({"charts": [ { "name": "Bar", "type": "pie", "dataSource": "Orders",
      "filters": [ { "field": "amount", "criteria": "between", "values": [ 1 ] } ] } ]})"),
   "Sales.qbi: charts[0].filters[0].values: 'between' takes 2 values"},
  {"filter value of no scalar type", Changed(R"({"charts": [ { "name": "Bar", "type": "pie", "dataSource": "Orders",
      "filters": [ { "field": "amount", "criteria": "equal", "value": [ 1 ] } ] } ]})"),
   "Sales.qbi: charts[0].filters[0].value: expected a string, a number or true or false"},
  {"parameter value off its list",
   Changed(
     R"({"parameters": [ { "name": "Region", "dataType": "string", "value": "Mars", "allowedValues": "list", "list": [ "Europe" ] } ]})"),
   "Sales.qbi: parameters[0].value: not one of the values of the list"},
  {"parameter date not a date",
   Changed(
     R"({"parameters": [ { "name": "Since", "dataType": "date", "value": "2025-02-30" } ], "charts": null, "dashboards": null})"),
   "Sales.qbi: parameters[0].value: not a valid date in ISO 8601 form: '2025-02-30'"},
  {"range of texts",
   Changed(
     R"({"parameters": [ { "name": "Region", "dataType": "string", "allowedValues": "range", "minimum": "a", "maximum": "b" } ]})"),
   "Sales.qbi: parameters[0].allowedValues: a range needs a number, date or time type"},
  {"negative unsigned parameter",
   Changed(R"({"parameters": [ { "name": "Count", "dataType": "uInt", "value": -1 } ]})"),
   "Sales.qbi: parameters[0].value: must not be negative"},
  {"sample without its size",
   Changed(R"({"dataSources": [ { "name": "Orders", "connection": "Db", "sampling": { "mode": "first" },
      "nodes": [ { "name": "orders", "type": "table", "object": "orders" } ] } ]})"),
   "Sales.qbi: dataSources[0].sampling.size: required member is missing"},
  {"node joined twice", Changed(R"({"dataSources": [ { "name": "Orders", "connection": "Db",
      "nodes": [ { "name": "a", "type": "table", "object": "a" }, { "name": "b", "type": "table", "object": "b" } ],
      "joins": [ { "left": "a", "right": "b", "conditions": [ { "leftField": "x", "rightField": "y" } ] },
                 { "left": "a", "right": "b", "conditions": [ { "leftField": "x", "rightField": "y" } ] } ] } ]})"),
   "Sales.qbi: dataSources[0].joins[1].right: the node 'b' is already joined"},
  {"sorted field with two orders", Changed(R"({"dataSources": [ { "name": "Orders", "connection": "Db",
      "nodes": [ { "name": "orders", "type": "table", "object": "orders" } ],
      "customFields": [ { "name": "Size", "kind": "sorted", "source": "size", "sortedValues": [ "S", "M" ], "sortByField": "rank" } ] } ]})"),
   "Sales.qbi: dataSources[0].customFields[0]: a sorted field takes either sortedValues or sortByField"},
  {"time without its offset",
   Changed(
     R"({"dataSources": [ { "name": "Orders", "connection": "Db", "createTime": "2026-01-05T09:00:00", "nodes": [] } ]})"),
   "Sales.qbi: dataSources[0].createTime: expected a date and time with its offset, as 2026-01-31T12:00:00Z"},
  {"dashboard without pages", Changed(R"({"dashboards": [ { "name": "Board", "pages": [] } ]})"),
   "Sales.qbi: dashboards[0].pages: must hold at least one page"},
  {"negative size", Changed(R"({"dashboards": [ { "name": "Board", "pages": [ { "width": 800, "height": 600,
      "items": [ { "kind": "text", "x": 0, "y": 0, "width": -5, "height": 30, "text": "Hello" } ] } ] } ]})"),
   "Sales.qbi: dashboards[0].pages[0].items[0].width: must be at least 1"},
  {"negative position", Changed(R"({"dashboards": [ { "name": "Board", "pages": [ { "width": 800, "height": 600,
      "items": [ { "kind": "text", "x": -1, "y": 0, "width": 5, "height": 30, "text": "Hello" } ] } ] } ]})"),
   "Sales.qbi: dashboards[0].pages[0].items[0].x: must not be negative"},
  {"item beyond its page", Changed(R"({"dashboards": [ { "name": "Board", "pages": [ { "width": 800, "height": 600,
      "items": [ { "kind": "chart", "x": 500, "y": 0, "width": 400, "height": 300, "chart": "Bar" } ] } ] } ]})"),
   "Sales.qbi: dashboards[0].pages[0].items[0]: the item reaches beyond its page of 800 × 600"},
  {"dangling chart on a dashboard",
   Changed(R"({"dashboards": [ { "name": "Board", "pages": [ { "width": 800, "height": 600,
      "items": [ { "kind": "chart", "x": 0, "y": 0, "width": 400, "height": 300, "chart": "Pie" } ] } ] } ]})"),
   "Sales.qbi: dashboards[0].pages[0].items[0].chart: no chart named 'Pie'"},
  {"repeated top member", R"({"format": "deverir-charts-workspace", "version": 1, "charts": [], "version": 1})",
   "Sales.qbi: version: repeated member"},
  {"repeated member of a list's item", R"({"format": "deverir-charts-workspace", "version": 1,
      "charts": [ { "name": "A", "type": "pie" }, { "name": "B", "type": "pie", "name": "C" } ]})",
   "Sales.qbi: charts[1].name: repeated member"},
  {"repeated member written with an escape", R"({"format": "deverir-charts-workspace", "version": 1,
      "dashboards": [ { "pages": [ { "items": [ { "kind": "text", "ki\u006ed": "chart" } ] } ] } ]})",
   "Sales.qbi: dashboards[0].pages[0].items[0].kind: repeated member"},
  {"background that is no colour", Changed(R"({"dashboards": [ { "name": "Board", "pages": [ { "width": 800,
      "height": 600, "background": "navy" } ] } ]})"),
   "Sales.qbi: dashboards[0].pages[0].background: expected a colour written #rrggbb"},
  {"font size too large", Changed(R"({"dashboards": [ { "name": "Board", "pages": [ { "width": 800, "height": 600,
      "items": [ { "kind": "text", "x": 0, "y": 0, "width": 400, "height": 30, "text": "Hi", "fontSize": 401 } ] } ] } ]})"),
   "Sales.qbi: dashboards[0].pages[0].items[0].fontSize: must be at most 400"},
  {"unknown alignment", Changed(R"({"dashboards": [ { "name": "Board", "pages": [ { "width": 800, "height": 600,
      "items": [ { "kind": "text", "x": 0, "y": 0, "width": 400, "height": 30, "text": "Hi", "alignment": "justify" } ] } ] } ]})"),
   "Sales.qbi: dashboards[0].pages[0].items[0].alignment: unknown alignment 'justify'"},
  {"text look on a chart item", Changed(R"({"dashboards": [ { "name": "Board", "pages": [ { "width": 800, "height": 600,
      "items": [ { "kind": "chart", "x": 0, "y": 0, "width": 400, "height": 300, "chart": "Bar", "font": "Serif" } ] } ] } ]})"),
   "Sales.qbi: dashboards[0].pages[0].items[0].font: unknown member"},
  {"chart title too large", Changed(R"({"charts": [ { "name": "Bar", "type": "verticalBar", "dataSource": "Orders",
      "appearance": { "titleSize": 73 } } ]})"),
   "Sales.qbi: charts[0].appearance.titleSize: must be at most 72"},
  {"axis bounds the wrong way round", Changed(R"({"charts": [ { "name": "Bar", "type": "verticalBar",
      "dataSource": "Orders", "appearance": { "axisMinimum": 10, "axisMaximum": 10 } } ]})"),
   "Sales.qbi: charts[0].appearance.axisMaximum: must be above axisMinimum"},
  {"axis bound as text", Changed(R"({"charts": [ { "name": "Bar", "type": "verticalBar", "dataSource": "Orders",
      "appearance": { "axisMaximum": "1,5" } } ]})"),
   "Sales.qbi: charts[0].appearance.axisMaximum: expected a number"},
  {"unknown legend position", Changed(R"({"charts": [ { "name": "Bar", "type": "verticalBar", "dataSource": "Orders",
      "appearance": { "legendPosition": "middle" } } ]})"),
   "Sales.qbi: charts[0].appearance.legendPosition: unknown legend position 'middle'"},
  {"unknown appearance member", Changed(R"({"charts": [ { "name": "Bar", "type": "verticalBar",
      "dataSource": "Orders", "appearance": { "titleColour": "#000000" } } ]})"),
   "Sales.qbi: charts[0].appearance.titleColour: unknown member"},
  {"shape without its figure", Changed(R"({"dashboards": [ { "name": "Board", "pages": [ { "width": 800, "height": 600,
      "items": [ { "kind": "shape", "x": 0, "y": 0, "width": 160, "height": 100 } ] } ] } ]})"),
   "Sales.qbi: dashboards[0].pages[0].items[0].shape: required member is missing"},
  {"unknown shape", Changed(R"({"dashboards": [ { "name": "Board", "pages": [ { "width": 800, "height": 600,
      "items": [ { "kind": "shape", "x": 0, "y": 0, "width": 160, "height": 100, "shape": "star" } ] } ] } ]})"),
   "Sales.qbi: dashboards[0].pages[0].items[0].shape: unknown shape 'star'"},
  {"shape colour on a text item", Changed(R"({"dashboards": [ { "name": "Board", "pages": [ { "width": 800, "height": 600,
      "items": [ { "kind": "text", "x": 0, "y": 0, "width": 400, "height": 30, "text": "Hi", "fill": "#000000" } ] } ] } ]})"),
   "Sales.qbi: dashboards[0].pages[0].items[0].fill: unknown member"},
  {"text look on a shape item", Changed(R"({"dashboards": [ { "name": "Board", "pages": [ { "width": 800, "height": 600,
      "items": [ { "kind": "shape", "x": 0, "y": 0, "width": 160, "height": 100, "shape": "cloud", "colour": "#000000" } ] } ] } ]})"),
   "Sales.qbi: dashboards[0].pages[0].items[0].colour: unknown member"},
  {"member of another item kind",
   Changed(R"({"dashboards": [ { "name": "Board", "pages": [ { "width": 800, "height": 600,
      "items": [ { "kind": "text", "x": 0, "y": 0, "width": 400, "height": 300, "chart": "Bar" } ] } ] } ]})"),
   "Sales.qbi: dashboards[0].pages[0].items[0].chart: unknown member"},
};

// A data source whose connection the file lacks (removed by hand, or lost in a merge) keeps the
// name: the rest of the workspace opens, and the data source waits for another connection.
TEST(EngineWorkspaceFile, ADataSourceNamingNoConnectionOfTheFileReadsWithThatName)
{
  // Neither Warehouse nor Gone exists in the file. Charts and dashboards are taken out so that the
  // missing connections are the one thing tested.
  const TWorkspaceReadResult result = ReadWorkspaceDocument(
    Changed(R"({"charts": null, "dashboards": null, "dataSources": [ { "name": "Orders", "connection": "Warehouse",
      "nodes": [ { "name": "o", "type": "table", "object": "orders" } ] },
      { "name": "Lines", "connection": "Gone", "nodes": [ { "name": "l", "type": "pipeline", "collection": "lines" } ] } ]})"),
    DocumentPath);
  // One data source has a table node and the other a pipeline node, and both are accepted. Whether
  // a node fits its connection depends on the kind of that connection, which is unknown here; with
  // a known SQLite connection the pipeline node would be refused.
  ASSERT_TRUE(result.Document) << result.Error.toStdString();
  QStringList connections;
  for (const TDataSource& source : result.Document->DataSources)
    connections << source.Connection;
  // The names are kept as written and not emptied, in the order of the data sources.
  EXPECT_EQ(connections, (QStringList{u"Warehouse"_s, u"Gone"_s}));
}

// Runs the whole table. EXPECT is used throughout, so one failing row does not hide the rows after
// it.
TEST(EngineWorkspaceFile, BrokenDocumentsAreRefusedWithTheirFirstFault)
{
  for (const TBrokenCase& broken : BrokenCases) {
    // Adds the description of the row to any failure inside this round of the loop; without it the
    // report would name the same line for each case.
    SCOPED_TRACE(broken.What);
    const TWorkspaceReadResult result = ReadWorkspaceDocument(broken.Contents, DocumentPath);
    EXPECT_FALSE(result.Document);
    // Converted to UTF-8 because the expected texts are plain C strings. That matters for the
    // message with the sign × in "800 × 600", which takes two bytes there.
    EXPECT_EQ(result.Error.toStdString(), broken.Error);
  }
}

// The search for repeated members has to keep a separate set of names for each object and has to
// skip string values. The remarks hold escaped quotes around "name" twice, so a search that missed
// the escapes would report a repeat that is not there.
TEST(EngineWorkspaceFile, EqualMemberNamesInDifferentObjectsAreNoRepeat)
{
  // Every item of the small document has its "name" and its "kind"; members that hold a
  // member's name as text do not count either.
  const TWorkspaceReadResult result = ReadWorkspaceDocument(Changed(R"({"parameters": [
      { "name": "name", "dataType": "string", "value": "name", "remarks": "{\"name\": 1, \"name\": 2}" } ]})"),
                                                            DocumentPath);
  EXPECT_TRUE(result.Document) << result.Error.toStdString();
}

// A message quotes names from the file, and a file may hold a name of any length up to the size
// limit. This pins that the quoted part is shortened so that the message stays readable.
TEST(EngineWorkspaceFile, HugeNamesAreCutInMessages)
{
  const QString huge(1'000'000, u'x');
  // What is left of the name: its first 200 characters and the single character U+2026, the
  // ellipsis. The closing quote of the message comes after it.
  const QString cut = QString(200, u'x') + QChar(0x2026);
  // The two ways in which a name gets into a message: as the value that was looked up, between
  // quotes, and as the member's own name, in the path at the front. Both have to be cut.
  const struct {
    QByteArray Contents;
    QString Error;
  } cases[] = {
    {Changed(QJsonDocument(QJsonObject{{u"charts"_s, QJsonArray{QJsonObject{{u"name"_s, u"Bar"_s},
                                                                           {u"type"_s, u"verticalBar"_s},
                                                                           {u"dataSource"_s, huge}}}}})
               .toJson()
               .constData()),
     u"Sales.qbi: charts[0].dataSource: no data source named '"_s + cut + u"'"_s},
    {Changed(QJsonDocument(QJsonObject{{huge, 1}}).toJson().constData()),
     u"Sales.qbi: "_s + cut + u": unknown member"_s},
  };
  for (const auto& c : cases) {
    const TWorkspaceReadResult result = ReadWorkspaceDocument(c.Contents, DocumentPath);
    EXPECT_EQ(result.Error, c.Error);
  }
}

// The limit is checked both for bytes handed over in memory and for a file on disk, with the same
// message.
TEST(EngineWorkspaceFile, AFileLargerThanTheLimitIsRefusedUnread)
{
  const QString error = u"Sales.qbi: the file is larger than 32 MiB, the most a workspace file may hold"_s;
  // One byte above the limit is the smallest size that is refused. The contents are blanks, which
  // would be a syntax error if they were parsed, so getting the message about the size shows that
  // the size is checked first.
  EXPECT_EQ(ReadWorkspaceDocument(QByteArray(WorkspaceFileLimit + 1, ' '), DocumentPath).Error, error);
  // The folder and what is in it are removed when this object goes out of scope, also when an
  // ASSERT ends the test early.
  QTemporaryDir folder;
  QFile file(folder.filePath(u"Sales.qbi"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.resize(WorkspaceFileLimit + 1)); // sparse: nothing is written
  file.close();
  // The file has been closed, so its size is settled before the reader opens it by name.
  EXPECT_EQ(ReadWorkspaceFile(file.fileName()).Error, error);
}

// A file that is not there names itself and the folder it was looked for in, and says when that
// folder is gone too.
TEST(EngineWorkspaceFile, AMissingFileNamesItselfAndItsFolder)
{
  // Exists, but holds no Gone.qbi: the first case is a missing file in a folder that is there. The
  // second case takes a folder that is missing as well and expects another sentence.
  QTemporaryDir folder;
  // These messages are full sentences and do not start with the "Sales.qbi: " form used for faults
  // inside a file. The folder of the first case is different in each run, so its expected text is
  // put together here, with the separators of the platform.
  const std::pair<QString, QString> cases[] = {
    {folder.filePath(u"Gone.qbi"_s), u"The workspace file \"Gone.qbi\" cannot be found in the folder \""_s +
                                        QDir::toNativeSeparators(folder.path()) +
                                        u"\". It may have been moved, renamed or deleted."_s},
    {u"/nonexistent/folder/Gone.qcharts"_s,
     u"The workspace file \"Gone.qcharts\" cannot be found: its folder \"/nonexistent/folder\" does not exist."_s},
  };
  for (const auto& [path, error] : cases) {
    const TWorkspaceReadResult result = ReadWorkspaceFile(path);
    // The path is added to the failure text because both cases run through the same lines.
    EXPECT_FALSE(result.Document) << path.toStdString();
    EXPECT_EQ(result.Error, error);
  }
}

// The reader's buffer grows with what the file holds, never to the limit up front; past the limit
// it reads one byte more, which the reader refuses.
TEST(EngineWorkspaceFile, TheReaderHoldsWhatTheFileHoldsNotItsLimit)
{
  // Tests ReadUpToPastLimit directly, since the size of its buffer cannot be seen from a finished
  // document.
  QTemporaryDir folder;
  QFile file(folder.filePath(u"Sales.qbi"_s));
  // Far below the limit of 32 MiB, so a buffer reserved for the limit would stand out clearly.
  const QByteArray written(4096, 'x');
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(written), written.size());
  file.close();
  // Opened again for reading after the close, which flushed the written bytes and put the position
  // back to the start.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray contents = ReadUpToPastLimit(file, WorkspaceFileLimit);
  EXPECT_EQ(contents, written);
  // The capacity has to stay below 8192 bytes for 4096 bytes read. Some slack is allowed, since a
  // growing buffer may reserve more than it holds; a reservation of the limit would be thousands
  // of times larger.
  EXPECT_LT(contents.capacity(), 2 * written.size());
  // The first read left the position at the end of the file; without going back the next one would
  // find nothing.
  ASSERT_TRUE(file.seek(0));
  // With a limit of 100 it returns 101 of the 4096 bytes. That one extra byte is how the caller
  // tells a file above the limit from one that fills it exactly, without reading the rest.
  EXPECT_EQ(ReadUpToPastLimit(file, 100), written.left(101));
}

// A pipe named like a workspace would block its reader forever on open: it is refused unopened,
// as is a folder.
TEST(EngineWorkspaceFile, WhatIsNotARegularFileIsRefusedUnopened)
{
  // The pipe and the folder are both made in here under workspace names, so the ending of the name
  // cannot be the reason for the refusal.
  QTemporaryDir folder;
  const QString pipe = folder.filePath(u"Pipe.qbi"_s);
  // A system call, so the path has to be in the encoding of the file system. The mode 0600 lets
  // the owner read and write, so the refusal is not for want of permission.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  // Nobody writes to this pipe. A reader that opened it in the ordinary, blocking way would not
  // come back, and the test would hang here instead of failing.
  EXPECT_EQ(ReadWorkspaceFile(pipe).Error, u"Pipe.qbi: is not a regular file"_s);
  ASSERT_TRUE(QDir(folder.path()).mkdir(u"Folder.qbi"_s));
  EXPECT_EQ(ReadWorkspaceFile(folder.filePath(u"Folder.qbi"_s)).Error, u"Folder.qbi: is not a regular file"_s);
}

// The path is swapped between a workspace and a pipe while it is read over and over: each read
// ends with the document or the refusal, none waits on the pipe for a writer.
TEST(EngineWorkspaceFile, APathSwappedToAPipeWhileReadNeverHoldsTheReader)
{
  // Checking the path first and opening it afterwards leaves a gap in which a pipe can take the
  // file's place. The test makes such swaps happen while many reads are under way and expects no
  // read to hang.
  QTemporaryDir folder;
  // The four paths are kept in the encoding of the file system for the system calls below and
  // turned back with decodeName for Qt. They share one folder because hard links and renames work
  // within a single file system.
  const QByteArray target = QFile::encodeName(folder.filePath(u"Sales.qbi"_s));
  const QByteArray regular = QFile::encodeName(folder.filePath(u"regular"_s));
  const QByteArray pipe = QFile::encodeName(folder.filePath(u"pipe"_s));
  const QByteArray staged = QFile::encodeName(folder.filePath(u"staged"_s));
  // A complete workspace is needed so that a read which meets the regular file ends with a
  // document. Its database and images are not copied along.
  ASSERT_TRUE(QFile::copy(SamplePath(), QFile::decodeName(regular)));
  ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
  // The target starts as a second name of the regular file, so it exists before the first swap and
  // the first read finds something.
  ASSERT_EQ(::link(regular.constData(), target.constData()), 0);
  // Written by the test and read by the swapping thread, hence atomic.
  std::atomic<bool> reading = true;
  // Each round makes a link named staged and renames it over the target. A rename replaces the
  // target in one step, so there is no moment in which the path is missing. The first swap goes to
  // the pipe because the target starts as the regular file: renaming between two links to the same
  // file does nothing and would leave staged behind, and the next link would then fail.
  std::thread swapper([&] {
    for (bool toPipe = true; reading; toPipe = !toPipe) {
      ::link((toPipe ? pipe : regular).constData(), staged.constData());
      ::rename(staged.constData(), target.constData());
    }
  });
  int documents = 0;
  int refusals = 0;
  // Goes on until both outcomes have been seen and at least 2000 reads are done. With 2000
  // documents and no refusal it continues, because the swap would not have been tested yet.
  while (documents == 0 || refusals == 0 || documents + refusals < 2000) {
    // The read runs on a thread of its own so that the wait for it can be given up. The future
    // returned by std::async waits in its destructor for that thread, so a read that hangs has to
    // be released before the loop is left.
    std::future<TWorkspaceReadResult> read =
      std::async(std::launch::async, [&] { return ReadWorkspaceFile(QFile::decodeName(target)); });
    // Ten seconds is far more than a read of the sample needs. Opening the pipe for writing,
    // without blocking, wakes a reader that waits in its open, and closing it again gives that
    // reader the end of the file.
    if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Lets the held reader go so that the test ends with the fault rather than hanging.
      const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
      ::close(writer);
      // Records the failure without returning, so that control goes on to stop and join the
      // swapping thread.
      ADD_FAILURE() << "a read waited on the pipe";
      break;
    }
    const TWorkspaceReadResult result = read.get();
    if (result.Document) {
      ++documents;
    } else {
      // The refusal has to be the one about the kind of file. A message about a missing file or a
      // broken document would mean that the reader had seen something in between the two states.
      ASSERT_EQ(result.Error, u"Sales.qbi: is not a regular file"_s);
      ++refusals;
    }
  }
  // Cleared before the join, since the swapping thread leaves its loop only on this flag. The join
  // has to come before the end of the test because the thread uses the local paths and the flag by
  // reference, and a std::thread destroyed while still joinable ends the program.
  reading = false;
  swapper.join();
}

} // namespace
} // namespace Engine
