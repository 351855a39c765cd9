# kivo_embed_file(TARGET SYMBOL FILE): the bytes of FILE become
#   extern const unsigned char SYMBOL[]; extern const size_t SYMBOL_size;
# in a source generated at build time and added to TARGET. The array has
# one zero byte after the file's bytes (not counted in SYMBOL_size), so a
# text file can be read as a C string.
#
# Run as a script (cmake -P) it writes the source: -DIN=file -DOUT=source
# -DSYMBOL=name.
if(CMAKE_SCRIPT_MODE_FILE)
  file(READ ${IN} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # about 16 bytes a line
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
  file(WRITE ${OUT}.tmp
    "/* generated from ${IN} */\n#include <stddef.h>\n"
    "extern const unsigned char ${SYMBOL}[];\nextern const size_t ${SYMBOL}_size;\n"
    "const unsigned char ${SYMBOL}[] = {\n${bytes}0x00};\n"
    "const size_t ${SYMBOL}_size = ${size};\n")
  file(RENAME ${OUT}.tmp ${OUT})
  return()
endif()

set(KIVO_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(kivo_embed_file target symbol file)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYMBOL=${symbol} -P ${KIVO_EMBED_SCRIPT}
    DEPENDS ${file} ${KIVO_EMBED_SCRIPT}
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
