# SPDX-License-Identifier: MIT
# Both orders of the two threads' ends, forced by the steering library,
# and the identifier the greeting carries.

load helpers

setup() {
	needs_steering
}

# Where it holds, the order forced, and what the steering library logs
# once it has.
orders=(
	"* | worker-last | worker started after the main thread ended"
	"* | main-last   | main thread ended after the worker ended"
)

# forced_line ORDER: sets forced to what the library logs once it has
# forced ORDER.
forced_line() {
	local row order
	rows_here orders
	for row in "${rows[@]}"; do
		IFS='|' read -r order forced <<<"$row"
		[[ $order != "$1" ]] || return 0
	done
	fail "no order $1 for $RUNTIME@$HOST"
}

# forced_into ORDER SINK: with ORDER forced and stdout into SINK, the
# greeting whole, the worker ending itself, exit 0.
forced_into() {
	forced_line "$1"
	HT_HOOK_ORDER=$1 $2 steered
	assert_greeting "$1, $2"
	assert_logged "$forced"
	assert_logged "worker ended itself"
}

@test "the worker ending last, into a file: the greeting whole, the worker ending itself, exit 0" { forced_into worker-last to_file; }
@test "the worker ending last, into a pipe: the greeting whole, the worker ending itself, exit 0" { forced_into worker-last to_pipe; }
@test "the main thread ending last, into a file: the greeting whole, the worker ending itself, exit 0" { forced_into main-last to_file; }
@test "the main thread ending last, into a pipe: the greeting whole, the worker ending itself, exit 0" { forced_into main-last to_pipe; }

# identified ORDER: with ORDER forced, or none, the printed number is the
# identifier that creation stored.
identified() {
	HT_HOOK_ORDER=$1 to_pipe steered
	assert_greeting "order: ${1:-free}"
	assert_logged "created $id"
	# winpthreads numbers its threads; elsewhere the id is a pointer,
	# which is printed as a positive number.
	[[ $RUNTIME == msvcrt || $id -gt 0 ]] || fail "a pointer printed as $id"
}

@test "free: the printed number is the identifier that creation stored" { identified ""; }
@test "the worker ending last: the printed number is the identifier that creation stored" { identified worker-last; }
@test "the main thread ending last: the printed number is the identifier that creation stored" { identified main-last; }

# cmd_sees_zero ORDER: cmd.exe, the Windows parent, sees ERRORLEVEL 0
# after a greeting with ORDER forced. wine 10 gives a process whose two
# threads end at the same moment status 1; ended one after the other, as
# forced here, it must give 0, on wine 8 and wine 10 alike.
cmd_sees_zero() {
	needs_cmd
	forced_line "$1"
	# !ERRORLEVEL!, under delayed expansion, is read when its echo runs,
	# after the program; %ERRORLEVEL% would be read before it, by wine 10.
	HT_HOOK_ORDER=$1 to_pipe start cmd /v:on /c "$(windows_path "$STEERED") & echo ERRORLEVEL=!ERRORLEVEL!"
	[[ $status -eq 0 && -z $err && $out =~ ^${GREETING_TEXT}${NL}ERRORLEVEL=0${CMD_NL}$ ]] || {
		show
		fail "expected the greeting, then ERRORLEVEL=0"
	}
	assert_logged "$forced"
	assert_logged "worker ended itself"
}

@test "the worker ending last, from cmd.exe: the greeting, then ERRORLEVEL 0" { cmd_sees_zero worker-last; }
@test "the main thread ending last, from cmd.exe: the greeting, then ERRORLEVEL 0" { cmd_sees_zero main-last; }
