# windows_package.cmake: the Windows program's packages, made in the build directory:
#   cpack -G NSIS   an installer into Program Files\Quillbrook, with a Start-menu entry and an
#                   uninstaller; the program keeps its settings in %APPDATA%\Quillbrook there;
#   cpack -G ZIP    the same files in one folder, a portable program that keeps its settings beside
#                   itself.
# Both hold quillbrook.exe, the avrdude.exe and avrdude.conf it starts from its own directory, and
# the licence texts of what is in them.

# scripts/build-windows.sh fills build/windows/avrdude, which is this directory for the
# windows-cross preset.
set(QUILLBROOK_WINDOWS_AVRDUDE_DIR "${PROJECT_BINARY_DIR}/avrdude" CACHE PATH
    "Directory with the cross-built avrdude.exe, avrdude.conf, COPYING.avrdude and SOURCE.avrdude.txt")
# The runtime of mingw-w64 is linked into every exe (cmake/mingw-w64.cmake); its notices travel
# with them. Debian's copyright files of the two packages hold them: the C runtime and winpthreads,
# and GCC's libgcc and libstdc++ under the GCC Runtime Library Exception.
set(QUILLBROOK_MINGW_NOTICES
    "/usr/share/doc/mingw-w64-x86-64-dev/copyright;/usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright"
    CACHE STRING "The copyright notices of the mingw-w64 C runtime and of GCC's runtime, in that order")

set(quillbrook_avrdude_files avrdude.exe avrdude.conf)
set(quillbrook_avrdude_notices COPYING.avrdude SOURCE.avrdude.txt)
foreach(file IN LISTS quillbrook_avrdude_files quillbrook_avrdude_notices)
  if(NOT EXISTS "${QUILLBROOK_WINDOWS_AVRDUDE_DIR}/${file}")
    # Not fatal: the program and its tests build without it; only the packages need it, and
    # their install step names the missing file.
    message(STATUS "No ${file} in ${QUILLBROOK_WINDOWS_AVRDUDE_DIR}: scripts/build-windows.sh "
                   "makes it; the packages cannot be made before")
  endif()
endforeach()
list(LENGTH QUILLBROOK_MINGW_NOTICES notice_count)
if(NOT notice_count EQUAL 2)
  message(FATAL_ERROR "QUILLBROOK_MINGW_NOTICES must name two files, the C runtime's and GCC's")
endif()
foreach(notice IN LISTS QUILLBROOK_MINGW_NOTICES)
  if(NOT EXISTS "${notice}")
    message(FATAL_ERROR "No ${notice}: the packages must carry the notices of the runtime "
                        "linked into every exe (set QUILLBROOK_MINGW_NOTICES)")
  endif()
endforeach()
list(GET QUILLBROOK_MINGW_NOTICES 0 mingw_notice)
list(GET QUILLBROOK_MINGW_NOTICES 1 gcc_notice)

# Everything lies in the program's own directory: it finds avrdude there.
if(TARGET quillbrook)
  install(TARGETS quillbrook RUNTIME DESTINATION .)
endif()
install(PROGRAMS "${QUILLBROOK_WINDOWS_AVRDUDE_DIR}/avrdude.exe" DESTINATION .)
install(FILES "${QUILLBROOK_WINDOWS_AVRDUDE_DIR}/avrdude.conf" DESTINATION .)
list(TRANSFORM quillbrook_avrdude_notices PREPEND "${QUILLBROOK_WINDOWS_AVRDUDE_DIR}/")
install(FILES ${quillbrook_avrdude_notices} DESTINATION licences)
install(FILES "${mingw_notice}" DESTINATION licences RENAME mingw-w64-runtime.txt)
install(FILES "${gcc_notice}" DESTINATION licences RENAME gcc-runtime.txt)

set(CPACK_PACKAGE_NAME Quillbrook)
set(CPACK_PACKAGE_VENDOR "Quillbrook")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "always-on-top panel that flashes AVR boards through avrdude when their HEX file changes")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Quillbrook)
set(CPACK_PACKAGE_FILE_NAME "quillbrook-${PROJECT_VERSION}-windows-x64")
set(CPACK_STRIP_FILES ON)
# The Start-menu entry: the program and its name there.
set(CPACK_PACKAGE_EXECUTABLES quillbrook Quillbrook)

# The installer runs as a 64-bit program, so that Program Files is the 64-bit one the program
# belongs in and Windows redirects none of its files or registry keys. Target must come before
# anything the script puts into the installer, which is where the template puts these defines.
set(CPACK_NSIS_DEFINES "  Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME Quillbrook)
set(CPACK_NSIS_DISPLAY_NAME Quillbrook)
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/assets/icons/ICON0.ico")
set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/assets/icons/ICON0.ico")
set(CPACK_NSIS_INSTALLED_ICON_NAME quillbrook.exe)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN quillbrook.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
# The settings stay in %APPDATA%\Quillbrook after an uninstall: they are the user's, and a later
# install takes them up again.

# The portable ZIP unpacks into one folder of that name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_GENERATOR "NSIS;ZIP")
include(CPack)
