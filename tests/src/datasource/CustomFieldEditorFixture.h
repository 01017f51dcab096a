// The custom-field editors' tests: a chart tab over a copy of the sample workspace with its
// "Orders" data source found, and calls that record what the editors ask of the engine.
#pragma once

#include "../chart/ChartTabFixture.h"
#include "RecordingCustomFieldCalls.h"

#include "core/DeverirThreadCenter.h"
#include "engine/CCDeverir.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

class TCustomFieldEditorFixture : public TChartTabFixture {
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(SetUpOnSampleCopy(FFolder));
    for (int32_t i = 0; i < CCDeverir->chartsWorkspaceFormObtainNumberOfDataSources(Service(), true); ++i) {
      const TDeverirHandle source = CCDeverir->chartsWorkspaceFormObtainDataSource(Service(), i, true);
      if (CCDeverir->chartsWorkspaceFormObtainDataSourceName(Service(), source) == QStringLiteral("Orders"))
        FOrders = source;
    }
    ASSERT_NE(FOrders, 0u);
  }
  // The editors' queues outlive them: their last work (a preview, a discard) ends before the
  // workspace and the libraries go.
  void TearDown() override
  {
    DeverirThreadCenter->WaitThreadsTerminate();
    TChartTabFixture::TearDown();
  }

  // The first column of the rows a hand-written SELECT, with its values bound, reads from the copy
  // of the sample database.
  QStringList HandWrittenColumn(const QString& sql, const QVariantList& values = {})
  {
    const QString connection = QStringLiteral("custom-field-check");
    QStringList column;
    {
      QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
      database.setDatabaseName(FFolder.filePath(QStringLiteral("Sales.sqlite")));
      EXPECT_TRUE(database.open());
      QSqlQuery query(database);
      EXPECT_TRUE(query.prepare(sql)) << sql.toStdString();
      for (const QVariant& each : values)
        query.addBindValue(each);
      EXPECT_TRUE(query.exec()) << sql.toStdString();
      while (query.next())
        column << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase(connection);
    return column;
  }

  QTemporaryDir FFolder;
  TDeverirHandle FOrders = 0;
  std::shared_ptr<TRecordingCalls> FCalls = std::make_shared<TRecordingCalls>();
};
