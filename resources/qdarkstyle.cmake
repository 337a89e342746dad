# Brings in QDarkStyleSheet's dark theme from Debian's python3-qdarkstyle at
# configure time: the installed package when it is there, otherwise the
# package downloaded once per checkout and unpacked (never installed) under
# build/.deps, which every build folder shares. The sheet's pictures move from
# ":/qss_icons/dark/rc/" to ":/qss_icons/rc/" and the sheet itself becomes
# ":/qdarkstyle/style.qss".
# Sets VORLAN_STYLE_QRC and VORLAN_STYLE_FILES.

set(VORLAN_QDARKSTYLE_DIR "" CACHE PATH
    "An unpacked QDarkStyleSheet dark theme (darkstyle.qss and rc/); empty: Debian's python3-qdarkstyle, installed or downloaded")

set(StyleBuild ${CMAKE_CURRENT_BINARY_DIR}/qdarkstyle)
# Where the package puts the theme and its licence notice, below its root.
set(PackageTheme usr/lib/python3/dist-packages/qdarkstyle/dark)
set(PackageNotice usr/share/doc/python3-qdarkstyle/copyright)
set(SharedRoot ${PROJECT_SOURCE_DIR}/build/.deps/python3-qdarkstyle)

# True when the package's theme and notice are both below Root.
function(vorlan_package_complete Root Result)
    if(EXISTS ${Root}/${PackageTheme}/darkstyle.qss AND EXISTS ${Root}/${PackageNotice})
        set(${Result} TRUE PARENT_SCOPE)
    else()
        set(${Result} FALSE PARENT_SCOPE)
    endif()
endfunction()

set(NoticeFile "")
if(VORLAN_QDARKSTYLE_DIR)
    set(ThemeDir ${VORLAN_QDARKSTYLE_DIR})
    message(STATUS "Dark style sheet: ${ThemeDir}")
else()
    vorlan_package_complete("" Installed)
    if(Installed)
        set(PackageRoot "")
        message(STATUS "Dark style sheet: the installed python3-qdarkstyle (/${PackageTheme})")
    else()
        if(EXISTS /${PackageTheme}/darkstyle.qss)
            message(STATUS "The installed python3-qdarkstyle lacks its licence notice (/${PackageNotice})")
        endif()
        set(PackageRoot ${SharedRoot})
        # Build folders configured side by side must not download it twice.
        file(LOCK ${SharedRoot}.lock TIMEOUT 600)
        vorlan_package_complete(${SharedRoot} Downloaded)
        if(Downloaded)
            message(STATUS "Dark style sheet: python3-qdarkstyle as downloaded into ${SharedRoot}")
        else()
            find_program(VORLAN_APT_GET apt-get)
            find_program(VORLAN_DPKG_DEB dpkg-deb)
            if(NOT VORLAN_APT_GET OR NOT VORLAN_DPKG_DEB)
                message(FATAL_ERROR "The dark style sheet comes from Debian's package python3-qdarkstyle, "
                    "which is not installed, and apt-get or dpkg-deb is missing here. Unpack QDarkStyleSheet's "
                    "dark theme elsewhere and pass its folder as -DVORLAN_QDARKSTYLE_DIR=...")
            endif()
            set(Download ${SharedRoot}.download)
            set(Unpacked ${SharedRoot}.unpacked)
            file(REMOVE_RECURSE ${Download} ${Unpacked} ${SharedRoot})
            file(MAKE_DIRECTORY ${Download})
            message(STATUS "Downloading the dark style sheet (apt-get download python3-qdarkstyle) into ${SharedRoot}")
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
                    "failed (no network, or no package lists: run 'apt-get update' as root), and the package "
                    "is not installed. apt-get said:\n${Output}")
            endif()
            list(GET Debs 0 Deb)
            execute_process(COMMAND ${VORLAN_DPKG_DEB} -x ${Deb} ${Unpacked} RESULT_VARIABLE Result ERROR_VARIABLE Output)
            vorlan_package_complete(${Unpacked} Downloaded)
            if(NOT Result EQUAL 0 OR NOT Downloaded)
                message(FATAL_ERROR "Could not unpack ${Deb}, or it holds no ${PackageTheme}/darkstyle.qss "
                    "and ${PackageNotice}: ${Output}")
            endif()
            # Only a complete unpacking takes the shared place, so a broken one is retried.
            file(RENAME ${Unpacked} ${SharedRoot})
            file(REMOVE_RECURSE ${Download})
        endif()
        file(LOCK ${SharedRoot}.lock RELEASE)
    endif()
    set(ThemeDir ${PackageRoot}/${PackageTheme})
    set(NoticeFile ${PackageRoot}/${PackageNotice})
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
if(NoticeFile)
    configure_file(${NoticeFile} ${StyleBuild}/COPYRIGHT COPYONLY)
    string(APPEND Qrc "<qresource prefix=\"/qdarkstyle\">\n    <file>COPYRIGHT</file>\n</qresource>\n")
    list(APPEND VORLAN_STYLE_FILES ${StyleBuild}/COPYRIGHT)
endif()
string(APPEND Qrc "</RCC>\n")
file(WRITE ${StyleBuild}/style.qrc.new "${Qrc}")
configure_file(${StyleBuild}/style.qrc.new ${StyleBuild}/style.qrc COPYONLY)
set(VORLAN_STYLE_QRC ${StyleBuild}/style.qrc)
