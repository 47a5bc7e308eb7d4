# Run by ctest before it runs the tests (see vd_add_test_programs): lists the cases
# of one test program and adds one ctest test per test suite, named
# "<prefix><Suite>", that runs the suite's cases in one process (a process whose
# cases all skipped exits with 77, which ctest shows as skipped). The cases of the
# OpenGL 2.1 set (names ending in "/Compat21") get a test of their own,
# "<prefix><Suite>.Compat21", so that their process holds the 2.1 context.
#
# Input variables: VD_PROGRAM, VD_PREFIX, VD_TIMEOUT (seconds at least per suite),
# VD_PROPERTIES (ctest properties), VD_LIST_FILE (where the generated tests go).

if(NOT EXISTS "${VD_PROGRAM}")
  add_test("${VD_PREFIX}NOT_BUILT" "${VD_PROGRAM}")
  return()
endif()

if(NOT EXISTS "${VD_LIST_FILE}" OR
   NOT "${VD_LIST_FILE}" IS_NEWER_THAN "${VD_PROGRAM}" OR
   NOT "${VD_LIST_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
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
      string(APPEND script
             "add_test([==[${name}]==] [==[${VD_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
             "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${timeout} SKIP_RETURN_CODE 77 ${VD_PROPERTIES})\n")
    endmacro()
    foreach(suite IN LISTS suites)
      string(MAKE_C_IDENTIFIER "${VD_PREFIX}${suite}" key)
      if(compat_${key} GREATER 0)
        if(count_${key} GREATER 0)
          vd_add_group("${VD_PREFIX}${suite}" "${suite}.*-${suite}.*/Compat21" ${count_${key}})
        endif()
        vd_add_group("${VD_PREFIX}${suite}.Compat21" "${suite}.*/Compat21" ${compat_${key}})
      else()
        vd_add_group("${VD_PREFIX}${suite}" "${suite}.*" ${count_${key}})
      endif()
    endforeach()
    file(WRITE "${VD_LIST_FILE}" "${script}")
  endif()
endif()
include("${VD_LIST_FILE}")
