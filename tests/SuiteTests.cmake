# Run by ctest before it runs the tests (see vd_add_test_programs): lists the cases
# of one test program and adds one ctest test per test suite, named
# "<prefix><Suite>", that runs the suite's cases in one process (a process whose
# cases all skipped exits with 77, which ctest shows as skipped). The cases of the
# OpenGL 2.1 set (names ending in "/Compat21") get a test of their own,
# "<prefix><Suite>.Compat21", so that their process holds the 2.1 context.
#
# Input variables: VD_PROGRAM, VD_PREFIX, VD_TIMEOUT (seconds at least per suite),
# VD_CASE_COST (seconds a case takes, for ctest's order; empty: none given),
# VD_PROPERTIES (ctest properties), VD_LIST_FILE (where the generated tests go),
# VD_INCLUDE_FILE (the file that sets these), VD_FOLDER_SOURCES (for a program built
# from several folders: pairs of a folder and a source in it; the suites a source
# defines are named with that folder instead of VD_PREFIX).

if(NOT EXISTS "${VD_PROGRAM}")
  add_test("${VD_PREFIX}NOT_BUILT" "${VD_PROGRAM}")
  return()
endif()

if(NOT EXISTS "${VD_LIST_FILE}" OR
   NOT "${VD_LIST_FILE}" IS_NEWER_THAN "${VD_PROGRAM}" OR
   NOT "${VD_LIST_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}" OR
   NOT "${VD_LIST_FILE}" IS_NEWER_THAN "${VD_INCLUDE_FILE}")
  # The folder of each suite of the sources below the program's folder.
  set(pairs ${VD_FOLDER_SOURCES})
  while(pairs)
    list(POP_FRONT pairs folder source)
    file(STRINGS "${source}" suite_lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\([ \t]*[A-Za-z0-9_]+")
    foreach(line IN LISTS suite_lines)
      if(line MATCHES "^[ \t]*[A-Z_]+\\([ \t]*([A-Za-z0-9_]+)")
        # Keyed with the program's prefix, as the counts below are.
        string(MAKE_C_IDENTIFIER "${VD_PREFIX}${CMAKE_MATCH_1}" key)
        set(folder_of_${key} "${folder}")
      endif()
    endforeach()
  endwhile()
  execute_process(COMMAND "${VD_PROGRAM}" --gtest_list_tests
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
  if(NOT result EQUAL 0)
    # The program cannot even list its cases: one test that shows why.
    file(WRITE "${VD_LIST_FILE}"
         "add_test([==[${VD_PREFIX}LIST]==] [==[${VD_PROGRAM}]==] --gtest_list_tests)\n")
  else()
    # "Suite." or "Suite.  # TypeParam = ...", then "  Case" or "  Case  # GetParam() = ...".
    # Parameter values may hold ';' and brackets, which would split or join list items.
    string(REPLACE ";" "" listing "${listing}")
    string(REPLACE "[" "" listing "${listing}")
    string(REPLACE "]" "" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites)
    set(suite "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
        set(suite "${CMAKE_MATCH_1}")
      elseif(suite AND line MATCHES "^  ([^ ]+)")
        set(case "${CMAKE_MATCH_1}")
        if(suite MATCHES "^DISABLED_" OR case MATCHES "^DISABLED_")
          continue()  # gtest runs these only when asked to
        endif()
        # ctest runs this script for every program in one scope: the key holds the
        # prefix, so that a suite of the same name in another program hides none here.
        string(MAKE_C_IDENTIFIER "${VD_PREFIX}${suite}" key)
        if(NOT DEFINED count_${key})
          list(APPEND suites "${suite}")
          set(count_${key} 0)
          set(compat_${key} 0)
        endif()
        if(case MATCHES "/Compat21$")
          math(EXPR compat_${key} "${compat_${key}} + 1")
        else()
          math(EXPR count_${key} "${count_${key}} + 1")
        endif()
      endif()
    endforeach()

    set(script "")
    # A suite may take VD_TIMEOUT, or two minutes a case when that is longer, up
    # to an hour (whole suites take well under a minute today).
    macro(vd_add_group name filter cases)
      math(EXPR timeout "120 * ${cases}")
      if(timeout LESS VD_TIMEOUT)
        set(timeout ${VD_TIMEOUT})
      elseif(timeout GREATER 3600)
        set(timeout 3600)
      endif()
      set(cost "")
      if(VD_CASE_COST)
        math(EXPR cost "${VD_CASE_COST} * ${cases}")
        set(cost "COST ${cost}")
      endif()
      string(APPEND script
             "add_test([==[${name}]==] [==[${VD_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
             "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${timeout} SKIP_RETURN_CODE 77 ${cost} ${VD_PROPERTIES})\n")
    endmacro()
    foreach(suite IN LISTS suites)
      string(MAKE_C_IDENTIFIER "${VD_PREFIX}${suite}" key)
      # The suite's own folder: by its name, or by the name a parametrised suite
      # ("Values/Suite") or a typed one ("Suite/0") has in its source.
      set(prefix "${VD_PREFIX}")
      string(REGEX REPLACE "^.*/" "" bare "${suite}")
      string(REGEX REPLACE "/.*$" "" first "${suite}")
      foreach(name IN ITEMS "${suite}" "${bare}" "${first}")
        string(MAKE_C_IDENTIFIER "${VD_PREFIX}${name}" named)
        if(DEFINED folder_of_${named})
          set(prefix "${folder_of_${named}}")
          break()
        endif()
      endforeach()
      if(compat_${key} GREATER 0)
        if(count_${key} GREATER 0)
          vd_add_group("${prefix}${suite}" "${suite}.*-${suite}.*/Compat21" ${count_${key}})
        endif()
        vd_add_group("${prefix}${suite}.Compat21" "${suite}.*/Compat21" ${compat_${key}})
      else()
        vd_add_group("${prefix}${suite}" "${suite}.*" ${count_${key}})
      endif()
    endforeach()
    file(WRITE "${VD_LIST_FILE}" "${script}")
  endif()
endif()
include("${VD_LIST_FILE}")
