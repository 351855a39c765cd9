# Read by ctest after the discovered cases: cases that hold the real
# program to its own time limits (the shot of a page waits at most 5 s
# for its asset) run with the machine to themselves, as a player's run
# would; beside a full parallel run under the sanitizers the showroom's
# car can take longer than that to arrive.
set_tests_properties("ProgramTestDisc.CarPageShowsTheCarInTheStudio" PROPERTIES RUN_SERIAL TRUE)
# The drawn races load the race image, the race view and the race display
# under the sanitizers, with the GL driver's own threads drawing: each
# counts as three of the run's jobs, so that beside a full parallel run
# they still reach their first frame within the program's own 30 s wait.
set_tests_properties("ProgramRace.QuickRaceOnTheOvalFromTheMenusAndBack"
                     "ProgramRace.AFinishedQuickRaceReturnsToTheMenusByItself"
                     "ProgramRace.CoursePreviewDrawsTheOval"
                     "ProgramRace.ACourseGadgetCastsItsShadowOnTheRoad"
                     "ProgramRace.TheGadgetOvalsRaceDrawsItsGadget"
                     "ProgramRace.TheReplayStartsFromTheStartCamera"
                     "ProgramRace.TheRaceSavedAsAReplayFilePlaysInThisRunAndTheNext"
                     "ProgramRace.PhantomFieldsRunToTheFinish"
                     "ProgramRace.TheCountDownIsShownFromTheStartCamera"
                     "ProgramRace.TheTvCameraIsTurnedToTheCar"
                     "ProgramRace.TheRaceIsDrawnFromTheChaseCamera"
                     "ProgramRace.EscapeOpensThePauseScreen"
                     "ProgramRace.TheFreeCamerasTakeOverTheRace"
                     "ProgramRace.TheAssistLineLiesOnTheRoad"
                     "ProgramRace.AVuvidRaceShowsTheRaceMonitor"
                     "ProgramRace.TheEliminationSwitchesReachTheRace"
                     "ProgramRace.TheCustomModesTileStartsAnEliminationRace"
                     "ProgramRace.TheStrikeOfTheEliminatedPlayerEndsTheRace"
                     "ProgramRace.TheFailScreensAnswerLeavesTheRace"
                     "ProgramRace.APhotoTakenOverTheRaceIsSaved"
                     "ProgramRace.ACareerEventFromTheGameDatabaseRunsToTheFinish"
                     "ProgramRace.ALicenceTestRunsFromTheMenusAndBack"
                     "ProgramRace.TheLicenceMenuShowsTheAttemptBehindIt"
                     "ProgramRaceSound.AQuickRaceSoundsItsEngine"
                     "ProgramRaceSound.AQuickRacePlaysARacingTrack"
                     "ProgramPitCrew.TheBystandersStandAtTheBoxAhead"
                     PROPERTIES PROCESSORS 3)
