/* car_contact_points.cpp: exact build. */
#define SIM_NF 0
#include "sim/car/car_contact_points.inc"
