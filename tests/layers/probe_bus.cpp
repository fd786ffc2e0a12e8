// Builds: a program-layer source sees its own layers and the bus.
#include "app/program.h"
#include "machine/bus.h"
#include "pc98/pc98.h"

int probe_bus(zav::machine::Bus& bus) { return bus.in(0xA0); }
