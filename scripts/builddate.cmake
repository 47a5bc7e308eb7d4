# Writes OUT, a source that defines the program's build date (today, or the day of
# SOURCE_DATE_EPOCH when set), and leaves the file untouched while the date stays
# the same, so that a build on the same day recompiles and relinks nothing.
string(TIMESTAMP today "%Y-%m-%d")
set(content "// Written by scripts/builddate.cmake at every build.\nextern const char* const kAppBuildDate;\nconst char* const kAppBuildDate = \"${today}\";\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUT}" "${content}")
endif()
