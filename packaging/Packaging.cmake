# Installing Vesk as a Debian package: the program and vesk-batch in
# /usr/bin, the layout library in /usr/lib/vesk (the program looks for it
# relative to its own folder), the shipped configuration in /etc/vesk, a menu
# entry with its icon, manual pages and the package's own documents.
# `cpack -G DEB` in the build folder (tools/setup.sh package) writes
# vesk_<version>_amd64.deb.

# An installation goes where Debian puts packaged programs.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Installation prefix" FORCE)
endif()
# Configuration lives in /etc for /usr; under any other prefix beside it.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(VESK_CONF_DESTINATION /etc/vesk)
else()
  set(VESK_CONF_DESTINATION etc/vesk)
endif()

set(VESK_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VESK_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS vesk vesk-batch RUNTIME DESTINATION bin)
# Loaded with dlopen by absolute path: no execute bit, no soname links.
install(TARGETS leiautex LIBRARY DESTINATION lib/vesk
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${CMAKE_SOURCE_DIR}/config/vesk.conf DESTINATION ${VESK_CONF_DESTINATION})
install(FILES ${VESK_PACKAGING_DIR}/vesk.desktop DESTINATION share/applications)
install(FILES ${VESK_PACKAGING_DIR}/vesk.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${VESK_PACKAGING_DIR}/copyright DESTINATION share/doc/vesk)

# Manual pages and the change log go compressed, as Debian wants them.
configure_file(${VESK_PACKAGING_DIR}/changelog.in ${VESK_PACKAGING_OUT}/changelog @ONLY)
set(VESK_COMPRESSED)
foreach(pair "${VESK_PACKAGING_DIR}/vesk.1:share/man/man1" "${VESK_PACKAGING_DIR}/vesk-batch.1:share/man/man1"
             "${VESK_PACKAGING_OUT}/changelog:share/doc/vesk")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 destination)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${VESK_PACKAGING_OUT}/${name}.gz
    COMMAND gzip -9nc ${source} > ${VESK_PACKAGING_OUT}/${name}.gz
    DEPENDS ${source}
    VERBATIM)
  list(APPEND VESK_COMPRESSED ${VESK_PACKAGING_OUT}/${name}.gz)
  install(FILES ${VESK_PACKAGING_OUT}/${name}.gz DESTINATION ${destination})
endforeach()
add_custom_target(vesk_packaging_files ALL DEPENDS ${VESK_COMPRESSED})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vesk")
set(CPACK_PACKAGE_CONTACT "Suporte Vesk <suporte@vesk.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pedidos eletrônicos da farmácia ao distribuidor")
# The long description only: CPack puts the summary above it, indents its
# lines and marks its empty lines as paragraph breaks.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vesk guarda uma cópia local do catálogo, dos preços e das regras comerciais
do distribuidor; a farmácia digita pedidos, compra o seu falteiro ou importa
pedidos de arquivos texto, e cada item é calculado e conferido na hora.

O pacote traz o programa vesk, a ferramenta de linha de comando vesk-batch e
a biblioteca de leiautes de arquivo.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's plugins are loaded, not linked: the database driver and the
# platform plugins are named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-qpa-plugins")
# The server's driver, for stations whose database is on a PostgreSQL
# server (a file needs only the SQLite driver above).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-dejavu-core, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${VESK_PACKAGING_DIR}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
