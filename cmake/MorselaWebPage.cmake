# The browser page: the game linked as index.html + index.js + index.wasm + index.data into
# MORSELA_WEB_OUT (build/web from scripts/web.sh), which then adds the manifest, the icons and
# the service worker. The content folder, the two DejaVu faces the UI bakes its text from and
# the two Japanese faces cut to the Japanese texts (morsela_fonts, cmake/JapaneseFont.cmake) are
# packed into index.data at the paths the game reads them from.
set(MORSELA_WEB_OUT "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the browser build's page goes")
set(fonts /usr/share/fonts/truetype/dejavu)
set_target_properties(morsela PROPERTIES OUTPUT_NAME index SUFFIX ".html"
                      RUNTIME_OUTPUT_DIRECTORY "${MORSELA_WEB_OUT}")
target_link_options(morsela PRIVATE
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${fonts}/DejaVuSans.ttf@${fonts}/DejaVuSans.ttf"
  "SHELL:--preload-file ${fonts}/DejaVuSans-Bold.ttf@${fonts}/DejaVuSans-Bold.ttf"
  "SHELL:--preload-file ${MORSELA_FONT_DIR}/noto-cjk-jp-bold.otf@${MORSELA_FONT_DIR}/noto-cjk-jp-bold.otf"
  "SHELL:--preload-file ${MORSELA_FONT_DIR}/noto-cjk-jp-regular.otf@${MORSELA_FONT_DIR}/noto-cjk-jp-regular.otf"
  "SHELL:-s ENVIRONMENT=web"
  "SHELL:-s INITIAL_MEMORY=67108864"
  "SHELL:-s ALLOW_MEMORY_GROWTH=1"
  "SHELL:-s EXIT_RUNTIME=0"
  "-lidbfs.js"
  "SHELL:-s MINIFY_HTML=0"
  "SHELL:-s EXPORTED_RUNTIME_METHODS=['FS','ccall']")
# The page is rebuilt when its shell or the content changes, not only the code.
file(GLOB_RECURSE web_content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
set_property(TARGET morsela APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/shell.html" ${web_content}
             "${MORSELA_FONT_DIR}/noto-cjk-jp-bold.otf" "${MORSELA_FONT_DIR}/noto-cjk-jp-regular.otf")
# The Japanese faces are cut before the page is packed, and again when the Japanese texts change.
add_dependencies(morsela morsela_fonts)
