// The data tab's base names its context object; the model-bound designer's base follows the model
// object's renaming and compatibility state through posted notifications, drops them once the
// designer is gone, and keeps the unsaved marker out of its caption inside a model.
#include "forms/DataDockableBaseForm.h"
#include "forms/ModelableDesignDockableBaseForm.h"

#include "model/CMBase.h"
#include "model/CMBaseCreation.h"
#include "model/CMServerObjectTypeRows.h"
#include "model/CONotificationCenter.h"

#include "libs/engine/SavedConnections.h"
#include "support/FacadeContext.h"
#include "support/Waiting.h"

#include "FormsFixture.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Tests two base forms on an open core library context: a data tab that reports the handle of its
// context object, and a model designer that reacts to notifications. This designer opens its
// caption parts and designed object to the tests and records the states it is told to show. The
// fixture puts a notification center behind the global pointer before a test creates a designer.
// Delivery is not immediate, so after Post a test pumps events until the effect can be seen.
class TRecordingModelDesigner : public TModelableDesignDockableBaseForm {
public:
  using TModelableDesignDockableBaseForm::TModelableDesignDockableBaseForm;

  void SetCaptions(const QString& status, const QString& title, bool canClose)
  {
    FStatusCap = status;
    FTitleCap = title;
    FCanClose = canClose;
    RefreshCaption();
  }
  void BuildTitleCaption() override
  {
    // The prefix tells a caption rebuilt after a rename from one that SetCaptions put there.
    FTitleCap = u"Title of "_s + (FDirtyObject ? FDirtyObject->FName_Cache : QString());
  }
  void ShowCompatibleState(TCMJsonForwardCompatibleState state, const QString& message) override
  {
    Shown.append({state, message});
  }
  QString DirtyName() const { return FDirtyObject ? FDirtyObject->FName_Cache : QString(); }
  void MakeDirtyObject(TDeverirHandle handle = 0)
  {
    // With a handle the object wraps a real library object, whose stored name can be read back;
    // without one it is a bare object, enough where no name is checked.
    FDirtyObject.reset(handle ? CreateCMBaseForHandle(handle) : new TCMBase());
  }
  // The designed object's name as the core library holds it.
  QString StoredDirtyName()
  {
    // Held until the function returns, so that Name() runs under the read access. DirtyName, in
    // contrast, looks only at the cached name.
    const TCMReadAccess access(*FDirtyObject);
    return FDirtyObject->Name();
  }

  QList<std::pair<TCMJsonForwardCompatibleState, QString>> Shown;
};

class ModelBoundFormsTest : public FormsFixture {
protected:
  void SetUp() override
  {
    FormsFixture::SetUp();
    ASSERT_TRUE(FFacade.IsOpen());
    FCenter = std::make_unique<TCONotificationCenter>(FFacade.Handle());
    CONotificationCenter = FCenter.get();
    RegisterServerObjectTypeRows();
  }
  void TearDown() override
  {
    UnregisterServerObjectTypeRows();
    // The global pointer is cleared before the center is destroyed, so that nothing can reach a
    // dead center through it.
    CONotificationCenter = nullptr;
    FCenter.reset();
    FormsFixture::TearDown();
  }

  void Post(const char* name, TDeverirHandle userInfo)
  {
    // The notification carries a pointer, so the number itself, an object handle or a state value,
    // travels as the pointer's bits and is not an address to follow.
    FCenter->postNotification(QString::fromLatin1(name), 0, reinterpret_cast<void*>(uintptr_t(userInfo)));
  }

  TFacadeContext FFacade;
  std::unique_ptr<TCONotificationCenter> FCenter;
};

TEST_F(ModelBoundFormsTest, ADataTabNamesItsContextObject)
{
  TDataDockableBaseForm tab;
  EXPECT_EQ(tab.GetContextObjectHandle(), 0u);
  QTemporaryDir folder;
  SavedConnections connections;
  SavedConnections::TSettings settings;
  settings.Database = folder.filePath(u"s.sqlite"_s);
  const TDeverirHandle server = connections.Add(Engine::TServerKind::Sqlite, u"Sales"_s, settings);
  TCMBase* wrapper = ObtainCMBase(server, true);
  ASSERT_NE(wrapper, nullptr);
  tab.SetContextObject(wrapper);
  EXPECT_EQ(tab.GetContextObjectHandle(), server);
}

