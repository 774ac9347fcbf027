# SPDX-License-Identifier: MIT
# harden(TARGET LANG): the hardening distributions build programs with, in
# the optimised configurations of ELF and Windows (PE) targets. A
# protection the packager's own flags (CFLAGS, CXXFLAGS, LDFLAGS, and a
# configuration's own) already set or turn off is left to them.
# TARGET may be an object library: its link options and PIE then pass on
# to the programs that link it.

include(CheckCompilerFlag)
include(CheckPIESupported)
include(CheckSourceCompiles)
check_pie_supported()

# The optimised configurations, the ones harden() hardens.
set(HELLO_THREAD_OPTIMISED Release RelWithDebInfo MinSizeRel)

# given_flags(VAR LANG CONFIG): the compile flags the packager gave
# CONFIG's build of LANG: CFLAGS or CXXFLAGS, and the configuration's own.
function(given_flags var lang config)
	string(TOUPPER "${config}" upper)
	set(${var} "${CMAKE_${lang}_FLAGS} ${CMAKE_${lang}_FLAGS_${upper}}" PARENT_SCOPE)
endfunction()

function(harden target lang)
	if(NOT HELLO_THREAD_FORMAT MATCHES "^(ELF|PE)$")
		return()
	endif()
	# Only a C library that has fortified functions for this language is
	# asked for them: glibc and MinGW-w64 have; musl has none, and Cygwin's
	# newlib none for C++. The sanitizers check these accesses themselves.
	set(CMAKE_REQUIRED_FLAGS "-O2 -D_FORTIFY_SOURCE=2")
	check_source_compiles(${lang} [[
		#include <stdio.h>
		#if !(__USE_FORTIFY_LEVEL > 0 || __SSP_FORTIFY_LEVEL > 0 || __MINGW_FORTIFY_LEVEL > 0)
		#error no fortified functions
		#endif
		int main(void) { return 0; }
	]] libc_fortifies_${lang})
	# Not for PE: Windows programs probe every frame larger than a page
	# through ___chkstk_ms anyway, and gcc 12 stops with an internal error
	# on such a frame with -fstack-clash-protection there; and the PE linker
	# has no way to mark a program CET-compatible.
	if(HELLO_THREAD_FORMAT STREQUAL "ELF")
		# -fcf-protection is x86's alone; a flag the compiler lacks is not asked.
		check_compiler_flag(${lang} -fstack-clash-protection has_stack_clash_${lang})
		check_compiler_flag(${lang} -fcf-protection has_cf_protection_${lang})
	endif()
	# Each optimised configuration is judged by its own flags, so that a
	# multi-config generator hardens each as a single-config one would.
	set(pie ON)
	foreach(config IN LISTS HELLO_THREAD_OPTIMISED)
		string(TOUPPER ${config} upper)
		given_flags(given ${lang} ${config})
		set(given_link "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${upper}}")
		hardening(${lang} "${given}" "${given_link}")
		target_compile_options(${target} PRIVATE "$<$<CONFIG:${config}>:${compile}>")
		target_link_options(${target} PUBLIC "$<$<CONFIG:${config}>:${link}>")
		if("${given} ${given_link}" MATCHES "no-pie")
			set(pie OFF)
		endif()
	endforeach()
	if(pie AND HELLO_THREAD_FORMAT STREQUAL "ELF")
		set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
			INTERFACE_POSITION_INDEPENDENT_CODE ON)
	endif()
endfunction()

# hardening(LANG GIVEN GIVEN_LINK): sets compile and link to what harden()
# adds to a configuration whose own flags are GIVEN and GIVEN_LINK.
function(hardening lang given given_link)
	set(compile "")
	set(link "")
	if(libc_fortifies_${lang} AND NOT given MATCHES "_FORTIFY_SOURCE" AND NOT HELLO_THREAD_SANITIZE)
		list(APPEND compile -D_FORTIFY_SOURCE=2)
	endif()
	if(NOT given MATCHES "stack-protector")
		list(APPEND compile -fstack-protector-strong)
	endif()
	if(HELLO_THREAD_FORMAT STREQUAL "PE")
		# ASLR, with the whole 64-bit address space to choose from, and DEP.
		# MinGW's driver links the stack protector's library only when it
		# sees the flag.
		if(compile MATCHES "stack-protector")
			list(APPEND link -fstack-protector-strong)
		endif()
		foreach(flag IN ITEMS dynamicbase high-entropy-va nxcompat)
			if(NOT given_link MATCHES "${flag}")
				list(APPEND link LINKER:--${flag})
			endif()
		endforeach()
	else()
		if(has_stack_clash_${lang} AND NOT given MATCHES "stack-clash-protection")
			list(APPEND compile -fstack-clash-protection)
		endif()
		if(has_cf_protection_${lang} AND NOT given MATCHES "cf-protection")
			list(APPEND compile -fcf-protection)
		endif()
		# Leaves the switches readable in the binary, as distribution
		# checkers read them; clang would record paths too, so only for gcc.
		if(CMAKE_${lang}_COMPILER_ID STREQUAL "GNU")
			list(APPEND compile -frecord-gcc-switches)
		endif()
		if(NOT given_link MATCHES "relro")
			list(APPEND link LINKER:-z,relro)
		endif()
		if(NOT given_link MATCHES "z,(now|lazy)")
			list(APPEND link LINKER:-z,now)
		endif()
		if(NOT given_link MATCHES "execstack")
			list(APPEND link LINKER:-z,noexecstack)
		endif()
	endif()
	set(compile "${compile}" PARENT_SCOPE)
	set(link "${link}" PARENT_SCOPE)
endfunction()
