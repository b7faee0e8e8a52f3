# Render agreement with FluidSynth's own player, run by hand:
# build/bench/render_compare [--soundfont SF2] [--songs N] [--fixtures] [--uses] [FILE...]
# (included from bench/, beside the other render benchmarks).
add_executable(render_compare ${CMAKE_CURRENT_LIST_DIR}/compare_fluidsynth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FluidSynthAtExactTimes.cpp ${CMAKE_CURRENT_LIST_DIR}/MessageFixtures.cpp ${CMAKE_CURRENT_LIST_DIR}/CorpusSongs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageUses.cpp)
target_include_directories(render_compare PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(render_compare PRIVATE vyr_vyrplay vyr_smfwrite PkgConfig::FLUIDSYNTH)
target_compile_definitions(render_compare PRIVATE VYR_CORPUS_DIR="${VYR_CORPUS_DIR}")
add_dependencies(render_compare VYRQT)
