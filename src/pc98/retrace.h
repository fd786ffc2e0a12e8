// Waiting for the start of a vertical retrace.
#pragma once

#include "pc98/pc98.h"

namespace zav {

void wait_retrace(Pc98& pc98);

}  // namespace zav
