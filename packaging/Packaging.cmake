# Installing the program and its menu entry, and the Debian package that cpack builds from
# them (build/tandrel_<version>_amd64.deb).
include(GNUInstallDirs)

set(TANDREL_APP_ID cn.tandrel.Tandrel)
install(TARGETS tandrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${TANDREL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/tandrel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${TANDREL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tandrel)

# The Debian changelog (a native package's changelog.gz) and the manual page, compressed the
# way Debian's tools do it: -n keeps the date out, so the same sources give the same bytes.
set(TANDREL_GZIPPED)
foreach(doc changelog tandrel.1)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/packaging/${doc}.gz)
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
                     COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/${doc} > ${out}
                     DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${doc} VERBATIM)
  list(APPEND TANDREL_GZIPPED ${out})
endforeach()
add_custom_target(tandrel_docs ALL DEPENDS ${TANDREL_GZIPPED})
add_dependencies(tandrel tandrel_docs)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tandrel)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/tandrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tandrel.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tandrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tandrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tandrel")
set(CPACK_PACKAGE_CONTACT "Tandrel maintainers <maintainers@tandrel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tandrel进销存软件: stock, sales and purchasing for small shops")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop program for small trading shops, in Chinese: product catalogue
with stock, average cost and prices; sales with receipts, debts and printed
slips; purchasing from suppliers; returns; customer ledgers; queries and
statistics; spreadsheet exports and backups. The data lives in the user's
own folder (SQLite), or in a PostgreSQL database shared by several computers.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The linked libraries are found by dpkg-shlibdeps; what Qt loads as plugins at run time (the
# database drivers, the window system) and the Chinese font are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, fonts-wqy-microhei")
# The standard dialogs in Chinese; pg_dump for backing up a shared database.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, postgresql-client")
include(CPack)
