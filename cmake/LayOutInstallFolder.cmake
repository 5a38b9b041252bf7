# Lays out the installation folder: the hand-written data of resources/, the fonts of Debian packages and
# everything our generators make. Run by the build into build/bin, and by the tests into folders of their own to
# prove that a second run gives the same bytes.
#
# The data is laid out afresh beside the folder and then brought over: files are rewritten only when their bytes
# change, so a rerun leaves an up-to-date folder (and its time stamps) alone, and a file no longer laid out (a
# renamed preset, a dropped picture) leaves the folder too. Top-level files named in KEEP (the programs) stay.
#
# Usage: cmake -DSOURCE=<source tree> -DDST=<folder> -DSKINGEN=<skingen> -DCURSORGEN=<cursorgen>
#              -DLIBRARYGEN=<librarygen> -DTEXTEFFECTGEN=<texteffectgen> -DTEXTSTYLEGEN=<textstylegen>
#              -DFFMPEG=<ffmpeg> [-DKEEP=<name,...>] [-DLSAN_SUPPRESSIONS=<file>] [-DPRELOAD=<library>]
#              -P LayOutInstallFolder.cmake
# LSAN_SUPPRESSIONS (a sanitizer build's) keeps the leak checker of the instrumented generators to our own code;
# PRELOAD is the library that build preloads into them (the libraries they unload stay loaded).
cmake_minimum_required(VERSION 3.21)
foreach(var SOURCE DST SKINGEN CURSORGEN LIBRARYGEN TEXTEFFECTGEN TEXTSTYLEGEN FFMPEG)
  if(NOT ${var})
    message(FATAL_ERROR "LayOutInstallFolder.cmake: ${var} is not set")
  endif()
endforeach()
set(RES ${SOURCE}/resources)
string(REPLACE "," ";" KEEP "${KEEP}")
set(STAGE ${DST}.layout)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})

# Hand-written data. The skin's style, manifest and glyphs are inputs of the skin generator, not installation data.
file(GLOB_RECURSE hand_written RELATIVE ${RES} ${RES}/*)
foreach(rel IN LISTS hand_written)
  if(NOT rel MATCHES "^skin/")
    get_filename_component(dir ${STAGE}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${RES}/${rel} ${STAGE}/${rel} ONLY_IF_DIFFERENT)
  endif()
endforeach()
# The recorder reads its own copy of the format catalogue.
file(MAKE_DIRECTORY ${STAGE}/recorder_res/profile)
file(COPY_FILE ${RES}/profile/profiles_win.plist ${STAGE}/recorder_res/profile/profiles_win.plist ONLY_IF_DIFFERENT)

# Fonts from Debian packages, each with its licence notice: Tahoma (fonts-wine, LGPL) for both programs' texts,
# DejaVu Sans (fonts-dejavu-core) as the engine's fallback.
set(fonts
  /usr/share/wine/fonts/tahoma.ttf recorder_res/TDefault.dat
  /usr/share/wine/fonts/tahomabd.ttf recorder_res/TBDefault.dat
  /usr/share/doc/fonts-wine/copyright recorder_res/TDefault.LICENSE.txt
  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf TDefault.dat
  /usr/share/doc/fonts-dejavu-core/copyright TDefault.LICENSE.txt)
while(fonts)
  list(POP_FRONT fonts from to)
  if(NOT EXISTS ${from})
    message(FATAL_ERROR "${from} is missing: install the packages of scripts/packages.txt")
  endif()
  file(COPY_FILE ${from} ${STAGE}/${to} ONLY_IF_DIFFERENT)
endwhile()

# Our generators. The text item pictures draw over the library's background pictures, so they come after them.
set(generator_env QT_QPA_PLATFORM=offscreen)
if(LSAN_SUPPRESSIONS)
  list(APPEND generator_env LSAN_OPTIONS=suppressions=${LSAN_SUPPRESSIONS}:print_suppressions=0)
endif()
if(PRELOAD)
  list(APPEND generator_env LD_PRELOAD=${PRELOAD} "ASAN_OPTIONS=$ENV{ASAN_OPTIONS}:verify_asan_link_order=0")
endif()
function(run_generator)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${generator_env} ${ARGN}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN}: ${result}\n${errors}")
  endif()
endfunction()
run_generator(${SKINGEN} ${RES}/skin/style.json ${RES}/skin/manifest.txt ${STAGE} ${RES}/skin/glyphs)
run_generator(${CURSORGEN} ${STAGE})
run_generator(${LIBRARYGEN} ${STAGE} ${RES}/skin/glyphs)
run_generator(${TEXTEFFECTGEN} ${RES}/library ${STAGE})
run_generator(${TEXTSTYLEGEN} ${RES}/TextStyles ${STAGE}/TextStyles)

# The library's sounds: file, then the ffmpeg filter graph that makes it; bit-exact, so every run gives the same
# bytes.
set(sounds
  library/Audio/beep.wav "sine=f=880:d=0.3"
  library/Audio/chime.wav "sine=f=660:d=0.8,volume=0.6"
  library/Audio/noise.wav "anoisesrc=d=0.5:c=pink:a=0.3:seed=7"
  library/Element/bell.wav "sine=f=1320:d=1,volume=0.5")
while(sounds)
  list(POP_FRONT sounds name graph)
  get_filename_component(dir ${STAGE}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  run_generator(${FFMPEG} -hide_banner -loglevel error -y -f lavfi -i ${graph} -ar 44100 -ac 1 -c:a pcm_s16le
                -fflags +bitexact -flags:a +bitexact -map_metadata -1 ${STAGE}/${name})
endwhile()

# Into the folder: changed and new files, then away with what is no longer laid out and the folders it leaves.
file(GLOB_RECURSE laid_out RELATIVE ${STAGE} ${STAGE}/*)
foreach(rel IN LISTS laid_out)
  get_filename_component(dir ${DST}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${STAGE}/${rel} ${DST}/${rel} ONLY_IF_DIFFERENT)
endforeach()
file(GLOB_RECURSE present RELATIVE ${DST} ${DST}/*)
foreach(rel IN LISTS present)
  if(NOT rel IN_LIST laid_out AND NOT rel IN_LIST KEEP)
    file(REMOVE ${DST}/${rel})
  endif()
endforeach()
file(GLOB_RECURSE folders LIST_DIRECTORIES true ${DST}/*)
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${folder})
    file(GLOB inside ${folder}/*)
    if(NOT inside)
      file(REMOVE_RECURSE ${folder})
    endif()
  endif()
endforeach()
file(REMOVE_RECURSE ${STAGE})
