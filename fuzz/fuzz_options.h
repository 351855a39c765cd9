/*
 * fuzz_options.h: libFuzzer options that a target sets for itself, from
 * its LLVMFuzzerInitialize (which may change the command line before
 * libFuzzer reads it).
 *
 * The entropic schedule (libFuzzer's default) keeps a list of every
 * feature seen fewer than 255 times and looks each feature of every run
 * up in it. A run of a race start or of a menu host covers tens of
 * thousands of features, so for those targets the lookups cost several
 * times the run itself; they take the plain schedule. The option goes in
 * front of the others, so an -entropic given on the command line still
 * decides.
 */
#ifndef KIVO_FUZZ_OPTIONS_H
#define KIVO_FUZZ_OPTIONS_H

#include <vector>

static void fuzz_use_plain_schedule(int *argc, char ***argv)
{
    static char option[] = "-entropic=0";
    static std::vector<char *> args;
    if (*argc < 1)
        return;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, option);
    args.push_back(nullptr);
    *argc = (int)args.size() - 1;
    *argv = args.data();
}

#endif
