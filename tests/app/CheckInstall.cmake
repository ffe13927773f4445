# Installs the build into a scratch prefix and checks that each file lands where a Linux desktop looks.
set(prefix "${SCRATCH}/prefix")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path
    ${BINDIR}/RoverOriru
    share/man/man6/RoverOriru.6
    share/applications/org.example.roveroriru.desktop
    share/icons/hicolor/32x32/apps/roveroriru.png
    share/icons/hicolor/64x64/apps/roveroriru.png
    share/icons/hicolor/scalable/apps/roveroriru.svg
    share/metainfo/org.example.roveroriru.metainfo.xml
    ${FRAMES_PLUGIN})
  if(NOT EXISTS "${prefix}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(REMOVE_RECURSE "${prefix}")
