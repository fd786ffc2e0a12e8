// Must not build: nothing of the host reaches the program.
#include "host/host_options.h"
