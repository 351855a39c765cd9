# Read by ctest after the discovered cases: cases that hold the real
# program to its own time limits (the shot of a page waits at most 5 s
# for its asset) run with the machine to themselves, as a player's run
# would; beside a full parallel run under the sanitizers the showroom's
# car can take longer than that to arrive.
set_tests_properties("ProgramTestDisc.CarPageShowsTheCarInTheStudio" PROPERTIES RUN_SERIAL TRUE)
