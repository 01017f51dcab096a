/*
 * Searches the network for SQL Servers and lets the user pick one from a grid. ThreadOpen starts a
 * TListThread, which sends a one-byte UDP request to the targets and parses the replies into
 * instances. Each instance is posted to the form's thread, where AddServerRow merges it into the
 * grid. While the search runs, done only notes the result and asks the thread to stop; ThreadEnded
 * then closes the window. PickSqlServerHost shows the order of calls: PrepareShow, ThreadOpen,
 * exec.
 */
#include "shell/SqlServerHostPicker.h"

#include "core/DeverirOptions.h"
#include "core/DeverirTheme.h"
#include "core/Localization.h"
#include "core/TextRoutines.h"
#include "icons/ImageCollections.h"

#include <QCryptographicHash>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

constexpr int ServerImageIndex = 452;
// How long one wait for an answer lasts: a close asked meanwhile is seen within it.
constexpr int AnswerWaitMs = 50;
// recvfrom drops whatever part of a datagram goes beyond this size.
constexpr int ReceiveBufferSize = 4096;
constexpr int AnswerHeaderSize = 3;

// The items of a record: cut at ";", and at blanks and control characters too, except inside
// double quotes.
QList<QByteArray> RecordItems(const QByteArray& record)
{
  QList<QByteArray> items;
  QByteArray item;
  bool quoted = false;
  // Set once an item has begun, even by a quote alone, so "" gives an empty item. A run of blanks
  // adds no item, while an unquoted ";" always closes one, even an empty one. For example, a, two
  // blanks, then b;"c d" gives the three items a, b and c d; the quotes are dropped.
  bool pending = false;
  for (const char c : record) {
    const bool blank = static_cast<unsigned char>(c) <= ' ';
    if (c == '"') {
      quoted = !quoted;
      pending = true;
    } else if (!quoted && (c == ';' || blank)) {
      if (pending || c == ';')
        items.append(std::exchange(item, {}));
      pending = false;
    } else {
      item.append(c);
      pending = true;
    }
  }
  if (pending)
    items.append(item);
  return items;
}

TSqlServerInstance ParseRecord(const QByteArray& record)
{
  TSqlServerInstance instance;
  // The key is a hash of the record's raw bytes, so a repeated answer has the same key and
  // AddServerRow can ignore it, while an answer that differs in any byte counts as new.
  instance.Key = QString::fromLatin1(QCryptographicHash::hash(record, QCryptographicHash::Md5).toBase64());
  const QList<QByteArray> items = RecordItems(record);
  // Names stand at even places and values at odd ones. Of five items, 0 with 1 and 2 with 3 make
  // pairs, and the last name, having no value, is ignored.
  for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
    const QByteArray& name = items[i];
    const QByteArray& value = items[i + 1];
    // An unknown name is skipped together with its value. For IsClustered, anything but exactly
    // "No" means true. A tcp value that is no number or exceeds 65535 becomes port 0.
    if (name == "ServerName")
      instance.ServerName = QString::fromUtf8(value);
    else if (name == "InstanceName")
      instance.InstanceName = QString::fromUtf8(value);
    else if (name == "IsClustered")
      instance.IsClustered = value != "No";
    else if (name == "Version")
      instance.Version = QString::fromLatin1(value);
    else if (name == "tcp")
      instance.Port = value.toUShort();
    else if (name == "np")
      instance.NamedPipe = QString::fromUtf8(value);
  }
  // The default instance goes by the server's name alone.
  if (instance.InstanceName == "MSSQLSERVER"_L1)
    instance.InstanceName.clear();
  return instance;
}

QString RowName(const TSqlServerInstance& instance)
{
  // Server DB1 with instance SALES gives DB1\SALES; with the default instance, whose name
  // ParseRecord has cleared, it gives DB1.
  return instance.InstanceName.isEmpty() ? instance.ServerName : instance.ServerName + u'\\' + instance.InstanceName;
}

