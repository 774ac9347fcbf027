# SPDX-License-Identifier: MIT
# What the built program is made of: hardened as distributions build
# programs, and needing nothing but its C runtime at run time, or nothing
# at all when it is static. ELF is read with readelf, Windows' PE with the
# toolchain's objdump.

load helpers

setup() {
	case $FORMAT in
	ELF)
		headers=$(readelf -hlW "$PROGRAM")
		dynamic=$(readelf -dW "$PROGRAM")
		symbols=$(readelf -sW "$PROGRAM")
		switches=$(readelf -p .GCC.command.line "$PROGRAM" 2>/dev/null || true)
		;;
	PE)
		private=$("$OBJDUMP" -p "$PROGRAM")
		sections=$("$OBJDUMP" -h "$PROGRAM")
		symbols=$("$OBJDUMP" -t "$PROGRAM")
		;;
	*) skip "neither an ELF nor a PE program" ;;
	esac
}

elf_only() {
	[[ $FORMAT == ELF ]] || skip "not an ELF program"
}

pe_only() {
	[[ $FORMAT == PE ]] || skip "not a Windows program"
}

has() {
	[[ $1 =~ $2 ]] || fail "$3"
}

@test "an optimised build is PIE, full RELRO, with a non-executable stack" {
	elf_only
	needs_optimised
	has "$headers" 'Type: +DYN' "not position-independent"
	has "$dynamic" 'FLAGS_1\).*PIE' "not marked PIE"
	has "$headers" 'GNU_RELRO' "no RELRO segment"
	has "$dynamic" 'BIND_NOW|FLAGS_1\).* NOW' "symbols not bound at load (no BIND_NOW)"
	has "$headers" 'GNU_STACK( +[^ ]+){5} +RW ' "stack not marked RW only"
}

@test "an optimised build has stack protection, and fortified calls where libc has them" {
	needs_optimised
	# glibc's headers fortify printf in C++ only for g++; musl has no
	# fortified functions at all; Cygwin's newlib fortifies C alone; and
	# MinGW-w64 fortifies only calls that fill a buffer, which the program
	# makes none of.
	if [[ $RUNTIME == cygwin && $FORTIFIED != 1 ]]; then
		echo "# Cygwin's newlib has _FORTIFY_SOURCE for C only, not for C++" >&3
	elif [[ $FORTIFIED != 1 ]]; then
		echo "# this C library has no _FORTIFY_SOURCE" >&3
	elif [[ $RUNTIME != glibc ]]; then
		echo "# $RUNTIME fortifies none of the calls the program makes" >&3
	elif [[ -n $SANITIZED ]]; then
		echo "# not fortified: the sanitizers check these accesses themselves" >&3
	elif [[ $COMPILER == GNU ]]; then
		has "$symbols" ' __printf_chk' "printf not fortified"
	fi
	# gcc records each unit's switches in an ELF program; elsewhere the
	# build's compile database holds what the program was compiled with.
	# The code cannot tell: a program with no frame that needs a canary
	# has no call to __stack_chk_fail however it was built.
	local units unit protection given
	if [[ -n $switches ]]; then
		units=$(grep -o 'GNU C.*' <<<"$switches")
	else
		units=$(program_compile_command)
	fi
	[[ -n $units ]] || fail "no record of the switches the program was compiled with"
	# A stack protector the packager's own flags choose is theirs: the
	# program is built with exactly that one.
	given=$(grep -oE -- '-f(no-)?stack-protector[-a-z]*' <<<"$CXX_FLAGS" | tail -n1)
	while IFS= read -r unit; do
		protection=$(grep -oE -- '-f(no-)?stack-protector[-a-z]*' <<<"$unit" | tail -n1)
		if [[ -n $given ]]; then
			[[ $protection == "$given" ]] ||
				fail "the packager's $given lost to ${protection:-no switch}: $unit"
		else
			[[ $protection =~ ^-fstack-protector-(strong|all)$ ]] ||
				fail "not built with -fstack-protector-strong: $unit"
		fi
		[[ $FORMAT == ELF ]] || continue
		has "$unit" '-fstack-clash-protection' "not built with -fstack-clash-protection"
		if [[ $CF_PROTECTION == 1 ]]; then
			has "$unit" '-fcf-protection' "not built with -fcf-protection"
		fi
	done <<<"$units"
	[[ $FORMAT != ELF || $CF_PROTECTION == 1 ]] ||
		echo "# the compiler for $PROCESSOR takes no -fcf-protection, which only x86 has" >&3
	[[ -z $given || $given =~ ^-fstack-protector-(strong|all)$ ]] ||
		echo "# the stack protector is left to the packager, whose flags say $given" >&3
}

