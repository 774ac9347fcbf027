# SPDX-License-Identifier: MIT
# How a Windows build's programs run here, for the toolchains that include
# this: wine64 in a prefix of the build's own, with the add-on installers
# off. Of wine's messages only one is kept: the one that says a start
# failed in wine's own loader, so that the tests can tell it from the
# program's. wine 10 (Debian 13) also tries a Wayland display, whose
# library says on stderr at every start that XDG_RUNTIME_DIR is not set:
# wine gets a runtime folder of the build's own, private as that folder
# must be, and finds no display in it.
#
# What every wine run here shares, .ci/run's too, which reads these two
# lines: the add-on installers off, and wine itself. The third, wine's
# server, is the tests' alone: tests/wine-prefix starts it for a run and
# ends it after.
set(wine_dll_overrides "mscoree,mshtml=")
set(wine_program "/usr/lib/wine/wine64")
set(wine_server "/usr/lib/wine/wineserver64")

# wine_emulator([VAR=VALUE]...): CMAKE_CROSSCOMPILING_EMULATOR is wine so,
# with these settings as well.
macro(wine_emulator)
	set(wine_runtime ${CMAKE_BINARY_DIR}/wine-runtime)
	file(MAKE_DIRECTORY ${wine_runtime})
	file(CHMOD ${wine_runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
	set(CMAKE_CROSSCOMPILING_EMULATOR env ${ARGN}
		WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix
		XDG_RUNTIME_DIR=${wine_runtime}
		WINEDEBUG=-all,err+virtual
		WINEDLLOVERRIDES=${wine_dll_overrides}
		${wine_program})
endmacro()
