# write_metainfo.cmake: the AppStream metainfo file from its template.
#   cmake -DTEMPLATE=... -DOUTPUT=... [-DPUBLIC_URL=https://...] -P write_metainfo.cmake
# or include()d by the build with the same three variables set.
# Software centres take screenshots only from a web address, so they are listed only when the
# build names the address the project's files are served from (the repository's docs/ holds them).
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

set(QUILLBROOK_PUBLIC_PARTS "")
if(PUBLIC_URL)
  if(NOT PUBLIC_URL MATCHES "^https://")
    message(FATAL_ERROR "PUBLIC_URL must be an https:// address, not '${PUBLIC_URL}'")
  endif()
  string(REGEX REPLACE "/+$" "" base "${PUBLIC_URL}")
  string(CONCAT QUILLBROOK_PUBLIC_PARTS
    "  <url type=\"homepage\">${base}</url>\n"
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>The panel beside the editor: the status picture, close, options and the two modes</caption>\n"
    "      <image>${base}/docs/window-collapsed.png</image>\n"
    "    </screenshot>\n"
    "    <screenshot>\n"
    "      <caption>Expanded: the board type, the serial port and the HEX file</caption>\n"
    "      <image>${base}/docs/window-expanded.png</image>\n"
    "    </screenshot>\n"
    "  </screenshots>")
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
