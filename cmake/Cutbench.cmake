# Build helpers shared by every folder.

# Every folder library is a shared library, so that a test program links in milliseconds and holds only its own
# code. Folders whose libraries call each other both ways are built into one shared library together, a link
# unit: each keeps its target name (an interface onto the unit) and compiles as an object library of its own.
# CMake refuses a cycle among shared libraries, so a new cycle shows when the tree is configured.
set(CB_UNITS cb_editor_unit cb_recorder_unit)
set(CB_UNIT_cb_editor_unit
  cb_attributes cb_editor cb_engine cb_export cb_export_dialogs cb_library_data cb_library_views cb_online_feedback
  cb_player_gesture cb_player_preview cb_project cb_splitscreen cb_splitscreen_dialogs cb_timeline_edit
  cb_timeline_model cb_timeline_view cb_workarea)
set(CB_UNIT_cb_recorder_unit
  cb_recorder_app_common cb_recorder_capture cb_recorder_capture_audio cb_recorder_capture_camera
  cb_recorder_capture_devices cb_recorder_capture_devices_pickers cb_recorder_capture_screen cb_recorder_history
  cb_recorder_settings cb_recorder_watermark)
foreach(unit IN LISTS CB_UNITS)
  add_library(${unit} SHARED)
  set_target_properties(${unit} PROPERTIES LINKER_LANGUAGE CXX AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  foreach(member IN LISTS CB_UNIT_${unit})
    set_property(GLOBAL PROPERTY CB_UNIT_OF_${member} ${unit})
  endforeach()
  install(TARGETS ${unit} LIBRARY DESTINATION lib)
endforeach()

# The standard and Qt headers every test includes, QtTest among them, precompiled once for all test programs: a test
# is one small source over these. (A library's sources compile in batches, which share their headers already.) A
# source whose flags do not fit the header falls back to including it as text.
option(CB_PCH "Precompile the Qt and standard headers of the test programs" ON)
set(CB_PCH_CORE_HEADERS
  <algorithm> <cmath> <cstring> <functional> <memory> <vector>
  <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QObject> <QtCore/QString> <QtCore/QTemporaryDir>)
set(CB_PCH_GUI_HEADERS ${CB_PCH_CORE_HEADERS} <QtGui/QImage> <QtGui/QPainter>)
set(CB_PCH_WIDGETS_HEADERS ${CB_PCH_GUI_HEADERS} <QtWidgets/QApplication> <QtWidgets/QLabel> <QtWidgets/QWidget>)
if(CB_PCH)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/cb_pch_anchor_main.cpp CONTENT "int main() { return 0; }\n")
  # QtTest picks the test's application class (QApplication, QGuiApplication or QCoreApplication) from the Qt modules
  # the program links, and a precompiled header keeps the choice it was made with: one header for each of the three.
  # Each is a program's own, so that its flags are a program's.
  foreach(level core gui widgets)
    add_executable(cb_pch_test_${level} ${CMAKE_BINARY_DIR}/cb_pch_anchor_main.cpp)
    string(TOUPPER ${level} upper)
    target_precompile_headers(cb_pch_test_${level} PRIVATE ${CB_PCH_${upper}_HEADERS} <QtTest/QtTest>)
    set_target_properties(cb_pch_test_${level} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  endforeach()
  target_link_libraries(cb_pch_test_core PRIVATE Qt5::Test Qt5::Network)
  target_link_libraries(cb_pch_test_gui PRIVATE Qt5::Test Qt5::Gui Qt5::Network)
  target_link_libraries(cb_pch_test_widgets PRIVATE Qt5::Test Qt5::Widgets Qt5::Network)
endif()

# The libraries' sources share one precompiled header of the standard and Qt headers, where the compiler is clang:
# it loads the header as needed, in a tenth of a second, and a batch of sources then compiles in about 60 % of its
# time. GCC reads the whole header, which costs more than the batches save.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(CB_LIBRARY_PCH_DEFAULT ON)
else()
  set(CB_LIBRARY_PCH_DEFAULT OFF)
endif()
option(CB_LIBRARY_PCH "Precompile the Qt and standard headers of the libraries" ${CB_LIBRARY_PCH_DEFAULT})
if(CB_LIBRARY_PCH)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/cb_pch_anchor_library.cpp CONTENT "void cbPchAnchor() {}\n")
  add_library(cb_pch_library SHARED ${CMAKE_BINARY_DIR}/cb_pch_anchor_library.cpp)
  target_link_libraries(cb_pch_library PRIVATE Qt5::Widgets Qt5::Network Qt5::Xml)
  target_precompile_headers(cb_pch_library PRIVATE
    <algorithm> <cmath> <cstring> <functional> <map> <memory> <set> <string> <vector>
    <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets>)
  set_target_properties(cb_pch_library PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endif()
function(cb_library_headers target)
  if(CB_LIBRARY_PCH)
    set_property(GLOBAL APPEND PROPERTY CB_PCH_LIBRARIES ${target})
  endif()
endfunction()

# cb_qt_level(TARGET VAR): widgets, gui, core or none, the highest Qt level TARGET links, directly or through the
# libraries it links.
function(cb_qt_level target var)
  set(level none)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue item)
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      list(APPEND queue ${aliased})
    endif()
    if(item MATCHES "^Qt5::(Widgets|MultimediaWidgets|WebEngineWidgets|OpenGLWidgets|PrintSupport)$")
      set(${var} widgets PARENT_SCOPE)
      return()
    elseif(item STREQUAL "Qt5::Gui")
      set(level gui)
    elseif(item STREQUAL "Qt5::Core" AND level STREQUAL "none")
      set(level core)
    endif()
    set(links "")
    get_target_property(type ${item} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UNKNOWN_LIBRARY")
      get_target_property(imported ${item} IMPORTED)
      if(NOT imported)
        get_target_property(links ${item} LINK_LIBRARIES)
      endif()
    endif()
    get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
    foreach(link IN LISTS links interface)
      # $<LINK_ONLY:x> and the like name the target inside.
      string(REGEX REPLACE "^\\$<[A-Z_]+:([^>]+)>$" "\\1" link "${link}")
      if(link AND NOT link MATCHES "-NOTFOUND$")
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${var} ${level} PARENT_SCOPE)
endfunction()

