/*
 * present.h: the race presentation's one registration with the layers
 * below it: the race session's display members and what start-up tells
 * the race display. The process entry calls it once.
 */
#ifndef KIVO_PRESENT_PRESENT_H
#define KIVO_PRESENT_PRESENT_H

void present_register_hooks(void);

#endif
