// Builds the SQLite database of the sample workspace: regions, countries, product categories,
// products, customers and orders over three years, with quantities, unit prices and amounts;
// and beside it the collection file documents/orders.json: as many orders as documents in
// MongoDB Extended JSON, each with its customer embedded and an array of line items.
//
//   deverir-sample-builder [--rows N] OUTPUT.sqlite
//
// The content depends only on the number of orders: the generator is seeded with a constant
// and draws with its own arithmetic, so every build and every machine writes the same rows.
// All orders go in through one prepared statement inside one transaction.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Deletes any earlier output, opens a new SQLite file and has TBuilder fill it, then writes the
// JSON documents next to it. TBuilder::Build stores the constant arrays as small tables, draws the
// customers and then draws orders that point at them. TBuilder::WriteDocuments reads the customers
// that Build left in memory, so it has to run second. Customers, orders and documents each draw
// from a TGenerator with a seed of its own, so a change to the draws of one leaves the other two
// alone. Ids in the tables are array positions plus one.
constexpr qint64 DefaultOrderCount = 5000;

// splitmix64: small, fast and the same everywhere.
class TGenerator {
public:
  // The seed fixes the whole sequence, so equal seeds give equal data.
  explicit TGenerator(uint64_t seed) : State(seed) {}
  // Steps the state by a fixed odd constant and scrambles a copy of it. The arithmetic is unsigned
  // 64-bit, where overflow wraps by definition, so the results do not differ between compilers.
  // Adding, removing or reordering a call changes every value drawn after it from the same
  // generator.
  uint64_t Next()
  {
    uint64_t z = (State += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // 0 to bound - 1.
  int Below(int bound) { return static_cast<int>(Next() % static_cast<uint64_t>(bound)); }

private:
  // Advances once per draw and is never reset.
  uint64_t State;
};

// Region counts from zero, while the region_id column counts from one.
struct TCountry {
  const char* Name;
  int Region; // index into Regions
};

// Category counts from zero, as Region does in TCountry.
struct TProduct {
  const char* Name;
  int Category; // index into Categories
  // Whole cents keep the price exact until it is divided by 100 for output: 3490 becomes 34.9 in
  // the database and "34.90" in the documents.
  int UnitPriceCents;
};

// Order matters in these arrays: a position is what Countries and Products refer to, what the
// generator draws and, plus one, the row's id. Inserting an entry in the middle shifts the ones
// after it. The names also go into the JSON without escaping, so they must contain no quotes or
// backslashes.
const char* const Regions[] = {"Europe", "North America", "Asia Pacific", "Latin America", "Africa"};

const TCountry Countries[] = {{"Germany", 0},       {"France", 0},    {"Italy", 0},  {"Spain", 0},     {"Sweden", 0},
                              {"United States", 1}, {"Canada", 1},    {"Mexico", 1}, {"Japan", 2},     {"Australia", 2},
                              {"India", 2},         {"Singapore", 2}, {"Brazil", 3}, {"Argentina", 3}, {"Chile", 3},
                              {"South Africa", 4},  {"Kenya", 4},     {"Nigeria", 4}};

const char* const Categories[] = {"Furniture", "Office Supplies", "Technology", "Books"};

const TProduct Products[] = {{"Desk", 0, 24900},    {"Office Chair", 0, 15900}, {"Bookcase", 0, 12900},
                             {"Lamp", 0, 3490},     {"Paper", 1, 599},          {"Binder", 1, 349},
                             {"Pens", 1, 249},      {"Stapler", 1, 1290},       {"Envelopes", 1, 799},
                             {"Laptop", 2, 109900}, {"Monitor", 2, 27900},      {"Keyboard", 2, 4990},
                             {"Mouse", 2, 2490},    {"Phone", 2, 69900},        {"Printer", 2, 19900},
                             {"Atlas", 3, 3900},    {"Novel", 3, 1490},         {"Cookbook", 3, 2490}};

const char* const Segments[] = {"Consumer", "Corporate", "Home Office"};
const char* const FirstNames[] = {"Ada",  "Ben",  "Chloe", "Dev",  "Elena", "Farid", "Grace", "Hiro", "Ines", "Jonas",
                                  "Kemi", "Luis", "Mara",  "Noor", "Omar",  "Priya", "Quinn", "Rosa", "Sven", "Tariq"};
const char* const LastNames[] = {"Almeida", "Berg",   "Chen",  "Dubois", "Eze",    "Fischer", "Garcia", "Haddad",
                                 "Ito",     "Jensen", "Kumar", "Lopez",  "Moreau", "Novak",   "Okafor", "Petrov"};

// Both the filling of the customers and the draws that pick one use this bound, which keeps every
// drawn index inside Customers and CustomerCountry.
constexpr int CustomerCount = 400;

// Takes the length from the array's type, so a plain pointer does not compile instead of giving a
// wrong count.
template <class T, size_t N>
constexpr int Count(const T (&)[N])
{
  return static_cast<int>(N);
}

// Holds one open connection and the customers drawn for it. The steps return false on failure and
// are chained with &&, so the first failure stops the rest.
class TBuilder {
public:
  explicit TBuilder(QSqlDatabase database) : Database(std::move(database)) {}

  bool Build(qint64 orderCount)
  {
    return Exec(u"PRAGMA journal_mode = OFF"_s) && Exec(u"PRAGMA synchronous = OFF"_s) && Database.transaction() &&
           CreateTables() && FillDimensions() && FillOrders(orderCount) && Database.commit();
  }

  // The orders as documents, drawn from their own generator so that the database's rows stay
  // as they were. Dates are midnight UTC, prices decimals, quantities 32-bit integers.
  bool WriteDocuments(const QString& path, qint64 orderCount)
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      Error = file.errorString();
      return false;
    }
    const QDate first(2023, 1, 1);
    // Both end dates count: 1095 days apart plus one gives 1096, so offsets run from 0 to 1095 and
    // the last one is 2025-12-31.
    const int days = static_cast<int>(first.daysTo(QDate(2025, 12, 31))) + 1;
    // Repeating an entry gives it weight: three of five draws are "shipped".
    const char* const statuses[] = {"shipped", "shipped", "shipped", "open", "returned"};
    TGenerator generator(11);
    QByteArray text = "[\n";
    for (qint64 id = 1; id <= orderCount; ++id) {
      // The larger of two draws favours later days. The two calls may run in either order, since
      // the maximum is the same.
      const int day = std::max(generator.Below(days), generator.Below(days));
      // Filled by Build; without it this vector is empty and the index would be out of range.
      const QVariantList& customer = Customers[size_t(generator.Below(CustomerCount))];
      // Column 3 of a customer row is the country's id, hence the minus one to get back to the
      // array position.
      const TCountry& country = Countries[customer[3].toInt() - 1];
      const char* status = statuses[generator.Below(Count(statuses))];
      text += "{\"_id\": " + QByteArray::number(id) + ", \"date\": {\"$date\": \"" +
              first.addDays(day).toString(Qt::ISODate).toLatin1() + "T00:00:00Z\"}, \"status\": \"" + status +
              "\", \"customer\": {\"name\": \"" + customer[1].toString().toUtf8() + "\", \"segment\": \"" +
              customer[2].toString().toUtf8() + "\", \"country\": \"" + country.Name + "\", \"region\": \"" +
              Regions[country.Region] + "\"}, \"lines\": [";
      const int lines = 1 + generator.Below(4);
      for (int line = 0; line < lines; ++line) {
        const TProduct& product = Products[generator.Below(Count(Products))];
        // The inner draw is an argument of the outer one, so it comes first: one line in four may
        // reach 20 pieces, the others stop at 5.
        const int quantity = 1 + generator.Below(generator.Below(4) == 0 ? 20 : 5);
        text += QByteArray(line ? ", " : "") + "{\"product\": \"" + product.Name + "\", \"category\": \"" +
                Categories[product.Category] + "\", \"quantity\": " + QByteArray::number(quantity) +
                ", \"unitPrice\": {\"$numberDecimal\": \"" + QByteArray::number(product.UnitPriceCents / 100.0, 'f', 2) +
                "\"}}";
      }
      // JSON allows no comma after the last element, so the last order closes without one. With no
      // orders the loop is skipped and the file holds an empty array.
      text += id < orderCount ? "]},\n" : "]}\n";
      // Passing the text on whenever it exceeds one MiB keeps memory use flat however many orders
      // are asked for.
      if (text.size() > (1 << 20)) {
        file.write(text);
        text.clear();
      }
    }
    text += "]\n";
    // The flush pushes Qt's buffer out while an error can still be reported; closing in the
    // destructor would return nothing.
    if (file.write(text) != text.size() || !file.flush()) {
      Error = file.errorString();
      return false;
    }
    return true;
  }