# Each test takes the precompiled header of its Qt level, once every folder has added what it links; a library takes
# the libraries' header if it uses Qt at all (the header's Qt code would otherwise need Qt's libraries).
function(cb_choose_headers)
  # A test that was given more sources after it was added goes back to the automatic moc step for them.
  get_property(bare GLOBAL PROPERTY CB_BARE_MOC_TESTS)
  foreach(test IN LISTS bare)
    get_target_property(sources ${test} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|h|ui)$")
    list(LENGTH sources count)
    if(count GREATER 1)
      # The bare moc file leaves the target: on the include path beside the automatic one, the automatic step's
      # dependency scan would find it and make the two steps wait on each other.
      get_target_property(all ${test} SOURCES)
      list(FILTER all EXCLUDE REGEX "/${test}_moc/")
      get_target_property(dirs ${test} INCLUDE_DIRECTORIES)
      list(FILTER dirs EXCLUDE REGEX "/${test}_moc$")
      set_target_properties(${test} PROPERTIES SOURCES "${all}" INCLUDE_DIRECTORIES "${dirs}" AUTOMOC ON AUTOUIC ON)
    endif()
  endforeach()
  get_property(tests GLOBAL PROPERTY CB_TEST_TARGETS)
  foreach(test IN LISTS tests)
    cb_qt_level(${test} level)
    if(level STREQUAL "none")
      set(level core)
    endif()
    target_precompile_headers(${test} REUSE_FROM cb_pch_test_${level})
  endforeach()
  get_property(libraries GLOBAL PROPERTY CB_PCH_LIBRARIES)
  foreach(library IN LISTS libraries)
    cb_qt_level(${library} level)
    if(NOT level STREQUAL "none")
      target_precompile_headers(${library} REUSE_FROM cb_pch_library)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL cb_choose_headers)

# cb_unity(TARGET): a library's sources compile in batches (unity builds): the headers a batch shares are read and
# their templates instantiated once, which is most of each source's cost. Names private to a source (anonymous
# namespaces, static functions) must therefore differ within a folder.
option(CB_UNITY "Compile library sources in batches" ON)
set(CB_UNITY_BATCH 10)
function(cb_unity target)
  if(NOT CB_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${CB_UNITY_BATCH})
  # Xlib's headers define plain words (None, Bool, Status) as macros, which break the headers of the sources after
  # them in a batch: their includers compile alone.
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(path MATCHES "\\.cpp$")
      file(STRINGS ${path} xlib REGEX "^#include <X11/" LIMIT_COUNT 1)
      if(xlib)
        set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# cb_library_target(NAME VAR): the target that holds NAME's sources (NAME itself, or its object library in a unit),
# for folder files that set its compile options or include folders.
function(cb_library_target name var)
  get_property(unit GLOBAL PROPERTY CB_UNIT_OF_${name})
  if(unit)
    set(${var} ${name}_objects PARENT_SCOPE)
  else()
    set(${var} ${name} PARENT_SCOPE)
  endif()
endfunction()

# cb_add_library(NAME SOURCES... [LIBS ...]): the shared library of a source folder.
function(cb_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  get_property(unit GLOBAL PROPERTY CB_UNIT_OF_${name})
  if(NOT unit)
    add_library(${name} SHARED ${A_SOURCES})
    if(A_LIBS)
      target_link_libraries(${name} PUBLIC ${A_LIBS})
    endif()
    cb_unity(${name})
    cb_library_headers(${name})
    install(TARGETS ${name} LIBRARY DESTINATION lib)
    return()
  endif()
  add_library(${name}_objects OBJECT ${A_SOURCES})
  # Generating one member's moc and form files must not wait for the others.
  set_target_properties(${name}_objects PROPERTIES AUTOGEN_ORIGIN_DEPENDS OFF)
  cb_unity(${name}_objects)
  cb_library_headers(${name}_objects)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE ${unit})
  target_sources(${unit} PRIVATE $<TARGET_OBJECTS:${name}_objects>)
  foreach(lib IN LISTS A_LIBS)
    get_property(lib_unit GLOBAL PROPERTY CB_UNIT_OF_${lib})
    if(lib_unit STREQUAL unit)
      # A member of the same unit gives its include folders (its generated form headers among them) and its
      # generated files first; its code is in the unit already.
      target_include_directories(${name}_objects PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
      set_property(GLOBAL APPEND PROPERTY CB_UNIT_ORDER_${name} ${lib})
    else()
      target_link_libraries(${name}_objects PUBLIC ${lib})
      target_link_libraries(${unit} PUBLIC ${lib})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY CB_UNIT_MEMBERS_BUILT ${name})
