# SPDX-License-Identifier: MIT
# x86-64 Linux against musl, linked static-pie: no loader and no library at
# run time. Debian's musl-gcc wrapper would link a static-pie with the start
# file of a dynamic program, so the headers and the link line are spelled
# out here.
set(musl_lib /usr/lib/x86_64-linux-musl)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)

execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=include
	OUTPUT_VARIABLE gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(file IN ITEMS crtbeginS.o crtendS.o libgcc.a libgcc_eh.a)
	execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=${file}
		OUTPUT_VARIABLE gcc_${file} OUTPUT_STRIP_TRAILING_WHITESPACE)
endforeach()

set(musl_include "-nostdinc -isystem /usr/include/x86_64-linux-musl -isystem ${gcc_include}")
set(CMAKE_C_FLAGS_INIT ${musl_include})
set(CMAKE_CXX_FLAGS_INIT ${musl_include})
# -static-pie stands after <LINK_FLAGS>, where a PIE target's -pie would
# otherwise make the program dynamic.
foreach(lang IN ITEMS C CXX)
	set(CMAKE_${lang}_LINK_EXECUTABLE "<CMAKE_${lang}_COMPILER> <FLAGS> <CMAKE_${lang}_LINK_FLAGS> <LINK_FLAGS> -static-pie -nostdlib ${musl_lib}/rcrt1.o ${musl_lib}/crti.o ${gcc_crtbeginS.o} <OBJECTS> -o <TARGET> <LINK_LIBRARIES> -L${musl_lib} -lc ${gcc_libgcc.a} ${gcc_libgcc_eh.a} -lc ${gcc_crtendS.o} ${musl_lib}/crtn.o")
endforeach()
