/*
 * platform.h: the SDL/OpenGL layer of the platform, one header per
 * service: the window, OpenGL and 2D drawing (video.h), the audio device
 * and mixer (audio.h), and input (input.h). Callers include the header of
 * the service they use; this one brings all three.
 */
#ifndef KIVO_PLATFORM_PLATFORM_H
#define KIVO_PLATFORM_PLATFORM_H

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/video.h"

#endif
