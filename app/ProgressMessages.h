#pragma once

#include "runtime/AnsiString.h"

// How far the spray has grown: the share of the particle slots in use, 0 to 100, rounded down.
int ProgressPercent(int particleCount);

// The texts of the Enter and Left-arrow boxes, in Windows-1251, with the progress appended.
runtime::AnsiString CreditMessage(int particleCount);
runtime::AnsiString DedicationMessage(int particleCount);
