/* race_phantom_contact.cpp: the exact build of race_phantom_contact.inc. */
#define SIM_NF 0
#include "race/lifted/race_phantom_contact.inc"
