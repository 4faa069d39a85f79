# Writes the dynamic list of the symbols the program exports for the display module: every
# name the module's archives take from elsewhere or define as shareable copies (inline functions,
# template statics), so that those bind to the program's own. The program defines only some of
# them; the rest (SDL, GL, the C++ library) are left alone by the linker.
#   cmake -DNM=nm -DOUT=file.list -DARCHIVES="a.a;b.a" -P DisplayExports.cmake
execute_process(COMMAND "${NM}" -g --format=posix ${ARCHIVES} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed
                ERROR_QUIET)
if(failed)
  message(FATAL_ERROR "${NM} could not list the display module's archives: ${ARCHIVES}")
endif()
string(REGEX MATCHALL "\n[^ \n:]+ [UVWuvw]" taken "\n${symbols}")
set(names "")
foreach(entry IN LISTS taken)
  string(REGEX REPLACE "^\n([^ ]+) .$" "\\1" name "${entry}")
  list(APPEND names "${name}")
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(JOIN names ";\n  " body)
set(text "{\n  ${body};\n};\n")
# Rewritten only when it changes, so that the program is linked again only then.
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")
