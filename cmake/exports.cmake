# The checked-in export list is the single source of the library's surface:
# it generates the linker version script and feeds the symbol test.
set(CORVANE_EXPORT_LIST ${CMAKE_SOURCE_DIR}/src/exports/exports.list)
set(CORVANE_VERSION_SCRIPT ${CMAKE_BINARY_DIR}/corvane.map)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CORVANE_EXPORT_LIST})

file(STRINGS ${CORVANE_EXPORT_LIST} _lines)
set(_symbols "")
foreach(line IN LISTS _lines)
  string(REGEX REPLACE "#.*$" "" line "${line}")
  string(STRIP "${line}" line)
  if(line)
    list(APPEND _symbols ${line})
  endif()
endforeach()
list(LENGTH _symbols CORVANE_EXPORT_COUNT)
list(JOIN _symbols ";\n    " _joined)
file(WRITE ${CORVANE_VERSION_SCRIPT}.tmp
     "CORVANE_1 {\n  global:\n    ${_joined};\n  local: *;\n};\n")
file(COPY_FILE ${CORVANE_VERSION_SCRIPT}.tmp ${CORVANE_VERSION_SCRIPT} ONLY_IF_DIFFERENT)
