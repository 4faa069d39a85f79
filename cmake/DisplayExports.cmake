# Writes the dynamic list of the symbols the program exports for the display module: every
# name the module's archives take from elsewhere or define as shareable copies (inline functions,
# template statics), so that those bind to the program's own. The program defines only some of
# them; the rest (SDL, GL, the C++ library) are left alone by the linker.
# And the module's version script (MODULE_MAP): it exports its entry point and the shareable
# data it defines (template statics, vtables, type info: those must be the program's one copy),
# nothing else, so that its own calls bind within it and its symbol table stays small.
#   cmake -DNM=nm -DOUT=file.list -DMODULE_MAP=file.map -DARCHIVES="a.a;b.a" -P DisplayExports.cmake
execute_process(COMMAND "${NM}" -g --format=posix ${ARCHIVES} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed
                ERROR_QUIET)
if(failed)
  message(FATAL_ERROR "${NM} could not list the display module's archives: ${ARCHIVES}")
endif()
# The names nm lists with one of TYPES (a set of nm's one-letter kinds), sorted, each once.
function(names_of_type TYPES OUT)
  string(REGEX MATCHALL "\n[^ \n:]+ [${TYPES}]" entries "\n${symbols}")
  set(found "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\n([^ ]+) .$" "\\1" name "${entry}")
    list(APPEND found "${name}")
  endforeach()
  list(REMOVE_DUPLICATES found)
  list(SORT found)
  set(${OUT} "${found}" PARENT_SCOPE)
endfunction()

names_of_type(UVWuvw names)
list(JOIN names ";\n  " body)

names_of_type(Vu data)
list(PREPEND data morselaDisplayModule)
list(JOIN data ";\n    " kept)

# Each rewritten only when it changes, so that what uses it is linked again only then.
function(write_if_changed file text)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${text}")
endfunction()
write_if_changed("${OUT}" "{\n  ${body};\n};\n")
write_if_changed("${MODULE_MAP}" "{\n  global:\n    ${kept};\n  local: *;\n};\n")
