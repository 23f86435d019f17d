// The automation server: registers its classes in the process-wide
// component table ("Automation.QBXLockBytes"). The host and tests call this
// once before creating them.
#pragma once

void RegisterAutomationClasses();
