# What `cmake --install` puts where: the program, its desktop entry, icons,
# AppStream metadata, manual page, bash completion, licence and changelog.
# Tests, benchmarks, the test-only program and the simulated marketplace stay
# in the build tree (the program carries its own demo marketplace).
include(GNUInstallDirs)
if(NOT TARGET delist-planner)
  return()
endif()

set(dp_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(dp_docdir ${CMAKE_INSTALL_DATADIR}/doc/delist-planner)

# Debian wants the manual page and the changelog gzipped, without a time stamp
# so the package is reproducible.
set(dp_gzipped)
foreach(pair "delist-planner.1|delist-planner.1.gz" "changelog|changelog.Debian.gz")
  string(REPLACE "|" ";" pair ${pair})
  list(GET pair 0 in)
  list(GET pair 1 out)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/packaging/${out}
    COMMAND sh -c "gzip -9nc '${dp_packaging}/${in}' > '${CMAKE_BINARY_DIR}/packaging/${out}'"
    DEPENDS ${dp_packaging}/${in}
    VERBATIM)
  list(APPEND dp_gzipped ${CMAKE_BINARY_DIR}/packaging/${out})
endforeach()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
add_custom_target(dp_install_data ALL DEPENDS ${dp_gzipped})

install(TARGETS delist-planner RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${dp_packaging}/${DP_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dp_packaging}/${DP_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${dp_packaging}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_BINARY_DIR}/packaging/delist-planner.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${dp_packaging}/delist-planner.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME delist-planner)
install(FILES ${dp_packaging}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
        DESTINATION ${dp_docdir})