endfunction()

# Once every folder has defined its targets: a unit member's sources compile after the moc and form files of the
# members it includes.
function(cb_order_unit_members)
  get_property(members GLOBAL PROPERTY CB_UNIT_MEMBERS_BUILT)
  foreach(name IN LISTS members)
    get_property(deps GLOBAL PROPERTY CB_UNIT_ORDER_${name})
    foreach(dep IN LISTS deps)
      if(TARGET ${dep}_objects_autogen)
        add_dependencies(${name}_objects ${dep}_objects_autogen)
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL cb_order_unit_members)

# cb_add_test(NAME SOURCES... [LIBS ...] [TIMEOUT s] [LABELS ...]): a QtTest executable registered with CTest.
# Tests run headless on the offscreen platform unless they start their own display.
function(cb_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    CB_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CB_BINARY_DIR="${CMAKE_BINARY_DIR}" CB_INSTALL_DIR="${CB_INSTALL_DIR}")
  add_dependencies(${name} cb_install_folder)
  # A test whose only source is its own file, with its classes' code included at its end, needs moc for that file
  # alone. moc given no include folders reads the file without the headers it includes and writes the same code
  # in a fiftieth of the time: the automatic moc step reads every header the test includes, for its dependency list.
  list(LENGTH T_SOURCES count)
  if(count EQUAL 1)
    get_filename_component(source ${T_SOURCES} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(base ${source} NAME_WE)
    file(READ ${source} text)
    if(text MATCHES "#include \"${base}\\.moc\"" AND NOT text MATCHES "#include [\"<](moc_|ui_)")
      set(moc_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}_moc)
      add_custom_command(OUTPUT ${moc_dir}/${base}.moc
        COMMAND Qt5::moc ${source} -o ${moc_dir}/${base}.moc
        DEPENDS ${source} Qt5::moc
        COMMENT "Moc for ${name}" VERBATIM)
      target_sources(${name} PRIVATE ${moc_dir}/${base}.moc)
      target_include_directories(${name} PRIVATE ${moc_dir})
      set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
      set_property(GLOBAL APPEND PROPERTY CB_BARE_MOC_TESTS ${name})
    endif()
  endif()
  if(CB_PCH)
    set_property(GLOBAL APPEND PROPERTY CB_TEST_TARGETS ${name})
    # Its moc file is all but empty (the test includes its own): loading the header would cost more than it saves.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
      PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  # A program split into parts (cb_test_parts) runs as one test per part, and a check that the parts hold every
  # test function it has.
  get_property(parts GLOBAL PROPERTY CB_TEST_PARTS_${name})
  set(tests ${name})
  if(parts)
    set(all "")
    set(number 1)
    foreach(part IN LISTS parts)
      string(REPLACE " " ";" functions "${part}")
      list(APPEND all ${functions})
      if(number EQUAL 1)
        set(test ${name})
      else()
        set(test ${name}_${number})
        list(APPEND tests ${test})
      endif()
      add_test(NAME ${test} COMMAND ${name} ${functions})
      math(EXPR number "${number} + 1")
    endforeach()
    add_test(NAME ${name}_parts COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}> "-DFUNCTIONS=${all}"
             -P ${CMAKE_SOURCE_DIR}/cmake/CheckTestParts.cmake)
    set_tests_properties(${name}_parts PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${CB_SANITIZER_ENV}")
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${tests} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV};${CB_SANITIZER_ENV}")
  if(T_LABELS)
    set_tests_properties(${tests} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# cb_test_parts(NAME "FUNCTION..." "FUNCTION..." ...), before the test is added: its test functions run as several
# tests (NAME, NAME_2, ...), which a run on a few cores takes side by side. Every function must be in one part.
function(cb_test_parts name)
  set_property(GLOBAL PROPERTY CB_TEST_PARTS_${name} ${ARGN})
endfunction()

# cb_test_names(NAME VAR): the tests a test program runs as.
function(cb_test_names name var)
  get_property(parts GLOBAL PROPERTY CB_TEST_PARTS_${name})
  set(tests ${name})
  list(LENGTH parts count)
  foreach(number RANGE 2 ${count})
    if(count GREATER_EQUAL 2)
      list(APPEND tests ${name}_${number})
    endif()
  endforeach()
  set(${var} ${tests} PARENT_SCOPE)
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
