# The Japanese font: Debian's Noto Sans CJK (fonts-noto-cjk) is 20 MB a face, of which the game
# shows a few hundred glyphs. At build time fontTools' subsetter (python3-fonttools) cuts each
# face down to the characters of content/lang/ja.json and printable ASCII, into
# ${MORSELA_FONT_DIR}, so the glyph atlas bakes in a blink and a browser build stays small.
# Both packages come from scripts/install-deps.sh.
set(MORSELA_FONT_DIR "${CMAKE_BINARY_DIR}/fonts" CACHE INTERNAL "where the built fonts go")
# Debian's interpreter, which has fontTools; a python3 earlier in PATH (pyenv) may not.
find_program(MORSELA_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
set(noto_dir /usr/share/fonts/opentype/noto)
foreach(needed "${MORSELA_SYSTEM_PYTHON}" "${noto_dir}/NotoSansCJK-Bold.ttc" "${noto_dir}/NotoSansCJK-Regular.ttc")
  if(NOT needed OR NOT EXISTS "${needed}")
    message(FATAL_ERROR "The Japanese font needs fonts-noto-cjk and python3-fonttools (bash scripts/install-deps.sh): ${needed} is missing")
  endif()
endforeach()
if(NOT TARGET morsela_fonts)
  set(script "${CMAKE_SOURCE_DIR}/cmake/subset_font.py")
  set(texts "${CMAKE_SOURCE_DIR}/content/lang/ja.json")
  set(outputs "")
  foreach(face bold regular)
    set(source "${noto_dir}/NotoSansCJK-Bold.ttc")
    if(face STREQUAL "regular")
      set(source "${noto_dir}/NotoSansCJK-Regular.ttc")
    endif()
    set(out "${MORSELA_FONT_DIR}/noto-cjk-jp-${face}.otf")
    add_custom_command(OUTPUT "${out}"
      COMMAND "${MORSELA_SYSTEM_PYTHON}" "${script}" --texts "${texts}" --font "${source}"
              --family "Noto Sans CJK JP" --out "${out}"
      DEPENDS "${script}" "${texts}" "${source}"
      COMMENT "Cutting Noto Sans CJK JP (${face}) to the Japanese texts' glyphs"
      VERBATIM)
    list(APPEND outputs "${out}")
  endforeach()
  add_custom_target(morsela_fonts DEPENDS ${outputs})
endif()
