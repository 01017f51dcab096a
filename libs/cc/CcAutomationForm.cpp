// The automation form service. The engine runs no batch jobs, mail or schedules: every entry
// answers False, nil or nothing, hands out no vector and leaves the caller's texts empty.
#include "cc_exports.h"

CC_EXPORT_automationFormCopyMailSettings {}
CC_EXPORT_automationFormPasteMailSettings {}
CC_EXPORT_automationFormSendTestMail { return 0; }
CC_EXPORT_automationFormStartBatchJob { return 0; }
CC_EXPORT_automationFormSetTaskSchedule { return 0; }
CC_EXPORT_automationFormDeleteTaskSchedule { return 0; }
CC_EXPORT_automationFormPrepareBatchJobBeforeStart { return 0; }
CC_EXPORT_automationFormObtainAvailableJobs {}
CC_EXPORT_automationFormObtainAvailableJobTypes {}
CC_EXPORT_automationFormObtainAvailableConnTypes {}
CC_EXPORT_automationFormAddJobToSelectedJobs { return 0; }
CC_EXPORT_automationFormDeleteJobInSelectedJobs {}
CC_EXPORT_automationFormReorderJobInSelectedJobs {}
CC_EXPORT_automationFormSetJobExtraParam {}
CC_EXPORT_automationFormClearJobExtraParams {}
CC_EXPORT_automationFormGetJobExtraParamsKeys {}
CC_EXPORT_automationFormGetJobExtraParamValueByKey {}
CC_EXPORT_automationFormShouldSetupJobParameterControls { return 0; }
CC_EXPORT_automationFormApplyJobParameterControlsToJobInfo { return 0; }
CC_EXPORT_automationFormObtainJobParameterControls { return 0; }
CC_EXPORT_automationFormIsSupportUseAttachment { return 0; }
CC_EXPORT_automationFormUpdateUseAttachment {}
CC_EXPORT_automationFormToggleUseAttachment {}
CC_EXPORT_automationFormEnableHistory {}
