// Must not build: a device header is out of a program layer's reach.
#include "machine/graphic_charger.h"
