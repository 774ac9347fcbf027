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

# shows TABLE: each row of TABLE that holds here: the text that setup
# read (headers, dynamic, private or sections), a pattern it holds, and
# what is wrong where it does not.
shows() {
	local row text pattern message
	rows_here "$1"
	((${#rows[@]} > 0)) || skip "nothing measured for $RUNTIME@$HOST"
	for row in "${rows[@]}"; do
		IFS='|' read -r text pattern message <<<"$row"
		has "${!text}" "$pattern" "$message"
	done
}

elf='glibc@* musl@* other@*'
pe='msvcrt@* cygwin@*'

# A PE loader can move a program only by its relocations.
aslr=(
	"$elf | headers  | Type: +DYN                         | not position-independent"
	"$elf | dynamic  | FLAGS_1\).*PIE                     | not marked PIE"
	"$pe  | private  | [[:space:]]DYNAMIC_BASE[[:space:]] | DllCharacteristics lack DYNAMIC_BASE"
	"$pe  | sections | [[:space:]]\.reloc[[:space:]]      | no .reloc section: DYNAMIC_BASE is void"
)

@test "an optimised build has ASLR: a position-independent ELF (PIE), or a Windows program with DYNAMIC_BASE and its relocations" {
	needs_optimised
	shows aslr
}

# bats test_tags=cygwin-shell-lacks
@test "an optimised ELF build has full RELRO: a RELRO segment, its symbols bound at load" {
	elf_only
	needs_optimised
	has "$headers" 'GNU_RELRO' "no RELRO segment"
	has "$dynamic" 'BIND_NOW|FLAGS_1\).* NOW' "symbols not bound at load (no BIND_NOW)"
}

nx=(
	"$elf | headers | GNU_STACK( +[^ ]+){5} +RW[[:space:]] | stack not marked RW only"
	"$pe  | private | [[:space:]]NX_COMPAT[[:space:]]      | DllCharacteristics lack NX_COMPAT"
)

@test "an optimised build has a non-executable stack: GNU_STACK RW only, or DEP (NX_COMPAT) for Windows" {
	needs_optimised
	shows nx
}

# The fortified printf, where fortified calls can be shown: glibc's
# headers fortify printf in C++ only for g++.
fortified=(
	"glibc@*  | __printf_chk"
	"musl@*   | none: musl has no fortified functions"
	"cygwin@* | none: Cygwin's newlib fortifies C alone"
	"msvcrt@* | none: MinGW-w64 fortifies only calls that fill a buffer, which the program makes none of"
)

# bats test_tags=cygwin-shell-lacks
@test "an optimised build by g++ calls this C library's fortified printf" {
	needs_optimised
	local row
	row_here fortified
	[[ $FORTIFIED == 1 ]] || skip "this C library has no _FORTIFY_SOURCE"
	[[ -z $SANITIZED ]] || skip "not fortified: the sanitizers check these accesses themselves"
	[[ $COMPILER == GNU ]] || skip "glibc's headers fortify printf in C++ only for g++"
	has "$symbols" " $row" "printf not fortified"
}

# compiled_units: sets units to the compile command of each of the
# program's units, a line each. gcc records each unit's switches in an
# ELF program; elsewhere the build's compile database holds what the
# program was compiled with. The code cannot tell: a program with no frame
# that needs a canary has no call to __stack_chk_fail however it was
# built. Each unit is data for one behaviour.
compiled_units() {
	if [[ -n $switches ]]; then
		units=$(grep -o 'GNU C.*' <<<"$switches")
	else
		units=$(program_compile_command)
	fi
	[[ -n $units ]] || fail "no record of the switches the program was compiled with"
}

@test "an optimised build has stack protection: -fstack-protector-strong, or the packager's own choice" {
	needs_optimised
	local units unit protection given
	compiled_units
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
	done <<<"$units"
	[[ -z $given || $given =~ ^-fstack-protector-(strong|all)$ ]] ||
		echo "# the stack protector is left to the packager, whose flags say $given" >&3
}

# bats test_tags=cygwin-shell-lacks
@test "an optimised ELF build is built with -fstack-clash-protection" {
	elf_only
	needs_optimised
	local units unit
	compiled_units
	while IFS= read -r unit; do
		has "$unit" '-fstack-clash-protection' "not built with -fstack-clash-protection"
	done <<<"$units"
}

# The switch, not the CET property it asks for: the start files carry no
# such mark, so the linker drops it from every program built here.
# bats test_tags=cygwin-shell-lacks
@test "an optimised x86 ELF build is built with -fcf-protection" {
	elf_only
	needs_optimised
	[[ $CF_PROTECTION == 1 ]] ||
		skip "the compiler for $PROCESSOR takes no -fcf-protection, which only x86 has"
	local units unit
	compiled_units
	while IFS= read -r unit; do
		has "$unit" '-fcf-protection' "not built with -fcf-protection"
	done <<<"$units"
}

# bats test_tags=cygwin-shell-lacks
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

# needed_libraries: sets libraries to the libraries a dynamic ELF program
# names, but its loader. On ARM the stack protector's guard lives in
# glibc's dynamic loader, which is loaded in any case.
needed_libraries() {
	elf_only
	[[ $LINKAGE == dynamic ]] || skip "a static program"
	[[ -z $SANITIZED ]] || skip "the sanitizers bring their runtimes"
	libraries=$(grep -o 'NEEDED.*' <<<"$dynamic" | grep -o '\[.*\]' |
		grep -vx '\[ld-linux[-a-z0-9_]*\.so\.[0-9]\]' | sort | xargs)
}

# imports: sets imports to the DLLs a Windows program imports.
imports() {
	pe_only
	imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$private" | sort -f | xargs)
}

# What a dynamic program needs, by its runtime: a pattern the libraries
# it names match, or "Windows' own DLLs", each found in wine's system
# folder (no MinGW runtime, winpthreads or libssp DLL), each DLL data for
# this one behaviour. A glibc program names libgcc_s for glibc's
# pthread_exit (docs/design.md).
runtime_needs=(
	"glibc@*        | ^\[libc\.so\.6\] \[libgcc_s\.so\.1\]$"
	"musl@* other@* | ^\[libc\.so\.[0-9]+\]$"
	"cygwin@*       | ^cygwin1\.dll KERNEL32\.dll$"
	"msvcrt@*       | Windows' own DLLs"
)

@test "a dynamic program needs its runtime alone: libc (glibc's with its unwinder), or cygwin1.dll and KERNEL32.dll, or Windows' own DLLs" {
	local row wanted got dll
	row_here runtime_needs
	wanted=$row
	if [[ $FORMAT == PE ]]; then
		imports
		got=$imports
	else
		needed_libraries
		got=$libraries
	fi
	[[ -n $got ]] || fail "no libraries read"
	if [[ $wanted != "Windows' own DLLs" ]]; then
		[[ $got =~ $wanted ]] || fail "needs other libraries than expected: $got"
		return
	fi
	for dll in $got; do
		[[ $dll != lib* ]] || fail "needs a toolchain DLL: $dll"
		[[ -z $WINEPREFIX || -n $(find "$WINEPREFIX/drive_c/windows/system32" -maxdepth 1 -iname "$dll") ]] ||
			fail "not a Windows DLL: $dll"
	done
}

# The source asks its own macros whether it is built against glibc, and
# cmake/Platform.cmake decides RUNTIME: the two must agree. A backtrace
# call is versioned, or the sanitizers' own.
backtrace_call=$' backtrace(@|\n|$)'

backtraces=(
	"glibc@*        | calls"
	"musl@* other@* | calls none"
)

# bats test_tags=cygwin-shell-lacks
@test "an ELF program calls backtrace, readying glibc's unwinder, exactly where built for glibc" {
	elf_only
	local row
	row_here backtraces
	case $row in
	calls)
		[[ $symbols =~ $backtrace_call ]] ||
			fail "built for glibc, and calls no backtrace: the source does not take it for glibc"
		;;
	"calls none") [[ ! $symbols =~ $backtrace_call ]] || fail "built for $RUNTIME, and calls backtrace" ;;
	*) fail "a row of backtraces says neither calls nor calls none: $row" ;;
	esac
}

# bats test_tags=cygwin-shell-lacks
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

# bats test_tags=cygwin-shell-lacks
@test "it runs in a root of itself, its loader and its named libraries, and opens nothing once the worker exists" {
	elf_only
	[[ $RUNS_UNDER == native ]] || skip "$RUNS_UNDER would need its own files in the root"
	# g++'s libasan, for one, names libm.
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

@test "an optimised Windows build has high-entropy ASLR (HIGH_ENTROPY_VA)" {
	pe_only
	needs_optimised
	has "$private" "[[:space:]]HIGH_ENTROPY_VA([[:space:]]|$)" "DllCharacteristics lack HIGH_ENTROPY_VA"
}
