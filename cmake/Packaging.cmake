# cpack -G DEB and cpack -G TGZ in the build tree. The static build ships
# as a release tarball named for its target; the .deb is the distribution's
# dynamic build.

set(HELLO_THREAD_MAINTAINER "hello-thread developers <hello-thread@example.invalid>"
	CACHE STRING "The Maintainer of the .deb")

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT ${HELLO_THREAD_MAINTAINER})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HELLO_THREAD_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION "hello-thread starts one worker thread, which prints one greeting line with
its own thread identifier and ends itself. The main thread ends at once
with pthread_exit, and the process exits with status 0 once its last
thread has ended.")

if(HELLO_THREAD_STATIC)
	set(package_generators TGZ)
	set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${HELLO_THREAD_TARGET})
else()
	set(package_generators DEB TGZ)
endif()
set(CPACK_GENERATOR ${package_generators})

# Debian wants manual pages gzipped; the install tree keeps them plain.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CompressManPages.cmake)

include(CPack)
