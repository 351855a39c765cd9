/* car_contacts.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_contacts.inc"
