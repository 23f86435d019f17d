// The automation server: registers its classes in the process-wide
// component table ("Automation.QBXLockBytes", "Automation.QBXFileDataObj",
// "Automation.QBXDataObject", "Automation.FileRefCtrl") and the clipboard
// formats its objects offer. The host and tests call this once before
// creating them.
#pragma once

#include "platform/ui/dataobject.h"

void RegisterAutomationClasses();

// The registered formats "Quillbox File Path" and "Embedded Object" (the
// same numbers for the whole process).
CLIPFORMAT GetQuillboxFilePathFormat();
CLIPFORMAT GetEmbeddedObjectFormat();
