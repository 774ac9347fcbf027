# SPDX-License-Identifier: MIT
# What this build is for, decided here once, right after project(). The
# build, the hardening, the packaging and the tests read these variables
# and work out none of it again:
#
#   HELLO_THREAD_FORMAT         the program's file format: ELF or PE
#   HELLO_THREAD_RUNTIME        its C runtime: glibc, musl, msvcrt
#                               (MinGW-w64), cygwin, or other
#   HELLO_THREAD_LINKAGE        static, where the toolchain links so, or
#                               dynamic
#   HELLO_THREAD_RUNS_UNDER     how this machine runs it: native, qemu or
#                               wine (CMAKE_CROSSCOMPILING_EMULATOR)
#   HELLO_THREAD_PACKAGES       the cpack generators this build makes
#   HELLO_THREAD_PACKAGES_NOTE  what it makes, and why, for a skip
#   HELLO_THREAD_ARCHIVE        the file name, without its ending, of the
#                               release archive named for its target, if
#                               this build ships one

include(CheckSourceCompiles)

if(WIN32 OR CYGWIN)
	set(HELLO_THREAD_FORMAT PE)
else()
	set(HELLO_THREAD_FORMAT "${CMAKE_EXECUTABLE_FORMAT}")
endif()

# glibc itself: uClibc-ng defines __GLIBC__ too.
check_source_compiles(CXX [[
	#include <stdio.h>
	#if !defined(__GLIBC__) || defined(__UCLIBC__)
	#error not glibc
	#endif
	int main() { return 0; }
]] hello_thread_has_glibc)
if(CYGWIN)
	set(HELLO_THREAD_RUNTIME cygwin)
elseif(WIN32)
	set(HELLO_THREAD_RUNTIME msvcrt)
elseif(hello_thread_has_glibc)
	set(HELLO_THREAD_RUNTIME glibc)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
	set(HELLO_THREAD_RUNTIME musl)
else()
	set(HELLO_THREAD_RUNTIME other)
endif()

# The toolchain's link line or its flags say static; the project asks for
# no linkage of its own.
if("${CMAKE_CXX_LINK_EXECUTABLE} ${CMAKE_EXE_LINKER_FLAGS}" MATCHES "(^| )-static(-pie)?( |$)")
	set(HELLO_THREAD_LINKAGE static)
else()
	set(HELLO_THREAD_LINKAGE dynamic)
endif()

set(HELLO_THREAD_RUNS_UNDER native)
foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
	if(word MATCHES "(^|/)wine(64)?$")
		set(HELLO_THREAD_RUNS_UNDER wine)
		break()
	elseif(word MATCHES "(^|/)qemu-[^/]+$")
		set(HELLO_THREAD_RUNS_UNDER qemu)
		break()
	endif()
endforeach()

# The Windows build ships as a zip, a static Linux build as a tarball named
# for its target, a native dynamic one as the distributions' packages.
set(HELLO_THREAD_ARCHIVE "")
string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" target)
if(HELLO_THREAD_RUNTIME STREQUAL "msvcrt")
	set(HELLO_THREAD_PACKAGES ZIP)
	set(HELLO_THREAD_PACKAGES_NOTE "the Windows build ships as a zip")
	set(HELLO_THREAD_ARCHIVE ${PROJECT_NAME}-${PROJECT_VERSION}-${target})
elseif(HELLO_THREAD_RUNTIME STREQUAL "cygwin")
	set(HELLO_THREAD_PACKAGES "")
	set(HELLO_THREAD_PACKAGES_NOTE "a Cygwin user builds from source")
elseif(HELLO_THREAD_LINKAGE STREQUAL "static")
	set(HELLO_THREAD_PACKAGES TGZ)
	set(HELLO_THREAD_PACKAGES_NOTE "the static build ships as a tarball")
	set(HELLO_THREAD_ARCHIVE ${PROJECT_NAME}-${PROJECT_VERSION}-${target}-${HELLO_THREAD_RUNTIME})
elseif(CMAKE_CROSSCOMPILING)
	set(HELLO_THREAD_PACKAGES "")
	set(HELLO_THREAD_PACKAGES_NOTE "packages are made for this machine's own builds: cpack would label a cross build's with this machine's architecture")
else()
	set(HELLO_THREAD_PACKAGES DEB RPM TGZ)
	set(HELLO_THREAD_PACKAGES_NOTE "a native Linux build makes the .deb, the .rpm and a tarball")
endif()
unset(target)
