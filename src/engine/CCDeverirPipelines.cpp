// The pipeline designer's members of the facade.
#include "engine/CCDeverirPipelines.h"

#include "engine/CCDeverirConventions.h"
#include "engine/LibCC.h"

using namespace Qt::StringLiterals;

namespace {
// Bridges a plain function pointer to a std::function: the entry hands back the context pointer it
// was given, and that pointer leads to the caller's ask.
int32_t AskImport(void* context, int32_t stageCount)
{
  // The type must match what aggregationPipelineFormImportScript passes as context, because a cast
  // from void* is not checked. The const taken off there is put back here.
  const auto* ask = static_cast<const std::function<int32_t(int32_t)>*>(context);
  // Calling an empty std::function would throw std::bad_function_call, so without an ask the
  // answer is 0, which means replace.
  return *ask ? (*ask)(stageCount) : 0;
}

} // namespace

// Only the address of ask is passed, not a copy, so it must stay alive for as long as the question
// can come, that is, during this call.
bool TCCDeverirPipelinesFamily::aggregationPipelineFormImportScript(TDeverirHandle hCMFormService,
                                                                    const QString& script, const QString& sourceName,
                                                                    const std::function<int32_t(int32_t)>& ask,
                                                                    QString& error)
{
  TCCTextResult reason;
  const bool read = LibCC::aggregationPipelineFormImportScript(FCCHandle, hCMFormService, TCCTextArg(script), TCCTextArg(sourceName), AskImport,
                                                               const_cast<std::function<int32_t(int32_t)>*>(&ask),
                                                               reason.Out()) != 0;
  // Assigned on success too, so an error text left from an earlier call does not survive.
  error = reason.Text();
  return read;
}

bool TCCDeverirPipelinesFamily::aggregationPipelineFormPrepareDataSource(TDeverirHandle hCMFormService,
                                                                         TDeverirHandle hChartsFormService,
                                                                         TDeverirHandle hChartsDataSource,
                                                                         const QString& node, QString& error)
{
  TCCTextResult reason;
  // The UTF-8 temporary lives until the whole call ends, so its pointer is valid throughout. An
  // empty node arrives as an empty text, not as a null pointer, and that is the case that opens a
  // new pipeline.
  const bool prepared =
    LibCC::aggregationPipelineFormPrepareDataSource(FCCHandle, hCMFormService, hChartsFormService, hChartsDataSource,
                                                    node.toUtf8().constData(), reason.Out()) != 0;
  error = reason.Text();
  return prepared;
}

// The join passes as UTF-8 text without being parsed or checked at this level; a refusal shows as
// false, with the reason in error.
bool TCCDeverirPipelinesFamily::aggregationPipelineFormSetNewNodeJoin(TDeverirHandle hCMFormService,
                                                                      const QString& join, QString& error)
{
  TCCTextResult reason;
  const bool set = LibCC::aggregationPipelineFormSetNewNodeJoin(FCCHandle, hCMFormService, join.toUtf8().constData(),
                                                                 reason.Out()) != 0;
  error = reason.Text();
  return set;
}

bool TCCDeverirPipelinesFamily::aggregationPipelineFormSaveDataSource(TDeverirHandle hCMFormService, QString& error)
{
  TCCTextResult reason;
  const bool saved = LibCC::aggregationPipelineFormSaveDataSource(FCCHandle, hCMFormService, reason.Out()) != 0;
  error = reason.Text();
  return saved;
}

// The two texts are the caller's own 8-bit pointers, passed without conversion, and the handle is
// returned without a test, so the caller checks it.
TDeverirHandle TCCDeverirPipelinesFamily::aggregationPipelineFormInsertStage(TDeverirHandle hCMFormService,
                                                                             int32_t stageIndex, const char* stageOp,
                                                                             const char* stageMQL)
{
  return LibCC::aggregationPipelineFormInsertStage(FCCHandle, hCMFormService, stageIndex, stageOp, stageMQL);
}

// names is filled by the entry directly, not through a TCCTextResult, so the release is left to
// the caller.
void TCCDeverirPipelinesFamily::aggregationPipelineFormObtainFields(TDeverirHandle hCMFormService,
                                                                    const char* collection, char** names)
{
  LibCC::aggregationPipelineFormObtainFields(FCCHandle, hCMFormService, collection, names);
}
