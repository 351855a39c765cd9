/*
 * screens_local.h: what the race screens share: the race text table each
 * screen holds, opening a screen's movie, the one reader of command
 * arguments, the three ways a screen matches command names, and the
 * result values handed back to the movie.
 */
#ifndef KIVO_PRESENT_SCREENS_SCREENS_LOCAL_H
#define KIVO_PRESENT_SCREENS_SCREENS_LOCAL_H

#include "present/screens/screens.h"
#include "ui/data/ui_data.h"
#include "ui/strb/strb.h"

/* The race text file's bytes and the table over them. */
typedef struct ScreenText {
    uint8_t *bytes;
    uint64_t size;
    TextTable table;
    int32_t valid;
} ScreenText;

/* Reads "/rtext/raceUS.rt2"; `valid` says whether it parsed. */
void screens_text_read(DiscVolume *volume, ScreenText *text);
/* Opens `path` with the table when it parsed (text category
 * "RaceDisplay"); null after the player's own line. The movie's first
 * frame runs inside, so the host's commands may arrive before the caller
 * has the player. */
StrbPlayer *screens_open_movie(DiscVolume *volume, const ScreenText *text, const char *path, const StrbHost *host);
void screens_text_free(ScreenText *text);
/* The key's text in "RaceDisplay", else the key itself. */
const char *screens_text(const ScreenText *text, const char *key);
/* The same with "" for a missing key. */
const char *screens_text_or_empty(const ScreenText *text, const char *key);

/* Arguments: a missing one reads as undefined. A text argument is its
 * text when it is a string, else "". A number argument of a string is the
 * text's leading decimal number (0 without one), else its number field. */
const char *screens_arg_text(const StrbValue *args, int count, int index);
double screens_arg_number(const StrbValue *args, int count, int index);
int32_t screens_arg_int(const StrbValue *args, int count, int index);
int screens_arg_is_string(const StrbValue *args, int count, int index);
/* Truncation toward zero, saturating at the int32 range; NaN gives 0. */
int32_t screens_trunc(double v);
/* The leading decimal number of a text, 0 without one. */
double screens_leading_number(const char *text);

/* The name rules: exact (the race result), upper-cased first at most 63
 * characters (the licence result), or each character upper-cased while
 * comparing (pause, pit and photo screens); `want` is given as matched. */
enum { SCREENS_NAMES_EXACT = 0, SCREENS_NAMES_UPPER = 1, SCREENS_NAMES_ANY_CASE = 2 };
int screens_name_is(int rule, const char *name, const char *want);

void screens_set_undefined(StrbValue *out);
void screens_set_number(StrbValue *out, double number);
void screens_set_boolean(StrbValue *out, int flag);
void screens_set_string(StrbValue *out, const char *text);

#endif