  QString Error;

private:
  // Always returns false, so a caller can record the message and fail in one expression.
  bool Fail(const QSqlError& error)
  {
    Error = error.text();
    return false;
  }

  // Runs one statement that needs no bound values; the query object ends with the call.
  bool Exec(const QString& sql)
  {
    QSqlQuery query(Database);
    return query.exec(sql) || Fail(query.lastError());
  }

  bool CreateTables()
  {
    // Each column on a line of its own: SQLite keeps a table's statement as it was written, and
    // the script editor shows that text as the table's DDL.
    const QString statements[] = {
      u"CREATE TABLE regions (\n"
      "  id INTEGER PRIMARY KEY,\n"
      "  name TEXT NOT NULL\n"
      ")"_s,
      u"CREATE TABLE countries (\n"
      "  id INTEGER PRIMARY KEY,\n"
      "  name TEXT NOT NULL,\n"
      "  region_id INTEGER NOT NULL REFERENCES regions(id)\n"
      ")"_s,
      u"CREATE TABLE categories (\n"
      "  id INTEGER PRIMARY KEY,\n"
      "  name TEXT NOT NULL\n"
      ")"_s,
      u"CREATE TABLE products (\n"
      "  id INTEGER PRIMARY KEY,\n"
      "  name TEXT NOT NULL,\n"
      "  category_id INTEGER NOT NULL REFERENCES categories(id),\n"
      "  unit_price REAL NOT NULL\n"
      ")"_s,
      u"CREATE TABLE customers (\n"
      "  id INTEGER PRIMARY KEY,\n"
      "  name TEXT NOT NULL,\n"
      "  segment TEXT NOT NULL,\n"
      "  country_id INTEGER NOT NULL REFERENCES countries(id)\n"
      ")"_s,
      // The orders carry the names of their region, country, category and product as well, so
      // that one table is enough for most charts.
      u"CREATE TABLE orders (\n"
      "  id INTEGER PRIMARY KEY,\n"
      "  order_date TEXT NOT NULL,\n"
      "  customer_id INTEGER NOT NULL REFERENCES customers(id),\n"
      "  product_id INTEGER NOT NULL REFERENCES products(id),\n"
      "  region TEXT NOT NULL,\n"
      "  country TEXT NOT NULL,\n"
      "  category TEXT NOT NULL,\n"
      "  product TEXT NOT NULL,\n"
      "  quantity INTEGER NOT NULL,\n"
      "  unit_price REAL NOT NULL,\n"
      "  amount REAL NOT NULL\n"
      ")"_s};
    for (const QString& sql : statements)
      if (!Exec(sql))
        return false;
    return true;
  }

