# The Debian package (scripts/package.sh builds it with cpack -G DEB).
set(CPACK_PACKAGE_NAME quillfen)
set(CPACK_PACKAGE_VENDOR "The Quillfen developers")
set(CPACK_PACKAGE_CONTACT "The Quillfen developers <feedback@quillfen.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "household budget with bank statement import")
set(CPACK_PACKAGE_DESCRIPTION "Quillfen keeps a household budget: income, expenses and refunds by category,
recurring transactions, summaries, charts and printed reports, and the import of QIF, OFX and CSV bank
statements. Budget files can be encrypted with a password. quillfen-cli works on the same files from a
terminal.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.quillfen.org")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link are found by dpkg-shlibdeps; the SQLite driver of Qt SQL is loaded
# by the help window at run time and so is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, shared-mime-info")
set(CPACK_STRIP_FILES ON)
include(CPack)
