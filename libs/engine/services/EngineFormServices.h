// Form services: what stands behind every designer window. A form service of a kind
// (TCMFormType) holds the object being designed (the context object), its editable copy (the
// dirty object), the holder it works under and the program's callbacks.
//
// TFormService does what every kind does alike: it prepares a new, existing or duplicated
// object, fetches the existing object's properties into a dirty copy, and saves the copy back
// (or as a new child of the parent holder). A kind with more to say derives from it and
// overrides the questions below; whatever a kind does not answer is "not available": an empty
// text, nil or false.
//
// Kinds are served only when registered: the built-in table in EngineFormServices.cpp, or
// RegisterFormServiceKind. Creating a form service of any other kind gives nil.
//
// Threads: every function may be called from any thread. A form service serialises its own
// state; the dirty-object callback runs after the entry has released that lock.
#pragma once

#include "cc_engine.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine {

// TCMDesignFormMode.
enum class TDesignFormMode : int32_t { NewObject = 0, EditObject = 1, DuplicateObject = 2 };

class TFormService {
public:
  explicit TFormService(int32_t kind);
  // Touches no handle table: the items it owns leave the table in ReleaseItems.
  virtual ~TFormService() = default;
  TFormService(const TFormService&) = delete;
  TFormService& operator=(const TFormService&) = delete;

  int32_t Kind() const { return FKind; }
  // The engine context the service was created in; nil until CreateFormService sets it.
  TDeverirHandle Context();
  void SetContext(TDeverirHandle context);

  // The life cycle, which a kind may extend (calling these first).
  virtual void Open();
  virtual void Close();
  bool IsOpen();

  TDeverirHandle UsingHolder();
  void SetUsingHolder(TDeverirHandle holder);
  // Whether the holder is the one the form works under or one of its ancestors.
  bool IsUsingUnderHolder(TDeverirHandle holder);
  void SetDirtyObjectUpdatedCallback(TDeverirHandle self, TCCDirtyObjectUpdatedCallback callback);

  // A new object of the type under the parent; nothing is prepared when the store does not
  // build that type or the parent is not a live object.
  virtual void PrepareNewObject(TDeverirHandle parent, int32_t objectType);
  void PrepareExistingObject(TDeverirHandle object);
  void PrepareDuplicateObject(TDeverirHandle object);
  // An object kept in a file of its own; no generic behaviour: a kind that reads such files
  // overrides both.
  virtual void PrepareExternalFileSource(const QString& filePath, TDeverirHandle parent);
  virtual bool IsUsingExternalFileSource();
  // Loads the existing (or duplicated) object into a new dirty copy; false when the service is
  // not open, nothing existing was prepared, or the object is gone.
  virtual bool Fetch();
  // One of the CC_DESIGN_FORM_SAVE_ codes. A save of an edited object writes the copy back into
  // it; a new or duplicated object, or any save as, becomes a new child of the parent holder in
  // the list of its type, and is the context object from then on.
  virtual int32_t Save(bool saveAs);

  // Whether the dirty copy may be saved under the name: one with more than blanks that no other
  // object of its type below the same parent holds, letter case aside (the object it edits
  // keeps its own name). False without a dirty copy.
  virtual bool IsNameAvailable(const QString& name);
  bool IsNew();
  TDesignFormMode Mode();
  TDeverirHandle ContextObject();
  TDeverirHandle DirtyObject();
  // The form object that designers observe for "CMDesignFormModified".
  TDeverirHandle FormRef() const { return FFormRef; }
  // Takes the dirty object and the form object out of the handle table; DeleteFormService calls
  // it, so that nothing reaches the table while the table itself is being destroyed at exit.
  void ReleaseItems();

  // The questions a kind answers for itself.
  virtual QString PropertiesGeneral(int32_t value);
  virtual QString PropertiesObjectRelated(TDeverirHandle dirtyObject);
  virtual TDeverirHandle ControlService(int32_t key);
  virtual TDeverirHandle ShortcutVariant();
  virtual QString MiscList(int32_t miscEnum, bool refresh, const void* miscParams);
  // The statements a save of the dirty copy would run (as new, under newName, when saveAs), and
  // the script of a preview type: 0 the pending changes, 1 the object's definition before them,
  // 2 its definition after them. The kinds of this engine keep their objects in its store and
  // in files, so a save of theirs runs none: empty unless a kind says otherwise.
  virtual QByteArray SaveStatements(bool saveAs, const QString& newName);
  virtual QByteArray PreviewStatements(int32_t previewType);

protected:
  // A kind whose form object is an object of the store (one that designers read properties
  // of) hands it in; the service owns it from then on.
  TFormService(int32_t kind, TDeverirHandle formRef);
  // Replaces the dirty object and tells the program, as a fetch does.
  void SetDirtyObject(TDeverirHandle dirty);
  // A kind that builds its new objects itself hands the new dirty object in.
  void SetNewDirtyObject(TDeverirHandle dirty);
  // A kind that saves itself names the object its dirty copy became: the form edits it from then on.
  void SetSavedObject(TDeverirHandle object);
  // What a kind owns in the handle table leaves it here, before the form object.
  virtual void ReleaseKindItems() {}

private:
  // Replaces the dirty object and tells the program, outside the lock.
  void ReplaceDirtyObject(std::unique_lock<std::mutex>& lock, TDeverirHandle dirty);
  int32_t SaveAsNewChild();

  const int32_t FKind;
  const TDeverirHandle FFormRef;
  std::mutex FLock;
  bool FOpen = false;
  TDesignFormMode FMode = TDesignFormMode::NewObject;
  TDeverirHandle FContextObject = 0;
  TDeverirHandle FDirtyObject = 0;
  TDeverirHandle FUsingHolder = 0;
  TDeverirHandle FSelf = 0;
  TDeverirHandle FContext = 0;
  TCCDirtyObjectUpdatedCallback FDirtyObjectUpdated = nullptr;
};

using TFormServiceFactory = std::function<std::unique_ptr<TFormService>(int32_t kind)>;

// Serves a kind from then on; a second registration of a kind replaces the first.
void RegisterFormServiceKind(int32_t kind, TFormServiceFactory factory);
void UnregisterFormServiceKind(int32_t kind);

// Nil for a handle that is not a live form service.
std::shared_ptr<TFormService> FindFormService(TDeverirHandle handle);
// The live form services of a context, of every kind.
std::vector<std::shared_ptr<TFormService>> FormServicesOf(TDeverirHandle context);
// The handle goes stale, and the dirty object with it.
void DeleteFormService(TDeverirHandle handle);

} // namespace Engine
