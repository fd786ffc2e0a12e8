// Must not build: the machine's own header is out of a program layer's reach.
#include "machine/machine.h"
