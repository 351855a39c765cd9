/*
 * photo_outing_testing.h: the Photo Outing context as its tests see it
 * (the record, the control call, the shot put on the view). Nothing else
 * includes this.
 */
#ifndef KIVO_MODELS_PHOTO_OUTING_PHOTO_OUTING_TESTING_H
#define KIVO_MODELS_PHOTO_OUTING_PHOTO_OUTING_TESTING_H

#include "models/photo/outing/photo_outing_local.h"

#endif
