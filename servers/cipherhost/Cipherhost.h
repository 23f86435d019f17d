// The cipherhost server: registers its classes in the process-wide
// component table. The host and tests call this once before creating them.
#pragma once

void RegisterCipherhostClasses();
