#pragma once

// The wait clock's time (see SetWaitClock in Database.h) in milliseconds, for the spans a long
// run measures (how long it reads before letting others save, how long its work waits to be
// written), so that a test's clock decides them as it decides the waits.
long long WaitClockMs();
