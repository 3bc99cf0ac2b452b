// Puts the failure record back to the state a process starts in, so that
// many runs can share one test process.
#pragma once

#include "host/failure.h"

namespace tavrel::testing {

// The record keeps the most recent number; recording 0 is the fresh state.
inline void ResetErrorState() noexcept { RecordError(0); }

}  // namespace tavrel::testing