  // Prepares the statement once and runs it for each row. Values are bound by position, so a row
  // must have as many values as the statement has placeholders, in the order of the table's
  // columns.
  bool Insert(const QString& sql, const std::vector<QVariantList>& rows)
  {
    QSqlQuery query(Database);
    if (!query.prepare(sql))
      return Fail(query.lastError());
    for (const QVariantList& row : rows) {
      for (int i = 0; i < row.size(); ++i)
        query.bindValue(i, row[i]);
      if (!query.exec())
        return Fail(query.lastError());
    }
    return true;
  }

  // Builds all rows in memory first and inserts them afterwards, with referenced tables ahead of
  // those that refer to them.
  bool FillDimensions()
  {
    std::vector<QVariantList> regions, countries, categories, products, customers;
    for (int i = 0; i < Count(Regions); ++i)
      regions.push_back({i + 1, QString::fromLatin1(Regions[i])});
    for (int i = 0; i < Count(Countries); ++i)
      countries.push_back({i + 1, QString::fromLatin1(Countries[i].Name), Countries[i].Region + 1});
    for (int i = 0; i < Count(Categories); ++i)
      categories.push_back({i + 1, QString::fromLatin1(Categories[i])});
    for (int i = 0; i < Count(Products); ++i)
      products.push_back(
        {i + 1, QString::fromLatin1(Products[i].Name), Products[i].Category + 1, Products[i].UnitPriceCents / 100.0});
    // The number of draws here is fixed, so the same 400 customers come out whatever the order
    // count.
    TGenerator generator(20261214);
    for (int i = 0; i < CustomerCount; ++i) {
      // One draw per statement: the order of draws within an expression is not fixed.
      const char* firstName = FirstNames[generator.Below(Count(FirstNames))];
      const char* lastName = LastNames[generator.Below(Count(LastNames))];
      const char* segment = Segments[generator.Below(Count(Segments))];
      const int country = generator.Below(Count(Countries));
      customers.push_back({i + 1, QString::fromLatin1(firstName) + u' ' + QString::fromLatin1(lastName),
                           QString::fromLatin1(segment), country + 1});
    }
    // Two forms are kept for later: Customers holds the full rows for WriteDocuments,
    // CustomerCountry just the zero-based country positions for FillOrders. A customer with
    // country id 10 is stored there as 9, which is Australia.
    CustomerCountry.clear();
    Customers = customers;
    for (const QVariantList& customer : customers)
      CustomerCountry.push_back(customer[3].toInt() - 1);
    return Insert(u"INSERT INTO regions VALUES (?, ?)"_s, regions) &&
           Insert(u"INSERT INTO countries VALUES (?, ?, ?)"_s, countries) &&
           Insert(u"INSERT INTO categories VALUES (?, ?)"_s, categories) &&
           Insert(u"INSERT INTO products VALUES (?, ?, ?, ?)"_s, products) &&
           Insert(u"INSERT INTO customers VALUES (?, ?, ?, ?)"_s, customers);
  }