@test "a packager's -fno-stack-protector wins: the program has no protector, and the check above says so" {
	[[ $FORMAT == ELF && $RUNS_UNDER == native ]] ||
		skip "shown on this machine's own ELF builds, whose objects readelf reads"
	needs_optimised
	cd "$BATS_TEST_TMPDIR"
	CXXFLAGS=-fno-stack-protector scratch_build "$SOURCE_DIR" build -DBUILD_TESTING=ON
	# The canary's check fails into __stack_chk_fail (or, in 32-bit x86's
	# PIC code, __stack_chk_fail_local): the program's code calls neither.
	local object symbols calls
	object=$(find build/CMakeFiles/program.dir -name test.cpp.o -type f)
	[[ -n $object && $object != *$'\n'* ]] ||
		fail "expected one object of the program in build/CMakeFiles/program.dir: $object"
	symbols=$(readelf -sW "$object") || fail "readelf cannot read $object"
	calls=$(grep -E ' __stack_chk_fail(_local)?$' <<<"$symbols" || true)
	[[ -z $calls ]] || fail "the program has a stack protector: $calls"
	# The check above, against that build: it passes, and says whose choice.
	run env HT_CONFIG="$PWD/build/tests/config.bash" "$BATS_ROOT/bin/bats" \
		-f '^an optimised build has stack protection' "$BATS_TEST_FILENAME"
	[[ $status -eq 0 && $output == *'ok 1 an optimised build has stack protection'* &&
		$output == *'left to the packager, whose flags say -fno-stack-protector'* ]] ||
		fail "the check against that build: $output"
}

# The command that compiled the program's source, from the build's
# compile database.
program_compile_command() {
	awk -v file="\"file\": \"$SOURCE_DIR/src/test.cpp\"" '
		$1 == "\"command\":" { command = $0; sub(/^ *"command": "/, "", command); sub(/",$/, "", command) }
		index($0, file) { print command }
	' "$COMPILE_COMMANDS"
}

@test "a dynamic program needs its C library alone, and glibc's unwinder" {
	elf_only
	[[ $LINKAGE == dynamic ]] || skip "a static program"
	[[ -z $SANITIZED ]] || skip "the sanitizers bring their runtimes"
	# On ARM the stack protector's guard lives in glibc's dynamic loader,
	# which is loaded in any case. The program names libgcc_s for glibc's
	# pthread_exit (docs/design.md).
	libraries=$(grep -o 'NEEDED.*' <<<"$dynamic" | grep -o '\[.*\]' |
		grep -vx '\[ld-linux[-a-z0-9_]*\.so\.[0-9]\]' | sort | xargs)
	expected='^\[libc\.so\.[0-9]+\]$'
	[[ $RUNTIME != glibc ]] || expected='^\[libc\.so\.6\] \[libgcc_s\.so\.1\]$'
	[[ $libraries =~ $expected ]] || fail "needs other libraries than expected: $libraries"
}

