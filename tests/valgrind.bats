# SPDX-License-Identifier: MIT
# No memory errors, leaks or races, as valgrind's tools see them.

# valgrind runs Linux programs alone, and Cygwin's are Windows programs.
# bats file_tags=cygwin-shell-lacks

load helpers

setup() {
	[[ $FORMAT != PE ]] || skip "valgrind runs Linux programs alone"
	[[ $CROSSCOMPILING != TRUE ]] ||
		skip "valgrind checks this machine's own builds (on i686 it would need libc6-dbg:i386)"
	[[ -z $SANITIZED ]] || skip "valgrind cannot run the sanitizers' runtimes"
	needs "$VALGRIND"
}

# check TOOL OPTION...: the tool finds nothing, and the run is the usual one.
check() {
	local tool=$1
	shift
	to_pipe "$VALGRIND" -q "--tool=$tool" --error-exitcode=99 "$@" "$PROGRAM"
	assert_greeting "$tool"
}

# check_races TOOL: TOOL, a race detector, finds no race.
check_races() {
	[[ $LINKAGE == dynamic ]] ||
		skip "helgrind and drd preload their thread wrappers: a static program has no loader to take them"
	check "$1"
}

@test "memcheck: no memory errors and no leaks" {
	# The worker is never joined, by design; its thread-local storage is
	# the one block the suppressions allow.
	check memcheck --leak-check=full --errors-for-leak-kinds=all \
		"--suppressions=$VALGRIND_SUPPRESSIONS"
}

@test "helgrind: no races between the two threads" { check_races helgrind; }
@test "drd: no races between the two threads" { check_races drd; }
