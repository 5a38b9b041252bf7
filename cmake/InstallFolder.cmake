# The installation folder: Cutbench and Recorder side by side with their data (recorder_res/ among it), laid out
# in the build tree so that both programs and the tests run from it; tests find it through CB_INSTALL_DIR. One
# step lays it out (cmake/LayOutInstallFolder.cmake: resources/, the fonts and our generators in tools/), and the
# install rules below give the same layout under the installation prefix.
set(CB_INSTALL_DIR ${CMAKE_BINARY_DIR}/bin CACHE INTERNAL "The installation folder in the build tree")
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  # The folder holds both programs and their data as they are, so it gets a place of its own.
  set(CMAKE_INSTALL_PREFIX /opt/cutbench CACHE PATH "The installation folder" FORCE)
endif()

find_program(FFMPEG ffmpeg REQUIRED)
set(CB_LAYOUT_SCRIPT ${CMAKE_SOURCE_DIR}/cmake/LayOutInstallFolder.cmake)
# The generators are defined by tools/; they are named here so that the step reruns when one of them changes.
set(CB_LAYOUT_GENERATORS skingen cursorgen librarygen texteffectgen textstylegen)
# The same command for the build and for the tests that lay out folders of their own: append -P script.
set(CB_LAYOUT_COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}
    -DSKINGEN=$<TARGET_FILE:skingen> -DCURSORGEN=$<TARGET_FILE:cursorgen> -DLIBRARYGEN=$<TARGET_FILE:librarygen>
    -DTEXTEFFECTGEN=$<TARGET_FILE:texteffectgen> -DTEXTSTYLEGEN=$<TARGET_FILE:textstylegen> -DFFMPEG=${FFMPEG}
    -DLSAN_SUPPRESSIONS=${CB_LSAN_SUPPRESSIONS})
if(CB_SANITIZE)
  list(APPEND CB_LAYOUT_COMMAND -DPRELOAD=$<TARGET_FILE:keeploaded>)
  list(APPEND CB_LAYOUT_GENERATORS keeploaded)
endif()

# Folders too: a file taken out of resources/ changes only its folder, and must leave the installation folder.
file(GLOB_RECURSE CB_LAYOUT_INPUTS LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/*)
list(APPEND CB_LAYOUT_INPUTS ${CMAKE_SOURCE_DIR}/resources)
set(CB_LAYOUT_STAMP ${CMAKE_BINARY_DIR}/install-folder.stamp)
add_custom_command(
  OUTPUT ${CB_LAYOUT_STAMP}
  COMMAND ${CB_LAYOUT_COMMAND} -DDST=${CB_INSTALL_DIR} -DKEEP=Cutbench,Recorder -P ${CB_LAYOUT_SCRIPT}
  COMMAND ${CMAKE_COMMAND} -E touch ${CB_LAYOUT_STAMP}
  DEPENDS ${CB_LAYOUT_SCRIPT} ${CB_LAYOUT_INPUTS} ${CB_LAYOUT_GENERATORS}
  COMMENT "Laying out the installation folder"
  VERBATIM)
add_custom_target(cb_install_folder ALL DEPENDS ${CB_LAYOUT_STAMP})

# Everything as the build laid it out but the programs, which cb_add_program installs by their own rule
# (build-tree search paths dropped).
install(DIRECTORY ${CB_INSTALL_DIR}/ DESTINATION . REGEX "/(Cutbench|Recorder)$" EXCLUDE)
# The engine's shared libraries, which the build leaves in their own folders, go to lib/ beside the programs.
set(CB_ENGINE_LIBRARIES vidloom tintvane)
function(cb_install_engine_libraries)
  set_target_properties(${CB_ENGINE_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${CB_ENGINE_LIBRARIES} LIBRARY DESTINATION lib)
endfunction()
# Once every folder has defined its targets.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL cb_install_engine_libraries)
