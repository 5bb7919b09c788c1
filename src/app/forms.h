// The program's windows: every form registered by name, and the first one shown.
#pragma once

#include "core/app.h"

// Registers every window of the program with app.ui under its name.
void RegisterForms(core::App& app);
// Shows the start window; its Load runs first.
void StartProgram(core::App& app);