# The source asks its own macros whether it is built against glibc, and
# cmake/Platform.cmake decides RUNTIME: the two must agree.
@test "it readies glibc's unwinder, calling backtrace, where the build is for glibc, and only there" {
	elf_only
	local calls=$' backtrace(@|\n|$)' # versioned, or the sanitizers' own
	if [[ $RUNTIME == glibc ]]; then
		[[ $symbols =~ $calls ]] ||
			fail "built for glibc, and calls no backtrace: the source does not take it for glibc"
	else
		[[ ! $symbols =~ $calls ]] || fail "built for $RUNTIME, and calls backtrace"
	fi
}

@test "a static program has no loader and needs no library" {
	elf_only
	[[ $LINKAGE == static ]] || skip "a dynamic program"
	[[ -z $(interpreter "$PROGRAM") ]] || fail "asks for a loader: $headers"
	[[ ! $dynamic =~ NEEDED ]] || fail "needs a library: $dynamic"
}

# closure ROOT: ROOT gets the program, its loader and the libraries its
# ELF names, each where the loader finds it here, and nothing else.
closure() {
	local loader needed libraries name path
	mkdir "$1"
	cp "$PROGRAM" "$1/hello-thread"
	loader=$(interpreter "$PROGRAM")
	[[ -n $loader ]] || return 0
	install -D "$loader" "$1$loader"
	needed=$(grep -c '(NEEDED)' <<<"$dynamic")
	libraries=$(named_libraries "$PROGRAM")
	[[ $(wc -l <<<"$libraries") -eq $needed ]] ||
		fail "the loader finds only these of the $needed libraries named: $libraries"
	while read -r name path; do
		install -D "$path" "$1$path"
	done <<<"$libraries"
}

@test "it runs in a root of itself, its loader and its named libraries, and opens nothing once the worker exists" {
	elf_only
	[[ $RUNS_UNDER == native ]] || skip "$RUNS_UNDER would need its own files in the root"
	[[ -z $SANITIZED ]] || skip "the sanitizers' runtimes need libraries the program does not name"
	[[ $(id -u) -eq 0 ]] || skip "chroot needs root"
	needs strace
	closure "$BATS_TEST_TMPDIR/root"
	to_pipe strace -f -qq -e trace=open,openat,openat2,clone,clone3 -o "$BATS_TEST_TMPDIR/trace" \
		chroot "$BATS_TEST_TMPDIR/root" /hello-thread
	assert_greeting "in a root of its own closure"
	# Only the program makes a thread: what is opened after that is opened
	# while the worker runs.
	local late
	late=$(awk '/clone3?\(/ { made = 1; next } made && /open(at2?)?\(/' "$BATS_TEST_TMPDIR/trace")
	[[ -z $late ]] || fail "opened once the worker existed: $late"
}

@test "an optimised Windows build has ASLR, high-entropy ASLR and DEP" {
	pe_only
	needs_optimised
	for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
		has "$private" "[[:space:]]$flag([[:space:]]|$)" "DllCharacteristics lack $flag"
	done
	# Without its relocations the loader could not move the program.
	has "$sections" ' \.reloc ' "no .reloc section: DYNAMIC_BASE is void"
}

@test "a Windows program imports its runtime and Windows' own DLLs alone" {
	pe_only
	local imports dll
	imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$private" | sort -f | xargs)
	case $RUNTIME in
	cygwin)
		[[ $imports == "cygwin1.dll KERNEL32.dll" ]] ||
			fail "expected cygwin1.dll and KERNEL32.dll alone, got: $imports"
		;;
	*)
		# Windows' own DLLs are the ones in wine's system folder: no
		# MinGW runtime, winpthreads or libssp DLL may be needed.
		[[ -n $imports ]] || fail "no imports read"
		for dll in $imports; do
			[[ $dll != lib* ]] || fail "needs a toolchain DLL: $dll"
			[[ -z $WINEPREFIX || -n $(find "$WINEPREFIX/drive_c/windows/system32" -maxdepth 1 -iname "$dll") ]] ||
				fail "not a Windows DLL: $dll"
		done
		;;
	esac
}
