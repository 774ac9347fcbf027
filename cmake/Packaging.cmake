# SPDX-License-Identifier: MIT
# CPack's settings: cpack in the build tree makes the packages this build
# ships (HELLO_THREAD_PACKAGES), signed by HELLO_THREAD_MAINTAINER.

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

# What this build makes, and the release archive's name: cmake/Platform.cmake.
if(HELLO_THREAD_ARCHIVE)
	set(CPACK_PACKAGE_FILE_NAME ${HELLO_THREAD_ARCHIVE})
endif()
set(CPACK_GENERATOR ${HELLO_THREAD_PACKAGES})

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
