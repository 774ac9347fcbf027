# SPDX-License-Identifier: MIT
# When the worker cannot be created: the error line on stdout, exit 255.

setup() {
	load helpers
}

@test "a refused creation prints the library's code and exits 255" {
	needs_steering
	# Linux's numbers; the program prints whatever the library returns.
	for code in 11 1 22 12; do # EAGAIN EPERM EINVAL ENOMEM
		: >"$STEER_LOG"
		HT_HOOK_REFUSE=$code to_file steered
		assert_refused $code
		# One attempt: no retry, and nothing created.
		[[ $(<"$STEER_LOG") == refused ]] ||
			fail "expected one refused attempt, the steering library logged: $(cat "$STEER_LOG")"
	done
}

# run_limited LIMITS: the program under those ulimit settings.
run_limited() {
	needs_real_limits
	to_pipe bash -c "$1"' && exec "$@"' - "$PROGRAM"
}

@test "a creation refused for want of stack space prints EAGAIN and exits 255" {
	# Limits the build found to leave no room for a thread's stack.
	run_limited "$REFUSING_LIMITS"
	assert_refused 11
}

@test "limits that leave room for a default stack still give the greeting" {
	run_limited "$ROOMY_LIMITS"
	assert_greeting "under $ROOMY_LIMITS"
}

# What cmd.exe's %ERRORLEVEL% holds after a refusal, per runtime, as
# measured under wine: MinGW-w64's runtime hands Windows main's -1 as it
# is; Cygwin ends the process with the status a POSIX parent sees.
cmd_errorlevels=(
	"msvcrt -1"
	"cygwin 255"
)

@test "cmd.exe sees a refusal as -1 from the MinGW-w64 build and 255 from the Cygwin build" {
	[[ $FORMAT == PE && " ${EMULATOR[*]} " == *"/wine64 "* ]] ||
		skip "cmd.exe runs here through wine, for a Windows build"
	needs_steering
	local row runtime level want=""
	for row in "${cmd_errorlevels[@]}"; do
		read -r runtime level <<<"$row"
		[[ $runtime != "$RUNTIME" ]] || want=$level
	done
	[[ -n $want ]] || fail "no status measured for $RUNTIME"
	HT_HOOK_REFUSE=11 to_pipe start cmd /c "Z:${STEERED//\//\\} & echo ERRORLEVEL=%ERRORLEVEL%"
	local line="ERROR; return code from pthread_create() is 11$NL"
	[[ $out == "${line}ERRORLEVEL=$want"$'\r\n' ]] || {
		show
		fail "expected the error line, then ERRORLEVEL=$want"
	}
	assert_logged refused
}
