# The floor rule on a small tree with one include from its lower floor to its upper one, which the check must
# name by file and line (and only that one), then on the real tree, which must keep the rule.
cmake_policy(VERSION 3.18)
set(check ${CMAKE_CURRENT_LIST_DIR}/../../cmake/CheckFloors.cmake)
set(planted ${CMAKE_CURRENT_LIST_DIR}/planted)
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${planted} -DFLOORS=${planted}/Floors.txt -P ${check}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(result EQUAL 0)
  message(FATAL_ERROR "The check passed a tree with an upward include:\n${out}")
endif()
string(REGEX MATCHALL "[^\n]*: includes [^\n]*" named "${out}")
if(NOT named STREQUAL "lower/Base.h:5: includes upper/Top.h (floor high) from floor low")
  message(FATAL_ERROR "The check did not name the one upward include, lower/Base.h line 5:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -P ${check} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Includes from a lower floor to a higher one (above); cmake/Floors.txt gives the floors")
endif()
