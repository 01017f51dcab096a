/*
 * Turns a database kind's table of numbers into the property numbers through which its catalogs
 * and schemas reach their names, saved objects and child lists. Each constructor that takes
 * numbers runs the plain one first, so the defaults stand before the kind's values replace them.
 * The image getters ask Status() on each call and choose between an open and a closed picture.
 */
#include "model/CMCatalogSchema.h"

using namespace Qt::StringLiterals;

namespace {

// A transition keeps the look it started from: a closing holder still counts as open, an opening
// one as closed. A status outside these four is neither.
bool HolderStatusIsOpen(TCCHolderStatus status) { return status == ssOpened || status == ssClosing; }
bool HolderStatusIsClosed(TCCHolderStatus status) { return status == ssClosed || status == ssOpening; }

} // namespace

TCMCatalog::TCMCatalog()
{
  FQueriesPropertyIndex = -1;
  FQueriesExportProfilesPropertyIndex = -1;
  FQueriesVGroupsPropertyIndex = -1;
}

TCMCatalog::TCMCatalog(const TCMCatalogNumbers& numbers) : TCMCatalog()
{
  AssignNameNumbers(*this, numbers.Names);
  FChildrenPropertyIndex = 3;
  if (numbers.SavedQueries) {
    FQueriesPropertyIndex = 4;
    FQueriesVGroupsPropertyIndex = 5;
    FQueriesExportProfilesPropertyIndex = 6;
  }
  for (const auto& [list, number] : numbers.Lists)
    ListPropertyIndex(list) = number;
}

// Two-way choice: a status that is neither open nor closed gets 137 here, while GetImage64Str
// answers an empty name for it.
int32_t TCMCatalog::GetImageIndex() { return HolderStatusIsOpen(Status()) ? 139 : 137; }

QString TCMCatalog::GetImage64Str()
{
  const TCCHolderStatus status = Status();
  if (HolderStatusIsOpen(status))
    return u"DATABASE_64"_s;
  return HolderStatusIsClosed(status) ? u"DATABASE_CLOSE_64"_s : QString();
}

QString TCMCatalog::GetObjectTypeString() { return u"Database"_s; }

TCMSchema::TCMSchema()
    : FImage64StrOpened(u"SCHEMA_ON_64"_s), FImage64StrClosed(u"SCHEMA_CLOSE_64"_s),
      FImagePaneStr(u"INFO_PANE_SCHEMA"_s), FObjectTypeString(u"Schema"_s)
{}

TCMSchema::TCMSchema(const TCMSchemaNumbers& numbers) : TCMSchema()
{
  AssignNameNumbers(*this, numbers.Names);
  AssignSavedObjectNumbers(numbers);
  FCharsetPropertyIndex = numbers.Charset;
  FCollationPropertyIndex = numbers.Collation;
  // Runs after the saved-object numbers, so an entry for the same list wins: Backup listed here
  // would replace the 4 set above.
  for (const auto& [list, number] : numbers.Lists)
    ListPropertyIndex(list) = number;
  if (numbers.AsDatabase)
    ShowAsDatabase();
}

void TCMSchema::AssignSavedObjectNumbers(const TCMSchemaNumbers& numbers)
{
  // A false flag assigns nothing, so those numbers keep what the constructors before left in them.
  if (numbers.SavedQueries) {
    FQueriesPropertyIndex = 3;
    FQueriesVGroupsPropertyIndex = 6;
    FQueriesExportProfilesPropertyIndex = 9;
  }
  if (numbers.Backups) {
    ListPropertyIndex(TCMSchemaList::Backup) = 4;
    ListPropertyIndex(TCMSchemaList::BackupVGroup) = 7;
  }
  if (numbers.Reports) {
    ListPropertyIndex(TCMSchemaList::Report) = 5;
    ListPropertyIndex(TCMSchemaList::ReportVGroup) = 8;
  }
  if (numbers.TableProfiles) {
    ListPropertyIndex(TCMSchemaList::TableProfile) = 10;
    ListPropertyIndex(TCMSchemaList::TableDefaultProfile) = 11;
  }
}

void TCMSchema::ShowAsDatabase()
{
  FImageIndexOpenedPropertyIndex = 139;
  FImageIndexClosedPropertyIndex = 137;
  FImage64StrOpened = u"DATABASE_64"_s;
  FImage64StrClosed = u"DATABASE_CLOSE_64"_s;
  FImagePaneStr = u"INFO_PANE_DATABASE"_s;
  FObjectTypeString = u"Database"_s;
}

int32_t TCMSchema::GetImageIndex()
{
  return HolderStatusIsOpen(Status()) ? FImageIndexOpenedPropertyIndex : FImageIndexClosedPropertyIndex;
}

QString TCMSchema::GetImage64Str()
{
  const TCCHolderStatus status = Status();
  if (HolderStatusIsOpen(status))
    return FImage64StrOpened;
  return HolderStatusIsClosed(status) ? FImage64StrClosed : QString();
}