  // Draws each order and inserts it at once, so memory does not grow with the count.
  bool FillOrders(qint64 orderCount)
  {
    QSqlQuery query(Database);
    if (!query.prepare(u"INSERT INTO orders VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s))
      return Fail(query.lastError());
    const QDate first(2023, 1, 1);
    const int days = static_cast<int>(first.daysTo(QDate(2025, 12, 31))) + 1;
    // The order count never enters a draw, so a build with fewer orders holds the same first rows
    // as a longer one.
    TGenerator generator(7);
    for (qint64 id = 1; id <= orderCount; ++id) {
      // Later days weigh more, so that the line over months rises.
      const int oneDay = generator.Below(days);
      // An order falls on offset d or earlier with probability ((d + 1) / 1096) squared. That puts
      // about 11 percent of the orders in 2023 and about 55 percent in 2025.
      const int day = std::max(oneDay, generator.Below(days));
      const int customer = generator.Below(CustomerCount);
      const int product = generator.Below(Count(Products));
      // A separate draw makes one order in four a bulk order of 1 to 20 pieces; the others have 1
      // to 5.
      const bool bulk = generator.Below(4) == 0;
      const int quantity = 1 + generator.Below(bulk ? 20 : 5);
      const TCountry& country = Countries[CustomerCountry[customer]];
      const int priceCents = Products[product].UnitPriceCents;
      query.bindValue(0, id);
      // ISO dates such as 2023-01-01 sort as text in the order of time.
      query.bindValue(1, first.addDays(day).toString(Qt::ISODate));
      query.bindValue(2, customer + 1);
      query.bindValue(3, product + 1);
      query.bindValue(4, QString::fromLatin1(Regions[country.Region]));
      query.bindValue(5, QString::fromLatin1(country.Name));
      query.bindValue(6, QString::fromLatin1(Categories[Products[product].Category]));
      query.bindValue(7, QString::fromLatin1(Products[product].Name));
      query.bindValue(8, quantity);
      query.bindValue(9, priceCents / 100.0);
      // Multiplying whole cents first leaves the division as the only step that can round: 3 desks
      // are 24900 * 3 = 74700 cents, stored as 747.
      query.bindValue(10, static_cast<qint64>(priceCents) * quantity / 100.0);
      if (!query.exec())
        return Fail(query.lastError());
    }
    return true;
  }

  QSqlDatabase Database;
  // Zero-based position in Countries for each customer, in the same order as Customers.
  std::vector<int> CustomerCountry;
  // The inserted customer rows: id, name, segment and country id, in that order.
  std::vector<QVariantList> Customers;
};

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(u"Builds the SQLite database of the sample workspace."_s);
  parser.addHelpOption();
  const QCommandLineOption rowsOption(u"rows"_s, u"The number of orders (default 5000)."_s, u"N"_s);
  parser.addOption(rowsOption);
  parser.addPositionalArgument(u"output"_s, u"The database file to write; an existing file is replaced."_s);
  // Prints the help or an error and ends the program itself for --help or an unknown option.
  parser.process(app);

  const QStringList arguments = parser.positionalArguments();
  bool valid = arguments.size() == 1;
  qint64 rows = DefaultOrderCount;
  // The conversion sets valid to false for text that is not a whole number, so the check below
  // covers that case too. Zero is accepted and gives an empty orders table.
  if (valid && parser.isSet(rowsOption))
    rows = parser.value(rowsOption).toLongLong(&valid);
  if (!valid || rows < 0) {
    std::fputs(qPrintable(parser.helpText()), stderr);
    return 2;
  }

  const QString output = arguments.front();
  // An existing database has to go first, because opening it would keep its tables and CREATE
  // TABLE would then fail.
  if (QFile::exists(output) && !QFile::remove(output)) {
    std::fprintf(stderr, "%s: cannot be replaced\n", qPrintable(output));
    return 1;
  }
  bool built = false;
  QString error;
  {
    // The inner block makes this handle and the builder's copy end before removeDatabase is
    // called; Qt warns about a connection still in use otherwise. The result and the message
    // therefore live outside it.
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"sample"_s);
    database.setDatabaseName(output);
    if (database.open()) {
      TBuilder builder(database);
      const QString documents = QFileInfo(output).absoluteDir().filePath(u"documents"_s);
      // An existing documents folder is fine, as mkpath succeeds for it. The documents are written
      // once the database is committed.
      built = builder.Build(rows) && QDir().mkpath(documents) &&
              builder.WriteDocuments(QDir(documents).filePath(u"orders.json"_s), rows);
      error = builder.Error;
      database.close();
    } else {
      error = database.lastError().text();
    }
  }
  QSqlDatabase::removeDatabase(u"sample"_s);
  if (!built) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(output), qPrintable(error));
    // Removes the database after any failed step, including one in writing the documents, so no
    // partly built file stays behind.
    QFile::remove(output);
    return 1;
  }
  return 0;
}
