# Battles that cannot be built from damaged content end the run with their reason and status 1
# (kestrix headless, with and without --frames, and kestrix-sim; in a window when an X server can be had).
set(_unbuildable bash ${CMAKE_CURRENT_SOURCE_DIR}/unbuildable_battle.sh $<TARGET_FILE:kestrix>
                 $<TARGET_FILE:kestrix-sim> ${CMAKE_SOURCE_DIR}/content)
add_test(NAME e2e.battle_unbuildable COMMAND ${_unbuildable})
set_tests_properties(e2e.battle_unbuildable PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 300)
if(XVFB_RUN)
  add_test(NAME e2e.battle_unbuildable_window COMMAND ${_unbuildable})
  set_tests_properties(e2e.battle_unbuildable_window PROPERTIES
    ENVIRONMENT "E2E_XVFB=1;SDL_AUDIODRIVER=dummy;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=0" TIMEOUT 120)
endif()
