# Read by ctest after the discovered cases: cases that hold the real
# program to its own time limits (the shot of a page waits at most 5 s
# for its asset) run with the machine to themselves, as a player's run
# would; beside a full parallel run under the sanitizers the showroom's
# car can take longer than that to arrive.
set_tests_properties("ProgramTestDisc.CarPageShowsTheCarInTheStudio" PROPERTIES RUN_SERIAL TRUE)
# The cinema's focus case sends five keys and a wheel turn in turn to the
# race's window; beside other programs on the same display one can land
# elsewhere and the shot then shows no depth of field.
set_tests_properties("ProgramRace.TheCinemasDepthOfFieldBlursTheFarFieldAndKeepsTheCarSharp"
                     PROPERTIES RUN_SERIAL TRUE)
# The orbit's case holds the right mouse button down on the display and
# moves the pointer: another program's window must not take either.
set_tests_properties("ProgramRace.TheRightMouseButtonOrbitsTheChaseCamera" PROPERTIES RUN_SERIAL TRUE)
# The studio's arrow test warps the display's one pointer onto its own
# window: another program's window or pointer on the display would take
# the motion.
set_tests_properties("StudioProgram.ArrowTestPutsThePointerOnTheCursorRowsArrows" PROPERTIES RUN_SERIAL TRUE)
# The drawn races load the race image, the race view and the race display
# under the sanitizers, with the GL driver's own threads drawing: each
# counts as three of the run's jobs, so that beside a full parallel run
# they still reach their first frame within the program's own 30 s wait.
set_tests_properties("ProgramRace.QuickRaceOnTheOvalFromTheMenusAndBack"
                     "ProgramRace.AFinishedQuickRaceReturnsToTheMenusByItself"
                     "ProgramRace.CoursePreviewDrawsTheOval"
                     "ProgramRace.ACourseGadgetCastsItsShadowOnTheRoad"
                     "ProgramRace.TheGadgetOvalsRaceDrawsItsGadget"
                     "ProgramRace.TheSplitBattlesHalvesShowEachPlayersOwnCamera"
                     "ProgramRace.TheReplayStartsFromTheStartCamera"
                     "ProgramRace.TheRaceSavedAsAReplayFilePlaysInThisRunAndTheNext"
                     "ProgramRace.PhantomFieldsRunToTheFinish"
                     "ProgramRace.ThePhantomsAreDrawnOnTheRoadInTheirPaints"
                     "ProgramRace.TheCountDownIsShownFromTheStartCamera"
                     "ProgramRace.TheTvCameraIsTurnedToTheCar"
                     "ProgramRace.TheRaceIsDrawnFromTheChaseCamera"
                     "ProgramRace.EscapeOpensThePauseScreen"
                     "ProgramRace.TheScriptedPauseLeavesTheRaceForTheQuickMenu"
                     "ProgramRace.TheFreeCamerasTakeOverTheRace"
                     "ProgramRace.TheAssistLineLiesOnTheRoad"
                     "ProgramRace.AVuvidRaceShowsTheRaceMonitor"
                     "ProgramRace.TheEliminationSwitchesReachTheRace"
                     "ProgramRace.TheCustomModesTileStartsAnEliminationRace"
                     "ProgramRace.TheStrikeOfTheEliminatedPlayerEndsTheRace"
                     "ProgramRace.TheFailScreensAnswerLeavesTheRace"
                     "ProgramRace.APhotoTakenOverTheRaceIsSaved"
                     "ProgramPhotoGallery.TheRunSavesItsFourPhotographs"
                     "ProgramPhotoGallery.AScenesShootFromTheMenusSavesItsPhoto"
                     "ProgramRace.ThePhotoReadOutShowsOverTheReplayPhoto"
                     "ProgramRace.ACareerEventFromTheGameDatabaseRunsToTheFinish"
                     "ProgramRace.ALicenceTestRunsFromTheMenusAndBack"
                     "ProgramRace.TheLicenceMenuShowsTheAttemptBehindIt"
                     "ProgramRace.ANewGarageCarRunsTheCareerEvent"
                     "ProgramRace.AChampionshipRoundRecordsItsStandings"
                     "ProgramRaceSound.AQuickRaceSoundsItsEngine"
                     "ProgramRaceSound.AQuickRacePlaysARacingTrack"
                     "ProgramPitCrew.TheBystandersStandAtTheBoxAhead"
                     "ProgramCourseParticles.TheWheelsRaiseTheCoursesDustOnlyWhereTheCourseHasIt"
                     PROPERTIES PROCESSORS 3)
