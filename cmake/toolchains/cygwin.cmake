# SPDX-License-Identifier: MIT
# 64-bit Windows with the Cygwin runtime (cygwin1.dll), run under wine. The
# cross toolchain lies in $HELLO_THREAD_CYGWIN_ROOT, /opt/x86_64-pc-cygwin
# unless that is set.
set(cygwin_root "$ENV{HELLO_THREAD_CYGWIN_ROOT}")
if(cygwin_root STREQUAL "")
	set(cygwin_root /opt/x86_64-pc-cygwin)
endif()
if(NOT EXISTS ${cygwin_root}/bin/x86_64-pc-cygwin-g++)
	message(FATAL_ERROR "No x86_64-pc-cygwin cross toolchain in ${cygwin_root}. "
		"Set HELLO_THREAD_CYGWIN_ROOT to the folder where one lies: unpack "
		"x86_64-pc-cygwin.tar.xz (tar -xJf x86_64-pc-cygwin.tar.xz -C /opt), "
		"or build one from source with its build-toolchain.sh.")
endif()

set(CMAKE_SYSTEM_NAME CYGWIN)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER ${cygwin_root}/bin/x86_64-pc-cygwin-gcc)
set(CMAKE_CXX_COMPILER ${cygwin_root}/bin/x86_64-pc-cygwin-g++)
set(CMAKE_RC_COMPILER ${cygwin_root}/bin/x86_64-pc-cygwin-windres)

set(CMAKE_FIND_ROOT_PATH ${cygwin_root}/x86_64-pc-cygwin)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# wine/ holds the runtime built to run quietly under wine.
include(${CMAKE_CURRENT_LIST_DIR}/wine.cmake)
wine_emulator(WINEPATH=${cygwin_root}/wine)