TEST_F(ModelBoundFormsTest, InsideAModelTheCaptionHasNoUnsavedMarker)
{
  TRecordingModelDesigner designer;
  // The third argument says whether the form can close; false means unsaved changes and puts "* "
  // before the status and title.
  designer.SetCaptions(u"Saving - "_s, u"orders"_s, false);
  EXPECT_EQ(designer.windowTitle(), u"* Saving - orders"_s);
  EXPECT_FALSE(designer.UnderModelWorkspaceDesignForm());
  designer.PrepareModelWorkspaceForm(11, 12, 0);
  EXPECT_TRUE(designer.UnderModelWorkspaceDesignForm());
  EXPECT_EQ(designer.ModelHandle(), 12u);
  // The same three values as before, so the missing marker can only come from the form now being
  // inside a model.
  designer.SetCaptions(u"Saving - "_s, u"orders"_s, false);
  EXPECT_EQ(designer.windowTitle(), u"Saving - orders"_s);
}

TEST_F(ModelBoundFormsTest, RenamesAndCompatibilityStatesReachOnlyALiveDesigner)
{
  QTemporaryDir folder;
  SavedConnections connections;
  SavedConnections::TSettings settings;
  settings.Database = folder.filePath(u"s.sqlite"_s);
  const TDeverirHandle server = connections.Add(Engine::TServerKind::Sqlite, u"Renamed"_s, settings);
  ASSERT_NE(ObtainCMBase(server, true), nullptr);

  // A second connection with its own name, so that a rename taken from the first one shows up as a
  // change in the designed object.
  const TDeverirHandle designed = connections.Add(Engine::TServerKind::Sqlite, u"Designed"_s, settings);
  TRecordingModelDesigner designer;
  designer.MakeDirtyObject(designed);
  designer.PrepareModelWorkspaceForm(21, 22, 0);
  designer.SetCaptions(QString(), u"before"_s, true);
  const auto shownState = [&](TCMJsonForwardCompatibleState state) {
    return std::any_of(designer.Shown.begin(), designer.Shown.end(),
                       [state](const auto& shown) { return shown.first == state; });
  };

  // An object without a wrapper leaves the name and the caption as they were; the state posted
  // after it shows that it was handled.
  Post("ModelWorkspaceModelObjectNameChanged", 987654321);
  Post("ModelWorkspaceCompatibleStateChanged", JsonForwardCompatibleStateFullyIncompatible);
  ASSERT_TRUE(ProcessEventsUntil([&] { return shownState(JsonForwardCompatibleStateFullyIncompatible); }, GenerousMs));
  EXPECT_EQ(designer.windowTitle(), u"before"_s);
  // The cache is still empty because nothing has filled it since the object was created;
  // "Designed" is the name in the library.
  EXPECT_EQ(designer.DirtyName(), QString());

  // A wrapped object's name becomes the designed object's name and the caption follows.
  Post("ModelWorkspaceModelObjectNameChanged", server);
  ASSERT_TRUE(ProcessEventsUntil([&] { return designer.DirtyName() == u"Renamed"_s; }, GenerousMs));
  EXPECT_EQ(designer.windowTitle(), u"Title of Renamed"_s);
  EXPECT_EQ(designer.StoredDirtyName(), u"Renamed"_s) << "the designed object itself takes the name, not only its cache";

  // What was posted for a designer that is gone before it arrives is dropped.
  auto closed = std::make_unique<TRecordingModelDesigner>();
  closed->MakeDirtyObject();
  closed->PrepareModelWorkspaceForm(31, 32, 0);
  Post("ModelWorkspaceModelObjectNameChanged", server);
  Post("ModelWorkspaceCompatibleStateChanged", JsonForwardCompatibleStateUnknown);
  closed.reset();
  // Posted last and awaited on the designer that is still alive: once this state arrives, the two
  // notifications posted before the other designer was destroyed have had their turn as well.
  Post("ModelWorkspaceCompatibleStateChanged", JsonForwardCompatibleStatePartiallyIncompatible);
  ASSERT_TRUE(
    ProcessEventsUntil([&] { return shownState(JsonForwardCompatibleStatePartiallyIncompatible); }, GenerousMs));
}

} // namespace
