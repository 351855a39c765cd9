/*
 * launcher_log.cpp: the setup wizard's log file, wizard.log in the user
 * root, through the front end's one writer of its log files.
 */
#include "frontend/launcher/launcher_local.h"

#include "frontend/options/options.h"

void wizard_log(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    options_log_line_v("wizard.log", format, args);
    va_end(args);
}
