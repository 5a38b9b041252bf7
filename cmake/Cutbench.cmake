# Build helpers shared by every folder.

# cb_add_library(NAME SOURCES... [LIBS ...]): one static library per source folder.
function(cb_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# cb_add_test(NAME SOURCES... [LIBS ...] [TIMEOUT s] [LABELS ...]): a QtTest executable registered with CTest.
# Tests run headless on the offscreen platform unless they start their own display.
function(cb_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    CB_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CB_BINARY_DIR="${CMAKE_BINARY_DIR}" CB_INSTALL_DIR="${CB_INSTALL_DIR}")
  add_dependencies(${name} cb_install_folder)
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV};${CB_SANITIZER_ENV}")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# Subfolders of the current folder that hold a CMakeLists.txt, in name order.
function(cb_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# cb_add_fuzz(NAME SOURCES... [LIBS ...] CORPUS dir): a libFuzzer target (built when CB_FUZZ is on, with clang)
# and, in every build, a replay test that feeds each kept corpus file to the same entry point.
option(CB_FUZZ "Build libFuzzer targets (needs clang)" OFF)
function(cb_add_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name}_replay ${F_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
  add_test(NAME ${name}_replay COMMAND ${name}_replay ${F_CORPUS})
  set_tests_properties(${name}_replay PROPERTIES TIMEOUT 300 LABELS fuzz ENVIRONMENT "${CB_SANITIZER_ENV}")
  if(CB_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address)
    target_link_libraries(${name} PRIVATE ${F_LIBS} -fsanitize=fuzzer,address)
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/InstallFolder.cmake)

# cb_add_program(NAME SOURCES... [LIBS ...]): a program of the suite, built into the installation folder.
function(cb_add_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CB_INSTALL_DIR})
  add_dependencies(${name} cb_install_folder)
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN/lib")
  install(TARGETS ${name} RUNTIME DESTINATION .)
endfunction()

# cb_folder_library([LIBS ...]): the library of the current folder from every source in it, named after the
# folder (recorder/app/common -> cb_recorder_app_common). A folder with no sources yet gives an interface
# library, so that others can already link it.
function(cb_folder_library)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name "cb_${rel}")
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(sources)
    cb_add_library(${name} SOURCES ${sources} LIBS ${A_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_LIBS})
  endif()
endfunction()

# cb_folder_tests([LIBS ...]): one test per tst_*.cpp in the current folder.
function(cb_folder_tests)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src IN LISTS tests)
    get_filename_component(name ${src} NAME_WE)
    cb_add_test(${name} SOURCES ${src} LIBS ${A_LIBS})
  endforeach()
endfunction()
