/*
 * host_names.cpp: graphics back-end names and the scripted answer of
 * confirmation dialogs.
 *
 * The program never shows a confirmation window of its own: the answer
 * comes from the command line (automation and tests), and without one the
 * caller is told -1, which means "do not go on".
 */
#include "platform/host/host.h"

#include <string.h>

static const char *const video_backend_names[] = {"opengl", "vulkan"};

const char *video_backend_name(int backend)
{
    if (backend == 0 || backend == 1)
        return video_backend_names[backend];
    return "unknown";
}

int video_backend_from_name(const char *name)
{
    if (!name)
        return -1;
    for (int i = 0; i < 2; i++)
        if (strcmp(name, video_backend_names[i]) == 0)
            return i;
    return -1;
}

const char *video_backend_error(int backend)
{
    if (backend == 0 || backend == 1)
        return nullptr;
    return "Unknown graphics backend. Select OpenGL to play.";
}

static int plat_scripted_answer = -1;

void plat_set_dialog_answer(int answer) { plat_scripted_answer = answer; }

int plat_dialog_answer(void) { return plat_scripted_answer; }

int plat_confirm(const char *title, const char *text, int is_question)
{
    (void)title;
    (void)text;
    if (plat_scripted_answer < 0)
        return -1;
    if (!is_question)
        return 1;
    return plat_scripted_answer ? 1 : 0;
}
