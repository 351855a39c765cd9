/* video_scene.cpp: the scene target of 3D pictures and its post chain. */
#include "platform/platform_local.h"

void video_scene_release(void)
{
}
