# Brings in QDarkStyleSheet's dark theme from Debian's python3-qdarkstyle at
# configure time: the package is downloaded into the build folder and unpacked
# there (never installed). The sheet's pictures move from ":/qss_icons/dark/rc/"
# to ":/qss_icons/rc/" and the sheet itself becomes ":/qdarkstyle/style.qss".
# Sets VORLAN_STYLE_QRC and VORLAN_STYLE_FILES.

set(VORLAN_QDARKSTYLE_DIR "" CACHE PATH
    "An unpacked QDarkStyleSheet dark theme (darkstyle.qss and rc/); empty: download Debian's python3-qdarkstyle")

set(StyleBuild ${CMAKE_CURRENT_BINARY_DIR}/qdarkstyle)
set(DebRoot ${StyleBuild}/deb)
set(DebTheme ${DebRoot}/usr/lib/python3/dist-packages/qdarkstyle/dark)

if(VORLAN_QDARKSTYLE_DIR)
    set(ThemeDir ${VORLAN_QDARKSTYLE_DIR})
else()
    set(ThemeDir ${DebTheme})
    if(NOT EXISTS ${ThemeDir}/darkstyle.qss)
        find_program(VORLAN_APT_GET apt-get)
        find_program(VORLAN_DPKG_DEB dpkg-deb)
        if(NOT VORLAN_APT_GET OR NOT VORLAN_DPKG_DEB)
            message(FATAL_ERROR "The dark style sheet comes from Debian's package python3-qdarkstyle, "
                "but apt-get or dpkg-deb is missing here. Unpack QDarkStyleSheet's dark theme elsewhere "
                "and pass its folder as -DVORLAN_QDARKSTYLE_DIR=...")
        endif()
        set(Download ${StyleBuild}/download)
        file(REMOVE_RECURSE ${Download} ${DebRoot})
        file(MAKE_DIRECTORY ${Download})
        message(STATUS "Downloading the dark style sheet (apt-get download python3-qdarkstyle)")
        execute_process(COMMAND ${VORLAN_APT_GET} download python3-qdarkstyle
            WORKING_DIRECTORY ${Download} RESULT_VARIABLE Result OUTPUT_VARIABLE Output ERROR_VARIABLE Output)
        if(NOT Result EQUAL 0)
            # A fresh machine may have no package lists yet.
            message(STATUS "Download failed; refreshing the package lists (apt-get update) and retrying")
            execute_process(COMMAND ${VORLAN_APT_GET} update -qq OUTPUT_QUIET ERROR_QUIET)
            execute_process(COMMAND ${VORLAN_APT_GET} download python3-qdarkstyle
                WORKING_DIRECTORY ${Download} RESULT_VARIABLE Result OUTPUT_VARIABLE Output ERROR_VARIABLE Output)
        endif()
        file(GLOB Debs ${Download}/python3-qdarkstyle_*.deb)
        if(NOT Result EQUAL 0 OR NOT Debs)
            message(FATAL_ERROR "Could not download the dark style sheet: 'apt-get download python3-qdarkstyle' "
                "failed (no network, or no package lists: run 'apt-get update' as root). apt-get said:\n${Output}")
        endif()
        list(GET Debs 0 Deb)
        execute_process(COMMAND ${VORLAN_DPKG_DEB} -x ${Deb} ${DebRoot} RESULT_VARIABLE Result ERROR_VARIABLE Output)
        if(NOT Result EQUAL 0 OR NOT EXISTS ${ThemeDir}/darkstyle.qss)
            message(FATAL_ERROR "Could not unpack ${Deb}, or it holds no qdarkstyle/dark/darkstyle.qss: ${Output}")
        endif()
    endif()
endif()

if(NOT EXISTS ${ThemeDir}/darkstyle.qss OR NOT IS_DIRECTORY ${ThemeDir}/rc)
    message(FATAL_ERROR "${ThemeDir} holds no darkstyle.qss and rc/ folder")
endif()

# The sheet with its picture paths moved; written only when it changes, so a
# re-configure rebuilds nothing.
file(READ ${ThemeDir}/darkstyle.qss Sheet)
string(REGEX REPLACE ":/qss_icons/[A-Za-z0-9_]+/rc/" ":/qss_icons/rc/" Sheet "${Sheet}")
file(WRITE ${StyleBuild}/style.qss.new "${Sheet}")
configure_file(${StyleBuild}/style.qss.new ${StyleBuild}/style.qss COPYONLY)

file(GLOB Pictures RELATIVE ${ThemeDir}/rc ${ThemeDir}/rc/*.png ${ThemeDir}/rc/*.svg)
list(SORT Pictures)
set(Qrc "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/qdarkstyle\">\n    <file>style.qss</file>\n</qresource>\n<qresource prefix=\"/qss_icons\">\n")
set(VORLAN_STYLE_FILES ${StyleBuild}/style.qss)
foreach(Picture ${Pictures})
    configure_file(${ThemeDir}/rc/${Picture} ${StyleBuild}/rc/${Picture} COPYONLY)
    string(APPEND Qrc "    <file>rc/${Picture}</file>\n")
    list(APPEND VORLAN_STYLE_FILES ${StyleBuild}/rc/${Picture})
endforeach()
string(APPEND Qrc "</qresource>\n")
# QDarkStyleSheet's licence notice travels with the copy that we compile in.
if(EXISTS ${DebRoot}/usr/share/doc/python3-qdarkstyle/copyright AND NOT VORLAN_QDARKSTYLE_DIR)
    configure_file(${DebRoot}/usr/share/doc/python3-qdarkstyle/copyright ${StyleBuild}/COPYRIGHT COPYONLY)
    string(APPEND Qrc "<qresource prefix=\"/qdarkstyle\">\n    <file>COPYRIGHT</file>\n</qresource>\n")
    list(APPEND VORLAN_STYLE_FILES ${StyleBuild}/COPYRIGHT)
endif()
string(APPEND Qrc "</RCC>\n")
file(WRITE ${StyleBuild}/style.qrc.new "${Qrc}")
configure_file(${StyleBuild}/style.qrc.new ${StyleBuild}/style.qrc COPYONLY)
set(VORLAN_STYLE_QRC ${StyleBuild}/style.qrc)
