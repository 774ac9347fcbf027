# SPDX-License-Identifier: MIT
# cpack -G DEB, -G RPM and -G TGZ in the build tree. The static build ships
# as a release tarball named for its target, and the Windows build as a
# zip; the .deb and the .rpm are the distributions' dynamic build.

set(HELLO_THREAD_MAINTAINER "hello-thread developers <hello-thread@example.invalid>"
	CACHE STRING "The Maintainer of the .deb and the Packager of the .rpm")

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT ${HELLO_THREAD_MAINTAINER})
set(CPACK_PACKAGE_VENDOR "the hello-thread authors")
set(CPACK_PACKAGE_DESCRIPTION "hello-thread starts one worker thread, which prints one greeting line with
its own thread identifier and ends itself. The main thread ends at once
with pthread_exit, and the process exits with status 0 once its last
thread has ended.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HELLO_THREAD_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_RPM_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
	/usr/share/man /usr/share/man/man1 /usr/share/doc)
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${HELLO_THREAD_MAINTAINER}
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible")

# package_note says why a build makes only what it makes.
if(WIN32)
	set(package_generators ZIP)
	set(package_note "the Windows build ships as a zip")
	set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
elseif(CYGWIN)
	set(package_generators "")
	set(package_note "a Cygwin user builds from source")
elseif(HELLO_THREAD_STATIC)
	set(package_generators TGZ)
	set(package_note "the static build ships as a tarball")
	set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${HELLO_THREAD_TARGET})
elseif(CMAKE_CROSSCOMPILING)
	set(package_generators "")
	set(package_note "packages are made for this machine's own builds: cpack would label a cross build's with this machine's architecture")
else()
	set(package_generators DEB RPM TGZ)
	set(package_note "")
endif()
set(CPACK_GENERATOR ${package_generators})

set(CPACK_HELLO_THREAD_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(CPACK_HELLO_THREAD_STRIP ${CMAKE_STRIP})
set(CPACK_HELLO_THREAD_AR ${CMAKE_AR})
set(CPACK_HELLO_THREAD_BINDIR ${bindir})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageConfig.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageTree.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageArchive.cmake)

# The source release is git archive's: exactly the tracked files
# (docs/packaging.md). CPack's source package, should anyone make one,
# leaves out git's data and the build trees, as .gitignore does.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")

include(CPack)