QString SocketError(const QString& what) { return what + u": "_s + QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

QList<TSqlServerInstance> ParseSqlServerBrowserReply(const QByteArray& text)
{
  QList<TSqlServerInstance> instances;
  qsizetype from = 0;
  // Only text closed by ";;" is a record: "a;1;;b;2;;c;3" gives "a;1" and "b;2", and the unclosed
  // rest is dropped.
  for (qsizetype end = text.indexOf(";;", from); end >= 0; end = text.indexOf(";;", from)) {
    instances.append(ParseRecord(text.mid(from, end - from)));
    from = end + 2;
  }
  return instances;
}

TListThread::TListThread(QObject* receiver, QList<TSqlServerBrowserTarget> targets, TDeliver deliver, TFail fail)
    : FReceiver(receiver), FTargets(std::move(targets)), FDeliver(std::move(deliver)), FFail(std::move(fail))
{}

void TListThread::Post(std::function<void()> call)
{
  // Queued, so the call runs in the receiver's thread, where widgets may be touched. Calls still
  // waiting when the receiver is destroyed are discarded by Qt.
  QMetaObject::invokeMethod(FReceiver, std::move(call), Qt::QueuedConnection);
}

void TListThread::run()
{
  const int socketHandle = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (socketHandle < 0) {
    // The lambda carries its own copies of the callback and the text, so it does not need this
    // thread object when it runs.
    Post([fail = FFail, reason = SocketError(Translate(u"The network could not be searched"_s))] { fail(reason); });
    return;
  }
  // Without SO_BROADCAST the system refuses to send to a broadcast address.
  const int on = 1;
  ::setsockopt(socketHandle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  const char request = 0x02;
  for (const TSqlServerBrowserTarget& target : FTargets) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(target.Port);
    // inet_pton takes only numeric IPv4 addresses, not host names. A target that fails is
    // reported, and the loop goes on to the next one, so the others are still asked.
    if (::inet_pton(AF_INET, target.Address.constData(), &to.sin_addr) != 1 ||
        ::sendto(socketHandle, &request, 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
      Post([fail = FFail, reason = SocketError(Translate(u"The network could not be asked for SQL Servers"_s))] {
        fail(reason);
      });
  }
  char buffer[ReceiveBufferSize];
  // There is no time limit: the thread keeps listening for late answers until FDoUpdate turns
  // false. The flag is tested again after the wait so that a close asked meanwhile is not held up
  // by another answer.
  while (FDoUpdate) {
    pollfd wait{socketHandle, POLLIN, 0};
    const int ready = ::poll(&wait, 1, AnswerWaitMs);
    if (!FDoUpdate)
      break;
    if (ready <= 0)
      continue;
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    const ssize_t received =
      ::recvfrom(socketHandle, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
    if (received < 0)
      continue;
    char address[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
    // A datagram shorter than the header gives an empty text and so no records. Without the test,
    // 2 received bytes would give the length -1, which QByteArray takes as "read up to the
    // terminating zero", and the buffer need not have one.
    const QByteArray text =
      received < AnswerHeaderSize ? QByteArray() : QByteArray(buffer + AnswerHeaderSize, received - AnswerHeaderSize);
    for (const TSqlServerInstance& instance : ParseSqlServerBrowserReply(text)) {
      // One datagram can hold many records, so a close is noticed between them too.
      if (!FDoUpdate)
        break;
      Post([deliver = FDeliver, instance, from = QString::fromLatin1(address)] { deliver(instance, from); });
    }
  }
  ::close(socketHandle);
}

TListMSSQLServerForm::TListMSSQLServerForm(QWidget* owner) : TBaseForm(owner)
{
  setObjectName(u"ListMSSQLServerForm"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  resize(GetScaledValue(738), GetScaledValue(364));
  if (ImageCollection16x16)
    setWindowIcon(ImageCollection16x16->Icon(ServerImageIndex, IsDarkTheme()));
  laDescription = new QLabel;
  laDescription->setObjectName(u"laDescription"_s);
  laDescription->setWordWrap(true);
  mdServerList = new QStandardItemModel(0, colCount, this);
  nGrid = new QTableView;
  nGrid->setObjectName(u"nGrid"_s);
  nGrid->setModel(mdServerList);
  nGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  nGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  nGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  nGrid->setFont(DeverirOptions.GridFont);
  nGrid->verticalHeader()->hide();
  nGrid->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + GetScaledValue(4));
  nGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  nGrid->setColumnHidden(colMD5, true);
  // Display widths in characters, as the list's fields give them.
  const int widths[] = {34, 19, 18, 6, 15, 43};
  const int character = QFontMetrics(nGrid->font()).averageCharWidth();
  for (int column = 0; column < colMD5; ++column)
    nGrid->setColumnWidth(column, widths[column] * character);
  connect(nGrid, &QTableView::doubleClicked, this, [this] { done(Accepted); });
  btOK = new QPushButton;
  btOK->setObjectName(u"btOK"_s);
  btOK->setDefault(true);
  btCancel = new QPushButton;
  btCancel->setObjectName(u"btCancel"_s);
  connect(btOK, &QPushButton::clicked, this, [this] { done(Accepted); });
  connect(btCancel, &QPushButton::clicked, this, [this] { done(Rejected); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(laDescription);
  layout->addWidget(nGrid, 1);
  layout->addLayout(buttons);
}

TListMSSQLServerForm::~TListMSSQLServerForm()
{
  // The thread posts to this form, so it must have ended before the form goes. The wait is short,
  // as the thread looks at its flag after each AnswerWaitMs at the latest.
  if (FListThread) {
    FListThread->EndUpdate();
    FListThread->wait();
  }
}

void TListMSSQLServerForm::PrepareShow()
{
  setWindowTitle(Translate(u"Select Server"_s));
  // The labels stand in the same column order as the values AddServerRow puts together.
  mdServerList->setHorizontalHeaderLabels({Translate(u"Name"_s), Translate(u"Version"_s), Translate(u"IP Address"_s),
                                           Translate(u"Port"_s), Translate(u"Is Clustered"_s),
                                           Translate(u"Named Pipe"_s), u"MD5"_s});
  laDescription->setText(Translate(u"The following grid shows currently discovered SQL Servers on the network."_s));
  btOK->setText(Translate(u"OK"_s));
  btCancel->setText(Translate(u"Cancel"_s));
}

void TListMSSQLServerForm::ThreadOpen()
{
  FListThread = new TListThread(
    this, SqlServerBrowserTargets,
    [this](const TSqlServerInstance& instance, const QString& address) { AddServerRow(instance, address); },
    [this](const QString& reason) { ShowSearchError(reason); });
  // Connected before the start, because a thread that gets no socket ends at once and its finished
  // signal would be missed.
  connect(FListThread, &QThread::finished, this, &TListMSSQLServerForm::ThreadEnded);
  FListThread->start(QThread::LowPriority);
}

void TListMSSQLServerForm::done(int result)
{
  if (!FListThread) {
    TBaseForm::done(result);
    return;
  }
  // Asked twice before the thread has ended, the last result wins: OK followed by Cancel closes as
  // cancelled.
  FModalResult = result;
  FCloseAsked = true;
  FListThread->EndUpdate();
}

void TListMSSQLServerForm::ThreadEnded()
{
  // The finished signal comes shortly before the thread has really ended, and deleting a QThread
  // that still runs aborts the program.
  FListThread->wait();
  // With the pointer null, done closes directly from now on and the destructor has nothing to wait
  // for.
  delete std::exchange(FListThread, nullptr);
  // If the search ended by itself, as without a socket, the window stays open with the reason
  // shown until the user closes it.
  if (FCloseAsked)
    TBaseForm::done(FModalResult);
}

void TListMSSQLServerForm::ShowSearchError(const QString& reason)
{
  // The text is built anew each time, so of several failed targets the last reason is the one that
  // stays visible.
  laDescription->setText(Translate(u"The following grid shows currently discovered SQL Servers on the network."_s) +
                         u'\n' + reason);
}

QString TListMSSQLServerForm::SelectedName() const
{
  const QModelIndex current = nGrid->currentIndex();
  return current.isValid() ? mdServerList->item(current.row(), colName)->text() : QString();
}

// The same answer again changes nothing; an answer about a row's server fills that row; any
// other answer is a new row, placed by its name. The current row stays current.
void TListMSSQLServerForm::AddServerRow(const TSqlServerInstance& instance, const QString& address)
{
  // Remembered by name, since removing and inserting rows shifts the row numbers.
  const QString current = SelectedName();
  int row = 0;
  for (; row < mdServerList->rowCount(); ++row) {
    if (mdServerList->item(row, colMD5)->text() == instance.Key)
      return;
    if (mdServerList->item(row, colName)->text() == instance.ServerName)
      break;
  }
  const QString name = RowName(instance);
  const QStringList values = {name,
                              instance.Version,
                              address,
                              QString::number(instance.Port),
                              YesNoText(instance.IsClustered),
                              instance.NamedPipe,
                              instance.Key};
  if (row < mdServerList->rowCount())
    mdServerList->removeRow(row);
  // The place is sought after the old row is gone, so the index fits the insertion below. Case is
  // ignored and equal names go behind: BETA lands at 1 between alpha and Gamma.
  int place = 0;
  while (place < mdServerList->rowCount() &&
         mdServerList->item(place, colName)->text().compare(name, Qt::CaseInsensitive) <= 0)
    ++place;
  QList<QStandardItem*> items;
  for (const QString& value : values)
    items.append(new QStandardItem(value));
  // The model takes ownership of the items.
  mdServerList->insertRow(place, items);
  for (int at = 0; at < mdServerList->rowCount(); ++at)
    if (mdServerList->item(at, colName)->text() == current) {
      nGrid->setCurrentIndex(mdServerList->index(at, colName));
      return;
    }
  // On the first answer no row was current, so the first row becomes it and OK has a name to
  // return.
  if (!nGrid->currentIndex().isValid())
    nGrid->setCurrentIndex(mdServerList->index(0, colName));
}

std::optional<QString> PickSqlServerHost(QWidget*)
{
  TListMSSQLServerForm picker;
  picker.PrepareShow();
  picker.ThreadOpen();
  if (picker.exec() != QDialog::Accepted)
    return std::nullopt;
  // Accepting with an empty grid returns an empty string; nullopt is kept for a cancelled dialog.
  return picker.SelectedName();
}
