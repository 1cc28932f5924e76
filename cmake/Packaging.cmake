# The Debian package (CPack's DEB generator), written by scripts/package.sh.
if(NOT TARGET delist-planner)
  return()
endif()

set(DP_PACKAGE_MAINTAINER "The Delist Planner developers <delist-planner@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME delist-planner)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Delist Planner developers")
set(CPACK_PACKAGE_CONTACT ${DP_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plan the delisting hour of a Taobao item from its competitors")
# CPack puts the summary in front as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Every item on the Taobao marketplace and its Tmall section delists at a fixed
moment of its 7-day cycle. For a search keyword, this desktop tool collects the
competing items of up to three search-result pages, looks up each item's
delisting time and shows the week as a 7-day by 24-hour heat map of the
payments of the items that delist in each hour, with the recommended hours.
.
It keeps a history of collections, compares two of them, exports as CSV,
Excel workbook or PNG, and collects lists of keywords without a window
(delist-planner batch). Its window is in Chinese.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${DP_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries it links come from dpkg-shlibdeps; these are read at run time:
# the public suffix list (libpsl, for where the login cookie may go) and a CJK
# font for the Chinese window. Qt's Chinese texts for its own dialogs are a
# nicety.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "publicsuffix, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

# Removing the package removes the weekly watch its users scheduled.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/deb/prerm)

include(CPack)
